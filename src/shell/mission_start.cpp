// Mission start: the words of a fresh mission, the interface art, the world
// from the map's and the mission's objects, the camera on the player's
// builder, and the network's start line.
#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/display_smoothing.h"
#include "host/clock.h"
#include "map/fog.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/passability.h"
#include "map/res_reader.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/loading_screen.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "net/chat.h"
#include "net/lockstep.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "render3d/depth_image.h"
#include "render3d/lights.h"
#include "render3d/view_switches.h"
#include "script/phase_plan.h"
#include "script/resource_tuning.h"
#include "script/script_compiler.h"
#include "script/trigger_events.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop_internal.h"
#include "shell/modal.h"
#include "shell/order_keys.h"
#include "shell/saved_games.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "ui/alert.h"
#include "ui/hud_clocks.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_notices.h"
#include "ui/hud_view_input.h"
#include "ui/selection.h"

namespace {

// A network game holds at tick 3 in the barrier and moves to 4 once it is through; single play
// starts at 4 directly.
constexpr i32 SIMULATION_TICK_BARRIER = 3;
constexpr i32 SIMULATION_TICK_START = 4;
// Campaign missions are numbered from here; they open behind the briefing gate.
constexpr i32 FIRST_CAMPAIGN_MISSION = 10;
constexpr i32 BUILTIN_TILESETS = 3;
constexpr i32 START_VIEW_WIDTH = 640, START_VIEW_HEIGHT = 480;

// The select marker every unit shows under it, kept in the program so the
// interface never lacks it: an 8 x 8 16-bit picture, a green ring on the key
// colour, as an uncompressed TGA.
constexpr u16 K = 0x781E, G = 0x03E0;
// Read row by row, eight pixels to a row. G has just bits 5 to 9 set, which is full green in a
// 5-5-5 pixel.
constexpr u16 marker_pixels[64] = {
    K, K, G, G, G, G, K, K,  K, G, K, K, K, K, G, K,  G, K, K, K, K, K, K, G,  G, K, K, K, K, K, K, G,
    G, K, K, K, K, K, K, G,  G, K, K, K, K, K, K, G,  K, G, K, K, K, K, G, K,  K, K, G, G, G, G, K, K,
};

// Both members are bytes, so no padding comes between header and pixels and the struct can be
// handed to the image loader as a file in memory.
struct BuiltinTga {
    u8 header[18];
    u8 pixels[128];
};

// Built at compile time. The braces zero the whole header first, so the fields not set here, among
// them the high bytes of width and height, stay 0.
constexpr BuiltinTga make_marker() {
    BuiltinTga t{};
    t.header[2] = 2;  // uncompressed true colour
    t.header[12] = 8;
    t.header[14] = 8;
    t.header[16] = 16;
    t.header[17] = 0x20;  // top row first
    for (i32 i = 0; i < 64; ++i) {
        // TGA stores 16-bit pixels low byte first: G, 0x03E0, becomes E0 then 03.
        t.pixels[2 * i] = static_cast<u8>(marker_pixels[i] & 0xFF);
        t.pixels[2 * i + 1] = static_cast<u8>(marker_pixels[i] >> 8);
    }
    return t;
}
constexpr BuiltinTga select_marker_file = make_marker();
static_assert(sizeof(BuiltinTga) == 18 + 128, "the built-in picture is a whole TGA file");

// Clears what the previous mission left in the shared globals and in run. It has to come first in
// mission_start, since later steps fill some of these again: place_camera sets the selected unit
// and the network start sets the step time.
void reset_mission_words(MissionRun* run) {
    // Mission 9 starts with the gate already open at 120; mission 10 starts at 0, behind the
    // briefing.
    run->start_gate = current_mission_number < FIRST_CAMPAIGN_MISSION ? START_GATE_OPEN : 0;
    plat_pump_with_cursor(CURSOR_WAIT);
    hud_selected_unit = -1;
    run->last_selected = -1;
    shell_reset_camera();  // nothing followed, dragged or zoomed carries over; the view stays put
    for (i32 side = 0; side < SIM_SIDES; ++side) side_supply_table[side] = MISSION_START_SUPPLY;
    obj_reset_command_lists();
    hud_multi_selection_count = 0;
    run->last_multi_count = 0;
    hud_pick_pending = 0;
    attack_mode = 0;
    ui_reset_hot_rects();
    shell_reset_debrief_snapshot();  // the debrief counts this mission's pictures only
    ai_reset_display_state();
    result_popup_state = 0;
    mission_end_state = MISSION_END_RUNNING;
    mission_step_count = 0;
    music_fade_in = MUSIC_FADE_START;
    music_fade_out = 0;
    music_mood = MUSIC_MOOD_CALM;
    // A request left from the last mission would otherwise be served at the end of the first
    // frame.
    mission_menu_requests = MissionMenuRequests{};
    trigger_end_countdown = TRIGGER_END_COUNTDOWN;
}

// The camera starts on the player's first builder unless the mission put it
// somewhere already.
void place_camera() {
    // A camera at exactly (0, 0) counts as not placed.
    if (camera_x != 0 || camera_y != 0) return;
    // Static objects fill the rows below static_object_count, so the search begins at the
    // mission's own objects. The first match in table order wins and is also selected; with no
    // match the camera stays at (0, 0) and nothing is selected.
    for (i32 row = static_object_count; row < object_count; ++row) {
        const ObjectRecord& o = object_table[row];
        if (o.def <= 0 || o.primary_command != CMD_BUILDER || placement_table[row].side != SIDE_OWN) continue;
        camera_x = static_cast<i32>(placement_table[row].x);
        camera_y = static_cast<i32>(placement_table[row].y);
        hud_selected_unit = row;
        return;
    }
}

// The save/load menu leaves its choice in pending_load_slot and ends the mission with a restart;
// the start that follows reads the game here. 0 means nothing to load.
void load_pending_game() {
    if (pending_load_slot == 0) return;
    // Positive slots are shifted down by two, so 5 reads game 3; negative ones are passed on
    // unchanged.
    save_read_game(pending_load_slot > 0 ? pending_load_slot - 2 : pending_load_slot);
    // Cleared so that the next mission start does not load the same game again.
    pending_load_slot = 0;
}

// In a network game the order matters: the barrier comes first, then the slowest machine and the
// host are settled, and the player timeouts restart after the wait. Tick 4 is set and reported
// last.
void network_start_line(MissionRun* run) {
    if (net_state == NET_STATE_OFF) {
        simulation_tick = SIMULATION_TICK_START;
        return;
    }
    plat_show_network_loading_screen("Waiting For All Players..");
    simulation_tick = SIMULATION_TICK_BARRIER;
    net_barrier(SIMULATION_TICK_BARRIER);
    net_find_slowest_machine();
    net_elect_fastest_host();
    net_reset_player_timeouts();
    // Taken again after the barrier, or the time spent waiting for players would count as time
    // since the last step.
    run->last_step_ms = host_tick_ms();
    simulation_tick = SIMULATION_TICK_START;
    net_send_tick_report(SIMULATION_TICK_START);
}

}  // namespace

void shell_load_mission_art() {
    for (i32 i = 0; i < HUD_ART_COUNT; ++i) {
        // The command icons have their own loader, run once when the loop reaches their slot.
        if (i == HUD_ART_COMMAND_ICON) hud_load_command_icons();
        if (hud_art_files[i]) {
            // Slots from HUD_ART_FIRST_OPTIONAL on may lack their file and are then skipped;
            // earlier ones are loaded without asking. A slot with no file name stays as it is,
            // except the select marker, which comes from the built-in picture.
            if (i < HUD_ART_FIRST_OPTIONAL || img_image_exists(hud_art_files[i]))
                img_load_image(hud_art_files[i], &hud_art[i]);
        } else if (i == HUD_ART_SELECT_MARKER)
            img_load_image_from_memory(reinterpret_cast<const u8*>(&select_marker_file), sizeof select_marker_file,
                                       &hud_art[i]);
    }
    shell_load_category_buttons();
}

void shell_free_mission_art() {
    for (Image& image : hud_art) {
        plat_free_ptr(image.pixels);
        // Resetting the whole record drops the freed pointer, so a second call does not free the
        // same pixels twice.
        image = Image{};
    }
    shell_free_category_buttons();
}

// The order carries dependencies: art is freed before it is loaded again, the world is built
// before the camera looks for a builder in it, and a saved game is read before the grids are
// rebuilt.
void mission_start(MissionRun* run) {
    reset_mission_words(run);
    path_create_grid();
    obj_clear_order_queue();
    hud_clear_alert_notice();
    hud_alert_text[0] = '\0';
    air_needle = 0;
    img_set_text_shadow(0, 0, 0);
    plat_pump_with_cursor(CURSOR_WAIT);
    r3d_set_shadows_enabled(config_block.shadows_on);
    phase_messages_on = config_block.phase_messages_on;
    plat_show_loading_screen("Loading Art Data...");
    hud_load_side_markers();
    hud_load_light_filter();
    hud_load_formation_icons();
    ui_load_popup_art();
    hud_load_clock_images();
    shell_free_mission_art();
    shell_load_mission_art();
    shell_build_mission_world();
    // The popup's left edge lies 160 pixels left of the middle: on an 800 wide display that is
    // 240, plus the interface offset.
    popup_request.x = display_width / 2 + hud_offset_x - 160;
    popup_request.y = hud_offset_y + 160;
    simulation_enabled = 1;
    world_sounds_enabled = 1;  // the world is heard from now on
    plat_pump_messages();
    snd_stop_all_streams();
    snd_create_stream_buffers(0, SND_DEFAULT_STREAM_RATE, 0);
    snd_create_stream_buffers(1, SND_DEFAULT_STREAM_RATE, 0);
    snd_service();
    snd_start_music();
    plat_clear_frame_buffer();
    place_camera();
    plat_pump_frame();
    // Deliveries ordered in the last mission never arrive.
    ai_reset_arrival_queue();
    load_pending_game();
    scr_keep_mission_scripts();
    // Both grids are rebuilt after the load so that they match the objects the mission really
    // starts with, whether fresh or from a saved game.
    obj_grid_rebuild();
    path_rebuild_grid();
    obj_reveal_fog_at_start();
    r3d_free_light_grid();
    if (mission_zoom <= 1.0f && mission_tileset <= BUILTIN_TILESETS) trig_load_resource_tuning();
    run->last_step_ms = host_tick_ms();
    network_start_line(run);
    // Read after the network wait, so the first frame's gap does not include it.
    run->previous_frame_ms = host_tick_ms();
    net_chat_open = 0;
    view_width = START_VIEW_WIDTH;
    view_height = START_VIEW_HEIGHT;
    shell_apply_screen_mode();
    r3d_set_depth_buffering(1);
}

void shell_build_mission_world() {
    // Kept across the table reset and put back below, because the static objects must go on
    // holding the first rows.
    const i32 statics = static_object_count;
    obj_reset_tables();
    lodgements_placed = 1;
    // Copies as many bytes as placement_table holds, so lodgement_table must be at least that
    // large. It follows the reset, which could otherwise wipe the placements.
    std::memcpy(placement_table, lodgement_table, sizeof placement_table);
    static_object_count = statics;
    // The count restarts at the end of the static rows; place_camera relies on the mission's own
    // objects coming after them.
    object_count = statics;
    map_spawn_lodgements();
    def_load_mission_lodgements();
    def_refresh_descriptions();
}
