// File images of the placement and object records. One field list per record
// drives writing, reading and a compile-time check that the fields tile the
// record exactly, so the three can never disagree.
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "sim/objects.h"
#include "sim/resource_defs.h"

namespace {

// Slot numbering shared by both link directions: 0 and 1 are link_image, and 2 upward is
// link_extra. The numbers end up in object files, so renumbering would make existing images
// resolve to other links.
constexpr i32 LINK_SLOTS = 2 + DEF_LINK_MAX;

// Turns a file slot number into the address of that slot inside the definition. An unknown
// definition or a slot outside 0..LINK_SLOTS-1 gives null, so the -1 written for "no link" needs
// no special case on reading. Slot 3, for example, is link_extra[1].
const Image* link_slot_image(i32 def, i32 slot) {
    const ResourceDef* d = def_at(def);
    if (!d || slot < 0 || slot >= LINK_SLOTS) return nullptr;
    return slot < 2 ? &d->link_image[slot] : &d->link_extra[slot - 2];
}

// Inverse of link_slot_image, found by comparing addresses, not image contents: a copy of a
// definition's image is not recognised. An image that lies in none of the definition's slots
// yields -1, and so would be read back as null.
i32 link_slot_of(i32 def, const Image* image) {
    if (!image) return -1;
    for (i32 s = 0; s < LINK_SLOTS; ++s)
        if (link_slot_image(def, s) == image) return s;
    return -1;
}

// The definition whose slots a row's links point into: its own, or for a
// part row its owner's.
constexpr i32 link_def_of(i32 def, i32 parent_def) { return def >= 0 ? def : parent_def; }

// Writes the value's bit pattern lowest byte first, whatever the host's byte order: a 32-bit
// 0x01020304 becomes 04 03 02 01. Floats travel as their raw bits in a u32, so a floating T has to
// be 4 bytes wide. The output needs no alignment.
template <class T>
void put_le(u8* out, T v) {
    using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>, u32, T>>;
    U bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (size_t i = 0; i < sizeof bits; ++i) out[i] = static_cast<u8>(bits >> (8 * i));
}

// Rebuilds the bits put_le wrote: bytes 34 12 read as a 16-bit value give 0x1234. Going through an
// unsigned type and memcpy restores negative numbers and floats by pattern, without numeric
// conversion.
template <class T>
T get_le(const u8* in) {
    using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>, u32, T>>;
    U bits = 0;
    for (size_t i = 0; i < sizeof bits; ++i) bits = static_cast<U>(bits | (U(in[i]) << (8 * i)));
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Row reference fields go to and from the file as the number they hold.
template <class T>
struct Stored {
    using type = T;
};
// TrackedField and HotField are unwrapped to their plain value type, since put_le and get_le work
// on arithmetic bits. The codec relies on a wrapper being as large as its value: Coverage and the
// array strides use sizeof the wrapper, while the bytes moved are those of the value.
template <class T, auto Hot>
struct Stored<TrackedField<T, Hot>> {
    using type = T;
};
template <class T, auto Hot>
struct Stored<HotField<T, Hot>> {
    using type = T;
};
template <class T>
using stored_t = typename Stored<T>::type;

// Visitor that stores each field at its file offset. The buffer must hold the whole record, as
// nothing here knows its length. link_def stays -1 until object_fields sets it, just before the
// first link.
struct Writer {
    u8* out;
    i32 link_def = -1;
    template <class T>
    void num(i32 off, const T& v) {
        put_le(out + off, static_cast<stored_t<T>>(v));
    }
    template <class T, size_t N>
    void arr(i32 off, const T (&a)[N]) {
        for (size_t i = 0; i < N; ++i)
            put_le(out + off + static_cast<i32>(i * sizeof(T)), static_cast<stored_t<T>>(a[i]));
    }
    // A handler is a pointer that means nothing in another run, so its state index is stored
    // instead.
    void proc(i32 off, ObjectProcess p) {
        put_le<i32>(out + off, p ? ai_state_index_or_minus_one(p) : -1);
    }
    void link(i32 off, const Image* image) { put_le<i32>(out + off, link_slot_of(link_def, image)); }
};

// Mirror of Writer. Values are assigned through the field's own type, so a wrapped field receives
// them by its assignment operator and not as raw bytes.
struct Reader {
    const u8* in;
    i32 link_def = -1;
    template <class T>
    void num(i32 off, T& v) {
        v = get_le<stored_t<T>>(in + off);
    }
    template <class T, size_t N>
    void arr(i32 off, T (&a)[N]) {
        for (size_t i = 0; i < N; ++i) a[i] = get_le<stored_t<T>>(in + off + static_cast<i32>(i * sizeof(T)));
    }
    // -1 is what the writer leaves for a row without a behaviour; it must not
    // come back as "wait for orders", which every other stray code becomes.
    void proc(i32 off, ObjectProcess& p) {
        i32 code = get_le<i32>(in + off);
        p = code == -1 ? nullptr : ai_state_handler_of(code);
    }
    void link(i32 off, const Image*& image) { image = link_slot_image(link_def, get_le<i32>(in + off)); }
};

// Finds the first float that is not a number, or one so large that the
// simulation's arithmetic on it would leave the range of its types.
struct FloatCheck {
    // Stays null while all floats pass. Otherwise it points at a string literal, so it remains
    // valid after the checker is gone.
    const char* fault = nullptr;
    // Not used by the check itself; object_fields assigns io.link_def on whichever visitor it is
    // given, so each one needs the member.
    i32 link_def = -1;
    template <class T>
    void num(i32, const T& v) {
        // Decided per field type at compile time, on the unwrapped type, so a wrapped float is
        // checked too and integer fields produce no test.
        if constexpr (std::is_floating_point_v<stored_t<T>>) {
            const auto f = static_cast<stored_t<T>>(v);
            if (!fault && !(std::isfinite(f) && std::fabs(f) <= OBJ_FLOAT_LIMIT))
                fault = "a float field that is no number or out of range";
        }
    }
    template <class T, size_t N>
    void arr(i32 off, const T (&a)[N]) {
        // The same offset is passed for every element because num ignores it here.
        for (size_t i = 0; i < N; ++i) num(off, a[i]);
    }
    void proc(i32, const ObjectProcess&) {}
    void link(i32, const Image* const&) {}
};

// Marks every byte a field claims; the layout is right when each byte of the
// record is claimed exactly once.
template <i32 Size>
struct Coverage {
    std::array<u8, Size> hits{};
    bool ok = true;
    // Fails on a byte outside the record or one already claimed. A 2-byte field at 12 takes 12 and
    // 13, so another field at 13 clears ok, which is never set again. Gaps are not seen here;
    // exact() looks for them.
    constexpr void mark(i32 off, i32 len) {
        for (i32 i = off; i < off + len; ++i) {
            if (i < 0 || i >= Size || hits[static_cast<size_t>(i)]) {
                ok = false;
                return;
            }
            hits[static_cast<size_t>(i)] = 1;
        }
    }
    template <class T>
    constexpr void num(i32 off, const T&) {
        mark(off, sizeof(T));
    }
    template <class T, size_t N>
    constexpr void arr(i32 off, const T (&)[N]) {
        mark(off, static_cast<i32>(N * sizeof(T)));
    }
    // Handlers and links count as 4 bytes, the size of the i32 code in the file, not the size of
    // the pointer in memory.
    constexpr void proc(i32 off, const ObjectProcess&) { mark(off, 4); }
    constexpr void link(i32 off, const Image* const&) { mark(off, 4); }
    i32 link_def = -1;
    // With overlaps and overruns already ruled out by ok, a byte still at zero is one that no
    // field claims.
    constexpr bool exact() const {
        if (!ok) return false;
        for (u8 h : hits)
            if (!h) return false;
        return true;
    }
};

// P is deduced as const for writing and checking and as non-const for reading, which lets one list
// serve both directions. Offsets are explicit, so the order of members in the struct does not
// affect the file.
template <class Io, class P>
constexpr void placement_fields(Io& io, P& p) {
    io.num(0, p.graphic);
    io.num(4, p.x);
    io.num(8, p.y);
    io.num(12, p.roll);
    io.num(14, p.heading);
    io.num(16, p.pitch);
    io.num(18, p.altitude);
    io.num(20, p.side);
    io.num(21, p.lodge_byte_1);
    io.num(22, p.lodge_byte_2);
    io.num(23, p.kind);
    io.num(24, p.lodge_units);
    io.num(28, p.initial_state);
    io.num(32, p.lodge_time);
    io.num(36, p.object_id);
    io.num(40, p.target_heading);
}

// Fields in file order; def (0) and parent_def (160) come before the links
// (180, 184), which the reader resolves against them.
template <class Io, class O>
constexpr void object_fields(Io& io, O& o) {
    io.num(0, o.def);
    io.num(4, o.owner);
    io.num(8, o.seq_def);
    io.num(12, o.drawn_x);
    io.num(16, o.drawn_y);
    io.num(20, o.drawn_heading);
    io.num(24, o.drawn_roll);
    io.num(28, o.drawn_pitch);
    io.num(32, o.drawn_altitude);
    io.num(36, o.vel_x);
    io.num(40, o.vel_y);
    io.num(44, o.vel_z);
    io.num(48, o.speed);
    io.num(52, o.max_speed);
    io.num(56, o.speed_step);
    io.num(60, o.base_speed);
    io.num(64, o.size);
    io.num(68, o.size_2);
    io.num(72, o.size_3);
    io.num(76, o.size_4);
    io.num(80, o.state_counter);
    io.num(84, o.state_step);
    io.num(88, o.state_data_1);
    io.num(92, o.state_data_2);
    io.num(96, o.state_data_3);
    io.num(100, o.state_data_4);
    io.num(104, o.frame);
    io.num(108, o.zoom);
    io.num(112, o.alias);
    io.num(116, o.fade);
    io.num(120, o.part_count);
    io.num(124, o.army);
    io.arr(128, o.part_rows);
    io.num(144, o.patrol_route);
    io.num(148, o.patrol_point);
    io.num(152, o.counted);
    io.num(156, o.part_index);
    io.num(160, o.parent_def);
    io.proc(164, o.process);
    io.proc(168, o.saved_process);
    io.proc(172, o.secondary_process);
    io.num(176, o.reaction);
    // When reading, def and parent_def have just been decoded, so this sees the file's values. A
    // row with def -1 and parent_def 7 has its links looked up in definition 7.
    io.link_def = link_def_of(o.def, o.parent_def);
    io.link(180, o.link);
    io.link(184, o.link_2);
    io.num(188, o.build_state);
    io.num(192, o.visible);
    io.num(196, o.engage_data);
    io.num(200, o.package_data);
    io.num(204, o.path_data);
    io.arr(208, o.name_flag);
    io.num(240, o.carry_state);
    // Holds bytes 241..243 between carry_state and group_order. The gap fields are carried like
    // any other, so their contents survive a round trip, and dropping one would fail the layout
    // check.
    io.arr(241, o.gap_241);
    io.num(244, o.group_order);
    io.num(248, o.group_value);
    io.num(252, o.primary_command);
    io.arr(256, o.group_links);
    io.num(264, o.resume_state);
    io.arr(268, o.group_links_2);
    io.num(292, o.boarding_carrier);
    io.num(296, o.carrier);
    io.num(300, o.pad);
    io.num(304, o.ground_level);
    io.num(308, o.dropping);
    io.num(312, o.shooter);
    io.num(316, o.screen_x);
    io.num(320, o.screen_y);
    io.num(324, o.screen_altitude);
    io.num(328, o.screen_w);
    io.num(332, o.screen_h);
    io.num(336, o.attacker);
    io.num(340, o.impact);
    io.arr(344, o.order_list);
    io.arr(384, o.passengers);
    io.num(416, o.group_key);
    io.num(420, o.alias_id);
    io.num(424, o.aim_x);
    io.num(428, o.aim_y);
    io.num(432, o.engage_x);
    io.num(436, o.engage_y);
    io.num(440, o.carrier_goal_x);
    io.num(444, o.carrier_goal_y);
    io.num(448, o.aim_altitude);
    io.num(452, o.dest_x);
    io.num(456, o.dest_y);
    io.num(460, o.base_x);
    io.num(464, o.base_y);
    io.num(468, o.last_order_ms);
    io.num(472, o.ai_mode);
    io.num(476, o.home_x);
    io.num(480, o.home_y);
    io.num(484, o.target);
    io.num(488, o.target_2);
    io.num(492, o.goal_distance);
    io.num(496, o.last_altitude);
    io.arr(498, o.gap_498);
    io.num(500, o.engage_target);
    io.num(504, o.self_destruct);
    io.num(508, o.blocked_steps);
    io.num(512, o.attack_flag);
    io.num(516, o.aimed_row);
    io.num(520, o.defend_row);
    io.num(524, o.next_in_cell);
    io.num(526, o.target_roll);
    io.num(528, o.order_position);
    io.num(529, o.passenger_count);
    io.num(530, o.move_flags);
    io.num(531, o.turn_flags);
    io.num(532, o.mode_byte);
    io.num(533, o.move_mode);
    io.num(534, o.state_byte);
    io.num(535, o.gap_535);
    io.num(536, o.seq_alt_state);
    io.num(540, o.countdown_step);
    io.num(544, o.weapon_shots);
    io.num(548, o.jam_count);
    io.num(552, o.weapon_p4);
    io.num(556, o.weapon_def);
    io.num(560, o.weapon_flags);
    io.num(564, o.weapon_p3);
    io.num(566, o.weapon_p2);
    io.num(568, o.turn_delta);
    io.arr(570, o.gap_570);
    io.num(572, o.weapon_p5);
    io.num(576, o.weapon_slot);
    io.num(580, o.alt_delta);
    // The only field reached through an inner array, which is why obj_decode_object has a separate
    // step for bounds after the walk.
    io.arr(584, o.bounds.v);
    io.num(600, o.ground_height);
    // Three arrays of 20 bytes, then four of 10: 604 + 60 + 40 = 704, where units_lost begins.
    // Changing the length of any of them breaks the tiling.
    io.arr(604, o.slot_flags);
    io.arr(624, o.slot_p4);
    io.arr(644, o.slot_weapon);
    io.arr(664, o.slot_p3);
    io.arr(674, o.slot_p2);
    io.arr(684, o.slot_p5);
    io.arr(694, o.slot_shots);
    io.num(704, o.units_lost);
    io.num(708, o.max_health);
    io.num(712, o.build_slot);
    io.num(716, o.def_value_884);
    io.num(720, o.def_value_888);
    io.num(724, o.rally_x);
    io.num(728, o.rally_y);
    io.num(732, o.seq_frame_2);
    io.num(736, o.draw_flag);
    io.num(740, o.id);
    io.num(744, o.light_slot);
    io.num(748, o.unit_count);
    io.num(752, o.draw_layer);
    io.num(756, o.move_count);
    io.num(760, o.avoid_x);
    io.num(764, o.avoid_y);
    io.num(768, o.patrol_2_x);
    io.num(772, o.patrol_2_y);
    io.num(776, o.path_id);
    io.num(780, o.path_step);
    io.num(784, o.stage_distance);
    io.num(788, o.selection);
    io.num(792, o.protect_target);
    io.num(796, o.unit_health);
    io.num(800, o.shield_2);
    io.num(804, o.unit_damage);
    io.num(808, o.damage_events);
    io.num(812, o.script_flags);
    io.num(816, o.script_mode);
    io.num(820, o.script_number);
    io.num(824, o.engage_radius);
    io.arr(828, o.script_state);
    io.num(848, o.particle_script);
    io.num(852, o.sight);
    io.num(856, o.stealth);
    io.num(860, o.state_flags);
    io.num(864, o.flags);
    io.num(868, o.engage_timer);
    io.arr(872, o.lodge_extra);
    io.num(880, o.supply_source);
    io.num(884, o.attacker_id);
    io.num(888, o.avoid_count);
    io.num(892, o.avoid_side);
    io.num(896, o.blocker);
    io.num(900, o.avoid_hold);
    io.num(904, o.hit_shield);
    io.num(908, o.identification);
    io.num(912, o.parent_value);
    io.num(916, o.parked);
    io.arr(920, o.seq_state);
    io.num(944, o.ammo);
    io.num(948, o.launch_countdown);
    io.num(952, o.terrain);
    io.num(956, o.stun);
    io.num(960, o.kills);
    io.num(962, o.vehicle_kills);
    io.arr(964, o.particle_registers);
    io.num(1004, o.turn_boost);
    io.arr(1008, o.particle_registers_2);
    io.num(1064, o.countdown_1);
    io.num(1066, o.countdown_2);
    io.num(1068, o.fire_target);
    io.num(1072, o.engage_row);
    io.num(1076, o.smoke);
    io.num(1080, o.seen_timer);
    io.num(1084, o.parent_id);
    io.num(1088, o.parent_pending);
    io.num(1092, o.task_force);
    io.num(1096, o.attack_wave);
    io.num(1100, o.queue_draw);
    io.num(1104, o.build_row);
    io.num(1108, o.linked_row);
    io.num(1112, o.fire_count);
    io.num(1116, o.group_target);
    io.num(1120, o.order_serial);
    // Takes the last 24 bytes, 1124..1147. One more element would claim byte 1148 and fail the
    // check.
    io.arr(1124, o.formation_state);
}

// Runs the field list on a default record during compilation. Only the types and offsets matter,
// as Coverage ignores the values.
constexpr bool placement_layout_exact() {
    Coverage<PLACEMENT_RECORD_SIZE> c;
    PlacementRecord p{};
    placement_fields(c, p);
    return c.exact();
}

constexpr bool object_layout_exact() {
    Coverage<OBJECT_RECORD_SIZE> c;
    ObjectRecord o{};
    object_fields(c, o);
    return c.exact();
}

// The sizes are pinned separately because the tiling check would still pass if a field and the
// size constant grew together, silently changing the file format.
static_assert(PLACEMENT_RECORD_SIZE == 44);
static_assert(OBJECT_RECORD_SIZE == 1148);
static_assert(placement_layout_exact(), "placement fields must tile the 44-byte record");
static_assert(object_layout_exact(), "object fields must tile the 1148-byte record");

}  // namespace

// Needs 44 bytes at out and, since the fields tile the record, writes every one of them.
void obj_encode_placement(const PlacementRecord& p, u8* out) {
    Writer w{out};
    placement_fields(w, p);
}

// Takes any bit pattern as it comes; float ranges are a separate question, answered by
// obj_placement_float_fault on the decoded record.
void obj_decode_placement(const u8* in, PlacementRecord& p) {
    Reader r{in};
    placement_fields(r, p);
}

void obj_encode_object(const ObjectRecord& o, u8* out) {
    Writer w{out};
    object_fields(w, o);
}

// Reads 1148 bytes. The definitions must already be available through def_at, with the same slot
// order as when the record was written, because links become pointers into them and an unknown
// definition leaves them null.
void obj_decode_object(const u8* in, ObjectRecord& o) {
    Reader r{in};
    object_fields(r, o);
    // Has to follow the walk, so that it is handed the decoded bounds and not the previous ones.
    obj_hot_bounds_written(o.bounds);
}

// Null means every float is finite and within OBJ_FLOAT_LIMIT in magnitude, the limit itself
// included; otherwise the result is a message the caller must not free.
const char* obj_placement_float_fault(const PlacementRecord& p) {
    FloatCheck c;
    placement_fields(c, p);
    return c.fault;
}

// Same contract as for placements, with float arrays checked element by element. It only reads the
// record, so a faulty one is reported and left unchanged.
const char* obj_object_float_fault(const ObjectRecord& o) {
    FloatCheck c;
    object_fields(c, o);
    return c.fault;
}
