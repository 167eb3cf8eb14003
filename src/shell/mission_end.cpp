// The end of a mission: the game-end test of skirmish and network games, the
// triggers of campaign missions, the result popup, the debrief, and the
// teardown back to the front end.
#include "ai/unit_statistics.h"
#include "map/passability.h"
#include "map/terrain_draw.h"
#include "media/cursor.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "net/lockstep.h"
#include "net/net_state.h"
#include "net/session.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "script/trigger_events.h"
#include "shell/config.h"
#include "shell/debrief.h"
#include "shell/mission_loop_internal.h"
#include "shell/modal.h"
#include "shell/saved_games.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/objects.h"
#include "sim/world_reset.h"
#include "ui/minimap.h"

namespace {

constexpr i32 GAME_END_ANSWERS_BEFORE_END = 3;
constexpr i32 SPECIAL_WON_MISSION = 12;

bool network_game() { return net_state != NET_STATE_OFF; }
bool single_play() { return net_state == NET_STATE_OFF && !skirmish_active; }

void count_result(i32 won) {
    if (!network_game() && !skirmish_active) cfg_count_mission_result(current_mission_number, won);
}

void won(i32 popup_kind) {
    if (network_game()) net_send_game_won();
    count_result(1);
    if (net_state == NET_STATE_OFF && result_popup_state == 0) {
        result_popup_state = 1;
        ui_show_result_popup(popup_kind);
    }
    shell_restore_menu_display();
    shell_run_debrief(DEBRIEF_RESULT_WON);
}

void lost() {
    count_result(0);
    if (net_state == NET_STATE_OFF && result_popup_state == 0) {
        result_popup_state = 2;
        ui_show_result_popup(RESULT_KIND_LOST);
    }
    shell_restore_menu_display();
    shell_run_debrief(DEBRIEF_RESULT_LOST);
}

// The end state (or the triggers' answer) decides what the player sees.
// Returns 1 when a debrief ran.
i32 finish(i32 end) {
    switch (end) {
    case MISSION_END_WON: won(shell_result_popup_kind(current_mission_number, end)); return 1;
    case MISSION_END_LOST: lost(); return 1;
    case MISSION_END_STOOD_DOWN:
        count_result(0);
        shell_restore_menu_display();
        shell_run_debrief(DEBRIEF_RESULT_STOOD_DOWN);
        return 1;
    case MISSION_END_VICTORY_WON: won(shell_result_popup_kind(current_mission_number, end)); return 1;
    case MISSION_END_VICTORY_LOST: lost(); return 1;
    case MISSION_END_RESTART:
        shell_restore_menu_display();
        net_release();
        shell_request = SHELL_REQUEST_LOAD_GAME;
        current_mission_number = save_chosen_mission;
        shell_show_menus = 0;
        return 0;
    default: shell_restore_menu_display(); return 0;
    }
}

}  // namespace

i32 shell_result_popup_kind(i32 mission, i32 end) {
    if (end == MISSION_END_WON) return mission == SPECIAL_WON_MISSION ? RESULT_KIND_SPECIAL_WON : RESULT_KIND_WON;
    if (end == MISSION_END_VICTORY_WON) return RESULT_KIND_WON;
    return RESULT_KIND_LOST;
}

i32 mission_count_game_end_answer(i32 answer) {
    if (answer == 0) return 0;
    if (++game_end_answer_count <= GAME_END_ANSWERS_BEFORE_END) return 0;
    if (answer == 1) mission_end_state = MISSION_END_VICTORY_WON;
    if (answer == 2) mission_end_state = MISSION_END_VICTORY_LOST;
    return mission_end_state;
}

i32 mission_end_test(MissionRun*) {
    if (result_popup_state == 0 && (mission_started_networked || skirmish_active))
        mission_count_game_end_answer(ai_poll_game_end());
    i32 answer = 0;
    if (mission_end_state == MISSION_END_RUNNING && single_play() && result_popup_state == 0)
        answer = trig_handle_event(0, TRIGGER_EVENT_POLL);
    // A result popup already shown stands for the result it showed.
    i32 end = mission_end_state;
    if (answer == 1 || answer == 2) end = answer;
    if (end == MISSION_END_RUNNING && result_popup_state != 0) end = result_popup_state;
    if (end == MISSION_END_RUNNING) return 0;

    snd_pause_all_streams();
    plat_pump_with_cursor(CURSOR_DEFAULT);
    if (start_map_number != 0 && !mission_started_networked && !skirmish_active) {
        // Started from the command line: straight back round to the same mission.
        shell_restore_menu_display();
    } else if (finish(end)) {
        if (net_role_switch != 0 && net_state != NET_STATE_OFF)
            return_to_lobby = 1;
        else
            net_release();
    }
    mission_teardown();
    return 1;
}

void mission_teardown() {
    snd_stop_all_streams();
    music_fade_in = MUSIC_FADE_START;
    plat_pump_with_cursor(CURSOR_WAIT);
    shell_free_mission_data();  // the interface art, lights and ocean with the rest
    hud_free_minimap_buffers();
    sim_reset_world();  // the static rows go too
    simulation_enabled = 0;
}
