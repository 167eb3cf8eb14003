// Pictures in and out of the map editor. A 320 x 320 picture is one sector cut
// into its 10 x 10 tiles; anything larger is a map (or its clip layer) cut
// into sectors; anything else can become an overlay.
#include "tools/sector_images.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "map/terrain.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "tools/collision_editor.h"
#include "tools/editor_tiles.h"
#include "tools/map_editor.h"

// While this is nonzero, ed_generate_clip_layer_from_image repaints the tiles a sector already
// holds; at 0 it adds new ones. ed_open_all_sectors_tga sets it for the length of its loop and
// clears it afterwards.
i32 ed_global_tile_replace = 0;

namespace {

constexpr i32 SECTOR_SIDE = MAP_CELL_SIZE;  // pixels of a sector picture's side
constexpr i32 SECTOR_TGA_SIZE = TGA_HEADER_SIZE + SECTOR_SIDE * SECTOR_SIDE * 2;
static_assert(TGA_HEADER_SIZE == 18, "sector pictures have the 18-byte TGA header");
static_assert(SECTOR_TGA_SIZE == 204818, "a sector picture is its header and 320 x 320 16-bit pixels");
static_assert(ED_MASK_SIDE == SECTOR_SIDE, "the clip layer is painted one sector at a time");

constexpr i32 PROGRESS_X = ED_TILE_STRIP_X + 1, PROGRESS_Y = ED_TILE_STRIP_Y + 1;
constexpr i32 NAME_SIZE = 256;
constexpr i32 NUMBER_DIGITS = 4;
constexpr i32 NUMBERED_FILES_MAX = 10000;  // "%04d"
const char* const TGA_FILTER = "Targa: *.TGA";

// The picture an operation works on; freed unless it was handed on.
struct WorkPicture {
    // Code that hands the pixels on must set image.pixels to null, or the destructor would free
    // memory the overlay table still uses.
    Image image{};
    ~WorkPicture() { plat_free_ptr(image.pixels); }
    bool sized(i32 w, i32 h) const { return image.width == w && image.height == h; }
};

// Tiles that found no room in the library while a picture was cut; the
// author hears of them once, when the picture is done.
struct Unplaced {
    i32 count = 0;
    ~Unplaced() {
        if (count) plat_show_message("Tile Library Full!!\n%d Tiles Set To Tile 0.", count);
    }
};

// Copies row by row, since the rows of a tile lie picture.width pixels apart in the picture but
// MAP_TILE_SIZE apart in out. Nothing is clipped, so the caller must pass a tile that lies wholly
// inside the picture.
void cut_tile(const Image& picture, i32 x0, i32 y0, u16* out) {
    for (i32 r = 0; r < MAP_TILE_SIZE; ++r)
        std::memcpy(out + r * MAP_TILE_SIZE, picture.pixels + static_cast<i64>(y0 + r) * picture.width + x0,
                    MAP_TILE_SIZE * sizeof(u16));
}

// A negative result from map_add_tile is counted and turned into tile 0, so callers can store the
// number straight into a u16 list.
i32 add_tile(const u16* pixels, Unplaced* unplaced) {
    const i32 t = map_add_tile(pixels);
    if (t >= 0) return t;
    ++unplaced->count;
    return 0;
}

// The 100 tile numbers of the sector block with top-left pixel (x0, y0).
void cut_sector(const Image& picture, i32 x0, i32 y0, u16* numbers, Unplaced* unplaced, bool show) {
    u16 pixels[TILE_PIXELS];
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
        // Tiles run left to right, then down: entry 23 is column 3 of row 2, so its corner is 96
        // pixels right of x0 and 64 below y0.
        cut_tile(picture, x0 + (i % MAP_SECTOR_SIDE) * MAP_TILE_SIZE, y0 + (i / MAP_SECTOR_SIDE) * MAP_TILE_SIZE, pixels);
        numbers[i] = static_cast<u16>(add_tile(pixels, unplaced));
        if (!show) continue;
        ed_draw_tile(numbers[i], PROGRESS_X, PROGRESS_Y);
        plat_present_frame();
    }
}

// "... Please Wait!!" down the screen in white, under the busy cursor.
struct BusyScreen {
    i32 saved_cursor = current_cursor_kind;
    i32 slot = 0, r = 0, g = 0, b = 0, line = 0;
    explicit BusyScreen(const char* text) {
        current_cursor_kind = CURSOR_WAIT;
        img_get_font_state(&slot, &r, &g, &b, &line);
        img_select_font(slot, 255, 255, 255);
        for (i32 y = 100; y <= 500; y += 100) img_draw_text(text, 140, y);
        plat_present_frame();
    }
    ~BusyScreen() {
        img_select_font(slot, r, g, b);
        current_cursor_kind = saved_cursor;
    }
};

// Cuts the picture into whole sectors and puts each one's number in the matching map cell,
// resizing the map first when the counts differ. The division drops a partial edge: 700 pixels of
// width give 2 columns and the last 60 are ignored. The result is what map_add_sector gave for the
// last block, which can be negative.
i32 build_map(const Image& picture) {
    map_compute_tile_checksums();
    BusyScreen busy("Building Map Please Wait!!");
    const i32 columns = picture.width / SECTOR_SIDE, rows = picture.height / SECTOR_SIDE;
    if (columns != map_width_cells || rows != map_height_cells) map_set_size(columns, rows);
    i32 last = -1;
    {
        Unplaced unplaced;
        // Entries that find no room take the blank tile rather than what an
        // earlier block left in the list.
        u16 numbers[MAP_SECTOR_TILES] = {};
        for (i32 by = 0; by < rows; ++by)
            for (i32 bx = 0; bx < columns; ++bx) {
                cut_sector(picture, bx * SECTOR_SIDE, by * SECTOR_SIDE, numbers, &unplaced, false);
                last = map_add_sector(numbers);
                if (map_cell_grid && last >= 0) map_cell_grid[bx + by * map_width_cells] = last;
            }
    }
    map_file_saved_flags[MAP_FILE_CELLS] = 0;
    ed_request_redraw();
    return last;
}

// Paints the sectors that stand in the map's cells, not the cells themselves. Where one sector
// stands in several cells, each visit sets its clip state again, so the cell visited last, going
// along the rows and then down, decides.
void build_clip_layer(const Image& picture) {
    BusyScreen busy("Building Clipper Please Wait!!");
    std::vector<u8> mask(ED_MASK_BYTES);
    // The picture's top-left pixel sets the unmasked colour for all its sectors, so that corner
    // must be drawn in the clear colour.
    const u16 clear = picture.pixels[0];
    for (i32 by = 0; by < picture.height / SECTOR_SIDE && by < map_height_cells; ++by)
        for (i32 bx = 0; bx < picture.width / SECTOR_SIDE && bx < map_width_cells; ++bx) {
            const i32 sector = map_cell_grid[bx + by * map_width_cells];
            if (sector < 0 || sector >= map_sector_count) continue;
            std::fill(mask.begin(), mask.end(), 0);
            ed_build_sector_mask(sector, mask.data());
            ed_apply_clip_picture(picture.pixels, picture.width, bx * SECTOR_SIDE, by * SECTOR_SIDE, clear, mask.data());
            ed_store_sector_mask(sector, mask.data());
        }
    ed_request_redraw();
}

// A TGA name from a dialog, in out; false when cancelled or of another kind.
bool ask_tga_name(bool save, const char* title, char* out) {
    const char* name = save ? plat_ask_save_file_name(TGA_FILTER, title) : plat_ask_open_file_name(TGA_FILTER, title);
    if (!name) return false;
    std::snprintf(out, NAME_SIZE, "%s", name);
    if (plat_classify_data_path(out) == FILE_KIND_TGA) return true;
    plat_show_message("%s\nIs Not A .TGA File.", out);
    return false;
}

// snprintf returns the length it wanted, so a result of NAME_SIZE or more means the name was cut
// and must not be used. Number and extension take 8 characters, which leaves room for a base of up
// to 247.
bool numbered_name(const char* base, i32 n, char* out) {
    const i32 written = std::snprintf(out, NAME_SIZE, "%s%04d.TGA", base, n);
    return written > 0 && written < NAME_SIZE;
}

bool file_there(const char* path) { return path && plat_data_file_size(path) != 0; }

}  // namespace

void ed_apply_clip_picture(const u16* picture, i32 picture_width, i32 x0, i32 y0, u16 clear, u8* mask) {
    for (i32 y = 0; y < ED_MASK_SIDE; ++y) {
        const u16* row = picture + static_cast<i64>(y0 + y) * picture_width + x0;
        u8* out = mask + y * ED_MASK_SIDE;
        for (i32 x = 0; x < ED_MASK_SIDE; ++x) {
            if (row[x] == clear) {
                // Values above 15 count as masked. Testing before each change leaves a byte
                // already in the wanted state alone: an unmasked 5 stays 5, where a blind
                // subtraction would spoil it.
                if (out[x] > 15) out[x] = static_cast<u8>(out[x] - ED_MASK_CLIP_BIT);
            } else if (out[x] < 16) {
                out[x] = static_cast<u8>(out[x] + ED_MASK_CLIP_BIT);
            }
        }
    }
}

// Chooses by size: a picture of exactly one sector is added at once, one wider than a sector and
// at least as high offers map, then clip layer, then overlay, and other sizes offer the overlay
// alone. Returns -1 for a missing or empty file and after the clip layer or overlay questions, 0
// when the image cannot be loaded, otherwise the last result of map_add_sector.
i32 ed_generate_map_from_image(const char* path) {
    if (!file_there(path)) return -1;
    WorkPicture work;
    if (!img_load_image(path, &work.image)) return 0;
    const Image& picture = work.image;

    if (work.sized(SECTOR_SIDE, SECTOR_SIDE)) {
        u16 numbers[MAP_SECTOR_TILES];
        {
            Unplaced unplaced;
            cut_sector(picture, 0, 0, numbers, &unplaced, true);
        }
        const i32 sector = map_add_sector(numbers);
        ed_request_redraw();
        return sector;
    }
    if (picture.width > SECTOR_SIDE && picture.height >= SECTOR_SIDE) {
        if (ed_ask("Generate Map From File:")) {
            const i32 last = build_map(picture);
            plat_free_ptr(work.image.pixels);
            if (ed_ask("Delete Un-Used Tiles?")) ed_delete_unused_tiles();
            return last;
        }
        if (ed_ask("Generate Clip Layer from File.")) {
            build_clip_layer(picture);
            return -1;
        }
    }
    if (ed_ask("Generate A New Object?")) {
        MapOverlay record{};
        record.pixels = work.image.pixels;
        record.width = picture.width;
        record.height = picture.height;
        record.colour_key = static_cast<u16>(picture.colour_key);
        map_add_overlay(&record);
        work.image.pixels = nullptr;  // the overlay table owns them now
        ed_request_redraw();
    }
    return -1;
}

// Despite its name this rewrites the tile list of an existing sector and calls none of the mask
// functions. The old numbers are copied first, because an entry's old tile decides whether it is
// repainted in place or replaced. A sector without a list counts as all zeros, so each of its
// entries goes through add_tile.
i32 ed_generate_clip_layer_from_image(const char* path, i32 sector) {
    if (!file_there(path) || !map_sector_table || sector < 0 || sector >= map_sector_count) return -1;
    WorkPicture work;
    if (!img_load_image(path, &work.image)) return 0;
    if (!work.sized(SECTOR_SIDE, SECTOR_SIDE)) return -1;

    u16 before[MAP_SECTOR_TILES] = {};
    if (const u16* tiles = map_sector_table[sector].tiles) std::memcpy(before, tiles, sizeof before);
    u16 numbers[MAP_SECTOR_TILES];
    u16 pixels[TILE_PIXELS];
    {
        Unplaced unplaced;
        for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
            cut_tile(work.image, (i % MAP_SECTOR_SIDE) * MAP_TILE_SIZE, (i / MAP_SECTOR_SIDE) * MAP_TILE_SIZE, pixels);
            const i32 held = before[i] & TILE_INDEX_MASK;
            // The blank tile stands for every empty entry of every sector, so
            // a picture never paints over it: that entry gets a tile of its own.
            if (ed_global_tile_replace && held > 0 && held < terrain_tile_count) {
                // Repainting in place changes this tile wherever it is used, in other sectors too.
                // When its number occurs twice in this sector, the later block wins.
                TerrainTile& tile = terrain_tile_table[held];
                if (!tile.pixels) tile.pixels = terrain_tile_pixel_pool + static_cast<i64>(held) * TILE_PIXELS;
                // The TILE_PIXEL_HALF bits stay from the old pixel and just the colour bits come
                // from the picture, so reloading a sector does not lose them.
                for (i32 k = 0; k < TILE_PIXELS; ++k)
                    tile.pixels[k] = static_cast<u16>((tile.pixels[k] & TILE_PIXEL_HALF) | (pixels[k] & TILE_PIXEL_COLOUR));
                // Taken after the merge, from the stored pixels, so that the table matches the
                // tile's new content.
                terrain_tile_checksum_table[held] = map_tile_checksum(tile.pixels);
                map_file_saved_flags[MAP_FILE_TILES] = 0;
                // The whole old entry is kept, including bits outside TILE_INDEX_MASK; those are
                // stripped just for the lookup and the drawing.
                numbers[i] = before[i];
            } else {
                numbers[i] = static_cast<u16>(add_tile(pixels, &unplaced));
            }
            ed_draw_tile(numbers[i] & TILE_INDEX_MASK, PROGRESS_X, PROGRESS_Y);
            plat_present_frame();
        }
    }
    MapSector& s = map_sector_table[sector];
    if (!s.tiles) s.tiles = sector_tile_pool[sector];
    std::memcpy(s.tiles, numbers, sizeof numbers);
    map_file_saved_flags[MAP_FILE_SECTORS] = 0;
    map_editor.last_sector_shown = 0xFFFF;
    ed_request_redraw();
    return sector;
}

// The new picture is loaded before the old pixels are freed, so a failed load leaves the overlay
// as it was.
void ed_replace_overlay_image(const char* path, i32 overlay) {
    if (!map_overlay_table || overlay < 0 || overlay >= map_overlay_count || !file_there(path)) return;
    WorkPicture work;
    if (!img_load_image(path, &work.image)) return;
    MapOverlay& o = map_overlay_table[overlay];
    plat_free_ptr(o.pixels);
    o.pixels = work.image.pixels;
    o.width = work.image.width;
    o.height = work.image.height;
    o.colour_key = static_cast<u16>(work.image.colour_key);
    work.image.pixels = nullptr;
    map_file_saved_flags[MAP_FILE_OVERLAYS] = 0;
    ed_request_redraw();
}

i32 ed_write_sector_tga(i32 sector, const char* path) {
    if (!map_sector_table || sector < 0 || sector >= map_sector_count || !path) return 0;
    std::vector<u16> pixels(static_cast<size_t>(SECTOR_SIDE) * SECTOR_SIDE, 0);
    // The sector view's own drawing, into the picture instead of the screen.
    const DrawTarget saved = draw_target;
    draw_target = DrawTarget{pixels.data(), pixels.data(), SECTOR_SIDE, SECTOR_SIDE, 0, 0, SECTOR_SIDE, SECTOR_SIDE};
    ed_draw_sector(sector, 0, 0);
    // Must be put back before other code draws, since the temporary target points into pixels,
    // which is gone once this function returns.
    draw_target = saved;
    return img_write_tga(path, pixels.data(), SECTOR_SIDE, SECTOR_SIDE);
}

// With drop_number set, "art\v1.2\cave0012.b.tga" gives "art\v1.2\cave": the name starts after the
// last separator and ends at its first full stop, then the digits 0012 are checked and cut. A name
// of just four digits is accepted and leaves the folder alone.
i32 ed_numbered_sector_base(const char* path, i32 drop_number, char* out, i32 out_size) {
    if (out && out_size > 0) out[0] = '\0';
    if (!path || !out || out_size <= 0) return 0;
    // The file name is cut at its first full stop; a folder's do not count.
    i32 name = 0, end = static_cast<i32>(std::strlen(path));
    for (i32 i = 0; path[i]; ++i)
        if (path[i] == '\\' || path[i] == '/') name = i + 1;
    for (i32 i = name; i < end; ++i)
        if (path[i] == '.') {
            end = i;
            break;
        }
    if (drop_number) {
        if (end - name < NUMBER_DIGITS) return 0;
        for (i32 i = end - NUMBER_DIGITS; i < end; ++i)
            if (path[i] < '0' || path[i] > '9') return 0;
        end -= NUMBER_DIGITS;
    }
    if (end + 1 > out_size) return 0;
    std::memcpy(out, path, static_cast<size_t>(end));
    out[end] = '\0';
    return 1;
}

void ed_save_sector_tga() {
    char name[NAME_SIZE];
    if (!ask_tga_name(true, "Save An Editor Sector.", name)) return;
    if (!ed_write_sector_tga(map_editor.current_sector, name)) plat_show_message("%s\nCould Not Be Saved.", name);
}

// The chosen name is a pattern: "cave.tga" writes cave0000.TGA, cave0001.TGA and so on by sector
// number. The first file that cannot be written is reported and ends the run, leaving the earlier
// ones in place.
void ed_save_all_sectors_tga() {
    char name[NAME_SIZE], base[NAME_SIZE], file[NAME_SIZE];
    if (!ask_tga_name(true, "Save All Editor Sector.", name)) return;
    if (!ed_numbered_sector_base(name, 0, base, sizeof base)) return;
    for (i32 n = 0; n < map_sector_count && n < NUMBERED_FILES_MAX; ++n)
        if (numbered_name(base, n, file) && !ed_write_sector_tga(n, file)) {
            plat_show_message("%s\nCould Not Be Saved.", file);
            return;
        }
}

void ed_open_all_sectors_tga() {
    char name[NAME_SIZE], base[NAME_SIZE], file[NAME_SIZE];
    if (!ask_tga_name(false, "Open All Editor Sectors.", name)) return;
    if (!ed_numbered_sector_base(name, 1, base, sizeof base)) return;
    ed_global_tile_replace = 1;
    for (i32 n = 0; n < NUMBERED_FILES_MAX; ++n) {
        if (!numbered_name(base, n, file) || !file_there(file)) break;
        if (n < map_sector_count) ed_generate_clip_layer_from_image(file, n);
        else ed_generate_map_from_image(file);
    }
    ed_global_tile_replace = 0;
}
