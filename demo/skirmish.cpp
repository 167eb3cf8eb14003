// The demo's skirmish map, "data\missions\miss50.mis": the demo map with four
// headquarters sites, two each side of the river. A skirmish against the
// computer draws two of them at random for its two sides; a network game
// gives player n (0..3) site n, so two players meet across the river and a
// third and fourth take the north-west and south-east corners. Each side
// starts with its headquarters alone: which army a side fields is
// chosen in the set-up and the loader raises that army's headquarters, while
// a unit placed in the map would be the same army whichever the player
// picked. Each army's headquarters trains its own army's units (the build
// lists below), so the player deploys from his and the computer's scripts
// from its own.
//
// The mission has no scripted object of its own, so the loader gives the
// computer its four invisible script runners, whose scripts lie in
// "DATA\SBMS\SKIRMISH\MAIN\": the first trains from the computer's
// headquarters for as long as it stands, the second calls the column home
// and sends what gathers round the headquarters against the player in
// waves (larger on the harder levels), the third pays the harder levels a
// bonus, and the fourth sets what is out in the field on the nearest of the
// player's units. The attackers' script lies in the side's folder, "Standard" (and
// "seaoffa", which the folder rule picks when the computer's site lies near
// open water): on to the player's headquarters, wherever it stands, and once
// it is gone, after whatever the player has left.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "map/terrain.h"
#include "sim/objects.h"

namespace {

// The four sites in the order the loader numbers them: west and east of the
// river on the road, then the north-west and south-east corners. The demo
// mission marks the first two.
using Site = DemoSite;
const auto& SITES = demo_network_sites;
constexpr i32 SITE_COUNT = static_cast<i32>(sizeof SITES / sizeof SITES[0]);
// The demo map is 16 cells a side.
constexpr i32 MAP_SIDE = 16 * MAP_CELL_SIZE, MAP_MIDDLE = MAP_SIDE / 2;

// A headquarters stands on its site's point and covers 128 x 96, so nothing
// else stands within this half-width of the point: a count there asks whose
// headquarters it is.
constexpr i32 HQ_PROBE = 40;
// Round the computer's headquarters: where its trained units come out and its
// waves gather.
constexpr i32 HOME_RADIUS = 900;
// How near an attacker looks for something to fight at the player's base.
constexpr i32 FIGHT_RADIUS = 1200;
// Units in a wave on each difficulty (easy, medium, hard), and the most one
// wave takes along (the id ring remembers 16).
constexpr i32 WAVE_SIZE[3] = {4, 6, 8};
constexpr i32 WAVE_MAX = 14;
// Steps the headquarters waits after each unit it trains, and steps before
// the column is called home and the first wave may gather, by difficulty:
// on the easiest level the player has time to start his supply and train a
// force before anything comes over.
constexpr i32 TRAIN_WAIT[3] = {900, 250, 250};
constexpr i32 FIRST_WAVE_AFTER[3] = {4800, 60, 60};
constexpr i32 FIRST_HUNT_AFTER[3] = {4800, 80, 80};
const char* const LEVEL_LABELS[3] = {"easy", "medium", "hard"};

const char* const DESCRIPTION = "MISSION_DESC \"Twin Banks\" data\\missions\\miss50.tga\r\n";

// What each army's headquarters trains, for the player's deploy panel and
// the computer's scripts alike: the same three entries, each army's own
// rifles and tanks and the engineers both use. The units come out beside the
// headquarters rather than being flown in at the nearest corner of the map,
// which on this map may lie out at sea. A block finds its list by name as it
// is read, so the lists go in before the headquarters.
// The army numbers are the placements' (1 U.S., 2 I.L.A.).
struct ArmyBuilds {
    const char* headquarters;
    const char* list;
    i32 army;
};
const ArmyBuilds ARMY_BUILDS[] = {{"US_Headquarters", "US_HQBuilds", 1}, {"ILA_Headquarters", "ILA_HQBuilds", 2}};
struct Trained {
    const char* kind;
    i32 cost;
};
const Trained TRAINED[] = {{"Infantry", 100}, {"Engineers", 150}, {"Tank", 300}};

std::string build_lists() {
    std::string s;
    for (const ArmyBuilds& a : ARMY_BUILDS) {
        s += std::string("BUILD_LIST ") + a.list + "\n";
        for (const Trained& t : TRAINED)
            s += "BUILDRESOURCE " + demo_army_resource(t.kind, a.army) + " T_SPAWNED " + std::to_string(t.cost) + "\n";
        s += "END_RESOURCE\n\n";
    }
    return s;
}

// Where each site's supply depot stands: off the headquarters' side that
// faces away from the map's middle along y, clear of the gathering point.
constexpr i32 DEPOT_OFFSET_Y = 300;
i32 depot_y(const Site& s) { return s.y + (s.y < MAP_MIDDLE ? -DEPOT_OFFSET_Y : DEPOT_OFFSET_Y); }

// The headquarters is its side's supply source: its supply helicopter waits
// at the nearest depot, flies to the pad below the headquarters and brings
// each run's load home to the side's pool.
const char* const HQ_SUPPLY_LINE = "SUPPLYLINE 1 0 SupplyCopter SupplyCopter 0 110\n";

// Object ids from 0x800500. Headings: 0 faces east, 2048 west.
std::vector<DemoPlacement> placements() {
    std::vector<DemoPlacement> list;
    for (const Site& s : SITES) list.push_back({"HQ_Marker", s.x, s.y, 0, 0, 0, s.name, 0, 0, 0, 0});
    // A depot beside every site, nobody's: the headquarters that comes to
    // stand there keeps its supply helicopter at it (a source takes the
    // nearest depot of its own side or of nobody's).
    for (i32 k = 0; k < SITE_COUNT; ++k)
        list.push_back({"SupplyDepot", SITES[k].x, depot_y(SITES[k]), 0, 0, 0, "Site Depot", 0, 0x800520 + k, 0, 0});
    return list;
}

// Script text is built from the sites: words joined by blanks, a line ended
// as the scripts end them.
std::string word(i32 v) { return std::to_string(v); }
std::string word(const char* v) { return v; }
std::string word(const std::string& v) { return v; }
template <class... Words>
std::string line(const Words&... words) {
    std::string s;
    ((s += (s.empty() ? "" : " ") + word(words)), ...);
    return s + "\r\n";
}
std::string label(const char* name, i32 site) { return std::string(name) + word(site); }

// The lines that find the site of `side`'s headquarters and go on at
// label<site>; with none found they wait and look again.
std::string find_headquarters(i32 side, const char* at) {
    std::string s = line("! find");
    for (i32 k = 0; k < SITE_COUNT; ++k)
        s += line("IF IN_AREA", side, 1, SITES[k].x, SITES[k].y, HQ_PROBE, "THEN GOTO", label(at, k));
    return s + line("WAITFORTIME 200") + line("GOTO find");
}

// The wait before a script starts, by difficulty; it goes on at "find".
std::string opening(const i32 (&after)[3]) {
    std::string s;
    for (i32 level = 2; level >= 1; --level)
        s += line("IF SKIRMISH_DIFFICULTY", level, "THEN GOTO", std::string("open_") + LEVEL_LABELS[level]);
    for (i32 level = 0; level < 3; ++level) {
        if (level) s += line("!", std::string("open_") + LEVEL_LABELS[level]);
        s += line("WAITFORTIME", after[level]) + line("GOTO find");
    }
    return s;
}

// Runner 1: the headquarters trains tanks and rifle squads for as long as it
// stands; a build the side cannot pay for waits until it can.
std::string trainer_script() {
    std::string s =
        "; The computer's headquarters, at whichever site it was given: tanks and\r\n"
        "; rifle squads for as long as it stands and the side can pay\r\n"
        "WAITFORTIME 40\r\n";
    s += find_headquarters(SIDE_OTHER, "train");
    for (i32 k = 0; k < SITE_COUNT; ++k) {
        s += line("!", label("train", k));
        s += line("CLEARARESOURCEID 0");
        s += line("FINDARESOURCEID ALL", SIDE_OTHER, SITES[k].x, SITES[k].y, HQ_PROBE, 0);
        s += line("IF NOT_RESOURCE THEN GOTO gone");
        s += line("!", label("build", k));
        s += line("IF DESTROYED -1 THEN GOTO gone");
        // Only the entries of its own army's list are found; the other
        // army's name moves on at once.
        for (const char* kind : {"Tank", "Infantry"}) {
            for (const ArmyBuilds& a : ARMY_BUILDS) s += line("BUILD -1 0 -1", demo_army_resource(kind, a.army));
            s += line("GOSUB pause");
        }
        s += line("GOTO", label("build", k));
    }
    s += "; the pause after each unit, longer on the easiest level\r\n";
    s += line("! pause");
    for (i32 level = 2; level >= 1; --level)
        s += line("IF SKIRMISH_DIFFICULTY", level, "THEN GOTO", std::string("pause_") + LEVEL_LABELS[level]);
    for (i32 level = 0; level < 3; ++level) {
        if (level) s += line("!", std::string("pause_") + LEVEL_LABELS[level]);
        s += line("WAITFORTIME", TRAIN_WAIT[level]) + line("RETURN");
    }
    s += "; the headquarters is gone: nothing more is trained\r\n";
    return s + line("! gone") + line("WAITFORTIME 1000") + line("GOTO gone");
}

// Runner 2: the column comes home to the gathering point; then whenever
// enough stands round the headquarters for a wave, it goes over to the attack
// (the side's script 1). The id ring keeps one call from taking a unit twice.
std::string wave_script() {
    std::string s =
        "; The column comes home, then what gathers round the headquarters goes\r\n"
        "; against the player in waves, larger on the harder levels\r\n";
    s += opening(FIRST_WAVE_AFTER);
    s += find_headquarters(SIDE_OTHER, "home");
    const char* const* level_labels = LEVEL_LABELS;
    for (i32 k = 0; k < SITE_COUNT; ++k) {
        // The gathering point lies off the corner of the headquarters that
        // faces the middle of the map.
        const i32 gx = SITES[k].x + (SITES[k].x < MAP_MIDDLE ? 300 : -300);
        const i32 gy = SITES[k].y + (SITES[k].y < MAP_MIDDLE ? 200 : -200);
        s += line("!", label("home", k)) + line("CLEARTARGETS 0");
        s += line("!", label("call", k)) + line("CLEARARESOURCEID 1");
        s += line("FINDARESOURCEID ALLGROUND", SIDE_OTHER, SITES[k].x, SITES[k].y, 0, 2);
        s += line("IF NOT_TARGET THEN GOTO", label("gather", k));
        s += "; the search put the unit in the ring; take it back out as the found id\r\n";
        s += line("POP_ID 0") + line("PUSH_ID 0");
        s += line("MOVE_UNIT -1", gx, gy, 0);
        s += line("GOTO", label("call", k));

        s += line("!", label("gather", k)) + line("WAITFORTIME 300");
        for (i32 level = 2; level >= 1; --level)
            s += line("IF SKIRMISH_DIFFICULTY", level, "THEN GOTO", label(level_labels[level], k));
        for (i32 level = 0; level < 3; ++level) {
            if (level) s += line("!", label(level_labels[level], k));
            // The headquarters counts itself.
            s += line("IF IN_AREA", SIDE_OTHER, WAVE_SIZE[level] + 1, SITES[k].x, SITES[k].y, HOME_RADIUS,
                      "THEN GOTO", label("wave", k));
            s += line("GOTO", label("gather", k));
        }

        s += line("!", label("wave", k)) + line("CLEARTARGETS 0") + line("LOOPCOUNT 0");
        s += line("!", label("send", k)) + line("CLEARARESOURCEID 1");
        s += line("FINDARESOURCEID ALLGROUND", SIDE_OTHER, SITES[k].x, SITES[k].y, HOME_RADIUS, 2);
        s += line("IF NOT_TARGET THEN GOTO", label("rest", k));
        s += line("POP_ID 0") + line("PUSH_ID 0");
        s += line("TURN_MISSION_ON RUN_GENC2 -1 1") + line("LOOPCOUNT 1");
        s += line("IF LOOPCOUNT_GREATER", WAVE_MAX - 1, "THEN GOTO", label("rest", k));
        s += line("WAITFORTIME 10") + line("GOTO", label("send", k));
        s += line("!", label("rest", k)) + line("WAITFORTIME 900") + line("GOTO", label("gather", k));
    }
    return s;
}

// The attackers' script: on to the player's headquarters at whichever site it
// stands, taking on the player's units near it and, with none left there, the
// headquarters itself; with no headquarters left, after the nearest of the
// player's units the side can see, and with none in sight, a search in a
// random direction. The player is beaten once his headquarters and his last
// unit are gone, so both are hunted.
std::string attacker_script() {
    std::string s =
        "; An attacker: on to the player's headquarters, fighting what stands\r\n"
        "; near it, then the headquarters; then after whatever the player has left\r\n";
    s += line("! aim");
    for (i32 k = 0; k < SITE_COUNT; ++k)
        s += line("IF IN_AREA", SIDE_OWN, 1, SITES[k].x, SITES[k].y, HQ_PROBE, "THEN GOTO", label("base", k));
    s += line("GOTO hunt");
    for (i32 k = 0; k < SITE_COUNT; ++k) {
        s += line("!", label("base", k));
        s += line("SAD_UNIT -2", SITES[k].x, SITES[k].y) + line("WAITFORTIME 200");
        s += line("CLEARARESOURCEID 1");
        s += line("FINDARESOURCEID ALLGROUND", SIDE_OWN, -2, 0, FIGHT_RADIUS, 1);
        s += line("IF NOT_TARGET THEN GOTO", label("raze", k));
        s += line("ATKUNIT -2 -1") + line("WAITFORTIME 200") + line("GOTO aim");
        s += line("!", label("raze", k)) + line("CLEARARESOURCEID 1");
        s += line("FINDARESOURCEID ALL", SIDE_OWN, SITES[k].x, SITES[k].y, HQ_PROBE, 1);
        s += line("IF NOT_TARGET THEN GOTO hunt");
        s += line("ATKUNIT -2 -1") + line("WAITFORTIME 200") + line("GOTO aim");
    }
    s += line("! hunt") + line("CLEARARESOURCEID 1");
    s += line("FINDARESOURCEID ALLGROUND", SIDE_OWN, -2, 0, 0, 1);
    s += line("IF NOT_TARGET THEN GOTO roam");
    s += line("ATKUNIT -2 -1") + line("WAITFORTIME 300") + line("GOTO hunt");
    s += line("! roam") + line("RANDOM_SAD -2") + line("WAITFORTIME 400") + line("GOTO aim");
    return s;
}

const char* const SUPPLY_SCRIPT =
    "; On the harder levels the computer's supply grows now and then\r\n"
    "! pay\r\n"
    "WAITFORTIME 600\r\n"
    "IF SKIRMISH_DIFFICULTY 0 THEN GOTO pay\r\n"
    "SET_SUPPLY -2 50\r\n"
    "GOTO pay\r\n";
// Runner 4: the hunter. An attacker's own script sends it on to the player's
// base, and the order it gives takes the unit's attention from then on; so
// every so often the hunter goes through the computer's units that are out
// in the field, nearest the player's headquarters first, and sets each on the
// nearest of the player's units. It stops at the first that still stands at
// home, where the waves gather.
std::string hunter_script() {
    std::string s =
        "; Every so often what is out in the field goes for the nearest of the\r\n"
        "; player's units, those nearest the player's base first\r\n";
    s += opening(FIRST_HUNT_AFTER);
    s += find_headquarters(SIDE_OTHER, "own");
    for (i32 k = 0; k < SITE_COUNT; ++k) {
        s += line("!", label("own", k));
        for (i32 j = 0; j < SITE_COUNT; ++j)
            if (j != k)
                s += line("IF IN_AREA", SIDE_OWN, 1, SITES[j].x, SITES[j].y, HQ_PROBE, "THEN GOTO",
                          label("hunt", k * SITE_COUNT + j));
        // No headquarters of the player's left: from the middle of the map.
        s += line("GOTO", label("hunt", k * SITE_COUNT + k));
        for (i32 j = 0; j < SITE_COUNT; ++j) {
            const i32 n = k * SITE_COUNT + j;
            const i32 cx = j == k ? MAP_MIDDLE : SITES[j].x, cy = j == k ? MAP_MIDDLE : SITES[j].y;
            s += line("!", label("hunt", n)) + line("WAITFORTIME 300") + line("CLEARTARGETS 0") + line("LOOPCOUNT 0");
            s += line("!", label("next", n)) + line("CLEARARESOURCEID 1");
            s += line("FINDARESOURCEID ALLGROUND", SIDE_OTHER, cx, cy, 0, 2);
            s += line("IF NOT_TARGET THEN GOTO", label("own", k));
            s += line("POP_ID 0") + line("PUSH_ID 0") + line("LOOPCOUNT 1");
            s += line("IF LOOPCOUNT_GREATER", WAVE_MAX - 1, "THEN GOTO", label("own", k));
            s += line("IF UNIT_IN_AREA -1", SITES[k].x - HOME_RADIUS, SITES[k].y - HOME_RADIUS, SITES[k].x + HOME_RADIUS,
                      SITES[k].y + HOME_RADIUS, "THEN GOTO", label("own", k));
            s += line("CLEARARESOURCEID 1");
            s += line("FINDARESOURCEID ALLGROUND", SIDE_OWN, -3, 0, 0, 1);
            s += line("IF NOT_TARGET THEN GOTO", label("own", k));
            s += line("ATKUNIT -1 -1") + line("GOTO", label("next", n));
        }
    }
    return s;
}

// Each script with its file: the runners' four in MAIN, the attackers' in
// each side folder the demo fills.
std::vector<std::pair<std::string, std::string>> script_files() {
    std::vector<std::pair<std::string, std::string>> files = {
        {"main/cbms0001.qws", trainer_script()},
        {"main/cbms0002.qws", wave_script()},
        {"main/cbms0003.qws", SUPPLY_SCRIPT},
        {"main/cbms0004.qws", hunter_script()},
    };
    for (const char* folder : {"standard", "seaoffa"}) files.push_back({std::string(folder) + "/cbms0001.qws", attacker_script()});
    return files;
}

}  // namespace

bool demo_write_network_map_picture(const std::string& path, const char* title, const DemoMapColours& colours,
                                    const std::vector<DemoPlacement>& leads) {
    constexpr i32 W = 160, H = 140;
    DemoPicture c(W, H, colours.ground);
    for (i32 y = 0; y < H; ++y) {
        const i32 bend = static_cast<i32>(4.0 * std::sin(y / 15.0));
        c.rect(60 + bend, y, 8, 1, colours.river);
    }
    c.rect(W - 9, 0, 9, H, colours.sea);
    c.rect(56, 68, 16, 4, colours.bridge);
    for (const DemoSite& s : demo_network_sites) {
        const i32 x = s.x * W / MAP_SIDE, y = s.y * H / MAP_SIDE;
        c.rect(x - 6, y - 6, 12, 12, colours.site);
        c.rect(x - 3, y - 3, 6, 6, img_pixel(24, 4, 4));
    }
    // Where the columns wait: the player's blue, the other side's red.
    for (const DemoPlacement& p : leads)
        c.disc(p.x * W / static_cast<double>(MAP_SIDE) - W / 2.0, p.y * H / static_cast<double>(MAP_SIDE) - H / 2.0, 4,
               p.army == SIDE_OWN ? img_pixel(8, 14, 28) : img_pixel(28, 8, 6));
    demo_stamp_centred(c, title, W / 2, 4, 1, colours.title, img_pixel(1, 1, 2));
    return c.write(path);
}

namespace {

// The map list's picture: both banks, the river and the sea and the four
// sites.
bool write_picture(const std::string& path) {
    const DemoMapColours colours = {img_pixel(22, 18, 11), img_pixel(6, 12, 22), img_pixel(4, 9, 20),
                                    img_pixel(14, 12, 9), img_pixel(31, 26, 10), img_pixel(31, 30, 20)};
    return demo_write_network_map_picture(path, "TWIN BANKS", colours, {});
}

// The generic resources with each headquarters given its army's build list
// and the construction role: the headquarters is its player's producer, so
// the view opens on it, its panel is a producer's, and the game-end test
// counts it as long as it stands (on these maps a player starts with nothing
// else).
std::string with_training_headquarters(std::string generic) {
    const size_t first = generic.find("UNIQUE_RESOURCE US_Headquarters\n");
    if (first == std::string::npos) return "";
    generic.insert(first, build_lists());
    for (const ArmyBuilds& a : ARMY_BUILDS) {
        const std::string head = std::string("UNIQUE_RESOURCE ") + a.headquarters + "\n";
        const std::string from = "DESC Headquarters\n";
        const size_t block = generic.find(head);
        const size_t at = block == std::string::npos ? block : generic.find(from, block);
        if (at == std::string::npos || at > generic.find("END_RESOURCE", block)) return "";
        generic.replace(at, from.size(),
                        from + "BUILDING_LIST " + a.list + "\nPRIMARY_COMMAND BUILD\n" + HQ_SUPPLY_LINE);
    }
    return generic;
}

}  // namespace

const DemoSite demo_network_sites[DEMO_NETWORK_SITES] = {
    {400, 2560, "West HQ site"},
    {4200, 2560, "East HQ site"},
    {1200, 700, "North-west HQ site"},
    {3800, 4400, "South-east HQ site"},
};

std::string demo_network_resources(const std::string& root) {
    return with_training_headquarters(demo_generic_resources(root));
}

int demo_write_skirmish(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/missions");
    // What the sides train is each side's own, in the pattern its player
    // chose on the set-up screen.
    const std::string generic = demo_with_own_army_copies(demo_network_resources(root), {"Tank", "Infantry"});
    if (folder.empty() || generic.empty()) return 0;
    const std::string header = demo_mission_header(DESCRIPTION, "data\\maps\\demo.prj", 0);
    const std::string mission = demo_mission_file(header, generic, demo_mission_resources(), placements());
    // No triggers: the skirmish ends when a side is beaten. The file only
    // turns the fog of war on.
    const std::string triggers = "; Twin Banks: the scouts see what the fog hides\r\nFOWISON\r\n";
    if (!demo_write_text_file(folder + "/miss50.mis", mission) || !demo_write_text_file(folder + "/miss50.fis", header) ||
        !demo_write_text_file(folder + "/miss50.trg", triggers) || !write_picture(folder + "/miss50.tga"))
        return 0;
    for (const auto& [name, text] : script_files()) {
        const std::string dir = demo_make_folder(root, ("data/sbms/skirmish/" + name.substr(0, name.find('/'))).c_str());
        if (dir.empty() || !demo_write_text_file(dir + name.substr(name.find('/')), text)) return 0;
    }
    return 1;
}
