// Placeholder until the network session lands.
#include "net/session.h"

const u8* net_application_guid = nullptr;

void net_release() {}
