// The command-script compiler over arbitrary text: the bytes are compiled
// into a slot as a script file's lines would be, and the code must come out
// whole: one end word, instructions that walk to it, jumps that land inside.
#include <cstring>

#include "host/files.h"
#include "host/process.h"
#include "scratch_folder.h"
#include "script/script_compiler.h"
#include "script/script_slots.h"

namespace {

void check_code(const ScriptSlot& s) {
    if (!s.code || s.length < 1 || s.length > SCRIPT_CODE_WORDS || s.code[s.length - 1] != SOP_END) __builtin_trap();
    i32 at = 0;
    while (at < s.length - 1) {
        const i32 op = s.code[at];
        const i32 words = scr_opcode_words(op);
        if (words <= 0 || op == SOP_END) __builtin_trap();
        if ((op == SOP_GOTO || op == SOP_GOSUB) && (s.code[at + 1] < -1 || s.code[at + 1] >= s.length))
            __builtin_trap();
        at += words;
    }
    if (at != s.length - 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    // Popup pages and voices are looked for under the scratch folder.
    if (!fuzz_scratch::enter("data/mnc")) return 0;
    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    scr_free_all_scripts();
    try {
        scr_compile_text(0, reinterpret_cast<const char*>(data), static_cast<i32>(size), -1);
        check_code(script_slot_table[0]);
        scr_free_all_scripts();
    } catch (const fuzz_scratch::FatalExit&) {
        // The fatal path let go of every block: forget what pointed into them.
        host_files_close_all();
        std::memset(script_slot_table, 0, sizeof script_slot_table);
        std::memset(script_string_table, 0, sizeof script_string_table);
    }
    return 0;
}
