// The demo's second network map, "data\missions\miss52.mis" "Night Crossing":
// the demo map by night (maps\demonite.prj), on the same four headquarters
// sites as the skirmish map, so that the computer's skirmish scripts find
// their way on it too: players 1 and 2 face each other across the river on
// the road, a third and fourth take the north-west and south-east corners.
// As on the skirmish map, every side starts with its headquarters alone and
// trains its own army's units there: a unit placed in the map file would keep
// the kind it names whichever army its player takes.
//
// Its trigger file switches the fog of war on and gives the pause screen the
// objectives and the phase plan: a first phase that ends once a land unit
// stands on the bridge, then the fight for the far bank.
#include <cmath>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"

namespace {

const char* const DESCRIPTION = "MISSION_DESC \"Night Crossing\" data\\missions\\miss52.tga\r\n";

// The four headquarters sites.
std::vector<DemoPlacement> placements() {
    std::vector<DemoPlacement> list;
    for (const DemoSite& s : demo_network_sites) list.push_back({"HQ_Marker", s.x, s.y, 0, 0, 0, s.name, 0, 0, 0, 0});
    return list;
}

// The bridge carries the road over the river.
const char* const TRIGGERS =
    "; Night Crossing: a network map by night for two to four players\r\n"
    "FOWISON\r\n"
    "INITIAL_PHASE 1\r\n"
    "LAST_PHASE 2\r\n"
    "PHASE_NAME 1 \"Reach the bridge\"\r\n"
    "PHASE_TXT 1 \"Bring a land unit up to the bridge before\\nthe other side holds it.\"\r\n"
    "PHASE_NAME 2 \"Take the far bank\"\r\n"
    "PHASE_TXT 2 \"Cross over and destroy the other headquarters.\"\r\n"
    "OBJECTIVETEXT\r\n"
    "Destroy every other headquarters on the map.\r\n"
    "Keep your own headquarters standing.\r\n"
    "OBJECTIVETEXTEND\r\n"
    "; Phase 1 is done once a land unit stands on the bridge\r\n"
    "DOCTRINE_TRIGGER FRIENDLYFORCES 1 1850 2450 2050 2700 1 0 0 1\r\n";

// The map list's picture: the dark banks, the river and the sea, and the
// sites.
bool write_picture(const std::string& path) {
    const DemoMapColours colours = {img_pixel(4, 6, 9), img_pixel(2, 4, 12), img_pixel(1, 3, 10),
                                    img_pixel(9, 9, 8), img_pixel(20, 20, 12), img_pixel(24, 26, 31)};
    return demo_write_network_map_picture(path, "NIGHT CROSSING", colours, {});
}

}  // namespace

int demo_write_night_crossing(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/missions");
    // As on the skirmish map, each side's units in its player's pattern.
    const std::string generic = demo_with_own_army_copies(demo_network_resources(root), {"Tank", "Infantry"});
    if (folder.empty() || generic.empty()) return 0;
    const std::string header = demo_mission_header(DESCRIPTION, "data\\maps\\demonite.prj", 1);
    const std::string mission = demo_mission_file(header, generic, demo_mission_resources(), placements());
    return demo_write_text_file(folder + "/miss52.mis", mission) && demo_write_text_file(folder + "/miss52.fis", header) &&
                   demo_write_text_file(folder + "/miss52.trg", TRIGGERS) && write_picture(folder + "/miss52.tga")
               ? 1
               : 0;
}
