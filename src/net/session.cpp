#include "net/session.h"

const u8* net_application_guid = nullptr;

void net_release() {}  // stand-in: there is no session to release.
void net_receive_player_table(const u8*, i32) {}  // stand-in: no player table is taken.
void net_receive_player_name(const u8*, i32) {}  // stand-in: no name is taken.
