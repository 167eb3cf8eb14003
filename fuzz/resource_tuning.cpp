// The resource tuning reader over arbitrary bytes: they become the tuning
// file in a scratch folder and are applied to a few definitions and placed
// objects as a mission start applies them.
#include <cstring>

#include "host/files.h"
#include "scratch_folder.h"
#include "script/resource_tuning.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"

namespace {

i32 define(const char* name, i32 type) {
    const i32 i = resource_def_count++;
    ResourceDef& d = resource_def_table[i];
    std::memset(&d, 0, sizeof d);
    std::strncpy(d.name, name, DEF_NAME_SIZE - 1);
    d.graphic = GFX_IMAGE;
    d.type = type;
    d.building_list = -1;
    d.damage_link_count = 4;
    return i;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data/missions")) return 0;
    if (!fuzz_scratch::write_file("data/missions/resource.tun", data, size)) return 0;
    host_files_forget_listings();

    obj_reset_tables();
    obj_reset_spawn_state();
    std::memset(&resource_def_table[0], 0, sizeof(ResourceDef));
    resource_def_count = 1;
    const i32 tank = define("Tank", DEF_TYPE_LAND);
    const i32 depot = define("Depot", DEF_TYPE_BUILDING);
    obj_spawn(tank, 300, 300, 0, nullptr, 0, 2);
    obj_spawn(depot, 600, 300, 0, nullptr, 0, 2);

    trig_load_resource_tuning();

    for (i32 d = 1; d < resource_def_count; ++d)
        if (std::memchr(resource_def_table[d].counter_unit_name, 0, DEF_NAME_SIZE) == nullptr) __builtin_trap();
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (object_table[r].def > 0 && object_table[r].max_health < 0 && object_table[r].unit_health > 0)
            __builtin_trap();
    return 0;
}
