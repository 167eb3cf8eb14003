#pragma once
// The resource-definition store: every unit, building, projectile, effect and
// particle type an object can be made from, the graphics each one loads, the
// lookups by name and the small predicates that classify an object or a
// definition by its TYPE and ARMOR class.
//
// The record is only ever held in memory (saved games keep definition names
// and indices, never the record), so its layout is ours. Index 0 doubles as
// "none" in every result here.
#include "host/types.h"
#include "media/image.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/type_codes.h"

constexpr i32 RESOURCE_DEF_MAX = 759;  // what the definition reader fills
// The mission editor uses the whole table, one record more than the reader.
constexpr i32 RESOURCE_DEF_TABLE_SIZE = RESOURCE_DEF_MAX + 1;
constexpr i32 DEF_LINK_MAX = 4;        // further graphic links, each a part row
constexpr i32 DEF_ANIM_SLOTS = 16;     // animation-set slots (kind-7 links)
constexpr i32 DEF_NAME_SIZE = 32;
constexpr i32 DEF_DESC_SIZE = 64;
constexpr i32 DEF_ORDNANCE_SLOTS = 5;  // weapon slots 0..4 (engagement categories)
// An ORDINANCE line's last value (its supply cost) when the line leaves it out.
constexpr i32 DEF_ORDNANCE_COST_DEFAULT = 100;
constexpr i32 DEF_LINKED_NAMES = 24;   // ORDINANCE / LINKTO names
constexpr i32 DEF_LINKED_NAME_SIZE = 96;
constexpr i32 DEF_TERRAIN_CLASSES = 16;
constexpr i32 DEF_BUILD_POSITIONS = 6;

// Graphic word bits of a placement; a word of at most 0xFFFF is a map overlay.
constexpr u32 GFX_MODEL = 0x80000000u;
constexpr u32 GFX_IMAGE = 0x40000000u;
constexpr u32 GFX_ANIM = 0x20000000u;
constexpr u32 GFX_ALT_SEQUENCE = 0x10000000u;
constexpr u32 GFX_IMAGE_MERGED = 0x48000000u;
constexpr u32 GFX_ANIM_MODE_1 = 0x28000000u;
constexpr u32 GFX_ANIM_MODE_2 = 0x2C000000u;
constexpr u32 GFX_ANIM_MODE_3 = 0x2A000000u;
constexpr u32 GFX_MODEL_HANDLE_MASK = 0x1FFFu;  // a model word's handle bits

// Link kinds: what def_create_or_add_link loads from its path.
constexpr i32 DEF_LINK_IMAGE = 0;
constexpr i32 DEF_LINK_ANIM = 1;
constexpr i32 DEF_LINK_MODEL = 2;
constexpr i32 DEF_LINK_IMAGE_MERGED = 3;
constexpr i32 DEF_LINK_ANIM_MODE_1 = 4;
constexpr i32 DEF_LINK_ANIM_MODE_2 = 5;
constexpr i32 DEF_LINK_ANIM_MODE_3 = 6;
constexpr i32 DEF_LINK_ANIM_SET = 7;

// The turret field (rotate_link): this value makes part row 0 an aimed turret;
// 1..255 make part row n - 1 spin.
constexpr i32 DEF_TURRET_AIMED = 256;

// The pixel value that marks "nothing here" in a definition's layer images.
constexpr u16 DEF_EMPTY_PIXEL = 0x7C1F;

// rotate_link of a definition whose first part row is an aimed turret.
constexpr i32 ROTATE_LINK_TURRET = 256;

// FRAGFLAGS values of landing sites: a runway (or landing place) for planes,
// a helipad, and a site that takes an aircraft aboard as soon as it heads in.
constexpr i32 DEF_FRAG_RUNWAY = 0x08;
constexpr i32 DEF_FRAG_BOARDS_AT_ONCE = 0x10;
constexpr i32 DEF_FRAG_HELIPAD = 0x20;
// FRAGFLAGS values of what becomes of a dying object: a dynamic object blows
// up, a dynamic building burns as one, a splash is made even off screen, and
// the object is left as a wreck.
constexpr i32 DEF_FRAG_EXPLODES = 0x1;
constexpr i32 DEF_FRAG_BURNS_AS_BUILDING = 0x2;
constexpr i32 DEF_FRAG_SPLASH_OFF_SCREEN = 0x40;
constexpr i32 DEF_FRAG_WRECK = 0x200 | 0x400;
// Of the wreck bits, the one whose wreck rolls over instead of blowing apart.
constexpr i32 DEF_FRAG_FLIPS = 0x200;
// FRAGFLAGS values of ordnance that let its blast mark the ground: 4 when the
// shot's own flag word asks for it (lobbed fire), 8 for any mover.
constexpr i32 DEF_FRAG_GROUND_MARK = 0x4;
constexpr i32 DEF_FRAG_ALWAYS_MARK = 0x8;

// BUILD_TERRAIN values: where a building may be put down.
constexpr i32 BUILD_TERRAIN_BRIDGE = 1;
constexpr i32 BUILD_TERRAIN_SHORE = 2;

// The DEPLOYMENT values, by index, and the rally side that means 225 degrees.
constexpr i32 DEPLOY_OFFSET_X = 0;
constexpr i32 DEPLOY_OFFSET_Y = 1;
constexpr i32 DEPLOY_RALLY_SIDE = 2;
constexpr i32 DEPLOY_RALLY_SIDE_225 = 1;

struct ResourceDef {
    u32 graphic;     // graphic word of the first link
    i32 link_kind;   // kind of the first link
    i32 linked_def;  // LINKEDRESOURCE: shares that definition's graphics (frees none)
    i32 link_count;  // further links 0..4
    u32 link_graphic[DEF_LINK_MAX];
    char name[DEF_NAME_SIZE];
    char desc[DEF_DESC_SIZE];
    char counter_unit_name[DEF_NAME_SIZE];
    i32 counter_unit_value;
    i32 anim_set;  // 1 when the definition plays an animation set
    i32 fuel_burn[2];
    i32 air_ammo;
    i32 move_sound;
    i32 center_x;
    i32 center_y;
    i32 max_children;

    Image link_image[2];  // slot 0 the main picture, slot 1 the second layer
    Image link_extra[DEF_LINK_MAX];  // further links' pictures (link slots 2..5)
    i32 alpha_texture;    // texture made for a merged image with hardware 3D
    u16 empty_pixel;      // DEF_EMPTY_PIXEL once an image link is loaded
    Image anim_slots[DEF_ANIM_SLOTS];
    Image shadow_image;      // SHADOWIMAGE
    Image dir_shadow_image;  // DIRSHADOWIMAGE
    Image dir_image;         // 2DDIRFILE
    Image icon;              // ICON

    // DEPLOYMENT: the deploy offset (x, y) every new object copies into its
    // def_value_884 and def_value_888, where the units it makes beside itself
    // start; then its rally side (DEPLOY_RALLY_SIDE_225: its rally point lies at
    // 225 degrees and its units leave heading that way, else at 315 degrees).
    i32 deployment[3];
    i32 alt_delta_1;        // ALTDELTA first value
    i32 damage_link_count;  // DAMAGELINK / FIREDAMAGE entries
    i32 response;           // voice class, -1 none
    i32 shield[2];
    i32 supplies;
    i32 supply_line[6];
    i32 supply_storage;
    i32 editor_value;  // 1 at creation
    f32 obj_zoom;
    i32 type;
    i32 deploy_class;
    i32 fire_effect;  // definition index
    f32 speed;
    f32 terrain_speed[DEF_TERRAIN_CLASSES];
    i32 visual_range;
    i32 stealth_factor;
    i32 primary_command;
    char linked_names[DEF_LINKED_NAMES][DEF_LINKED_NAME_SIZE];
    i32 linked_defs[DEF_LINKED_NAMES];  // first five: the weapon of each ordnance slot
    i32 link_to_x[DEF_LINKED_NAMES];
    i32 link_to_y[DEF_LINKED_NAMES];
    i32 armor_class;
    i32 shot_count[DEF_ORDNANCE_SLOTS];
    // ORDINANCE values per slot, named as the object's copies are.
    i32 slot_p2[DEF_ORDNANCE_SLOTS];
    i32 slot_p3[DEF_ORDNANCE_SLOTS];
    i32 slot_p5[DEF_ORDNANCE_SLOTS];  // default DEF_ORDNANCE_COST_DEFAULT
    i32 slot_p4[DEF_ORDNANCE_SLOTS];
    i32 slot_flags[DEF_ORDNANCE_SLOTS];
    i32 rotate_link;  // ROTATE_LINK_TURRET: part row 0 is a turret that aims
    i32 light[6];
    i32 alt_delta_2;  // ALTDELTA second value, default 6
    i32 obj_alias;
    i32 frag_flags;  // DEF_FRAG_* among others
    i32 player;  // network player the definition was loaded for (local slot - 1)
    i32 swimmer_def;
    i32 climber_def;
    // The trail words hold the named definition + 1; see def_of_trail_word.
    i32 ground_trail;
    i32 wake_trail;
    i32 air_trail;
    f32 vectors[4];  // [0] is the object's radius
    i32 building_list;  // -1: not a producer
    i32 anim_spawn;     // successor when an effect's animation ends
    i32 build_terrain;
    i32 object_mask;
    i32 build_pos[DEF_BUILD_POSITIONS][3];
    i32 particle_script;
    i32 particle_def;
    // DEF_SPRITE_* bits of the sprite animations it draws.
    u8 sprite_flags;
    // 1: the pictures, sprites and models were loaded for this record and go
    // with it. The definition reader sets it; the mission editor's copies of
    // its global resources share the global record's graphics and clear it.
    i32 owns_graphics;
};

// Clears a definition record to the defaults a new definition starts from
// (ranges, stealth, zoom, ordnance, terrain speeds), with its name (when it
// fits), graphic kind and sprite slot.
void def_reset_definition(ResourceDef& d, const char* name, i32 kind, i32 slot);

extern ResourceDef resource_def_table[RESOURCE_DEF_TABLE_SIZE];
extern i32 resource_def_count;

// The second picture the next kind-3 link blends with; the store clears it
// after use. Empty means the link's own picture serves.
extern char def_second_image_path[256];

// Sprite flags: a trail sprite that only marks the ground keeps its
// colour-key pixels clear even where its alpha plane would blend them in.
constexpr u8 DEF_SPRITE_KEEPS_KEY = 0x80;
// Set by the resource reader while a block's sprite links are ground trails
// only: every sprite link loaded meanwhile marks its definition so.
extern i32 def_ground_trail_only;

// Creates a definition (def 0; returns its index, RESOURCE_DEF_MAX when the
// table is full) or adds a further link to def (returns def). A fifth further
// link is fatal.
i32 def_create_or_add_link(const char* path, i32 kind, i32 def, const char* name, i32 slot,
                           f32 model_scale);
// Tiles the current camouflage over image through path's camouflage mask.
void def_apply_camouflage(const char* path, Image* image);
// Name of path's companion picture: the path up to the first '.' of its file
// name, the letter, ".TGA". out holds at least 256 bytes.
void def_companion_name(const char* path, char letter, char* out);

i32 def_find_by_name(const char* name);
// The definition a trail word names: the reader stores the looked-up index
// + 1, so a name it did not find (index 0) leaves 1 and, like 0, names none.
inline i32 def_of_trail_word(i32 stored) { return stored >= 2 && stored - 1 < RESOURCE_DEF_MAX ? stored - 1 : 0; }
i32 def_find_by_name_for_player(const char* name, i32 player);
i32 def_anim_set_flag_by_name(const char* name);
void def_unload_all();

// The definition of an object row, or null for a free row, a part row or an
// index outside the table.
const ResourceDef* def_of_row(i32 row);
// The definition at an index, or null outside 0 .. RESOURCE_DEF_MAX - 1.
const ResourceDef* def_at(i32 def);
// What the player reads for a definition: its description, else its name;
// "" for a null definition.
const char* def_display_name(const ResourceDef* d);

// The ARMOR class and the TYPE of a row's definition: 0 and -1 for a free
// row, a part row or a bad index.
i32 def_armor_of_row(i32 row);
i32 def_type_of_row(i32 row);

// Kind predicates: 1 or 0; 0 for a free row and a bad index.
i32 def_is_land_with_slot2_flag(i32 row);
i32 def_is_moving_to_parent(i32 row);
i32 def_is_infantry(i32 row);
i32 def_kind_is_infantry(i32 def);
i32 def_is_satellite(i32 row);
i32 def_is_barrier_or_morale(i32 row);
i32 def_is_kind37_on_water(i32 row);
i32 def_is_building_or_silo(i32 row);
i32 def_is_kind37(i32 row);
i32 def_is_unit_or_land_barrier(i32 row);
i32 def_is_supply(i32 row);
i32 def_type_is_unit_building_or_mobile_supply(i32 def);
i32 def_is_unit_building_or_barrier(i32 row);
i32 def_type_is_unit_building_or_barrier(i32 def);
i32 def_is_land_sea_air(i32 row);
i32 def_is_fixed_land_object(i32 row);
