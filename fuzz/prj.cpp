// The project reader on any text; the files it names are the small ones put
// beside it. What it read saves back as a project.
#include <cstring>

#include "map/map_project.h"
#include "map/terrain.h"
#include "map_files_fuzz.h"
#include "sim/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > (1u << 16)) return 0;
    fuzz_map_files_setup();
    static bool files = false;
    if (!files) {
        files = true;
        const u8 grid[] = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        fuzz_put("a.map", grid, sizeof grid);
        const u8 lod[44] = {1};
        fuzz_put("a.lod", lod, sizeof lod);
    }
    const std::string name = fuzz_put("f.prj", data, size);
    map_load_project(name.c_str());
    for (const auto& n : building_name_table)
        if (std::memchr(n, 0, BUILDING_NAME_SIZE) == nullptr) std::abort();
    map_save_project("data\\g.prj");
    map_reset_terrain_store();
    static_object_count = 0;
    return 0;
}
