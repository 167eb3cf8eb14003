#pragma once
// The network screens the front end opens: host or join a session.
#include "host/types.h"

// Hosts when network_role is 1, joins otherwise. 1 when a game is to start,
// 0 when the screens were left or failed.
i32 net_start_host_or_join();
