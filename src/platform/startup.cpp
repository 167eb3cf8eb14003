// Placeholder until start-up lands.
#include "platform/startup.h"

#include <cstdarg>
#include <cstdio>

#include "host/process.h"

i32 plat_show_message(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    return 1;
}
i32 plat_ask_yes_no(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    return 0;
}
void plat_fatal(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    plat_shutdown_and_exit();
}
void plat_shutdown_and_exit() { host_exit(1); }
