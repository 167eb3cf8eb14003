#pragma once
// Formations: a multi-selection of like land or air units split into
// formation groups; each step the first unit of a group (its leader) fixes
// the slots of the others around itself and each member steers to its slot.
// Only outside network games: the lock-step simulation never depends on them.
#include "host/types.h"
#include "sim/objects.h"

enum FormationType : i32 {
    FORMATION_NONE = 0,
    FORMATION_FOLLOW = 1,
    FORMATION_GROUP = 2,
    FORMATION_COLUMN = 3,
    FORMATION_3_ABREAST = 4,
    FORMATION_5_ABREAST = 5,
    FORMATION_WING = 6,
    FORMATION_INVERTED_WING = 7,
    FORMATION_TYPE_COUNT = 8,
};
extern const char formation_type_names[FORMATION_TYPE_COUNT][20];

// The formation words of an object record.
inline i32& formation_type(ObjectRecord& o) { return o.formation_state[0]; }
inline i32 formation_type(const ObjectRecord& o) { return o.formation_state[0]; }
inline i32& formation_group(ObjectRecord& o) { return o.formation_state[1]; }
inline i32 formation_group(const ObjectRecord& o) { return o.formation_state[1]; }
// -1 being formed, 0 not placed yet, 1 the leader, 2.. member number.
inline i32& formation_slot(ObjectRecord& o) { return o.formation_state[2]; }
inline i32 formation_slot(const ObjectRecord& o) { return o.formation_state[2]; }
inline i32& formation_slot_x(ObjectRecord& o) { return o.formation_state[3]; }
inline i32 formation_slot_x(const ObjectRecord& o) { return o.formation_state[3]; }
inline i32& formation_slot_y(ObjectRecord& o) { return o.formation_state[4]; }
inline i32 formation_slot_y(const ObjectRecord& o) { return o.formation_state[4]; }
inline i32& formation_leader(ObjectRecord& o) { return o.formation_state[5]; }
inline i32 formation_leader(const ObjectRecord& o) { return o.formation_state[5]; }

extern i32 formation_bar_shown;
extern i32 current_formation_type;
// 1: land units (the land icons), 2: aircraft (the air icons), 0: no bar.
extern i32 formation_icon_set;
extern i32 next_formation_group;  // the last number given; 1..2^28 - 1

// The icons of the bar, loaded at mission start and freed at its end.
void hud_load_formation_icons();
void hud_free_formation_icons();
// 1 when only land (and special operations) units are selected, 2 when only
// aircraft are, 0 otherwise (nothing, a mix, or any ship). Also kept in
// formation_icon_set.
i32 hud_classify_selection_for_formations();
// Once a frame: the bar stands while a multi-selection that can form is
// held, outside network games.
void hud_show_formation_bar_for_selection();
// The formation bar at (x, y): four icons of the selection's set, drawn when
// `draw` is set, the one under the pointer left bright. A left press on an
// icon closes the bar and returns its formation type (-1 for the blank
// icon); otherwise 0. Hidden (0) without a multi-selection that forms, and
// in network games.
i32 hud_draw_formation_icons(i32 x, i32 y, i32 draw);
// Puts the selected units into formation groups of `type` (0 dissolves).
void hud_form_group_from_selection(i32 type);
// The slot of member n (1 = the first after the leader) of a formation of
// `type` around a leader at (x, y) with heading h, spacing s.
void hud_formation_slot_offset(i32 type, i32 n, i32 h, i32 s, f32* dx, f32* dy);

// Once per step, before the objects: every formation member's slot.
void hud_update_formation_slots();
// 1 when station keeping handled the object this step; 0 in network games.
i32 hud_keep_formation_station(i32 row);
// 1 for a formation member keeping station or moving with the formation.
i32 hud_is_in_formation(i32 row);
// 1 when both are in formation and in the same formation group.
i32 hud_in_same_formation(i32 a, i32 b);
// The module's words back to their start.
void hud_reset_formations();
