// The I.L.A. side's command scripts for the demo mission, one file per
// scripted object in "DATA\SBMS\LEVEL01\" (and the same for the mission by
// night, "LEVEL02"). The mission ties each to its object by the EXTRA line
// (script mode RUN_C2 with the script's number) and runs it beside the
// object's orders as its secondary process: the armour drives to the bridge
// and hunts, the boat patrols the coast (and points the player at the US
// armour), the barracks calls in infantry and the plane scouts the US bank.
#include <cstdio>

#include "demo.h"
#include "demo_files.h"

namespace {

struct DemoScript {
    i32 object_id;
    i32 number;
    const char* text;
};

// Object ids as the mission places them; 0x80000A (8388618) is the US
// supply dump the plane looks over.
const DemoScript scripts[] = {
    {0x80000B, 1,
     "; Red 1: down to the east end of the bridge, then hunt whatever comes over it\r\n"
     "MOVE_UNIT -2 2200 2450 0\r\n"
     "WAITFORTIME 300\r\n"
     "! hunt\r\n"
     "CLEARARESOURCEID 1\r\n"
     "FINDARESOURCEID ALLGROUND 1 -2 0 1200 1\r\n"
     "IF NOT_TARGET THEN GOTO search\r\n"
     "ATKUNIT -2 -1\r\n"
     "WAITFORTIME 150\r\n"
     "GOTO hunt\r\n"
     "! search\r\n"
     "SAD_UNIT -2 2150 2600\r\n"
     "WAITFORTIME 150\r\n"
     "GOTO hunt\r\n"},
    {0x800010, 2,
     "; Gull: patrols the coast between the reef and the carrier\r\n"
     "MAKE_PATROL_PATH 2 4700 1700 0\r\n"
     "MAKE_PATROL_PATH 2 4700 2900 0\r\n"
     "MAKE_PATROL_PATH 2 4950 2900 0\r\n"
     "MAKE_PATROL_PATH 2 4950 1700 0\r\n"
     "ADD_UNIT_TO_PATROL -2\r\n"
     "; a while later, points the player at the armour: the note stays up\r\n"
     "; until Alpha 1 (8388609) is selected or gone\r\n"
     "WAITFORTIME 400\r\n"
     "POPUP_TRIGGER 8388609 0 0 0 0\r\n"
     "ACTIVE_POPUP 20 60 \"Alpha 1 leads the US armour.\\nSelect it to take the bridge.\" NOPAGE NOSOUND\r\n"},
    {0x8000F0, 3,
     "; Red Barracks: calls in a rifle squad now and then, while the side\r\n"
     "; keeps 200 in supplies\r\n"
     "WAITFORTIME 100\r\n"
     "! train\r\n"
     "IF ENEMY_SUPPLY_LESS 40 THEN GOTO rest\r\n"
     "BUILD -1 0 -2 Infantry\r\n"
     "! rest\r\n"
     "WAITFORTIME 750\r\n"
     "GOTO train\r\n"},
    {0x80000F, 4,
     "; Kestrel: looks over the US supply dump, then somewhere at random\r\n"
     "WAITFORTIME 50\r\n"
     "! scout\r\n"
     "RCNUNIT -2 8388618\r\n"
     "WAITFORTIME 600\r\n"
     "RCNUNIT -2 -4\r\n"
     "WAITFORTIME 600\r\n"
     "GOTO scout\r\n"},
};

}  // namespace

int demo_command_script_of(int object_id) {
    for (const DemoScript& s : scripts)
        if (s.object_id == object_id) return s.number;
    return demo_campaign_script_of(object_id);
}

int demo_write_command_scripts(const std::string& root) {
    for (const char* level : {"data/sbms/level01", "data/sbms/level02"}) {
        const std::string folder = demo_make_folder(root, level);
        if (folder.empty()) return 0;
        for (const DemoScript& s : scripts) {
            char name[32];
            std::snprintf(name, sizeof name, "/cbms%04d.qws", s.number);
            if (!demo_write_text_file(folder + name, s.text)) return 0;
        }
    }
    return 1;
}
