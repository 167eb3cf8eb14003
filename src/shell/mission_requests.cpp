// The in-game menu requests, served at the end of a frame: the full-screen
// settings, help and save/load screens over the mission, the stand-down and
// exit questions; and the resume that F1, Esc and the pause screen share.
#include "map/fog.h"
#include "map/terrain_draw.h"
#include "media/cursor.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "net/chat.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "render3d/lights.h"
#include "script/popup.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop_internal.h"
#include "shell/modal.h"
#include "shell/pages.h"
#include "shell/saved_games.h"
#include "shell/settings_screen.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "ui/hud_view_input.h"

namespace {

constexpr i32 MENU_POPUP_X = 230, MENU_POPUP_Y = 160;
constexpr i32 STAND_DOWN_TAUNT = 2;
const char* const stand_down_question = "\n\n  Do You Want To\n  Order Forces\n  To Stand Down?";
const char* const paused_notice = "has paused.";

bool network_game() { return net_state != NET_STATE_OFF; }

// Before a full-screen menu: the mission's music up full, the streams
// stopped and the 800 x 600 display.
void leave_mission_view() {
    hud_end_drag_box();
    snd_set_stream_volume(MUSIC_FULL_LEVEL, MUSIC_FULL_LEVEL, 0);
    snd_set_stream_volume(MUSIC_FULL_LEVEL, MUSIC_FULL_LEVEL, 1);
    snd_stop_all_streams();
}

void open_menu_display() {
    shell_open_menu_display();
    popup_request.x = MENU_POPUP_X;
    popup_request.y = MENU_POPUP_Y;
}

// After it: a black frame, the mission's display mode and its volumes.
void back_to_mission_view() {
    plat_clear_frame_buffer();
    plat_present_frame();
    snd_stop_all_effects();
    snd_stop_all_streams();
    shell_apply_screen_mode();
    mission_apply_volumes();
}

// The music comes back from silence after a full-screen menu.
void restart_music_fade() {
    mission_menu_requests.help = 0;
    music_fade_in = MUSIC_FADE_START;
    music_fade_level = sound_music_setting > MUSIC_FADE_START ? sound_music_setting - MUSIC_FADE_START : 0;
    snd_set_stream_volume(music_fade_level, music_fade_level, 0);
    snd_set_stream_volume(music_fade_level, music_fade_level, 1);
}

void serve_settings() {
    leave_mission_view();
    fog_free_grids();
    open_menu_display();
    cfg_run_settings_screen();
    mission_menu_requests.settings = 0;
    map_free_terrain_cache();
    back_to_mission_view();
    mission_reread_live_settings();
    cursor_kind_flag = 0;
    plat_pump_with_cursor(CURSOR_DEFAULT);
    restart_music_fade();
}

void serve_help() {
    leave_mission_view();
    open_menu_display();
    plat_pump_frame();
    plat_pump_frame();
    page_run_script("mnd\\helpmain.dmt");
    back_to_mission_view();
    restart_music_fade();
}

// The stand-down question; yes ends the mission as stood down.
bool stood_down() {
    popup_reset_position();
    popup_request.mode = POPUP_MODE_QUESTION;
    if (network_game()) net_send_chat_line(paused_notice);
    popup_show_modal(stand_down_question);
    if (popup_request.mode != POPUP_ANSWER_YES) return false;
    mission_end_state = MISSION_END_STOOD_DOWN;
    snd_play_taunt(STAND_DOWN_TAUNT, 0);
    return true;
}

void serve_exit() {
    const i32 from_esc = mission_menu_requests.exit == 2;
    mission_menu_requests.exit = 0;
    if (from_esc && stood_down()) return;
    if (network_game()) net_send_chat_line(paused_notice);
    if (ui_ask_yes_no("Exit Program?")) plat_shutdown_and_exit();
}

// Saving and loading are single play only: a game started on the network
// stays so even after its session ended.
void serve_save_load() {
    mission_menu_requests.save_load = 0;
    if (network_game() || mission_started_networked) {
        pause_switch = 1;
        if (mission_started_networked) popup_show_message("This feature is not available in multiplayer mode.", 1);
        return;
    }
    leave_mission_view();
    open_menu_display();
    pending_load_slot = save_run_menu();
    back_to_mission_view();
    if (pending_load_slot >= SAVE_SLOT_FIRST_GAME) mission_end_state = MISSION_END_RESTART;
}

}  // namespace

void mission_apply_volumes() {
    sound_music_setting = shell_volume_from_setting(config_block.music_volume);
    sound_speech_setting = shell_volume_from_setting(config_block.speech_volume);
    sound_effect_setting = shell_volume_from_setting(config_block.effects_volume);
    snd_apply_volume_settings();  // the levels follow the settings
}

void mission_reread_live_settings() {
    trail_effects_on = config_block.trails_on;
    dynamic_lights_on = config_block.lights_on;
    shell_apply_fog_mode();
    config_block.effects_on_copy = config_block.effects_on;
    smoke_effects_on = water_effect_enabled = config_block.effects_on;
    fog_init_grids();
}

void mission_resume(MissionRun* run, i32 with_sound) {
    pause_switch = 0;
    run->start_gate = START_GATE_OPEN;
    if (with_sound) snd_play(SFX_CONTROL_BUTTON, sound_effect_level, sound_effect_level);
    snd_resume_all_streams();
    if (popup_message_state == POPUP_MESSAGE_HOLDING) popup_message_state = POPUP_MESSAGE_CLOSE;
}

void mission_serve_requests(MissionRun*) {
    const bool no_popup = popup_message_state < 2;
    if (mission_menu_requests.settings) {
        serve_settings();
    } else if (mission_menu_requests.exit && no_popup) {
        serve_exit();
    } else if (mission_menu_requests.stand_down && no_popup) {
        mission_menu_requests.stand_down = 0;
        stood_down();
    } else if (mission_menu_requests.help) {
        serve_help();
    }
    if (mission_menu_requests.save_load) serve_save_load();
}
