#include "net/game_messages.h"

void net_execute_message() {}  // stand-in: no game message is applied yet.
void net_free_deferred_messages() {}  // stand-in: nothing is ever queued.
