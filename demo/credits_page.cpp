// The credits page the main menu opens, "data\mnc\gamesel\credits.pgs": who
// made the game, shown with every effect a page can play. The title comes
// in on a laser beam over a darkened band; a photograph slides in and
// takes a frame; a badge gets its stamp merged in; three animations turn
// (the packed one held on its first frame until the page lets it go); a
// picture fades from black through its key frames; the credits change
// slide by slide; a ticker runs along the foot of the screen; and last the
// column's video plays full screen. The effect files themselves
// ("data\mnc\effects\") are written with the effects.
#include <string>

#include "demo.h"
#include "demo_files.h"

namespace {

constexpr const char CREDITS_PAGE[] =
    "; The credits, with every effect a page can play.\r\n"
    "ENABLE_E\r\n"
    "BACKGROUND 1 6 8 16\r\n"
    "FONTSET 4 220 220 220\r\n"
    "; The title: drawn by the laser over a darkened band, 272 x 140.\r\n"
    "!laser\r\n"
    "DIM_PAGE 264 20 272 140 -3 -3 -2\r\n"
    "LASER_DRAW laser data\\mnc\\effects\\lasertxt.lsr data\\mnc\\effects\\laserbm.lsr\r\n"
    "; A photograph of the crew slides in from the right in two seconds, in its frame.\r\n"
    "!photo\r\n"
    "STANDARD_IMAGE -gamesel\\crew.tga 800 190 0 0 0\r\n"
    "PHOTO photo 0\r\n"
    "MANIPULATE_IMAGE photo 560 190 -1 -1 48\r\n"
    "; The badge with its stamp merged in.\r\n"
    "!badge\r\n"
    "STANDARD_IMAGE -gamesel\\badge.tga 600 390 0 0 0\r\n"
    "OVERLAYIMAGE badge -gamesel\\stamp.tga 0\r\n"
    "MERGEOVERLAY badge none\r\n"
    "; The animations: standard and translucent ones turning, the packed one\r\n"
    "; waiting on its first frame.\r\n"
    "!spin\r\n"
    "STANDARD_ANIM data\\mnc\\effects\\spin.anm 60 200 0 0 100 1 0\r\n"
    "!spinpk\r\n"
    "TRANSPARENT_ANIM data\\mnc\\effects\\spinpk.anm 60 320 0 0 100 3 0\r\n"
    "!glow\r\n"
    "TRANSLUCENT_ANIM data\\mnc\\effects\\glow.anm 60 440 0 0 120 1 0\r\n"
    "; Dawn over the river, from black, round and round.\r\n"
    "!dawn\r\n"
    "COLORFADE_ANIM data\\mnc\\effects\\dawn.fad 240 190 0 0 0 1\r\n"
    "; The credits, slide by slide, each typed out as it comes.\r\n"
    "!roles\r\n"
    "TEXTSTART\r\n"
    "\\t20DUNMERE\\n\r\n"
    "A real-time strategy game for Linux\r\n"
    "TEXTEND roles 240 400\r\n"
    "!makers\r\n"
    "TEXTSTART\r\n"
    "\\t20Design and programming\\n\r\n"
    "The Dunmere developers\r\n"
    "TEXTEND makers 240 400\r\n"
    "!art\r\n"
    "TEXTSTART\r\n"
    "\\t20Maps, missions, pictures, sounds and video\\n\r\n"
    "Made by the demo generator\r\n"
    "TEXTEND art 240 400\r\n"
    "IMAGE_OFF makers\r\n"
    "IMAGE_OFF art\r\n"
    "TEXT_SWITCH roles makers 48\r\n"
    "TEXT_SWITCH roles art 48\r\n"
    "TICKER 0 570 800 \"Dunmere - thank you for playing. Esc or BACK returns to the main menu.\"\r\n"
    "!back\r\n"
    "TRANSPARENT_IMAGE -gamesel\\backbut.tga 20 500 0 0 gamesel\\page1.pgs\r\n"
    "HIGHLIGHT_IMAGE back -gamesel\\backbuth.tga\r\n"
    "WAIT 6000\r\n"
    "PLAY_ANIM spinpk\r\n"
    "WAIT 6000\r\n"
    "; Last, the column on the march, full screen.\r\n"
    "FULLSCREEN_VID column.MPG column.vag 224 168 72\r\n"
    "WAIT_FOREVER\r\n";

// The crew's photograph: five figures against a hangar wall.
bool write_photo(const std::string& path) {
    DemoPicture c(200, 150, img_pixel(10, 12, 14));
    c.rect(0, 100, 200, 50, img_pixel(13, 12, 10));
    for (i32 k = 0; k < 12; ++k) c.rect(k * 17, 0, 2, 100, img_pixel(8, 10, 12));
    for (i32 k = 0; k < 5; ++k) {
        const double x = -76.0 + k * 38.0;
        c.box(x, 20, 11, 26, 0, img_pixel(6, 9, 6));                  // body
        c.disc(x, -14, 9, img_pixel(24, 19, 15));                      // head
        c.box(x, -23, 10, 3, 0, img_pixel(5, 8, 5));                   // cap
    }
    return c.write(path);
}

// The badge, and the stamp keyed over it.
bool write_badge(const std::string& badge_path, const std::string& stamp_path) {
    DemoPicture badge(120, 120, img_pixel(6, 8, 16));
    badge.disc(0, 0, 56, img_pixel(20, 16, 6));
    badge.disc(0, 0, 50, img_pixel(8, 12, 22));
    DemoPicture stamp(120, 120, DEMO_KEY);
    stamp.box(0, 0, 46, 11, -0.35, img_pixel(28, 6, 6));
    demo_stamp_centred(stamp, "DUNMERE", 60, 54, 2, img_pixel(31, 31, 31), img_pixel(16, 2, 2));
    return badge.write(badge_path) && stamp.write(stamp_path);
}

}  // namespace

int demo_write_credits_page(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/mnc/gamesel");
    if (folder.empty()) return 0;
    return demo_write_text_file(folder + "/credits.pgs", CREDITS_PAGE) && write_photo(folder + "/crew.tga") &&
                   write_badge(folder + "/badge.tga", folder + "/stamp.tga")
               ? 1
               : 0;
}
