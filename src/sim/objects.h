#pragma once
// The object and placement tables: every thing in the world is one row of two
// parallel fixed tables, the simulation state in object_table and where and how
// it stands in placement_table. A row number indexes both. This module owns the
// tables, their counts, the two ways rows are taken (appending while a mission
// loads and in the editors, reusing free rows in play), object ids, the lookups
// by id and the map's lodgement records.
#include <cstddef>
#include <type_traits>

#include "ai/state_codes.h"
#include "host/types.h"
#include "media/image.h"
#include "sim/command_classes.h"
#include "sim/kind_codes.h"
#include "sim/object_flags.h"

constexpr i32 OBJ_TABLE_ROWS = 3096;
// A row number inside the tables, whether its row is in use or not.
inline bool obj_row_in_table(i32 row) { return row >= 0 && row < OBJ_TABLE_ROWS; }
// The lodgement file and the editors stop short of the table's end.
constexpr i32 OBJ_LODGEMENT_LIMIT = 3094;

// File images: a placement is a ".lod" record and both records are written
// raw into saved games, so these sizes and the offsets in the codecs are fixed.
constexpr i32 PLACEMENT_RECORD_SIZE = 44;
constexpr i32 OBJECT_RECORD_SIZE = 1148;

// A free row has this graphic word and this definition index.
constexpr u32 GFX_FREE = 0xFFFFFFFFu;
constexpr i32 DEF_NONE = -1;
// Graphic words up to this value are map overlay indices (static objects).
constexpr u32 GFX_OVERLAY_MAX = 0xFFFFu;

// Placement side byte.
constexpr u8 SIDE_BRIDGE = 0;  // a bridge with no process
constexpr u8 SIDE_OWN = 1;     // this machine's army
constexpr u8 SIDE_OTHER = 2;
constexpr u8 SIDE_NEUTRAL = 3;  // effects, neutral and dead objects

// Flight and machine modes (mode_byte).
constexpr i32 MODE_PLANE = 1;
constexpr i32 MODE_HELICOPTER = 2;
constexpr i32 MODE_OPEN_SILO = 19;
constexpr i32 MODE_PARTICLE_SCRIPT = 131;
// Movement modes (move_mode).
constexpr i32 MOVE_MODE_NAVAL = 2;
// Carrying state (carry_state; a lodgement's COGS line fills it as the
// transport flags: 1 transport, 2 supply, 3 pre-lodge, 4 set-lodge) 2: a
// passenger or unit waiting for a command-list order; units a construction
// site raises start in it, and a successor keeps at least it.
constexpr u8 CARRY_AWAITING_ORDER = 2;
// 1: a click on the carrier selects its first passenger; 3 and above: never
// selected from the panels; 4: a package leader whose units still wait
// inside it.
constexpr u8 CARRY_PASSES_CLICKS = 1;
constexpr u8 CARRY_NOT_LISTED = 3;
constexpr u8 CARRY_UNLOADING = 4;
// 4 is also a unit its carrier set down (the COGS line's set-lodge),
// waiting to be picked up again.
constexpr u8 CARRY_SET_DOWN = 4;

// Player blocks of a game started networked: owner k (1..4) reuses rows
// 56 + 200k .. 255 + 200k, and nobody else allocates in 256..1055.
constexpr i32 OBJ_BLOCK_FIRST = 256;
constexpr i32 OBJ_BLOCK_END = 1056;  // one past the last block row
constexpr i32 OBJ_BLOCK_ROWS = 200;
constexpr i32 OBJ_MAX_OWNER = 4;

// Object ids: a 24-bit serial with bit 23 set; in a network game bit 23 + owner
// says which machine made it. 0 is none.
constexpr u32 OBJ_ID_BASE = 0x800000u;
constexpr u32 OBJ_ID_SERIAL_MASK = 0xFFFFFFu;

constexpr i32 OBJ_PART_MAX = 4;
constexpr i32 OBJ_ORDER_LIST_SIZE = 10;
// Order-list entries besides state codes: 0 ends the list (the object goes
// back to its placement's initial state), -1 starts it again from the top and
// -2 marks an entry that is used up and skipped.
constexpr i32 OBJ_ORDER_LIST_END = 0;
constexpr i32 OBJ_ORDER_LIST_RESTART = -1;
constexpr i32 OBJ_ORDER_LIST_SKIP = -2;
constexpr i32 OBJ_PASSENGER_MAX = 8;
constexpr i32 OBJ_WEAPON_SLOTS = 5;

// Fields of an object record that name other rows. Removing a row in play has
// to find the records that name it, so the table keeps an index of them
// (objects.cpp) and every write through one of these fields into a row of the
// table updates it. They read and compare as the plain number they hold.
// Whatever writes a record's bytes another way (memset, a raw copy, a load)
// says so with obj_note_record_rewritten or obj_note_rows_rewritten.
inline void obj_note_field_written(const void* field);

// The hot fields of every row, side by side in a small table of their own
// (obj_hot_table): the searches that run through a crowd (the unit in the
// way, the terrain under a point, the grid's chains) read these for many
// rows each, and a whole record per row does not stay in the cache. The
// record keeps its own copy, the one everything else reads; every write
// through the record's field writes the table too (HotField below), and
// whatever writes records another way says so as it does for the index of
// references (obj_note_record_rewritten, obj_note_rows_rewritten); the box
// has its own rule (HotBounds).
struct ObjHot {
    i32 def;
    i16 next_in_cell;
    u8 move_mode;
    u8 mode_byte;
    f32 bounds[4];
    f32 vel_x, vel_y;
    f32 size, size_2;
    u32 flags;
    i32 ground_height;
};
extern ObjHot obj_hot_table[];
// The row of object_table whose record holds the address, or -1.
inline i32 obj_row_of_field(const void* field);

// The steps both kinds of watched field take: each goes through the field's
// own assignment, which does the watching.
template <class Field, class T>
struct FieldSteps {
    Field& operator+=(T d) { return self() = static_cast<T>(self().value + d); }
    Field& operator-=(T d) { return self() = static_cast<T>(self().value - d); }
    Field& operator++() { return self() += 1; }
    Field& operator--() { return self() -= 1; }
    T operator++(int) {
        const T before = self().value;
        self() += 1;
        return before;
    }
    T operator--(int) {
        const T before = self().value;
        self() -= 1;
        return before;
    }

private:
    Field& self() { return static_cast<Field&>(*this); }
};

template <class T, auto Hot = nullptr>
struct TrackedField : FieldSteps<TrackedField<T, Hot>, T> {
    T value;

    TrackedField() = default;
    constexpr explicit TrackedField(T v) : value(v) {}
    TrackedField(const TrackedField&) = default;
    TrackedField& operator=(const TrackedField& other) { return *this = other.value; }
    TrackedField& operator=(T v) {
        // The same number written again names the same row: the index
        // already holds it (a raw write must have said so itself).
        if (value == v) return *this;
        value = v;
        obj_note_field_written(this);
        if constexpr (!std::is_same_v<decltype(Hot), std::nullptr_t>) {
            if (const i32 row = obj_row_of_field(this); row >= 0) obj_hot_table[row].*Hot = v;
        }
        return *this;
    }
    constexpr operator T() const { return value; }
};
// A field of the record that obj_hot_table copies: reads and compares as the
// plain number it holds; a write into a row of the table writes the copy too.
template <class T, auto Hot>
struct HotField : FieldSteps<HotField<T, Hot>, T> {
    T value;

    HotField() = default;
    constexpr explicit HotField(T v) : value(v) {}
    HotField(const HotField&) = default;
    HotField& operator=(const HotField& other) { return *this = other.value; }
    HotField& operator=(T v) {
        value = v;
        if (const i32 row = obj_row_of_field(this); row >= 0) obj_hot_table[row].*Hot = v;
        return *this;
    }
    constexpr operator T() const { return value; }

    HotField& operator*=(T d) { return *this = static_cast<T>(value * d); }
    HotField& operator/=(T d) { return *this = static_cast<T>(value / d); }
    HotField& operator|=(T d) { return *this = static_cast<T>(value | d); }
    HotField& operator&=(T d) { return *this = static_cast<T>(value & d); }
    HotField& operator^=(T d) { return *this = static_cast<T>(value ^ d); }
};

// The record's box (left, top, right, bottom). A side written through the
// box, or a whole box copied into a row of the table, writes the copy too;
// what writes the box through a pointer to it says so with
// obj_hot_bounds_written.
void obj_hot_bounds_written(const f32* bounds);
struct HotBounds {
    f32 v[4];

    struct Side {
        HotBounds& box;
        i32 k;
        Side& operator=(f32 value) {
            box.v[k] = value;
            obj_hot_bounds_written(box.v);
            return *this;
        }
        operator f32() const { return box.v[k]; }
    };

    HotBounds() = default;
    HotBounds(const HotBounds&) = default;
    HotBounds& operator=(const HotBounds& other) {
        for (i32 k = 0; k < 4; ++k) v[k] = other.v[k];
        obj_hot_bounds_written(v);
        return *this;
    }
    Side operator[](i32 k) { return Side{*this, k}; }
    f32 operator[](i32 k) const { return v[k]; }
    operator f32*() { return v; }
    operator const f32*() const { return v; }
};

using RowRef = TrackedField<i32>;
using RowRef16 = TrackedField<i16>;
using TrackedCount = TrackedField<u8>;

struct PlacementRecord {
    u32 graphic;  // GFX_* bits, an overlay index, or GFX_FREE
    f32 x;
    f32 y;
    i16 roll;
    i16 heading;  // 4096ths of a turn, 0 = +x, counter-clockwise with y up
    i16 pitch;
    i16 altitude;  // an aircraft at 10 or less stands on the ground
    u8 side;
    u8 lodge_byte_1;
    u8 lodge_byte_2;
    u8 kind;
    i32 lodge_units;
    i32 initial_state;  // state code the order list's 0 stands for
    i32 lodge_time;
    i32 object_id;  // for a lodgement record its key
    i32 target_heading;
};

// In memory the three behaviours are functions and the two link slots point
// into the definition; the file image holds state codes and link slot numbers
// instead (object_codec). Bytes the record does not name yet are kept in the
// gap arrays so that a saved record reads back byte for byte.
struct alignas(64) ObjectRecord {
    HotField<i32, &ObjHot::def> def;  // -1: free row or part row
    // The row references and the grid link come first, within the record's
    // first two cache lines: the index of references maps the record's head
    // (objects.cpp), removing a row reads the references of each record that
    // names it, and the terrain query reads the link and the box of every
    // object near the point it is asked about.
    TrackedField<i16, &ObjHot::next_in_cell> next_in_cell;  // -1 end of the grid cell's chain
    TrackedCount passenger_count;
    HotBounds bounds;
    RowRef boarding_carrier;  // row + 1; 0 none
    RowRef carrier;           // row + 1; 0 none
    RowRef pad;               // row + 1; 0 none
    RowRef blocker;           // row + 1
    RowRef shooter;
    RowRef attacker;
    RowRef fire_target;
    RowRef linked_row;  // row of an unfinished building being raised; 0 none
    RowRef parked;      // air park: row of the parked aircraft; 0 none
    RowRef engage_row;
    // Not a row, whatever the name says: a site's or raised part's
    // orientation (0..3), a ship's landing heading, a depot's quarter.
    i32 build_row;
    RowRef protect_target;  // row; 0 none
    RowRef aimed_row;
    RowRef target;    // row; -1 none
    RowRef engage_target;
    RowRef target_2;  // row; -1 none
    RowRef defend_row;  // -1 none
    RowRef passengers[OBJ_PASSENGER_MAX];
    i32 owner;  // network player slot + 1 that created it; 0 none
    i32 seq_def;
    i32 drawn_x, drawn_y;
    i32 drawn_heading, drawn_roll, drawn_pitch, drawn_altitude;
    HotField<f32, &ObjHot::vel_x> vel_x;
    HotField<f32, &ObjHot::vel_y> vel_y;
    f32 vel_z;
    f32 speed;
    f32 max_speed;
    f32 speed_step;
    f32 base_speed;
    HotField<f32, &ObjHot::size> size;  // the object's radius
    HotField<f32, &ObjHot::size_2> size_2;
    f32 size_3, size_4;
    i32 state_counter;
    i32 state_step;
    i32 state_data_1, state_data_2, state_data_3;
    i32 state_data_4;  // an aircraft's altitude goal
    i32 frame;
    f32 zoom;
    i32 alias;
    f32 fade;  // 0 = construction not complete
    i32 part_count;
    i32 army;
    i32 part_rows[OBJ_PART_MAX];
    i32 patrol_route;
    i32 patrol_point;
    i32 counted;
    i32 part_index;  // part rows: 1-based
    i32 parent_def;  // part rows: the owner's definition
    ObjectProcess process;
    ObjectProcess saved_process;
    ObjectProcess secondary_process;
    i32 reaction;
    const Image* link;    // the definition's graphic link slot (0, or m + 2 for part m)
    const Image* link_2;  // link slot 1
    i32 build_state;
    i32 visible;
    i32 engage_data;
    i32 package_data;
    i32 path_data;
    // The group name a mission or the map gives the object; its first byte
    // doubles as the flag that the object has a name to show.
    char name_flag[32];
    u8 carry_state;
    u8 gap_241[3];
    i32 group_order;
    i32 group_value;
    i32 primary_command;  // an order code, at least 1
    i32 group_links[2];
    i32 resume_state;  // state code + 1; 0 none
    i32 group_links_2[6];  // [3] and [4] hold rows
    f32 ground_level;
    i32 dropping;
    i32 screen_x, screen_y;
    i32 screen_altitude;
    i32 screen_w, screen_h;
    i32 impact;
    i32 order_list[OBJ_ORDER_LIST_SIZE];
    i32 group_key;  // id of the object this one passes its damage to
    i32 alias_id;
    i32 aim_x, aim_y;
    i32 engage_x, engage_y;
    i32 carrier_goal_x, carrier_goal_y;
    i32 aim_altitude;
    i32 dest_x, dest_y;
    i32 base_x, base_y;
    u32 last_order_ms;  // tick count of the last group order it took
    i32 ai_mode;        // the AI mode word a package gives its units
    i32 home_x, home_y;
    f32 goal_distance;
    i16 last_altitude;
    u8 gap_498[2];
    i32 self_destruct;
    i32 blocked_steps;
    i32 attack_flag;  // an attack click on this object: steps before the same click orders again
    i16 target_roll;
    u8 order_position;
    u8 move_flags;
    u8 turn_flags;
    HotField<u8, &ObjHot::mode_byte> mode_byte;  // 1 plane, 2 helicopter, 19 open silo, 131 particle script
    HotField<u8, &ObjHot::move_mode> move_mode;  // 2 naval
    u8 state_byte;  // the initial state code the mission placed the object with
    u8 gap_535;
    i32 seq_alt_state;
    i32 countdown_step;
    i32 weapon_shots;
    i32 jam_count;
    i32 weapon_p4;
    i32 weapon_def;  // -1 none
    i32 weapon_flags;
    i16 weapon_p3;
    i16 weapon_p2;
    i16 turn_delta;
    u8 gap_570[2];
    i32 weapon_p5;
    i32 weapon_slot;
    i32 alt_delta;
    HotField<i32, &ObjHot::ground_height> ground_height;
    i32 slot_flags[OBJ_WEAPON_SLOTS];
    i32 slot_p4[OBJ_WEAPON_SLOTS];
    i32 slot_weapon[OBJ_WEAPON_SLOTS];  // -1 empty
    i16 slot_p3[OBJ_WEAPON_SLOTS];
    i16 slot_p2[OBJ_WEAPON_SLOTS];
    i16 slot_p5[OBJ_WEAPON_SLOTS];
    i16 slot_shots[OBJ_WEAPON_SLOTS];
    i32 units_lost;
    i32 max_health;
    i32 build_slot;
    i32 def_value_884, def_value_888;  // deploy offset: where the units it makes beside itself start
    i32 rally_x, rally_y;
    i32 seq_frame_2;
    i32 draw_flag;
    i32 id;
    i32 light_slot;  // 1..255; 0 none
    i32 unit_count;  // units the mission placed in this one object
    i32 draw_layer;
    i32 move_count;
    i32 avoid_x, avoid_y;
    i32 patrol_2_x, patrol_2_y;
    i32 path_id, path_step;
    i32 stage_distance;
    i32 selection;  // above 0 = selected
    i32 unit_health;
    i32 shield_2;
    i32 unit_damage;
    i32 damage_events;
    i32 script_flags;  // has-script 1, compiled 2
    i32 script_mode;    // 0..5: when the command script starts; see the mission editor
    i32 script_number;  // file number of the command script; 0 none
    i32 engage_radius;  // how far an engage order lets it reach out
    i32 script_state[5];
    i32 particle_script;  // index of the particle script the mission gave; 0 none
    i32 sight;
    i32 stealth;
    u32 state_flags;
    HotField<u32, &ObjHot::flags> flags;  // OBJF_*
    i32 engage_timer;
    i32 lodge_extra[2];  // the mission's package role and link word
    i32 supply_source;
    i32 attacker_id;
    i32 avoid_count;
    i32 avoid_side;
    i32 avoid_hold;
    i32 hit_shield;      // the mission's shield for this one object
    i32 identification;  // 0 unidentified, 1 identified, 2 mine-killer
    i32 parent_value;    // the mission's further word for the carrier link
    i32 seq_state[6];
    i32 ammo;
    i32 launch_countdown;
    i32 terrain;
    i32 stun;
    i16 kills, vehicle_kills;
    i32 particle_registers[10];
    f32 turn_boost;
    i32 particle_registers_2[14];
    i16 countdown_1, countdown_2;
    i32 smoke;
    i32 seen_timer;
    i32 parent_id;       // id of the carrier the mission puts the object in
    i32 parent_pending;  // 1 until the loader has boarded the object
    i32 task_force;
    i32 attack_wave;  // wave of the last group attack; -1 ordered by another group order
    i32 queue_draw;
    i32 fire_count;
    i32 group_target;  // -1 none
    i32 order_serial;
    i32 formation_state[6];
};

extern ObjectRecord object_table[OBJ_TABLE_ROWS];
inline i32 obj_row_of_field(const void* field) {
    const size_t offset = static_cast<size_t>(reinterpret_cast<uintptr_t>(field) -
                                              reinterpret_cast<uintptr_t>(&object_table[0]));
    return offset < sizeof object_table ? static_cast<i32>(offset / sizeof(ObjectRecord)) : -1;
}
// Copies a row's hot fields from its record again (what rewrites records
// calls it through the notes above; the box's writers through the second).
void obj_hot_refresh(i32 row);
// Whether a row's hot fields equal its record's, bit for bit.
bool obj_hot_current(i32 row);
extern PlacementRecord placement_table[OBJ_TABLE_ROWS];
// The map's static objects as the ".lod" file holds them.
extern PlacementRecord lodgement_table[OBJ_TABLE_ROWS];

// Where a tracked field's address lies in the table, the index learns of the
// write; fields of records elsewhere (copies, file images) are plain numbers.
void obj_index_field_written(size_t offset);
inline void obj_note_field_written(const void* field) {
    const size_t offset = static_cast<size_t>(reinterpret_cast<uintptr_t>(field) -
                                              reinterpret_cast<uintptr_t>(&object_table[0]));
    if (offset < sizeof object_table) obj_index_field_written(offset);
}

// Rows at or above object_count are unused; rows below it may be free.
extern i32 object_count;
// Rows below this are in use or were: the used count, held to the tables.
inline i32 obj_used_rows() { return object_count < OBJ_TABLE_ROWS ? object_count : OBJ_TABLE_ROWS; }
// How many of the passenger slots hold a passenger: the count is held to the
// list, since saved games and peers can bring any byte.
inline i32 obj_passenger_count(const ObjectRecord& o) {
    return o.passenger_count < OBJ_PASSENGER_MAX ? o.passenger_count : OBJ_PASSENGER_MAX;
}
// Rows below it are the map's static objects; also the lodgement record count.
extern i32 static_object_count;
// Clear while a mission's lodgement pass runs (rows are appended); set after it
// (rows are reused in place).
extern i32 lodgements_placed;
// Set whenever the lodgement records change; the map editor clears it on save.
extern i32 lodgements_changed;

// Every row free, both counts 0 (mission start and end, saved-game load,
// editors, shutdown). The lodgement table is the map's and stays.
void obj_reset_tables();
// 1 in the play regime: lodgements placed and neither editor running.
i32 obj_play_regime();
// 1 when the row is in range and free (graphic -1 and definition -1).
i32 obj_row_is_free(i32 row);
// True for a row below object_count that is in use.
bool obj_live_row(i32 row);
// The row a link word names (carrier, boarding carrier, pad: row + 1, 0 none)
// when that row is live, else -1. Link words come from saved games and peers.
i32 obj_linked_row(i32 link);
// Null when every field of the record that names a row holds a row of the
// table or the field's own "none" (-1 or 0; row + 1 links 0..rows, a
// blocker also its negative form); else the name of the first that does not.
// Records read from files are checked with it before they are used.
const char* obj_row_reference_fault(const ObjectRecord& o);
// Marks one row free.
void obj_clear_row(i32 row);
// The allocation keeps an index of the rows that may be free. What frees a
// row other than through obj_clear_row says so with the first; what writes
// rows wholesale (a copy, a load, rows moved down) with the second.
void obj_note_row_freed(i32 row);
void obj_note_rows_rewritten();
// What wrote one record's bytes directly (a memset) says so with this.
void obj_note_record_rewritten(i32 row);
// The rows whose records may name `row` in a reference field that a removal in
// play drops (a superset: the caller checks each), ascending, into `out`
// (OBJ_TABLE_ROWS entries); returns how many. Row 0, which cleared records
// name, is not indexed: for it every used row is listed.
i32 obj_rows_that_may_name(i32 row, i32* out);

// Takes a row in the current regime, clears its placement and stores the
// graphic word and position. A result of OBJ_TABLE_ROWS or more means none.
i32 obj_alloc_row(u32 graphic, f32 x, f32 y);
// The play-regime allocator (player blocks, effect reuse as last resort).
i32 obj_alloc_slot(u32 graphic, f32 x, f32 y);
// First row of owner's player block (owner 1..4).
i32 obj_block_first_row(i32 owner);
// 1 when row lies in owner's player block.
i32 obj_row_in_block(i32 row, i32 owner);

// First row below object_count holding id; 0 for id 0, no match or row 0.
i32 obj_find_by_id(i32 id);
// Row + 1 of the last dynamic row holding id; 0 when none.
i32 obj_find_dynamic_by_id(i32 id);
// 1 when some row below object_count holds id (row 0 included).
i32 obj_id_in_use(i32 id);
// The next serial for owner (0 in single play), with owner's bit when above 0.
i32 obj_next_object_id(i32 owner);
// 1 when id is a valid id made by owner (bit 23, the owner's bit and nothing else).
i32 obj_id_belongs_to(i32 id, i32 owner);
// 1 + the largest lodgement key (unsigned); 1 when there are none.
i32 obj_next_lodgement_key();

// Appends a lodgement record; -1 when the records are at their limit (the
// last record's index instead would have the caller write over that record).
i32 obj_append_lodgement(u32 graphic, f32 x, f32 y);
void obj_remove_lodgement(i32 index);
// Removes static row `row`; every later row, dynamic ones included, moves down
// one and stored row references follow.
void obj_remove_static_row(i32 row);

// Renumbering after row `removed` left the table (the rows above it have moved
// down and object_count is already lowered): every row reference held by the
// remaining objects follows its row, and references to the removed row are
// dropped. `removed_next` is the removed row's next_in_cell.
void obj_renumber_after_removal(i32 removed, i32 removed_next);
// The same during play, where rows stay in place: only references that name
// the removed row are dropped, in every live row but that one.
void obj_drop_references_to(i32 removed);

// The placement's marker word (0 for an unmarked object).
i32 obj_marker_word(i32 row);

// File images. Each codec moves the fields one by one at their fixed offsets;
// out / in hold exactly the record size.
void obj_encode_placement(const PlacementRecord& p, u8* out);
void obj_decode_placement(const u8* in, PlacementRecord& p);
// Behaviours become state codes (-1 for none or one in no slot) and link
// pointers link slot numbers (-1 none), rebuilt from the definition on reading.
void obj_encode_object(const ObjectRecord& o, u8* out);
void obj_decode_object(const u8* in, ObjectRecord& o);
// Null when every float of the record is a number the simulation can work
// with (finite, its size far inside what a step or a cast to a whole number
// can take); else the name of the fault. Records read from files are checked
// with these before they are used.
constexpr f32 OBJ_FLOAT_LIMIT = 1.0e8f;
const char* obj_placement_float_fault(const PlacementRecord& p);
const char* obj_object_float_fault(const ObjectRecord& o);
