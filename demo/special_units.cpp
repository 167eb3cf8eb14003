// The demo's fighting specialists: a field gun that cannot move and a light
// tank that rolls over when destroyed, an anti-aircraft gun and the jamming
// truck that blinds it (with the marker drawn over a jammed unit), a drone
// launcher with its drones, and a ram truck that drives into what it is sent
// against: their definitions and their art.
#include <cmath>
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

// Shared by the gun barrels and the jammer's aerial, so a change here recolours four of the units.
u16 steel() { return img_pixel(6, 6, 6); }

// The barrel's place is an offset of 10 turned through the angle a: a = 0 puts its middle at (10,
// 0), a quarter turn at (0, 10). The box is given the same a, so the barrel points the way it is
// offset; changing one without the other would pull it out of line with the body. The other
// drawers place their parts the same way.
void draw_field_gun(DemoPicture& c, double a) {
    c.box(0, 0, 8, 8, a, img_pixel(10, 13, 7));
    c.box(10 * std::cos(a), 10 * std::sin(a), 10, 1.5, a, steel());
}
void draw_light_tank(DemoPicture& c, double a) {
    c.box(0, 0, 10, 6, a, img_pixel(22, 18, 10));
    // The turret is round and sits on the centre, so it needs neither an angle nor an offset.
    c.disc(0, 0, 4, img_pixel(16, 13, 7));
    c.box(7 * std::cos(a), 7 * std::sin(a), 6, 1, a, steel());
}
void draw_flak(DemoPicture& c, double a) {
    c.box(0, 0, 9, 7, a, img_pixel(20, 16, 9));
    // The direction square to the barrels, used to set the pair apart. With a = 0, s is a quarter
    // turn, so the barrels are centred at (6, 2) and (6, -2), both still pointing along a.
    const double s = a + DEMO_PI / 2;
    c.box(6 * std::cos(a) + 2 * std::cos(s), 6 * std::sin(a) + 2 * std::sin(s), 7, 0.8, a, steel());
    c.box(6 * std::cos(a) - 2 * std::cos(s), 6 * std::sin(a) - 2 * std::sin(s), 7, 0.8, a, steel());
}
// The negative offset sets the dish behind the centre: at a = 0 it lies at (-3, 0) and the aerial
// at (6, 0). The aerial's sizes, 1 then 7, put its long side across the heading, where the gun
// barrels have theirs along it.
void draw_jammer(DemoPicture& c, double a) {
    c.box(0, 0, 11, 6, a, img_pixel(10, 13, 7));
    c.disc(-3 * std::cos(a), -3 * std::sin(a), 4, img_pixel(26, 26, 28));  // the jamming dish
    c.box(6 * std::cos(a), 6 * std::sin(a), 1, 7, a, steel());               // its aerial
}
void draw_drone(DemoPicture& c, double a) {
    c.box(0, 0, 7, 1.5, a, img_pixel(20, 20, 22));
    // The wings: short along the heading and long across it, set 1 ahead of the middle of the
    // body.
    c.box(1 * std::cos(a), 1 * std::sin(a), 2, 8, a, img_pixel(20, 20, 22));
}
void draw_drone_launcher(DemoPicture& c, double a) {
    c.box(0, 0, 12, 7, a, img_pixel(20, 16, 9));
    c.box(2 * std::cos(a), 2 * std::sin(a), 9, 2, a, img_pixel(26, 26, 24));
}
void draw_ram_truck(DemoPicture& c, double a) {
    // The body sits 2 behind the centre to leave room for the charge at 9 ahead.
    c.box(-2 * std::cos(a), -2 * std::sin(a), 9, 6, a, img_pixel(10, 13, 7));
    c.box(9 * std::cos(a), 9 * std::sin(a), 3, 6, a, img_pixel(28, 4, 4));  // the charge up front
}

// Shared by all the land units, even those with SPEED 0.0. The text ends in a newline because
// END_RESOURCE is appended straight after it.
std::string land_pass() {
    return "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nAIRPASS 0.0\nSOFT_SAND 0.6\nOCEAN_BEACH 0.8\nOCEAN 0.0\nRIVER "
           "0.0\nSTREAM 0.5\nCLIFF 0.0\n";
}
// Unlike the land table, NOPASS and AIRPASS are 1.0 here, and no kinds of ground are listed.
std::string air_pass() { return "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 1.0\nAIRPASS 1.0\n"; }

}  // namespace

// Returns 1 only when every picture is written. The first failure returns 0 and leaves the files
// already written in place.
int demo_write_special_art(const std::string& root) {
    // Each stem must match the one given to demo_direction_lines in demo_special_resources, or the
    // definition would name art not written here.
    struct Unit {
        const char* stem;
        i32 size;
        DemoDirectionDrawer draw;
    } units[] = {{"fieldgun", 32, draw_field_gun}, {"lighttank", 28, draw_light_tank},
                 {"flak", 28, draw_flak},          {"jammer", 32, draw_jammer},
                 {"drone", 20, draw_drone},        {"dronelauncher", 32, draw_drone_launcher},
                 {"ramtruck", 28, draw_ram_truck}};
    for (const Unit& u : units)
        if (!demo_write_directions(root, u.stem, u.size, u.draw)) return 0;
    // The marker over a jammed unit: a broken ring with a flash through it.
    DemoPicture marker(24, 24, DEMO_KEY);
    // The test takes x and y from the middle of the picture. The ring lies between radii 8 and 11,
    // and leaving out |x| <= 2 breaks it at top and bottom: (9, 0) is painted, (0, 9.5) is not.
    // The flash is a slanted line where x is about -0.4 y, so (-2, 5) is on it.
    marker.fill(img_pixel(31, 31, 8), [](double x, double y) {
        const double r = std::hypot(x, y);
        return (r > 8 && r < 11 && std::fabs(x) > 2) || (std::fabs(x + y * 0.4) < 1.2 && std::fabs(y) < 9);
    });
    return marker.write(root + "/data/art/fx/jamdevice.tga") ? 1 : 0;
}

// ORDNANCE: weapon, flags (1 hits ground, 2 hits air), damage, sound, reach,
// supply cost per shot, slot (2 ground-air, 3 ground-ground).
std::string demo_special_resources() {
    // ORDNANCE flags combine bits: 41 has bit 1 set and not 2, so it hits ground, while the flak's
    // 42 has 2 and not 1. The slot counts from zero into SHOTCOUNT: slot 3 goes with "0 0 0 1 0",
    // slot 2 with "0 0 1 0 0", so change the two together. Ram_Crew borrows the "infantry"
    // pictures, which demo_write_special_art does not draw.
    return "; The marker a jammer leaves over each unit it blinds\n"
           "GENERIC_RESOURCE JamDevice\n2DFILE data\\art\\fx\\jamdevice.tga\nTYPE GENERIC\nEND_RESOURCE\n\n"
           "; A field gun cannot move, so it takes on whatever comes into its sight by itself\n"
           "UNIQUE_RESOURCE Field_Gun\n" +
           demo_direction_lines("fieldgun") +
           "TYPE LAND\nRESPONSE ARMOR\nDESC Field_Gun\nSPEED 0.0\nARMOR 2\nSHIELD 300 0\nVISUAL_RANGE 1000\n"
           "VECTORS 14 14 14 14\nORDNANCE TankShell 41 30 0 700 100 3\nSHOTCOUNT 0 0 0 1 0\n" +
           land_pass() +
           "END_RESOURCE\n\n"
           "; A light tank rolls over onto its side when destroyed (FRAGFLAGS 512)\n"
           "UNIQUE_RESOURCE Light_Tank\n" +
           demo_direction_lines("lighttank") +
           "TYPE LAND\nRESPONSE ARMOR\nDESC Light_Tank\nSPEED 2.0\nARMOR 2\nSHIELD 300 0\nVISUAL_RANGE 900\n"
           "VECTORS 12 12 12 12\nFRAGFLAGS 512\nORDNANCE TankShell 41 10 0 600 100 3\nSHOTCOUNT 0 0 0 1 0\n" +
           land_pass() +
           "END_RESOURCE\n\n"
           "; Anti-aircraft guns see as far as they reach, and shoot only at what flies\n"
           "UNIQUE_RESOURCE Flak\n" +
           demo_direction_lines("flak") +
           "TYPE LAND\nRESPONSE ARMOR\nDESC Flak_Gun\nSPEED 0.0\nARMOR 2\nSHIELD 20 0\nVISUAL_RANGE 800\n"
           "VECTORS 12 12 12 12\nFRAGFLAGS 512\nORDNANCE TankShell 42 15 0 800 100 2\nSHOTCOUNT 0 0 1 0 0\n" +
           land_pass() +
           "END_RESOURCE\n\n"
           "; The jamming truck blinds enemy air defence on the ground ahead of it (ARMOR 27)\n"
           "UNIQUE_RESOURCE Jammer\n" +
           demo_direction_lines("jammer") +
           "TYPE LAND\nRESPONSE ARMOR\nDESC Jamming_Truck\nSPEED 2.0\nARMOR 27\nVISUAL_RANGE 600\n"
           "VECTORS 14 14 14 14\n" +
           land_pass() +
           "END_RESOURCE\n\n"
           "; The launcher sends out a drone every 640 steps, eight in all\n"
           "UNIQUE_RESOURCE Drone\n" +
           demo_direction_lines("drone") +
           "TYPE AIR\nRESPONSE AIR\nDESC Drone\nSPEED 5.0\nALTDELTA 200 4\nVISUAL_RANGE 700\n" + air_pass() +
           "END_RESOURCE\n\n"
           "UNIQUE_RESOURCE Drone_Launcher\n" +
           demo_direction_lines("dronelauncher") +
           "TYPE LAND\nRESPONSE ARMOR\nDESC Drone_Launcher\nSPEED 0.0\nARMOR 2\nVECTORS 16 16 16 16\n" + land_pass() +
           "END_RESOURCE\n\n"
           "; A ram truck with its one crewman of ARMOR 47 aboard, told to attack, drives into its\n"
           "; target and blows up\n"
           "UNIQUE_RESOURCE Ram_Truck\n" +
           demo_direction_lines("ramtruck") +
           "TYPE LAND\nRESPONSE LAND\nDESC Ram_Truck\nSPEED 3.0\nARMOR 2\nMAXCHILDREN 1\nVECTORS 12 12 12 12\n" +
           land_pass() +
           "END_RESOURCE\n\n"
           "UNIQUE_RESOURCE Ram_Crew\n" +
           demo_direction_lines("infantry") +
           "TYPE LAND\nRESPONSE INFANTRY\nDESC Ram_Crew\nSPEED 0.8\nARMOR 47\n" + land_pass() + "END_RESOURCE\n\n";
}
