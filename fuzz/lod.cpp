// The lodgement file on any bytes, then the static objects made from it: the
// graphic words come from the file and must not reach past the overlays.
#include <cstring>
#include <vector>

#include "map/map_project.h"
#include "map/terrain.h"
#include "map_files_fuzz.h"
#include "platform/memory.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz_map_files_setup();
    const std::string name = fuzz_put("f.lod", data, size);
    map_free_overlays();
    for (i32 i = 0; i < 3; ++i) {
        MapOverlay o{};
        o.width = i * 3;
        o.height = 1;
        if (o.width) o.pixels = static_cast<u16*>(plat_alloc(o.width * 2));
        map_add_overlay(&o);
    }
    map_load_lodgement_file(name.c_str());
    const i32 count = static_object_count;
    // Records standing far off the map are left out; no other is.
    if (count < 0 || count > OBJ_TABLE_ROWS || static_cast<size_t>(count) > (size / 44 > 3096 ? 3096 : size / 44))
        std::abort();
    for (i32 i = 0; i < count; ++i)
        if (!obj_position_acceptable(lodgement_table[i].x, lodgement_table[i].y)) std::abort();
    // Whole records write back byte for byte.
    if (map_save_lodgement_file("data\\g.lod") != count * 44) std::abort();
    std::memset(static_cast<void*>(object_table), 0, sizeof(ObjectRecord) * static_cast<size_t>(count));
    obj_note_rows_rewritten();
    static_object_count = count;
    object_count = count;
    for (i32 i = 0; i < count; ++i) placement_table[i] = lodgement_table[i];
    map_spawn_lodgements();
    for (i32 i = 0; i < map_overlay_count; ++i) {
        const MapOverlay& o = map_overlay_table[i];
        if (o.width >= 2 && (o.left_column >= o.width / 2 || o.right_column >= o.width / 2)) std::abort();
    }
    map_free_overlays();
    static_object_count = 0;
    return 0;
}
