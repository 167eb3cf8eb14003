#include "net/net_screens.h"

i32 net_start_host_or_join() { return 0; }  // stand-in: no session can be hosted or joined.
