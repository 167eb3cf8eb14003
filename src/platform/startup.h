#pragma once
// Start-up, the command line, the message boxes, fatal errors and the one
// orderly shutdown.
#include "host/types.h"

// Shows a printf-style message (translated) in an OK box; returns the box result.
i32 plat_show_message(const char* format, ...);
// Yes/No box with No as default; 1 when the user chose Yes.
i32 plat_ask_yes_no(const char* text);
// Shows the text and shuts down; never returns.
[[noreturn]] void plat_fatal(const char* text);
// The orderly shutdown; ends the process with exit code 1.
[[noreturn]] void plat_shutdown_and_exit();
