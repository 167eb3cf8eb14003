#pragma once
// The chat line of a network game: the ring of received lines, the entry
// line and its keys, the chat message (a line to everybody or to one
// player), taunts and radio messages typed as numbers, and the box the lobby
// and the mission loop draw it in.
#include <string>

#include "host/types.h"
#include "net/net_state.h"

// The ring of the last lines, newest at next - 1. A sender of 0 is nobody
// (a notice, or a player who has gone); a target of 0 is everybody.
constexpr i32 NET_CHAT_LINES = 32;
constexpr i32 NET_CHAT_LINE_SIZE = 256;
struct NetChatLineList {
    char text[NET_CHAT_LINES][NET_CHAT_LINE_SIZE];
    i32 sender_id[NET_CHAT_LINES];
    i32 target_id[NET_CHAT_LINES];
    i32 next;  // the line written next; wraps from the last to 0
};
extern NetChatLineList net_chat_line_list;

// The entry line is shown during play; keys go to it, not to the game.
extern i32 net_chat_open;
// A line arrived: the box is shown during play.
extern i32 net_chat_new_line;
// Set by the mission loop while a mission runs; 0 in the lobby.
extern i32 net_chat_in_game;

// What the player is typing, without the cursor. Breaks the wrapping put in
// are part of it; they are taken out again before the line is sent.
struct NetChatEntry {
    char text[NET_CHAT_LINE_SIZE];
    i32 length;
    i32 lines;  // how many lines it wraps into
};
extern NetChatEntry net_chat_entry;

// Each slot's name colour (red, green, blue as font colour scales).
extern i32 net_chat_name_colours[NET_MAX_PLAYERS][3];

// The chat message's payload: the line, ended within the field.
constexpr i32 NET_CHAT_TEXT_SIZE = 256;

// Where the box lies and how it wraps, in the lobby and over the game.
struct NetChatBox {
    i32 x, y, width, height;
    i32 lines;       // the entry and the ring lines drawn above it
    i32 wrap_width;  // characters
};
NetChatBox net_chat_box();

// Hosting or joining: an empty ring and entry, both flags down, the name
// colours of the four slots.
void net_chat_start();

// Per frame, many times a frame: with edit it takes keys, with draw it draws.
void net_chat_input_line(i32 draw, i32 edit);
// Sends "<own name> <text>" to everybody.
void net_send_chat_line(const char* text);
// Sends a line to the player `id`, or to the player called `name` when that
// is given and not empty, else to everybody. A number typed alone plays a
// taunt, "R" and a number a radio message, instead of showing a line here.
void net_send_chat_text(const char* text, const char* name, i32 id);
// A notice of the network's own ("has left the game.", "You are the new
// server.") put in the ring under a sender (0 none) and a target (0 all);
// the box opens to show it.
void net_chat_add_line(const char* text, i32 sender_id, i32 target_id);
// A player has gone: his lines keep their text but lose their sender.
void net_chat_forget_sender(i32 player_id);
// A chat line as the receive loop hands it over (the host has relayed it).
void net_receive_chat(const u8* message, i32 length);

// What a typed virtual key types, with or without Shift; 0 for a key that
// types nothing.
char net_chat_key_char(i32 vk, bool shift);
// The first `length` characters of the text (fewer when it ends sooner)
// broken into lines of at most `width` characters: at the last blank of a
// full line when it has one (the blank stays at the line's end), else at the
// width. The first line starts with `indent` columns taken. The number of
// lines goes to *lines when that is given.
std::string net_word_wrap(const char* text, i32 length, i32 width, i32 indent, i32* lines);
// The name part drawn before a ring line, as this machine sees it; empty for
// a line without a sender. Writes at most `size` bytes, the end included.
void net_chat_prefix(i32 sender_id, i32 target_id, char* out, i32 size);
