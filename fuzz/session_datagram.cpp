// The session's datagrams on arbitrary bytes: a datagram is read only when it
// is whole, and what is read stays inside the bytes and the fields it fills.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/session_wire.h"

namespace {
bool terminated(const char* field) { return std::memchr(field, 0, HOST_SESSION_NAME_SIZE) != nullptr; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 70000) return 0;
    // An exact copy, so the reader cannot lean on bytes past the length.
    std::vector<u8> bytes(data, data + size);
    HostSessionDatagram d;
    if (!host_session_parse(bytes.data(), static_cast<i32>(size), &d)) return 0;

    if (d.kind < HOST_SESSION_KIND_SEARCH || d.kind > HOST_SESSION_KIND_DATA) __builtin_trap();
    if (!terminated(d.name)) __builtin_trap();
    if (d.entry_count < 0 || d.entry_count > HOST_SESSION_MAX_PLAYERS) __builtin_trap();
    for (i32 i = 0; i < d.entry_count; ++i) {
        if (!terminated(d.entries[i].name) || d.entries[i].id == 0) __builtin_trap();
        for (i32 j = 0; j < i; ++j)
            if (d.entries[j].id == d.entries[i].id) __builtin_trap();
    }
    if (d.kind == HOST_SESSION_KIND_DATA) {
        if (d.data != bytes.data() + HOST_SESSION_HEADER_SIZE) __builtin_trap();
        if (d.data_length < 1 || d.data_length > HOST_SESSION_MAX_MESSAGE ||
            static_cast<size_t>(d.data_length) + HOST_SESSION_HEADER_SIZE != size)
            __builtin_trap();
    } else if (d.data || d.data_length) {
        __builtin_trap();
    }
    if ((d.kind == HOST_SESSION_KIND_ANSWER || d.kind == HOST_SESSION_KIND_ACCEPT ||
         d.kind == HOST_SESSION_KIND_TABLE) &&
        (d.room < 1 || d.room > HOST_SESSION_MAX_PLAYERS || d.players < 0 || d.players > HOST_SESSION_MAX_PLAYERS))
        __builtin_trap();
    return 0;
}
