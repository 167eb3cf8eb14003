// The mission editor's reader of a tileset's resource file over arbitrary
// text: the bytes become the desert tileset's file in a scratch folder that
// also holds a picture and a sprite for the graphic lines to name.
#include <cstring>
#include <vector>

#include "host/dialog.h"
#include "host/files.h"
#include "host/process.h"
#include "map/editor_state.h"
#include "media/image.h"
#include "media/sprite_writer.h"
#include "render3d/model.h"
#include "scratch_folder.h"
#include "tools/editor_resources.h"
#include "ui/package_table.h"

namespace {

bool write_art() {
    std::error_code ec;
    std::filesystem::create_directories("data/art", ec);
    if (ec) return false;
    std::vector<u16> pixels(8 * 4, 0x1234);
    if (img_write_tga("data/art/a.tga", pixels.data(), 8, 4) != 1) return false;
    const SpriteFrameSource frames[2] = {{8, 4, pixels.data(), nullptr, 0, nullptr, nullptr},
                                         {8, 4, pixels.data(), nullptr, 0, nullptr, nullptr}};
    return img_write_sprite_file("data/art/s.spr", SPRITE_FILE_PLAIN, frames, 2) == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static bool art = false;
    if (!fuzz_scratch::enter("data/maps")) return 0;
    if (!art && !(art = write_art())) return 0;
    if (!fuzz_scratch::write_file("data/maps/desert.res", data, size)) return 0;
    host_dialog_force_headless(true);
    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    mission_editor_active = 1;
    ed_tileset = 1;
    try {
        ed_load_global_resources();
    } catch (const fuzz_scratch::FatalExit&) {
        // The shutdown freed every block: what pointed into them is dropped.
        host_files_close_all();
        editor_global_resource_table = nullptr;
        editor_global_resource_info = nullptr;
        editor_global_resource_count = 0;
        for (Package& p : package_table)
            p = Package{};
        package_count = PACKAGE_RESERVED;
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
    }
    if (editor_global_resource_count < 0 || editor_global_resource_count > ED_GLOBAL_RESOURCE_MAX)
        __builtin_trap();
    if (package_count < 0 || package_count > PACKAGE_MAX) __builtin_trap();
    for (const Package& p : package_table)
        if (p.entry_count < 0 || p.entry_count > PACKAGE_ENTRY_MAX) __builtin_trap();
    ed_free_global_resources();
    hud_reset_package_tables();
    mdl_free_all();
    host_dialog_reset();
    mission_editor_active = 0;
    return 0;
}
