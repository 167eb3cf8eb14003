#pragma once
// The game messages: what one machine tells the others of the world, and how
// a received one is carried out.
#include "host/types.h"

// Carries out the game message held in net_message_block (received, or
// replayed from the queue of messages that came ahead of their tick).
void net_execute_message();
// The queue of messages received ahead of their tick (or before the object
// they name): emptied at session start, mission end and shutdown.
void net_free_deferred_messages();
