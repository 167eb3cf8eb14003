#pragma once
// A small world for the world-drawing tests: a frame of our own as the draw
// target, definitions with plain coloured pictures, and objects put straight
// into the tables at drawn positions, with the view's corner at the camera.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "map/editor_state.h"
#include "map/fog.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/display.h"
#include "render3d/lights.h"
#include "shell/mission_loop.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/hud_clocks.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"

struct Rect {
    i32 x0, y0, x1, y1;  // inclusive; x1 < x0 when empty
    bool operator==(const Rect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
}

class WorldFixture : public ::testing::Test {
protected:
    static constexpr i32 W = 320;
    static constexpr i32 H = 200;
    static constexpr u16 BACKGROUND = img_pixel(4, 8, 4);
    static constexpr u16 KEY = img_pixel(31, 0, 31);

    std::vector<u16> frame = std::vector<u16>(static_cast<size_t>(W) * H, BACKGROUND);
    std::deque<std::vector<u16>> store;  // pixels of the pictures made here

    void SetUp() override {
        saved_display_height_ = display_height;
        display_height = H;
        obj_reset_tables();
        object_count = 1;  // row 0 is never an object of play
        clear_defs();
        fog_mode = FOG_MODE_OFF;
        map_editor_active = mission_editor_active = 0;
        hardware_3d_on = 0;
        deploy_marker_request = {};
        placement_preview = {};
        pointer_arrow[0] = pointer_arrow[1] = {};
        pointer_arrow_script_mode = 0;
        editor_selected_row = 0;
        world_draw_frame_counter = marker_blink_counter = preview_candidate_counter = 0;
        std::memset(light_table, 0, sizeof light_table);
        for (Image& m : rank_marker) m = {};
        for (ImageRecord& c : hud_clock_images) c = {};
        hud_light_filter_day = hud_light_filter_night = {};
        hud_art[HUD_ART_ARROW_W] = {};
        target();
    }

    void TearDown() override {
        clear_defs();
        obj_reset_tables();
        for (Image& m : rank_marker) m = {};
        for (ImageRecord& c : hud_clock_images) c = {};
        hud_light_filter_day = hud_light_filter_night = {};
        terrain_cache_layer = nullptr;
        terrain_cache_dirty_rows = nullptr;
        terrain_cache_row_spans = nullptr;
        terrain_cache_width = terrain_cache_height = 0;
        display_height = saved_display_height_;
        draw_target = {};
    }

    void target() {
        draw_target.image_pixels = draw_target.text_pixels = frame.data();
        draw_target.width = W;
        draw_target.height = H;
        img_set_clip_rect(0, 0, W, H);
    }

    // A w x h picture of one colour, with a key-coloured border of `border` pixels.
    Image picture(i32 w, i32 h, u16 colour, i32 border = 0) {
        store.emplace_back(static_cast<size_t>(w) * h, colour);
        std::vector<u16>& p = store.back();
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x)
                if (x < border || y < border || x >= w - border || y >= h - border) p[static_cast<size_t>(y) * w + x] = KEY;
        return Image{p.data(), w, h, KEY, 0, 0, 0};
    }

    // Definition `index` (1..) with a main picture; its hot spot is the centre.
    ResourceDef& def(i32 index, const char* name, Image main, i32 armor = 0, i32 type = DEF_TYPE_LAND) {
        ResourceDef& d = resource_def_table[index];
        std::snprintf(d.name, sizeof d.name, "%s", name);
        d.link_image[0] = main;
        d.armor_class = armor;
        d.type = type;
        d.obj_zoom = 1.0f;
        if (resource_def_count <= index) resource_def_count = index + 1;
        return d;
    }

    // A unit of definition d standing (drawn) at (x, y).
    i32 unit(i32 d, i32 x, i32 y, u8 side = SIDE_OWN, u32 graphic = GFX_IMAGE, i32 altitude = 0) {
        const i32 row = object_count++;
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        obj_note_record_rewritten(row);
        p = PlacementRecord{};
        o.def = d;
        o.zoom = 1.0f;
        o.weapon_def = -1;
        o.link = &resource_def_table[d].link_image[0];
        o.link_2 = &resource_def_table[d].link_image[1];
        o.drawn_x = x;
        o.drawn_y = y;
        o.drawn_altitude = altitude;
        o.army = side;
        p.graphic = graphic;
        p.x = static_cast<f32>(x);
        p.y = static_cast<f32>(y);
        p.altitude = static_cast<i16>(altitude);
        p.side = side;
        return row;
    }

    // A part row of `parent` drawing the picture `image`.
    i32 part(i32 parent, const Image* image, u32 graphic = GFX_IMAGE) {
        const i32 row = object_count++;
        ObjectRecord& o = object_table[row];
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        obj_note_record_rewritten(row);
        o.def = DEF_NONE;
        o.link = image;
        o.part_index = object_table[parent].part_count + 1;
        placement_table[row] = PlacementRecord{};
        placement_table[row].graphic = graphic;
        ObjectRecord& p = object_table[parent];
        p.part_rows[p.part_count++] = row;
        return row;
    }

    // Clock k + 1 is drawn for step k, sized by record k: with only those two
    // records loaded a clock shows exactly when the step is k.
    void load_clock_step(i32 step) {
        for (ImageRecord& c : hud_clock_images) c = {};
        hud_clock_images[step].image = picture(10, 10, img_pixel(0, 0, 20));
        hud_clock_images[step + 1].image = picture(10, 10, img_pixel(0, 0, 20));
    }

    void draw(f32 zoom = 1.0f, i32 camera_x = 0, i32 camera_y = 0) {
        terrain_view_origin = TerrainViewOrigin{camera_x, camera_y, 0, 0, camera_x, camera_y};
        view_draw_object_layer_a(0, 0, W, H, camera_x, camera_y, zoom);
        view_draw_world_objects(0, 0, W, H, camera_x, camera_y, zoom);
        view_draw_object_layer_b(0, 0, W, H, camera_x, camera_y, zoom);
    }

    // The terrain cache layer and its dirty rows, as the frame's size (the
    // fixture's teardown lets go of them).
    void terrain_layer(std::vector<u16>& layer, std::vector<u8>& dirty) {
        layer.assign(static_cast<size_t>(W) * H, 0);
        dirty.assign(H, 0);
        terrain_cache_layer = layer.data();
        terrain_cache_dirty_rows = dirty.data();
        terrain_cache_row_spans = nullptr;  // every dirty row is read whole
        terrain_cache_width = W;
        terrain_cache_height = H;
    }

    u16 at(i32 x, i32 y) const { return frame[static_cast<size_t>(y) * W + x]; }
    void clear_frame() { std::fill(frame.begin(), frame.end(), BACKGROUND); }

    // The box of the pixels that are not the background (or of one colour).
    Rect painted(u16 only = 0) const {
        Rect r{W, H, -1, -1};
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x) {
                const u16 p = at(x, y);
                if (p == BACKGROUND || (only && p != only)) continue;
                r.x0 = std::min(r.x0, x), r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x), r.y1 = std::max(r.y1, y);
            }
        return r;
    }

    // The picture the screen rectangle of a drawn row describes.
    static Rect screen_box(i32 row) {
        const ObjectRecord& o = object_table[row];
        const i32 x0 = o.screen_x - o.screen_w / 2, y0 = o.screen_y - o.screen_h / 2;
        return Rect{x0, y0, x0 + o.screen_w - 1, y0 + o.screen_h - 1};
    }

private:
    void clear_defs() {
        for (i32 i = 0; i < RESOURCE_DEF_MAX; ++i) {
            std::memset(static_cast<void*>(&resource_def_table[i]), 0, sizeof(ResourceDef));
            std::memset(static_cast<void*>(&def_graphics_table[i]), 0, sizeof(DefGraphics));
        }
        resource_def_count = 1;
    }
    i32 saved_display_height_ = 0;
};
