#pragma once
// What the rest of the game calls to make a noise: the sample table with its
// built-in effects, interface and world sounds, the mission music on the two
// stream rows, unit voices, taunts, and the per-frame sound service.
#include "host/types.h"
#include "media/sound.h"

// Built-in effects, loaded in order into samples 1, 2, 3 ... from rows of
// 64 characters; the list ends at a row starting with "$".
constexpr i32 SND_EFFECT_NAME_SIZE = 64;
constexpr i32 SND_BUILTIN_EFFECT_COUNT = 67;
extern const char sound_effect_list[SND_BUILTIN_EFFECT_COUNT + 1][SND_EFFECT_NAME_SIZE];

// Sample numbers of the built-in effects the game names.
enum : i32 {
    SFX_EXPLODE = 3,
    SFX_DIALOG = 4,
    SFX_TARGET = 5,
    SFX_BIG_EXPLOSION = 6,
    SFX_SMALL_EXPLOSION = 8,
    SFX_VIDGROW = 11,
    SFX_TAKEOFF_JET = 12,
    SFX_TAKEOFF_HELI = 13,
    SFX_SCREAM = 20,
    SFX_HUGE_EXPLOSION = 23,
    SFX_CANCEL = 26,
    SFX_CONTROL_BUTTON = 27,
    SFX_CONTROL_BUTTON_4 = 28,
    SFX_CONTROL_BUTTON_2 = 29,
    SFX_MOUSE_OVER = 30,
    SFX_BUTTON_6 = 31,
    SFX_BUTTON = 32,
    SFX_BUTTON_ON = 33,
    SFX_JET_LANDING = 34,
    SFX_BEING_HIT = 35,
    SFX_GOING_DOWN = 36,
    SFX_MISSILE = 37,
    SFX_HARRIER = 38,
    SFX_SPLASH = 39,
    SFX_MOUSE_OVER_2 = 40,
    SFX_MUSIC_SAMPLE = 41,  // the settings screen's music slider
    SFX_VOICE_SAMPLE = 42,  // and its speech slider
    SFX_POWER_UP = 44,
    SFX_POWER_DOWN = 45,
    SFX_LOW_POWER = 46,
    SFX_LOW_SUPPLY = 47,
    SFX_SQUISH = 48,
    SFX_MENU_DOWN = 49,
    SFX_OPTION_ON = 50,
    SFX_OPTION_OFF = 51,
    SFX_CONTROL_BUTTON_3 = 52,
    SFX_CONTROL_DOWN = 53,
    SFX_CONTROL_UP = 54,
};

// World position meaning "no position": the sound plays centred.
constexpr i32 SND_NO_POSITION = -4096;

// 0 at start-up, 1 once a mission starts: world sounds play only while set.
extern i32 world_sounds_enabled;
// The side whose voices, taunts and music play: 0 US, 1 ILA.
extern i32 player_side_flag;
// Where world sounds are heard from: the centre of the mission view and its
// zoom. The shell points these at its camera at start-up; until then sounds
// are heard from (0, 0) at zoom 1.
struct SoundListener {
    const i32* x;
    const i32* y;
    const f32* zoom;
};
extern SoundListener snd_listener;

// Live levels (0..16384) and the configured ones the shell writes.
extern i32 sound_effect_level, sound_speech_level, sound_music_level;
extern i32 sound_effect_setting, sound_speech_setting, sound_music_setting;

// Sample table. Loads at start-up: every level to full, the music not
// started, every entry cleared, then the built-in effects; a missing one is
// fatal.
void snd_load_effect_table();
// Replaces an entry with a sound file; a missing file is fatal.
void snd_load_sample(const char* path, i32 index);
void snd_free_sample(i32 index);

// Once a frame from every screen loop: finished effects are reclaimed (all
// of them when the window has lost the focus) and the stream rows refilled.
void snd_service();

// An interface sound on the first free effect channel at normal pitch.
void snd_play(i32 index, i32 right, i32 left);
// The same, centred at the effect level: the clicks and beeps of the HUD.
inline void snd_play_centred(i32 index) { snd_play(index, sound_effect_level, sound_effect_level); }
// The first free effect channel, or 0 when none is (0 also when 0 is free).
i32 snd_find_free_channel();
// A world sound at the effect level, placed against the view; nothing while
// world sounds are off. (SND_NO_POSITION, SND_NO_POSITION) plays it centred.
void snd_play_at(i32 index, i32 x, i32 y);
void snd_play_positional(i32 index, i32 right, i32 left, i32 x, i32 y);

// Where a world sound lands: its two levels and pitch after placement
// against the view; audible is 0 when either level is down to 4096 or less.
struct SoundPlacement {
    i32 right, left;
    i32 pitch;
    i32 audible;
};
SoundPlacement snd_place_sound(i32 right, i32 left, i32 x, i32 y);

// Keeps a sound file playing on a stream row at the speech level.
void snd_play_file_on_stream(const char* name, i32 row);

void snd_apply_volume_settings();

// Mission music: a calm and an attack track per side on stream rows 0 and 1.
constexpr i32 MUSIC_MOOD_CALM = 1;
constexpr i32 MUSIC_MOOD_ATTACK = 2;
constexpr i32 MUSIC_NAME_SIZE = 64;
constexpr i32 MUSIC_TRACK_NAME_SIZE = 256;
extern const char music_pair_table[2][2][MUSIC_NAME_SIZE];
extern i32 music_pair;
extern char music_track_names[2][MUSIC_TRACK_NAME_SIZE];
extern i32 music_started;
extern i32 music_mood;
extern i32 music_fade_out;
extern i32 music_fade_in;
// The mood the music changes to once the running fade-out ends.
extern i32 music_next_mood;
extern i32 music_fade_level;

void snd_choose_music();
void snd_start_music();
void snd_update_music();

// Unit voices: per voice class and response category up to four samples,
// filled by the resource language.
constexpr i32 VOICE_CLASS_COUNT = 11;
constexpr i32 VOICE_CATEGORY_COUNT = 9;
constexpr i32 VOICE_SAMPLES_PER_ENTRY = 4;
constexpr i32 VOICE_NAME_SIZE = 24;
struct UnitVoiceEntry {
    i32 count;  // 0..4
    i32 samples[VOICE_SAMPLES_PER_ENTRY];
};
extern UnitVoiceEntry unit_voice_table[VOICE_CLASS_COUNT][VOICE_CATEGORY_COUNT];
extern const char unit_voice_class_names[VOICE_CLASS_COUNT][VOICE_NAME_SIZE];
extern const char unit_voice_category_names[VOICE_CATEGORY_COUNT][VOICE_NAME_SIZE];

enum : i32 {
    VOICE_UNIT_SELECT = 0,
    VOICE_MOVE_RESPONSE = 1,
    VOICE_ATTACK_RESPONSE = 2,
    VOICE_EVADE = 3,
    VOICE_TACTICAL = 4,
    VOICE_SHOOTING = 5,
    VOICE_SUCCESS = 6,
    VOICE_RETURN_TO_BASE = 7,
    VOICE_DEATH_RESPONSE = 8,
};

// The voice line of a unit: the caller that holds the object tables passes
// the owner army, definition index, the definition's voice class and the
// placement; only army 1's units with a definition speak.
void snd_play_voice_line(i32 owner_army, i32 definition, i32 voice_class, f32 x, f32 y, i32 category);

// Taunts: number n is "data\taunts\n.vag", or "data\taunts\n.wav".
constexpr i32 TAUNT_ROW_COUNT = 6;
constexpr i32 TAUNTS_PER_ROW = 6;
extern const i32 taunt_table[TAUNT_ROW_COUNT][TAUNTS_PER_ROW];
// 1 when the taunt played or was at least found, 0 when there is no file.
i32 snd_play_taunt(i32 number, i32 quieter);
void snd_play_random_taunt(i32 row);
