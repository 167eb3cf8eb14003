// The page language over arbitrary text: the bytes become a page file (and
// the text file it may name) in a scratch folder and are parsed as the page
// engine parses them, page changes and jumps included; the same bytes also
// go through the text markup on their own.
#include <cstdio>

#include "host/files.h"
#include "host/process.h"
#include "platform/memory.h"
#include "scratch_folder.h"
#include "shell/page_records.h"
#include "shell/pages.h"

namespace {

void check_tables() {
    if (page_element_count < 0 || page_element_count > PAGE_ELEMENT_MAX || page_link_count < 0 ||
        page_link_count > PAGE_LINK_MAX)
        __builtin_trap();
    for (i32 i = 0; i < page_element_count; ++i) {
        const PageElement& e = page_element_table[i];
        if (e.slide_count < 0 || e.slide_count > PAGE_SLIDE_MAX || e.first_link < 0 || e.link_count > PAGE_LINK_MAX)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data/mnc")) return 0;
    if (!fuzz_scratch::write_file("data/mnc/fuzz.pgs", data, size) || !fuzz_scratch::write_file("data/mnc/t.txt", data, size))
        return 0;

    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    try {
        PageElement scratch{};
        char* text = page_build_text(reinterpret_cast<const char*>(data), static_cast<i32>(size), &scratch, 0);
        plat_free_ptr(text);
        page_link_count = 0;

        page_reset_state();
        page_join(page_state.folder, PAGE_ROOT_FOLDER, "");
        page_join(page_state.current_page, PAGE_ROOT_FOLDER, "fuzz.pgs");
        if (page_open_current()) {
            // Each pass runs to a wait, a page change or the end; a page
            // change reopens the page now current, as the engine would.
            for (i32 pass = 0; pass < 32; ++pass) {
                if (page_parse_script() == 1) break;
                check_tables();
                if (page_state.page_change_pending) {
                    page_state.page_change_pending = 0;
                    if (!page_open_current()) break;
                }
                if (page_state.wait_kind == PAGE_WAIT_FOREVER && !page_state.jumping) break;
                page_state.wait_frames = 0;
                page_state.wait_kind = PAGE_WAIT_NONE;
            }
        }
        check_tables();
    } catch (const fuzz_scratch::FatalExit&) {
        host_files_close_all();
        page_state.file = nullptr;
    }
    page_close_file();
    page_reset_state();
    return 0;
}
