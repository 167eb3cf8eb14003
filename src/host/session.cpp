#include "host/session.h"

void host_session_set_local(const char*, i32) {}  // stand-in: there is no socket yet.
i32 host_session_start() { return HOST_SESSION_FAILED; }  // stand-in: there is no socket yet.
void host_session_stop() {}  // stand-in: there is no socket yet.
i32 host_session_started() { return 0; }  // stand-in: there is no socket yet.
void host_session_poll() {}  // stand-in: nothing arrives.
i32 host_session_search(const char*, const u8*) { return HOST_SESSION_NOT_OPEN; }  // stand-in: nothing is found.
void host_session_clear_found() {}  // stand-in: nothing is found.
i32 host_session_found_count() { return 0; }  // stand-in: nothing is found.
const HostSessionDesc* host_session_found(i32) { return nullptr; }  // stand-in: nothing is found.
i32 host_session_create(const HostSessionDesc&) { return HOST_SESSION_NOT_OPEN; }  // stand-in: no session.
i32 host_session_join(i32, u32) { return HOST_SESSION_NOT_OPEN; }  // stand-in: no session.
i32 host_session_set_desc(const HostSessionDesc&) { return HOST_SESSION_NOT_OPEN; }  // stand-in: no session.
const HostSessionDesc* host_session_desc() { return nullptr; }  // stand-in: no session.
void host_session_close() {}  // stand-in: no session.
i32 host_session_create_player(const char*, i32, u32) { return 0; }  // stand-in: no session.
void host_session_destroy_player(i32) {}  // stand-in: no session.
i32 host_session_server_player() { return 0; }  // stand-in: no session.
i32 host_session_players(i32*, char (*)[HOST_SESSION_NAME_SIZE], i32) { return 0; }  // stand-in: no session.
i32 host_session_player_address(i32, char* out, i32 size) {  // stand-in: no session.
    if (out && size > 0) out[0] = 0;
    return 0;
}
i32 host_session_send(i32, i32, const u8*, i32) { return HOST_SESSION_NOT_OPEN; }  // stand-in: no session.
i32 host_session_message_count() { return 0; }  // stand-in: nothing arrives.
i32 host_session_receive(i32* sender, u8*, i32) {  // stand-in: nothing arrives.
    if (sender) *sender = 0;
    return 0;
}
