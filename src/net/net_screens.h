#pragma once
// The network screens the front end opens: host or join a session.
#include "host/types.h"

// Hosts when network_role is 1, joins otherwise. 1 when a game is to start,
// 0 when the screens were left or failed.
i32 net_start_host_or_join();
// The two flows behind it; each returns 1 when a game starts, 0 otherwise.
i32 net_host_game();
i32 net_join_game();
// The list of the sessions found; the chosen index, or the count of
// sessions found when none was chosen.
i32 net_choose_session();

// The address prompt's text and where it stands.
constexpr const char NET_ADDRESS_PROMPT[] =
    "Type in the host's IP address\nor press return to automatically\nsearch your local network.";
constexpr i32 NET_ADDRESS_TEXT_Y = 232;  // the first line's baseline
constexpr i32 NET_ADDRESS_TEXT_GAP = 4;  // at least this far above the frame
constexpr i32 NET_ADDRESS_FRAME_X = 380, NET_ADDRESS_FRAME_Y = 271;
constexpr i32 NET_ADDRESS_FRAME_W = 294, NET_ADDRESS_FRAME_H = 20;
constexpr i32 NET_ADDRESS_ENTRY_X = 384, NET_ADDRESS_ENTRY_Y = 285;
constexpr i32 NET_ADDRESS_ENTRY_W = 130, NET_ADDRESS_ENTRY_H = 16;
constexpr i32 NET_ADDRESS_ENTRY_SIZE = 32;
// Shows the prompt, alone on a blank screen, and takes a typed address into
// net_host_address; an empty entry keeps what is there.
void net_prompt_for_address();
// Set once the player has typed an address: the prompt comes back next time.
extern i32 net_address_typed;

// The session list's rows: one per session from (344, 184), 32 apart.
constexpr i32 NET_SESSION_ROW_X = 344, NET_SESSION_ROW_RIGHT = 692;
constexpr i32 NET_SESSION_ROW_Y = 184, NET_SESSION_ROW_STEP = 32, NET_SESSION_ROW_H = 24;
constexpr i32 NET_SESSION_TEXT_X = 392;
// Draws one frame of the list (the rows of the sessions found and the exit
// row, the one under the mouse lit); the row the mouse is over, or -1.
i32 net_draw_session_list();

// The session as others find it, named after its host.
void net_rename_session(const char* host_name);

// Logins wait this many passes for the host's table before asking.
constexpr i32 NET_LOGIN_PASSES = 120;

// What the network screens need of the menus above them, installed at
// start-up: the yes/no question, the one-line entry, the settings' player
// name and their saving, the settings screen and the menu music. While a
// hook is null the host's message box asks, nothing is typed, the name is
// empty, nothing is saved, no settings open and no music plays. `frame` runs
// once each frame the screens wait (tests drive their peers from it).
struct NetScreenHooks {
    i32 (*ask_yes_no)(const char* question);
    char* (*edit_text_line)(i32 x, i32 y, i32 width, i32 height, char* text, i32 size);
    char* (*player_name)(i32* size);
    void (*save_settings)();
    void (*frame)();
    void (*settings_screen)();
    void (*menu_music)();
};
extern NetScreenHooks net_screen_hooks;
