/*
 * Checks how placement and object records are turned into file images and back. Two tests give
 * fields known values, encode the record and look for each value in the image at a fixed byte
 * offset, lowest byte first. The others follow the fields that cannot be stored as they stand in
 * memory: a behaviour is a function pointer in the record and a state code in the image, and a
 * link is a pointer into a definition in the record and a slot number in the image. Links are
 * resolved through resource_def_table, so a test that expects one adds its definition before it
 * encodes or decodes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "ai/behaviour_wait.h"
#include "object_world.h"

namespace object_records_test_cpp {

namespace {

// Builds the value from size bytes, which may be at most 4, and does not extend the sign. A
// two-byte field holding -2 is stored as FE FF and reads as 0xFFFE, so expected values of narrow
// negative fields are written as unsigned patterns.
u32 read_le(const u8* p, i32 size) {
    u32 v = 0;
    // The cast comes before the shift because a u8 would otherwise be promoted to a signed int,
    // and a byte of 0x80 or more shifted by 24 would run into its sign bit.
    for (i32 i = 0; i < size; ++i) v |= static_cast<u32>(p[i]) << (8 * i);
    return v;
}

// Four bytes are written whatever the value, so this suits four-byte fields alone; at a narrower
// one it would overwrite the neighbours. Negative numbers are passed cast to u32, so -1 becomes FF
// FF FF FF.
void put_le(u8* p, u32 v) {
    for (i32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// Copies the bytes instead of converting the number: 1234.5f gives 0x449A5000, where a plain cast
// would give 1234. Reading the float through a u32 pointer would break the aliasing rules.
u32 float_bits(f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    return v;
}

using Records = ObjectWorld;

TEST_F(Records, PlacementFieldsSitAtTheirOffsets) {
    PlacementRecord p{};
    p.graphic = 0x80001234u;
    p.x = 1234.5f;
    p.y = -77.25f;
    // Negative values in the two-byte fields show that the sign survives: -2 must appear as 0xFFFE
    // here, and the altitude of -1 as 0xFFFF.
    p.roll = -2;
    p.heading = 4095;
    p.pitch = 300;
    p.altitude = -1;
    p.side = 3;
    // The two neighbouring bytes get different values, so writing them in the wrong order would
    // show.
    p.lodge_byte_1 = 0xA1;
    p.lodge_byte_2 = 0xB2;
    p.kind = 13;
    p.lodge_units = 7;
    p.initial_state = 63;
    p.lodge_time = 900;
    p.object_id = 0x2800005;
    p.target_heading = 2048;
    // The rows cover bytes 0 to 43 with no gap or overlap. A field that changes width moves those
    // after it, so their offsets have to change with it.
    const struct {
        i32 offset, size;
        u32 value;
    } fields[] = {
        {0, 4, 0x80001234u}, {4, 4, float_bits(1234.5f)}, {8, 4, float_bits(-77.25f)}, {12, 2, 0xFFFE},
        {14, 2, 4095},       {16, 2, 300},                 {18, 2, 0xFFFF},            {20, 1, 3},
        {21, 1, 0xA1},       {22, 1, 0xB2},                {23, 1, 13},                {24, 4, 7},
        {28, 4, 63},         {32, 4, 900},                 {36, 4, 0x2800005},         {40, 4, 2048},
    };
    u8 image[PLACEMENT_RECORD_SIZE];
    obj_encode_placement(p, image);
    for (const auto& f : fields) EXPECT_EQ(read_le(image + f.offset, f.size), f.value) << "offset " << f.offset;

    PlacementRecord back{};
    obj_decode_placement(image, back);
    // The values set above are all nonzero while back starts out zeroed, so a field that decoding
    // forgets stays 0 and makes the comparison fail.
    EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
}

// All the setters run on one record before it is encoded once. A field that spills over its
// neighbour therefore damages a value that is checked as well, which encoding one field at a time
// would not reveal.
TEST_F(Records, ObjectFieldsSitAtTheirOffsets) {
    // One field of each stretch of the record, the ends of the arrays and the
    // narrow fields; each gets a value of its own.
    const struct {
        const char* name;
        i32 offset, size;
        // A function for each row is needed because the fields differ in type. The floating-point
        // ones receive the raw bits through memcpy, since a conversion would change the pattern
        // looked for in the image.
        std::function<void(ObjectRecord&, u32)> set;
    } fields[] = {
        {"def", 0, 4, [](ObjectRecord& o, u32 v) { o.def = static_cast<i32>(v); }},
        {"owner", 4, 4, [](ObjectRecord& o, u32 v) { o.owner = static_cast<i32>(v); }},
        {"drawn_altitude", 32, 4, [](ObjectRecord& o, u32 v) { o.drawn_altitude = static_cast<i32>(v); }},
        {"vel_z", 44, 4, [](ObjectRecord& o, u32 v) { std::memcpy(&o.vel_z, &v, 4); }},
        {"size_4", 76, 4, [](ObjectRecord& o, u32 v) { std::memcpy(&o.size_4, &v, 4); }},
        {"state_data_4", 100, 4, [](ObjectRecord& o, u32 v) { o.state_data_4 = static_cast<i32>(v); }},
        {"part_rows[3]", 140, 4, [](ObjectRecord& o, u32 v) { o.part_rows[3] = static_cast<i32>(v); }},
        {"parent_def", 160, 4, [](ObjectRecord& o, u32 v) { o.parent_def = static_cast<i32>(v); }},
        {"reaction", 176, 4, [](ObjectRecord& o, u32 v) { o.reaction = static_cast<i32>(v); }},
        {"name[0]", 208, 1, [](ObjectRecord& o, u32 v) { o.name_flag[0] = static_cast<char>(v); }},
        {"name[31]", 239, 1, [](ObjectRecord& o, u32 v) { o.name_flag[31] = static_cast<char>(v); }},
        {"state_byte", 534, 1, [](ObjectRecord& o, u32 v) { o.state_byte = static_cast<u8>(v); }},
        {"unit_count", 748, 4, [](ObjectRecord& o, u32 v) { o.unit_count = static_cast<i32>(v); }},
        {"script_mode", 816, 4, [](ObjectRecord& o, u32 v) { o.script_mode = static_cast<i32>(v); }},
        {"script_number", 820, 4, [](ObjectRecord& o, u32 v) { o.script_number = static_cast<i32>(v); }},
        {"particle_script", 848, 4, [](ObjectRecord& o, u32 v) { o.particle_script = static_cast<i32>(v); }},
        {"hit_shield", 904, 4, [](ObjectRecord& o, u32 v) { o.hit_shield = static_cast<i32>(v); }},
        {"parent_value", 912, 4, [](ObjectRecord& o, u32 v) { o.parent_value = static_cast<i32>(v); }},
        {"parent_pending", 1088, 4, [](ObjectRecord& o, u32 v) { o.parent_pending = static_cast<i32>(v); }},
        {"carry_state", 240, 1, [](ObjectRecord& o, u32 v) { o.carry_state = static_cast<u8>(v); }},
        {"primary_command", 252, 4, [](ObjectRecord& o, u32 v) { o.primary_command = static_cast<i32>(v); }},
        {"group_links_2[5]", 288, 4, [](ObjectRecord& o, u32 v) { o.group_links_2[5] = static_cast<i32>(v); }},
        {"carrier", 296, 4, [](ObjectRecord& o, u32 v) { o.carrier = static_cast<i32>(v); }},
        {"order_list[9]", 380, 4, [](ObjectRecord& o, u32 v) { o.order_list[9] = static_cast<i32>(v); }},
        {"passengers[7]", 412, 4, [](ObjectRecord& o, u32 v) { o.passengers[7] = static_cast<i32>(v); }},
        {"base_y", 464, 4, [](ObjectRecord& o, u32 v) { o.base_y = static_cast<i32>(v); }},
        {"home_x", 476, 4, [](ObjectRecord& o, u32 v) { o.home_x = static_cast<i32>(v); }},
        {"last_altitude", 496, 2, [](ObjectRecord& o, u32 v) { o.last_altitude = static_cast<i16>(v); }},
        {"next_in_cell", 524, 2, [](ObjectRecord& o, u32 v) { o.next_in_cell = static_cast<i16>(v); }},
        {"target_roll", 526, 2, [](ObjectRecord& o, u32 v) { o.target_roll = static_cast<i16>(v); }},
        {"passenger_count", 529, 1, [](ObjectRecord& o, u32 v) { o.passenger_count = static_cast<u8>(v); }},
        {"move_mode", 533, 1, [](ObjectRecord& o, u32 v) { o.move_mode = static_cast<u8>(v); }},
        {"weapon_p2", 566, 2, [](ObjectRecord& o, u32 v) { o.weapon_p2 = static_cast<i16>(v); }},
        {"turn_delta", 568, 2, [](ObjectRecord& o, u32 v) { o.turn_delta = static_cast<i16>(v); }},
        {"weapon_p5", 572, 4, [](ObjectRecord& o, u32 v) { o.weapon_p5 = static_cast<i32>(v); }},
        {"slot_weapon[4]", 660, 4, [](ObjectRecord& o, u32 v) { o.slot_weapon[4] = static_cast<i32>(v); }},
        {"slot_p3[0]", 664, 2, [](ObjectRecord& o, u32 v) { o.slot_p3[0] = static_cast<i16>(v); }},
        {"slot_shots[4]", 702, 2, [](ObjectRecord& o, u32 v) { o.slot_shots[4] = static_cast<i16>(v); }},
        {"units_lost", 704, 4, [](ObjectRecord& o, u32 v) { o.units_lost = static_cast<i32>(v); }},
        {"id", 740, 4, [](ObjectRecord& o, u32 v) { o.id = static_cast<i32>(v); }},
        {"light_slot", 744, 4, [](ObjectRecord& o, u32 v) { o.light_slot = static_cast<i32>(v); }},
        {"draw_layer", 752, 4, [](ObjectRecord& o, u32 v) { o.draw_layer = static_cast<i32>(v); }},
        {"damage_events", 808, 4, [](ObjectRecord& o, u32 v) { o.damage_events = static_cast<i32>(v); }},
        {"script_state[4]", 844, 4, [](ObjectRecord& o, u32 v) { o.script_state[4] = static_cast<i32>(v); }},
        {"sight", 852, 4, [](ObjectRecord& o, u32 v) { o.sight = static_cast<i32>(v); }},
        {"flags", 864, 4, [](ObjectRecord& o, u32 v) { o.flags = v; }},
        {"avoid_hold", 900, 4, [](ObjectRecord& o, u32 v) { o.avoid_hold = static_cast<i32>(v); }},
        {"parked", 916, 4, [](ObjectRecord& o, u32 v) { o.parked = static_cast<i32>(v); }},
        {"seq_state[5]", 940, 4, [](ObjectRecord& o, u32 v) { o.seq_state[5] = static_cast<i32>(v); }},
        {"vehicle_kills", 962, 2, [](ObjectRecord& o, u32 v) { o.vehicle_kills = static_cast<i16>(v); }},
        {"particle_registers[9]", 1000, 4,
         [](ObjectRecord& o, u32 v) { o.particle_registers[9] = static_cast<i32>(v); }},
        {"turn_boost", 1004, 4, [](ObjectRecord& o, u32 v) { std::memcpy(&o.turn_boost, &v, 4); }},
        {"particle_registers_2[13]", 1060, 4,
         [](ObjectRecord& o, u32 v) { o.particle_registers_2[13] = static_cast<i32>(v); }},
        {"countdown_2", 1066, 2, [](ObjectRecord& o, u32 v) { o.countdown_2 = static_cast<i16>(v); }},
        {"seen_timer", 1080, 4, [](ObjectRecord& o, u32 v) { o.seen_timer = static_cast<i32>(v); }},
        {"task_force", 1092, 4, [](ObjectRecord& o, u32 v) { o.task_force = static_cast<i32>(v); }},
        {"queue_draw", 1100, 4, [](ObjectRecord& o, u32 v) { o.queue_draw = static_cast<i32>(v); }},
        {"order_serial", 1120, 4, [](ObjectRecord& o, u32 v) { o.order_serial = static_cast<i32>(v); }},
        {"formation_state[5]", 1144, 4,
         [](ObjectRecord& o, u32 v) { o.formation_state[5] = static_cast<i32>(v); }},
    };
    ObjectRecord o{};
    o.def = -1;
    // The step changes all four bytes, and the low byte moves on by 5 each time, so it does not
    // repeat within this table. Even the one-byte fields thus get values of their own.
    u32 value = 0x11;
    for (const auto& f : fields) {
        f.set(o, value);
        value += 0x01020305;
    }
    std::vector<u8> image(OBJECT_RECORD_SIZE);
    obj_encode_object(o, image.data());
    // The expected values are not stored but counted out again, so this start, the step and the
    // order of the rows must match the loop that set the fields.
    value = 0x11;
    for (const auto& f : fields) {
        // Narrow fields keep just the low bytes of their value: name[0], the tenth row, is given
        // 0x09121B3E and must hold 0x3E. Size 4 is handled apart because shifting a 32-bit value
        // by 32 is undefined.
        u32 mask = f.size == 4 ? 0xFFFFFFFFu : (1u << (8 * f.size)) - 1;
        EXPECT_EQ(read_le(image.data() + f.offset, f.size), value & mask) << f.name;
        value += 0x01020305;
    }
}

// A record image as a saved game would hold it: any bytes, with valid state
// codes in the behaviour fields and link slot numbers of a real definition.
std::vector<u8> saved_image(std::mt19937& rng, i32 def) {
    std::vector<u8> image(OBJECT_RECORD_SIZE);
    // The noise goes in first and the fields that need valid contents are written over it
    // afterwards.
    for (u8& b : image) b = static_cast<u8>(rng());
    put_le(image.data() + 0, static_cast<u32>(def));
    // The code chosen here must be one that encodes back to itself. Where several codes share a
    // handler the lowest is written, and the image would no longer match.
    put_le(image.data() + 164, STATE_RUN_C_AND_C);
    // A code of -1 stands for no behaviour, which the test below sees as a null saved_process.
    put_le(image.data() + 168, static_cast<u32>(-1));
    put_le(image.data() + 172, STATE_END);
    put_le(image.data() + 180, 0);
    put_le(image.data() + 184, 1);
    return image;
}

TEST_F(Records, ObjectImagesReadBackByteForByte) {
    i32 def = add_def("Tank", DEF_TYPE_LAND);
    // The fixed seed gives the same images on each run, so the round number in a failure is enough
    // to reproduce it.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<u8> image = saved_image(rng, def);
        ObjectRecord o{};
        obj_decode_object(image.data(), o);
        EXPECT_EQ(o.process, ai_state_handler_of(STATE_RUN_C_AND_C));
        EXPECT_EQ(o.saved_process, nullptr);
        EXPECT_EQ(o.link, &resource_def_table[def].link_image[0]);
        EXPECT_EQ(o.link_2, &resource_def_table[def].link_image[1]);
        // The second image starts as zeros, not as a copy of the first, so bytes the encoder
        // leaves out show up as differences from the noise.
        std::vector<u8> again(OBJECT_RECORD_SIZE);
        obj_encode_object(o, again.data());
        ASSERT_EQ(again, image) << "round " << round;
    }
}

// Decoding turns a code into a handler and encoding looks the code up from the handler, so the
// original number is not kept. Codes that share a handler come back as one code, and those without
// a handler come back as -1.
TEST_F(Records, BehavioursTravelAsStateCodes) {
    const struct {
        i32 code_in, code_out;
        bool has_process;
    } cases[] = {
        {STATE_WAIT_FOR_ORDERS, STATE_WAIT_FOR_ORDERS, true},
        {STATE_WAIT_FOR_DEATH, STATE_WAIT_FOR_ORDERS, true},  // shared handler: lowest code
        {STATE_TO_BASE_3, STATE_TO_BASE, true},
        {STATE_END, STATE_END, true},
        {143, -1, false},  // an empty slot
        {-1, -1, false},
        {-7, STATE_WAIT_FOR_ORDERS, true},  // any other stray code: code 0
        {255, STATE_WAIT_FOR_ORDERS, true},
        {100000, STATE_WAIT_FOR_ORDERS, true},
    };
    for (const auto& c : cases) {
        std::vector<u8> image(OBJECT_RECORD_SIZE, 0);
        put_le(image.data(), static_cast<u32>(-1));
        put_le(image.data() + 164, static_cast<u32>(c.code_in));
        ObjectRecord o{};
        obj_decode_object(image.data(), o);
        EXPECT_EQ(o.process != nullptr, c.has_process) << c.code_in;
        // Encoding goes into the same image, so offset 164 still holds code_in until it is
        // overwritten. For 143 the decoded process is null, and the encoder has to replace the 143
        // with -1.
        obj_encode_object(o, image.data());
        EXPECT_EQ(static_cast<i32>(read_le(image.data() + 164, 4)), c.code_out) << c.code_in;
    }
}

TEST_F(Records, PartRowLinksNameTheirOwnersSlot) {
    i32 def = add_def("Gun", DEF_TYPE_BUILDING);
    ObjectRecord part{};
    part.def = DEF_NONE;
    // A part row has no definition of its own, so its link is looked up in the definition that
    // parent_def names.
    part.parent_def = def;
    // Slots 0 and 1 belong to link_image, so link_extra starts at slot 2 and link_extra[2] is slot
    // 4.
    part.link = &resource_def_table[def].link_extra[2];
    std::vector<u8> image(OBJECT_RECORD_SIZE);
    obj_encode_object(part, image.data());
    EXPECT_EQ(read_le(image.data() + 180, 4), 4u);  // link slot m + 2
    // The second link was left null, and null is stored as -1 because 0 is a real slot.
    EXPECT_EQ(static_cast<i32>(read_le(image.data() + 184, 4)), -1);

    ObjectRecord back{};
    obj_decode_object(image.data(), back);
    EXPECT_EQ(back.link, part.link);
    EXPECT_EQ(back.link_2, nullptr);

    // A slot number or owner out of range reads as no link.
    put_le(image.data() + 180, 6);
    // Slot 6 would be link_extra[4]. The record is reused and still holds the link from the
    // previous decode, so the decoder must set it to null and not merely skip it.
    obj_decode_object(image.data(), back);
    EXPECT_EQ(back.link, nullptr);
    // The slot is made valid again so that the owner, now out of range, is the one reason left for
    // the link to be null.
    put_le(image.data() + 180, 1);
    put_le(image.data() + 160, static_cast<u32>(RESOURCE_DEF_MAX));
    obj_decode_object(image.data(), back);
    EXPECT_EQ(back.link, nullptr);
}

}  // namespace

}  // namespace object_records_test_cpp
