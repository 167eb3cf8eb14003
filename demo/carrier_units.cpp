// The demo's carrier ship with aircraft parked on its deck, the I.L.A.
// missile launcher with its raising arm and the missile it reloads, and the
// engineers' HQ vehicle: their definitions and their art.
#include <cmath>
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

// A flat deck well forward of the centre, where the parked aircraft stand,
// and the island on its right side.
void draw_carrier(DemoPicture& c, double a) {
    // Each part's centre is an offset along and across the heading, turned by hand: forward f and
    // sideways s become (f*ca - s*sa, f*sa + s*ca). The island at f = 20, s = 14 lands at (20, 14)
    // for angle 0 and at (-14, 20) for a quarter turn, so it keeps to its side of the deck.
    const double ca = std::cos(a), sa = std::sin(a);
    // The boxes go from largest to smallest, since each is painted over the one before and leaves
    // it showing as a border.
    c.box(50 * ca, 50 * sa, 112, 20, a, img_pixel(12, 13, 14));
    c.box(50 * ca, 50 * sa, 108, 16, a, img_pixel(17, 18, 19));
    c.box(50 * ca, 50 * sa, 100, 0.8, a, img_pixel(28, 28, 26));
    c.box(20 * ca - 14 * sa, 20 * sa + 14 * ca, 10, 4, a, img_pixel(9, 10, 11));
}
void draw_launcher(DemoPicture& c, double a) {
    c.box(0, 0, 13, 7, a, img_pixel(20, 16, 9));
    // The quarter turn added to the heading lays this narrow box across the hull instead of along
    // it.
    c.box(0, 0, 14, 2, a + DEMO_PI / 2, img_pixel(5, 5, 4));
}
void draw_hq_vehicle(DemoPicture& c, double a) {
    c.box(0, 0, 16, 8, a, img_pixel(10, 14, 7));
    c.box(0, 0, 6, 6, a, img_pixel(22, 20, 6));
    c.box(12 * std::cos(a), 12 * std::sin(a), 3, 7, a, img_pixel(12, 14, 18));
}

}  // namespace

// Returns 1 when every picture was written and 0 at the first failure, leaving the files already
// written in place. The names given here must match those in demo_carrier_resources().
int demo_write_carrier_art(const std::string& root) {
    if (!demo_write_directions(root, "carrier", 280, draw_carrier) ||
        !demo_write_directions(root, "launcher", 32, draw_launcher) ||
        !demo_write_directions(root, "hqvehicle", 40, draw_hq_vehicle))
        return 0;
    // The rectangle stops one pixel short of each side, so a rim of the key colour stays round the
    // arm. The missile below fills its whole picture.
    DemoPicture arm(24, 6, DEMO_KEY);
    arm.rect(1, 1, 22, 4, img_pixel(24, 24, 22));
    DemoPicture missile(20, 4, DEMO_KEY);
    missile.rect(0, 0, 20, 4, img_pixel(28, 26, 20));
    return arm.write(root + "/data/art/units/launcharm.tga") && missile.write(root + "/data/art/units/scud.tga") ? 1
                                                                                                                 : 0;
}

std::string demo_carrier_resources() {
    // Adjacent literals join before any + is applied, so a setting split over two source lines,
    // such as SPEED and its 1.0, still comes out as one line of text.
    return "; A carrier parks the aircraft aboard on its deck; the launcher raises its\n"
           "; arm (the second picture, a part of its own) and reloads a ScudShooter\n"
           "UNIQUE_RESOURCE Carrier\n" +
           demo_direction_lines("carrier") +
           "TYPE SEA\nRESPONSE SEA\nDESC Carrier\nSPEED 1.5\nARMOR 22\nMAXCHILDREN 8\nVECTORS 60 60 60 60\n"
           "ALLPASS 0.0\nPASSABLE 0.0\nNOPASS 0.0\nAIRPASS 0.0\nOCEAN 1.0\nRIVER 1.0\nEND_RESOURCE\n\n"
           "UNIQUE_RESOURCE ScudShooter\n2DFILE data\\art\\units\\scud.tga\nTYPE LARGEMISSILE\nDESC Missile\n"
           "END_RESOURCE\n\n"
           "UNIQUE_RESOURCE Launcher\n" +
           demo_direction_lines("launcher") +
           "2DFILE data\\art\\units\\launcharm.tga\nTYPE LAND\nRESPONSE ARMOR\nDESC Missile_Launcher\nSPEED "
           "1.0\n"
           "ARMOR 68\nVECTORS 16 16 16 16\nALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nOCEAN 0.0\nRIVER "
           "0.0\nCLIFF 0.0\n"
           "END_RESOURCE\n\n"
           "UNIQUE_RESOURCE HQEngineers\n" +
           demo_direction_lines("hqvehicle") +
           "TYPE LAND\nRESPONSE LAND\nDESC HQ_Vehicle\nSPEED 2.0\nARMOR 4\nPRIMARY_COMMAND BUILD\nVECTORS 20 "
           "20 20 20\n"
           "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nOCEAN 0.0\nRIVER 0.0\nCLIFF 0.0\nEND_RESOURCE\n\n";
}
