// What the world view draws beside the objects themselves: repair and
// loading clocks, the ghost of a building under construction with its
// progress clock and cancel click, the editors' selection brackets, and the
// one-frame requests of the panels (deploy marker, placement preview,
// pointer arrows).
#include <algorithm>
#include <cstdio>

#include "ai/construction.h"
#include "ai/display_smoothing.h"
#include "ai/supply.h"
#include "ai/terrain_probes.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/image.h"
#include "media/shade.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/display.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/shadow_params.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "ui/hud_art.h"
#include "ui/hud_clocks.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"
#include "ui/world_draw_internal.h"

namespace {

constexpr i32 SITE_RADIUS = 32;
constexpr i32 SFX_CONTROL_BUTTON = 27;
constexpr i32 PROGRESS_DIVISOR = 9;
constexpr i32 CANDIDATE_FRAMES = 10;
constexpr i32 NAME_FONT = 12;
constexpr i32 ARROW_SIZE = 32;
// A carrier's loading clock sits this far (world units) from its point.
constexpr f32 CARRIER_CLOCK_DX = 52.0f;
constexpr f32 CARRIER_CLOCK_DY = 24.0f;

// The picture of a definition as a site or a preview shows it: its main
// picture, or the direction picture the site test chooses. `second` is the
// base picture drawn first, null when there is none to draw. A candidate
// point (a required building's place) shows a shore building by its main
// picture: no site test is made there.
Image* site_picture(i32 def, i32 x, i32 y, Image** second, bool candidate = false) {
    ResourceDef& d = resource_def_table[def];
    const DirectionFrames& dirs = def_graphics_table[def].directions[0];
    const i32 m = std::clamp(dirs.count, 0, DEF_DIR_SLOTS);
    *second = nullptr;
    if (m > 0 && d.build_terrain == BUILD_TERRAIN_SHORE && !candidate) {
        ai_check_build_site(x, y, SITE_RADIUS, BUILD_SITE_NAVAL, def);
        const i32 n = coast_side;
        return const_cast<Image*>(&dirs.frames[n >= 1 && n < m ? n : 0]);
    } else if (m > 0 && d.build_terrain == BUILD_TERRAIN_BRIDGE) {
        // Only the direction picture is wanted here: the search that records
        // its span belongs to the site as it is completed, not to drawing.
        ai_find_water_crossing_2(x, y);
    } else {
        if ((m == 0 || candidate) && world_has_pixels(&d.link_image[1])) *second = &d.link_image[1];
        return &d.link_image[0];
    }
    const i32 n = ai_site_direction_image;
    return const_cast<Image*>(&dirs.frames[n >= 1 && n < m ? n : 0]);
}

struct Box {
    i32 x, y, w, h;
};

// A picture placed by its definition's hot spot at scale s around (px, py).
Box placed(const ResourceDef& d, const Image* image, i32 px, i32 py, f32 s) {
    i32 hx = 0, hy = 0;
    world_hot_spot(d.center_x, d.center_y, image, &hx, &hy);
    return Box{px - static_cast<i32>(s * static_cast<f32>(hx)), py - static_cast<i32>(s * static_cast<f32>(hy)),
               static_cast<i32>(s * static_cast<f32>(image->width)), static_cast<i32>(s * static_cast<f32>(image->height))};
}

bool near_target(const Box& b) {
    constexpr i32 M = CULL_MARGIN;
    return b.w > 0 && b.h > 0 && b.x + b.w > -M && b.x < draw_target.width + M && b.y + b.h > -M &&
           b.y < draw_target.height + M;
}

void repair_clock(const ViewFrame& v, const ObjectRecord& o, const PlacementRecord& p) {
    const i32 c = o.countdown_1, d = o.countdown_2;
    if (c <= 0) return;
    // The counters come from the simulation and the network: a sum that is
    // not positive would divide by zero or show a clock beyond its last step.
    const i32 total = c + 3 * d;
    if (total <= 0) return;
    const i32 step = std::max(0, static_cast<i32>(16.0f * static_cast<f32>(3 * d) / static_cast<f32>(total)));
    hud_draw_clock_image_alt(step, world_arg_x(v, p.x), world_arg_y(v, p.y), v.zoom);
}

void carrier_clock(const ViewFrame& v, const ObjectDraw& d, const ObjectRecord& o) {
    if (!d.def || d.def->armor_class != ARMOR_CARRIER || o.passenger_count == 0) return;
    i32 hx = 0, hy = 0;
    world_hot_spot(d.def->center_x, d.def->center_y, o.link, &hx, &hy);
    const i32 x = world_draw_x(v, static_cast<f32>(o.drawn_x) + CARRIER_CLOCK_DX, d.s * static_cast<f32>(hx));
    const i32 y = world_draw_y(v, static_cast<f32>(o.drawn_y) + CARRIER_CLOCK_DY, d.s * static_cast<f32>(hy)) - d.lift;
    hud_draw_clock_image_blended(0, x, y, v.zoom);
}

// The building a construction site raises, seen through; the owner can
// cancel it with a right click on its middle.
void build_site_ghost(const ViewFrame& v, const ObjectDraw& d, const ObjectRecord& o, const PlacementRecord& p) {
    const i32 site = o.build_state;
    if (!world_def_valid(site) || !world_has_pixels(&resource_def_table[site].link_image[0])) return;
    const ResourceDef& sd = resource_def_table[site];
    Image* second = nullptr;
    Image* image = site_picture(site, obj_truncate_coordinate(p.x), obj_truncate_coordinate(p.y), &second);
    const i32 px = world_draw_x(v, static_cast<f32>(o.drawn_x), 0.0f);
    const i32 py = world_draw_y(v, static_cast<f32>(o.drawn_y), 0.0f) - d.lift;
    Box box{};
    if (world_has_pixels(image)) {
        box = placed(sd, image, px, py, d.s_alt);
        if (second) {
            const Box b2 = placed(sd, second, px, py, d.s_alt);
            if (near_target(b2)) img_blit_scaled_translucent_clipped(second, nullptr, b2.x, b2.y, b2.w, b2.h);
        }
        if (near_target(box)) img_blit_scaled_translucent_clipped(image, nullptr, box.x, box.y, box.w, box.h);
    }
    if (p.side != SIDE_OWN) return;
    hud_draw_clock_image(o.state_counter / PROGRESS_DIVISOR, px, py, v.zoom);
    if (box.w <= 0 || box.h <= 0) return;
    const i32 qx = box.w / 4, qy = box.h / 4;
    if (plat_mouse_clicked_in_rect(box.x + qx, box.y + qy, box.x + box.w - 1 - qx, box.y + box.h - 1 - qy, MOUSE_RIGHT)) {
        snd_play(SFX_CONTROL_BUTTON, sound_effect_level, sound_effect_level);
        ai_cancel_and_refund(d.row);
    }
}

void editor_bracket(const ViewFrame& v, ObjectRecord& o) {
    if (!world_editor_running() || o.carrier != 0 || o.selection == 0) return;
    i32 bright = 4, dark = 26;
    if (o.selection < 0) {
        ++o.selection;
        if ((-o.selection & 7) >= 4) return;
        std::swap(bright, dark);
    }
    const i32 w = static_cast<i32>(v.zoom * (o.bounds[2] - o.bounds[0]));
    const i32 h = static_cast<i32>(v.zoom * (o.bounds[3] - o.bounds[1]));
    img_draw_bracket_frame(o.screen_x - w / 2, o.screen_y - h / 2, w, h, bright, dark, bright);
}

// The arrow art of the pointer arrows: the mission's west arrow.
Image* arrow_image() {
    Image* arrow = &hud_art[HUD_ART_ARROW_W];
    return world_has_pixels(arrow) ? arrow : nullptr;
}

void draw_name(const char* name, i32 x, i32 y) {
    i32 slot = 0, r = 0, g = 0, b = 0, line = 0;
    img_get_font_state(&slot, &r, &g, &b, &line);
    img_set_text_shadow(1, 1, 1);
    img_select_font(NAME_FONT, 0, 0, 0);
    char text[DEF_DESC_SIZE + 1];
    std::snprintf(text, sizeof text, "%s", name);
    const i32 left = x - img_text_width(text) / 2;
    img_draw_text(text, left + 1, y + 1);
    img_select_font(NAME_FONT, 240, 240, 240);
    img_draw_text(text, left, y);
    img_select_font(slot, r, g, b);
}

// One candidate point of the preview, shown in turn.
void draw_candidate(const ViewFrame& v, i32 x, i32 y) {
    const PlacementPreview& pv = placement_preview;
    const i32 ax = world_arg_x(v, static_cast<f32>(x)), ay = world_arg_y(v, static_cast<f32>(y));
    if (world_def_valid(pv.def)) {
        Image* second = nullptr;
        Image* image = site_picture(pv.def, x, y, &second, true);
        r3d_set_shadow_params(0, v.zoom, 0);
        for (Image* pic : {second, image}) {
            if (!world_has_pixels(pic)) continue;
            const Box b = placed(resource_def_table[pv.def], pic, ax, ay, view_zoom);
            if (b.w > 0 && b.h > 0) img_blit_scaled_translucent_clipped(pic, nullptr, b.x, b.y, b.w, b.h);
        }
        return;
    }
    const i32 marker_def = def_find_by_name("DeployMarker");
    Image* marker = marker_def > 0 ? &resource_def_table[marker_def].link_image[0] : nullptr;
    const i32 side = static_cast<i32>(static_cast<f32>(pv.radius) * v.zoom);
    if (world_has_pixels(marker) && side > 0)
        img_blit_scaled_translucent_clipped(marker, nullptr, ax - side / 2, ay - side / 2, side, side);
}

}  // namespace

void world_draw_object_extras(const ViewFrame& v, ObjectDraw& d) {
    ObjectRecord& o = object_table[d.row];
    const PlacementRecord& p = placement_table[d.row];
    repair_clock(v, o, p);
    carrier_clock(v, d, o);
    build_site_ghost(v, d, o, p);
    editor_bracket(v, o);
}

void world_draw_deploy_marker(const ViewFrame& v) {
    const DeployMarkerRequest r = deploy_marker_request;
    deploy_marker_request.flag = 0;
    if (!r.flag) return;
    const i32 def = def_find_by_name("DeployMarker");
    if (def <= 0 || !def_anim_set_flag_by_name("DeployMarker")) return;
    const ResourceDef& d = resource_def_table[def];
    Image* image = const_cast<Image*>(&d.link_image[0]);
    if (!world_has_pixels(image)) return;
    const Box b = placed(d, image, world_arg_x(v, static_cast<f32>(r.x)), world_arg_y(v, static_cast<f32>(r.y)), 1.0f);
    if (d.graphic & GFX_BLENDED)
        img_draw_alpha_scaled(image, b.x, b.y, b.w, b.h);
    else
        img_blit_scaled_keyed_clipped(image, b.x, b.y, b.w, b.h);
}

void world_draw_placement_preview(const ViewFrame& v) {
    PlacementPreview& pv = placement_preview;
    if (pv.state == PREVIEW_NONE) return;
    // The panel fills the points; never read past the table whatever it says.
    const i32 count = std::clamp(pv.candidate_count, 0, PREVIEW_CANDIDATES_MAX);
    ++preview_candidate_counter;
    if (preview_candidate_counter / CANDIDATE_FRAMES - 1 >= count) preview_candidate_counter = 0;
    const i32 shown = preview_candidate_counter / CANDIDATE_FRAMES;
    if (count > 0 && shown >= 1) draw_candidate(v, pv.candidates[shown - 1][0], pv.candidates[shown - 1][1]);

    const i32 ax = world_arg_x(v, static_cast<f32>(pv.x)), ay = world_arg_y(v, static_cast<f32>(pv.y));
    if (!world_def_valid(pv.def)) {
        const i32 side = static_cast<i32>(2.0f * static_cast<f32>(pv.radius) * v.zoom);
        ai_draw_pulsing_box(ax, ay, side, side, pv.state);
        return;
    }
    if (pv.state < PREVIEW_BLOCKED || pv.state > PREVIEW_ALLOWED_LAST) return;
    const i32 dr = pv.state == PREVIEW_BLOCKED ? 8 : -4;
    const i32 dg = pv.state == PREVIEW_BLOCKED ? -4 : 4;
    Image* second = nullptr;
    Image* image = site_picture(pv.def, pv.x, pv.y, &second);
    r3d_set_shadow_params(0, v.zoom, 0);
    Box b{};
    for (Image* pic : {second, image}) {
        if (!world_has_pixels(pic)) continue;
        b = placed(resource_def_table[pv.def], pic, ax, ay, view_zoom);
        if (b.w <= 0 || b.h <= 0) continue;
        if (hardware_3d_on) {
            // In front of every model.
            const f32 saved = depth_bias;
            depth_bias = 0.0f;
            r3d_blit_image_scaled_tinted(pic, b.x, b.y, static_cast<u32>(b.w), static_cast<u32>(b.h), dr, dg, -4);
            depth_bias = saved;
        } else {
            img_blit_scaled_tinted_clipped(pic, b.x, b.y, b.w, b.h, dr, dg, -4);
        }
    }
    draw_name(def_display_name(&resource_def_table[pv.def]), ax, ay - b.w);
}

void world_draw_pointer_arrows(const ViewFrame& v) {
    for (i32 i = 0; i < 2; ++i) {
        const PointerArrow& a = pointer_arrow[i];
        const bool on = i == 0 ? (a.row_plus_one != 0 || pointer_arrow_script_mode != 0) && pointer_arrow_script_mode < 2
                               : a.row_plus_one != 0;
        Image* arrow = on ? arrow_image() : nullptr;
        if (!arrow) continue;
        const i32 x = world_arg_x(v, static_cast<f32>(a.x));
        i32 y = world_arg_y(v, static_cast<f32>(a.y));
        const i32 row = a.row_plus_one - 1;
        if (row >= 1 && row < std::min(object_count, OBJ_TABLE_ROWS)) {
            r3d_set_shadow_params(object_table[row].drawn_altitude, v.zoom, object_table[row].ground_height);
            y -= altitude_lift;
        }
        img_blit_scaled_keyed_clipped(arrow, x, y - ARROW_SIZE / 2, ARROW_SIZE, ARROW_SIZE);
    }
}
