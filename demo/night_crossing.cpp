// The demo's second network map, "data\missions\miss52.mis" "Night Crossing":
// the demo map by night (maps\demonite.prj), on the same four headquarters
// sites as the skirmish map, so that the computer's skirmish scripts find
// their way on it too: players 1 and 2 face each other across the river on
// the road, a third and fourth take the north-west and south-east corners.
// An armed column of each side waits away from every site, the first side's
// north of the road on the west bank, the second's south of it on the east;
// the headquarters train as on the skirmish map.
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

// Object ids from 0x800520. Headings: 0 faces east, 2048 west.
std::vector<DemoPlacement> placements() {
    std::vector<DemoPlacement> list;
    for (const DemoSite& s : demo_network_sites) list.push_back({"HQ_Marker", s.x, s.y, 0, 0, 0, s.name, 0, 0, 0, 0});
    const DemoPlacement columns[] = {
        {"Tank", 1000, 1700, 0, 0, 0, "Blue Column 1", 1, 0x800521, 0, 0},
        {"Tank", 1000, 1850, 0, 0, 0, "Blue Column 2", 1, 0x800522, 0, 0},
        {"Infantry", 880, 1780, 0, 0, 0, "Blue Rifles", 1, 0x800523, 0, 0},
        {"Tank", 3000, 3400, 0, 2048, 0, "Red Column 1", 2, 0x800531, 0, 0},
        {"Tank", 3000, 3550, 0, 2048, 0, "Red Column 2", 2, 0x800532, 0, 0},
        {"Infantry", 3120, 3480, 0, 2048, 0, "Red Rifles", 2, 0x800533, 0, 0},
    };
    list.insert(list.end(), std::begin(columns), std::end(columns));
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

// The map list's picture: the dark banks, the river and the sea, the sites
// and the two columns.
bool write_picture(const std::string& path) {
    std::vector<DemoPlacement> leads;
    for (const DemoPlacement& p : placements())
        if (p.army != 0 && std::string(p.resource) == "Tank" && std::string(p.group).back() == '1') leads.push_back(p);
    const DemoMapColours colours = {img_pixel(4, 6, 9), img_pixel(2, 4, 12), img_pixel(1, 3, 10),
                                    img_pixel(9, 9, 8), img_pixel(20, 20, 12), img_pixel(24, 26, 31)};
    return demo_write_network_map_picture(path, "NIGHT CROSSING", colours, leads);
}

}  // namespace

int demo_write_night_crossing(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/missions");
    const std::string generic = demo_network_resources(root);
    if (folder.empty() || generic.empty()) return 0;
    const std::string header = demo_mission_header(DESCRIPTION, "data\\maps\\demonite.prj", 1);
    const std::string mission = demo_mission_file(header, generic, demo_mission_resources(), placements());
    return demo_write_text_file(folder + "/miss52.mis", mission) && demo_write_text_file(folder + "/miss52.fis", header) &&
                   demo_write_text_file(folder + "/miss52.trg", TRIGGERS) && write_picture(folder + "/miss52.tga")
               ? 1
               : 0;
}
