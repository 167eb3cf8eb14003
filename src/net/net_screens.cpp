#include "net/net_screens.h"

i32 net_start_host_or_join() { return 0; }  // stand-in: no session can be hosted or joined.
void net_free_deferred_messages() {}  // stand-in: nothing is ever queued.
void net_free_resend_list() {}  // stand-in: nothing is ever queued.
