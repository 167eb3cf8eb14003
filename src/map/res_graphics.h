#pragma once
// What the graphics keywords of a resource block give a definition beyond the
// store's own record: direction frames with their shadows, part centres,
// fire damage, the damage link, action sequences and animation buffers. One
// entry per definition index, kept beside resource_def_table.
#include "host/types.h"
#include "media/image.h"
#include "sim/resource_defs.h"

constexpr i32 DEF_DIR_SLOTS = 16;      // 8 directions, then their 8 shadows
constexpr i32 DEF_DIR_DIRECTIONS = 8;
constexpr i32 DEF_DIR_GRAPHICS = 4;    // the main graphic and further links 2..4
constexpr i32 DEF_LINK_CENTRES = 3;    // CENTER 1..3
constexpr i32 DEF_FIRE_DAMAGE_MAX = 6;
constexpr i32 DEF_ACTION_SEQUENCES = 24;
constexpr i32 DEF_ACTION_READ = 12;    // ACTION fills sequences 0..11
constexpr i32 DEF_DETAIL_LEVELS = 3;
// An animation of more frames, or a buffer past this size, is refused: the
// frame count comes from the text and vertices x frames x 12 must not wrap.
constexpr i32 DEF_ANIM_FRAMES_MAX = 4096;
constexpr i64 DEF_ANIM_BUFFER_MAX = 64 << 20;
// DAMAGELINK's value when it names a particle script instead of a definition.
constexpr u32 DEF_DAMAGE_LINK_SCRIPT = 0x80000000u;

struct ActionSequence {
    i32 start;
    i32 loop;   // where the sequence restarts after its end
    i32 end;
    i32 count;  // frames, for the length
    i32 delay;  // steps per frame
    i32 spare;
};

struct FireDamage {
    i16 def;    // negative for the inverted form
    i16 def_2;
    i32 smoke_a_x, smoke_a_y;
    i32 smoke_b_x, smoke_b_y;
};

struct DirectionFrames {
    Image frames[DEF_DIR_SLOTS];
    i32 count;
    u16 owned;  // bit per slot whose pixels were loaded for it (freed with it)
};

struct PartCentre {
    i32 x, y, z;
};

struct DefGraphics {
    DirectionFrames directions[DEF_DIR_GRAPHICS];  // [0] main graphic, [L - 1] link L
    i32 main_centre_z;  // the main graphic's x and y are the record's center_x, center_y
    PartCentre link_centres[DEF_LINK_CENTRES];
    FireDamage fire_damage[DEF_FIRE_DAMAGE_MAX];  // the count is the record's damage_link_count
    u32 damage_link;  // definition, or particle script | DEF_DAMAGE_LINK_SCRIPT, 0 none
    ActionSequence actions[DEF_ACTION_SEQUENCES];
    i32 frame_count;    // 2DFRAMES, 3DSFRAMES: non-zero when the definition has sequences
    i32 frame_count_2;  // frames copied from a model's stored animation
    u8* anim_buffer[DEF_DETAIL_LEVELS];  // per-frame vertex positions, 12 bytes a vertex
    i32 anim_buffer_bytes[DEF_DETAIL_LEVELS];
    u8 anim_owned;  // bit per level whose buffer was made for this entry
    i32 shadow_x, shadow_y;  // SHADOWIMAGE offset
    i32 ground_trail_2;
    i32 trail_value;
    i32 copy;  // 1 for a LINKEDRESOURCE copy: it shares its root's pictures and buffers
};

extern DefGraphics def_graphics_table[RESOURCE_DEF_MAX];

// A definition just created: its entry starts empty.
void def_graphics_clear(i32 def);
// A LINKEDRESOURCE copy takes its root's entry and shares what it holds.
void def_graphics_copy(i32 to, i32 from);
// Gives back what the entries own (frames, animation buffers) and empties
// them all; with def_unload_all.
void def_graphics_release_all();
// The model handle of a graphic word, -1 when it names none.
i32 def_model_of_word(u32 word);
