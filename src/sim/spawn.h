#pragma once
// Making objects from resource definitions and taking them away again: the
// only way a dynamic row comes to life, the dead marker, removal in place
// during play and by shifting in the editors, and what happens to passengers
// when their carrier goes.
#include "ai/state_codes.h"
#include "host/types.h"

// Network spawn modes.
constexpr i32 SPAWN_NORMAL = 0;
constexpr i32 SPAWN_MISSION_FILE = 1;      // the mission's own lines give the ids
constexpr i32 SPAWN_REMOTE = -1;           // replaying another machine's creation
constexpr i32 SPAWN_PACKAGE = -2;          // a package made here in a network game
constexpr i32 SPAWN_REMOTE_PACKAGE = -3;   // replaying another machine's package

// Effect flag values.
constexpr i32 SPAWN_EFFECT = 1;
constexpr i32 SPAWN_PARTICLE_OBJECT = 3;

// Block request values read by the allocator.
constexpr i32 SPAWN_BLOCK_NONE = 0;
constexpr i32 SPAWN_BLOCK_OWN = 1;  // 256..1055: a row given by a replayed creation

constexpr i32 SPAWN_LIST_MAX = 64;

// What a caller may set just before obj_spawn; obj_spawn clears all of it
// before it returns, whether it made the object or not.
struct SpawnContext {
    i32 effect_flag;  // SPAWN_EFFECT, SPAWN_PARTICLE_OBJECT or 0
    i32 net_mode;     // SPAWN_* mode
    i32 group_key;    // copied into the object's group_key
    i32 word_a;       // carried by the creation message only
    i32 word_b;
    i32 given_id;     // SPAWN_REMOTE: the id the sender gave the object
    i32 row_hint;     // SPAWN_REMOTE: the row the sender used
    // Set by obj_spawn itself for the allocator.
    i32 owner;
    i32 block_request;
};
extern SpawnContext spawn_context;

// The rows and ids of a package's members: filled here in SPAWN_PACKAGE mode
// (for the package message), and by the network receiver before a
// SPAWN_REMOTE_PACKAGE replay, which reads them in order.
struct SpawnList {
    i32 count;
    i32 read_index;
    i32 rows[SPAWN_LIST_MAX];
    i32 ids[SPAWN_LIST_MAX];
};
extern SpawnList spawn_package_list;
extern SpawnList spawn_received_list;

// Skirmish games remember destroyed enemy buildings for the script conditions.
constexpr i32 DESTROYED_RING_SIZE = 32;
extern i32 destroyed_building_ring[DESTROYED_RING_SIZE];
extern u32 destroyed_building_count;  // only grows; write position mod 32

struct ResourceDef;
// The rally point a new object of the definition at (x, y) gets: one radius
// out from its centre, at 225 or 315 degrees by the definition's rally side.
void obj_rally_point_beside(const ResourceDef& d, i32 x, i32 y, i32* rally_x, i32* rally_y);
// A producer that moves (engineers calling in a squad) has its deliveries
// gather beside it where it stands now, not where it was made: its rally
// point is put back beside it. A producer that stands still keeps its own.
void obj_keep_rally_point_beside(i32 row);

// Makes an object of definition def at (x, y) for side 1, 2 or 3 (-1: give no
// id); in SPAWN_REMOTE_PACKAGE mode side is the creating player's network id.
// Returns the row, or 0 when nothing was made. A new object is never put in
// row 0: while the table is empty in the editor regime row 0 is kept free, so
// 0 always means failure.
i32 obj_spawn(i32 def, i32 x, i32 y, i16 heading, ObjectProcess process, i16 altitude, i32 side);

// The strength an object of the definition starts with: its health per
// damage stage (SHIELD + 10, three times that for a carrier, ten times for a
// building or base), its armour and its total over the definition's damage
// stages. Sums past the range of an i32 stop at its end.
struct ObjectRecord;
struct ResourceDef;
void obj_set_strength_from_def(ObjectRecord& o, const ResourceDef& d);

// Marks the object dead; the next removal pass of the step takes it away.
i32 obj_kill(i32 row);
// The "END" behaviour and dead marker: deletes the object's part rows (last
// first, dynamic rows only) and then the row. Returns -1.
i32 obj_state_end(i32 row);
// As obj_state_end but every part row goes (editors).
i32 obj_delete_with_parts(i32 row);
// Counts state_counter down and kills the object when it runs out.
i32 obj_state_countdown_kill(i32 row);
// Stops the object and kills it once it is off the screen.
i32 obj_state_stop_or_kill_off_screen(i32 row);

// Removes a row: in place during play, by shifting and renumbering otherwise.
void obj_delete_row(i32 row);
// Play-regime removal: the row is freed in place.
void obj_free_slot(i32 row);
// Passengers of a carrier that goes away die with it or stop where they are.
void obj_release_carried(i32 row);
// Per step: passengers ride along with their carrier.
void obj_carry_passengers_along(i32 row);
// Editors: every carried object stands at its stored offset around its carrier.
void obj_place_carried_at_offsets();

// Clears the ring of destroyed buildings and the spawn context and lists.
void obj_reset_spawn_state();
