/*
 * Turns a file of fixed-size binary records into changes to the resource definitions and then to
 * the objects already placed from them. The loader reads the file into memory, decodes record
 * after record and applies each to the shared definition table in file order, so a later record of
 * the same name wins. Only then does it walk the object table, because objects carry their own
 * copies of some definition values. The encoder writes the layout that the decoder reads.
 */
#include "script/resource_tuning.h"

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"

namespace {

// Field offsets of the record.
constexpr i32 AT_NAME = 0;
constexpr i32 AT_COUNTER_UNIT = 32;
constexpr i32 AT_COUNTER_VALUE = 64;
constexpr i32 AT_SHIELD = 68;
// The file's slot arrays run second, fourth, shot count, first. Each takes 5 * 4 = 20 bytes, so
// this one fills 76 to 95 and the next starts at 96.
constexpr i32 AT_ORDNANCE_SECOND = 76;
constexpr i32 AT_ORDNANCE_FOURTH = 96;
constexpr i32 AT_SHOT_COUNT = 116;
constexpr i32 AT_ORDNANCE_FIRST = 136;
constexpr i32 AT_CLASS_OF_PROTECTION = 156;
constexpr i32 AT_MAX_CHILDREN = 160;

// Builds the value byte by byte, so neither alignment nor the machine's byte order matters: 2C 01
// 00 00 gives 300. The bytes are widened to u32 first because shifting a high byte by 24 as a
// signed int could overflow.
i32 get_i32(const u8* in, i32 at) {
    return static_cast<i32>(static_cast<u32>(in[at]) | static_cast<u32>(in[at + 1]) << 8 |
                            static_cast<u32>(in[at + 2]) << 16 | static_cast<u32>(in[at + 3]) << 24);
}

void put_i32(u8* out, i32 at, i32 v) {
    const u32 u = static_cast<u32>(v);
    for (i32 k = 0; k < 4; ++k) out[at + k] = static_cast<u8>(u >> (8 * k));
}

void get_slots(const u8* in, i32 at, i32* out) {
    for (i32 s = 0; s < TUNING_SLOTS; ++s) out[s] = get_i32(in, at + 4 * s);
}

void put_slots(u8* out, i32 at, const i32* in) {
    for (i32 s = 0; s < TUNING_SLOTS; ++s) put_i32(out, at + 4 * s, in[s]);
}

// A name that fills all 32 bytes loses its last character to the terminator.
void get_name(const u8* in, i32 at, char* out) {
    std::memcpy(out, in + at, TUNING_NAME_SIZE);
    out[TUNING_NAME_SIZE - 1] = '\0';
}

}  // namespace

void trig_decode_tuning_record(const u8* in, TuningRecord* out) {
    get_name(in, AT_NAME, out->name);
    get_name(in, AT_COUNTER_UNIT, out->counter_unit);
    out->counter_value = get_i32(in, AT_COUNTER_VALUE);
    out->shield[0] = get_i32(in, AT_SHIELD);
    out->shield[1] = get_i32(in, AT_SHIELD + 4);
    get_slots(in, AT_ORDNANCE_SECOND, out->ordnance_second);
    get_slots(in, AT_ORDNANCE_FOURTH, out->ordnance_fourth);
    get_slots(in, AT_SHOT_COUNT, out->shot_count);
    get_slots(in, AT_ORDNANCE_FIRST, out->ordnance_first);
    out->armor_class = get_i32(in, AT_CLASS_OF_PROTECTION);
    out->max_children = get_i32(in, AT_MAX_CHILDREN);
}

void trig_encode_tuning_record(const TuningRecord& in, u8* out) {
    std::memcpy(out + AT_NAME, in.name, TUNING_NAME_SIZE);
    std::memcpy(out + AT_COUNTER_UNIT, in.counter_unit, TUNING_NAME_SIZE);
    put_i32(out, AT_COUNTER_VALUE, in.counter_value);
    put_i32(out, AT_SHIELD, in.shield[0]);
    put_i32(out, AT_SHIELD + 4, in.shield[1]);
    put_slots(out, AT_ORDNANCE_SECOND, in.ordnance_second);
    put_slots(out, AT_ORDNANCE_FOURTH, in.ordnance_fourth);
    put_slots(out, AT_SHOT_COUNT, in.shot_count);
    put_slots(out, AT_ORDNANCE_FIRST, in.ordnance_first);
    put_i32(out, AT_CLASS_OF_PROTECTION, in.armor_class);
    put_i32(out, AT_MAX_CHILDREN, in.max_children);
}

i32 trig_apply_tuning_record(const TuningRecord& r) {
    i32 changed = 0;
    // Starts at 1: row 0 is never tuned, and the refresh likewise skips objects whose definition
    // is 0.
    for (i32 i = 1; i < resource_def_count && i < RESOURCE_DEF_MAX; ++i) {
        ResourceDef& d = resource_def_table[i];
        // Case counts in the match. The search goes on after a hit, since several definitions may
        // share a name.
        if (std::strncmp(d.name, r.name, TUNING_NAME_SIZE) != 0) continue;
        std::memcpy(d.counter_unit_name, r.counter_unit, sizeof d.counter_unit_name);
        d.counter_unit_name[sizeof d.counter_unit_name - 1] = '\0';
        d.counter_unit_value = r.counter_value;
        d.shield[0] = r.shield[0];
        d.shield[1] = r.shield[1];
        for (i32 s = 0; s < TUNING_SLOTS; ++s) {
            d.slot_p2[s] = r.ordnance_second[s];
            d.slot_p4[s] = r.ordnance_fourth[s];
            d.shot_count[s] = r.shot_count[s];
            d.slot_flags[s] = r.ordnance_first[s];
        }
        // Stored as given, as the resource reader stores its ARMOR and
        // MAXCHILDREN lines: what reads them holds them to its own range.
        d.armor_class = r.armor_class;
        d.max_children = r.max_children;
        ++changed;
    }
    return changed;
}

void trig_refresh_tuned_objects() {
    for (i32 row = 0, used = obj_used_rows(); row < used; ++row) {
        ObjectRecord& o = object_table[row];
        if (o.def <= 0 || o.def >= resource_def_count || o.def >= RESOURCE_DEF_MAX) continue;
        const ResourceDef& d = resource_def_table[o.def];
        for (i32 s = 0; s < TUNING_SLOTS; ++s) o.slot_p2[s] = static_cast<i16>(d.slot_p2[s]);
        // Runs after the slot values are copied, with the definition as the loaded records left
        // it.
        obj_set_strength_from_def(o, d);
    }
}

void trig_load_resource_tuning() {
    // Through the data layer, so that a file packed in the archive is read
    // as well as a loose one.
    const u32 size = plat_data_file_size(RESOURCE_TUNING_PATH);
    if (size == 0) return;
    std::vector<u8> bytes(size);
    // Bounded by the size looked up: a file that grows meanwhile cannot
    // overrun the buffer.
    const u32 got = plat_read_data_file_head(RESOURCE_TUNING_PATH, bytes.data(), size);
    if (got == 0) return;
    // Taking the smaller count keeps the loop inside the buffer. For example, 400 bytes hold 2
    // whole records, and the last 72 bytes are left alone.
    const u32 whole = (got < size ? got : size) / TUNING_RECORD_SIZE;
    for (u32 k = 0; k < whole; ++k) {
        TuningRecord r;
        trig_decode_tuning_record(bytes.data() + static_cast<size_t>(k) * TUNING_RECORD_SIZE, &r);
        trig_apply_tuning_record(r);
    }
    trig_refresh_tuned_objects();
}
