#include "sim/objects.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "map/editor_state.h"
#include "map/terrain.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/mission_state.h"
#include "sim/particles.h"
#include "sim/position_index.h"
#include "sim/spawn.h"

ObjectRecord object_table[OBJ_TABLE_ROWS];
PlacementRecord placement_table[OBJ_TABLE_ROWS];
ObjHot obj_hot_table[OBJ_TABLE_ROWS];
// No padding: the copy compares byte for byte with a fresh one.
static_assert(sizeof(ObjHot) == 48);
PlacementRecord lodgement_table[OBJ_TABLE_ROWS];

i32 object_count = 0;
i32 static_object_count = 0;
i32 lodgements_placed = 0;
i32 lodgements_changed = 0;

namespace {

i32 in_player_blocks(i32 row) { return row >= OBJ_BLOCK_FIRST && row < OBJ_BLOCK_END; }

// Rows that may be free, one bit a row: every free row has its bit set, and a
// row loses it when an allocation finds it taken. The allocation then looks
// only at rows that may be free instead of at every row in use.
constexpr i32 MAYBE_FREE_WORDS = (OBJ_TABLE_ROWS + 63) / 64;
u64 maybe_free[MAYBE_FREE_WORDS];

void mark_maybe_free(i32 row) { maybe_free[row >> 6] |= 1ull << (row & 63); }
void mark_taken(i32 row) { maybe_free[row >> 6] &= ~(1ull << (row & 63)); }

// The first row at or after `from` that may be free; OBJ_TABLE_ROWS when none.
i32 next_maybe_free(i32 from) {
    if (from < 0) from = 0;
    if (from >= OBJ_TABLE_ROWS) return OBJ_TABLE_ROWS;
    i32 word = from >> 6;
    u64 bits = maybe_free[word] & (~0ull << (from & 63));
    while (bits == 0) {
        if (++word >= MAYBE_FREE_WORDS) return OBJ_TABLE_ROWS;
        bits = maybe_free[word];
    }
    const i32 row = word * 64 + __builtin_ctzll(bits);
    return row < OBJ_TABLE_ROWS ? row : OBJ_TABLE_ROWS;
}

// Rows at or above object_count are unused whatever they hold.
i32 row_takeable(i32 row) { return row >= object_count || obj_row_is_free(row); }

i32 take_row(i32 row, u32 graphic, f32 x, f32 y) {
    std::memset(&placement_table[row], 0, sizeof(PlacementRecord));
    placement_table[row].graphic = graphic;
    placement_table[row].x = x;
    placement_table[row].y = y;
    obj_index_moved(row);
    // Whoever takes the row writes it next and may leave it free (a part
    // row); the next search that finds it taken drops its bit.
    mark_maybe_free(row);
    if (row >= object_count) object_count = row + 1;
    return row;
}

// The general search of a networked game: everything outside the player blocks.
i32 first_takeable_outside_blocks(i32 from, i32 end) {
    for (i32 r = from; r < end; ++r) {
        if (in_player_blocks(r)) {
            r = OBJ_BLOCK_END - 1;
            continue;
        }
        if (row_takeable(r)) return r;
    }
    return OBJ_TABLE_ROWS;
}

// Last resort when nothing is free: a smoke or dying effect row of neither army.
i32 reusable_effect_row(i32 networked) {
    for (i32 r = 1; r < object_count; ++r) {
        if (networked && in_player_blocks(r)) {
            r = OBJ_BLOCK_END - 1;
            continue;
        }
        const PlacementRecord& p = placement_table[r];
        if (p.side == SIDE_OWN || p.side == SIDE_OTHER) continue;
        ObjectProcess proc = object_table[r].process;
        if (p.kind == PLACE_KIND_SMOKE || proc == fx_run_script || proc == wpn_state_death ||
            proc == wpn_state_burning)
            return r;
    }
    return OBJ_TABLE_ROWS;
}

i32 alloc_general(i32 networked) {
    i32 from = static_object_count > 1 ? static_object_count : 1;
    if (!networked) {
        for (i32 r = next_maybe_free(from); r < object_count; r = next_maybe_free(r + 1)) {
            if (obj_row_is_free(r)) return r;
            mark_taken(r);
        }
        i32 next = object_count > 1 ? object_count : 1;
        return next < OBJ_TABLE_ROWS ? next : OBJ_TABLE_ROWS;
    }
    return first_takeable_outside_blocks(from, OBJ_TABLE_ROWS);
}

// The index of row references. Each reference field of each row is one node;
// a node whose field names a row from 1 up is linked into that row's list, so
// a removal visits only the records that name the removed row. Row 0 is left
// out: cleared records name it everywhere, and its removal looks at every
// record instead. A passenger list longer than it may be is cut back on any
// removal, so such records are kept in a set of their own.
struct RefField {
    u16 offset;
    u8 wide;      // 4 bytes; else 2
    u8 plus_one;  // holds row + 1
};

constexpr RefField ref_field(size_t offset, bool wide, bool plus_one) {
    return RefField{static_cast<u16>(offset), static_cast<u8>(wide), static_cast<u8>(plus_one)};
}

#define REF_FIELD(name, plus_one) ref_field(offsetof(ObjectRecord, name), true, plus_one)
#define PASSENGER(k) ref_field(offsetof(ObjectRecord, passengers) + (k) * sizeof(RowRef), true, false)
constexpr RefField ref_fields[] = {
    REF_FIELD(boarding_carrier, true), REF_FIELD(carrier, true),     REF_FIELD(pad, true),
    REF_FIELD(blocker, true),          REF_FIELD(shooter, false),    REF_FIELD(attacker, false),
    REF_FIELD(fire_target, false),     REF_FIELD(linked_row, false), REF_FIELD(parked, false),
    REF_FIELD(engage_row, false),      REF_FIELD(protect_target, false),
    REF_FIELD(aimed_row, false),       REF_FIELD(target, false),     REF_FIELD(engage_target, false),
    REF_FIELD(target_2, false),        REF_FIELD(defend_row, false),
    ref_field(offsetof(ObjectRecord, next_in_cell), false, false),
    PASSENGER(0), PASSENGER(1), PASSENGER(2), PASSENGER(3),
    PASSENGER(4), PASSENGER(5), PASSENGER(6), PASSENGER(7),
};
#undef REF_FIELD
#undef PASSENGER
constexpr i32 REF_SLOTS = static_cast<i32>(sizeof ref_fields / sizeof ref_fields[0]);

// The reference fields lie in the record's head; a byte map of it gives a
// written offset's slot (-1: no reference field starts there).
constexpr size_t REF_HEAD_BYTES = 128;
constexpr size_t PASSENGER_COUNT_OFFSET = offsetof(ObjectRecord, passenger_count);
constexpr i32 COUNT_SLOT = -2;
static_assert(std::is_standard_layout_v<ObjectRecord>);
static_assert(sizeof(RowRef) == 4 && sizeof(RowRef16) == 2 && sizeof(TrackedCount) == 1);
static_assert(offsetof(ObjectRecord, passengers) + sizeof(ObjectRecord::passengers) <= REF_HEAD_BYTES);

struct SlotMap {
    i8 slot[REF_HEAD_BYTES];
};
constexpr SlotMap make_slot_map() {
    SlotMap m{};
    for (i8& s : m.slot) s = -1;
    for (i32 k = 0; k < REF_SLOTS; ++k) m.slot[ref_fields[k].offset] = static_cast<i8>(k);
    m.slot[PASSENGER_COUNT_OFFSET] = COUNT_SLOT;
    return m;
}
constexpr SlotMap slot_map = make_slot_map();

// Links are node + 1 and keys rows, 0 for none, so that the zeroed index
// agrees with the zeroed tables.
struct RefNode {
    i32 prev;
    i32 next;
    i32 key;  // the row whose list holds the node; 0 unlinked
};
RefNode ref_nodes[OBJ_TABLE_ROWS * REF_SLOTS];
i32 ref_heads[OBJ_TABLE_ROWS];
u64 long_passenger_lists[MAYBE_FREE_WORDS];

// The row a field names for the index; 0 for none, row 0, or a number off the table.
i32 ref_key(const ObjectRecord& o, i32 slot) {
    const RefField& f = ref_fields[slot];
    const u8* at = reinterpret_cast<const u8*>(&o) + f.offset;
    i32 v = f.wide ? reinterpret_cast<const RowRef*>(at)->value : reinterpret_cast<const RowRef16*>(at)->value;
    if (f.plus_one) {
        if (v < 1) return 0;
        v -= 1;
    }
    return v >= 1 && v < OBJ_TABLE_ROWS ? v : 0;
}

void relink(i32 node, i32 key) {
    RefNode& n = ref_nodes[node];
    if (n.key == key) return;
    if (n.key) {
        if (n.prev)
            ref_nodes[n.prev - 1].next = n.next;
        else
            ref_heads[n.key] = n.next;
        if (n.next) ref_nodes[n.next - 1].prev = n.prev;
    }
    n.key = key;
    n.prev = 0;
    n.next = 0;
    if (key) {
        n.next = ref_heads[key];
        if (n.next) ref_nodes[n.next - 1].prev = node + 1;
        ref_heads[key] = node + 1;
    }
}

void note_passenger_count(i32 row) {
    const u64 bit = 1ull << (row & 63);
    if (object_table[row].passenger_count > OBJ_PASSENGER_MAX)
        long_passenger_lists[row >> 6] |= bit;
    else
        long_passenger_lists[row >> 6] &= ~bit;
}

void index_record(i32 row) {
    const ObjectRecord& o = object_table[row];
    for (i32 k = 0; k < REF_SLOTS; ++k) relink(row * REF_SLOTS + k, ref_key(o, k));
    note_passenger_count(row);
}

// References to a removed row: 0 or -1 (whichever the field uses for none)
// when they name it; lowered by one when they name a row above it and the
// rows have been shifted down.
void fix_ref(RowRef& ref, i32 removed, i32 shifted, i32 none) {
    if (ref == removed)
        ref = none;
    else if (shifted && ref > removed)
        ref -= 1;
}

// The same for fields that hold row + 1.
void fix_ref_plus_one(RowRef& ref, i32 removed, i32 shifted) {
    if (ref == removed + 1)
        ref = 0;
    else if (shifted && ref > removed + 1)
        ref -= 1;
}

void fix_references_in(ObjectRecord& o, i32 removed, i32 removed_next, i32 shifted) {
    i32 parts = o.part_count < 0 ? 0 : (o.part_count > OBJ_PART_MAX ? OBJ_PART_MAX : o.part_count);
    if (shifted)
        for (i32 k = 0; k < parts; ++k)
            if (o.part_rows[k] >= removed) o.part_rows[k] -= 1;

    fix_ref_plus_one(o.pad, removed, shifted);
    fix_ref_plus_one(o.carrier, removed, shifted);
    fix_ref_plus_one(o.boarding_carrier, removed, shifted);
    fix_ref_plus_one(o.blocker, removed, shifted);
    fix_ref(o.shooter, removed, shifted, 0);
    fix_ref(o.attacker, removed, shifted, 0);
    fix_ref(o.fire_target, removed, shifted, 0);
    fix_ref(o.linked_row, removed, shifted, 0);
    fix_ref(o.parked, removed, shifted, 0);
    fix_ref(o.engage_row, removed, shifted, 0);
    fix_ref(o.aimed_row, removed, shifted, -1);
    fix_ref(o.target, removed, shifted, -1);
    fix_ref(o.engage_target, removed, shifted, -1);
    fix_ref(o.target_2, removed, shifted, -1);
    fix_ref(o.defend_row, removed, shifted, -1);

    if (o.next_in_cell == removed) {
        i32 next = removed_next;
        if (shifted && next > removed) next -= 1;
        o.next_in_cell = static_cast<i16>(next);
    } else if (shifted && o.next_in_cell > removed) {
        o.next_in_cell = static_cast<i16>(o.next_in_cell - 1);
    }

    if (o.protect_target == removed) {
        o.protect_target = 0;
        o.order_position = 0;
        o.state_counter = 0;
    } else if (shifted && o.protect_target > removed) {
        o.protect_target -= 1;
    }

    if (shifted) {
        for (i32 k = 3; k <= 4; ++k)
            if (o.group_links_2[k] > removed) o.group_links_2[k] -= 1;
    }

    // A passenger that is gone leaves the list instead of naming whatever
    // takes its row next.
    i32 count = obj_passenger_count(o);
    i32 kept = 0;
    for (i32 k = 0; k < count; ++k) {
        i32 p = o.passengers[k];
        if (p == removed) continue;
        if (shifted && p > removed) p -= 1;
        o.passengers[kept++] = p;
    }
    for (i32 k = kept; k < count; ++k) o.passengers[k] = 0;
    o.passenger_count = static_cast<u8>(kept);
}

ObjHot hot_fields_of(const ObjectRecord& o) {
    ObjHot h;
    h.def = o.def;
    h.next_in_cell = o.next_in_cell;
    h.move_mode = o.move_mode;
    h.mode_byte = o.mode_byte;
    for (i32 k = 0; k < 4; ++k) h.bounds[k] = o.bounds[k];
    h.vel_x = o.vel_x;
    h.vel_y = o.vel_y;
    h.size = o.size;
    h.size_2 = o.size_2;
    h.flags = o.flags;
    h.ground_height = o.ground_height;
    return h;
}

// Whether dropping references to `removed` (rows staying where they are)
// would change anything in the record: only fields that name it change, and
// a passenger list longer than it may be is cut back to its limit.
bool names_row(const ObjectRecord& o, i32 removed) {
    const i32 plus_one = removed + 1;
    if (o.pad == plus_one || o.carrier == plus_one || o.boarding_carrier == plus_one || o.blocker == plus_one)
        return true;
    if (o.shooter == removed || o.attacker == removed || o.fire_target == removed || o.linked_row == removed ||
        o.parked == removed || o.engage_row == removed || o.aimed_row == removed ||
        o.target == removed || o.engage_target == removed || o.target_2 == removed || o.defend_row == removed ||
        o.next_in_cell == removed || o.protect_target == removed)
        return true;
    if (o.passenger_count > OBJ_PASSENGER_MAX) return true;
    for (i32 k = 0; k < o.passenger_count; ++k)
        if (o.passengers[k] == removed) return true;
    return false;
}

}  // namespace

void obj_clear_row(i32 row) {
    if (!obj_row_in_table(row)) return;
    std::memset(static_cast<void*>(&object_table[row]), 0, sizeof(ObjectRecord));
    std::memset(&placement_table[row], 0, sizeof(PlacementRecord));
    object_table[row].def = DEF_NONE;
    placement_table[row].graphic = GFX_FREE;
    index_record(row);
    obj_hot_refresh(row);
    mark_maybe_free(row);
    obj_index_moved(row);
}

void obj_note_row_freed(i32 row) {
    if (obj_row_in_table(row)) mark_maybe_free(row);
}

void obj_note_rows_rewritten() {
    for (u64& word : maybe_free) word = ~0ull;
    for (i32 r = 0; r < OBJ_TABLE_ROWS; ++r) {
        index_record(r);
        obj_hot_refresh(r);
    }
    obj_index_rows_rewritten();
}

void obj_note_record_rewritten(i32 row) {
    if (!obj_row_in_table(row)) return;
    index_record(row);
    obj_hot_refresh(row);
}

void obj_hot_refresh(i32 row) {
    if (obj_row_in_table(row)) obj_hot_table[row] = hot_fields_of(object_table[row]);
}

void obj_hot_bounds_written(const f32* bounds) {
    const i32 row = obj_row_of_field(bounds);
    if (row < 0 || bounds != object_table[row].bounds.v) return;
    for (i32 k = 0; k < 4; ++k) obj_hot_table[row].bounds[k] = bounds[k];
}

bool obj_hot_current(i32 row) {
    if (!obj_row_in_table(row)) return true;
    // Byte for byte, so that a float that is no number compares too.
    const ObjHot fresh = hot_fields_of(object_table[row]);
    return std::memcmp(&fresh, &obj_hot_table[row], sizeof fresh) == 0;
}

void obj_index_field_written(size_t offset) {
    const i32 row = static_cast<i32>(offset / sizeof(ObjectRecord));
    const size_t at = offset % sizeof(ObjectRecord);
    if (at >= REF_HEAD_BYTES) return;
    const i32 slot = slot_map.slot[at];
    if (slot >= 0)
        relink(row * REF_SLOTS + slot, ref_key(object_table[row], slot));
    else if (slot == COUNT_SLOT)
        note_passenger_count(row);
}

i32 obj_rows_that_may_name(i32 row, i32* out) {
    i32 n = 0;
    if (row == 0) {
        for (i32 r = 0; r < obj_used_rows(); ++r) out[n++] = r;
        return n;
    }
    if (!obj_row_in_table(row)) return 0;
    // A record can name the row in several fields: each is listed once.
    static u64 listed[MAYBE_FREE_WORDS];
    auto list = [&](i32 r) {
        const u64 bit = 1ull << (r & 63);
        if (listed[r >> 6] & bit) return;
        listed[r >> 6] |= bit;
        out[n++] = r;
    };
    for (i32 node = ref_heads[row]; node; node = ref_nodes[node - 1].next) list((node - 1) / REF_SLOTS);
    for (i32 w = 0; w < MAYBE_FREE_WORDS; ++w)
        for (u64 bits = long_passenger_lists[w]; bits; bits &= bits - 1) list(w * 64 + __builtin_ctzll(bits));
    for (i32 k = 0; k < n; ++k) listed[out[k] >> 6] = 0;
    std::sort(out, out + n);
    return n;
}

void obj_reset_tables() {
    // Every row cleared at once, as clearing them one by one leaves them: a
    // cleared record names no row, so the reference index empties (an
    // unlinked node is all zero), and every row has the same hot fields.
    std::memset(static_cast<void*>(object_table), 0, sizeof object_table);
    std::memset(placement_table, 0, sizeof placement_table);
    for (i32 r = 0; r < OBJ_TABLE_ROWS; ++r) {
        object_table[r].def = DEF_NONE;
        placement_table[r].graphic = GFX_FREE;
    }
    std::memset(ref_nodes, 0, sizeof ref_nodes);
    std::memset(ref_heads, 0, sizeof ref_heads);
    std::memset(long_passenger_lists, 0, sizeof long_passenger_lists);
    const ObjHot cleared = hot_fields_of(object_table[0]);
    for (i32 r = 0; r < OBJ_TABLE_ROWS; ++r) {
        obj_hot_table[r] = cleared;
        mark_maybe_free(r);
        obj_index_moved(r);
    }
    object_count = 0;
    static_object_count = 0;
}

i32 obj_play_regime() {
    return lodgements_placed && !mission_editor_active && !map_editor_active ? 1 : 0;
}

i32 obj_row_is_free(i32 row) {
    return obj_row_in_table(row) && placement_table[row].graphic == GFX_FREE &&
                   object_table[row].def == DEF_NONE
               ? 1
               : 0;
}

bool obj_live_row(i32 row) {
    return row >= 0 && row < object_count && !obj_row_is_free(row);
}

const char* obj_row_reference_fault(const ObjectRecord& o) {
    auto row_or_none = [](i32 v) { return v >= -1 && v < OBJ_TABLE_ROWS; };
    for (const RefField& f : ref_fields) {
        const u8* at = reinterpret_cast<const u8*>(&o) + f.offset;
        const i32 v = f.wide ? reinterpret_cast<const RowRef*>(at)->value : reinterpret_cast<const RowRef16*>(at)->value;
        bool ok = f.plus_one ? v >= 0 && v <= OBJ_TABLE_ROWS : row_or_none(v);
        // A blocker may also hold -(row + 1): a unit that must wait for it.
        if (f.offset == offsetof(ObjectRecord, blocker)) ok = v >= -OBJ_TABLE_ROWS && v <= OBJ_TABLE_ROWS;
        if (!ok) return f.offset == offsetof(ObjectRecord, next_in_cell) ? "a grid link outside the object table"
                        : f.plus_one ? "a carrier, pad or blocker link outside the object table"
                                     : "a row reference outside the object table";
    }
    for (i32 part : o.part_rows)
        if (!row_or_none(part)) return "a part row outside the object table";
    for (i32 k = 3; k <= 4; ++k)
        if (!row_or_none(o.group_links_2[k])) return "a group link outside the object table";
    return nullptr;
}

i32 obj_linked_row(i32 link) {
    // The word comes from saves and peers: the lowest i32 has no row below it.
    return link > 0 && obj_live_row(link - 1) ? link - 1 : -1;
}

i32 obj_block_first_row(i32 owner) { return 56 + OBJ_BLOCK_ROWS * owner; }

i32 obj_row_in_block(i32 row, i32 owner) {
    if (owner < 1 || owner > OBJ_MAX_OWNER) return 0;
    i32 first = obj_block_first_row(owner);
    return row >= first && row < first + OBJ_BLOCK_ROWS ? 1 : 0;
}

i32 obj_alloc_row(u32 graphic, f32 x, f32 y) {
    if (obj_play_regime()) return obj_alloc_slot(graphic, x, y);
    if (object_count >= OBJ_TABLE_ROWS) return OBJ_TABLE_ROWS;
    return take_row(object_count, graphic, x, y);
}

i32 obj_alloc_slot(u32 graphic, f32 x, f32 y) {
    i32 networked = mission_started_networked;
    i32 request = spawn_context.block_request;
    i32 owner = spawn_context.owner;
    i32 row = OBJ_TABLE_ROWS;

    if (!networked || request == SPAWN_BLOCK_NONE) {
        row = alloc_general(networked);
    } else if (request == SPAWN_BLOCK_OWN && owner >= 1 && owner <= OBJ_MAX_OWNER &&
               owner == net_local_owner()) {
        i32 first = obj_block_first_row(owner);
        for (i32 r = first; r < first + OBJ_BLOCK_ROWS && row == OBJ_TABLE_ROWS; ++r)
            if (row_takeable(r)) row = r;
        // A full block spills into the general rows, never into another
        // player's block.
        if (row == OBJ_TABLE_ROWS) row = alloc_general(networked);
    } else if (in_player_blocks(request)) {
        // A row chosen by the machine that made the object; obj_spawn has
        // checked it belongs to that machine's block.
        row = row_takeable(request) ? request : OBJ_TABLE_ROWS;
        if (row == OBJ_TABLE_ROWS) return OBJ_TABLE_ROWS;
    } else {
        i32 from = static_object_count > 1 ? static_object_count : 1;
        row = first_takeable_outside_blocks(from, object_count);
        if (row == OBJ_TABLE_ROWS) {
            i32 next = object_count > 1 ? object_count : 1;
            // The row after the last used one may lie in a player's block
            // (that player took a row of it): it is that player's to take.
            if (in_player_blocks(next)) next = OBJ_BLOCK_END;
            row = first_takeable_outside_blocks(next, OBJ_TABLE_ROWS);
        }
    }

    if (row >= OBJ_TABLE_ROWS) row = reusable_effect_row(networked);
    if (row >= OBJ_TABLE_ROWS) return OBJ_TABLE_ROWS;
    return take_row(row, graphic, x, y);
}

i32 obj_find_by_id(i32 id) {
    if (id == 0) return 0;
    for (i32 r = 0; r < object_count; ++r)
        if (object_table[r].id == id) return r;
    return 0;
}

i32 obj_find_dynamic_by_id(i32 id) {
    for (i32 r = object_count - 1; r >= static_object_count && r >= 0; --r)
        if (object_table[r].id == id) return r + 1;
    return 0;
}

i32 obj_id_in_use(i32 id) {
    if (id == 0) return 0;
    for (i32 r = 0; r < object_count; ++r)
        if (object_table[r].id == id || static_cast<i32>(placement_table[r].object_id) == id) {
            if (!obj_row_is_free(r)) return 1;
        }
    return 0;
}

i32 obj_next_object_id(i32 owner) {
    u32 largest = OBJ_ID_BASE;
    for (i32 r = static_object_count; r < object_count; ++r) {
        if (object_table[r].owner != owner) continue;
        u32 serial = static_cast<u32>(placement_table[r].object_id) & OBJ_ID_SERIAL_MASK;
        if (serial > largest) largest = serial;
    }
    u32 id = largest + 1;
    if (owner > 0 && owner <= OBJ_MAX_OWNER) id |= 1u << (23 + owner);
    return static_cast<i32>(id);
}

i32 obj_id_belongs_to(i32 id, i32 owner) {
    u32 v = static_cast<u32>(id);
    if ((v & OBJ_ID_BASE) == 0 || (v & OBJ_ID_SERIAL_MASK) == OBJ_ID_BASE) return 0;
    u32 owner_bits = v >> 24;
    if (owner == 0) return owner_bits == 0 ? 1 : 0;
    if (owner < 1 || owner > OBJ_MAX_OWNER) return 0;
    return owner_bits == (1u << (owner - 1)) ? 1 : 0;
}

i32 obj_next_lodgement_key() {
    u32 largest = 0;
    i32 count = static_object_count < OBJ_TABLE_ROWS ? static_object_count : OBJ_TABLE_ROWS;
    for (i32 i = 0; i < count; ++i) {
        u32 key = static_cast<u32>(lodgement_table[i].object_id);
        if (key > largest) largest = key;
    }
    return static_cast<i32>(largest + 1);
}

namespace {

// The map and its lodgements no longer match their files: the map editor
// asks before it leaves them unsaved.
void mark_lodgements_unsaved() {
    map_file_saved_flags[MAP_FILE_CELLS] = 0;
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 0;
}

}  // namespace

i32 obj_append_lodgement(u32 graphic, f32 x, f32 y) {
    if (static_object_count < 0 || static_object_count >= OBJ_LODGEMENT_LIMIT) return -1;
    PlacementRecord& rec = lodgement_table[static_object_count];
    rec.graphic = graphic;
    rec.x = x;
    rec.y = y;
    lodgements_changed = 1;
    mark_lodgements_unsaved();
    return static_object_count++;
}

void obj_remove_lodgement(i32 index) {
    if (index < 0 || index >= static_object_count || static_object_count > OBJ_TABLE_ROWS) return;
    for (i32 i = index; i + 1 < static_object_count; ++i) lodgement_table[i] = lodgement_table[i + 1];
    static_object_count -= 1;
    lodgements_changed = 1;
    mark_lodgements_unsaved();
}

void obj_remove_static_row(i32 row) {
    if (row < 0 || row >= static_object_count || row >= object_count) return;
    i32 removed_next = object_table[row].next_in_cell;
    for (i32 r = row; r + 1 < object_count; ++r) {
        placement_table[r] = placement_table[r + 1];
        object_table[r] = object_table[r + 1];
    }
    obj_clear_row(object_count - 1);
    object_count -= 1;
    obj_note_rows_rewritten();
    obj_renumber_after_removal(row, removed_next);
    lodgements_changed = 1;
    mark_lodgements_unsaved();
}

void obj_renumber_after_removal(i32 removed, i32 removed_next) {
    for (i32 r = 0; r < object_count; ++r)
        fix_references_in(object_table[r], removed, removed_next, 1);
}

// Used by the play-regime removal, where rows stay where they are. Only the
// records the index lists are looked at, in row order; each is fixed on its
// own, as before.
void obj_drop_references_to(i32 removed) {
    if (!obj_row_in_table(removed)) return;
    i32 removed_next = object_table[removed].next_in_cell;
    static i32 rows[OBJ_TABLE_ROWS];
    const i32 n = obj_rows_that_may_name(removed, rows);
    for (i32 k = 0; k < n; ++k) {
        const i32 r = rows[k];
        if (r >= object_count) break;
        if (r == removed || !names_row(object_table[r], removed)) continue;
        if (placement_table[r].graphic == GFX_FREE || object_table[r].def == DEF_NONE) continue;
        fix_references_in(object_table[r], removed, removed_next, 0);
    }
}

// stand-in: no object carries a marker.
i32 obj_marker_word(i32) { return 0; }
