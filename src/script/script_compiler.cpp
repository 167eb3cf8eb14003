#include "script/command_script.h"

// stand-in: the script is never marked compiled.
void scr_compile_object_script(i32) {}
