#pragma once
// Carrying out received game messages: who may send which message, the
// handlers, and the queue of messages that came before their tick or before
// the object they name.
#include "host/types.h"

// A game message ahead of its tick waits however long it takes; one that
// names an object not made yet is tried once a frame, this many times.
constexpr i32 NET_DEFERRED_TRIES = 10;
// Game messages take effect ahead of their tick until the mission has run
// this many steps (the lobby and the start barriers count ticks of their own).
constexpr i32 NET_DEFER_FROM_TICK = 5;

// Set while the queue is replayed: the host relays nothing it already relayed.
extern i32 net_replaying_deferred;

// Keeps a copy of the message (its total_length bytes) for the next replay;
// nothing when the length is outside a message block or the try count is
// spent past any use.
void net_defer_message(const u8* message);
// The queue is replayed by net_run_local_command_queue (net_state.h): every
// kept message once more through net_execute_message, which may keep it again.
// Messages waiting in the queue.
i32 net_deferred_message_count();

// 1 when the origin may send this game message at all: a known player, the
// host for the host's messages, a client only for its own objects, lengths
// and counts within the message. The same answer on every machine.
i32 net_game_message_allowed(const u8* message);

// Told once of every game message this machine carries out (its type's
// handler ran to the end here), with who built it, its reliable sequence id
// (0 for an unreliable one) and its type; never of a message refused, one
// still waiting for its tick or its object, or a duplicate the transport
// caught. Null: nobody is told. The test programs journal through it.
using NetExecutionObserver = void (*)(i32 origin, i32 sequence, i32 type);
extern NetExecutionObserver net_execution_observer;
// Told once of every game message this machine builds and sends, as the
// sender hands it on (resends and relays are not new messages).
extern NetExecutionObserver net_sent_observer;

// Applies a damage message's payload to the unit of its row.
void net_apply_damage_message(const u8* message, i32 row);
