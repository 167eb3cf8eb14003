// The rules message on arbitrary bytes, as the host's copy reaches a client:
// whatever it holds, the table keeps its size and the supply values their
// range, and a refused copy changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/net_state.h"
#include "script/roe.h"

namespace {
constexpr i32 HOST_ID = 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    roe_reset_defaults();
    net_state = NET_STATE_CLIENT;
    net_local_player_id = 2;
    net_host_player_id = HOST_ID;
    // An exact copy, so the reader cannot lean on bytes past the length.
    std::vector<u8> message(data, data + size);
    RoeEntry before[ROE_MAX_RULES];
    std::memcpy(before, roe_table, sizeof before);

    const i32 taken = roe_receive_rules(message.data(), static_cast<i32>(size), HOST_ID);

    if (roe_rule_count < 0 || roe_rule_count > ROE_MAX_RULES) __builtin_trap();
    if (roe_supply_amount < 0 || roe_supply_amount > ROE_SUPPLY_AMOUNT_MAX) __builtin_trap();
    if (roe_supply_damage < 0 || roe_supply_damage > ROE_SUPPLY_DAMAGE_MAX) __builtin_trap();
    if (!taken && (roe_rule_count != ROE_DEFAULT_RULES || std::memcmp(before, roe_table, sizeof before) != 0))
        __builtin_trap();
    // Names and labels never come from the wire.
    for (i32 i = 0; i < ROE_DEFAULT_RULES; ++i)
        if (std::strcmp(before[i].name, roe_table[i].name) != 0) __builtin_trap();
    return 0;
}
