#include "net/chat.h"

i32 net_chat_open = 0;

void net_chat_input_line(i32, i32) {}  // stand-in: the line never opens.
void net_send_chat_line(const char*) {}  // stand-in: nothing is sent.
void net_send_chat_text(const char*, const char*, i32) {}  // stand-in: nothing is sent.
void net_receive_chat(const u8*, i32) {}  // stand-in: no line is shown.
void net_chat_add_line(const char*, i32, i32) {}  // stand-in: no line is kept.
void net_chat_forget_sender(i32) {}  // stand-in: no line is kept.
