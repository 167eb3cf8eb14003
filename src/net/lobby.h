#pragma once
// The lobby: where the players of a network game meet before it starts. Each
// chooses his side and camouflage, names himself and says he is ready; the
// host also chooses the map, the rules and the link speed. The game starts
// when everybody present is ready and a short countdown has run out.
#include "host/types.h"
#include "net/session.h"

// Where the lobby's controls stand on the 800 x 600 screen.
constexpr i32 NET_LOBBY_READY_X = 400, NET_LOBBY_READY_Y = 578;
constexpr i32 NET_LOBBY_EXIT_X = 0, NET_LOBBY_EXIT_Y = 578;
// A button whose picture is missing still answers over this much.
constexpr i32 NET_LOBBY_BUTTON_W = 128, NET_LOBBY_BUTTON_H = 22;
constexpr i32 NET_LOBBY_MAP_LIST_X = 248, NET_LOBBY_MAP_LIST_Y = 75;
constexpr i32 NET_LOBBY_MAP_LIST_W = 428, NET_LOBBY_MAP_LIST_H = 74;
constexpr i32 NET_LOBBY_RULES_X = 248, NET_LOBBY_RULES_Y = 181;
constexpr i32 NET_LOBBY_RULES_W = 510, NET_LOBBY_RULES_H = 118;
constexpr i32 NET_LOBBY_US_X = 362, NET_LOBBY_US_Y = 362, NET_LOBBY_ILA_Y = 382;
constexpr i32 NET_LINK_SPEED_X = 659, NET_LINK_SPEED_Y = 308;
// The own line, then the others one below the other.
constexpr i32 NET_LOBBY_LINE_X = 538, NET_LOBBY_OWN_LINE_Y = 502;
constexpr i32 NET_LOBBY_OTHER_LINE_Y = 519, NET_LOBBY_LINE_STEP = 17;
constexpr i32 NET_LOBBY_ADDRESS_X = 90, NET_LOBBY_ADDRESS_Y = 420;
// The name entry over the own line.
constexpr i32 NET_LOBBY_NAME_W = 130, NET_LOBBY_NAME_H = 16, NET_LOBBY_NAME_SIZE = 14;
// Frames the countdown runs once everybody is ready.
constexpr i32 NET_LOBBY_COUNTDOWN = 10;

// The link speeds and the cap on a player's combat units each gives.
constexpr const char* const NET_LINK_SPEED_NAMES[NET_LINK_SPEEDS] = {"Modem", "DSL", "LAN"};
constexpr i32 NET_LINK_SPEED_LIMITS[NET_LINK_SPEEDS] = {75, 100, 150};
// The widget: three zones 51 pixels apart on its bar.
constexpr i32 NET_LINK_SPEED_STEP = 51;

// The lobby's art by index; the slots past the ten stay empty.
enum : i32 {
    NET_LOBBY_US_DOWN,
    NET_LOBBY_ILA_DOWN,
    NET_LOBBY_READY_DOWN,
    NET_LOBBY_EXIT_DOWN,
    NET_LOBBY_US_OVER,
    NET_LOBBY_ILA_OVER,
    NET_LOBBY_READY_OVER,
    NET_LOBBY_EXIT_OVER,
    NET_LOBBY_LINK_BAR,
    NET_LOBBY_LINK_KNOB,
    NET_LOBBY_IMAGE_SLOTS = 16,
};

struct NetLobbyState {
    i32 countdown;     // frames left; 0 = not counting
    i32 start;         // set when the countdown ran out
    i32 edit_request;  // the own line was clicked this frame
    i32 edit_x, edit_y, edit_slot;
    i32 frame;         // frames the screen has drawn
    i32 changed;       // a choice changed this frame: the others are told
    u32 tick_report_ms, probe_ms, address_ms;
    i32 probe_slot;    // the slot probed last
};
extern NetLobbyState net_lobby;

// The background of this machine's role and the buttons; freed when the
// lobby ends (with the camouflage list's arrows).
void net_load_lobby_images();
void net_free_lobby_images();

// 1 when every occupied slot's player says he is ready (or more).
i32 net_all_players_ready();
// Draws and handles one frame's lobby content: map list, rules, player lines,
// side buttons, camouflage choices and the address line. Once `start` is
// set, nothing more is chosen.
void net_draw_lobby_screen(i32 start);
// The link-speed widget with its top left corner at (x, y): the host chooses,
// everybody's cap follows the choice.
void net_draw_link_speed_setting(i32 x, i32 y);

// The lobby loop, a frame at a time: a fresh lobby (the link speed stays what
// the last one chose), then frames until one says the game starts or the
// player leaves (by Esc, or by the exit button: EXIT). The session may also
// go from under it (net_state off).
enum class NetLobbyOutcome { STAY, START, LEAVE, EXIT };
void net_begin_lobby();
NetLobbyOutcome net_run_lobby_frame();
