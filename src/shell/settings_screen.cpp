#include "shell/settings_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/image.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/lights.h"
#include "render3d/raster.h"
#include "render3d/model_draw.h"
#include "render3d/view_switches.h"
#include "shell/camera.h"
#include "shell/modal.h"
#include "shell/pages.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "ui/hotkeys.h"
#include "ui/modal_frame.h"

SettingsControls settings_controls{};

namespace {
constexpr i32 VOLUME_STEP = 11;
// Stored volumes from here up show as the top position.
constexpr i32 VOLUME_TOP_FROM = 980;
// Switching 3D reopens the menu display.
constexpr i32 DISPLAY_W = 800, DISPLAY_H = 600, DISPLAY_BITS = 16;
constexpr i32 resolution_bits_of_index[SETTINGS_RESOLUTIONS] = {0, CFG_RESOLUTION_800, CFG_RESOLUTION_1024,
                                                                 CFG_RESOLUTION_1280};
}  // namespace

i32 cfg_volume_from_slider(i32 s) {
    if (s >= SETTINGS_SLIDER_MAX) return CFG_VOLUME_MAX;
    return s <= 0 ? 0 : s * VOLUME_STEP;
}

i32 cfg_slider_from_volume(i32 v) {
    if (v >= VOLUME_TOP_FROM) return SETTINGS_SLIDER_MAX;
    return v <= 0 ? 0 : v / VOLUME_STEP;
}

i32 cfg_resolution_bits_from_index(i32 index) {
    return index >= 0 && index < SETTINGS_RESOLUTIONS ? resolution_bits_of_index[index] : 0;
}

i32 cfg_resolution_index_from_bits(i32 bits) {
    switch (bits) {
        case CFG_RESOLUTION_640: return 0;
        case CFG_RESOLUTION_800: return 1;
        case CFG_RESOLUTION_1024: return 2;
        case CFG_RESOLUTION_1280: return 3;
        default: return bits;  // 0 stays 0; anything else shows no current button
    }
}

void cfg_settings_to_controls() {
    SettingsControls& c = settings_controls;
    c.slider[SETTINGS_MUSIC] = cfg_slider_from_volume(config_block.music_volume);
    c.slider[SETTINGS_EFFECTS] = cfg_slider_from_volume(config_block.effects_volume);
    c.slider[SETTINGS_SPEECH] = cfg_slider_from_volume(config_block.speech_volume);
    for (i32 i = 0; i < SETTINGS_SLIDERS; ++i) c.pending[i] = c.slider[i];
    c.hardware_3d = config_block.hardware_3d;
    c.shadows_on = config_block.shadows_on;
    c.lights_on = config_block.lights_on;
    c.trails_on = config_block.trails_on;
    c.effects_on = config_block.effects_on;
    c.fog_bit = config_block.fog_bits;
    c.reserved_618 = config_block.reserved_618;
    c.phase_messages_on = config_block.phase_messages_on;
    c.resolution_index = cfg_resolution_index_from_bits(config_block.resolution_bits);
    cfg_ensure_default_hotkeys();
    std::memcpy(c.hotkeys, current_hotkeys, CONFIG_HOTKEY_BYTES);
}

i32 cfg_apply_settings() {
    SettingsControls& c = settings_controls;
    // Whatever the screen changed, the next drawn frame turns every model
    // again rather than trusting a transform made before.
    force_retransform = 1;
    dynamic_lights_on = c.lights_on;
    trail_effects_on = c.trails_on;
    // The model drawing reads its own copy of the shadows switch.
    r3d_set_shadows_enabled(c.shadows_on);
    config_block.music_volume = cfg_volume_from_slider(c.slider[SETTINGS_MUSIC]);
    config_block.speech_volume = cfg_volume_from_slider(c.slider[SETTINGS_SPEECH]);
    config_block.effects_volume = cfg_volume_from_slider(c.slider[SETTINGS_EFFECTS]);
    config_block.shadows_on = c.shadows_on;
    config_block.effects_on = c.effects_on;
    config_block.reserved_618 = c.reserved_618;
    config_block.lights_on = c.lights_on;
    config_block.trails_on = c.trails_on;
    config_block.fog_bits = c.fog_bit;
    if (c.hardware_3d != config_block.hardware_3d) {
        // Switching on needs a usable device; without one the switch drops back.
        if (c.hardware_3d && !plat_probe_3d()) c.hardware_3d = 0;
        hardware_3d_on = c.hardware_3d;
        display_force_reset = 1;
        plat_open_display(DISPLAY_W, DISPLAY_H, DISPLAY_BITS);
        if (display_frame_buffer) r3d_set_software_target(display_frame_buffer, display_width, display_height);
        r3d_set_depth_buffering(0);
    }
    config_block.hardware_3d = c.hardware_3d;
    config_block.phase_messages_on = c.phase_messages_on;
    // An index loaded from an unknown value has no button and no stored form
    // of its own: it keeps what the file said.
    if (c.resolution_index >= 0 && c.resolution_index < SETTINGS_RESOLUTIONS)
        config_block.resolution_bits = cfg_resolution_bits_from_index(c.resolution_index);
    config_block.effects_on_copy = config_block.effects_on;
    std::memcpy(config_block.hotkeys, c.hotkeys, CONFIG_HOTKEY_BYTES);
    current_hotkeys = &config_block.hotkeys[0][0];
    return shell_save_config();
}


// --- The screen ------------------------------------------------------------------

i32 settings_unavailable_modes = 0;
i32 settings_3d_switched_off = 0;

namespace {

constexpr i32 ROWS = SETTINGS_WIDGET_ROWS;
constexpr i32 SLIDER_X = 589;
constexpr i32 BAR_PIXELS = 94;
// The 3D row of the backdrop, darkened while 3D cannot be switched.
constexpr i32 DARK_X = 383, DARK_Y = 92, DARK_W = 234, DARK_H = 13, DARK_BY = -24;
constexpr i32 NORMAL_PITCH = 1024;
constexpr const char* CANCEL_QUESTION = "Are you sure you\nwant to quit without\nsaving?";

enum : i32 {
    ROW_BACKDROP = 0,
    ROW_CANCEL = 1,
    ROW_CANCEL_LIT = 2,
    ROW_APPLY = 3,
    ROW_APPLY_LIT = 4,
    ROW_ALPHA = 5,
    ROW_FIRST_SWITCH = 7,  // three rows a switch: hover area, hover image, on image
    ROW_BAR = 25,
    ROW_FILLED = 28,
    ROW_EMPTY = 31,
    ROW_KNOB = 34,
    ROW_RES_NORMAL = 37,
    ROW_RES_LIT = 40,
    ROW_RES_CURRENT = 43,
    ROW_RES_UNAVAILABLE = 46,
};
constexpr i32 SWITCHES = 6;
constexpr i32 SWITCH_3D = 5;  // the last three rows of switches
constexpr i32 RESOLUTION_BUTTONS = 3;

struct Slider {
    i32 channel, sample;
};
// Music, effects and speech, in the order of their rows.
constexpr Slider sliders[SETTINGS_SLIDERS] = {{3, SFX_MUSIC_SAMPLE}, {4, SFX_BIG_EXPLOSION}, {5, SFX_VOICE_SAMPLE}};

struct RowPlace {
    i32 x, y, w, h;
    const char* file;  // under data\config
};

struct Row {
    i32 x, y, w, h;
    i32 right, bottom;
    ImageRecord art;
    bool shown;
};

// In drawing order; when several rows take a click the last one has it.
constexpr RowPlace settings_widget_places[ROWS] = {
    {0, 0, 800, 600, "backdrop.tga"},
    {410, 513, 390, 21, "canbutt.tga"},  {410, 513, 390, 21, "canbutt2.tga"},
    {410, 558, 390, 21, "appbutt.tga"},  {410, 558, 390, 21, "appbutt2.tga"},
    {0, 0, 35, 20, "butalpha.tga"},      {0, 0, 130, 64, "appbutt.tga"},
    {618, 111, 35, 20, "btnoff.tga"},    {618, 111, 35, 20, "btnhover.tga"}, {618, 111, 35, 20, "btnon.tga"},
    {618, 132, 35, 20, "btnoff.tga"},    {618, 132, 35, 20, "btnhover.tga"}, {618, 132, 35, 20, "btnon.tga"},
    {618, 153, 35, 20, "btnoff.tga"},    {618, 153, 35, 20, "btnhover.tga"}, {618, 153, 35, 20, "btnon.tga"},
    {618, 174, 35, 20, "btnoff.tga"},    {618, 174, 35, 20, "btnhover.tga"}, {618, 174, 35, 20, "btnon.tga"},
    {618, 196, 35, 20, "btnoff.tga"},    {618, 196, 35, 20, "btnhover.tga"}, {618, 196, 35, 20, "btnon.tga"},
    {618, 89, 35, 20, "btnoff.tga"},     {618, 89, 35, 20, "btnhover.tga"},  {618, 89, 35, 20, "btnon.tga"},
    {589, 344, 94, 7, "slidebar.tga"},   {589, 365, 94, 7, "slidebar.tga"},  {589, 387, 94, 7, "slidebar.tga"},
    {589, 344, 94, 7, "slidebr2.tga"},   {589, 365, 94, 7, "slidebr2.tga"},  {589, 387, 94, 7, "slidebr2.tga"},
    {589, 344, 94, 7, "slidebar.tga"},   {589, 365, 94, 7, "slidebar.tga"},  {589, 387, 94, 7, "slidebar.tga"},
    {589, 338, 6, 19, "slider.tga"},     {589, 359, 6, 19, "slider.tga"},    {589, 381, 6, 19, "slider.tga"},
    {402, 237, 390, 21, "640butt.tga"},  {402, 259, 390, 21, "800butt.tga"}, {402, 281, 390, 21, "102butt.tga"},
    {402, 237, 390, 21, "640butt2.tga"}, {402, 259, 390, 21, "800butt2.tga"}, {402, 281, 390, 21, "102butt2.tga"},
    {402, 237, 390, 21, "640butth.tga"}, {402, 259, 390, 21, "800butth.tga"}, {402, 281, 390, 21, "102butth.tga"},
    {402, 237, 390, 21, "640buttg.tga"}, {402, 259, 390, 21, "800buttg.tga"}, {402, 281, 390, 21, "102buttg.tga"},
};

Row settings_widget_table[ROWS] = {};

// The switch words in the order of their rows: shadows, lights, trails,
// effects, fog, 3D.
i32* switch_word(i32 k) {
    SettingsControls& c = settings_controls;
    i32* words[SWITCHES] = {&c.shadows_on, &c.lights_on, &c.trails_on, &c.effects_on, &c.fog_bit, &c.hardware_3d};
    return words[k];
}

bool three_d_locked() { return in_mission || settings_3d_switched_off || texture_memory_low; }

bool under_mouse(const Row& r) { return mouse_x >= r.x && mouse_x < r.right && mouse_y >= r.y && mouse_y < r.bottom; }

void load_rows() {
    for (i32 row = 0; row < ROWS; ++row) {
        const RowPlace& place = settings_widget_places[row];
        Row& r = settings_widget_table[row];
        r = Row{place.x, place.y, place.w, place.h, 0, 0, {}, false};
        char path[IMAGE_PATH_SIZE];
        std::snprintf(path, sizeof path, "data\\config\\%s", place.file);
        // Missing art leaves its row undrawn; the row still takes clicks.
        if (img_image_exists(path)) ui_load_image_record(&r.art, path);
        r.right = r.x + r.w;
        r.bottom = r.y + r.h;
    }
}

void free_rows() {
    for (Row& r : settings_widget_table) ui_free_image_record(&r.art);
}

// The drawn bar: the empty art with the filled art over its first s + 3
// pixels of every line (all of them at the top, none at 0).
void build_bar(i32 k) {
    Image& bar = settings_widget_table[ROW_BAR + k].art.image;
    const Image& filled = settings_widget_table[ROW_FILLED + k].art.image;
    const Image& empty = settings_widget_table[ROW_EMPTY + k].art.image;
    if (!bar.pixels) return;
    const i32 s = settings_controls.slider[k];
    for (i32 y = 0; y < bar.height; ++y) {
        u16* line = bar.pixels + static_cast<size_t>(y) * bar.width;
        if (empty.pixels && y < empty.height)
            std::memcpy(line, empty.pixels + static_cast<size_t>(y) * empty.width,
                        sizeof(u16) * static_cast<size_t>(std::min(bar.width, empty.width)));
        i32 n = s >= SETTINGS_SLIDER_MAX ? BAR_PIXELS : (s >= 1 ? s + 3 : 0);
        if (!filled.pixels || y >= filled.height) continue;
        n = std::min({n, bar.width, filled.width});
        std::memcpy(line, filled.pixels + static_cast<size_t>(y) * filled.width, sizeof(u16) * static_cast<size_t>(n));
    }
}

struct Screen {
    SettingsControls opened{};  // as the screen opened, for Cancel's question
    i32 hovered = -1;          // row under the mouse last frame
    i32 hovered_control = -1;  // the control it belongs to, for the hover sound
    i32 last_mouse_x = 0;
    bool rebuild = true;
};

// The control a row belongs to, so that moving between the looks of one
// button is not a new hover.
i32 control_of(i32 row) {
    if (row == ROW_CANCEL || row == ROW_CANCEL_LIT) return ROW_CANCEL;
    if (row == ROW_APPLY || row == ROW_APPLY_LIT) return ROW_APPLY;
    if (row >= ROW_FIRST_SWITCH && row < ROW_BAR) return ROW_FIRST_SWITCH + (row - ROW_FIRST_SWITCH) / 3 * 3;
    if (row >= ROW_RES_NORMAL) return ROW_RES_NORMAL + (row - ROW_RES_NORMAL) % RESOLUTION_BUTTONS;
    return row;
}

void commit_sliders(bool with_sound) {
    SettingsControls& c = settings_controls;
    for (i32 k = 0; k < SETTINGS_SLIDERS; ++k) {
        if (c.pending[k] == c.slider[k]) continue;
        c.slider[k] = c.pending[k];
        if (!with_sound) continue;
        const i32 s = c.slider[k];
        const i32 level = shell_volume_from_setting(s >= SETTINGS_SLIDER_MAX ? CFG_VOLUME_MAX : s * 23 / 2);
        const Slider& sl = sliders[k];
        if (snd_is_channel_playing(sl.channel))
            snd_set_channel_volume(level, level, sl.channel);
        else if (sl.sample < SND_SAMPLE_COUNT && sound_sample_table[sl.sample])
            snd_play_image(sound_sample_table[sl.sample], sl.channel, level, level, NORMAL_PITCH, 0);
    }
}

i32 clamp_slider(i32 v) { return v < 0 ? 0 : (v > SETTINGS_SLIDER_MAX ? SETTINGS_SLIDER_MAX : v); }

// Which rows show this frame, from the controls and the last frame's hover.
void choose_looks(const Screen& screen) {
    Row* rows = settings_widget_table;
    for (Row& r : settings_widget_table) r.shown = false;
    rows[ROW_BACKDROP].shown = true;
    rows[ROW_CANCEL].shown = screen.hovered_control != ROW_CANCEL;
    rows[ROW_CANCEL_LIT].shown = !rows[ROW_CANCEL].shown;
    rows[ROW_APPLY].shown = screen.hovered_control != ROW_APPLY;
    rows[ROW_APPLY_LIT].shown = !rows[ROW_APPLY].shown;
    const bool locked = three_d_locked();
    for (i32 k = 0; k < SWITCHES; ++k) {
        const i32 base = ROW_FIRST_SWITCH + 3 * k;
        const bool dark = k == SWITCH_3D && locked;
        rows[base].shown = true;  // the hover area: tested, never drawn
        rows[base + 1].shown = screen.hovered_control == base && !dark;
        rows[base + 2].shown = *switch_word(k) != 0 && !dark;
    }
    for (i32 k = 0; k < SETTINGS_SLIDERS; ++k) rows[ROW_BAR + k].shown = rows[ROW_KNOB + k].shown = true;
    for (i32 i = 0; i < RESOLUTION_BUTTONS; ++i) {
        if (settings_unavailable_modes & (1 << i))
            rows[ROW_RES_UNAVAILABLE + i].shown = true;
        else if (i == settings_controls.resolution_index)
            rows[ROW_RES_CURRENT + i].shown = true;
        else if (screen.hovered_control == ROW_RES_NORMAL + i)
            rows[ROW_RES_LIT + i].shown = true;
        else
            rows[ROW_RES_NORMAL + i].shown = true;
    }
}

bool drawn(i32 row) {
    // The alpha mask, the spare art, the source bars and the hover areas are
    // never drawn.
    if (row == ROW_ALPHA || row == ROW_ALPHA + 1) return false;
    if (row >= ROW_FILLED && row < ROW_KNOB) return false;
    if (row >= ROW_FIRST_SWITCH && row < ROW_BAR && (row - ROW_FIRST_SWITCH) % 3 == 0) return false;
    return true;
}

// A held button is enough for the bars, the knobs and the switch areas; the
// rest want a new press.
bool held_is_enough(i32 row) {
    if (row >= ROW_BAR && row < ROW_RES_NORMAL) return true;
    return row >= ROW_FIRST_SWITCH && row < ROW_BAR && (row - ROW_FIRST_SWITCH) % 3 == 0;
}

void draw_row(i32 row) {
    Row& r = settings_widget_table[row];
    Image& img = r.art.image;
    if (!img.pixels) return;
    if (row == ROW_BACKDROP) {
        img_blit(&img, r.x, r.y);
        if (three_d_locked()) img_tint_rect(DARK_X, DARK_Y, DARK_W, DARK_H, DARK_BY, DARK_BY, DARK_BY);
    } else if (row >= ROW_FIRST_SWITCH && row < ROW_BAR) {
        const Image& mask = settings_widget_table[ROW_ALPHA].art.image;
        const bool fits = mask.pixels && mask.width == img.width && mask.height == img.height;
        img_blit_translucent(&img, fits ? mask.pixels : nullptr, r.x, r.y);
    } else if (row >= ROW_BAR && row < ROW_RES_NORMAL) {
        img_blit_keyed(&img, r.x, r.y);
    } else {
        img_blit(&img, r.x, r.y);
    }
}

enum class Leave { STAY, CANCEL, APPLY };

// Whether the player moved anything since the screen opened; the sliders
// count by where they stand, not by where the mouse last put them.
bool changed_since(const SettingsControls& a, const SettingsControls& b) {
    return std::memcmp(a.slider, b.slider, sizeof a.slider) != 0 || a.hardware_3d != b.hardware_3d ||
           a.shadows_on != b.shadows_on || a.lights_on != b.lights_on || a.trails_on != b.trails_on ||
           a.effects_on != b.effects_on || a.fog_bit != b.fog_bit || a.resolution_index != b.resolution_index ||
           std::memcmp(a.hotkeys, b.hotkeys, sizeof a.hotkeys) != 0;
}

Leave act(i32 pressed, Screen& screen) {
    SettingsControls& c = settings_controls;
    // Nothing to lose, nothing to ask.
    if (pressed == ROW_CANCEL_LIT)
        return !changed_since(c, screen.opened) || ui_ask_yes_no(CANCEL_QUESTION) ? Leave::CANCEL : Leave::STAY;
    if (pressed == ROW_APPLY_LIT) return Leave::APPLY;
    if (pressed >= ROW_FIRST_SWITCH && pressed < ROW_BAR && (pressed - ROW_FIRST_SWITCH) % 3 != 0) {
        const i32 k = (pressed - ROW_FIRST_SWITCH) / 3;
        if (k == SWITCH_3D && (three_d_locked() || display_is_windowed)) return Leave::STAY;
        i32& word = *switch_word(k);
        word = word ? 0 : 1;
        snd_play(word ? SFX_OPTION_ON : SFX_OPTION_OFF, SND_VOLUME_FULL, SND_VOLUME_FULL);
    } else if (pressed >= ROW_BAR && pressed < ROW_FILLED) {
        c.pending[pressed - ROW_BAR] = clamp_slider(mouse_x - SLIDER_X);
    } else if (pressed >= ROW_KNOB && pressed < ROW_RES_NORMAL) {
        const i32 k = pressed - ROW_KNOB;
        c.pending[k] = clamp_slider(c.pending[k] + mouse_x - screen.last_mouse_x);
    } else if (pressed >= ROW_RES_NORMAL && pressed < ROW_RES_CURRENT) {
        const i32 i = (pressed - ROW_RES_NORMAL) % RESOLUTION_BUTTONS;
        if (c.resolution_index != i) snd_play(SFX_OPTION_ON, SND_VOLUME_FULL, SND_VOLUME_FULL);
        c.resolution_index = i;
    }
    return Leave::STAY;
}

Leave frame(Screen& screen) {
    SettingsControls& c = settings_controls;
    const u32 start = host_tick_ms();
    // Slider changes of the last frame: committed, and heard at once.
    for (i32 k = 0; k < SETTINGS_SLIDERS; ++k)
        if (c.pending[k] != c.slider[k]) screen.rebuild = true;
    commit_sliders(true);
    for (i32 k = 0; k < SETTINGS_SLIDERS; ++k) settings_widget_table[ROW_KNOB + k].x = SLIDER_X + c.slider[k];
    for (i32 k = 0; k < SETTINGS_SLIDERS; ++k) {
        Row& knob = settings_widget_table[ROW_KNOB + k];
        knob.right = knob.x + knob.w;
    }
    if (screen.rebuild)
        for (i32 k = 0; k < SETTINGS_SLIDERS; ++k) build_bar(k);
    screen.rebuild = false;
    choose_looks(screen);

    i32 hovered = -1, pressed = -1;
    for (i32 row = 0; row < ROWS; ++row) {
        const Row& r = settings_widget_table[row];
        if (!r.shown) continue;
        if (drawn(row)) draw_row(row);
        if (row == ROW_BACKDROP || !under_mouse(r)) continue;
        hovered = row;
        const i32 buttons = held_is_enough(row) ? mouse_buttons_held : mouse_buttons_pressed;
        if (buttons & MOUSE_LEFT) pressed = row;
    }
    // The hover sound plays on entering a control, not on moving inside it.
    const i32 control = hovered < 0 ? -1 : control_of(hovered);
    const bool dark_3d = control == ROW_FIRST_SWITCH + 3 * SWITCH_3D && three_d_locked();
    if (control >= 0 && control != screen.hovered_control && !dark_3d)
        snd_play(SFX_MOUSE_OVER_2, SND_VOLUME_FULL, SND_VOLUME_FULL);
    screen.hovered = hovered;
    screen.hovered_control = control;

    // A click on a look shown for the mouse counts as the control's own.
    if (pressed == ROW_CANCEL) pressed = ROW_CANCEL_LIT;
    if (pressed == ROW_APPLY) pressed = ROW_APPLY_LIT;
    const Leave leave = pressed >= 0 ? act(pressed, screen) : Leave::STAY;

    screen.last_mouse_x = mouse_x;
    plat_set_timer_label(13, "Mouse X ---------------------------------->");
    plat_set_timer_value(13, mouse_x);
    plat_set_timer_label(14, "Mouse Y ---------------------------------->");
    plat_set_timer_value(14, mouse_y);
    plat_present_frame();
    plat_pump_frame();
    snd_service();
    page_menu_music_tick();
    // The other players keep hearing from this machine while it sits here.
    ui_modal_service_network();
    if (net_state != NET_STATE_OFF) {
        net_flush_send_queue();
        net_send_tick_report(simulation_tick);
    }
    ui_modal_pace(start, MODAL_FRAME_MS);
    return leave;
}

}  // namespace

void cfg_run_settings_screen() {
    plat_pump_frame();
    plat_pump_with_cursor(CURSOR_DEFAULT);
    plat_pump_frame();
    load_rows();
    cfg_settings_to_controls();
    current_hotkeys = settings_controls.hotkeys;
    Screen screen;
    screen.opened = settings_controls;
    screen.last_mouse_x = mouse_x;
    Leave leave = Leave::STAY;
    while (leave == Leave::STAY) leave = frame(screen);
    // Esc held from the question stays out of the screen below.
    while (cfg_is_hotkey_held(HOTKEY_ESCAPE)) plat_pump_frame();
    commit_sliders(false);
    current_hotkeys = &config_block.hotkeys[0][0];
    if (leave == Leave::APPLY) {
        cfg_apply_settings();
        // Wait for the button to be let go, so the click does not reach the
        // screen below.
        while (mouse_buttons_held) {
            plat_pump_frame();
            host_sleep_ms(MODAL_PAUSE_MS);
        }
        page_menu_music_stop();
    }
    free_rows();
}
