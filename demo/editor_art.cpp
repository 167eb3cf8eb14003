// The map editor's screen picture, with a labelled button on each of its
// mouse rectangles, and a sector picture to import, both painted here. The
// labels are written with the game's own text drawing in its built-in font.
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"

namespace {

constexpr i32 SCREEN_W = 800, SCREEN_H = 600;
constexpr i32 SECTOR_SIDE = 320;

const u16 GROUND = img_pixel(4, 5, 8);
const u16 PANEL = img_pixel(7, 8, 11);
const u16 BUTTON = img_pixel(9, 12, 17);
const u16 RIM = img_pixel(17, 20, 25);
const u16 WELL = img_pixel(1, 1, 2);

struct Button {
    i32 x1, y1, x2, y2;
    const char* label;
};

// The rectangles the editor's mouse commands answer to, with their words.
constexpr Button buttons[] = {
    {472, 481, 488, 490, "-"},     {492, 481, 509, 490, "+"},      {517, 481, 535, 490, "-"},
    {538, 481, 555, 490, "+"},     {503, 363, 519, 371, "<"},      {524, 363, 540, 372, ">"},
    {505, 4, 521, 12, "<"},        {527, 4, 541, 12, ">"},         {48, 7, 66, 16, "<"},
    {70, 7, 84, 16, ">"},          {2, 21, 12, 39, "^"},           {2, 42, 12, 60, "v"},
    {648, 345, 689, 357, "New"},   {711, 345, 753, 357, "Del"},    {654, 572, 671, 581, "<"},
    {675, 572, 692, 581, ">"},     {18, 540, 40, 590, "?"},        {585, 347, 626, 356, "Copy"},
    {743, 366, 793, 375, "Tiles"}, {730, 432, 779, 440, "Object"}, {546, 362, 588, 372, "Frame"},
    {549, 4, 591, 12, "Frame"},    {89, 7, 141, 17, "Animate"},    {512, 429, 562, 437, "Lodge"},
    {743, 6, 790, 16, "Mask"},
};

void frame(DemoPicture& c, i32 x1, i32 y1, i32 x2, i32 y2, u16 fill) {
    c.rect(x1 - 1, y1 - 1, x2 - x1 + 3, y2 - y1 + 3, RIM);
    c.rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1, fill);
}

// The text drawing writes into whatever the draw target points at: here,
// the picture being painted.
void label(DemoPicture& c, const Button& b) {
    const i32 w = img_text_width(b.label);
    const i32 x = (b.x1 + b.x2 + 1 - w) / 2;
    const i32 y = (b.y1 + b.y2 + 1) / 2 + img_text_baseline() / 2;  // y is the baseline
    img_push_target();
    draw_target.image_pixels = draw_target.text_pixels = c.px.data();
    draw_target.width = c.w;
    draw_target.height = c.h;
    img_set_clip_rect(b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1);
    img_draw_text_clipped(b.label, x, y);
    img_pop_target();
}

bool write_menu(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/editor");
    if (folder.empty()) return false;
    DemoPicture c(SCREEN_W, SCREEN_H, GROUND);
    // The views the editor draws into: the map, the sector, the tile strip,
    // the overlay preview and the zoom slider's groove.
    frame(c, 17, 25, 436, 482, WELL);
    frame(c, 472, 21, 791, 340, WELL);
    frame(c, 472, 380, 791, 411, WELL);
    frame(c, 654, 442, 779, 568, WELL);
    frame(c, 154, 526, 452, 533, PANEL);
    frame(c, 446, 456, 600, 510, PANEL);
    img_load_font(0, nullptr);
    img_select_font(0, 240, 240, 240);
    for (const Button& b : buttons) {
        frame(c, b.x1, b.y1, b.x2, b.y2, BUTTON);
        label(c, b);
    }
    img_free_font(0);
    return c.write(folder + "/menu.tga");
}

// A meadow crossed by a track, with a pond: one sector to import.
bool write_sector_picture(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/maps");
    if (folder.empty()) return false;
    DemoPicture c(SECTOR_SIDE, SECTOR_SIDE, img_pixel(6, 14, 4));
    for (i32 y = 0; y < SECTOR_SIDE; ++y)
        for (i32 x = 0; x < SECTOR_SIDE; ++x)
            if ((x * 7 + y * 13) % 29 == 0) c.put(x, y, img_pixel(8, 17, 5));
    c.rect(0, 144, SECTOR_SIDE, 32, img_pixel(15, 12, 8));
    c.disc(64, -80, 44, img_pixel(3, 8, 18));
    c.disc(64, -80, 36, img_pixel(4, 10, 22));
    return c.write(folder + "/meadow.tga");
}

}  // namespace

int demo_write_editor_art(const std::string& root) { return write_menu(root) && write_sector_picture(root) ? 1 : 0; }
