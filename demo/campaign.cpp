// The demo's U.S. campaign: three missions on the demo map, written as the
// demo mission is, the campaign page that lists them, and the closing page
// the last one's trigger file names.
//   10 "First Command": a few units, taught to select, move and attack; won
//      when a U.S. land unit reaches the west end of the bridge.
//   11 "Hold the Line": the U.S. base, with engineers to build, supply to
//      keep and a barracks to train from, holds out against three waves of
//      I.L.A. armour; won by destroying them, or by holding the headquarters
//      until the mission clock runs out.
//   12 "Over the River", by night: the I.L.A. has crossed upstream and set
//      its headquarters on the west bank, north of the road. A first wave
//      stands on the east beach behind its lines, landing craft bring the
//      second, the carrier's
//      fighters and two gunships give support, the force takes the east end
//      of the bridge and crosses to that headquarters; won when a U.S. land
//      unit reaches it.
// Each is lost with the U.S. headquarters, and each has its phase plan, the
// briefing message that opens its page (with the mission's video and
// theme, data\mnc\mnd\brief1N.dmt, written in campaign_briefings.cpp) and
// its objectives for the pause screen.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ai/state_codes.h"
#include "demo.h"
#include "demo_files.h"

namespace {

struct CampaignMission {
    int number;
    const char* description;  // the MISSION_DESC line: the campaign page shows its quoted title
    const char* project;
    int night;
    const char* resources;    // the mission's own resource blocks, after the demo mission's
    std::vector<DemoPlacement> placements;
    const char* triggers;
};

// Object ids from 0x800100 (mission 10), 0x800200 (11) and 0x800300 (12),
// clear of the demo mission's. Headings: 0 faces east, 2048 west.
constexpr int HQ_10 = 0x800101, HQ_11 = 0x800201, HQ_12 = 0x800301;

// --- Mission 10: the first command -----------------------------------------------

// The road guards: rifle squads dug in, that stand a good many hits, so that
// the first fight lasts long enough to watch their health go down.
const char* const RESOURCES_10 =
    "UNIQUE_RESOURCE Road_Guard\r\nLINKEDRESOURCE ILA_Infantry\r\nDESC Rifle_Squad\r\nSHIELD 120 0\r\n"
    "END_RESOURCE\r\n\r\n";

// Lead Tank (0x800102, 8388866) carries the lesson on: its arrival before
// the road guards brings the attack lesson.
const char* const TRIGGERS_10 =
    "; First Command, played at dusk\r\n"
    "WEATHER 1 0 0\r\n"
    "GAME_STARTPOS 900 2450 0\r\n"
    "FOWISON\r\n"
    "NEXTMISSION 11\r\n"
    "INITIAL_PHASE 1\r\n"
    "LAST_PHASE 2\r\n"
    "PHASE_NAME 1 \"Take command\"\r\n"
    "PHASE_TXT 1 \"Select your column and move it up the road\\nto the rally point.\"\r\n"
    "PHASE_NAME 2 \"Clear the road\"\r\n"
    "PHASE_TXT 2 \"Attack the I.L.A. road guards and reach\\nthe west end of the bridge.\"\r\n"
    "OBJECTIVETEXT\r\n"
    "Move the column up the road to the rally point.\r\n"
    "Clear the I.L.A. road guards and reach the west end of the bridge.\r\n"
    "Keep the U.S. headquarters standing.\r\n"
    "OBJECTIVETEXTEND\r\n"
    "; The briefing, once the pause box is closed\r\n"
    "DOCTRINE_MESSAGE WIN \"Your first command: two tanks and a rifle squad.\\nClick a unit to select it, or drag a box round them;\\nclick open ground to move there.\"\r\n"
    "DOCTRINE_MESSAGE MND \"mnd\\brief10.dmt\"\r\n"
    "DOCTRINE_MESSAGE SOUND \"data\\mnc\\mnd\\sounds\\brief10.vag\"\r\n"
    "DOCTRINE_TRIGGER TIMER 40 0 0 0 0 0 0 0 1\r\n"
    "; Phase 1 is done once a U.S. land unit stands at the rally point, where\r\n"
    "; the road guards come in sight before its guns reach them\r\n"
    "DOCTRINE_MESSAGE WIN \"I.L.A. rifles hold the road ahead.\\nSelect your units and click an enemy to attack it.\"\r\n"
    "DOCTRINE_TRIGGER FRIENDLYFORCES 1 1000 2300 1300 2800 1 0 0 1\r\n"
    "; Phase 2: the lead tank comes up to the road guards\r\n"
    "DOCTRINE_TRIGGER LOCATION 8388866 1650 2550 200 0 0 0 0 2\r\n"
    "; Won once a U.S. land unit stands at the west end of the bridge\r\n"
    "WIN_TRIGGER FRIENDLYFORCES 1 1600 2400 1915 2800 1 0 0 0\r\n"
    "; Lost with the headquarters (8388865)\r\n"
    "LOSE_TRIGGER DESTROYED 8388865 0 0 0 0 0 0 0 0\r\n";

std::vector<DemoPlacement> placements_10() {
    return {
        {"US_Headquarters", 400, 2560, 0, 0, 0, "US Command", 1, HQ_10, 0, 0},
        {"Tank", 850, 2420, 0, 0, 0, "Lead Tank", 1, 0x800102, 0, 0},
        {"Tank", 850, 2560, 0, 0, 0, "Second Tank", 1, 0x800103, 0, 0},
        {"Infantry", 750, 2490, 0, 0, 0, "Rifles", 1, 0x800104, 0, 0},
        // The road guards at the west end of the bridge, out of the column's
        // reach from the rally point, and the I.L.A. far over the river.
        {"Road_Guard", 1750, 2520, 0, 2048, STATE_WAIT_AND_DEFEND, "Road Guard", 2, 0x800111, 0, 0},
        {"Road_Guard", 1800, 2660, 0, 2048, STATE_WAIT_AND_DEFEND, "Bridge Watch", 2, 0x800112, 0, 0},
        {"ILA_Headquarters", 4200, 2560, 0, 2048, 0, "ILA Command", 2, 0x800110, 0, 0},
    };
}

// --- Mission 11: the base and the waves ------------------------------------------

// Each wave leaves its assembly area east of the river when its script says
// (the I.L.A. scripts in data\sbms\level11), fights its way to the U.S.
// base and goes for the headquarters; the last is under way by step 2000.
// The mission clock (START_CLOCK) counts the same steps down from 3400:
// the waves' messages are read off it, so they come as the waves set out
// whatever the frame rate (a TIMER counts frames). The mission is won once
// every tank of the three waves is destroyed (three triggers of one group,
// each met when all the ids it names are gone), or once the clock has run
// out with the headquarters standing (a second group). The waves outgun
// the base's own tanks and rifles: a base left to itself falls well
// before the clock runs out, one whose player trains and sends his units at
// each wave holds.
const char* const TRIGGERS_11 =
    "; Hold the Line\r\n"
    "GAME_STARTPOS 800 2560 0\r\n"
    "FOWISON\r\n"
    "START_CLOCK 3400\r\n"
    "NEXTMISSION 12\r\n"
    "INITIAL_PHASE 1\r\n"
    "LAST_PHASE 2\r\n"
    "PHASE_NAME 1 \"Dig in\"\r\n"
    "PHASE_TXT 1 \"Build with the engineers, keep the supply trucks\\nrunning and train rifles at the barracks.\"\r\n"
    "PHASE_NAME 2 \"Hold the line\"\r\n"
    "PHASE_TXT 2 \"Three waves of I.L.A. armour are coming over the\\nriver: keep the headquarters standing.\"\r\n"
    "OBJECTIVETEXT\r\n"
    "Build up the base: engineers build, the barracks trains, the depot supplies.\r\n"
    "Hold out against three waves of I.L.A. armour.\r\n"
    "Keep the U.S. headquarters standing.\r\n"
    "OBJECTIVETEXTEND\r\n"
    "DOCTRINE_MESSAGE WIN \"The I.L.A. is massing east of the river.\\nDig in: build, supply and train before the first wave.\"\r\n"
    "DOCTRINE_MESSAGE MND \"mnd\\brief11.dmt\"\r\n"
    "DOCTRINE_MESSAGE SOUND \"data\\mnc\\mnd\\sounds\\brief11.vag\"\r\n"
    "DOCTRINE_TRIGGER TIMER 40 0 0 0 0 0 0 0 1\r\n"
    "; The waves' hours are read off the clock, which counts the steps the\r\n"
    "; waves' scripts wait: phase 1 ends as the first wave sets out (step 300)\r\n"
    "DOCTRINE_TRIGGER MAINCLOCKAT 3100 0 0 0 0 0 0 0 1\r\n"
    "DOCTRINE_MESSAGE WIN \"The first wave is coming over the river!\"\r\n"
    "DOCTRINE_TRIGGER MAINCLOCKAT 3080 0 0 0 0 0 0 0 2\r\n"
    "DOCTRINE_MESSAGE WIN \"A second wave is on its way.\"\r\n"
    "DOCTRINE_TRIGGER MAINCLOCKAT 2300 0 0 0 0 0 0 0 2\r\n"
    "DOCTRINE_MESSAGE WIN \"The last wave: hold on until the clock runs out!\"\r\n"
    "DOCTRINE_TRIGGER MAINCLOCKAT 1400 0 0 0 0 0 0 0 2\r\n"
    "; Won once the three waves are destroyed\r\n"
    "WIN_TRIGGER DESTROYED 8389137 8389138 8389139 8389140 1 0 0 0 0\r\n"
    "WIN_TRIGGER DESTROYED 8389144 8389141 8389142 8389143 1 0 0 0 0\r\n"
    "WIN_TRIGGER DESTROYED 8389145 8389146 8389147 0 1 0 0 0 0\r\n"
    "; or held: the clock has run out and the headquarters (a land base,\r\n"
    "; TYPE 18) still stands where it was built\r\n"
    "WIN_TRIGGER MAINCLOCKAT 0 0 0 0 0 0 0 0 1\r\n"
    "WIN_TRIGGER FRIENDLYFORCES 1 380 2540 420 2580 18 0 0 1\r\n"
    "; Lost with the headquarters (8389121)\r\n"
    "LOSE_TRIGGER DESTROYED 8389121 0 0 0 0 0 0 0 0\r\n";

// The first wave's light tanks: the light tank with the armour of a raiding
// column rather than of a dug-in post, so that the base's tanks and what
// the player trains can stop them.
const char* const RESOURCES_11 =
    "UNIQUE_RESOURCE Raider_Tank\r\nLINKEDRESOURCE Light_Tank\r\nDESC Light_Tank\r\nSHIELD 90 0\r\n"
    "END_RESOURCE\r\n\r\n";

std::vector<DemoPlacement> placements_11() {
    return {
        // The base: headquarters, barracks, supply dump and depot with its
        // truck, the engineers, and the tanks and rifles that hold the road
        // (too few to hold it against the waves on their own).
        {"US_Headquarters", 400, 2560, 0, 0, 0, "US Command", 1, HQ_11, 0, 0},
        {"Field_Barracks", 600, 2850, 0, 0, 0, "West Barracks", 1, 0x800202, 0, 0},
        {"SupplyDump", 400, 2200, 0, 0, 0, "West Dump", 1, 0x800203, 0, 0},
        {"SupplyDepot", 250, 3100, 0, 0, 0, "West Depot", 1, 0x800204, 0, 0},
        {"SupplyTruck", 700, 2650, 0, 0, 0, "Supply", 1, 0x800205, 0, 0},
        {"Engineers", 600, 2400, 0, 0, 0, "Sappers", 1, 0x800206, 0, 0, "None", 0, 0, CMD_BUILDER},
        {"Tank", 1100, 2450, 0, 0, 0, "Line 1", 1, 0x800207, 0, 0},
        {"Tank", 1100, 2600, 0, 0, 0, "Line 2", 1, 0x800208, 0, 0},
        {"Tank", 1050, 2750, 0, 0, 0, "Line 3", 1, 0x800209, 0, 0},
        {"Infantry", 950, 2380, 0, 0, 0, "Pickets", 1, 0x80020B, 0, 0},
        // The I.L.A. headquarters and its three waves: two light tanks,
        // then three tanks, then six. The first wave's second tank starts
        // on the road behind its lead: started beside it, it stuck fast at
        // the west end of the bridge.
        {"ILA_Headquarters", 4200, 2560, 0, 2048, 0, "ILA Command", 2, 0x800210, 0, 0},
        {"Raider_Tank", 2700, 2450, 0, 2048, 0, "Wave 1 Lead", 2, 0x800211, 0, 0},
        {"Raider_Tank", 2850, 2560, 0, 2048, 0, "Wave 1 Second", 2, 0x800212, 0, 0},
        {"Tank", 3100, 2400, 0, 2048, 0, "Wave 2 Lead", 2, 0x800213, 0, 0},
        {"Tank", 3100, 2700, 0, 2048, 0, "Wave 2 Second", 2, 0x800214, 0, 0},
        {"Tank", 3100, 2550, 0, 2048, 0, "Wave 2 Third", 2, 0x800218, 0, 0},
        {"Tank", 3500, 2350, 0, 2048, 0, "Wave 3 Lead", 2, 0x800215, 0, 0},
        {"Tank", 3500, 2550, 0, 2048, 0, "Wave 3 Second", 2, 0x800216, 0, 0},
        {"Tank", 3500, 2750, 0, 2048, 0, "Wave 3 Third", 2, 0x800217, 0, 0},
        {"Tank", 3650, 2450, 0, 2048, 0, "Wave 3 Fourth", 2, 0x800219, 0, 0},
        {"Tank", 3650, 2650, 0, 2048, 0, "Wave 3 Fifth", 2, 0x80021A, 0, 0},
        {"Tank", 3800, 2550, 0, 2048, 0, "Wave 3 Sixth", 2, 0x80021B, 0, 0},
    };
}

// --- Mission 12: combined arms ------------------------------------------------------

// The landing craft: a patrol boat's hull that carries a few land units and
// runs up to the shore to put them out. Its length (VECTORS) puts its ramp,
// where they come out, over the beach when it stops short of the sand.
const char* const RESOURCES_12 =
    "UNIQUE_RESOURCE Landing_Craft\r\nLINKEDRESOURCE Boat\r\nDESC Landing_Craft\r\nMAXCHILDREN 4\r\n"
    "VECTORS 40 40 40 40\r\nPRIMARY_COMMAND PICKUP\r\nEND_RESOURCE\r\n\r\n";

const char* const TRIGGERS_12 =
    "; Over the River\r\n"
    "GAME_STARTPOS 4300 2560 0\r\n"
    "FOWISON\r\n"
    "; The last mission of the U.S. campaign: its win ends the campaign with the closing page\r\n"
    "NEXTMISSION -2\r\n"
    "WIN_SCRIPTS gamesel\\campend.pgs\r\n"
    "INITIAL_PHASE 1\r\n"
    "LAST_PHASE 3\r\n"
    "PHASE_NAME 1 \"Secure the beachhead\"\r\n"
    "PHASE_TXT 1 \"Land the second wave from the craft and push\\ninland past the dune post.\"\r\n"
    "PHASE_NAME 2 \"Take the bridge\"\r\n"
    "PHASE_TXT 2 \"With the gunships and fighters overhead, drive the\\nI.L.A. off the east end of the bridge.\"\r\n"
    "PHASE_NAME 3 \"Cross the river\"\r\n"
    "PHASE_TXT 3 \"Cross the bridge and reach the I.L.A. headquarters\\non the west bank.\"\r\n"
    "OBJECTIVETEXT\r\n"
    "Land the second wave and secure the beachhead past the dune post.\r\n"
    "Take the east end of the bridge and cross the river.\r\n"
    "Reach the I.L.A. headquarters on the west bank.\r\n"
    "Keep the U.S. headquarters standing.\r\n"
    "OBJECTIVETEXTEND\r\n"
    "DOCTRINE_MESSAGE WIN \"The first wave is ashore on the east beach;\\nthe landing craft are running in with the second.\\nThe carrier's fighters and the gunships are yours.\"\r\n"
    "DOCTRINE_MESSAGE MND \"mnd\\brief12.dmt\"\r\n"
    "DOCTRINE_MESSAGE SOUND \"data\\mnc\\mnd\\sounds\\brief12.vag\"\r\n"
    "DOCTRINE_TRIGGER TIMER 40 0 0 0 0 0 0 0 1\r\n"
    "; Phase 1: a U.S. land unit inland past the dune post\r\n"
    "DOCTRINE_TRIGGER FRIENDLYFORCES 1 3500 2200 3900 2900 1 0 0 1\r\n"
    "; Phase 2: a U.S. land unit at the east end of the bridge\r\n"
    "DOCTRINE_TRIGGER FRIENDLYFORCES 1 2020 2350 2400 2800 1 0 0 2\r\n"
    "DOCTRINE_MESSAGE WIN \"The east end of the bridge is ours.\\nOver the river!\"\r\n"
    "DOCTRINE_TRIGGER FRIENDLYFORCES 1 2020 2350 2400 2800 1 0 0 3\r\n"
    "; Won once a U.S. land unit stands at the I.L.A. headquarters\r\n"
    "WIN_TRIGGER FRIENDLYFORCES 1 400 1250 1000 1750 1 0 0 0\r\n"
    "; Lost with the headquarters (8389377)\r\n"
    "LOSE_TRIGGER DESTROYED 8389377 0 0 0 0 0 0 0 0\r\n";

std::vector<DemoPlacement> placements_12() {
    return {
        // The beachhead's command post south of the landing.
        {"US_Headquarters", 4100, 3900, 0, 2048, 0, "US Command", 1, HQ_12, 0, 0},
        // The first wave, ashore on the sand, and two landing craft bound for
        // the beach with the second, each with a tank and a squad.
        {"Tank", 4300, 2450, 0, 2048, 0, "Beach 1", 1, 0x80030D, 0, 0},
        {"Tank", 4300, 2650, 0, 2048, 0, "Beach 2", 1, 0x80030E, 0, 0},
        {"Infantry", 4250, 2550, 0, 2048, 0, "Beach Rifles", 1, 0x80030F, 0, 0},
        {"Landing_Craft", 4850, 2300, 0, 2048, STATE_MOVE_TO_POINT, "Craft 1", 1, 0x800302, 0, 0, "None", 4500, 2350,
         CMD_TRANSPORT},
        {"Tank", 4850, 2300, 0, 2048, 0, "Assault 1", 1, 0x800303, 0, 0x800302},
        {"Infantry", 4850, 2300, 0, 2048, 0, "Assault Rifles 1", 1, 0x800304, 0, 0x800302},
        {"Landing_Craft", 4850, 2750, 0, 2048, STATE_MOVE_TO_POINT, "Craft 2", 1, 0x800305, 0, 0, "None", 4500, 2700,
         CMD_TRANSPORT},
        {"Tank", 4850, 2750, 0, 2048, 0, "Assault 2", 1, 0x800306, 0, 0x800305},
        {"Infantry", 4850, 2750, 0, 2048, 0, "Assault Rifles 2", 1, 0x800307, 0, 0x800305},
        // Air support: the carrier's fighters and two gunships.
        {"Carrier", 4850, 3500, 0, 1024, 0, "Resolute", 1, 0x800308, 0, 0},
        {"Plane", 4850, 3500, 0, 1024, 0, "Top Cover 1", 1, 0x800309, 0, 0x800308},
        {"Plane", 4850, 3500, 0, 1024, 0, "Top Cover 2", 1, 0x80030A, 0, 0x800308},
        {"Helicopter", 4300, 3700, 0, 2048, 0, "Gunship 1", 1, 0x80030B, 0, 0},
        {"Helicopter", 4400, 3750, 0, 2048, 0, "Gunship 2", 1, 0x80030C, 0, 0},
        // The I.L.A.: a post behind the beach, flak, the bridge's guard east
        // of the river, and the headquarters on the west bank.
        {"Infantry", 3900, 2500, 0, 0, STATE_WAIT_AND_DEFEND, "Dune Post", 2, 0x800311, 0, 0},
        {"Flak", 3300, 2250, 0, 0, 0, "Road Flak", 2, 0x800312, 0, 0},
        {"Tank", 2300, 2450, 0, 0, STATE_WAIT_AND_DEFEND, "Bridge Guard 1", 2, 0x800313, 0, 0},
        {"Tank", 2300, 2700, 0, 0, STATE_WAIT_AND_DEFEND, "Bridge Guard 2", 2, 0x800314, 0, 0},
        {"Infantry", 2150, 2650, 0, 0, STATE_WAIT_AND_DEFEND, "Bridge Rifles", 2, 0x800315, 0, 0},
        {"ILA_Headquarters", 700, 1500, 0, 0, 0, "ILA Command", 2, 0x800310, 0, 0},
        {"Tank", 1200, 1700, 0, 0, STATE_WAIT_AND_DEFEND, "West Guard", 2, 0x800316, 0, 0},
    };
}

std::vector<CampaignMission> missions() {
    return {
        {10, "MISSION_DESC \"First Command\"\r\n", "data\\maps\\demo.prj", 0, RESOURCES_10, placements_10(),
         TRIGGERS_10},
        {11, "MISSION_DESC \"Hold the Line\"\r\n", "data\\maps\\demo.prj", 0, RESOURCES_11, placements_11(),
         TRIGGERS_11},
        {12, "MISSION_DESC \"Over the River\"\r\n", "data\\maps\\demonite.prj", 1, RESOURCES_12, placements_12(),
         TRIGGERS_12},
    };
}

// --- The waves' scripts ---------------------------------------------------------------

struct WaveScript {
    int object_id;
    int number;
    int sets_out;  // the step the wave leaves its assembly area
};

// Each waits for its wave's hour, then fights its way to the U.S. base: it
// attacks a tank of the base's that it finds within reach, else the
// headquarters itself, which it knows where to find whether it sees it or
// not. Only tanks draw it off: engineers and trucks on their errands never
// lead it astray.
const WaveScript wave_scripts[] = {
    {0x800211, 1, 300},  {0x800212, 2, 300},  {0x800213, 3, 1100}, {0x800214, 4, 1100}, {0x800218, 8, 1100},
    {0x800215, 5, 2000}, {0x800216, 6, 2000}, {0x800217, 7, 2000}, {0x800219, 9, 2000},
    {0x80021A, 10, 2000}, {0x80021B, 11, 2000},
};

std::string wave_script(const WaveScript& w) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "; A wave of the I.L.A. assault: sets out at step %d and fights its way to the U.S. headquarters\r\n"
                  "WAITFORTIME %d\r\n"
                  "! hunt\r\n"
                  "CLEARARESOURCEID 1\r\n"
                  "FINDARESOURCEID Tank 1 -2 0 700 1\r\n"
                  "IF NOT_TARGET THEN GOTO base\r\n"
                  "ATKUNIT -2 -1\r\n"
                  "WAITFORTIME 150\r\n"
                  "GOTO hunt\r\n"
                  "! base\r\n"
                  "ATKUNIT -2 %d\r\n"
                  "WAITFORTIME 150\r\n"
                  "GOTO hunt\r\n",
                  w.sets_out, w.sets_out, HQ_11);
    return text;
}

bool write_wave_scripts(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/sbms/level11");
    if (folder.empty()) return false;
    for (const WaveScript& w : wave_scripts) {
        char name[32];
        std::snprintf(name, sizeof name, "/cbms%04d.qws", w.number);
        if (!demo_write_text_file(folder + name, wave_script(w))) return false;
    }
    return true;
}

// The campaign page: the titles the page engine writes over it (U.S. from
// x 362, from y 200), a picture of the theatre on the left, and the way
// back to the main menu.
constexpr const char CAMPAIGN_PAGE[] =
    "; The campaign: each mission's title, open once the one before it is won.\r\n"
    "ENABLE_E\r\n"
    "BACKGROUND 1 14 22 40\r\n"
    "FONTSET 6 255 205 90\r\n"
    "TEXTSTART\r\n"
    "CAMPAIGN\r\n"
    "TEXTEND heading 362 150\r\n"
    "!theatre\r\n"
    "STANDARD_IMAGE -gamesel\\theatre.tga 60 190 0 0 0\r\n"
    "CAMPAIGN_MENU theatre 0\r\n"
    "!back\r\n"
    "TRANSPARENT_IMAGE -gamesel\\backbut.tga 320 500 0 0 gamesel\\page1.pgs\r\n"
    "HIGHLIGHT_IMAGE back -gamesel\\backbuth.tga\r\n"
    "WAIT_FOREVER\r\n";

// Run by the debrief when mission 12 is won, before the credits roll. It
// leaves by itself after a while; Esc leaves it at once.
constexpr const char CLOSING_PAGE[] =
    "; The end of the U.S. campaign.\r\n"
    "ENABLE_E\r\n"
    "BACKGROUND 1 10 18 34\r\n"
    "FONTSET 6 255 205 90\r\n"
    "TEXTSTART\r\n"
    "THE RIVER IS OURS\r\n"
    "TEXTEND heading 250 200\r\n"
    "TEXTSTART\r\n"
    "The landing held, the bridge fell and the I.L.A. headquarters\\n\r\n"
    "on the west bank is taken.\\n\r\n"
    "Both banks of the river are in U.S. hands.\\n\r\n"
    "\\n\r\n"
    "The campaign is won.\r\n"
    "TEXTEND text 150 260\r\n"
    "WAIT 8000\r\n"
    "ENDALL\r\n";

// The theatre: desert on both banks, the river between them with its
// bridge, the sea along the east, and a marker at each mission's objective.
bool write_theatre(const std::string& path) {
    constexpr i32 W = 260, H = 240;
    DemoPicture c(W, H, img_pixel(22, 18, 11));
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x)
            if ((x * 7 + y * 13) % 29 == 0) c.put(x, y, img_pixel(19, 15, 9));
    // The river runs north to south a little west of the middle, the sea
    // along the east edge with its beach.
    for (i32 y = 0; y < H; ++y) {
        const i32 bend = static_cast<i32>(6.0 * std::sin(y / 23.0));
        c.rect(96 + bend, y, 10, 1, img_pixel(6, 12, 22));
    }
    c.rect(W - 30, 0, 4, H, img_pixel(28, 25, 16));
    c.rect(W - 26, 0, 26, H, img_pixel(4, 9, 20));
    c.rect(88, 118, 26, 6, img_pixel(14, 12, 9));  // the bridge
    c.rect(0, 0, W, 2, img_pixel(12, 18, 26));
    c.rect(0, H - 2, W, 2, img_pixel(12, 18, 26));
    c.rect(0, 0, 2, H, img_pixel(12, 18, 26));
    c.rect(W - 2, 0, 2, H, img_pixel(12, 18, 26));
    // The objectives: the west end of the bridge (10), the U.S. base (11),
    // the landing beach and the I.L.A. headquarters over the river (12).
    const struct {
        i32 x, y;
        const char* label;
    } marks[] = {{84, 121, "10"}, {20, 121, "11"}, {226, 121, "12"}, {36, 70, ""}};
    for (const auto& m : marks) {
        c.disc(m.x - W / 2.0, m.y - H / 2.0, 6, img_pixel(31, 26, 10));
        c.disc(m.x - W / 2.0, m.y - H / 2.0, 3, img_pixel(24, 4, 4));
        if (m.label[0]) demo_stamp_centred(c, m.label, m.x, m.y - 24, 2, img_pixel(31, 30, 20), img_pixel(1, 1, 2));
    }
    // Mission 12's way: from the beach along the road over the bridge, then
    // north-west to the headquarters.
    for (i32 x = 96; x < 220; x += 6) c.rect(x, 127, 3, 2, img_pixel(31, 26, 10));
    for (i32 k = 0; k < 10; ++k) c.rect(92 - 6 * k, 123 - 5 * k, 3, 2, img_pixel(31, 26, 10));
    return c.write(path);
}

bool write_pages(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/mnc/gamesel");
    if (folder.empty()) return false;
    return demo_write_text_file(folder + "/campaign.pgs", CAMPAIGN_PAGE) &&
           demo_write_text_file(folder + "/campend.pgs", CLOSING_PAGE) && write_theatre(folder + "/theatre.tga");
}

}  // namespace

int demo_campaign_script_of(int object_id) {
    for (const WaveScript& w : wave_scripts)
        if (w.object_id == object_id) return w.number;
    return 0;
}

std::vector<DemoPlacement> demo_campaign_placements() {
    std::vector<DemoPlacement> all;
    for (const CampaignMission& m : missions()) all.insert(all.end(), m.placements.begin(), m.placements.end());
    return all;
}

int demo_write_campaign(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/missions");
    const std::string generic = demo_generic_resources(root);
    if (folder.empty() || generic.empty()) return 0;
    for (const CampaignMission& m : missions()) {
        const std::string header = demo_mission_header(m.description, m.project, m.night);
        const std::string mission =
            demo_mission_file(header, generic, demo_mission_resources() + m.resources, m.placements);
        char stem[32];
        std::snprintf(stem, sizeof stem, "/miss%02d", m.number);
        if (!demo_write_text_file(folder + stem + ".mis", mission) || !demo_write_text_file(folder + stem + ".fis", header) ||
            !demo_write_text_file(folder + stem + ".trg", m.triggers))
            return 0;
    }
    return write_wave_scripts(root) && write_pages(root) && demo_write_campaign_briefings(root) ? 1 : 0;
}
