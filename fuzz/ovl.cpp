// Overlay file reader: any bytes load as whole overlays or are refused, and
// what loaded can be written back.
#include "map_files_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_map_files_setup();
    fuzz_map_files_reset();
    map_load_overlay_file(fuzz_put("maps\\f.ovl", data, size).c_str());
    for (i32 i = 0; i < map_overlay_count; ++i) {
        const MapOverlay& o = map_overlay_table[i];
        if (o.pixels) {
            volatile u16 last = o.pixels[static_cast<i64>(o.width) * o.height - 1];
            (void)last;
        }
    }
    map_save_overlay_file("data\\maps\\out.ovl");
    map_free_overlays();
    return 0;
}
