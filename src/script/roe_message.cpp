#include "script/roe.h"

#include <cstring>

#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/sim_step.h"

namespace {

// The payload: the row count, the two supply values, then one value a row.
constexpr i32 AT_COUNT = NET_HEADER_SIZE;
constexpr i32 AT_SUPPLY_AMOUNT = NET_HEADER_SIZE + 4;
constexpr i32 AT_SUPPLY_DAMAGE = NET_HEADER_SIZE + 8;
constexpr i32 AT_VALUES = NET_HEADER_SIZE + 12;
// The header's payload word says 4 whatever the count; receivers go by the
// layout above, and every copy is sent 20 bytes longer than its values need.
constexpr i32 RULES_PAYLOAD_WORD = 4;
constexpr i32 RULES_LENGTH_BASE = 80;
static_assert(AT_VALUES + 4 * ROE_MAX_RULES <= NET_MESSAGE_BLOCK_SIZE, "every rule fits the message block");
static_assert(RULES_LENGTH_BASE + 4 * ROE_MAX_RULES <= NET_MESSAGE_BLOCK_SIZE, "the sent length fits the message block");

}  // namespace

void roe_send_rules() {
    if (net_state == NET_STATE_OFF) return;
    const i32 count = roe_rule_count;
    const i32 length = RULES_LENGTH_BASE + 4 * count;
    u8* block = net_message_block;
    std::memset(block, 0, static_cast<size_t>(length));
    net_begin_message(NET_MSG_RULES, RULES_PAYLOAD_WORD, simulation_tick);
    net_put_i32(block + AT_COUNT, count);
    net_put_i32(block + AT_SUPPLY_AMOUNT, roe_supply_amount);
    net_put_i32(block + AT_SUPPLY_DAMAGE, roe_supply_damage);
    for (i32 i = 0; i < count; ++i) net_put_i32(block + AT_VALUES + 4 * i, roe_table[i].value);
    net_assign_sequence_id(block);
    net_send_message(block, length);
}

// Only the host switches the rules, so a copy from anyone else is refused,
// and so is one whose count would run past the table or the bytes received.
// The supply values must be ones the host's panel can set: the supply code
// relies on their range.
i32 roe_receive_rules(const u8* message, i32 length, i32 sender_id) {
    if (!message || length < AT_VALUES) return 0;
    if (sender_id == 0 || sender_id != net_host_player_id) return 0;
    if (net_decode_header(message).type != NET_MSG_RULES) return 0;
    const i32 count = net_get_i32(message + AT_COUNT);
    if (count < 0 || count > ROE_MAX_RULES || count > (length - AT_VALUES) / 4) return 0;
    const i32 amount = net_get_i32(message + AT_SUPPLY_AMOUNT);
    const i32 damage = net_get_i32(message + AT_SUPPLY_DAMAGE);
    if (amount < 0 || amount > ROE_SUPPLY_AMOUNT_MAX || damage < 0 || damage > ROE_SUPPLY_DAMAGE_MAX) return 0;
    roe_rule_count = count;
    roe_supply_amount = amount;
    roe_supply_damage = damage;
    for (i32 i = 0; i < count; ++i) roe_table[i].value = net_get_i32(message + AT_VALUES + 4 * i);
    return 1;
}
