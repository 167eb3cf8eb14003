#include "script/roe.h"

void roe_send_rules() {}  // stand-in: nothing is sent.
i32 roe_receive_rules(const u8*, i32, i32) { return 0; }  // stand-in: every message is dropped.
