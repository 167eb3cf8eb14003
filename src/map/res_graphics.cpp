// The graphics keywords of a resource block and the trail blocks.
#include "map/res_graphics.h"

#include <cstring>

#include "map/editor_state.h"
#include "map/res_reader.h"
#include "media/sprite.h"
#include "platform/memory.h"
#include "render3d/ase.h"
#include "render3d/model.h"
#include "render3d/textures.h"
#include "sim/particle_scripts.h"

// Turns the graphics lines of resource and trail blocks into definitions, linked pictures and
// models, and extra graphics data held in one row per definition. In a resource block a line goes
// to the first handler whose keyword its word contains; the first graphics line creates the
// definition, and later ones add links or fill in fields through the block's definition index.
// Trail blocks have their own loop, in which a picture line makes a new definition and other lines
// alter the current one. Some link parameters reach the loaders through globals that must be set
// before the call. Ownership bits decide which pictures and animation buffers are freed here.
DefGraphics def_graphics_table[RESOURCE_DEF_MAX];

namespace {

// Index 0 means no definition, so it fails like an index past the live count or the table.
bool valid_def(i32 def) { return def > 0 && def < resource_def_count && def < RESOURCE_DEF_MAX; }

// Null covers both a word that names no model and a model row no longer in use, so callers test
// the pointer before writing through it.
ModelRecord* model_of_word(u32 word) {
    const i32 h = def_model_of_word(word);
    return h < 0 ? nullptr : &model_table[h];
}

// The model of the newest graphic link: the main one until a further link exists.
ModelRecord* newest_model(const ResourceDef& d) {
    if (d.link_count > 0 && d.link_count <= DEF_LINK_MAX) return model_of_word(d.link_graphic[d.link_count - 1]);
    return model_of_word(d.graphic);
}

// Frees just the slots whose owned bit is set; the others borrow pixels held elsewhere. Clearing
// the mask keeps a second call from freeing them again, but the pixel pointers stay stale until
// the caller overwrites the row.
void free_owned_frames(DirectionFrames& f) {
    for (i32 s = 0; s < DEF_DIR_SLOTS; ++s)
        if (f.owned & (1u << s)) plat_free_ptr(f.frames[s].pixels);
    f.owned = 0;
}

// Loads a file into a direction slot (the slot then owns it) with the
// camouflage of its mask companion.
void load_frame(const char* file, DirectionFrames& f, i32 slot) {
    // An unowned slot may share its pixels with the definition's own picture, so only an owned one
    // is freed before reuse.
    if (f.owned & (1u << slot)) plat_free_ptr(f.frames[slot].pixels);
    f.frames[slot] = Image{};
    img_load_image(file, &f.frames[slot]);
    def_apply_camouflage(file, &f.frames[slot]);
    f.owned = static_cast<u16>(f.owned | (1u << slot));
}

// A copy's pictures are its root's: they are left to the root.
void replace_image(const char* file, Image& image, const ResourceDef& d) {
    if (d.linked_def < 1) plat_free_ptr(image.pixels);
    image = Image{};
    img_load_image(file, &image);
}

// --- Creating and adding links -----------------------------------------------

// The block's ground-trail-only word, handed to the store for one link.
struct GroundTrailScope {
    explicit GroundTrailScope(const ResBlock& b) { def_ground_trail_only = b.ground_trail_only; }
    ~GroundTrailScope() { def_ground_trail_only = 0; }
    // A copy would reset the global in its own destructor, while the first scope still needs it.
    GroundTrailScope(const GroundTrailScope&) = delete;
    GroundTrailScope& operator=(const GroundTrailScope&) = delete;
};

// The first graphics line of a block creates its definition, later ones add
// links to it. 0 when the block has no definition afterwards.
i32 create_or_add(ResParse* p, ResBlock* b, const char* file, i32 kind, f32 scale) {
    GroundTrailScope trail(*b);
    if (b->link_counter == 0) {
        const i32 d = def_create_or_add_link(file, kind, 0, b->name, 1, scale);
        // An index past the table counts as no definition, because the graphics row is addressed
        // with the same index.
        b->def = d < RESOURCE_DEF_MAX ? d : 0;
        if (b->def) {
            // The row is reset before the handlers store into it, so nothing from an earlier use
            // of this index shows through.
            def_graphics_clear(b->def);
            p->last_def = b->def;
        }
    } else if (b->def > 0) {
        // The result of adding is not looked at: the return value tells only whether the block has
        // a definition.
        def_create_or_add_link(file, kind, b->def, b->name, 0, scale);
    }
    // The counter rises even when creation failed. Later link lines then see a non-zero counter
    // with definition 0, add nothing and return 0, instead of trying to create the definition
    // again.
    ++b->link_counter;
    return b->def;
}

// --- Keywords ------------------------------------------------------------------

using Handler = void (*)(ResParse*, ResBlock*, i32 arg);

void kw_model(ResParse* p, ResBlock* b, i32) {
    // These values stand for numbers left off the end of the line: a line with only a file name
    // gets scale 2, white light and bands 512, 400 and 640.
    f32 scale = 2.0f, load = 0.0f;
    i32 light_mode = 0, shadow_image = 0;
    f32 f[6] = {1.0f, 1.0f, 1.0f, 512.0f, 400.0f, 640.0f};
    res_scan(p, "%*s %255s %f %f %d %f %f %f %f %f %f %d", p->words[0], &scale, &load, &light_mode, &f[0], &f[1],
             &f[2], &f[3], &f[4], &f[5], &shadow_image);
    // Must be read before create_or_add, which raises the counter.
    const bool creating = b->link_counter == 0;
    // Handed to the model loading through a global for this one line, and put back to 0 before the
    // early return so that the next model does not inherit it.
    model_zero_depth = load;
    const i32 def = create_or_add(p, b, p->words[0], DEF_LINK_MODEL, scale);
    model_zero_depth = 0.0f;
    if (!def) return;
    const ResourceDef& d = resource_def_table[def];
    ModelRecord* m = creating ? model_of_word(d.graphic) : newest_model(d);
    if (!m) return;
    m->light_mode = light_mode;
    std::memcpy(m->light_colour, f, sizeof m->light_colour);
    // The first three floats are the colour and the last three the bands. The copy size comes from
    // the destination, so light_bands must not grow past three floats without f growing too.
    std::memcpy(m->light_bands, f + 3, sizeof m->light_bands);
    m->shadow_image = shadow_image;  // the line's last number picks the shadow picture
    m->shadow_tolerance = 50.0f;
    // Markers describe the main model only, hence the test; kw_model_frames later refuses to build
    // an animation for a level whose marker is zero.
    if (creating) b->level_markers[0] = mdl_level_loaded(*m, 0);
}

void kw_anim_set(ResParse* p, ResBlock* b, i32) {
    i32 n = 0;
    res_scan(p, "%*s %255s %d", p->words[0], &n);
    if (b->link_counter == 0) {
        // The creating line passes slot 0 whatever number it carries; the slot number counts only
        // from the second line on.
        const i32 d = def_create_or_add_link(p->words[0], DEF_LINK_ANIM_SET, 0, b->name, 0, 1.0f);
        b->def = d < RESOURCE_DEF_MAX ? d : 0;
        if (b->def) {
            def_graphics_clear(b->def);
            p->last_def = b->def;
        }
    } else if (b->def > 0) {
        if (n < 0 || n >= DEF_ANIM_SLOTS) {
            res_bad_line(p, "animation set slot outside 0..15");
            return;
        }
        def_create_or_add_link(p->words[0], DEF_LINK_ANIM_SET, b->def, b->name, n, 1.0f);
    }
    // Set rather than raised, so several animation set lines count as one link. A rejected slot
    // returns earlier and leaves the counter alone.
    b->link_counter = 1;
}

void kw_frames(ResParse* p, ResBlock* b, i32) {
    res_scan(p, "%*s %d", &def_graphics_table[b->def].frame_count);
}

// Works like 3DFILE without the lighting numbers. As a further link it leaves the level marker
// alone, since that marker belongs to the main model.
void kw_child(ResParse* p, ResBlock* b, i32) {
    f32 scale = 2.0f;
    res_scan(p, "%*s %255s %f", p->words[0], &scale);
    const bool creating = b->link_counter == 0;
    const i32 def = create_or_add(p, b, p->words[0], DEF_LINK_MODEL, scale);
    if (!def || !creating) return;
    if (ModelRecord* m = model_of_word(resource_def_table[def].graphic)) b->level_markers[0] = mdl_level_loaded(*m, 0);
}

void kw_mips(ResParse* p, ResBlock* b, i32) {
    f32 scale = 2.0f;
    i32 level = 0;
    res_scan(p, "%*s %255s %f %d", p->words[0], &scale, &level);
    if (level < 0 || level >= RES_DETAIL_LEVELS) {
        res_bad_line(p, "detail level outside 0..2");
        return;
    }
    const ResourceDef& d = resource_def_table[b->def];
    const bool main = b->link_counter <= 1;
    // With a counter of 1 the level belongs to the main model. With a counter of 2 and one stored
    // link it goes to link_graphic[0], the model added last.
    const u32 word = main ? d.graphic : d.link_count > 0 ? d.link_graphic[d.link_count - 1] : d.graphic;
    const i32 h = def_model_of_word(word);
    if (h < 0) return;
    // Level 0 is the definition's own model: loading it again would leave a
    // row that no definition holds.
    if (level > 0) mdl_load(p->words[0], scale, level, h);
    // The marker is taken from the model after loading, not from the line, so it reflects what the
    // model really holds at that level.
    if (main) b->level_markers[level] = mdl_level_loaded(model_table[h], level);
}

void kw_action(ResParse* p, ResBlock* b, i32) {
    // Starts out of range so that a line without a sequence number is rejected instead of
    // overwriting sequence 0.
    i32 n = -1;
    i32 v[5] = {0, 0, 0, 0, 0};
    res_scan(p, "%*s %d %d %d %d %d %d", &n, &v[0], &v[1], &v[2], &v[3], &v[4]);
    if (n < 0 || n >= DEF_ACTION_READ) {
        res_bad_line(p, "action sequence outside 0..11");
        return;
    }
    ActionSequence& a = def_graphics_table[b->def].actions[n];
    a.start = v[0];
    a.loop = v[1];
    a.end = v[2];
    a.count = v[3];
    a.delay = v[4];
    // Sequence 0 also sets the pace of the main model: its delay is copied to frame_steps, the
    // field that 3DSFRAMES writes as well, so the later line wins.
    if (n == 0)
        if (ModelRecord* m = model_of_word(resource_def_table[b->def].graphic)) m->frame_steps = v[4];
}

void kw_anim_spawn(ResParse* p, ResBlock* b, i32) {
    if (res_scan(p, "%*s %255s", p->words[0]) < 1) return;
    resource_def_table[b->def].anim_spawn = def_find_by_name(p->words[0]);
}

// Works in two stages. The frame count and sequence 0 are set from the line first; then a vertex
// buffer is filled for one detail level, from frames the model already stores or else from the
// named file. Leaving the second stage early keeps the results of the first.
void kw_model_frames(ResParse* p, ResBlock* b, i32) {
    i32 frames = 0, level = 0, value = 0;
    res_scan(p, "%*s %255s %d %d %d", p->words[0], &frames, &level, &value);
    if (level < 0 || level >= RES_DETAIL_LEVELS) {
        res_bad_line(p, "detail level outside 0..2");
        return;
    }
    if (frames < 1 || frames > DEF_ANIM_FRAMES_MAX) {
        res_bad_line(p, "animation frame count outside 1..4096");
        return;
    }
    DefGraphics& g = def_graphics_table[b->def];
    ModelRecord* m = model_of_word(resource_def_table[b->def].graphic);
    g.frame_count = frames;
    if (m) m->frame_steps = value;
    g.actions[0].start = 0;
    g.actions[0].loop = 1;
    // The end is inclusive: 30 frames give a sequence from 0 to 29.
    g.actions[0].end = frames - 1;
    // The model lines must come before this one, as they set the marker and give the vertex count
    // that sizes the buffer.
    if (!b->level_markers[level] || !m) return;

    g.frame_count_2 = 0;
    const i32 stored = m->frame_count;
    if (stored > 0 && (!m->frames || stored > DEF_ANIM_FRAMES_MAX)) return;
    // Stored frames override the line's count for the buffer alone. If the line says 30 and the
    // model stores 20, frame_count stays 30 while the buffer and frame_count_2 are for 20.
    if (stored > 0) frames = stored;
    // Widened before multiplying so that a large vertex count times up to 4096 frames cannot wrap
    // before the limit is tested. The narrowing casts further down rely on that test.
    const i64 bytes = static_cast<i64>(m->mesh.vertex_count) * frames * MODEL_FRAME_VERTEX_BYTES;
    if (m->mesh.vertex_count < 0 || bytes > DEF_ANIM_BUFFER_MAX) {
        res_bad_line(p, "model animation too large");
        return;
    }
    // Rows made by def_graphics_copy own no buffers, so a copy that gets its own animation drops
    // the shared pointer and leaves the root's buffer alive.
    if (g.anim_owned & (1u << level)) plat_free_ptr(g.anim_buffer[level]);
    g.anim_owned = static_cast<u8>(g.anim_owned & ~(1u << level));
    g.anim_buffer[level] = nullptr;
    g.anim_buffer_bytes[level] = 0;
    // A model without vertices ends here with a null buffer and size 0; the fields were reset
    // above so that no freed pointer remains.
    if (bytes == 0) return;
    u8* buffer = static_cast<u8*>(plat_alloc(static_cast<i32>(bytes)));
    g.anim_buffer[level] = buffer;
    g.anim_owned = static_cast<u8>(g.anim_owned | (1u << level));
    g.anim_buffer_bytes[level] = static_cast<i32>(bytes);
    if (stored > 0) {
        std::memcpy(buffer, m->frames, static_cast<size_t>(bytes));
        g.frame_count_2 = stored;
    } else {
        // Here frame_count_2 stays 0, so a non-zero value means that the buffer came from the
        // model's stored frames.
        mdl_load_ase_animation(p->words[0], reinterpret_cast<f32*>(buffer), m->mesh.vertex_count, m->draw_scale, frames,
                               m->mesh.face_count, &m->mesh.animated_uvs, def_model_of_word(resource_def_table[b->def].graphic));
    }
}

// One handler serves several keywords; the table row supplies the link kind as its argument.
void kw_link(ResParse* p, ResBlock* b, i32 kind) {
    res_scan(p, "%*s %255s", p->words[0]);
    create_or_add(p, b, p->words[0], kind, 1.0f);
}

void kw_merged(ResParse* p, ResBlock* b, i32) {
    res_scan(p, "%*s %255s %255s", p->words[0], p->words[1]);
    // The second picture's name travels through this global, so it must be in place before
    // create_or_add runs. strncpy adds no terminator to a name that fills the buffer, which is why
    // the last byte is set by hand.
    std::strncpy(def_second_image_path, p->words[1], sizeof def_second_image_path - 1);
    def_second_image_path[sizeof def_second_image_path - 1] = '\0';
    create_or_add(p, b, p->words[0], DEF_LINK_IMAGE_MERGED, 1.0f);
}

// Direction lines after the first do not raise link_counter; they append frames to the direction
// set of the graphic added last. After a creating line, a second line fills slot 1 of set 0; once
// another link raises the counter to 2, further lines fill set 1.
void kw_direction(ResParse* p, ResBlock* b, i32) {
    res_scan(p, "%*s %255s", p->words[0]);
    const char* file = p->words[0];
    if (b->link_counter == 0) {
        if (!create_or_add(p, b, file, DEF_LINK_IMAGE, 1.0f)) return;
        DirectionFrames& f = def_graphics_table[b->def].directions[0];
        // Slot 0 borrows the definition's picture and its owned bit stays clear, so the pixels are
        // not freed from both places.
        f.frames[0] = resource_def_table[b->def].link_image[0];
        f.count = 1;
        return;
    }
    // This keyword may come without a definition, so the index is checked here; the counter limit
    // keeps the set index inside directions.
    if (b->def < 1 || b->link_counter > DEF_DIR_GRAPHICS) return;
    ResourceDef& d = resource_def_table[b->def];
    DirectionFrames& f = def_graphics_table[b->def].directions[b->link_counter - 1];
    // Counter 1 means the main picture, counter 2 link_extra[0], counter 3 link_extra[1].
    Image& graphic = b->link_counter == 1 ? d.link_image[0] : d.link_extra[b->link_counter - 2];
    const i32 k = f.count;
    if (k >= DEF_DIR_SLOTS) return;
    // A graphic that already has pixels is shared as slot 0, and the file named on the line is not
    // loaded.
    if (k == 0 && graphic.pixels) {
        f.frames[0] = graphic;
    } else {
        load_frame(file, f, k);
        if (k == 0) {
            // The graphic now holds the pixels and frees them with the definition.
            graphic = f.frames[0];
            // load_frame marked slot 0 as owned; without clearing that bit the same pixels would
            // be freed twice.
            f.owned = static_cast<u16>(f.owned & ~1u);
        }
    }
    f.count = k + 1;
}

// Gives a shadow to the frame added last in set 0, so the line must follow its direction line.
// Shadows sit DEF_DIR_DIRECTIONS slots above their frames: with a count of 3, the frame in slot 2
// gets its shadow in slot DEF_DIR_DIRECTIONS + 2. The count itself is unchanged.
void kw_direction_shadow(ResParse* p, ResBlock* b, i32) {
    res_scan(p, "%*s %255s", p->words[0]);
    DirectionFrames& f = def_graphics_table[b->def].directions[0];
    if (f.count < 1 || f.count > DEF_DIR_DIRECTIONS) return;
    load_frame(p->words[0], f, f.count - 1 + DEF_DIR_DIRECTIONS);
}

void kw_shadow(ResParse* p, ResBlock* b, i32) {
    DefGraphics& g = def_graphics_table[b->def];
    // Without a file name the current shadow stays. The offsets are scanned straight into the row,
    // so offsets left off the line keep their old values.
    if (res_scan(p, "%*s %255s %d %d", p->words[0], &g.shadow_x, &g.shadow_y) < 1) return;
    replace_image(p->words[0], resource_def_table[b->def].shadow_image, resource_def_table[b->def]);
}

void kw_deployment(ResParse* p, ResBlock* b, i32) {
    i32* v = resource_def_table[b->def].deployment;
    res_scan(p, "%*s %d %d %d", &v[0], &v[1], &v[2]);
}

void kw_centre(ResParse* p, ResBlock* b, i32) {
    i32 n = -1, x = 0, y = 0, z = 0;
    res_scan(p, "%*s %d %d %d %d", &n, &x, &y, &z);
    DefGraphics& g = def_graphics_table[b->def];
    // Part 0 is the definition itself, with x and y in the definition and z in the graphics row.
    // Parts 1 to 3 go to link_centres[0] to [2]. The starting value of -1 makes a line without a
    // part number a bad line.
    if (n == 0) {
        resource_def_table[b->def].center_x = x;
        resource_def_table[b->def].center_y = y;
        g.main_centre_z = z;
    } else if (n >= 1 && n <= DEF_LINK_CENTRES) {
        g.link_centres[n - 1] = PartCentre{x, y, z};
    } else {
        res_bad_line(p, "part centre outside 0..3");
    }
}

// The flag is read when a link is created, so it affects only the graphics lines that follow it in
// the block.
void kw_ground_trail_only(ResParse*, ResBlock* b, i32) { b->ground_trail_only = 1; }

// index + 1 of a known name, 0 for an unknown one.
i32 trail_of(const char* name) {
    const i32 i = def_find_by_name(name);
    return i ? i + 1 : 0;
}

void kw_ground_trail(ResParse* p, ResBlock* b, i32) {
    if (mission_editor_active) return;
    // The word buffers are shared by all lines; emptying them keeps a name from an earlier line
    // from being taken for a missing one.
    p->words[0][0] = p->words[1][0] = '\0';
    DefGraphics& g = def_graphics_table[b->def];
    res_scan(p, "%*s %255s %255s %d", p->words[0], p->words[1], &g.trail_value);
    resource_def_table[b->def].ground_trail = trail_of(p->words[0]);
    g.ground_trail_2 = trail_of(p->words[1]);
}

// An unknown name stores 1, as the trail code has always been handed.
void kw_wake_trail(ResParse* p, ResBlock* b, i32) {
    if (mission_editor_active) return;
    res_scan(p, "%*s %255s", p->words[0]);
    resource_def_table[b->def].wake_trail = def_find_by_name(p->words[0]) + 1;
}

void kw_air_trail(ResParse* p, ResBlock* b, i32) {
    if (mission_editor_active) return;
    // GROUNDTRAIL stores its number in the same trail_value, so the later line with a number
    // decides it.
    res_scan(p, "%*s %255s %d", p->words[0], &def_graphics_table[b->def].trail_value);
    resource_def_table[b->def].air_trail = def_find_by_name(p->words[0]) + 1;
}

void kw_frag_flags(ResParse* p, ResBlock* b, i32) { res_scan(p, "%*s %d", &resource_def_table[b->def].frag_flags); }

void kw_fire_damage(ResParse* p, ResBlock* b, i32) {
    i32 i = 0, xa = 0, ya = 0, xb = 0, yb = 0;
    p->words[1][0] = '\0';
    res_scan(p, "%*s %d %255s %d %d %d %d %255s", &i, p->words[0], &xa, &ya, &xb, &yb, p->words[1]);
    const i32 d1 = def_find_by_name(p->words[0]);
    const i32 d2 = def_find_by_name(p->words[1]);
    if (!d1) return;
    // A negative entry number picks a slot too and is remembered as a negative first definition: 2
    // gives slot 2 with d1, while -1 gives slot 0 and -6 slot 5, both with -d1. The shift by one
    // is needed because 0 has no negative.
    const i32 k = i >= 0 ? i : -i - 1;
    if (i < -DEF_FIRE_DAMAGE_MAX || k >= DEF_FIRE_DAMAGE_MAX) {
        res_bad_line(p, "fire damage entry outside 0..5");
        return;
    }
    def_graphics_table[b->def].fire_damage[k] =
        FireDamage{static_cast<i16>(i >= 0 ? d1 : -d1), static_cast<i16>(d2), xa, ya, xb, yb};
    // The count follows the line read last, not the highest slot: entries 0, 1 and 2 in that order
    // end with 3.
    resource_def_table[b->def].damage_link_count = k + 1;
}

void kw_damage_link(ResParse* p, ResBlock* b, i32) {
    if (mission_editor_active || map_editor_active) return;
    res_scan(p, "%*s %255s", p->words[0]);
    u32 link = static_cast<u32>(def_find_by_name(p->words[0]));
    // A definition name takes precedence over a script of the same name. The flag bit tells the
    // two apart, so a reader must test it before using the rest as an index; an unknown name
    // stores 0.
    if (!link) {
        const i32 script = fx_find_script(p->words[0]);
        link = script ? static_cast<u32>(script) | DEF_DAMAGE_LINK_SCRIPT : 0;
    }
    def_graphics_table[b->def].damage_link = link;
    // The count rises even when the name was not found.
    ++resource_def_table[b->def].damage_link_count;
}

void kw_icon(ResParse* p, ResBlock* b, i32) {
    if (res_scan(p, "%*s %255s", p->words[0]) < 1) return;
    replace_image(p->words[0], resource_def_table[b->def].icon, resource_def_table[b->def]);
}

// A row with needs_def set promises its handler a valid b->def, which is why those handlers index
// the tables unchecked. A handler that may create the definition, or does without one, has it
// false; a new handler must match its flag.
struct GraphicsRow {
    const char* keyword;
    bool needs_def;
    Handler handler;
    i32 arg;
};

// All tested by containment, first hit wins: the longer of two keywords where
// one holds the other (DIRSHADOWIMAGE, GROUNDTRAILONLY) comes first.
const GraphicsRow graphics_rows[] = {
    {"3DFILE", false, kw_model, 0},
    {"2DSPTANIM", false, kw_anim_set, 0},
    {"2DFRAMES", true, kw_frames, 0},
    {"3DCHILD", false, kw_child, 0},
    {"3DMIPS", true, kw_mips, 0},
    {"ACTION", true, kw_action, 0},
    {"ANIMSPAWN", true, kw_anim_spawn, 0},
    {"3DSFRAMES", true, kw_model_frames, 0},
    {"2DANIM", false, kw_link, DEF_LINK_ANIM},
    {"2DFILE", false, kw_link, DEF_LINK_IMAGE},
    {"2DDIRFILE", false, kw_direction, 0},
    {"2DTRANSANIM", false, kw_link, DEF_LINK_ANIM_MODE_1},
    {"2DTRANS2ANIM", false, kw_link, DEF_LINK_ANIM_MODE_2},
    {"2DTRANS3ANIM", false, kw_link, DEF_LINK_ANIM_MODE_3},
    {"2DTRANSFILE", false, kw_merged, 0},
    {"DIRSHADOWIMAGE", true, kw_direction_shadow, 0},
    {"SHADOWIMAGE", true, kw_shadow, 0},
    {"DEPLOYMENT", true, kw_deployment, 0},
    {"CENTER", true, kw_centre, 0},
    {"GROUNDTRAILONLY", false, kw_ground_trail_only, 0},
    {"GROUNDTRAIL", true, kw_ground_trail, 0},
    {"WAKETRAIL", true, kw_wake_trail, 0},
    {"AIRTRAIL", true, kw_air_trail, 0},
    {"FRAGFLAGS", true, kw_frag_flags, 0},
    {"FIREDAMAGE", true, kw_fire_damage, 0},
    {"DAMAGELINK", true, kw_damage_link, 0},
    {"ICON", true, kw_icon, 0},
};

// --- Trail blocks --------------------------------------------------------------

// Every 2D line of a trail block makes a definition of its own.
i32 trail_create(ResParse* p, const char* name, i32 kind, bool second_image) {
    if (second_image) {
        res_scan(p, "%*s %255s %255s", p->words[0], p->words[1]);
        std::strncpy(def_second_image_path, p->words[1], sizeof def_second_image_path - 1);
        def_second_image_path[sizeof def_second_image_path - 1] = '\0';
    } else {
        res_scan(p, "%*s %255s", p->words[0]);
    }
    const i32 d = def_create_or_add_link(p->words[0], kind, 0, name, 1, 1.0f);
    // Only a merged picture takes the second name; it must not wait for the next one.
    def_second_image_path[0] = '\0';
    // Callers see 0 for failure, whether the store returned 0 or an index past the table.
    if (d >= RESOURCE_DEF_MAX) return 0;
    def_graphics_clear(d);
    return d;
}

// A negative kind marks a row that only sets the block's flag and creates nothing.
struct TrailLink {
    const char* keyword;
    i32 kind;
    bool second_image;
};

const TrailLink trail_links[] = {
    {"2DFILE", DEF_LINK_IMAGE, true},          {"2DTRANSFILE", DEF_LINK_IMAGE_MERGED, true},
    {"GROUNDTRAILONLY", -1, false},            {"2DANIM", DEF_LINK_ANIM, false},
    {"2DTRANSANIM", DEF_LINK_ANIM_MODE_1, false}, {"2DTRANS2ANIM", DEF_LINK_ANIM_MODE_2, false},
    {"2DTRANS3ANIM", DEF_LINK_ANIM_MODE_3, false},
};

// One line of a trail block after END_RESOURCE and LINKEDRESOURCE; def is
// the current definition, 0 none.
i32 trail_line(ResParse* p, ResBlock* b, i32 def) {
    const char* w = p->word;
    if (res_contains(w, "CENTER")) {
        if (def > 0) {
            // kw_centre finds its target through the block, while a trail block tracks its current
            // definition separately, so the index is passed over first.
            b->def = def;
            kw_centre(p, b, 0);
        }
        return def;
    }
    for (const TrailLink& t : trail_links) {
        if (!res_contains(w, t.keyword)) continue;
        if (t.kind < 0) {
            b->ground_trail_only = 1;
            return def;
        }
        GroundTrailScope trail(*b);
        const i32 made = trail_create(p, b->name, t.kind, t.second_image);
        if (made) p->last_def = made;
        // After a failed creation the previous definition stays current, and the property lines
        // that follow still apply to it.
        return made ? made : def;
    }
    if (def < 1) return def;
    ResourceDef& d = resource_def_table[def];
    if (res_contains(w, "ARMOR")) {
        res_scan(p, "%*s %d", &d.armor_class);
    } else if (res_contains(w, "MOVESOUND")) {
        res_scan(p, "%*s %d", &d.move_sound);
    } else if (res_contains(w, "ANIMSPAWN")) {
        if (res_scan(p, "%*s %255s", p->words[0]) == 1) d.anim_spawn = def_find_by_name(p->words[0]);
    } else if (res_contains(w, "PARTICLE")) {
        res_scan(p, "%*s %255s %255s", p->words[0], p->words[1]);
        d.particle_script = fx_find_script(p->words[0]);
        d.particle_def = def_find_by_name(p->words[1]);
        // PARTICLE and ARMOR write the same field, so whichever line comes last in the block sets
        // the class.
        d.armor_class = ARMOR_PARTICLE;
    } else if (res_contains(w, "OBJZOOM")) {
        res_scan(p, "%*s %f", &d.obj_zoom);
    }
    return def;
}

}  // namespace

// Handle 0 is a usable model row, so failure is -1 and callers must test for a negative result.
// The range is checked before the row is read, because the masked handle can exceed the table.
i32 def_model_of_word(u32 word) {
    if (!(word & GFX_MODEL)) return -1;
    const i32 h = static_cast<i32>(word & GFX_MODEL_HANDLE_MASK);
    return h < MODEL_TABLE_SIZE && model_table[h].in_use ? h : -1;
}

// Resets the row without freeing anything; whatever it still owns must be released first.
void def_graphics_clear(i32 def) {
    if (def < 0 || def >= RESOURCE_DEF_MAX) return;
    def_graphics_table[def] = DefGraphics{};
}

// The copy is shallow: it shares the root's pixels and buffers and gives up all ownership bits, so
// they are freed once, through the root. It must not be used after the root's row is released. The
// old contents of the target row are overwritten unfreed.
void def_graphics_copy(i32 to, i32 from) {
    if (to < 0 || to >= RESOURCE_DEF_MAX || from < 0 || from >= RESOURCE_DEF_MAX) return;
    DefGraphics& g = def_graphics_table[to];
    g = def_graphics_table[from];
    g.copy = 1;
    g.anim_owned = 0;
    for (DirectionFrames& f : g.directions) f.owned = 0;
}

// Rows can be released in any order because copies own nothing. Pictures borrowed from a
// definition have no owned bit and are left to that definition.
void def_graphics_release_all() {
    for (DefGraphics& g : def_graphics_table) {
        for (DirectionFrames& f : g.directions) free_owned_frames(f);
        for (i32 level = 0; level < DEF_DETAIL_LEVELS; ++level)
            if (g.anim_owned & (1u << level)) plat_free_ptr(g.anim_buffer[level]);
        g = DefGraphics{};
    }
}

i32 def_read_graphics_line(ResParse* p, ResBlock* b) {
    for (const GraphicsRow& row : graphics_rows) {
        if (!res_contains(p->word, row.keyword)) continue;
        // The line still counts as handled, so it is skipped silently; 0 is returned only when no
        // keyword matches.
        if (row.needs_def && !valid_def(b->def)) return 1;
        row.handler(p, b, row.arg);
        return 1;
    }
    return 0;
}

void def_read_trail_block(ResParse* p) {
    static ResBlock b;  // line-sized names: kept off the stack
    // Being static, the block keeps its values between calls, so it must be reset each time.
    b = ResBlock{};
    res_scan(p, "%*s %255s", b.name);
    current_cammo_slot = -1;
    // Property lines that come before the block's first picture line act on the definition made
    // last before this block.
    i32 def = p->last_def;
    while (res_next_line(p)) {
        if (res_contains(p->word, "END_RESOURCE")) {
            // The closing values go to the definition current at this point, and only when the end
            // keyword is read; if the lines run out first, this step is skipped.
            if (valid_def(def)) {
                ResourceDef& d = resource_def_table[def];
                d.type = DEF_TYPE_GENERIC;
                for (f32& f : d.terrain_speed) f = 1.0f;
            }
            return;
        }
        if (res_exact(p->word, "LINKEDRESOURCE")) {
            // A copy in a trail block keeps its particle and ARMOR values.
            if (const i32 copy = def_make_linked_copy(p, b.name)) def = p->last_def = copy;
            continue;
        }
        def = trail_line(p, &b, def);
    }
}

// Changes the main model only, not those of further links, and does nothing when the definition
// has no model. 3DFILE writes 50 to the same field, so a call made before that line would be
// overwritten.
void def_set_shadow_tolerance(i32 def, f32 tolerance) {
    if (!valid_def(def)) return;
    if (ModelRecord* m = model_of_word(resource_def_table[def].graphic)) m->shadow_tolerance = tolerance;
}
