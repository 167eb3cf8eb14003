#include "net/net_state.h"

#include "ai/orders.h"

void net_flush_object_events() {}  // stand-in: nothing is sent.
void net_queue_object_event(i32, i32, i32) {}  // stand-in: nothing is sent.

void net_send_object_created(i32, i32, i32, i32, i32, i32, i32) {}  // stand-in: nothing is sent.
void net_send_object_removed(i32) {}  // stand-in: nothing is sent.
void net_send_object_state(i32) {}  // stand-in: nothing is sent.
void net_send_object_mode(i32) {}  // stand-in: nothing is sent.
void net_send_object_counter(i32, i32) {}  // stand-in: nothing is sent.
void net_send_area_removal(i32, i32, i32, i32) {}  // stand-in: nothing is sent.
i32 net_send_rekey_object(i32, i32) { return 0; }  // stand-in: nothing is sent.
void net_do_nothing() {}

// stand-in: the message is counted but nothing goes out; the sender's own
// copy of the order runs here as every machine's will, through the received
// path.
void net_send_unit_order(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    ++net_messages_sent;
    OrderScope received(ORDER_FLAG_RECEIVED);
    ai_give_order_unqueued(row, x, y, target_row, code);
}

void net_send_weapon_fired(i32) {}  // stand-in: nothing is sent.
void net_send_aimed_fire(i32) {}  // stand-in: nothing is sent.
void net_send_damage_event(i32, i32, i32, i32, i32, i32, i32) {}  // stand-in: nothing is sent.
void net_send_attack_pair(i32, i32) {}  // stand-in: nothing is sent.
void net_send_path(const i32*, i32, i32) {}  // stand-in: nothing is sent.
