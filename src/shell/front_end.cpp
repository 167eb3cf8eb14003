// The front-end loop: one pass takes the requests the last mission or page
// left, opens the network screens or the menu pages, prepares the chosen
// mission, runs it and clears up after it.
#include <cstdio>

#include "host/clock.h"
#include "map/fog.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/passability.h"
#include "map/res_reader.h"
#include "map/terrain.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "net/game_messages.h"
#include "net/net_message.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "net/session.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "render3d/model.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/modal.h"
#include "shell/page_records.h"
#include "shell/pages.h"
#include "shell/pause_screen.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/particle_scripts.h"
#include "sim/resource_defs.h"
#include "ui/minimap.h"
#include "ui/package_table.h"

void (*shell_page_runner)(const char* name) = page_run_script;
i32 (*shell_mission_runner)() = shell_run_mission;

namespace {

constexpr i32 MISSION_INDIRECTION = 100;
constexpr i32 US_CAMPAIGN_ENTRY = 110;
constexpr i32 ILA_CAMPAIGN_ENTRY = 130;
constexpr i32 FIRST_HINT_COUNTDOWN_MS = 25000;
constexpr u32 STREAM_RATE = 22050;
constexpr u32 MENU_FRAME_MS = 1000 / 24;

constexpr const char* MAIN_PAGE = "gamesel\\page1.pgs";
constexpr const char* MAIN_PAGE_AGAIN = "gamesel\\page1b.pgs";
constexpr const char* FRONT_PAGE_AFTER_MISSION_PAGE = "gamesel\\page1a.pgs";
constexpr const char* TUTORIAL_PAGE = "gamesel\\tutst.pgs";
// The answer a popup leaves when the player asked for the tutorial: its
// page button that answers.
constexpr i32 POPUP_ANSWER_TUTORIAL = POPUP_ANSWER_PAGE;

// Each page runs on the menu display.
void run_page(const char* name) {
    shell_open_menu_display();
    page_exit_asked = 0;
    page_run_failed = 0;
    shell_page_runner(name);
}

// The main menu is the one way on from the front end: without it the game
// would wait on an empty screen for good.
void run_main_menu_page(const char* name) {
    run_page(name);
    if (!page_run_failed) return;
    char path[PAGE_PATH_SIZE];
    page_join(path, PAGE_ROOT_FOLDER, name);
    char text[PAGE_PATH_SIZE + 96];
    std::snprintf(text, sizeof text, "%s %s\nThe Game Cannot Go On Without Its Main Menu.", path,
                  plat_data_file_exists(path) ? "Is Damaged." : "Was Not Found.");
    plat_fatal(text);
}

// A stream plays from a block allocated under the tag current when it
// started, often the shell's: it must stop before the shell's blocks go, or
// the mixer reads freed memory.
void free_shell_blocks() {
    snd_stop_all_streams();
    plat_free_tagged(ALLOC_TAG_SHELL);
}

void read_header() { def_load_header_and_clear_map(current_mission_number); }

void clear_map() {
    map_set_size(0, 0);
    map_reset_sectors(0);
    map_reset_tiles(0);
    map_free_tile_library();
    map_free_overlays();
}

void set_music_level() { sound_music_level = shell_volume_from_setting(config_block.music_volume); }

void apply_start_map() {
    // The switch holds the mission number plus one; nothing else is a mission.
    if (start_map_number <= 0) {
        start_map_number = 0;
        return;
    }
    shell_show_menus = 0;
    current_mission_number = start_map_number - 1;
}

// After one of the front pages: a saved game chosen there starts at once.
void after_front_page() {
    if (shell_request != SHELL_REQUEST_LOAD_GAME) return;
    read_header();
    shell_show_menus = 0;
    shell_request = SHELL_REQUEST_NONE;
}

void run_front_pages() {
    if (!shell_show_menus || shell_request == SHELL_REQUEST_LOAD_GAME) {
        shell_open_menu_display();
        plat_pump_frame();
        return;
    }
    if (shell_request == SHELL_REQUEST_MAIN_MENU) {
        shell_request = SHELL_REQUEST_NONE;
        shell_open_menu_display();
        plat_pump_frame();
        run_main_menu_page(MAIN_PAGE_AGAIN);
        after_front_page();
        return;
    }
    if (shell_request == SHELL_REQUEST_SKIP_PAGES) {
        shell_request = SHELL_REQUEST_NONE;
        return;
    }
    shell_request = SHELL_REQUEST_NONE;
    if (popup_request.mode == POPUP_ANSWER_TUTORIAL) {
        run_page(TUTORIAL_PAGE);
        popup_request.mode = 0;
    } else {
        page_esc_enabled = 0;
        run_main_menu_page(MAIN_PAGE);
        while (page_exit_asked) {
            if (ui_ask_yes_no("Exit Program?")) plat_shutdown_and_exit();
            run_main_menu_page(MAIN_PAGE_AGAIN);
        }
    }
    after_front_page();
}

// The player left the mission's own page: everything the preparation loaded
// goes, and the front page is shown before the next preparation.
void leave_mission_page() {
    snd_stop_all_streams();
    music_fade_level = MUSIC_FADE_START;
    mdl_reset_all();
    clear_map();
    fog_free_grids();
    shell_free_mission_data();
    hud_free_minimap_buffers();
    def_unload_all();
    set_music_level();
    hud_reset_package_tables();
    apply_start_map();
    read_header();
    shell_request = SHELL_REQUEST_NONE;
    run_page(FRONT_PAGE_AFTER_MISSION_PAGE);
}

// A mission file that is there but empty, or one the command line named that
// is not there, is said so on the screen before the menus come back.
void report_unloadable_mission() {
    if (plat_data_file_exists(current_mission_path))
        plat_report_damaged_file(current_mission_path, "The File Is Empty.");
    else if (start_map_number > 0)
        // The switch's number goes through the campaign indirection, so the
        // file can look unrelated to what was typed: name both.
        plat_show_message("%s Was Not Found.\nThe Mission Cannot Start: The Switch -M%d Names It.", current_mission_path,
                          start_map_number);
}

// Loads the chosen mission; false when there is none to load.
bool prepare_mission() {
    for (;;) {
        current_mission_number = shell_resolve_mission_number(current_mission_number);
        game_end_answer_count = 0;
        hint_countdown = FIRST_HINT_COUNTDOWN_MS;
        shell_free_hint_lines();
        shell_free_objective_lines();
        shell_free_pause_background();
        mdl_reset_all();
        resource_def_count = 0;
        mission_page_name[0] = '\0';
        hud_reset_zoom_slider(&camera_zoom_target);
        def_load_mission_header_and_triggers(current_mission_number);

        if ((shell_show_menus || shell_request) && mission_page_name[0] && net_state == NET_STATE_OFF) {
            if (shell_request) shell_show_menus = 1;
            shell_request = SHELL_REQUEST_NONE;
            run_page(mission_page_name);
        }
        if (shell_request != SHELL_REQUEST_LEAVE_MISSION_PAGE) {
            // Nothing chose a mission that exists (the pages were left
            // without a choice, or a start map names no file): loading it
            // would start an empty world. The menus come back instead.
            if (def_mission_file_size(current_mission_number) == 0) {
                report_unloadable_mission();
                return false;
            }
            def_load_mission(current_mission_number);
            if (shell_request != SHELL_REQUEST_LEAVE_MISSION_PAGE) return true;
        }
        leave_mission_page();
    }
}

void start_mission() {
    map_alloc_tile_library();
    map_load_project(mission_project_path);
    plat_set_alloc_tag(ALLOC_TAG_SHELL);
    shell_apply_mission_fog();
    fog_init_grids();

    mission_apply_volumes();
    in_mission = 1;

    snd_stop_all_streams();
    snd_service();
    snd_create_stream_buffers(0, STREAM_RATE, 0);
    snd_create_stream_buffers(1, STREAM_RATE, 0);
    snd_service();
    snd_choose_music();
    snd_start_music();

    mission_started_networked = net_state != NET_STATE_OFF;
    shell_run_pause_screen(0);
    if (pause_hint_count > 0) pause_hint_index = shell_first_hint(current_mission_number, pause_hint_count);
    snd_play_random_taunt(0);
    snd_service();
    popup_request.mode = 0;
    // A message the last mission left open goes, and with it any hold it had
    // on the game.
    popup_drop_message();

    const i32 result = shell_mission_runner();
    in_mission = 0;
    if (return_to_lobby && net_state != NET_STATE_OFF) shell_show_menus = 0;
    if (result == -2) shell_show_menus = 1;
}

// Between two passes nothing of the mission stays and nothing is tagged
// for the shell.
void finish_pass() {
    clear_map();
    path_free_grid();
    plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
    free_shell_blocks();
    shell_open_menu_display();
}

// No mission to start: the menus again, one frame at their pace, so that a
// front end whose pages choose nothing waits rather than spins.
void back_to_menus() {
    shell_show_menus = 1;
    start_map_number = 0;
    shell_request = SHELL_REQUEST_NONE;
    // The mission's header and triggers were read into the shell's blocks:
    // their owners let go of them before the blocks go, or the next mission
    // would free whatever has taken their place since.
    shell_free_mission_data();
    finish_pass();
    plat_clear_frame_buffer();
    plat_present_frame();
    plat_pump_frame();
    host_sleep_ms(MENU_FRAME_MS);
}

}  // namespace

i32 shell_resolve_mission_number(i32 n) {
    if (n <= MISSION_INDIRECTION) return n;
    if (n == US_CAMPAIGN_ENTRY && config_block.us_campaign_progress != 0) return config_block.us_campaign_progress;
    if (n == ILA_CAMPAIGN_ENTRY && config_block.ila_campaign_progress != 0) return config_block.ila_campaign_progress;
    return n - MISSION_INDIRECTION;
}

void shell_front_end_pass() {
    if (return_to_lobby) {
        shell_request = SHELL_REQUEST_NONE;
        shell_show_menus = 0;
        if (network_role == 0) network_role = -1;
        else if (network_role == 1) network_role = -2;
    }
    shell_take_3d_setting();

    free_shell_blocks();
    plat_set_alloc_tag(ALLOC_TAG_SHELL);
    fx_set_script_path(shell_particle_script_for(cpu_rating));

    if (shell_request == SHELL_REQUEST_SKIP_PAGES_ONCE) {
        shell_request = SHELL_REQUEST_SKIP_PAGES;
        shell_show_menus = 1;
    } else if (shell_request == SHELL_REQUEST_LOAD_GAME || shell_request == SHELL_REQUEST_PLAY) {
        read_header();
        shell_show_menus = 0;
        if (shell_request == SHELL_REQUEST_LOAD_GAME) shell_request = SHELL_REQUEST_NONE;
    }

    set_music_level();
    hud_reset_package_tables();
    camera_x = camera_y = 0;
    apply_start_map();
    read_header();

    if (net_state != NET_STATE_OFF && !return_to_lobby) {
        shell_show_menus = 1;
        net_free_deferred_messages();
        net_free_resend_list();
        net_release();
        read_header();
    }
    if (skirmish_active) {
        shell_show_menus = 0;
        read_header();
    }
    if (network_role < 0) {
        network_role = network_role == -1 ? 0 : 1;
        if (net_start_host_or_join()) shell_show_menus = 0;
        else if (net_role_switch != 0) plat_shutdown_and_exit(EXIT_CODE_FAILURE);
        else shell_show_menus = 1;
        read_header();
    }

    run_front_pages();
    if (!prepare_mission()) {
        back_to_menus();
        return;
    }
    start_mission();
    finish_pass();
}
