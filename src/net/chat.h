#pragma once
// The chat line of a network game as the mission loop calls it.
#include "host/types.h"

// The entry line is shown during play; keys go to it, not to the game.
extern i32 net_chat_open;

// Per frame, many times a frame: with edit it takes keys, with draw it draws.
void net_chat_input_line(i32 draw, i32 edit);
// Sends "<own name> <text>" to everybody.
void net_send_chat_line(const char* text);
// Sends a line to the player `id`, or to the player called `name` when that
// is given and not empty, else to everybody.
void net_send_chat_text(const char* text, const char* name, i32 id);
// A notice of the network's own ("has left the game.", "You are the new
// server.") put in the ring under a sender (0 none) and a target (0 all).
void net_chat_add_line(const char* text, i32 sender_id, i32 target_id);
// A player has gone: his lines keep their text but lose their sender.
void net_chat_forget_sender(i32 player_id);
// A chat line as the receive loop hands it over (the host has relayed it).
void net_receive_chat(const u8* message, i32 length);
