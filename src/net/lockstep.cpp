#include "net/lockstep.h"

#include "net/net_state.h"

i32 net_tick_throttle = 0;
i32 net_winner_slot = 0;
i32 net_statistics_received[4] = {};
u32 net_last_heard_table[4] = {};
f32 net_link_rate_table[4] = {};
i32 net_drop_reason = NET_DROP_NORMAL;

void net_barrier(i32) {}  // stand-in: nobody else is waited for.
void net_find_slowest_machine() {}  // stand-in: there is no other machine.
void net_elect_fastest_host() {}  // stand-in: this machine stays the host.
void net_reset_player_timeouts() {}  // stand-in: there is no other player.
void net_send_game_won() {}  // stand-in: nothing is sent.
void net_send_statistics() {}  // stand-in: nothing is sent.
i32 net_wait_for_statistics() { return 1; }  // stand-in: there is no other player to wait for.

// stand-in: the player only leaves the slot empty.
void net_receive_leave(i32 slot) {
    if (slot < 0 || slot >= NET_MAX_PLAYERS) return;
    net_player_id_table[slot] = 0;
    net_player_table[slot] = NetPlayerRecord{};
}
// stand-in: the player only leaves the slot empty.
void net_drop_player(i32 slot) { net_receive_leave(slot); }
void net_receive_phase(i32, i32) {}  // stand-in: nobody waits at a barrier yet.
void net_receive_game_won(const u8*, i32) {}  // stand-in: nobody wins a network game yet.
void net_receive_link_probe(const u8*, i32) {}  // stand-in: links are not measured yet.
void net_receive_player_addresses(const u8*, i32) {}  // stand-in: the host never moves yet.
void net_receive_packet_budget(const u8*, i32) {}  // stand-in: the link tuning stays as it is.
void net_receive_statistics(const u8*, i32) {}  // stand-in: nobody's statistics are kept.
void net_check_player_timeouts_quiet() {}  // stand-in: nobody times out in the lobby.
void net_send_link_probe(i32, i32) {}  // stand-in: links are not measured yet.
void net_send_player_addresses() {}  // stand-in: the addresses stay with the host.
