#include "tools/model_viewer.h"

#include <cstdio>
#include <cctype>
#include <cstring>
#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/res_graphics.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound_fx.h"
#include "media/sprite.h"
#include "platform/display.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "render3d/ase.h"
#include "render3d/bse.h"
#include "render3d/cammo.h"
#include "render3d/model_draw.h"
#include "render3d/textures.h"
#include "sim/rotation.h"
#include "tools/tool_common.h"

ModelViewer model_viewer;

namespace {

constexpr u32 FRAME_MS = 32;
constexpr const char* NO_MODEL_NAME = "none.non";
constexpr const char* light_names[] = {"None", "Face", "Vertex"};

constexpr ToolHelpLine help_lines[] = {
    {"'P'   = Change Light Type.", 12},
    {"'L'   = Load A Model or Stock Texture File.", 24},
    {"Up    = Adjust interpolation.", 36},
    {"Down  = Adjust interpolation.", 48},
    {"'A'   = Animate to next frame.", 60},
    {"'F'   = Flip the Model 90'", 72},
    {"'R'   = Rotate the Model 90'", 84},
    {"'+'   = UP Scale The Model'", 96},
    {"'-'   = Down Scale The Model'", 108},
    {"Left  = ReCenter The Model'", 120},
    {"Right = ReCenter The Model'", 132},
    {"F1 = Reset display.'", 144},
    {"Mouse with 'Control' adjusts model.", 156},
};

// Keys that act once their press is over.
u8 key_armed[256];

bool released(i32 vk) {
    if (plat_key_down(vk)) {
        key_armed[vk] = 1;
        return false;
    }
    const bool was = key_armed[vk] != 0;
    key_armed[vk] = 0;
    return was;
}

const char* light_name(i32 mode) { return mode >= 0 && mode < 3 ? light_names[mode] : "?"; }

// The mesh changed under the draw pipeline: it must turn and light it anew.
void vertices_changed(ModelRecord& m) {
    r3d_forget_mesh_poses(&m.mesh);
    m.transform_dirty = 1;
    m.cache_scale = -1.0f;
    mdl_compute_face_normals(&m.mesh);
    mdl_compute_vertex_normals(&m.mesh);
}

// Every vertex of the mesh and of each animation frame, three floats each.
template <typename F> void for_each_vertex(ModelRecord& m, F&& f) {
    const i64 n = m.mesh.vertex_count;
    for (i64 i = 0; m.mesh.vertices && i < n; ++i) f(m.mesh.vertices + 3 * i);
    const i64 frames = m.frames ? static_cast<i64>(m.frame_count) * n : 0;
    for (i64 i = 0; i < frames; ++i) f(m.frames + 3 * i);
}

void turn_model(i32 row, i32 axis) {
    ModelRecord* m = mdl_row(row);
    if (!m) return;
    Matrix3 turn;
    r3d_get_rotation_matrix(&turn, axis, -1024);
    for_each_vertex(*m, [&](f32* v) { r3d_rotate_vector(&turn, v, v + 1, v + 2); });
    vertices_changed(*m);
}

void set_animation_point(ModelRecord& m) {
    mdl_interpolate_frame(&m.mesh, m.frames, m.frame_count, model_viewer.counter, m.frame_count,
                          model_viewer.interpolation, 0, 0);
    m.transform_dirty = 1;
}

// A scene export's animation: counted first, then read into a buffer of
// frames x vertices that the row owns.
void load_ase_frames(i32 row, const char* file) {
    ModelRecord& m = model_table[row];
    const i32 vertices = m.mesh.vertex_count;
    const i32 found = mdl_load_ase_animation(file, nullptr, vertices, m.draw_scale, VIEWER_ASE_FRAMES_MAX,
                                             m.mesh.face_count, nullptr, row);
    const i64 bytes = static_cast<i64>(found) * vertices * MODEL_FRAME_VERTEX_BYTES;
    if (found <= 0 || bytes <= 0) return;
    if (bytes > DEF_ANIM_BUFFER_MAX) {
        plat_show_message("%s:\nIts animation (%d frames of %d vertices) is too large to load.", file, found,
                          vertices);
        return;
    }
    m.frames = static_cast<f32*>(plat_alloc(static_cast<i32>(bytes)));
    m.frame_count = mdl_load_ase_animation(file, m.frames, vertices, m.draw_scale, found, m.mesh.face_count,
                                           &m.mesh.animated_uvs, row);
    if (m.frame_count <= 0) {
        plat_free_ptr(m.frames);
        m.frame_count = 0;
    }
}

bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<u8>(*a)) != std::toupper(static_cast<u8>(*b))) return false;
    return *a == *b;
}

// Copies a picture file whole; false when it could not be read or written.
bool copy_picture(const char* from, const char* to) {
    const u32 size = plat_data_file_size(from);
    if (size == 0) return false;
    std::vector<u8> bytes(size);
    return plat_read_data_file(from, bytes.data()) == size && plat_write_file(to, bytes.data(), size) == size;
}

// A model finds its texture, and the texture its camouflage mask, by its own
// name: a model saved under another name takes copies of both along.
void keep_texture_with(const ModelRecord& m, const char* saved) {
    const char* texture = m.textures[0].path;
    if (!texture[0] || !m.textures[0].image.pixels) return;
    char from_base[MODEL_NAME_SIZE], to_base[MODEL_NAME_SIZE];
    plat_companion_name(texture, "", from_base, sizeof from_base);
    plat_companion_name(saved, "", to_base, sizeof to_base);
    if (!from_base[0] || !to_base[0] || same_name(from_base, to_base)) return;
    const char* extension = tool_name_has_extension(texture, "BMP") ? ".bmp" : ".tga";
    for (const char* suffix : {"", "a"}) {
        char from[MODEL_NAME_SIZE + 8], to[MODEL_NAME_SIZE + 8];
        std::snprintf(from, sizeof from, "%s%s%s", from_base, suffix, extension);
        std::snprintf(to, sizeof to, "%s%s%s", to_base, suffix, extension);
        if (!plat_data_file_exists(from)) continue;
        if (!copy_picture(from, to)) plat_show_message("%s\nCould Not Be Saved.", to);
    }
}

// Writes the model as a binary model file, its texture beside it; a failed
// write is said.
bool save_model(ModelRecord& m, const char* name) {
    if (mdl_write_bse(&m.mesh, name, m.frame_count, m.frames, m.draw_scale)) {
        keep_texture_with(m, name);
        return true;
    }
    plat_show_message("%s\nCould Not Be Saved.", name);
    return false;
}

void open_camouflage(const char* name) {
    if (plat_ask_yes_no("Set Cammo Image")) {
        // The mask is the picture's name with an "a" before its extension.
        const char* file = name;
        for (const char* p = name; *p; ++p)
            if (*p == '\\' || *p == '/') file = p + 1;
        const char* dot = std::strrchr(file, '.');
        const size_t keep = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
        char mask[CAMMO_NAME_SIZE];
        const i32 n = std::snprintf(mask, sizeof mask, "%.*sa%s", static_cast<int>(keep), name, dot ? dot : "");
        if (n < 0 || n >= static_cast<i32>(sizeof mask)) {
            plat_show_message("%s:\nThe name is too long for a camouflage image.", name);
        } else {
            tex_set_cammo_names(name, mask, 0);
            current_cammo_slot = 0;
        }
    }
    tex_reload_cammo_textures();
    if (plat_data_file_exists(model_viewer.last_model)) model_viewer.model = mdl_load(model_viewer.last_model, 1.0f, 0, -1);
}

void open_source_model(const char* name) {
    mesh_loader_prefers_bse = 0;
    const i32 row = mdl_load(name, 1.0f, 0, -1);
    if (row >= 0 && tool_name_has_extension(name, "ASE")) load_ase_frames(row, name);
    mesh_loader_prefers_bse = 1;
    std::snprintf(model_viewer.last_model, sizeof model_viewer.last_model, "%s", NO_MODEL_NAME);
    model_viewer.model = row;
    ModelRecord* m = mdl_row(row);
    if (!m) return;
    m->frame_steps = model_viewer.interpolation;
    char question[MODEL_NAME_SIZE + 32];
    std::snprintf(question, sizeof question, "Do you want to save\n%s?", m->name);
    if (!plat_ask_yes_no(question)) return;
    if (save_model(*m, m->name))
        std::snprintf(model_viewer.last_model, sizeof model_viewer.last_model, "%s", m->name);
}

void reset_view() {
    model_viewer.light_mode = MODEL_LIGHT_FACE;
    model_viewer.interpolation = 0;
    model_viewer.counter = 0;
    model_viewer.zoom = 1.0f;
    model_viewer.x = 320;
    model_viewer.y = 240;
    model_viewer.angle[0] = model_viewer.angle[1] = model_viewer.angle[2] = 0;
}

void draw_texts(const ModelRecord* m) {
    char text[256];
    tool_model_viewer_text(text, sizeof text);
    img_draw_text(text, 16, 32);
    if (m) {
        std::snprintf(text, sizeof text, "Frames Loaded = %d", m->frame_count);
        img_draw_text(text, 16, 88);
        std::snprintf(text, sizeof text, "Scale = %f", static_cast<f64>(model_viewer.shown_scale));
        img_draw_text(text, 16, 102);
        std::snprintf(text, sizeof text, "Center = %f", static_cast<f64>(model_viewer.shown_centre));
        img_draw_text(text, 16, 112);
    }
    tool_draw_help(help_lines, sizeof help_lines / sizeof help_lines[0], 400);
}

void adjust_light_factors(ModelRecord& m) {
    if (!plat_key_down(VK_CONTROL)) return;
    if (plat_key_down(VK_UP)) m.light_bands[0] += 1.0f;
    if (plat_key_down(VK_DOWN)) m.light_bands[0] -= 1.0f;
    if (plat_key_down(VK_LEFT)) m.light_bands[1] += 1.0f;
    if (plat_key_down(VK_RIGHT)) m.light_bands[1] -= 1.0f;
    if (plat_key_down('1')) m.light_bands[2] += 1.0f;
    if (plat_key_down('2')) m.light_bands[2] -= 1.0f;
}

void model_input(ModelRecord& m) {
    ModelViewer& v = model_viewer;
    const bool ctrl = plat_key_down(VK_CONTROL) != 0;
    const i32 dx = v.last_mouse_x - mouse_x;
    const i32 dy = v.last_mouse_y - mouse_y;
    const bool left = (mouse_buttons_held & MOUSE_LEFT) != 0;
    const bool right = (mouse_buttons_held & MOUSE_RIGHT) != 0;
    if (ctrl && left) v.angle[2] += 4 * dx;
    else if (ctrl && right) v.zoom += static_cast<f32>(dx) / 64.0f;
    else if (left) v.x -= dx, v.y -= dy;
    else if (right) v.angle[0] += 4 * dy, v.angle[1] += 4 * dx;

    if (plat_key_down(VK_F1)) reset_view();
    if (released('P')) v.light_mode = (v.light_mode + 1) % 3;
    const bool rotate = released('R'), flip = released('F'), save = released('S');
    if (!ctrl) {
        if (plat_key_down(VK_LEFT)) {
            tool_shift_model(v.model, -0.01f);
            v.shown_centre -= 0.001f;
        } else if (plat_key_down(VK_RIGHT)) {
            tool_shift_model(v.model, 0.01f);
            v.shown_centre += 0.001f;
        }
        if (rotate) tool_rotate_model(v.model);
        if (flip) tool_flip_model(v.model);
        if (plat_key_down(VK_ADD)) tool_scale_model(v.model, 1.01f);
        if (plat_key_down(VK_SUBTRACT)) tool_scale_model(v.model, 0.99f);
        if (save) tool_save_model_dialog(v.model);
        if (m.frame_count > 0 && m.frames) {
            if (plat_key_down(VK_UP) && v.interpolation > 0) --v.interpolation;
            else if (plat_key_down(VK_DOWN)) ++v.interpolation;
        }
    }
    if (plat_key_down('A') && m.frame_count > 0 && m.frames) {
        const i64 positions = static_cast<i64>(m.frame_count) * (v.interpolation + 1);
        v.counter = static_cast<i32>((v.counter + 1) % positions);
        set_animation_point(m);
    }
}

}  // namespace

void tool_reset_model_viewer() {
    model_viewer = ModelViewer{};
    model_viewer.model = -1;
    reset_view();
    model_viewer.shown_scale = 1.0f;
    std::snprintf(model_viewer.last_model, sizeof model_viewer.last_model, "%s", NO_MODEL_NAME);
    std::memset(key_armed, 0, sizeof key_armed);
}

void tool_model_viewer_text(char* out, i32 size) {
    const ModelViewer& v = model_viewer;
    const ModelRecord* m = mdl_row(v.model);
    const i32 key_frame = v.counter / (v.interpolation + 1);
    const f64 zoom = v.zoom;
    if (!m) {
        std::snprintf(out, static_cast<size_t>(size), "Key Frame = %d\nZOOM = %.02f\nInterpolation = %d\nLight Type = %s",
                      key_frame, zoom, v.interpolation, light_name(v.light_mode));
    } else {
        std::snprintf(out, static_cast<size_t>(size), "Key Frame = %d\nZOOM = %.02f\nInterpolation = %d\nLgt = %s, %d,%d,%d",
                      key_frame, zoom, v.interpolation, light_name(v.light_mode),
                      static_cast<i32>(m->light_bands[0]), static_cast<i32>(m->light_bands[1]),
                      static_cast<i32>(m->light_bands[2]));
    }
}

void tool_scale_model(i32 row, f32 factor) {
    ModelRecord* m = mdl_row(row);
    if (!m) return;
    for_each_vertex(*m, [&](f32* v) {
        v[0] *= factor;
        v[1] *= factor;
        v[2] *= factor;
    });
    model_viewer.shown_scale *= factor;
    vertices_changed(*m);
}

void tool_shift_model(i32 row, f32 dx) {
    ModelRecord* m = mdl_row(row);
    if (!m) return;
    for_each_vertex(*m, [&](f32* v) { v[0] += dx; });
    vertices_changed(*m);
}

void tool_rotate_model(i32 row) { turn_model(row, AXIS_Z); }
void tool_flip_model(i32 row) { turn_model(row, AXIS_X); }

void tool_save_model_dialog(i32 row) {
    ModelRecord* m = mdl_row(row);
    if (!m) return;
    const char* name = plat_ask_save_file_name("BSE Files .BSE", "Save A BSE Model File.");
    if (!name) return;
    // Models are named by one word (resource files, the base-name rule): a
    // blank in the file's name would leave a model nothing can load.
    const char* file = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/') file = p + 1;
    if (std::strchr(file, ' ')) {
        plat_show_message("%s\nA model's name cannot hold a blank.", file);
        return;
    }
    save_model(*m, name);
}

void tool_open_model_file(const char* name) {
    ModelViewer& v = model_viewer;
    mdl_free(v.model);
    v.model = -1;
    tex_release_all();
    if (tool_name_has_extension(name, "TGA")) {
        open_camouflage(name);
    } else if (tool_name_has_extension(name, "BSE")) {
        v.model = mdl_load(name, 1.0f, 0, -1);
        std::snprintf(v.last_model, sizeof v.last_model, "%s", name);
    } else {
        open_source_model(name);
    }
    v.shown_scale = 1.0f;
    v.shown_centre = 0.0f;
    v.counter = 0;
}

void tool_open_model_dialog() {
    const char* name = plat_ask_open_file_name("ALL Model Files: *.ASE;*.QMD;*.BSE;*.TGA;", "Open A Model File.");
    if (!name) return;
    char chosen[MODEL_NAME_SIZE];
    std::snprintf(chosen, sizeof chosen, "%s", name);
    tool_open_model_file(chosen);
}

void tool_run_model_viewer() {
    tool_reset_model_viewer();
    plat_enable_software_cursor(0);
    host_show_system_cursor(true);
    tool_wait_for_buttons_up();
    model_viewer.last_mouse_x = mouse_x;
    model_viewer.last_mouse_y = mouse_y;

    for (bool done = false; !done;) {
        const u32 start = host_tick_ms();
        ModelViewer& v = model_viewer;
        plat_pump_frame();
        plat_clear_frame_buffer();
        img_set_clip_rect(0, 0, display_width, display_height);
        img_draw_grid(8, 8, 4, 24, 30);
        ModelRecord* m = mdl_row(v.model);
        if (m) {
            adjust_light_factors(*m);
            m->light_colour[0] = m->light_colour[1] = m->light_colour[2] = 1.0f;
            m->light_mode = v.light_mode;
            r3d_draw_model(v.model, v.x, v.y, v.angle[0], v.angle[1], v.angle[2], v.zoom, 0, 0);
        }
        draw_texts(m);
        if (tool_frame_hook) tool_frame_hook();
        plat_present_frame();
        const u32 spent = host_tick_ms() - start;
        if (spent < FRAME_MS) host_sleep_ms(FRAME_MS - spent);

        m = mdl_row(v.model);
        if (m) model_input(*m);
        v.last_mouse_x = mouse_x;
        v.last_mouse_y = mouse_y;
        done = plat_key_down(VK_ESCAPE) != 0;
        if (!done && plat_key_pressed('L')) {
            tool_open_model_dialog();
            // The pointer's way through the chooser moves no model.
            v.last_mouse_x = mouse_x;
            v.last_mouse_y = mouse_y;
        }
    }
    mdl_free(model_viewer.model);
    model_viewer.model = -1;
}
