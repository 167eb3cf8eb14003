#include "game_harness.h"

#include "harness.h"
#include "host/clock.h"
#include "host/keys.h"
#include "map/fog.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "media/draw_target.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "script/phase_plan.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/debrief.h"
#include "shell/mission_loop.h"
#include "shell/saved_games.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/world_reset.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_view_input.h"
#include "ui/selection.h"

namespace {

GameHarness* running = nullptr;

// The world and the shell's words a mission and the tests around it leave
// behind.
void reset_words() {
    sim_reset_world();
    mission_end_state = MISSION_END_RUNNING;
    pause_switch = 0;
    pause_switch_mirror = 0;
    // The fog as the program starts, before its settings are applied: an
    // earlier test's fog drawn over a step that reveals none hides everything.
    fog_mode = FOG_MODE_OFF;
    fog_setting = 0;
    mission_step_count = 0;
    effects_skip_frames = 0;
    slow_motion_on = 0;
    target_panel_view = 0;
    game_end_answer_count = 0;
    result_popup_state = 0;
    mission_menu_requests = MissionMenuRequests{};
    popup_last_text[0] = '\0';
    popup_request = PopupRequest{};
    simulation_paused = 0;
    simulation_enabled = 0;
    pending_load_slot = 0;
    net_state = NET_STATE_OFF;
    mission_started_networked = 0;
    skirmish_active = 0;
    start_map_number = 0;
    net_role_switch = 0;
    timing_overlay_on = 0;
    shell_request = 0;
    camera_x = camera_y = 0;
    shell_reset_camera();
    hud_reset_side_panel();  // a test that slid the panel away leaves it shown again
}

}  // namespace

namespace {
// The harness's player waves phase messages away at once, with the answer
// each was put up with; a test that reads them puts in its own.
void dismiss_phase_message(const char*) {}

// And leaves the debrief for the main menu with Enter as soon as it shows.
i32 (*present_before_harness)() = nullptr;
i32 leave_debrief() {
    if (debrief_showing && !(plat_key_down(VK_RETURN) & 0x8000)) inject_key_held(VK_RETURN, 2);
    return present_before_harness ? present_before_harness() : 0;
}
}  // namespace

GameHarness::GameHarness()
    : folder_(std::make_unique<TempFolder>()), clock_(std::make_unique<FakeClock>(1000)) {
    reset_words();
    phase_plan_show_modal = dismiss_phase_message;
    if (!copy_demo_data(folder_->root())) return;
    window_ = std::make_unique<MainWindow>();
    if (!window_->ok()) return;
    // After the window: making it installs the shell's hooks afresh.
    present_before_harness = display_hooks.present_begin;
    display_hooks.present_begin = leave_debrief;
    config_block = ConfigBlock{};
    config_block.effects_volume = config_block.speech_volume = 1024;
    config_block.music_volume = 625;
    config_block.trails_on = 1;
    config_block.shadows_on = 1;
    config_block.fog_bits = 1;
    snd_load_effect_table();
    shell_open_menu_display();
    ok_ = true;
}

GameHarness::~GameHarness() {
    if (display_hooks.present_begin == leave_debrief) display_hooks.present_begin = present_before_harness;
    mission_frame_hook = nullptr;
    phase_plan_show_modal = popup_show_modal;
    reset_words();
    current_mission_number = 0;
}

bool GameHarness::load_mission(i32 n) {
    if (!ok_) return false;
    load_mission_world(n);
    fog_init_grids();
    return static_object_count > 0 || object_count > 0 || map_width_cells > 0;
}

void GameHarness::frame_hook() {
    if (running) running->on_frame();
}

void GameHarness::on_frame() {
    for (u32 vk : to_release_) inject_key(vk, false);
    to_release_.clear();
    if (each_frame_) each_frame_(frames_);
    if (++frames_ >= max_frames_ && mission_end_state == MISSION_END_RUNNING) {
        mission_end_state = STOPPED_BY_HARNESS;
        stopped_ = true;
    }
}

i32 GameHarness::run_mission(const std::function<void(i32)>& each_frame, i32 max_frames) {
    each_frame_ = each_frame;
    frames_ = 0;
    max_frames_ = max_frames;
    stopped_ = false;
    running = this;
    mission_frame_hook = &GameHarness::frame_hook;
    const i32 result = shell_run_mission();
    mission_frame_hook = nullptr;
    running = nullptr;
    for (u32 vk : to_release_) inject_key(vk, false);
    to_release_.clear();
    return result;
}

void GameHarness::press(u32 vk) {
    inject_key(vk, true);
    to_release_.push_back(vk);
}

void GameHarness::hold(u32 vk, bool down) { inject_key(vk, down); }

void GameHarness::advance_clock(u32 ms) { clock_->advance(ms); }

u32 GameHarness::now() const { return host_tick_ms(); }

std::vector<u16> GameHarness::frame() {
    i32 w = 0, h = 0;
    const u16* pixels = plat_get_frame_buffer(&w, &h);
    if (!pixels || w <= 0 || h <= 0) return {};
    return std::vector<u16>(pixels, pixels + static_cast<size_t>(w) * h);
}

std::vector<u16> GameHarness::view_centre(i32 w, i32 h) {
    const std::vector<u16> all = frame();
    const i32 x0 = hud_offset_x + menu_area_width / 2 - w / 2;
    const i32 y0 = hud_offset_y + menu_area_height / 2 - h / 2;
    std::vector<u16> out;
    if (x0 < 0 || y0 < 0 || x0 + w > view_width || static_cast<size_t>(y0 + h) * view_width > all.size()) return out;
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) out.push_back(all[static_cast<size_t>(y0 + y) * view_width + x0 + x] & 0x7FFF);
    return out;
}
