// The demo's U.S. campaign: missions 10 and 11 on the demo map, written as
// the demo mission is, the campaign page that lists them, and the closing
// page the last one's trigger file names. Mission 10 sends a column to the
// west end of the bridge; mission 11, by night, takes it over the river to
// the I.L.A. headquarters and ends the campaign. Each is won when a U.S.
// land unit reaches its objective and lost with the U.S. headquarters.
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
    std::vector<DemoPlacement> placements;
    const char* triggers;
};

// Object ids from 0x800100 (mission 10) and 0x800200 (mission 11), clear of
// the demo mission's scripted ones. Headings: 0 faces east, 2048 west.
constexpr int HQ_10 = 0x800101, HQ_11 = 0x800201;

const char* const TRIGGERS_10 =
    "; Road to the Bridge\r\n"
    "GAME_STARTPOS 900 2400 0\r\n"
    "NEXTMISSION 11\r\n"
    "OBJECTIVETEXT\r\n"
    "Bring a tank or a squad up to the west end of the bridge.\r\n"
    "Keep the U.S. headquarters standing.\r\n"
    "OBJECTIVETEXTEND\r\n"
    "; Won once a U.S. land unit stands at the west end of the bridge\r\n"
    "WIN_TRIGGER FRIENDLYFORCES 1 1600 2400 1915 2800 1 0 0 0\r\n"
    "; Lost with the headquarters (8388865)\r\n"
    "LOSE_TRIGGER DESTROYED 8388865 0 0 0 0 0 0 0 0\r\n";

const char* const TRIGGERS_11 =
    "; Across the River\r\n"
    "GAME_STARTPOS 1700 2500 0\r\n"
    "; The last mission of the U.S. campaign: its win ends the campaign with the closing page\r\n"
    "NEXTMISSION -2\r\n"
    "WIN_SCRIPTS gamesel\\campend.pgs\r\n"
    "OBJECTIVETEXT\r\n"
    "Cross the river by night and reach the I.L.A. headquarters.\r\n"
    "Keep the U.S. headquarters standing.\r\n"
    "OBJECTIVETEXTEND\r\n"
    "; Won once a U.S. land unit stands at the I.L.A. headquarters\r\n"
    "WIN_TRIGGER FRIENDLYFORCES 1 3950 2350 4450 2800 1 0 0 0\r\n"
    "; Lost with the headquarters (8389121)\r\n"
    "LOSE_TRIGGER DESTROYED 8389121 0 0 0 0 0 0 0 0\r\n";

std::vector<CampaignMission> missions() {
    return {
        {10,
         "MISSION_DESC \"Road to the Bridge\"\r\n",
         "data\\maps\\demo.prj",
         0,
         {
             {"US_Headquarters", 400, 2560, 0, 0, 0, "US Command", 1, HQ_10, 0, 0},
             {"Tank", 900, 2300, 0, 0, 0, "Lead Tank", 1, 0x800102, 0, 0},
             {"Tank", 1000, 2450, 0, 0, 0, "Second Tank", 1, 0x800103, 0, 0},
             {"Infantry", 800, 2500, 0, 0, 0, "Rifles", 1, 0x800104, 0, 0},
             {"SupplyTruck", 700, 2650, 0, 0, 0, "Supply", 1, 0x800105, 0, 0},
             {"ILA_Headquarters", 4200, 2560, 0, 2048, 0, "ILA Command", 2, 0x800110, 0, 0},
             {"Infantry", 2300, 2500, 0, 2048, STATE_WAIT_AND_DEFEND, "Bridge Guard", 2, 0x800111, 0, 0},
             {"Tank", 3300, 2300, 0, 2048, STATE_WAIT_AND_DEFEND, "Red Armour", 2, 0x800112, 0, 0},
         },
         TRIGGERS_10},
        {11,
         "MISSION_DESC \"Across the River\"\r\n",
         "data\\maps\\demonite.prj",
         1,
         {
             {"US_Headquarters", 400, 2560, 0, 0, 0, "US Command", 1, HQ_11, 0, 0},
             {"Tank", 1700, 2450, 0, 0, 0, "Lead Tank", 1, 0x800202, 0, 0},
             {"Tank", 1750, 2600, 0, 0, 0, "Second Tank", 1, 0x800203, 0, 0},
             {"Infantry", 1650, 2520, 0, 0, 0, "Rifles", 1, 0x800204, 0, 0},
             {"Engineers", 600, 2400, 0, 0, 0, "Sappers", 1, 0x800205, 0, 0, "None", 0, 0, CMD_BUILDER},
             {"ILA_Headquarters", 4200, 2560, 0, 2048, 0, "ILA Command", 2, 0x800210, 0, 0},
             {"Tank", 3300, 2300, 0, 2048, STATE_WAIT_AND_DEFEND, "Red Armour 1", 2, 0x800211, 0, 0},
             {"Tank", 3400, 2500, 0, 2048, STATE_WAIT_AND_DEFEND, "Red Armour 2", 2, 0x800212, 0, 0},
             {"Infantry", 3900, 2650, 0, 2048, STATE_WAIT_AND_DEFEND, "Red Guards", 2, 0x800213, 0, 0},
             {"Barracks", 3600, 2850, 0, 2048, 0, "East Barracks", 2, 0x800214, 0, 0},
         },
         TRIGGERS_11},
    };
}

// The campaign page: the titles the page engine writes over it (U.S. from
// x 362, I.L.A. right-aligned at 738, from y 200), a picture of the theatre
// on the left, and the way back to the main menu.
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

// Run by the debrief when mission 11 is won, before the credits roll. It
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
    "The east bank is clear and the I.L.A. headquarters has fallen.\\n\r\n"
    "Both banks of the river are in U.S. hands.\\n\r\n"
    "\\n\r\n"
    "The campaign is won.\r\n"
    "TEXTEND text 150 260\r\n"
    "WAIT 8000\r\n"
    "ENDALL\r\n";

// The theatre: desert on both banks, the river between them with its
// bridge, and a marker at each mission's objective.
bool write_theatre(const std::string& path) {
    constexpr i32 W = 260, H = 240;
    DemoPicture c(W, H, img_pixel(22, 18, 11));
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x)
            if ((x * 7 + y * 13) % 29 == 0) c.put(x, y, img_pixel(19, 15, 9));
    // The river runs north to south a little east of the middle, the sea
    // along the east edge.
    for (i32 y = 0; y < H; ++y) {
        const i32 bend = static_cast<i32>(6.0 * std::sin(y / 23.0));
        c.rect(102 + bend, y, 12, 1, img_pixel(6, 12, 22));
    }
    c.rect(W - 14, 0, 14, H, img_pixel(4, 9, 20));
    c.rect(96, 118, 26, 6, img_pixel(14, 12, 9));  // the bridge
    c.rect(0, 0, W, 2, img_pixel(12, 18, 26));
    c.rect(0, H - 2, W, 2, img_pixel(12, 18, 26));
    c.rect(0, 0, 2, H, img_pixel(12, 18, 26));
    c.rect(W - 2, 0, 2, H, img_pixel(12, 18, 26));
    // The objectives: the west end of the bridge, the I.L.A. headquarters.
    for (const auto& [x, y] : {std::pair<i32, i32>{88, 121}, {222, 124}}) {
        c.disc(x - W / 2.0, y - H / 2.0, 6, img_pixel(31, 26, 10));
        c.disc(x - W / 2.0, y - H / 2.0, 3, img_pixel(24, 4, 4));
    }
    demo_stamp_centred(c, "10", 70, 96, 2, img_pixel(31, 30, 20), img_pixel(1, 1, 2));
    demo_stamp_centred(c, "11", 222, 96, 2, img_pixel(31, 30, 20), img_pixel(1, 1, 2));
    return c.write(path);
}

bool write_pages(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/mnc/gamesel");
    if (folder.empty()) return false;
    return demo_write_text_file(folder + "/campaign.pgs", CAMPAIGN_PAGE) &&
           demo_write_text_file(folder + "/campend.pgs", CLOSING_PAGE) && write_theatre(folder + "/theatre.tga");
}

}  // namespace

int demo_write_campaign(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/missions");
    const std::string generic = demo_generic_resources(root);
    if (folder.empty() || generic.empty()) return 0;
    for (const CampaignMission& m : missions()) {
        const std::string header = demo_mission_header(m.description, m.project, m.night);
        const std::string mission = demo_mission_file(header, generic, demo_mission_resources(), m.placements);
        char stem[32];
        std::snprintf(stem, sizeof stem, "/miss%02d", m.number);
        if (!demo_write_text_file(folder + stem + ".mis", mission) || !demo_write_text_file(folder + stem + ".fis", header) ||
            !demo_write_text_file(folder + stem + ".trg", m.triggers))
            return 0;
    }
    return write_pages(root) ? 1 : 0;
}
