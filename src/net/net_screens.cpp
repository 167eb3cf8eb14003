#include "net/net_screens.h"

// Stand-in until the network screens and the transport are built: no
// session can be hosted or joined, and nothing is ever queued.

i32 net_start_host_or_join() { return 0; }
void net_free_deferred_messages() {}
void net_free_resend_list() {}
