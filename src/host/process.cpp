#include "host/process.h"

#include <cstdio>
#include <cstdlib>

namespace {
HostExitHook exit_hook = nullptr;
}

void host_process_set_exit_hook(HostExitHook hook) { exit_hook = hook; }

void host_exit(int code) {
    if (exit_hook) {
        exit_hook(code);
        // A hook that returns would let the caller run on after a shutdown.
        std::abort();
    }
    std::fflush(nullptr);
    std::_Exit(code);
}
