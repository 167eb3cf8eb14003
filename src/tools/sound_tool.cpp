/*
 * Runs a full-screen loop that lists sound files, plays them and makes new ones from waves. The
 * list and its first shown row are the shared state: loading resets both, scrolling keeps the row
 * in range, and drawing the rows also answers the clicks on them. Sound files are played through
 * the one sample slot SND_SAMPLE_TAUNT, while a wave played unconverted is encoded in memory and
 * goes to an idle effect channel. Converting writes the file first and then plays it from that
 * slot.
 */
#include "tools/sound_tool.h"

#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "host/window.h"
#include "media/adpcm.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/vag_encode.h"
#include "platform/display.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "tools/tool_common.h"

std::vector<SoundListEntry> sound_tool_list;
i32 sound_tool_first_shown = 0;

namespace {

constexpr i32 LIST_FONT = 4;
constexpr i32 LIST_X = 20;
constexpr i32 LIST_Y = 64;
constexpr i32 ROW_HEIGHT = 18;
constexpr i32 WHEEL_STEP = 9;

constexpr const char* NO_LIST_TEXT =
    "This Utility requires 'sounds.lst' to\nbe availabe in order to generate\na full sounds conversion and playback\n"
    "menu for Dunmere.";
constexpr const char* WAV_FILTER = "Wav Files: *.wav";
constexpr const char* VAG_FILTER = "VAG Files: *.VAG";

constexpr ToolHelpLine help_lines[] = {
    {"P = Play A Vag.", 16},
    {"W = Play A Wave.", 32},
    {"C = Convert a Wave to a VAG.", 48},
    {"UP = Scroll Menu", 64},
    {"DOWN = Scroll Menu", 80},
    {"Mouse Wheel = Scroll Menu", 96},
    {"Left Mouse = Play this VAG.", 124},
    {"Right Mouse = Convert Wave to this VAG.", 140},
    {"Escape = Exit.", 160},
};

void report_unconvertible(const char* wave_path) {
    plat_show_message("%s\nCould Not Be Converted: it must be a 16-bit PCM wave\nof one or two channels.", wave_path);
}

// The wave as a sound image in memory; null (reported) when it cannot be made.
SoundImage* image_of_wave(const char* wave_path) {
    const u32 size = plat_data_file_size(wave_path);
    std::vector<u8> wav(size);
    std::vector<u8> vag;
    if (size == 0 || plat_read_data_file(wave_path, wav.data()) != size ||
        !tool_encode_wav_image(wav.data(), size, &vag)) {
        report_unconvertible(wave_path);
        return nullptr;
    }
    return snd_make_sound_image(vag.data(), static_cast<u32>(vag.size()));
}

void play_sample_255() { snd_play(SND_SAMPLE_TAUNT, sound_effect_level, sound_effect_level); }

// Loads from disk on each call, so a file converted a moment ago is heard in its new form.
void play_vag(const char* path) {
    if (!plat_data_file_exists(path)) return;
    snd_load_sample(path, SND_SAMPLE_TAUNT);
    play_sample_255();
}

void scroll() {
    const i32 count = static_cast<i32>(sound_tool_list.size());
    if (mouse_wheel_delta > 0 && sound_tool_first_shown > 0) sound_tool_first_shown -= WHEEL_STEP;
    if (mouse_wheel_delta < 0 && sound_tool_first_shown < count - SOUND_TOOL_ROWS)
        sound_tool_first_shown += WHEEL_STEP;
    if (plat_key_down(VK_UP)) --sound_tool_first_shown;
    else if (plat_key_down(VK_DOWN)) ++sound_tool_first_shown;
    // The upper limit must be applied before the lower one. With 30 entries the last start is 30 -
    // 24 = 6, so a wheel step from 0 to 9 comes back to 6; with 10 entries the limit is -14 and
    // the second test brings it to 0.
    if (sound_tool_first_shown > count - SOUND_TOOL_ROWS) sound_tool_first_shown = count - SOUND_TOOL_ROWS;
    if (sound_tool_first_shown < 0) sound_tool_first_shown = 0;
}

// The rows of the list, the one under the mouse lit and answering clicks.
void draw_list() {
    const i32 count = static_cast<i32>(sound_tool_list.size());
    for (i32 k = 0; k < SOUND_TOOL_ROWS && sound_tool_first_shown + k < count; ++k) {
        SoundListEntry& e = sound_tool_list[static_cast<size_t>(sound_tool_first_shown + k)];
        const i32 y = LIST_Y + ROW_HEIGHT * k;
        // Selected before measuring, and again for each row, because a lit row leaves the font in
        // the other colour.
        img_select_font(LIST_FONT, 200, 200, 200);
        const i32 w = img_text_width(e.file);
        // The box runs from y - 13 to y + 3, which is 17 pixels of the 18-pixel row, so the mouse
        // cannot be over two rows at once.
        const bool over = mouse_x >= LIST_X && mouse_x <= LIST_X + w && mouse_y >= y - 13 && mouse_y <= y + 3;
        if (over) img_select_font(LIST_FONT, 220, 190, 60);
        const i32 drawn = img_draw_text(e.file, LIST_X, y);
        if (e.wave[0]) {
            img_draw_text("<<", LIST_X + drawn + 8, y);
            img_draw_text(e.wave, LIST_X + drawn + 36, y);
        }
        if (!over) continue;
        if (mouse_buttons_pressed & MOUSE_LEFT) {
            play_vag(e.file);
        } else if (mouse_buttons_pressed & MOUSE_RIGHT) {
            const char* wave = tool_convert_wav_dialog(e.file);
            // Copied at once, since the returned path sits in the dialog's shared buffer.
            if (wave) std::snprintf(e.wave, sizeof e.wave, "%s", wave);
        }
    }
}

void draw_help() {
    img_select_font(0, 240, 0, 0);
    tool_draw_help(help_lines, sizeof help_lines / sizeof help_lines[0], 500);
}

// The chosen name when it is of the wanted kind, else null.
const char* ask_for(const char* filter, const char* title, const char* ext) {
    const char* name = plat_ask_open_file_name(filter, title);
    return name && tool_name_has_extension(name, ext) ? name : nullptr;
}

}  // namespace

// A missing or unreadable list gives 0 and leaves no rows. A list that is empty, or names no
// existing file, still gives 1.
i32 tool_load_sound_list() {
    sound_tool_list.clear();
    sound_tool_first_shown = 0;
    if (!plat_data_file_exists("sounds.lst")) return 0;
    const u32 size = plat_data_file_size("sounds.lst");
    std::vector<u8> text(size);
    if (size != 0 && plat_read_data_file("sounds.lst", text.data()) != size) return 0;
    std::vector<SoundListEntry> named;
    tool_parse_sound_list(text.data(), size, &named);
    for (const SoundListEntry& e : named)
        if (plat_data_file_exists(e.file)) sound_tool_list.push_back(e);
    return 1;
}

i32 tool_play_wav_file(const char* wave_path) {
    SoundImage* image = image_of_wave(wave_path);
    if (!image) return 0;
    i32 played = 0;
    // Tries just the first idle channel. snd_play_image gives 0 for success, which becomes 1 here;
    // with no idle channel the result stays 0.
    for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) {
        if (snd_is_channel_playing(ch)) continue;
        played = snd_play_image(image, ch, sound_effect_level, sound_effect_level, SND_PITCH_NORMAL, 0) == 0;
        break;
    }
    // The channel holds its own decoded copy.
    plat_free_ptr(image);
    return played;
}

const char* tool_convert_wav_dialog(const char* vag_path) {
    const char* wave = ask_for(WAV_FILTER, "Convert A Wave File.", "wav");
    if (!wave) return nullptr;
    tool_adpcm_reset();
    char out[SOUND_LIST_NAME_SIZE];
    if (vag_path) std::snprintf(out, sizeof out, "%s", vag_path);
    else if (!tool_replace_extension(wave, "VAG", out, sizeof out)) return nullptr;
    // Below zero the output could not be saved, zero means the wave could not be converted, and
    // above zero the file is there to be loaded and played.
    const i32 written = tool_write_vag_file(wave, out);
    if (written < 0) plat_show_message("%s\nCould Not Be Saved.", out);
    if (written == 0) report_unconvertible(wave);
    if (written <= 0) return nullptr;
    snd_load_sample(out, SND_SAMPLE_TAUNT);
    play_sample_255();
    return wave;
}

void tool_play_wav_dialog() {
    const char* wave = ask_for(WAV_FILTER, "Play A Wave File.", "wav");
    if (!wave) return;
    tool_adpcm_reset();
    tool_play_wav_file(wave);
}

void tool_play_vag_dialog() {
    const char* vag = ask_for(VAG_FILTER, "Play A Vag File.", "vag");
    if (vag) play_vag(vag);
}

void tool_run_sound_tool() {
    img_load_font(LIST_FONT, img_image_exists("data\\fonts\\fontk16.tga") ? "data\\fonts\\fontk16.tga" : nullptr);
    // A missing list does not end the tool: the loop runs without rows, and the P, W and C keys
    // still work.
    if (!tool_load_sound_list()) plat_show_message("%s", NO_LIST_TEXT);
    plat_enable_software_cursor(0);
    host_show_system_cursor(true);
    tool_wait_for_buttons_up();

    for (bool done = false; !done;) {
        plat_clear_frame_buffer();
        img_draw_grid(8, 8, 4, 24, 30);
        draw_list();
        scroll();
        draw_help();
        if (plat_key_pressed('P')) tool_play_vag_dialog();
        else if (plat_key_pressed('W')) tool_play_wav_dialog();
        else if (plat_key_pressed('C')) tool_convert_wav_dialog(nullptr);
        // Tested again just at the top of the loop, so the frame in which Escape is seen is still
        // pumped and presented.
        done = plat_key_down(VK_ESCAPE) != 0;
        if (tool_frame_hook) tool_frame_hook();
        plat_pump_frame();
        snd_service();
        plat_present_frame();
    }
    sound_tool_list.clear();
}
