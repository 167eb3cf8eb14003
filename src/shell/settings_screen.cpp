#include "shell/settings_screen.h"

#include <cstring>

#include "host/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/lights.h"
#include "render3d/raster.h"
#include "shell/shell.h"
#include "sim/mission_state.h"
#include "ui/hotkeys.h"

SettingsControls settings_controls{};

namespace {
constexpr i32 VOLUME_STEP = 11;
// Stored volumes from here up show as the top position.
constexpr i32 VOLUME_TOP_FROM = 980;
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
        case 1: return 0;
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
    dynamic_lights_on = c.lights_on;
    trail_effects_on = c.trails_on;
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
        if (c.hardware_3d && !r3d_init(main_window)) c.hardware_3d = 0;
        hardware_3d_on = c.hardware_3d;
        display_force_reset = 1;
        plat_open_display(800, 600, 16);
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

void cfg_wait_ms(u32 n) { host_sleep_ms(n); }

void cfg_run_settings_screen() {}  // stand-in: shows nothing and changes nothing.
