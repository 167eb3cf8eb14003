// What the demo's builders put up and what lies in wait: an airbase that a
// pioneer team raises part by part (a hangar, a shelter and the parks its
// aircraft stand on), a bridge that an amphibious layer spans across the
// river, land mines, and a missile silo with its missile. Their definitions
// and their art.
#include <cmath>
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

// The one green strip that roofed() paints uses this, so the hangar and the shelter carry the same
// band whatever their roof colour.
const u16 US_GREEN = img_pixel(8, 14, 6);
// The site's hazard yellow and the hangar's blue-grey roof: colours nothing
// else on the map shows, so a player (and a test) tells them apart.
const u16 HAZARD_YELLOW = img_pixel(30, 26, 2);
// Passed to roofed() for the hangar alone; the shelter gets a plain grey, which keeps the two
// roofs apart at a glance.
const u16 HANGAR_ROOF = img_pixel(9, 12, 19);

// The building site: yellow and black hazard stripes round a bare plot.
DemoPicture site_picture(i32 w, i32 h) {
    DemoPicture c(w, h, DEMO_UNIT_KEY);
    // Starting at row 1 leaves row 0 in the key colour the picture was filled with; roofed() and
    // deck() keep the same free row.
    for (i32 y = 1; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            // The rim is 6 pixels wide: on the 96 x 96 airbase site it takes columns 0 to 5 and 90
            // to 95. The top band shows only rows 1 to 5, since row 0 is never painted.
            const bool rim = x < 6 || y < 6 || x >= w - 6 || y >= h - 6;
            // Adding x and y makes the stripes run diagonally, each 6 pixels wide along a row. At
            // (0, 1) the sum 1 gives 1 / 6 = 0, even, so near-black; at (6, 1) the sum 7 gives 1,
            // odd, so yellow.
            c.put(x, y,
                  rim ? (((x + y) / 6) % 2 ? HAZARD_YELLOW : img_pixel(3, 3, 3)) : img_pixel(15, 12, 8));
        }
    return c;
}

DemoPicture roofed(i32 w, i32 h, u16 roof) {
    DemoPicture c(w, h, DEMO_UNIT_KEY);
    // Each rectangle covers part of the one before, so the order matters: the dark plate first,
    // then the roof inset by 2 pixels, which leaves the plate showing as an edge, then the green
    // strip. For the 64-high hangar the plate fills rows 1 to 63, the roof rows 3 to 61 and the
    // strip rows 56 to 58.
    c.rect(0, 1, w, h - 1, img_pixel(6, 6, 7));
    c.rect(2, 3, w - 4, h - 5, roof);
    c.rect(2, h - 8, w - 4, 3, US_GREEN);
    return c;
}

// Planks across the water: one square of deck, and the ramps at its ends.
DemoPicture deck(bool ramp) {
    DemoPicture c(64, 64, DEMO_KEY);
    // Planks are 8 rows deep and alternate in shade: rows 1 to 7 are the darker brown, 8 to 15 the
    // lighter. The 64 rows hold an even number of planks, so the shades still alternate where one
    // square follows another down the screen.
    for (i32 y = 1; y < 64; ++y)
        for (i32 x = 0; x < 64; ++x)
            c.put(x, y, (y / 8) % 2 ? img_pixel(17, 12, 7) : img_pixel(14, 10, 6));
    // Painted after the planks, because it covers rows 1 to 6 of the first one with grey; that
    // band is all that sets a ramp apart from a deck.
    if (ramp) c.rect(0, 1, 64, 6, img_pixel(10, 10, 10));
    return c;
}

// The angle a is in radians, as it goes straight into cos and sin. The hull comes first because
// the span is drawn over it, and the last box sits 12 units from the middle along the heading, so
// it moves round with the vehicle.
void draw_layer(DemoPicture& c, double a) {
    c.box(0, 0, 13, 8, a, img_pixel(9, 13, 6));
    c.box(0, 0, 9, 6, a, img_pixel(17, 12, 7)); // the folded span on its back
    c.box(12 * std::cos(a), 12 * std::sin(a), 3, 7, a, img_pixel(12, 14, 18));
}

// The two discs look alike at every heading, so only the dark bar, 4 units out along a, shows
// which way the figure faces.
void draw_pioneer(DemoPicture& c, double a) {
    c.disc(0, 0, 4, img_pixel(24, 20, 4));
    c.disc(0, 0, 2, img_pixel(20, 16, 12));
    c.box(4 * std::cos(a), 4 * std::sin(a), 3, 0.8, a, img_pixel(4, 4, 4));
}

// Joined into the Pioneers entry, whose next line follows directly, so the text must end in a line
// break. The bridge layer spells out its own table instead: it needs RIVER at 0.5, where this one
// has 0.0, to enter the water it bridges.
const char* const LAND_PASS =
    "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nAIRPASS 0.0\nSOFT_SAND 0.6\nOCEAN_BEACH 0.8\n"
    "OCEAN 0.0\nRIVER 0.0\nSTREAM 0.5\nCLIFF 0.0\n";

} // namespace

// Returns 1 only if every picture was written. The && chain stops at the first failure, and files
// written before it stay on disk. File names here must match the 2DFILE lines in
// demo_engineering_resources().
int demo_write_engineering_art(const std::string& root) {
    // File names are appended directly, so the closing slash has to stay.
    const std::string b = root + "/data/art/buildings/";
    DemoPicture mine(10, 10, DEMO_KEY);
    mine.disc(0, 0, 4, img_pixel(7, 7, 5));
    mine.disc(0, 0, 1.5, img_pixel(26, 6, 4));
    // The silo seen from above: a concrete ring round its shut door.
    DemoPicture silo(48, 48, DEMO_UNIT_KEY);
    // The dark shaft is laid over the concrete disc, leaving a ring between radius 14 and 22. The
    // two door leaves go on last, centred 7 to either side of the middle.
    silo.disc(0, 0, 22, img_pixel(16, 16, 15));
    silo.disc(0, 0, 14, img_pixel(4, 4, 4));
    silo.box(-7, 0, 6.5, 14, 0, img_pixel(10, 12, 8));
    silo.box(7, 0, 6.5, 14, 0, img_pixel(10, 12, 8));
    return demo_write_directions(root, "bridgelayer", 32, draw_layer) &&
                   demo_write_directions(root, "pioneer", 12, draw_pioneer) &&
                   site_picture(96, 96).write(b + "site.tga") &&
                   site_picture(64, 64).write(b + "bridgesite.tga") &&
                   roofed(96, 64, HANGAR_ROOF).write(b + "hangar.tga") &&
                   roofed(48, 48, img_pixel(13, 13, 12)).write(b + "shelter.tga") &&
                   deck(false).write(b + "deck.tga") && deck(true).write(b + "ramp.tga") &&
                   silo.write(b + "silo.tga") && mine.write(root + "/data/art/fx/mine.tga")
               ? 1
               : 0;
}

std::string demo_engineering_resources() {
    // The middle two numbers of each CENTER line are half the picture's size, as in 48 32 for the
    // 96 x 64 hangar and 48 48 for the 96 x 96 site; resize a picture and its line must follow.
    // The name given to demo_direction_lines() must be the one the art was written under.
    std::string s =
        "; The airbase a pioneer team raises: the site counts its progress (its\n"
        "; OBJECTMASK names the building shown see-through meanwhile), then\n"
        "; raises its parts from the LINKTO list (name, entry, x and y from the\n"
        "; site): the hangar, two air parks and a shelter, which lays a third park\n"
        "; of its own. The pioneers carry the site as their build (slot 0) and its\n"
        "; cost.\n"
        "UNIQUE_RESOURCE AirPark\n2DFILE data\\art\\none.tga\nTYPE GENERIC\nARMOR 16\nEND_RESOURCE\n\n"
        "UNIQUE_RESOURCE AirParkMarker\n2DFILE data\\art\\none.tga\nTYPE GENERIC\nARMOR 16\nEND_RESOURCE\n\n"
        "UNIQUE_RESOURCE Airbase_Hangar\n2DFILE data\\art\\buildings\\hangar.tga\nCENTER 0 48 32 0\n"
        "TYPE BUILDING\nDESC Hangar\nARMOR 5\nEND_RESOURCE\n\n"
        "UNIQUE_RESOURCE Airbase_Shelter\n2DFILE data\\art\\buildings\\shelter.tga\nCENTER 0 24 24 0\n"
        "TYPE BUILDING\nDESC Aircraft_Shelter\nARMOR 35\nEND_RESOURCE\n\n"
        "UNIQUE_RESOURCE Airbase\n2DFILE data\\art\\buildings\\site.tga\nCENTER 0 48 48 0\n"
        "TYPE BUILDING\nDESC Airbase\nVISUAL_RANGE 80\nOBJECTMASK Airbase_Hangar\n"
        "LINKTO Airbase_Hangar 1 0 0\n"
        "LINKTO AirPark 2 -112 -64\n"
        "LINKTO Airbase_Shelter 3 -112 64\n"
        "LINKTO AirPark 4 -176 -64\n"
        "END_RESOURCE\n\n"
        "UNIQUE_RESOURCE Pioneers\n" +
        demo_direction_lines("pioneer") +
        "TYPE LAND\nRESPONSE INFANTRY\nDESC Pioneers\nSPEED 0.8\nARMOR 1\nVISUAL_RANGE 600\nPRIMARY_COMMAND "
        "BUILD\n"
        "ORDNANCE Airbase 0 0 0 0 200 0\n" +
        LAND_PASS + "ICON data\\art\\icons\\engineer.tga\nEND_RESOURCE\n\n";
    // The two directions mirror each other: the first ramp steps 29 -14 in one and -29 -14 in the
    // other. Entry number 3 is left out between the two groups.
    s += "; A bridge site spans the water under it once complete: entries 0, 1 and\n"
         "; 2 are the start, middle and end segments across the short way for\n"
         "; one direction, with the step from one segment to the next; entries 4,\n"
         "; 5 and 6 the same for the other direction. The layer drives into the\n"
         "; water to put the site down.\n"
         "UNIQUE_RESOURCE Bridge_Deck\n2DFILE data\\art\\buildings\\deck.tga\nCENTER 0 32 32 0\nTYPE BRIDGE\n"
         "DESC Bridge\nEND_RESOURCE\n\n"
         "UNIQUE_RESOURCE Bridge_Ramp\n2DFILE data\\art\\buildings\\ramp.tga\nCENTER 0 32 32 0\nTYPE BRIDGE\n"
         "DESC Bridge\nEND_RESOURCE\n\n"
         "UNIQUE_RESOURCE Bridge_Site\n2DFILE data\\art\\buildings\\bridgesite.tga\nCENTER 0 32 32 0\nTYPE "
         "BRIDGE\n"
         "DESC Bridge_Site\nOBJECTMASK Bridge_Deck\n"
         "LINKTO Bridge_Ramp 0 29 -14\nLINKTO Bridge_Deck 1 0 0\nLINKTO Bridge_Ramp 2 0 0\n"
         "LINKTO Bridge_Ramp 4 -29 -14\nLINKTO Bridge_Deck 5 0 0\nLINKTO Bridge_Ramp 6 0 0\n"
         "END_RESOURCE\n\n"
         "UNIQUE_RESOURCE Bridge_Layer\n" +
         demo_direction_lines("bridgelayer") +
         "TYPE LAND\nRESPONSE LAND\nDESC Bridge_Layer\nSPEED 1.5\nARMOR 4\nVISUAL_RANGE 600\nPRIMARY_COMMAND "
         "BUILD\nVECTORS 16 16 16 16\n"
         "ORDNANCE Bridge_Site 0 0 0 0 100 0\n"
         "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nAIRPASS 0.0\nOCEAN 0.0\nRIVER 0.5\nSTREAM 0.8\nCLIFF 0.0\n"
         "ICON data\\art\\icons\\truck.tga\nEND_RESOURCE\n\n";
    // Counting the ordnance's name as the first value, the fifth is 24, which is the reach.
    s += "; A land mine: it goes off under whatever drives onto it (within its\n"
         "; reach, the ordnance's fifth value) with the ground burst of its slot 0.\n"
         "UNIQUE_RESOURCE LandMine\n2DFILE data\\art\\fx\\mine.tga\nTYPE GENERIC\nDESC Land_Mine\n"
         "ORDNANCE GrndBomb 1 0 0 24 0 0\nEND_RESOURCE\n\n";
    // Both ordnance lines name the SiloMissile entry defined just above, so a rename has to touch
    // all three places; the two lines differ only in their last number, 0 and 4.
    s += "; A missile silo: on an attack order its door (four frames, each held\n"
         "; for two steps) opens, the missile it holds leaves, and the door closes.\n"
         "UNIQUE_RESOURCE SiloMissile\n2DFILE data\\art\\units\\scud.tga\nTYPE LARGEMISSILE\nDESC Missile\n"
         "SPEED 10.0\nFIRE_EFFECT Explosion\nORDNANCE Explosion 0 0 0 60 100 0\nEND_RESOURCE\n\n"
         "UNIQUE_RESOURCE Missile_Silo\n2DFILE data\\art\\buildings\\silo.tga\nCENTER 0 24 24 0\n2DFRAMES 4\n"
         "ACTION 0 0 0 3 4 1\nTYPE BUILDING\nDESC Missile_Silo\nARMOR 33\n"
         "ORDNANCE SiloMissile 1 150 0 3000 0 0\nORDNANCE SiloMissile 1 150 0 3000 0 4\nEND_RESOURCE\n\n";
    return s;
}
