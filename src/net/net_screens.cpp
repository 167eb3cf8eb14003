#include "net/net_screens.h"

#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "host/registry.h"
#include "host/session.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/image.h"
#include "media/loading_screen.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "net/lobby.h"
#include "net/lockstep.h"
#include "net/map_list.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/session.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/popup.h"
#include "script/roe.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"

NetScreenHooks net_screen_hooks = {};
i32 net_address_typed = 0;

namespace {

constexpr u32 FRAME_MS = 16;
// A search goes out again this often while the list is shown.
constexpr u32 SEARCH_EVERY_MS = 2000;
// With an S switch: how long the loading screen stands between searches,
// and how long the search goes on before the player is asked.
constexpr u32 SEARCH_SCREEN_MS = 1000;
constexpr u32 SEARCH_GIVE_UP_MS = 20000;
// How long a join and the player's creation wait for the host.
constexpr u32 JOIN_WAIT_MS = 5000;

constexpr const char* NO_CONNECTION = "No Connection Established.\nWould you like to try again?";
constexpr const char* NO_TCPIP = "TCP/IP Support is Not Available.\nPlease check your network connections.";
constexpr const char* SESSION_NAME_FORMAT = "Dunmere With Host: %s";
constexpr const char* LIST_BACKGROUND = "data\\mnc\\tgas\\backbl.tga";
constexpr const char* EXIT_ROW = "Exit Without Selection";

i32 ask_yes_no(const char* question) {
    const char* text = plat_translate_text(question, 0);
    return net_screen_hooks.ask_yes_no ? net_screen_hooks.ask_yes_no(text) : plat_ask_yes_no(text);
}

void run_frame_hook() {
    if (net_screen_hooks.frame) net_screen_hooks.frame();
}

// Ends a waiting frame: the others' frame hook, then a sleep.
void wait_frame() {
    run_frame_hook();
    host_sleep_ms(FRAME_MS);
}

// Esc this frame, from the keyboard or from keys typed into the queue.
bool escape_pressed() {
    bool escape = plat_key_down(VK_ESCAPE) != 0;
    for (i32 k = plat_pop_key(); k != 0; k = plat_pop_key())
        if (k == VK_ESCAPE) escape = true;
    return escape;
}

void wait_escape_released() {
    while (plat_key_down(VK_ESCAPE)) {
        plat_pump_messages();
        host_sleep_ms(FRAME_MS);
    }
}

void stop_menu_music() {
    if (loading_hooks.stop_menu_music) loading_hooks.stop_menu_music();
}

void close_message_popup() {
    if (popup_message_state == POPUP_MESSAGE_NONE) return;
    popup_message_state = POPUP_MESSAGE_CLOSE;
    popup_show_message(nullptr, 0);
}

void show_message_popup(const char* text) {
    popup_reset_position();
    popup_show_message(plat_translate_text(text, 0), 1);
    plat_present_frame();
}

// The player name as the settings hold it; "" when there are none.
// The local player's name: the one the P switch gave (the start-up puts the
// settings' name there when there was none), else the settings' own.
const char* settings_player_name() {
    if (static_cast<u8>(launch_player_name[0]) > ' ') return launch_player_name;
    i32 size = 0;
    const char* name = net_screen_hooks.player_name ? net_screen_hooks.player_name(&size) : nullptr;
    return name && size > 0 ? name : "";
}

bool name_is_empty(const char* name) { return static_cast<u8>(name[0]) <= ' '; }

// Where a search goes: the address the player typed, or, when he typed none
// ("0"), his local network: the search address the settings give, else the
// broadcast address of this machine's network (else this machine alone).
const char* search_address() {
    static char address[64];
    if (std::strcmp(net_host_address, "0") != 0) return net_host_address;
    if (host_registry_get("NetSearchAddress", address, sizeof address) && address[0] != '\0') return address;
    if (host_session_broadcast_address(address, sizeof address)) return address;
    return net_host_address;
}

i32 own_slot() { return net_player_slot_of(net_local_player_id); }

// Both flows start from nothing of an earlier session, unless a finished
// game returns to the same session's lobby.
void common_start() {
    net_version_mismatch = 0;
    net_transport_reset();
    net_free_deferred_messages();
    if (!return_to_lobby) {
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
            net_player_id_table[s] = 0;
            net_player_table[s] = NetPlayerRecord{};
            net_player_address_table[s][0] = '\0';
        }
    }
    net_chat_start();
    for (i32& got : net_statistics_received) got = 0;
    // A game won in the last lobby's game must not end the next one.
    net_winner_slot = 0;
    for (u32& t : net_last_heard_table) t = 0;
    simulation_tick = 0;
    net_state = NET_STATE_OFF;
}

// What the lobby shows, loaded once the role is known: its art, the map and
// camouflage lists and the rules panel at their defaults.
void load_lobby_lists() {
    roe_reset_defaults();
    roe_load_panel_images(NET_LOBBY_RULES_W, NET_LOBBY_RULES_H);
    net_build_map_list(NET_LOBBY_MAP_LIST_W, NET_LOBBY_MAP_LIST_H);
    net_load_camouflage_textures();
    net_load_lobby_images();
}

void free_lobby_lists() {
    net_free_lobby_images();
    net_free_camouflage_textures();
    roe_free_panel_images();
    net_free_map_list();
}

i32 failure_path() {
    close_message_popup();
    net_release();
    net_state = NET_STATE_OFF;
    free_lobby_lists();
    return 0;
}

// The deliverable that starts by joining, and every start with an S
// switch, end the program when the screens are left; the other goes back to
// the menus.
bool leaving_ends_program() { return net_role_switch != 0 || launch_network_start == NETWORK_START_JOIN; }

// Esc or the exit of the screens: 1 when the screens are left (the flow then
// returns 0); 0 when the player stays. Going back to the menus by the exit
// button sounds like any button.
i32 leave_screens(bool by_button) {
    if (leaving_ends_program()) {
        if (ask_yes_no("Exit Dunmere?")) plat_shutdown_and_exit();
        return 0;
    }
    if (by_button) net_play_selection_sound();
    net_release();
    net_state = NET_STATE_OFF;
    free_lobby_lists();
    return 1;
}

void build_session_desc(HostSessionDesc* desc) {
    *desc = HostSessionDesc{};
    if (net_application_guid) std::memcpy(desc->application, net_application_guid, 16);
    std::snprintf(desc->name, sizeof desc->name, plat_translate_text(SESSION_NAME_FORMAT, 0), net_player_name_table[0]);
    desc->max_players = NET_MAX_PLAYERS;
}

// The game starts: every ready player is started with the host's mission,
// the session takes nobody more, and all machines meet at tick 2.
i32 start_game() {
    if (net_screen_hooks.player_name && net_screen_hooks.save_settings) {
        i32 size = 0;
        char* stored = net_screen_hooks.player_name(&size);
        const i32 slot = own_slot();
        if (stored && size > 0 && slot < NET_MAX_PLAYERS) {
            std::snprintf(stored, static_cast<size_t>(size), "%s", net_player_name_table[slot]);
            net_screen_hooks.save_settings();
            // A name changed in the lobby holds for the next game too.
            std::snprintf(launch_player_name, sizeof launch_player_name, "%s", net_player_name_table[slot]);
        }
    }
    simulation_tick = 0;
    if (net_state == NET_STATE_HOST) {
        const i32 slot = own_slot();
        if (slot < NET_MAX_PLAYERS) {
            net_player_table[slot].barrier_phase = 0;
            net_player_table[slot].state = NET_PLAYER_STARTED;
        }
        i32 started = 0;
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
            NetPlayerRecord& r = net_player_table[s];
            if (net_player_id_table[s] == 0 || r.state < NET_PLAYER_READY) continue;
            r.state = NET_PLAYER_STARTED;
            r.mission = net_host_mission;
            r.barrier_phase = 0;
            ++started;
        }
        HostSessionDesc desc{};
        if (const HostSessionDesc* now = host_session_desc()) desc = *now;
        desc.max_players = started;
        host_session_set_desc(desc);
        net_send_player_table();
        net_flush_send_queue_now();
        net_tune_packet_budget();
        net_send_packet_budget();
    }
    current_mission_number = net_host_mission;
    start_map_number = net_host_mission + 1;
    simulation_tick = 2;
    net_flush_send_queue_now();
    net_barrier(2);
    free_lobby_lists();
    simulation_tick = 0;
    return 1;
}

i32 run_lobby() {
    net_begin_lobby();
    for (;;) {
        const NetLobbyOutcome outcome = net_run_lobby_frame();
        if (net_state == NET_STATE_OFF) {
            // The session went away under the lobby (the host left, or a
            // version check turned this machine away).
            if (leaving_ends_program()) plat_shutdown_and_exit();
            free_lobby_lists();
            return 0;
        }
        if (outcome == NetLobbyOutcome::START) return start_game();
        if (outcome == NetLobbyOutcome::LEAVE || outcome == NetLobbyOutcome::EXIT) {
            if (leave_screens(outcome == NetLobbyOutcome::EXIT)) return 0;
            wait_escape_released();
        }
        wait_frame();
    }
}

// One login pass: the host's table, or the time to ask again.
enum class Login { DONE, FAILED, WAITING };

Login login_state() {
    const i32 own = own_slot();
    if (net_player_table_received && own < NET_MAX_PLAYERS && net_player_table[own].state != NET_PLAYER_EMPTY)
        return Login::DONE;
    if (net_version_mismatch || net_state == NET_STATE_OFF) return Login::FAILED;
    return Login::WAITING;
}

Login login_pass() {
    const Login now = login_state();
    if (now != Login::WAITING) return now;
    plat_pump_messages();
    net_receive_messages();
    net_resend_unacknowledged();
    if (net_player_table_received) net_flush_send_queue();
    plat_show_network_loading_screen("Waiting For Login:");
    run_frame_hook();
    return Login::WAITING;
}

// After login: a name of one's own, a camouflage nobody else present wears,
// and the own record to the host.
void announce_self() {
    const i32 own = own_slot();
    if (own >= NET_MAX_PLAYERS) return;
    const char* name = settings_player_name();
    if (name_is_empty(name))
        std::snprintf(net_player_name_table[own], NET_PLAYER_NAME_SIZE, "Player #%d", own + 1);
    else
        std::snprintf(net_player_name_table[own], NET_PLAYER_NAME_SIZE, "%s", name);
    net_send_player_name(own);
    net_flush_send_queue_now();

    NetPlayerRecord& r = net_player_table[own];
    const i32 choices = net_camouflage.count > 0 ? net_camouflage.count : NET_CAMOUFLAGE_MAX;
    if (r.camouflage < 0 || r.camouflage >= choices) r.camouflage = 0;
    for (i32 tries = 0; tries < choices; ++tries) {
        bool taken = false;
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            if (s != own && net_player_id_table[s] != 0 && net_player_table[s].camouflage == r.camouflage) taken = true;
        if (!taken) break;
        r.camouflage = (r.camouflage + 1) % choices;
    }
    r.version_rating = net_own_version_rating();
    r.barrier_phase = 0;
    net_send_own_player_record();
    net_flush_send_queue_now();
}

}  // namespace

void net_prompt_for_address() {
    stop_menu_music();
    std::strcpy(net_host_address, "0");
    // The prompt's place is fixed, whatever page the front end showed: the
    // page steps back to black, so that no button of it lies under the
    // prompt's text and frame or looks as if a click would take it.
    plat_clear_frame_buffer();
    img_tint_rect(NET_ADDRESS_FRAME_X, NET_ADDRESS_FRAME_Y, NET_ADDRESS_FRAME_W, NET_ADDRESS_FRAME_H, 20, 8, 8);
    img_tint_rect(NET_ADDRESS_FRAME_X + 2, NET_ADDRESS_FRAME_Y + 2, NET_ADDRESS_FRAME_W - 4, NET_ADDRESS_FRAME_H - 4,
                  -31, -31, -31);
    img_select_font(4, 220, 220, 220);
    // The text stands at its place above the frame, or higher where the
    // font's lines would reach down into the frame.
    const char* text = plat_translate_text(NET_ADDRESS_PROMPT, 0);
    const i32 lowest = NET_ADDRESS_FRAME_Y - NET_ADDRESS_TEXT_GAP - img_text_height(text) + img_text_baseline();
    img_draw_text(text, NET_ADDRESS_FRAME_X, NET_ADDRESS_TEXT_Y < lowest ? NET_ADDRESS_TEXT_Y : lowest);
    plat_present_frame();
    if (!net_screen_hooks.edit_text_line) return;
    char entry[NET_ADDRESS_ENTRY_SIZE] = {};
    const char* typed = net_screen_hooks.edit_text_line(NET_ADDRESS_ENTRY_X, NET_ADDRESS_ENTRY_Y, NET_ADDRESS_ENTRY_W,
                                                        NET_ADDRESS_ENTRY_H, entry, NET_ADDRESS_ENTRY_SIZE);
    if (!typed || !typed[0]) return;
    std::snprintf(net_host_address, sizeof net_host_address, "%s", typed);
    net_address_typed = 1;
}

i32 net_draw_session_list() {
    const i32 count = host_session_found_count() < HOST_SESSION_FOUND_MAX ? host_session_found_count()
                                                                           : HOST_SESSION_FOUND_MAX;
    i32 hovered = -1;
    for (i32 row = 0; row <= count; ++row) {
        const i32 y = NET_SESSION_ROW_Y + NET_SESSION_ROW_STEP * row;
        const HostSessionDesc* d = row < count ? host_session_found(row) : nullptr;
        const char* text = d ? d->name : plat_translate_text(EXIT_ROW, 0);
        const bool over = plat_mouse_in_rect(NET_SESSION_ROW_X, y, NET_SESSION_ROW_RIGHT, y + NET_SESSION_ROW_H) != 0;
        if (over) hovered = row;
        if (over && mouse_buttons_held) img_select_font(4, 240, 100, 100);
        else if (over) img_select_font(4, 100, 240, 100);
        else img_select_font(4, 240, 240, 240);
        // Text is placed by its baseline: the line stands inside the row the
        // mouse lights, not above it.
        const i32 baseline = y + (NET_SESSION_ROW_H - img_text_height(text)) / 2 + img_text_baseline();
        img_draw_text(text, NET_SESSION_TEXT_X, baseline);
    }
    return hovered;
}

i32 net_choose_session() {
    Image background{};
    if (img_image_exists(LIST_BACKGROUND) && !img_load_image(LIST_BACKGROUND, &background)) background = Image{};
    img_set_text_shadow(1, 1, 1);
    img_set_text_smoothing(1);
    const u8* app = net_application_guid;
    u8 none[16] = {};
    if (!app) app = none;

    i32 chosen = -1;  // -1 still choosing; the count when nothing was chosen
    for (;;) {
        host_session_clear_found();
        host_session_search(search_address(), app);
        u32 searched = host_tick_ms();
        const u32 began = searched;
        u32 screen_shown = 0;
        i32 empty_searches = 0;
        chosen = -1;
        while (chosen < 0) {
            // The cursor's kind, then the frame's own mouse and keys: without
            // them no row would light or take a click.
            plat_pump_with_cursor(0);
            plat_pump_frame();
            host_session_poll();
            i32 found = host_session_found_count();
            if (host_tick_ms() - searched >= SEARCH_EVERY_MS) {
                empty_searches = found == 0 ? empty_searches + 1 : 0;
                if (empty_searches >= 2 && net_role_switch == 0) {
                    if (!ask_yes_no(NO_CONNECTION)) {
                        chosen = found;
                        break;
                    }
                    empty_searches = 0;
                }
                host_session_clear_found();
                host_session_search(search_address(), app);
                searched = host_tick_ms();
                // What was found went with the list: a choice made now would
                // name a session that is no longer in it.
                found = host_session_found_count();
            }
            if (net_role_switch != 0) {
                // Started to join: the first session found is the one.
                if (found > 0) {
                    chosen = 0;
                    break;
                }
                if (host_tick_ms() - began >= SEARCH_GIVE_UP_MS) {
                    if (!ask_yes_no(NO_CONNECTION)) plat_shutdown_and_exit(EXIT_CODE_FAILURE);
                    break;  // the search starts over
                }
                if (screen_shown == 0 || host_tick_ms() - screen_shown >= SEARCH_SCREEN_MS) {
                    char text[256];
                    std::snprintf(text, sizeof text, "%s%s", plat_translate_text("Establishing Network Connection: ", 0),
                                  net_host_address);
                    plat_show_network_loading_screen(text);
                    screen_shown = host_tick_ms();
                }
                wait_frame();
                continue;
            }
            plat_clear_frame_buffer();
            if (background.pixels) img_blit(&background, 0, 0);
            const i32 shown = found < HOST_SESSION_FOUND_MAX ? found : HOST_SESSION_FOUND_MAX;
            const i32 hovered = net_draw_session_list();
            plat_present_frame();
            if (hovered >= 0 && (mouse_buttons_pressed & MOUSE_LEFT)) {
                chosen = hovered < shown ? hovered : found;
                break;
            }
            if (escape_pressed()) {
                chosen = found;
                break;
            }
            wait_frame();
        }
        if (chosen < 0) continue;
        if (chosen >= host_session_found_count()) {
            chosen = host_session_found_count();
            break;
        }
        // The session is asked for again under its name: it may have gone
        // since the list was drawn.
        char wanted[HOST_SESSION_NAME_SIZE];
        std::memcpy(wanted, host_session_found(chosen)->name, sizeof wanted);
        host_session_clear_found();
        host_session_search(search_address(), app);
        const u32 asked = host_tick_ms();
        i32 again = -1;
        while (again < 0 && host_tick_ms() - asked < SEARCH_EVERY_MS) {
            host_session_poll();
            for (i32 k = 0; k < host_session_found_count() && k < HOST_SESSION_FOUND_MAX; ++k)
                if (std::strncmp(host_session_found(k)->name, wanted, sizeof wanted) == 0) again = k;
            if (again < 0) wait_frame();
        }
        if (again >= 0) {
            chosen = again;
            break;
        }
    }
    wait_escape_released();
    plat_free_ptr(background.pixels);
    return chosen;
}

void net_rename_session(const char* host_name) {
    HostSessionDesc desc{};
    if (const HostSessionDesc* now = host_session_desc()) desc = *now;
    std::snprintf(desc.name, sizeof desc.name, plat_translate_text(SESSION_NAME_FORMAT, 0), host_name);
    host_session_set_desc(desc);
}

i32 net_host_game() {
    common_start();
    if (!return_to_lobby) {
        if (host_session_start() != HOST_SESSION_OK) {
            popup_show_modal(plat_translate_text(NO_TCPIP, 0));
            return failure_path();
        }
        popup_reset_position();
        stop_menu_music();
        if (net_role_switch == 0) show_message_popup("Initializing Network Connections:");
        else plat_show_network_loading_screen("Establishing Network Connections:");
        HostSessionDesc desc;
        build_session_desc(&desc);
        if (host_session_create(desc) != HOST_SESSION_OK) return failure_path();
        close_message_popup();
        net_local_player_id = host_session_create_player(net_player_name_table[0], 1, 0);
        if (net_local_player_id == 0) return failure_path();
    } else {
        net_state = NET_STATE_HOST;
        net_receive_messages();
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            if (net_player_id_table[s] != 0) net_player_table[s].state = NET_PLAYER_JOINED;
        const i32 own = own_slot();
        net_rename_session(own < NET_MAX_PLAYERS ? net_player_name_table[own] : "");
    }
    net_player_table_received = 1;
    net_state = NET_STATE_HOST;
    load_lobby_lists();
    net_host_player_id = net_local_player_id;
    // The host is the session's first player: the list gives him slot 0.
    net_refresh_player_list();
    net_read_player_address(net_local_player_id);
    return_to_lobby = 0;
    return run_lobby();
}

i32 net_join_game() {
    common_start();
    if (!return_to_lobby) {
        if ((std::strlen(net_host_address) <= 2 || net_address_typed) && net_role_switch == 0) net_prompt_for_address();
        if (host_session_start() != HOST_SESSION_OK) {
            popup_show_modal(plat_translate_text(NO_TCPIP, 0));
            return failure_path();
        }
        if (net_role_switch == 0) {
            char text[256];
            if (net_host_address[0])
                std::snprintf(text, sizeof text, "%s%s",
                              plat_translate_text("Initializing Network\nConnections To:\n\n  ", 0), net_host_address);
            else
                std::snprintf(text, sizeof text, "%s", plat_translate_text("Initializing Network Connections:", 0));
            show_message_popup(text);
        }
        stop_menu_music();
        // An address the session cannot reach is said so before any list.
        u8 none[16] = {};
        if (host_session_search(search_address(), net_application_guid ? net_application_guid : none) ==
            HOST_SESSION_BAD_ADDRESS) {
            plat_show_message("Bad Create Address Call...");
            return failure_path();
        }
        close_message_popup();
        const i32 index = net_choose_session();
        if (index >= host_session_found_count()) return failure_path();
        if (host_session_join(index, JOIN_WAIT_MS) != HOST_SESSION_OK) return failure_path();
        net_host_player_id = host_session_server_player();
        net_local_player_id = host_session_create_player(settings_player_name(), 0, JOIN_WAIT_MS);
        if (net_local_player_id == 0 || net_host_player_id == 0) return failure_path();
    }
    net_state = NET_STATE_CLIENT;
    load_lobby_lists();
    net_player_table_received = 1;
    if (!return_to_lobby) {
        net_host_player_id = host_session_server_player();
        net_player_table_received = 0;
        net_player_id_table[0] = net_local_player_id;
        net_player_table[0].state = NET_PLAYER_EMPTY;
        for (;;) {
            Login result = Login::WAITING;
            for (i32 pass = 0; pass < NET_LOGIN_PASSES && result == Login::WAITING; ++pass) result = login_pass();
            if (result == Login::WAITING) result = login_state();  // what the last pass brought
            if (result == Login::DONE) break;
            if (result == Login::FAILED || !ask_yes_no(NO_CONNECTION)) return failure_path();
        }
        announce_self();
    } else {
        net_receive_messages();
        return_to_lobby = 0;
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            if (net_player_id_table[s] != 0) net_player_table[s].state = NET_PLAYER_JOINED;
    }
    return run_lobby();
}

i32 net_start_host_or_join() {
    for (i32 i = 0; i < 3; ++i) plat_pump_messages();
    if (network_role != 1) return net_join_game();
    current_mission_number = 0;
    net_host_mission = 0;
    const char* name = settings_player_name();
    std::snprintf(net_player_name_table[0], NET_PLAYER_NAME_SIZE, "%s", name_is_empty(name) ? "Player #1" : name);
    return net_host_game();
}
