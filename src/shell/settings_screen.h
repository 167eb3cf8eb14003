#pragma once
// The settings screen: volumes, six switches and the mission resolution,
// stored in config_block by Apply.
#include "host/types.h"
#include "shell/config.h"

// Slider positions run 0..89; the top step stores the full 1024.
constexpr i32 SETTINGS_SLIDER_MAX = 89;
enum : i32 { SETTINGS_MUSIC = 0, SETTINGS_EFFECTS = 1, SETTINGS_SPEECH = 2, SETTINGS_SLIDERS = 3 };
// Resolution index on the screen: 0 = 640 x 480 .. 3 = 1280 x 960 (no button).
constexpr i32 SETTINGS_RESOLUTIONS = 4;

// What the screen edits, filled from config_block when it opens and read by
// cfg_apply_settings.
struct SettingsControls {
    i32 slider[SETTINGS_SLIDERS];   // committed values, 0..89
    i32 pending[SETTINGS_SLIDERS];  // where the mouse put them this frame
    i32 hardware_3d, shadows_on, lights_on, trails_on, effects_on, fog_bit;
    i32 reserved_618, phase_messages_on;  // carried through unchanged
    i32 resolution_index;
    u8 hotkeys[CONFIG_HOTKEY_BYTES];
};
extern SettingsControls settings_controls;

// Slider position <-> stored volume.
i32 cfg_volume_from_slider(i32 s);
i32 cfg_slider_from_volume(i32 v);
// Screen index <-> resolution_bits.
i32 cfg_resolution_bits_from_index(i32 index);
i32 cfg_resolution_index_from_bits(i32 bits);

// Fills the controls from config_block and the hot-key table in use.
void cfg_settings_to_controls();
// Stores the controls in config_block and the live switches, switches 3D on
// or off when asked, writes the settings file. 0 when the file could not be
// written (the old one stays).
i32 cfg_apply_settings();

// The screen's 49 rows of art under "data\config\".
constexpr i32 SETTINGS_WIDGET_ROWS = 49;
// Display modes the machine cannot show (bit 0 640 x 480, bit 1 800 x 600,
// bit 2 1024 x 768): their buttons show the unavailable look.
extern i32 settings_unavailable_modes;
// Set when the renderer gave up on 3D for lack of texture memory: the 3D
// switch is locked like during a mission.
extern i32 settings_3d_switched_off;

// Runs until Apply or a confirmed Cancel; callers re-read the settings.
void cfg_run_settings_screen();
