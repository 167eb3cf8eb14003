// The demo mission's phase plan and rules: its trigger file (two phases,
// the message when the I.L.A. armour reaches the bridge, the win and lose
// triggers), the rules of engagement its mission file carries, and the
// pages and voices the phase messages open: the briefing behind the bridge
// message, which offers the phase plan, and the phase-plan warning.
#include <cmath>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "sound_synth.h"

namespace {

// Red 1 (0x80000B) drives to the east end of the bridge; Alpha 1 (0x800001)
// leads the US armour. Phase 1 holds the bridge and ends once a US land unit
// stands at its west end; phase 2 clears the east bank, and Alpha 1 crossing
// before then is against the plan. The mission is won when no I.L.A. unit is
// left (group 0), or when the US side still has land units west of the
// river once the reinforcements are due (group 1); it is lost when no US
// unit is left.
const char* const TRIGGERS =
    "; River Crossing\r\n"
    "GAME_STARTPOS 900 2400 0\r\n"
    "FOWISON\r\n"
    "INITIAL_PHASE 1\r\n"
    "LAST_PHASE 2\r\n"
    "WEATHER 0 0 0\r\n"
    "PHASE_NAME 1 \"Hold the bridge\"\r\n"
    "PHASE_TXT 1 \"Bring a tank or a squad up to the\\nwest end of the bridge.\"\r\n"
    "PHASE_NAME 2 \"Clear the east bank\"\r\n"
    "PHASE_TXT 2 \"Cross the river and drive every I.L.A. unit\\noff the east bank.\"\r\n"
    "OBJECTIVETEXT\r\n"
    "Hold the bridge over the river.\r\n"
    "Destroy every I.L.A. unit on the east bank.\r\n"
    "OBJECTIVETEXTEND\r\n"
    "; Phase 1: the enemy armour at the east end of the bridge\r\n"
    "DOCTRINE_MESSAGE WIN \"Enemy armour has reached\\nthe east end of the bridge.\\nHold the crossing!\"\r\n"
    "DOCTRINE_MESSAGE MND \"mnd\\bridge.dmt\"\r\n"
    "DOCTRINE_MESSAGE SOUND \"data\\mnc\\mnd\\sounds\\bridge.vag\"\r\n"
    "DOCTRINE_TRIGGER LOCATION 8388619 2200 2450 150 0 0 0 0 1\r\n"
    "; Phase 1 is done once a US land unit holds the west end of the bridge\r\n"
    "DOCTRINE_TRIGGER FRIENDLYFORCES 1 1600 2400 1915 2800 1 0 0 1\r\n"
    "; Phase 2: Alpha 1 over the river\r\n"
    "DOCTRINE_MESSAGE WIN \"Alpha 1 is over the river.\\nPush on into the east bank.\"\r\n"
    "DOCTRINE_TRIGGER LOCATION 8388609 2150 2592 120 0 0 0 0 2\r\n"
    "WIN_TRIGGER DESTROYED_IN_LOCATION 0 0 0 0 0 0 0 0 0\r\n"
    "WIN_TRIGGER TIMER 5400 0 0 0 0 0 0 0 1\r\n"
    "WIN_TRIGGER FRIENDLYFORCES 1 0 0 1915 8000 1 0 0 1\r\n"
    "LOSE_TRIGGER DESTROYED_IN_LOCATION 0 0 0 0 0 0 0 0 0\r\n";

// As the mission editor writes them: no large missiles in this mission, and
// supply units shrug off a quarter of the damage they take.
const char* const RULES =
    "\r\n;;;RULES OF ENGAGEMENT\r\n"
    "RULEOFENGAGEMENT Land_Resources. AllLand 1\r\n"
    "RULEOFENGAGEMENT Air_Resources. AllAir 1\r\n"
    "RULEOFENGAGEMENT Sea_Resources. AllSea 1\r\n"
    "RULEOFENGAGEMENT Special_Ops. Allspecops 1\r\n"
    "RULEOFENGAGEMENT Large_Missiles. AllLargeMissiles 0\r\n"
    "RULEOFENGAGEMENT Land_mines. ILA_Volcano 1\r\n"
    "RULEOFENGAGEMENT Sea_mines. ILA_Mine_Layer 1\r\n"
    "RULEOFENGAGEMENT US_Nukes. US_NukeSiloB 0\r\n"
    "RULEOFENGAGEMENT ILA_Nukes. ILA_NukeSiloB 0\r\n"
    "RULEOFENGAGEMENT ILA_SCUDS. ILA_SCUD 0\r\n"
    "RULEOFENGAGEMENT SUPPLY_AMOUNT SUPPLY_AMOUNT 0\r\n"
    "RULEOFENGAGEMENT SUPPLY_DAMAGE SUPPLY_DAMAGE 25\r\n"
    "\r\n\r\n";

// A page behind a phase message: its text, a button to the phase plan, and
// one back to the game (Esc too). Each button is a plate with its label
// written over it; a label's place is its baseline.
std::string page_offering_the_plan(const char* comment, const char* background, const char* text_file) {
    return std::string("; ") + comment + "\r\n" +
           "ENABLE_E\r\n"
           "BACKGROUND 1 " + background + "\r\n"
           "FONTSET 4 255 205 90\r\n"
           "TEXTFILE " + text_file + " 60 80\r\n"
           "!plan\r\n"
           "TRANSPARENT_IMAGE -mnd\\plate.tga 220 320 0 0 0\r\n"
           "HIGHLIGHT_IMAGE plan -mnd\\plateh.tga\r\n"
           "LINKTOPHASE plan\r\n"
           "TEXTSTART\r\n"
           "PHASE PLAN\r\n"
           "TEXTEND label 240 346\r\n"
           "!back\r\n"
           "TRANSPARENT_IMAGE -mnd\\plate.tga 220 380 0 0 0\r\n"
           "HIGHLIGHT_IMAGE back -mnd\\plateh.tga\r\n"
           "BASE_LINK back\r\n"
           "TEXTSTART\r\n"
           "BACK TO THE BATTLE\r\n"
           "TEXTEND label 240 406\r\n"
           "WAIT_FOREVER\r\n";
}

// Behind the bridge message. The page's text breaks its lines where the
// markup says so (\n), not at the file's line ends.
const char* const BRIDGE_TEXT =
    "Red 1, an I.L.A. tank, stands at the east end of the bridge.\\n\r\n"
    "Keep it on its own bank: bring a tank or a squad up to the\\n\r\n"
    "west end and hold the crossing until the phase is complete.\r\n";

// Behind the phase-plan warning.
const char* const WARNING_TEXT =
    "The phase plan sets the order of the operation.\\n\r\n"
    "Acting ahead of it exposes units that the current\\n\r\n"
    "phase still needs where they are.\r\n";

// A button plate, 220 x 40, darker rim, lit when highlighted.
bool write_plate(const std::string& path, bool lit) {
    DemoPicture c(220, 40, DEMO_KEY);
    const u16 rim = lit ? img_pixel(31, 26, 10) : img_pixel(12, 18, 26);
    const u16 face = lit ? img_pixel(12, 16, 6) : img_pixel(4, 8, 14);
    c.rect(1, 1, 218, 38, rim);
    c.rect(3, 3, 214, 34, face);
    return c.write(path);
}


}  // namespace

std::string demo_mission_triggers() { return TRIGGERS; }

std::string demo_mission_rules() { return RULES; }

int demo_write_phase_pages(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/mnc/mnd");
    const std::string sounds = demo_make_folder(root, "data/mnc/mnd/sounds");
    if (folder.empty() || sounds.empty()) return 0;
    const std::string bridge_page =
        page_offering_the_plan("The crossing under threat: the phase plan, or back to the game.", "14 22 40", "mnd\\bridge.qwt");
    const std::string warning_page =
        page_offering_the_plan("Acting out of phase: the phase plan, or back to the game.", "40 14 14", "mnd\\id17t001.qwt");
    return demo_write_text_file(folder + "/bridge.dmt", bridge_page) &&
                   demo_write_text_file(folder + "/bridge.qwt", BRIDGE_TEXT) &&
                   demo_write_text_file(folder + "/id17p001.dmt", warning_page) &&
                   demo_write_text_file(folder + "/id17t001.qwt", WARNING_TEXT) &&
                   write_plate(folder + "/plate.tga", false) && write_plate(folder + "/plateh.tga", true) &&
                   demo_write_sound_file(sounds + "/bridge.vag", demo_sound::VOICE_RATE, demo_sound::radio_call(6, 180.0, 17)) &&
                   demo_write_sound_file(sounds + "/ids17.vag", demo_sound::VOICE_RATE, demo_sound::radio_call(8, 150.0, 29))
               ? 1
               : 0;
}
