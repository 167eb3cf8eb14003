// The mission loop's frame, in its fixed order: input, the 50 ms step, the
// camera, the keys, the drawing of the world and the interface, the present,
// the end test and the menu requests.
#include "shell/mission_loop.h"

#include <cstdio>
#include <initializer_list>

#include "ai/display_smoothing.h"
#include "ai/object_bounds.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "host/clock.h"
#include "host/keys.h"
#include "map/fog.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "map/terrain_draw.h"
#include "map/terrain_query.h"
#include "media/cursor.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "net/chat.h"
#include "net/lockstep.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/present_random.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "render3d/lights.h"
#include "render3d/ocean.h"
#include "render3d/textures.h"
#include "render3d/model_draw.h"
#include "script/popup.h"
#include "script/script_slots.h"
#include "script/trigger_events.h"
#include "script/triggers.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop_internal.h"
#include "shell/modal.h"
#include "shell/order_keys.h"
#include "shell/pause_screen.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "ui/alert.h"
#include "ui/hud_menu_bar.h"
#include "ui/minimap.h"
#include "ui/hud_notices.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "ui/formations.h"
#include "ui/group_orders.h"
#include "ui/selection.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"

i32 slow_motion_on = 0;
i32 mission_frame_drawn = 0;
i32 game_end_answer_count = 0;
i32 result_popup_state = 0;
MissionMenuRequests mission_menu_requests{};
i32 ocean_direction = 0;
void (*mission_frame_hook)() = nullptr;

i32 shell_step_decision(u32 elapsed, i32 networked, u32 min_network_ms, i32 timing_switch) {
    if (elapsed >= MISSION_STEP_MS) {
        if (!networked) return STEP_TAKE;
        return elapsed >= min_network_ms ? STEP_TAKE : STEP_NETWORK_ONLY;
    }
    if (networked) return STEP_NETWORK_ONLY;
    return timing_switch ? STEP_TAKE : STEP_NONE;
}

void shell_world_step() {
    if (!simulation_paused) {
        if (main_clock > 0) --main_clock;
        ++mission_step_count;
    }
    obj_run_frame_ticks();
}

i32 shell_draw_skip_after(u32 cost_ms) {
    const u32 skip = cost_ms / MISSION_DRAW_COST_UNIT_MS;
    return skip > static_cast<u32>(MISSION_DRAW_SKIP_MAX) ? MISSION_DRAW_SKIP_MAX : static_cast<i32>(skip);
}

void shell_pace_frame(FramePacer* pacer) {
    const u32 now = host_tick_ms();
    if (!pacer->started) {
        *pacer = FramePacer{now, 1, true};
        return;
    }
    // Frame n of a second is due at n sixtieths of it, so the pace holds
    // without drifting by a rounded-down millisecond every frame.
    const u32 due = pacer->origin + pacer->frames * 1000u / MISSION_FRAMES_PER_SECOND;
    const i32 wait = static_cast<i32>(due - now);
    if (wait > 0) {
        host_sleep_ms(static_cast<u32>(wait));
    } else if (wait < -static_cast<i32>(1000u / MISSION_FRAMES_PER_SECOND)) {
        // Fallen behind (a slow frame, a full-screen menu): start the count
        // again rather than run a burst of frames to catch up.
        *pacer = FramePacer{now, 1, true};
        return;
    }
    if (++pacer->frames == MISSION_FRAMES_PER_SECOND) {
        pacer->origin += 1000u;
        pacer->frames = 0;
    }
}

namespace {

constexpr i32 TIMER_OBJECTS_AND_MENU = 5;
constexpr i32 TIMER_TILES = 6;
constexpr i32 TIMER_TOTAL = 26;
constexpr i32 IDLE_TAUNT_FRAMES = 1000;
constexpr i32 MAIN_CLOCK_X = 734, MAIN_CLOCK_Y = 590;
// The -T status line hangs from this row: its glyphs start here, whatever the font.
constexpr i32 STATUS_LINE_TOP = 4;
constexpr i32 DEBUG_BLOCK_X = 360, DEBUG_BLOCK_Y = 32, DEBUG_BLOCK_STEP = 14;
constexpr i32 WAKE_MINES_STEP = 9;

bool single_play() { return net_state == NET_STATE_OFF; }
bool key_held(i32 vk) { return plat_key_down(vk) != 0; }
bool popup_open() { return popup_message_state >= 2; }

void pump_and_chat() {
    plat_pump_messages();
    net_chat_input_line(0, 1);
}

bool dynamic_row(i32 row) {
    return row >= static_object_count && row < object_count && object_table[row].def > 0 && def_of_row(row);
}

// The menu area sits centred in a view larger than it.
void place_hud() {
    hud_offset_x = 0;
    hud_offset_y = MENU_BAR_HEIGHT;
    if (menu_area_width != view_width || menu_area_height != view_height - MENU_BAR_HEIGHT) {
        hud_offset_x = view_width / 2 - menu_area_width / 2;
        hud_offset_y = (view_height - MENU_BAR_HEIGHT) / 2 - menu_area_height / 2 + MENU_BAR_HEIGHT;
    }
}

// A new selection is acknowledged by its first unit.
void selection_voice(MissionRun* run) {
    if (hud_multi_selection_count != run->last_multi_count && hud_multi_selection_count > 0) {
        for (i32 row = static_object_count; row < object_count; ++row) {
            if (!dynamic_row(row) || object_table[row].selection <= 0) continue;
            const ObjectRecord& o = object_table[row];
            snd_play_voice_line(o.army, o.def, def_of_row(row)->response, placement_table[row].x,
                                placement_table[row].y, VOICE_MOVE_RESPONSE);
            break;
        }
        hud_advance_attack_serial();
    } else if (hud_selected_unit != run->last_selected && dynamic_row(hud_selected_unit)) {
        const ObjectRecord& o = object_table[hud_selected_unit];
        snd_play_voice_line(o.army, o.def, def_of_row(hud_selected_unit)->response, placement_table[hud_selected_unit].x,
                            placement_table[hud_selected_unit].y, VOICE_MOVE_RESPONSE);
    }
    if (dynamic_row(hud_selected_unit))
        for (i32& w : object_table[hud_selected_unit].formation_state) w = 0;
    run->last_multi_count = hud_multi_selection_count;
    run->last_selected = hud_selected_unit;
}

// Mines laid before the mission began wake once the world settles.
void wake_mines() {
    for (i32 row = static_object_count; row < object_count; ++row)
        if (dynamic_row(row) && def_of_row(row)->armor_class == ARMOR_MINE_WAKER)
            ai_wake_nearby_mines(0, row);
}

void network_service() {
    net_run_local_command_queue();
    net_receive_messages();
    net_resend_unacknowledged();
    net_check_player_timeouts();
}

// The world moves on every 50 ms of the tick count, whatever the
// frame rate; a slow machine runs the world slower rather than dropping steps.
void simulation_step(MissionRun* run) {
    const u32 now = host_tick_ms();
    const i32 decision = shell_step_decision(now - run->last_step_ms, !single_play(),
                                             static_cast<u32>(net_tick_throttle > 0 ? net_tick_throttle : 0),
                                             timing_overlay_on);
    if (decision == STEP_NETWORK_ONLY) network_service();
    if (decision != STEP_TAKE) return;
    run->last_step_ms = now;
    shell_world_step();
}

// The pause keys of the frame.
void pause_keys(MissionRun* run) {
    const bool f1 = plat_key_pressed(VK_F1) != 0, esc = plat_key_pressed(VK_ESCAPE) != 0;
    if (run->start_gate < START_GATE_OPEN) {
        if (f1 || esc) run->start_gate = START_GATE_OPEN;
        return;
    }
    if (f1 && !key_held(VK_MENU) && single_play()) {
        if (pause_switch) {
            mission_resume(run, 1);
        } else {
            pause_switch = 1;
            snd_play(26, sound_effect_level, sound_effect_level);
            if (pause_hint_count > 0) pause_hint_index = plat_present_random() % pause_hint_count;
            snd_pause_all_streams();
        }
        return;
    }
    if (!esc) return;
    if (pause_switch) {
        mission_resume(run, 1);
    } else {
        mission_menu_requests.exit = 2;
    }
}

// The keys of the frame, while the chat line does not take them.
void frame_keys(MissionRun* run) {
    if (net_chat_open) return;
    mission_developer_keys();
    const bool ctrl = key_held(VK_CONTROL), alt = key_held(VK_MENU);
    if (ctrl && plat_key_pressed('M') && !side_panel_auto_opening) hud_toggle_side_panel();
    if (!attack_mode && !hud_pick_pending) shell_handle_selection_keys();
    pause_keys(run);
    if (plat_key_pressed('T')) {
        target_panel_view = !target_panel_view;
        snd_play(target_panel_view ? 29 : 28, MUSIC_FULL_LEVEL, MUSIC_FULL_LEVEL);
    }
    if (single_play() && !alt && !ctrl) {
        if (plat_key_pressed('H')) mission_menu_requests.help = 1;
        if (plat_key_pressed('C')) mission_menu_requests.settings = 1;
    }
    if (single_play() && hud_multi_selection_count > 0) hud_classify_selection_for_formations();
}

// Whether this frame is drawn.
void draw_decision(MissionRun* run) {
    if (run->frame_counter < 3 || start_popup_pending) {
        run->drawing = 1;
    } else if (timing_overlay_on || slow_motion_on) {
        run->draw_skip = 0;
        run->drawing = 1;
    } else if (run->draw_skip < 1) {
        run->drawing = 1;
    } else {
        --run->draw_skip;
        run->drawing = run->draw_skip < 1;
    }
    mission_frame_drawn = run->drawing;
    if (!run->drawing) return;
    run->draw_start_ms = host_tick_ms();
    if (config_block.effects_on_copy == 0) {
        if (hardware_3d_on)
            img_fill_rect(0, 0, draw_target.width, draw_target.height, 1);
        else
            plat_clear_frame_buffer();
    }
}

struct MapCentre {
    i32 x, y;
};

// A map smaller than the view sits in its middle.
MapCentre map_centre() {
    const i32 map_w = static_cast<i32>(map_width_cells * MAP_CELL_SIZE * camera_zoom);
    const i32 map_h = static_cast<i32>(map_height_cells * MAP_CELL_SIZE * camera_zoom);
    return {map_w < menu_area_width ? (menu_area_width - map_w) / 2 : 0,
            map_h < menu_area_height ? (menu_area_height - map_h) / 2 : 0};
}

void clear_hover() {
    hud_hovered_object = 0;
    hovered_target = 0;
    hovered_neutral = 0;
    hovered_fire_target = 0;
    hovered_idle_unit = 0;
}

// The ocean swells from whichever edge of the view is not sea.
void ocean_background(MissionRun* run) {
    if (config_block.effects_on_copy == 0) return;
    const i32 half_w = static_cast<i32>(menu_area_width / 2 / camera_zoom);
    const i32 half_h = static_cast<i32>(menu_area_height / 2 / camera_zoom);
    struct Probe {
        i32 x, y, direction;
    };
    const Probe probes[] = {{camera_x - half_w, camera_y, 1},
                            {camera_x + half_w, camera_y, 0},
                            {camera_x, camera_y + half_h, 3},
                            {camera_x, camera_y - half_h, 2}};
    for (const Probe& p : probes)
        if (map_query_terrain_class(p.x, p.y) != TERRAIN_OCEAN) ocean_direction = p.direction;
    r3d_animate_ocean_image();
    if (run->drawing) r3d_draw_ocean_background();
}

// The terrain, the objects in three passes, the fog and the order lines.
void draw_world(const MapCentre& centre) {
    map_animate_tiles();
    plat_timer_start(TIMER_TILES, "Tile/Map Display");
    pump_and_chat();
    img_set_clip_rect(hud_offset_x, hud_offset_y, menu_area_width, menu_area_height);
    const i32 sx = hud_offset_x + centre.x, sy = hud_offset_y + centre.y;
    if (camera_zoom == 1.0f)
        map_draw_terrain(camera_view_left, camera_view_top, sx, sy, menu_area_width, menu_area_height);
    else
        map_draw_terrain_zoomed(camera_view_left, camera_view_top, sx, sy, menu_area_width, menu_area_height,
                                camera_zoom);
    plat_timer_stop(TIMER_TILES);
    pump_and_chat();
    snd_service();
    if (object_count > 0) {
        using Pass = void (*)(i32, i32, i32, i32, i32, i32, f32);
        for (Pass pass : {view_draw_object_layer_a, view_draw_world_objects, view_draw_object_layer_b}) {
            // The same origin as the terrain: the view's screen corner (a map
            // smaller than the view sits centred in it) and its world corner.
            pass(sx, sy, menu_area_width, menu_area_height, camera_view_left, camera_view_top, camera_zoom);
            plat_pump_messages();
        }
    }
    force_retransform = 0;
    if (fog_mode != FOG_MODE_OFF)
        fog_draw(hud_offset_x, hud_offset_y, menu_area_width, menu_area_height, camera_zoom, FOG_DRAW_MAP_VIEW);
    hud_reset_order_line_caches();
    // The lines share the objects' origin: the view's corner shows the world
    // point (camera_view_left, camera_view_top). Shift shows the lines of
    // units without queued orders too, so the check is the drawer's.
    for (i32 row = static_object_count; row < object_count; ++row)
        if (dynamic_row(row) && object_table[row].selection > 0)
            hud_draw_queued_command_paths(row, sx, sy, menu_area_width, menu_area_height, camera_view_left,
                                          camera_view_top, camera_zoom);
    ai_draw_patrol_route(hud_offset_x, hud_offset_y, menu_area_width, menu_area_height, camera_x, camera_y, camera_zoom);
}

// The drop-down menu's items become the frame's requests.
void drop_down_menu(MissionRun* run) {
    if (pause_switch || popup_open()) return;
    switch (hud_run_drop_down_menu(run->drawing)) {
    case 1: mission_menu_requests.stand_down = 1; break;
    case 5: mission_menu_requests.exit = 1; break;
    case 2:
        if (single_play()) mission_menu_requests.save_load = 1;
        break;
    case 3:
        if (single_play()) mission_menu_requests.help = 1;
        break;
    case 4:
        if (single_play()) mission_menu_requests.settings = 1;
        break;
    default: break;
    }
}

// Which panels show depends on what is selected: the roster while nothing
// is, the task force's panel for several units and the unit's for one.
void panels(MissionRun* run) {
    shell_handle_order_keys(run->drawing);
    const bool ctrl = key_held(VK_CONTROL);
    const bool roster = (!hud_has_selection() || ctrl || hud_pick_pending) && !attack_mode;
    if (roster) {
        if (!target_panel_view) hud_draw_children_panel(run->drawing);
        if (hud_pick_pending) {
            hud_draw_task_force_panel(run->drawing);
            hud_draw_selected_unit_panel(run->drawing);
        }
    } else if (!target_panel_view) {
        hud_draw_task_force_panel(run->drawing);
        hud_draw_selected_unit_panel(run->drawing);
    }
    if (attack_mode || target_panel_view) hud_draw_target_panel(run->drawing, target_panel_view);
}

// The name of what the attack cursor points at; the attack click names it
// afresh in every frame. Until the frame's caption is drawn, the name keeps
// the line from it.
void name_line(MissionRun* run) {
    const i32 target = attack_hover_target - 1;
    if (!run->drawing || target < 0 || target >= object_count || obj_row_is_free(target)) return;
    char text[2 * HOVER_TEXT_SIZE + 4];
    hud_object_name_line(target, text, sizeof text);
    hud_draw_name_line_text(text);
}

// The selected unit turning in the information box, when the box asked for
// it this frame.
void unit_portrait(MissionRun* run) {
    const PortraitRequest p = hud_portrait_request;
    hud_portrait_request = {};
    if (run->drawing && p.def_plus_one > 0) hud_draw_unit_portrait(p.x, p.y, p.w, p.h, p.def_plus_one - 1);
}

// The pause screen over a paused game; the briefing of a campaign
// mission's first frames; the idle taunt.
void pause_screen(MissionRun* run) {
    if (!popup_open()) {
        if (pause_switch) {
            if (shell_run_pause_screen(1)) mission_resume(run, 0);
        } else if (run->start_gate < START_GATE_OPEN && single_play()) {
            pause_switch = 1;
            snd_pause_all_streams();
            if (shell_run_pause_screen(1)) mission_resume(run, 0);
        }
    }
    if (mouse_buttons_held != 0) {
        run->idle_frames = 0;
    } else if (!pause_switch && ++run->idle_frames >= IDLE_TAUNT_FRAMES) {
        snd_play_random_taunt(0);
        run->idle_frames = 0;
    }
}

// The frame's texts: the timing status line and the main clock.
void status_texts() {
    if (timing_overlay_on) {
        char line[128];
        shell_status_line(line, sizeof line);
        img_draw_text(line, draw_target.width - 10 - img_text_width(line), STATUS_LINE_TOP + img_text_baseline());
    }
    if (main_clock != 0) {
        const i32 ticks = 3 * main_clock;
        char clock[32];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", ticks / 3600, ticks / 60 % 60, ticks % 60);
        img_draw_text(clock, hud_offset_x + MAIN_CLOCK_X, hud_bottom_line_y(hud_offset_y + MAIN_CLOCK_Y));
    }
}

void debug_block() {
    char lines[DEBUG_BLOCK_LINES][DEBUG_BLOCK_LINE_SIZE];
    const i32 n = shell_debug_block(lines);
    for (i32 i = 0; i < n; ++i)
        img_draw_text(lines[i], DEBUG_BLOCK_X, DEBUG_BLOCK_Y + i * DEBUG_BLOCK_STEP + img_text_baseline());
}

}  // namespace

i32 shell_debug_block(char (*out)[DEBUG_BLOCK_LINE_SIZE]) {
    i32 class_here = 0;
    {
        TerrainQueryScope painted(TERRAIN_QUERY_TILES_ONLY);
        class_here = map_terrain_class_at(mouse_world_x, mouse_world_y);
    }
    const char* terrain = terrain_class_name(class_here);
    i32 row = hud_hovered_object > 0 && hud_hovered_object <= object_count ? hud_hovered_object - 1 : -1;
    if (row < 0 && obj_live_row(hud_selected_unit)) row = hud_selected_unit;
    if (row >= 0 && obj_live_row(row)) {
        const ObjectRecord& o = object_table[row];
        std::snprintf(out[0], DEBUG_BLOCK_LINE_SIZE, "%d %s", static_cast<i32>(o.def), terrain);
        std::snprintf(out[1], DEBUG_BLOCK_LINE_SIZE, "%d %d", ai_state_index_or_minus_one(o.process), o.state_byte);
        return 2;
    }
    const i32 folder = skirmish_folder_index >= 0 && skirmish_folder_index < SKIRMISH_FOLDERS ? skirmish_folder_index : 0;
    std::snprintf(out[0], DEBUG_BLOCK_LINE_SIZE, "%s", terrain);
    std::snprintf(out[1], DEBUG_BLOCK_LINE_SIZE, "%s", skirmish_folder_table[folder]);
    std::snprintf(out[2], DEBUG_BLOCK_LINE_SIZE, "%d %d %d", resource_def_count, mission_step_count, simulation_tick);
    return 3;
}

void shell_status_line(char* out, i32 size) {
    std::snprintf(out, static_cast<size_t>(size), "%d %lld %d %d", object_count, static_cast<long long>(memory_tracked_total),
                  resource_def_count, tex_total_bytes());
}

namespace {

// The start popup: a text the mission file asked to show once play began.
void start_popup(MissionRun* run) {
    if (!start_popup_pending || run->frame_counter < 2) return;
    popup_request.mode = 0;
    snd_pause_all_streams();
    plat_pump_with_cursor(CURSOR_DEFAULT);
    hud_end_drag_box();
    popup_show_modal(start_popup_text);
    start_popup_pending = 0;
    if (!pause_switch) snd_update_music();
}

// The music fades in at the start and across a change of mood.
void music_fade(MissionRun* run) {
    if (music_mood >= 1 && run->frame_counter >= 3) {
        if (!pause_switch) snd_update_music();
        const i32 row = music_mood == MUSIC_MOOD_ATTACK ? 1 : 0;
        if (music_fade_in > 0) {
            music_fade_in = music_fade_in > 300 ? music_fade_in - 300 : 0;
            music_fade_level = sound_music_setting - music_fade_in > 0 ? sound_music_setting - music_fade_in : 0;
            snd_set_stream_volume(music_fade_level, music_fade_level, row);
        }
        if (music_fade_out > 0) {
            music_fade_out += 100;
            const i32 level = music_fade_level - music_fade_out > 0 ? music_fade_level - music_fade_out : 0;
            snd_set_stream_volume(level, level, row);
            if (music_fade_out >= MUSIC_FADE_START) {
                music_fade_out = 0;
                if (music_next_mood >= 1) {
                    music_mood = music_next_mood;
                    music_next_mood = 0;
                    music_fade_in = MUSIC_FADE_START;
                } else {
                    snd_stop_stream(0);
                    snd_stop_stream(1);
                    music_mood = -1;
                    music_started = 0;
                }
            }
        }
    }
    if (music_mood == -1) {
        snd_stop_stream(0);
        snd_stop_stream(1);
        music_mood = 0;
    }
}

// One frame; 1 when the mission is over and torn down.
i32 run_frame(MissionRun* run) {
    shell_pace_frame(&run->pacer);
    place_hud();
    simulation_paused = pause_switch;
    pause_switch_mirror = pause_switch;
    if (!simulation_paused) trig_tick_timers();
    img_set_text_shadow(0, 0, 0);
    pump_and_chat();
    selection_voice(run);
    if (mission_step_count == WAKE_MINES_STEP) wake_mines();
    pump_and_chat();
    const u32 now = host_tick_ms();
    if (now - run->previous_frame_ms > MISSION_SLOW_FRAME_MS) effects_skip_frames = MISSION_EFFECTS_SKIP;
    if (effects_skip_frames > 0) --effects_skip_frames;
    // Blasts on screen set the shake; it settles every frame, never below
    // rest, so a value that is no multiple of the step still comes to 0.
    if (screen_shake != 0) screen_shake = screen_shake > MISSION_SHAKE_SETTLE ? screen_shake - MISSION_SHAKE_SETTLE : 0;
    run->previous_frame_ms = now;
    simulation_step(run);
    plat_pump_messages();
    pump_and_chat();
    if (!simulation_paused) ai_smooth_all_display_positions();
    shell_camera_frame(run->frame_counter);
    hud_erase_alert_notice();
    hud_register_menu_bar_hot_rects();
    shell_camera_arrow_keys();
    if (popup_open()) popup_register_hot_rect();
    shell_camera_mouse();
    frame_keys(run);
    hud_slide_side_panel();
    shell_publish_camera();
    hud_show_formation_bar_for_selection();
    if (!ui_hot_rect_under_mouse()) {
        hud_handle_view_click();
        if (!ui_hot_rect_under_mouse() && !drag_active) {
            pump_and_chat();
            hud_click_hovered_unit(0);
            hud_handle_attack_click();
        }
    }
    shell_handle_task_force_keys();
    ui_start_hot_rect_frame();
    draw_decision(run);
    ++run->frame_counter;
    if (!simulation_paused) ++mission_unpaused_frames;
    const MapCentre centre = map_centre();
    clear_hover();
    ocean_background(run);
    if (run->drawing) draw_world(centre);
    // The panels ask for their pointer arrows again every frame.
    pointer_arrow[0].row_plus_one = pointer_arrow[1].row_plus_one = 0;
    snd_service();
    if (run->drawing) shell_update_debrief_snapshot();
    if (single_play()) ai_handle_u_hotkey();
    plat_timer_start(TIMER_OBJECTS_AND_MENU, "Other Menu Stuff");
    r3d_update_lights(run->drawing);
    hud_auto_side_panel();
    hud_draw_menu_bar(run->drawing);
    hud_draw_minimap_toggle(run->drawing);
    minimap_mouse_over = 0;
    hud_draw_minimap(-1, &camera_zoom_target, &camera_x, &camera_y, nullptr);
    drop_down_menu(run);
    panels(run);
    if (simulation_tick > 20 && (!pause_switch || popup_open()) &&
        (!key_held(VK_SHIFT) || (hud_selected_unit == -1 && hud_multi_selection_count == 0)))
        hud_update_drag_box(run->drawing);
    hud_draw_deploy_panel(run->drawing);
    hud_draw_edge_arrow();
    name_line(run);
    hud_update_hovered_object(0);
    hud_draw_caption_line(run->drawing);
    attack_hover_target = 0;
    if (run->drawing) hud_draw_minimap(1, &camera_zoom_target, &camera_x, &camera_y, nullptr);
    trig_clear_selection_count();
    net_chat_input_line(run->drawing, 0);
    hud_cap_selection_on_release();
    ai_fade_screen_overlay();
    if (hud_select_marker_def > 0)
        hud_draw_selected_unit_model(hud_select_marker_x, hud_select_marker_y, hud_select_marker_def - 1);
    unit_portrait(run);
    pause_screen(run);
    if (!cursor_kind_flag) plat_pump_with_cursor(CURSOR_DEFAULT);
    if (mission_frame_hook) mission_frame_hook();
    if (run->drawing) {
        hud_draw_gauges(1);
        status_texts();
        if (popup_open())
            popup_show_message(nullptr, 1);
        else if (!pause_switch)
            hud_draw_alert_notice(1);
        plat_timer_stop(TIMER_OBJECTS_AND_MENU);
        plat_timer_stop(TIMER_TOTAL);
        img_select_font(0, 30, 115, 240);
        img_set_text_smoothing(1);
        img_set_text_shadow(1, 1, 1);
        if (timing_overlay_on) debug_block();
        plat_present_frame();
        run->draw_skip = shell_draw_skip_after(host_tick_ms() - run->draw_start_ms);
        start_popup(run);
        plat_pump_messages();
    } else {
        plat_timer_stop(TIMER_OBJECTS_AND_MENU);
        plat_timer_stop(TIMER_TOTAL);
        plat_reset_timer(TIMER_OBJECTS_AND_MENU);
        plat_reset_timer(TIMER_TOTAL);
    }
    map_play_ambient_sounds();
    plat_timer_start(TIMER_TOTAL, "Total Game Time");
    if (mission_end_test(run)) return 1;
    music_fade(run);
    snd_service();
    plat_pump_frame();
    mission_serve_requests(run);
    return 0;
}

}  // namespace

i32 shell_run_mission() {
    MissionRun run;
    mission_start(&run);
    net_chat_in_game = 1;
    while (!run_frame(&run)) {
    }
    net_chat_in_game = 0;
    return -2;
}
