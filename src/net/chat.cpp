#include "net/chat.h"

// Stand-in until the chat line is written.

i32 net_chat_open = 0;

void net_chat_input_line(i32, i32) {}
void net_send_chat_line(const char*) {}
