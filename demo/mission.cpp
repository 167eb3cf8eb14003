// The demo mission, "data\missions\miss01.mis" with its header twin ".fis"
// and its trigger file ".trg": both armies on the demo map, the US west of
// the river and the I.L.A. east of it, each with a headquarters marker, a
// barracks and a supply dump; a package leader, a transport with a squad
// aboard, and a barracks of the mission's own with a build list; in the
// south, two armour troops facing each other; in the north, units to show
// how they move (see movement_placements); in the south-west, the 3D models;
// north of the US base an airfield (airfield_placements); units that fight
// on their own, and the jammer and drones (engage_placements). The transport's
// squad gets out at the start.
//
// Like every mission the editor writes, the file carries the resource blocks
// it uses: the global and desert resource files are copied in first, as the
// resources step wrote them.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ai/state_codes.h"
#include "demo.h"
#include "demo_files.h"
#include "sim/command_classes.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const DESCRIPTION = "MISSION_DESC \"River Crossing: hold the bridge and clear the east bank\"\r\n";

// What this mission adds to the tileset's resources: the headquarters
// marker, a barracks that trains infantry (and draws more power than the
// side makes without a headquarters), and a reconnaissance package.
const char* const MISSION_RESOURCES =
    "UNIQUE_RESOURCE HQ_Marker\r\nLINKEDRESOURCE Dummy\r\nTYPE GENERIC\r\nARMOR 128\r\nEND_RESOURCE\r\n\r\n"
    "UNIQUE_RESOURCE Field_Barracks\r\nLINKEDRESOURCE Barracks\r\nDESC Field_Barracks\r\nFUELBURN -3 0\r\n"
    "BUILDING_LIST BarracksBuilds\r\nEND_RESOURCE\r\n\r\n"
    "PACKAGE_RESOURCE Recon_Team LAND\r\n"
    "TERRAIN LAND\r\n"
    "DESC \"Recon team:\\na tank with a rifle squad\"\r\n"
    "SHORTNAME \"Recon\"\r\n"
    "ICON data\\models\\bigicons\\recon.tga\r\n"
    "ENTRY Tank 1 PRIMARY GROUND ATTACK\r\n"
    "ENTRY Infantry 2 PROTECTOR GROUND PROTECT\r\n"
    "END_RESOURCE\r\n\r\n";

using Placement = DemoPlacement;

// Object ids run from 0x800001 as the game's own do. The transport (id
// 0x800006) carries the squad placed after it. Headings: 0 faces east,
// 2048 west.
const Placement placements[] = {
    // The HQ sites mark places, not forces: they belong to neither side, so
    // a side whose units are all gone has nothing left for the triggers.
    {"HQ_Marker", 400, 2560, 0, 0, 0, "US HQ site", 0, 0, 0, 0},
    {"HQ_Marker", 4200, 2560, 0, 0, 0, "ILA HQ site", 0, 0, 0, 0},
    {"Tank", 900, 2300, 0, 0, 0, "Alpha 1", 1, 0x800001, 4, 0},
    {"Tank", 1000, 2450, 0, 0, 0, "Alpha 2", 1, 0x800002, 0, 0},
    {"Infantry", 800, 2500, 0, 0, 0, "Rifles", 1, 0x800003, 0, 0},
    {"Engineers", 600, 2400, 0, 0, 0, "Sappers", 1, 0x800004, 0, 0, "None", 0, 0, CMD_BUILDER},
    {"SupplyTruck", 700, 2650, 0, 0, 0, "Supply", 1, 0x800005, 0, 0},
    {"Transport", 900, 2750, 0, 0, 0, "Lift", 1, 0x800006, 0, 0, "None", 0, 0, CMD_TRANSPORT},
    {"Infantry", 900, 2750, 0, 0, STATE_MOVE_FROM_PARENT, "Riders", 1, 0x800007, 0, 0x800006},
    {"Helicopter", 500, 2000, 0, 0, 0, "Hawk", 1, 0x800008, 0, 0},
    {"Field_Barracks", 600, 2850, 0, 0, 0, "West Barracks", 1, 0x800009, 0, 0},
    {"SupplyDump", 400, 2200, 0, 0, 0, "West Dump", 1, 0x80000A, 0, 0},
    {"Tank", 3300, 2300, 0, 2048, 0, "Red 1", 2, 0x80000B, 0, 0},
    {"Tank", 3400, 2500, 0, 2048, 0, "Red 2", 2, 0x80000C, 0, 0},
    {"Infantry", 3200, 2650, 0, 2048, 0, "Red Rifles", 2, 0x80000D, 0, 0},
    {"Infantry", 3250, 2700, 0, 2048, 0, "Red Guards", 2, 0x80000E, 0, 0},
    {"Plane", 3800, 1500, 0, 2048, 0, "Kestrel", 2, 0x80000F, 0, 0},
    {"Boat", 4700, 2000, 0, 2048, 0, "Gull", 2, 0x800010, 0, 0},
    {"Barracks", 3600, 2850, 0, 2048, 0, "East Barracks", 2, 0x800011, 0, 0},
    {"SupplyDump", 4000, 2300, 0, 2048, 0, "East Dump", 2, 0x800012, 0, 0},
    // The southern front, well away from both bases: a US armour troop and
    // an I.L.A. one face each other 600 apart, inside the tanks' sight and
    // reach, each tank holding its ground and firing on what comes in reach.
    {"Tank", 2700, 4500, 0, 0, STATE_WAIT_AND_DEFEND, "Bravo 1", 1, 0x800030, 0, 0},
    {"Tank", 2700, 4650, 0, 0, STATE_WAIT_AND_DEFEND, "Bravo 2", 1, 0x800031, 0, 0},
    {"Tank", 2700, 4800, 0, 0, STATE_WAIT_AND_DEFEND, "Bravo 3", 1, 0x800032, 0, 0},
    {"Tank", 3300, 4500, 0, 2048, STATE_WAIT_AND_DEFEND, "Red Armour 1", 2, 0x800033, 0, 0},
    {"Tank", 3300, 4650, 0, 2048, STATE_WAIT_AND_DEFEND, "Red Armour 2", 2, 0x800034, 0, 0},
    {"Tank", 3300, 4800, 0, 2048, STATE_WAIT_AND_DEFEND, "Red Armour 3", 2, 0x800035, 0, 0},
    // Behind the US troop a wreck's smoke stack puffs on its own.
    {"SmokeStack", 2400, 4650, 0, 0, STATE_SPAWN_PARTICLES, "Smoke Stack", 3, 0, 0, 0, "SmokeStack"},
};

// The north of the map, away from both bases, shows how units move. All are
// the player's, to be sent about: a boat north of the reef, which has to go
// round it to reach the open sea south of it; a tank north of the cliff wall,
// whose way to the south runs round the wall's west end on a planned path; a
// tank on patrol circling its post; and a tank holding its ground by the
// river with an I.L.A. scout across it, within reach.
const Placement movement_placements[] = {
    {"Boat", 4768, 1000, 0, 3072, 0, "Osprey", 1, 0x800040, 0, 0},
    {"Tank", 3000, 820, 0, 3072, 0, "Charlie 1", 1, 0x800041, 0, 0},
    {"Tank", 1700, 1500, 0, 0, STATE_PATROL_AROUND, "Sentry", 1, 0x800042, 0, 0},
    {"Tank", 1600, 800, 0, 0, STATE_WAIT_AND_DEFEND, "Warden", 1, 0x800043, 0, 0},
    {"Infantry", 2200, 800, 0, 2048, 0, "Prowler", 2, 0x800044, 0, 0},
    // Off the east coast a US carrier with two fighters parked on its deck;
    // on the I.L.A. bank a missile launcher that loads its own missile; south
    // of the US base the engineers' HQ vehicle.
    {"Carrier", 4800, 3400, 0, 1024, 0, "Resolute", 1, 0x800070, 0, 0},
    {"Plane", 4800, 3400, 0, 1024, 0, "Deck One", 1, 0x800071, 0, 0x800070},
    {"Plane", 4800, 3400, 0, 1024, 0, "Deck Two", 1, 0x800072, 0, 0x800070},
    {"Launcher", 3900, 2750, 0, 2048, 0, "Scud Site", 2, 0x800073, 0, 0},
    {"HQEngineers", 300, 3200, 0, 0, 0, "HQ Crew", 1, 0x800074, 0, 0, "None", 0, 0, CMD_BUILDER},
    // A US fighter circling over the US bank: select it and press F2, F3
    // or F4.
    {"Plane", 1400, 2600, 400, 0, STATE_PLANE_PATROL, "Falcon", 1, 0x800075, 0, 0},
};

// The south-west corner shows the 3D models, out of sight of the fighting:
// each side's armoured car in its own camouflage (unarmed, so the two stand
// side by side in peace), a jet overhead, a hangar and a windmill; beside
// them a fuel depot, a radar whose dish turns and a watch tower.
const Placement model_placements[] = {
    {"Armour_US", 800, 4800, 0, 0, 0, "Model US", 1, 0x800050, 0, 0},
    {"Armour_ILA", 950, 4800, 0, 2048, 0, "Model ILA", 2, 0x800051, 0, 0},
    {"Jet", 900, 4650, 400, 0, 0, "Swift", 1, 0x800052, 0, 0},
    {"Hangar", 1150, 4900, 0, 0, 0, "Hangar", 1, 0x800053, 0, 0},
    {"Windmill", 600, 4900, 0, 0, 0, "Windmill", 1, 0x800054, 0, 0},
    {"Depot", 650, 4700, 0, 512, 0, "Depot", 1, 0x800055, 0, 0},
    {"Radar", 1100, 4700, 0, 0, STATE_ANIMATE_ALWAYS, "Radar", 1, 0x800056, 0, 0},
    {"Tower", 1300, 4820, 0, 0, 0, "Tower", 1, 0x800057, 0, 0},
};

// The airfield north of the US base: a plane by the runway and a helicopter
// on the helipad take off at once. With no orders after that, the plane
// patrols over the field, and the helicopter, which belongs to its pad,
// comes straight back down onto it. A second plane flies in from the
// north-west, bound for the airfield, and lands on the runway once the first
// has left it.
const Placement airfield_placements[] = {
    {"Runway", 1300, 1900, 0, 0, 0, "Home Strip", 1, 0x800060, 0, 0},
    {"Plane", 1450, 2020, 0, 0, STATE_PLANE_TAKE_OFF, "Swallow", 1, 0x800061, 0, 0},
    {"Helipad", 800, 1700, 0, 0, 0, "West Pad", 1, 0x800062, 0, 0},
    {"Helicopter", 800, 1700, 0, 0, STATE_HELI_TAKE_OFF, "Kite", 1, 0x800063, 0, 0x800062},
    {"Plane", 300, 1200, 256, 0, STATE_MOVE_TO_POINT, "Wren", 1, 0x800064, 0, 0, "None", 1000, 1900},
};

// Supply: each side's dump sends its trucks from the side's depot, and every
// run the trucks finish adds to the side's supplies; a neutral supply
// station halfway between the bases goes to whoever stands at it.
const Placement supply_placements[] = {
    {"SupplyDepot", 250, 3100, 0, 0, 0, "West Depot", 1, 0x800080, 0, 0},
    {"SupplyDepot", 4350, 3100, 0, 2048, 0, "East Depot", 2, 0x800081, 0, 0},
    {"SplyStation", 2300, 3300, 0, 0, 0, "Crossroads Station", 0, 0x800082, 0, 0},
};

// Builders at work and what lies in wait. West of the airfield a pioneer
// team walks to its plot and puts down an airbase site, which raises a
// hangar, a shelter and the parks aircraft stand on; east of the airfield a
// bridge layer drives into the river and puts down a bridge site, which
// spans the water once complete. Each builder's destination is where it
// builds. On the road east of the river an I.L.A. scout drives west onto
// two mines laid across it. South of the US base a missile silo holds its
// missile: select it and order an attack on an enemy in reach.
const Placement works_placements[] = {
    {"Pioneers", 450, 1150, 0, 0, STATE_ENGINEER_BUILD, "Pioneers", 1, 0x800090, 0, 0, "None", 600, 1300, CMD_BUILDER},
    {"Bridge_Layer", 1800, 2000, 0, 0, STATE_ENGINEER_BUILD, "Bridge Layer", 1, 0x800091, 0, 0, "None", 1968, 2000,
     CMD_BUILDER},
    {"Tank", 3000, 2592, 0, 2048, STATE_MOVE_TO_POINT, "Red Scout", 2, 0x800092, 0, 0, "None", 2200, 2592},
    {"LandMine", 2600, 2580, 0, 0, STATE_MINE, "Road Mine 1", 1, 0x800093, 0, 0},
    {"LandMine", 2520, 2608, 0, 0, STATE_MINE, "Road Mine 2", 1, 0x800094, 0, 0},
    {"Missile_Silo", 1200, 3300, 0, 0, 0, "West Silo", 1, 0x800095, 0, 0},
    {"SiloMissile", 1200, 3300, 0, 0, 0, "Silo Missile", 1, 0x800096, 0, 0x800095},
};

// Beside the smoke stack behind the US troop a burnt-out tank still burns,
// its fires lighting the ground (with the ambient effects on). Placed last,
// so that the rows of everything before it stay as they were.
const Placement wreck_placements[] = {
    {"Tank", 2450, 4560, 0, 512, STATE_FX_BIG_BILLOW_2, "Burning Hulk", 3, 0, 0, 0},
};

// South of the I.L.A. base a barracks of the mission's own calls in
// infantry as its command script says; placed after the wreck, so that the
// rows of everything before it stay as they were.
const Placement scripted_placements[] = {
    {"Field_Barracks", 3750, 3250, 0, 2048, 0, "Red Barracks", 2, 0x8000F0, 0, 0},
};

// Targets in reach: on the southern front the I.L.A. armour stands within
// reach of the US troop and in its sight. Off the north-east coast, north of
// the reef and west of the US patrol boat, an I.L.A. picket boat lies within
// the patrol boat's reach but beyond the sight of every US unit: with the
// fog on, the patrol boat's target panel does not offer it until something
// spots it.
void add_target_placements(std::vector<Placement>& all) {
    static const Placement pickets[] = {
        {"Boat", 4600, 700, 0, 0, 0, "Red Picket", 2, 0x8000A0, 0, 0},
    };
    all.insert(all.end(), std::begin(pickets), std::end(pickets));
}

// Units that fight on their own. On the slope south of the US base a field
// gun, which cannot move, watches the way north; an I.L.A. light tank comes
// up it, and each opens fire once the other is inside half its sight. The
// light tank rolls over when it is destroyed. Beside the gun a ram truck
// waits to be sent against an enemy. On the I.L.A. bank in the north-east a
// flak gun stands by a drone launcher, which sends out a drone every 640
// steps, and a US jamming truck west of them keeps the flak gun blinded.
const Placement engage_placements[] = {
    {"Field_Gun", 1700, 3900, 0, 1024, 0, "Gun Pit", 1, 0x8000E0, 0, 0},
    {"Light_Tank", 1800, 4950, 0, 1024, STATE_MOVE_TO_POINT, "Red Raider", 2, 0x8000E1, 0, 0, "None", 1700, 3300},
    {"Ram_Truck", 1550, 3800, 0, 1024, 0, "Ram", 1, 0x8000E2, 0, 0},
    {"Ram_Crew", 1550, 3800, 0, 1024, 0, "Ram Crew", 1, 0x8000E6, 0, 0x8000E2},
    {"Flak", 4300, 1700, 0, 2048, 0, "Red Flak", 2, 0x8000E3, 0, 0},
    {"Drone_Launcher", 4400, 1450, 0, 2048, STATE_DRONE_SPAWNER, "Drone Base", 2, 0x8000E4, 0, 0},
    {"Jammer", 3700, 1700, 0, 0, STATE_WAIT_WITH_RADAR, "Raven", 1, 0x8000E5, 0, 0},
};

// Every placement of the mission in the order its rows are lodged.
std::vector<Placement> all_placements() {
    std::vector<Placement> all(std::begin(placements), std::end(placements));
    all.insert(all.end(), std::begin(movement_placements), std::end(movement_placements));
    all.insert(all.end(), std::begin(model_placements), std::end(model_placements));
    all.insert(all.end(), std::begin(airfield_placements), std::end(airfield_placements));
    all.insert(all.end(), std::begin(supply_placements), std::end(supply_placements));
    all.insert(all.end(), std::begin(works_placements), std::end(works_placements));
    all.insert(all.end(), std::begin(engage_placements), std::end(engage_placements));
    add_target_placements(all);
    all.insert(all.end(), std::begin(wreck_placements), std::end(wreck_placements));
    all.insert(all.end(), std::begin(scripted_placements), std::end(scripted_placements));
    return all;
}

}  // namespace

// The lodgement lines in the mission editor's order and formats; the
// secondary ident the editor writes is the placement's heading.
std::string demo_lodgements(const std::vector<DemoPlacement>& all) {
    std::string s =
        "\r\n\r\n\r\n;Lodgements\r\n"
        ";command, Resource name, units, x, y, altitude, heading, ai, time, secondary ident, "
        "\"Primary Group name\", \"Secondary Group name\",\r\n"
        ";Ai of 0 is inactive.\r\n;Group names should be unique..\r\n";
    char line[256];
    for (const DemoPlacement& p : all) {
        // Each army fields its own of the kinds both have, in its own colours.
        const std::string resource = demo_army_resource(p.resource, p.army);
        std::snprintf(line, sizeof line, "LODGE %s %d %d %d %d %d %d %d %d \"%s\"\r\n", resource.c_str(), 1, p.x,
                      p.y, p.altitude, p.heading, p.state, 0, p.heading, p.group);
        s += line;
        // A scripted object runs its command script beside its orders: the
        // secondary process "Run C2", with the script's number and mode.
        const int script = p.id ? demo_command_script_of(p.id) : 0;
        std::snprintf(line, sizeof line, "COGS 0 %d %d %d %d %d %d %d\r\n", 0, 0, p.command, 0, p.package,
                      script ? SECONDARY_STATE_RUN_C2 : 0, 0);
        s += line;
        std::snprintf(line, sizeof line, "EXTRA %d %d %d %d %d %d %s\r\n", p.package ? 1 : 0, p.army, p.id,
                      script ? SCRIPT_MODE_RUN_C2 : 0, script, 0, p.particle);
        s += line;
        if (p.parent || p.dest_x || p.dest_y) {
            std::snprintf(line, sizeof line, "PARENT %d %d %d %d\r\n", p.parent, p.dest_x, p.dest_y, 0);
            s += line;
        }
    }
    return s;
}

std::string demo_mission_header(const char* description, const char* project, int night) {
    return std::string(";Mission description\r\n\r\n\r\n") + description + ";Map Project File.\r\nPROJECT " + project +
           "\r\n;Night Mission Flag.\r\nNIGHTMISSION " + std::to_string(night) +
           "\r\n"
           ";Tileset Type\r\nTILESET 1\r\n"
           ";Camera Fixes Type\r\nFCAMERA 0\r\nECAMERA 0\r\nGCAMERA 0\r\n";
}

std::string demo_generic_resources(const std::string& root) {
    const std::string global = read_text(root + "/data/maps/global.res");
    const std::string desert = read_text(root + "/data/maps/desert.res");
    const std::string models = read_text(root + "/data/maps/models.res");
    if (global.empty() || desert.empty() || models.empty()) return "";
    return global + "\r\n" + desert + "\r\n" + models + demo_source_model_resources();
}

std::vector<DemoPlacement> demo_mission_placements() { return all_placements(); }

std::string demo_mission_resources() { return demo_barracks_build_list() + MISSION_RESOURCES; }

std::string demo_mission_file(const std::string& header, const std::string& generic, const std::string& own,
                              const std::vector<DemoPlacement>& placements) {
    return header + demo_mission_rules() + "\r\n\r\n\r\n;Generic Resources...\r\n" + generic +
           "\r\n;Mission resources\r\n" + own + demo_lodgements(placements);
}

int demo_write_mission(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/missions");
    if (folder.empty()) return 0;
    const std::string generic = demo_generic_resources(root);
    if (generic.empty()) return 0;
    const std::string twin = demo_mission_header(DESCRIPTION, "data\\maps\\demo.prj", 0);
    const std::string mission = demo_mission_file(twin, generic, demo_mission_resources(), all_placements());
    return demo_write_text_file(folder + "/miss01.mis", mission) &&
                   demo_write_text_file(folder + "/miss01.fis", twin) &&
                   demo_write_text_file(folder + "/miss01.trg", demo_mission_triggers())
               ? 1
               : 0;
}
