/*
 * Picks and starts spoken sounds: a unit's reply from a table indexed by voice class and category,
 * and taunts loaded from disk by number. Replies play at a position, from sample numbers held in
 * the table. Taunts share the one slot SND_SAMPLE_TAUNT, so loading a taunt replaces the one
 * before it.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/sound_fx.h"
#include "media/vag_encode.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/present_random.h"

UnitVoiceEntry unit_voice_table[VOICE_CLASS_COUNT][VOICE_CATEGORY_COUNT];

const char unit_voice_class_names[VOICE_CLASS_COUNT][VOICE_NAME_SIZE] = {
    "ALL", "AIR", "SEA", "LAND", "ARMOR", "INFANTRY", "COMMANDOS", "FIGHTER", "BOMBER", "DROPPER", "SAMS",
};

const char unit_voice_category_names[VOICE_CATEGORY_COUNT][VOICE_NAME_SIZE] = {
    "UNITSELECT", "MOVE_RESPONSE", "ATTACK_RESPONSE", "EVADE",         "TACTICAL",
    "SHOOTING",   "SUCCESS",       "RETTOBASE",       "DEATHRESPONSE",
};

// Rows with fewer distinct taunts repeat them to fill all places, so any index below
// TAUNTS_PER_ROW is valid. In the second row 1008 and 1009 hold two places each, 1006 and 1007
// one.
const i32 taunt_table[TAUNT_ROW_COUNT][TAUNTS_PER_ROW] = {
    {1000, 1001, 1002, 1003, 1004, 1005}, {1006, 1007, 1008, 1009, 1008, 1009},
    {1010, 1011, 1010, 1011, 1010, 1011}, {1012, 1013, 1012, 1013, 1012, 1013},
    {1014, 1015, 1014, 1015, 1014, 1015}, {1021, 1021, 1021, 1021, 1021, 1021},
};

namespace {

constexpr i32 TAUNT_PATH_SIZE = 64;
constexpr u8 RIFF_MAGIC[4] = {'R', 'I', 'F', 'F'};

// A taunt recorded as a wave file holds PCM: it is converted to our ADPCM
// image so it plays like every other sample. Anything else is a sound file.
// Returns 0 when the file cannot be played.
i32 load_taunt(const char* path) {
    const u32 size = plat_data_file_size(path);
    u8 head[4] = {};
    // A file too short for the magic, or whose head cannot be read, also takes the sound file
    // path.
    if (size < 4 || plat_read_data_file_head(path, head, 4) != 4 || std::memcmp(head, RIFF_MAGIC, 4) != 0) {
        snd_load_sample(path, SND_SAMPLE_TAUNT);
        return 1;
    }
    std::vector<u8> wav(size);
    std::vector<u8> image;
    if (plat_read_data_file(path, wav.data()) != size || !tool_encode_wav_image(wav.data(), size, &image)) {
        snd_free_sample(SND_SAMPLE_TAUNT);
        return 0;
    }
    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    // The old taunt is freed before its table entry is overwritten. With sound off the slot stays
    // empty, yet the load counts as done.
    snd_free_sample(SND_SAMPLE_TAUNT);
    if (sound_on) sound_sample_table[SND_SAMPLE_TAUNT] = snd_make_sound_image(image.data(), static_cast<u32>(image.size()));
    return 1;
}

}  // namespace

void snd_play_voice_line(i32 owner_army, i32 definition, i32 voice_class, f32 x, f32 y, i32 category) {
    if (owner_army != 1 || definition < 1) return;
    // A definition without a known voice class says nothing.
    if (voice_class < 0 || voice_class >= VOICE_CLASS_COUNT || category < 0 || category >= VOICE_CATEGORY_COUNT) return;
    const UnitVoiceEntry& entry = unit_voice_table[voice_class][category];
    if (entry.count <= 0) return;
    // The count is capped at the array size, so the random index stays inside samples.
    const i32 count = entry.count < VOICE_SAMPLES_PER_ENTRY ? entry.count : VOICE_SAMPLES_PER_ENTRY;
    const i32 sample = entry.samples[plat_present_random() % count];
    if (sample == 0) return;
    snd_play_at(sample, static_cast<i32>(x), static_cast<i32>(y));
}

i32 snd_play_taunt(i32 number, i32 quieter) {
    char name[TAUNT_PATH_SIZE];
    std::snprintf(name, sizeof name, "data\\taunts\\%d.vag", number);
    // The ".vag" file is preferred and ".wav" is the fallback. An empty file counts as missing.
    if (plat_data_file_size(name) == 0) {
        std::snprintf(name, sizeof name, "data\\taunts\\%d.wav", number);
        if (plat_data_file_size(name) == 0) return 0;
    }
    if (!load_taunt(name)) return 0;
    snd_play(SND_SAMPLE_TAUNT, sound_effect_level - quieter, sound_effect_level - quieter);
    return 1;
}

void snd_play_random_taunt(i32 row) {
    if (player_side_flag != 0 || row < 0 || row >= TAUNT_ROW_COUNT) return;
    snd_play_taunt(taunt_table[row][plat_present_random() % TAUNTS_PER_ROW], 0);
}
