#include <cstring>

#include "media/sound_fx.h"
#include "media/stream.h"

const char music_pair_table[2][2][MUSIC_NAME_SIZE] = {
    {"data\\sounds\\mull1.vag", "data\\sounds\\attk1.vag"},
    {"data\\sounds\\mull2.vag", "data\\sounds\\attk2.vag"},
};
i32 music_pair = 0;
char music_track_names[2][MUSIC_TRACK_NAME_SIZE];
i32 music_started = 0;
i32 music_mood = 0;
i32 music_fade_out = 0;
i32 music_fade_in = 0;
i32 music_next_mood = 0;
i32 music_fade_level = 0;

namespace {

// A track that has come to its end starts again from the top at the music level.
void restart_track(i32 row) {
    snd_restart_stream(music_track_names[row], 1, row);
    snd_service_stream(row);
    snd_set_stream_volume(sound_music_level, sound_music_level, row);
    snd_set_stream_pan(sound_music_level, sound_music_level, row);
    music_fade_level = sound_music_level;
}

// The mood's row plays; the other row is held (while no fade is under way,
// since a fade still needs it to be heard).
void keep_mood(i32 row) {
    const i32 other = 1 - row;
    if (music_fade_out == 0 && music_fade_in == 0) snd_pause_stream(other);
    snd_resume_stream(row);
    if (snd_stream_mask() & (1 << row)) return;
    restart_track(row);
}

}  // namespace

void snd_choose_music() { music_pair = player_side_flag; }

void snd_start_music() {
    // The pair comes from a side flag that only ever holds 0 or 1.
    const i32 pair = music_pair == 1 ? 1 : 0;
    for (i32 row = 0; row < 2; ++row) {
        std::strncpy(music_track_names[row], music_pair_table[pair][row], MUSIC_TRACK_NAME_SIZE - 1);
        music_track_names[row][MUSIC_TRACK_NAME_SIZE - 1] = '\0';
    }
    snd_start_stream(music_track_names[0], 1, 0);
    snd_start_stream(music_track_names[1], 1, 1);
    for (i32 row = 0; row < 2; ++row) {
        snd_set_stream_volume(0, 0, row);
        snd_set_stream_pan(0, 0, row);
    }
    // Row 1's playback has not begun yet, so this leaves it running: both
    // tracks play, silent, and the fades decide which is heard.
    snd_pause_stream(1);
    music_started = 1;
}

void snd_update_music() {
    if (music_started == 0) snd_start_music();
    if (music_mood == MUSIC_MOOD_CALM) keep_mood(0);
    else if (music_mood == MUSIC_MOOD_ATTACK) keep_mood(1);
}
