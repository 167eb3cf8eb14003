// The snow and jungle tilesets' resource files. The desert file holds only
// its scenery, as the demo mission copies it whole; these two are where the
// mission editor's palette shows the other kinds of resource: units drawn
// from direction pictures and sprites, 3D models (turning, one animated),
// camouflage slots and packages.
#include <string>

#include "demo.h"
#include "demo_files.h"

namespace {

// A package for the editor's package list; its units stand in the same file.
std::string package(const char* name, const char* cls, const char* short_name, const std::string& entries) {
    return std::string("PACKAGE_RESOURCE ") + name + " " + cls + "\nTERRAIN LAND\nDESC " + short_name +
           " group\nSHORTNAME " + short_name + "\n" + entries + "END_RESOURCE\n\n";
}

std::string snow() {
    return demo_tileset_resources("snow", "SnowRock", "snowrock") + demo_special_resources() +
           demo_carrier_resources() + "ENEMY_PACKAGES\n" +
           package("Gun_Line", "LAND", "Guns",
                   "ENTRY Light_Tank 1 PRIMARY GROUND ATTACK\nENTRY Field_Gun 2 PROTECTOR GROUND PROTECT\n"
                   "ENTRY Flak 1 FOLLOWER GROUND MOVE\n");
}

std::string jungle() {
    return demo_tileset_resources("jungle", "JunglePine", "pine") + demo_model_resources() +
           demo_source_model_resources() +
           package("Air_Wing", "AIR", "Jets",
                   "ENTRY Jet 1 PRIMARY PLANE ATTACK\nENTRY Jet 2 SUBORDINATE PLANE ATTACK\n");
}

} // namespace

int demo_write_editor_tilesets(const std::string& root) {
    const std::string maps = demo_make_folder(root, "data/maps");
    if (maps.empty()) return 0;
    return demo_write_text_file(maps + "/snow.res", snow()) &&
                   demo_write_text_file(maps + "/jungle.res", jungle())
               ? 1
               : 0;
}
