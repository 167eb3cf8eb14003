/*
 * Plays samples by number, with or without a place in the world, and keeps the volume levels they
 * start from. A world sound goes from snd_play_at through snd_place_sound, which weakens each side
 * by direction, distance and zoom, to the first free effect channel; if it is too faint or no
 * channel is free, it is dropped. The sample table has to be filled by snd_load_effect_table
 * first, and snd_service has to run regularly so that ended effects are released and the streams
 * are served.
 */
#include "media/sound_fx.h"

#include <cmath>
#include <cstdio>

#include "media/stream.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/startup.h"

// The position is the sample number: entry i loads as sample i + 1, so ttype is 1. River ambience
// fills both 55 and 56; dropping the repeat, or inserting a name, would shift every later number.
// The "$" entry ends the loading loop and must stay last.
const char sound_effect_list[SND_BUILTIN_EFFECT_COUNT + 1][SND_EFFECT_NAME_SIZE] = {
    "data\\sounds\\ttype.vag",    "data\\sounds\\launch.vag",   "data\\sounds\\explode.vag",
    "data\\sounds\\dialog.vag",   "data\\sounds\\target.vag",   "data\\sounds\\bigexpl.vag",
    "data\\sounds\\medexpl.vag",  "data\\sounds\\smalexpl.vag", "data\\sounds\\gunfire.vag",
    "data\\sounds\\tankfire.vag", "data\\sounds\\vidgrow.vag",  "data\\sounds\\takeoffj.vag",
    "data\\sounds\\takeoffh.vag", "data\\sounds\\subsonar.vag", "data\\sounds\\boat.vag",
    "data\\sounds\\tankroll.vag", "data\\sounds\\truck.vag",    "data\\sounds\\smalboat.vag",
    "data\\sounds\\hovrcrft.vag", "data\\sounds\\scream3.vag",  "data\\sounds\\honk2.vag",
    "data\\sounds\\constr.vag",   "data\\sounds\\exphuge.vag",  "data\\sounds\\prop2.vag",
    "data\\sounds\\drop.vag",     "data\\sounds\\cancel.vag",   "data\\sounds\\conbut1.vag",
    "data\\sounds\\conbut4.vag",  "data\\sounds\\conbut2.vag",  "data\\sounds\\mseover2.vag",
    "data\\sounds\\butt6.vag",    "data\\sounds\\butt7.vag",    "data\\sounds\\buton2.vag",
    "data\\sounds\\jetland.vag",  "data\\sounds\\beinhit.vag",  "data\\sounds\\goindown.vag",
    "data\\sounds\\missile.vag",  "data\\sounds\\harrier.vag",  "data\\sounds\\splash.vag",
    "data\\sounds\\mseover3.vag", "data\\sounds\\music.vag",    "data\\sounds\\voice.vag",
    "data\\sounds\\hut.vag",      "data\\sounds\\powerup.vag",  "data\\sounds\\powerdn.vag",
    "data\\sounds\\lowpow.vag",   "data\\sounds\\lowsupp.vag",  "data\\sounds\\squish.vag",
    "data\\sounds\\menudown.vag", "data\\sounds\\opbuton.vag",  "data\\sounds\\opbutoff.vag",
    "data\\sounds\\conbut3.vag",  "data\\sounds\\condown.vag",  "data\\sounds\\conup.vag",
    "data\\sounds\\riveramb.vag", "data\\sounds\\riveramb.vag", "data\\sounds\\surfamb1.vag",
    "data\\sounds\\surfamb2.vag", "data\\sounds\\desamb1.vag",  "data\\sounds\\desamb2.vag",
    "data\\sounds\\desamb3.vag",  "data\\sounds\\snowamb1.vag", "data\\sounds\\snowamb2.vag",
    "data\\sounds\\snowamb3.vag", "data\\sounds\\jungamb1.vag", "data\\sounds\\jungamb2.vag",
    "data\\sounds\\jungamb3.vag", "$",
};

// The levels are what playback reads; the settings below take effect only when
// snd_apply_volume_settings copies them over.
i32 sound_effect_level = SND_VOLUME_FULL;
i32 sound_speech_level = SND_VOLUME_FULL;
i32 sound_music_level = SND_VOLUME_FULL;
i32 sound_effect_setting = SND_VOLUME_FULL;
i32 sound_speech_setting = SND_VOLUME_FULL;
i32 sound_music_setting = SND_VOLUME_FULL;
// Gates snd_play_at only; snd_play and snd_play_positional don't check it.
i32 world_sounds_enabled = 0;
i32 player_side_flag = 0;

namespace {

constexpr i32 NO_LISTENER_XY = 0;
constexpr f32 NO_LISTENER_ZOOM = 1.0f;

}  // namespace

// Holds pointers that are read anew at each placement, so what they point to must stay alive. The
// defaults put the listener at (0, 0) with zoom 1, so placement works before a real view is
// connected.
SoundListener snd_listener = {&NO_LISTENER_XY, &NO_LISTENER_XY, &NO_LISTENER_ZOOM};

namespace {

// Both sides must stay above this after placement for a world sound to play.
constexpr i32 AUDIBLE_LEVEL = 4096;
// Placement: every world sound loses this much, a sound off to one side up
// to this much more on the far side, and this much per unit of distance.
constexpr i32 BASE_LOSS = 200;
constexpr i32 SIDE_LOSS = 300;
// With both levels full and the sound straight above or below the listener, 16384 - 200 - 4096
// leaves 12088 to lose, so it is heard up to 6907 units away.
constexpr f64 DISTANCE_LOSS = 1.75;
// Sounds below or above the view centre play slower or faster.
constexpr f64 FAR_ROWS = 550.0;
constexpr f64 NEAR_ROWS = 350.0;
constexpr i32 PITCH_FAR_BELOW = 984;
constexpr i32 PITCH_NEAR_BELOW = 1004;
constexpr i32 PITCH_NEAR_ABOVE = 1044;
constexpr i32 PITCH_FAR_ABOVE = 1064;
// Zoomed out, everything is a little further away.
constexpr f64 ZOOM_OUT_LOSS = 200.0;

bool valid_sample(i32 index) { return index >= 0 && index < SND_SAMPLE_COUNT; }

// Gives -1 also when sound is off, since every channel then reports busy.
i32 first_free_effect_channel() {
    for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) {
        if (!snd_is_channel_playing(ch)) return ch;
    }
    return -1;
}

// Plays a sample once on the first free effect channel; dropped without
// notice when every channel is busy or the entry is empty.
void play_on_free_channel(i32 index, i32 right, i32 left, i32 pitch) {
    if (!valid_sample(index)) return;
    const i32 ch = first_free_effect_channel();
    if (ch < 0 || sound_sample_table[index] == nullptr) return;
    snd_play_image(sound_sample_table[index], ch, right, left, pitch, 0);
}

// The limits are divided by the zoom, so at zoom 0.5 they widen from 350 and 550 to 700 and 1100.
// The far limit is tested first because a far sound passes the near test too.
i32 pitch_for_offset(i32 y, i32 cy, f64 zoom) {
    const f64 far = FAR_ROWS / zoom;
    const f64 near = NEAR_ROWS / zoom;
    if (y > cy + far) return PITCH_FAR_BELOW;
    if (y > cy + near) return PITCH_NEAR_BELOW;
    if (y < cy - far) return PITCH_FAR_ABOVE;
    if (y < cy - near) return PITCH_NEAR_ABOVE;
    return SND_PITCH_NORMAL;
}

}  // namespace

// The old sample is freed before the file is looked at, so the slot doesn't keep its former sound
// when the new file is empty. With sound off the loader returns null and the slot stays empty.
void snd_load_sample(const char* path, i32 index) {
    if (!valid_sample(index)) return;
    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    plat_free_ptr(sound_sample_table[index]);
    if (plat_data_file_size(path) != 0) {
        sound_sample_table[index] = snd_load_sound_image(path);
    } else if (plat_data_file_exists(path)) {
        // There but empty is damaged, not missing; the sound stays silent.
        plat_report_damaged_file(path, "The File Is Empty.");
    } else {
        char text[320];
        std::snprintf(text, sizeof text, "Sound File %s Not There..", path);
        plat_fatal(text);
    }
}

// An effect already playing is not cut off, because snd_play_image decoded the whole sample into
// the channel's own buffers.
void snd_free_sample(i32 index) {
    if (valid_sample(index)) plat_free_ptr(sound_sample_table[index]);
}

// Clears all slots, including those beyond the built-in list, so samples loaded there by others
// must be loaded again afterwards. The volume levels and settings go back to full as well.
void snd_load_effect_table() {
    sound_effect_level = sound_speech_level = sound_music_level = SND_VOLUME_FULL;
    sound_effect_setting = sound_speech_setting = sound_music_setting = SND_VOLUME_FULL;
    music_started = 0;
    for (i32 i = 0; i < SND_SAMPLE_COUNT; ++i) snd_free_sample(i);
    for (i32 i = 0; sound_effect_list[i][0] != '$'; ++i) snd_load_sample(sound_effect_list[i], i + 1);
}

void snd_service() {
    snd_reclaim_channels();
    snd_service_stream(0);
    snd_service_stream(1);
}

void snd_play(i32 index, i32 right, i32 left) { play_on_free_channel(index, right, left, SND_PITCH_NORMAL); }

// Answers 0 when nothing is free, so the result doesn't prove that the channel is idle;
// snd_play_image checks again and refuses a busy one.
i32 snd_find_free_channel() {
    const i32 ch = first_free_effect_channel();
    return ch < 0 ? 0 : ch;
}

void snd_play_at(i32 index, i32 x, i32 y) {
    if (world_sounds_enabled == 0) return;
    // Both coordinates must be SND_NO_POSITION; with just one of them the sound is still placed in
    // the world.
    if (x == SND_NO_POSITION && y == SND_NO_POSITION) {
        snd_play(index, sound_effect_level, sound_effect_level);
        return;
    }
    snd_play_positional(index, sound_effect_level, sound_effect_level, x, y);
}

// Example with full levels, listener at (0, 0), zoom 1 and a sound at (300, 400): both sides start
// at 16184, the left loses 300 for the offset, and the distance of 500 takes 875 from each. That
// leaves 15309 right and 15009 left, at pitch 1004 because 400 lies past the near limit of 350.
SoundPlacement snd_place_sound(i32 right, i32 left, i32 x, i32 y) {
    const i32 cx = *snd_listener.x;
    const i32 cy = *snd_listener.y;
    const f64 zoom = *snd_listener.zoom;
    // Wide: positions far off the map must not wrap the arithmetic.
    i64 r = static_cast<i64>(right) - BASE_LOSS;
    i64 l = static_cast<i64>(left) - BASE_LOSS;
    const i64 dx = static_cast<i64>(x) - cx;
    const i64 dy = static_cast<i64>(y) - cy;
    if (dx > SIDE_LOSS) l -= SIDE_LOSS;
    else if (dx > 0) l -= dx;
    else if (dx < -SIDE_LOSS) r -= SIDE_LOSS;
    else if (dx < 0) r += dx;

    SoundPlacement out{};
    out.pitch = pitch_for_offset(y, cy, zoom);
    // Squared as doubles, since an offset can need 33 bits and its square would overflow an i64.
    const i64 d = static_cast<i64>(std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dy) * dy) * DISTANCE_LOSS);
    r -= d;
    l -= d;
    if (zoom < 1.0) {
        // The loss grows as the view zooms out: 400 at zoom 0.5, 800 at 0.25.
        const f64 loss = ZOOM_OUT_LOSS / zoom;
        if (!(loss < 1e15)) return out;  // a zoom of 0: nothing can be heard
        r -= static_cast<i64>(loss);
        l -= static_cast<i64>(loss);
    }
    // Both sides have to pass, so a sound too faint on its far side is dropped whole. The returned
    // levels then stay 0, though the pitch is already set.
    out.audible = r > AUDIBLE_LEVEL && l > AUDIBLE_LEVEL;
    if (!out.audible) return out;
    out.right = static_cast<i32>(r);
    out.left = static_cast<i32>(l);
    return out;
}

void snd_play_positional(i32 index, i32 right, i32 left, i32 x, i32 y) {
    const SoundPlacement p = snd_place_sound(right, left, x, y);
    if (p.audible) play_on_free_channel(index, p.right, p.left, p.pitch);
}

void snd_play_file_on_stream(const char* name, i32 row) {
    if (row < 0 || row >= SND_STREAM_ROW_COUNT) return;
    // A row already in use keeps its stream and ignores the new name; only its volume and pan are
    // brought up to the current speech level.
    if (snd_stream_mask() & (1 << row)) {
        snd_set_stream_volume(sound_speech_level, sound_speech_level, row);
        snd_set_stream_pan(sound_speech_level, sound_speech_level, row);
        return;
    }
    // A missing or empty file is passed over quietly, unlike in snd_load_sample.
    if (plat_data_file_size(name) != 0) snd_start_stream(name, 1, row);
}

// Changes only the levels that later calls read; nothing here touches channels already playing.
void snd_apply_volume_settings() {
    sound_effect_level = sound_effect_setting;
    sound_speech_level = sound_speech_setting;
    sound_music_level = sound_music_setting;
}
