#include "net/session.h"

const u8* net_application_guid = nullptr;

void net_release() {}  // stand-in: there is no session to release.
