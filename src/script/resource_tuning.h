#pragma once
// The resource tuning file "data\missions\resource.tun": balance values of
// unit types that override what the resource and mission files gave them,
// applied once when a mission starts, after its objects are placed.
#include "host/types.h"

constexpr const char* RESOURCE_TUNING_PATH = "data\\missions\\resource.tun";
constexpr i32 TUNING_NAME_SIZE = 32;
constexpr i32 TUNING_SLOTS = 5;
constexpr i32 TUNING_RECORD_SIZE = 164;

// One record of the file: the file is these one after another, no header.
struct TuningRecord {
    char name[TUNING_NAME_SIZE];          // the definitions it tunes, by exact name
    char counter_unit[TUNING_NAME_SIZE];  // COUNTER_UNIT name and number
    i32 counter_value;
    i32 shield[2];                        // both SHIELD values
    i32 ordnance_second[TUNING_SLOTS];    // ORDINANCE second number, per slot
    i32 ordnance_fourth[TUNING_SLOTS];    // ORDINANCE fourth number
    i32 shot_count[TUNING_SLOTS];         // SHOTCOUNT
    i32 ordnance_first[TUNING_SLOTS];     // ORDINANCE first number
    i32 armor_class;
    i32 max_children;
};
static_assert(sizeof(TuningRecord) == TUNING_RECORD_SIZE, "a tuning record is 164 bytes on disk");

// The record codec (164 bytes, little-endian). Decoding ends both names
// within their 32 bytes.
void trig_decode_tuning_record(const u8* in, TuningRecord* out);
void trig_encode_tuning_record(const TuningRecord& in, u8* out);

// Applies one record to every definition of its name; the number it changed.
i32 trig_apply_tuning_record(const TuningRecord& r);
// Brings every placed object in line with its (tuned) definition: weapon
// values, damage per stage, armour and total strength; the damage taken and
// the stage reached stay.
void trig_refresh_tuned_objects();
// Applies the file when there is one (loose or in the archive), then the
// refresh; a trailing part of a record is ignored.
void trig_load_resource_tuning();
