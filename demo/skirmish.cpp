// The demo's skirmish map, "data\missions\miss50.mis": the demo map with two
// headquarters sites, one each side of the river, which the loader hands
// out to the two sides at random; each side's column waits away from both
// sites, the player's in the south and the computer's in the north. The
// headquarters here train units (the build list below), so the player
// deploys from his and the computer's scripts from its own.
//
// The mission has no scripted object of its own, so the loader gives the
// computer its four invisible script runners, whose scripts lie in
// "DATA\SBMS\SKIRMISH\MAIN\": they find the computer's headquarters and
// train from it, and now and then send what stands idle over to the
// attack. The attackers' script lies in the side's folder, "Standard" (and
// "seaoffa", which the folder rule picks when the computer's site lies
// near open water).
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "demo_files.h"

namespace {

// The two sites, west and east of the river; the demo mission marks the
// same two.
constexpr int WEST_X = 400, EAST_X = 4200, SITE_Y = 2560;

const char* const DESCRIPTION = "MISSION_DESC \"Twin Banks\" data\\missions\\miss50.tga\r\n";

// What the headquarters train, for the player's deploy panel and the
// computer's scripts alike. A block finds its list by name as it is read,
// so the list goes in before the headquarters.
const char* const HQ_BUILDS =
    "BUILD_LIST HQBuilds\n"
    "BUILDRESOURCE Infantry SPAWNED 100\n"
    "BUILDRESOURCE Engineers SPAWNED 150\n"
    "BUILDRESOURCE Tank SPAWNED 300\n"
    "END_RESOURCE\n\n";

// Object ids from 0x800500. Headings: 0 faces east, 2048 west.
const std::vector<DemoPlacement> placements = {
    {"HQ_Marker", WEST_X, SITE_Y, 0, 0, 0, "West HQ site", 0, 0, 0, 0},
    {"HQ_Marker", EAST_X, SITE_Y, 0, 0, 0, "East HQ site", 0, 0, 0, 0},
    {"Tank", 2600, 4500, 0, 0, 0, "Column 1", 1, 0x800501, 0, 0},
    {"Tank", 2600, 4650, 0, 0, 0, "Column 2", 1, 0x800502, 0, 0},
    {"Infantry", 2500, 4580, 0, 0, 0, "Column Rifles", 1, 0x800503, 0, 0},
    {"Tank", 2900, 820, 0, 2048, 0, "Red Column 1", 2, 0x800511, 0, 0},
    {"Tank", 3000, 900, 0, 2048, 0, "Red Column 2", 2, 0x800512, 0, 0},
    {"Infantry", 2800, 860, 0, 2048, 0, "Red Column Rifles", 2, 0x800513, 0, 0},
};

struct SkirmishScript {
    bool main;  // a script runner's, else an attacker's in the side's folder
    int number;
    const char* text;
};

// The computer's script runners (MAIN) and its attackers (the side's
// folder). Its headquarters stands at one of the two sites: the one with a
// side-2 object within 300 of it.
const SkirmishScript scripts[] = {
    {true, 1,
     "; The computer's headquarters, at whichever site it was given: tanks and\r\n"
     "; rifle squads for as long as the side can pay\r\n"
     "WAITFORTIME 40\r\n"
     "! find\r\n"
     "CLEARARESOURCEID 0\r\n"
     "CLEARARESOURCEID 1\r\n"
     "FINDARESOURCEID ALL 2 400 2560 300 0\r\n"
     "IF FOUND_RESOURCE THEN GOTO train\r\n"
     "FINDARESOURCEID ALL 2 4200 2560 300 0\r\n"
     "IF FOUND_RESOURCE THEN GOTO train\r\n"
     "WAITFORTIME 200\r\n"
     "GOTO find\r\n"
     "! train\r\n"
     "BUILD -1 0 -1 Tank\r\n"
     "WAITFORTIME 300\r\n"
     "BUILD -1 0 -1 Infantry\r\n"
     "WAITFORTIME 300\r\n"
     "GOTO train\r\n"},
    {true, 2,
     "; Now and then every ground unit that has not gone yet goes over to the\r\n"
     "; attack (the side's script 1); the id ring remembers who went\r\n"
     "WAITFORTIME 1200\r\n"
     "CLEARTARGETS 0\r\n"
     "! muster\r\n"
     "CLEARARESOURCEID 1\r\n"
     "FINDARESOURCEID ALLGROUND 2 -2 0 0 2\r\n"
     "IF NOT_TARGET THEN GOTO rest\r\n"
     "; the search put the unit in the ring; take it back out as the found id\r\n"
     "POP_ID 0\r\n"
     "PUSH_ID 0\r\n"
     "TURN_MISSION_ON RUN_GENC2 -1 1\r\n"
     "WAITFORTIME 10\r\n"
     "GOTO muster\r\n"
     "! rest\r\n"
     "WAITFORTIME 900\r\n"
     "GOTO muster\r\n"},
    {true, 3,
     "; On the harder levels the computer's supply grows now and then\r\n"
     "! pay\r\n"
     "WAITFORTIME 600\r\n"
     "IF SKIRMISH_DIFFICULTY 0 THEN GOTO pay\r\n"
     "SET_SUPPLY -2 50\r\n"
     "GOTO pay\r\n"},
    {true, 4,
     "; The fourth runner has nothing to do on this map\r\n"
     "NOOP\r\n"},
    {false, 1,
     "; An attacker: on to the player's headquarters (the site with a side-1\r\n"
     "; object within 300), fighting whatever comes within 1200 on the way\r\n"
     "IF IN_AREA 1 1 400 2560 300 THEN GOTO west\r\n"
     "! east\r\n"
     "SAD_UNIT -2 4200 2560\r\n"
     "WAITFORTIME 200\r\n"
     "CLEARARESOURCEID 1\r\n"
     "FINDARESOURCEID ALLGROUND 1 -2 0 1200 1\r\n"
     "IF NOT_TARGET THEN GOTO east\r\n"
     "ATKUNIT -2 -1\r\n"
     "WAITFORTIME 200\r\n"
     "GOTO east\r\n"
     "! west\r\n"
     "SAD_UNIT -2 400 2560\r\n"
     "WAITFORTIME 200\r\n"
     "CLEARARESOURCEID 1\r\n"
     "FINDARESOURCEID ALLGROUND 1 -2 0 1200 1\r\n"
     "IF NOT_TARGET THEN GOTO west\r\n"
     "ATKUNIT -2 -1\r\n"
     "WAITFORTIME 200\r\n"
     "GOTO west\r\n"},
};

// The map list's picture: both banks, the river and the sea, the two sites
// and where the columns wait.
bool write_picture(const std::string& path) {
    constexpr i32 W = 160, H = 140;
    DemoPicture c(W, H, img_pixel(22, 18, 11));
    for (i32 y = 0; y < H; ++y) {
        const i32 bend = static_cast<i32>(4.0 * std::sin(y / 15.0));
        c.rect(60 + bend, y, 8, 1, img_pixel(6, 12, 22));
    }
    c.rect(W - 9, 0, 9, H, img_pixel(4, 9, 20));
    c.rect(56, 68, 16, 4, img_pixel(14, 12, 9));
    for (const auto& [x, y] : {std::pair<i32, i32>{13, 70}, {134, 70}}) {
        c.rect(x - 6, y - 6, 12, 12, img_pixel(31, 26, 10));
        c.rect(x - 3, y - 3, 6, 6, img_pixel(24, 4, 4));
    }
    c.disc(83 - W / 2.0, 124 - H / 2.0, 4, img_pixel(8, 14, 28));
    c.disc(93 - W / 2.0, 24 - H / 2.0, 4, img_pixel(28, 8, 6));
    demo_stamp_centred(c, "TWIN BANKS", W / 2, 4, 1, img_pixel(31, 30, 20), img_pixel(1, 1, 2));
    return c.write(path);
}

// The generic resources with both headquarters given their build list.
std::string with_training_headquarters(std::string generic) {
    const size_t first = generic.find("UNIQUE_RESOURCE US_Headquarters\n");
    if (first == std::string::npos) return "";
    generic.insert(first, HQ_BUILDS);
    const std::string from = "DESC Headquarters\n", to = "DESC Headquarters\nBUILDING_LIST HQBuilds\n";
    i32 changed = 0;
    for (size_t at = generic.find(from); at != std::string::npos; at = generic.find(from, at + to.size())) {
        generic.replace(at, from.size(), to);
        ++changed;
    }
    return changed == 2 ? generic : "";
}

}  // namespace

int demo_write_skirmish(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/missions");
    const std::string generic = with_training_headquarters(demo_generic_resources(root));
    if (folder.empty() || generic.empty()) return 0;
    const std::string header = demo_mission_header(DESCRIPTION, "data\\maps\\demo.prj", 0);
    const std::string mission = demo_mission_file(header, generic, demo_mission_resources(), placements);
    if (!demo_write_text_file(folder + "/miss50.mis", mission) || !demo_write_text_file(folder + "/miss50.fis", header) ||
        !write_picture(folder + "/miss50.tga"))
        return 0;
    for (const SkirmishScript& s : scripts)
        for (const char* sub : {"main", "standard", "seaoffa"}) {
            if (s.main != (std::string(sub) == "main")) continue;
            const std::string dir = demo_make_folder(root, ("data/sbms/skirmish/" + std::string(sub)).c_str());
            char name[32];
            std::snprintf(name, sizeof name, "/cbms%04d.qws", s.number);
            if (dir.empty() || !demo_write_text_file(dir + name, s.text)) return 0;
        }
    return 1;
}
