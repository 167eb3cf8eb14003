#pragma once
// Process exit. The game leaves only through here so that tests can catch the
// exit instead of losing the test process.

// Ends the process with the given code (or calls the test hook).
[[noreturn]] void host_exit(int code);

// A hook that replaces the real exit; it must not return (tests throw from it).
using HostExitHook = void (*)(int code);
void host_process_set_exit_hook(HostExitHook hook);
