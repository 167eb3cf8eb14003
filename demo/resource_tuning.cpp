// data\missions\resource.tun: the demo's balance tuning. The tanks get a
// thicker hull and the barracks walls that take a few shells, over what the
// resource files give them; every other value of a record repeats the
// resource file's, since a record replaces all the fields it holds.
#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "script/resource_tuning.h"

namespace {

TuningRecord named(const char* name) {
    TuningRecord r{};
    std::strncpy(r.name, name, TUNING_NAME_SIZE - 1);
    for (i32& s : r.shot_count) s = 1;
    return r;
}

// "Tank" in global.res: ORDNANCE TankShell 41 20 0 700 100 3 and
// TankShell 20 10 0 600 100 4, SHOTCOUNT 0 0 0 1 1, ARMOR 2; SHIELD 30 there.
TuningRecord tank(const char* name) {
    TuningRecord r = named(name);
    r.shield[0] = 40;
    r.ordnance_first[3] = 41;
    r.ordnance_second[3] = 20;
    r.ordnance_fourth[3] = 700;
    r.ordnance_first[4] = 20;
    r.ordnance_second[4] = 10;
    r.ordnance_fourth[4] = 600;
    r.shot_count[0] = r.shot_count[1] = r.shot_count[2] = 0;
    r.armor_class = 2;
    return r;
}

// "Barracks": ARMOR 5, unarmed; no SHIELD there.
TuningRecord barracks() {
    TuningRecord r = named("Barracks");
    r.shield[0] = 20;
    r.armor_class = 5;
    return r;
}

}  // namespace

int demo_write_resource_tuning(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/missions");
    if (folder.empty()) return 0;
    std::vector<u8> bytes;
    // The I.L.A.'s tank is the same machine in its own colours.
    for (const TuningRecord& r : {tank("Tank"), barracks(), tank("ILA_Tank")}) {
        u8 record[TUNING_RECORD_SIZE] = {};
        trig_encode_tuning_record(r, record);
        bytes.insert(bytes.end(), record, record + TUNING_RECORD_SIZE);
    }
    return demo_write_file(folder + "/resource.tun", bytes) ? 1 : 0;
}
