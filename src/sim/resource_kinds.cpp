// The kind predicates: what an object or a definition is, by its TYPE and
// ARMOR class. Callers pass rows and indices they hold for a step, so a free
// row, a part row or an index outside the store is simply "no".
#include "ai/behaviour_transport.h"
#include "map/terrain_query.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

namespace {

// The range test depends on the numeric order of the type codes, so a code inserted between land
// and building would count as well. DEF_TYPE_LANDBASE is tested by itself.
bool type_is_unit_or_building(i32 type) {
    return (type >= DEF_TYPE_LAND && type <= DEF_TYPE_BUILDING) || type == DEF_TYPE_LANDBASE;
}

bool armor_is_infantry(i32 armor) {
    return armor == ARMOR_INFANTRY || armor == ARMOR_INFANTRY_WADER || armor == ARMOR_INFANTRY_COUPLED;
}

}  // namespace

// The limit is the reader's capacity, not resource_def_count: an index past the loaded records
// still gives a pointer, while the table's extra last record, 759, gives null.
const ResourceDef* def_at(i32 def) {
    if (def < 0 || def >= RESOURCE_DEF_MAX) return nullptr;
    return &resource_def_table[def];
}

// The result points into the record, so it is good only while that record keeps its text.
const char* def_display_name(const ResourceDef* d) {
    if (!d) return "";
    return d->desc[0] != '\0' ? d->desc : d->name;
}

const ResourceDef* def_of_row(i32 row) {
    if (!obj_row_in_table(row)) return nullptr;
    return def_at(obj_hot_table[row].def);
}

// Weapon and flags come from the object's own slot 2, not from its definition, so two objects of
// one definition can differ. An altitude of 1 or more gives 0.
i32 def_is_land_with_slot2_flag(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d || d->type != DEF_TYPE_LAND || placement_table[row].altitude >= 1) return 0;
    const ObjectRecord& o = object_table[row];
    return o.slot_weapon[2] >= 1 && (o.slot_flags[2] & 2) != 0;
}

// The saved process counts as well as the current one, so the answer stays 1 while another process
// runs with this one saved.
i32 def_is_moving_to_parent(i32 row) {
    if (!def_of_row(row) || placement_table[row].altitude > 0) return 0;
    const ObjectRecord& o = object_table[row];
    return o.process == ai_state_move_parent || o.saved_process == ai_state_move_parent;
}

i32 def_is_infantry(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && armor_is_infantry(d->armor_class);
}

// Takes a definition index where def_is_infantry takes a row; both are i32, so a mix-up compiles.
i32 def_kind_is_infantry(i32 def) {
    const ResourceDef* d = def_at(def);
    return d && armor_is_infantry(d->armor_class);
}

// Either the definition's armour class or the object's own flag is enough.
i32 def_is_satellite(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && (d->armor_class == ARMOR_SATELLITE || (object_table[row].flags & OBJF_SATELLITE) != 0);
}

i32 def_is_barrier_or_morale(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && (d->type == DEF_TYPE_BARRIER || d->type == DEF_TYPE_MORALE);
}

i32 def_is_kind37_on_water(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d || d->armor_class != ARMOR_INFANTRY_WADER) return 0;
    // Checked against the table's range before it is used as an index; a value outside counts as
    // not on water.
    const i32 terrain = object_table[row].terrain;
    return terrain >= 0 && terrain < TERRAIN_CLASS_COUNT && terrain_category_table[terrain] == TERRAIN_CAT_WATER;
}

// The silo is recognised by armour class whatever its type; the other two by type.
i32 def_is_building_or_silo(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && (d->armor_class == ARMOR_SILO || d->type == DEF_TYPE_BUILDING || d->type == DEF_TYPE_LANDBASE);
}

i32 def_is_kind37(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && d->armor_class == ARMOR_INFANTRY_WADER;
}

// Unlike the unit-or-building test, the range ends at DEF_TYPE_SPECOPS and land bases are left
// out.
i32 def_is_unit_or_land_barrier(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && ((d->type >= DEF_TYPE_LAND && d->type <= DEF_TYPE_SPECOPS) || d->type == DEF_TYPE_LANDBARRIER);
}

i32 def_is_supply(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && d->type == DEF_TYPE_SUPPLY;
}

i32 def_type_is_unit_building_or_mobile_supply(i32 def) {
    const ResourceDef* d = def_at(def);
    // Supply counts only when its definition has a speed other than exactly 0.
    return d && (type_is_unit_or_building(d->type) || (d->type == DEF_TYPE_SUPPLY && d->speed != 0.0f));
}

i32 def_is_unit_building_or_barrier(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && (type_is_unit_or_building(d->type) || d->type == DEF_TYPE_LANDBARRIER);
}

i32 def_type_is_unit_building_or_barrier(i32 def) {
    const ResourceDef* d = def_at(def);
    return d && (type_is_unit_or_building(d->type) || d->type == DEF_TYPE_LANDBARRIER);
}

i32 def_is_land_sea_air(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && d->type >= DEF_TYPE_LAND && d->type <= DEF_TYPE_AIR;
}

i32 def_is_fixed_land_object(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d) return 0;
    // These two armour classes settle it whatever the type or speed. Otherwise only a land type
    // qualifies, when it has no armour class or a speed of 0; an aircraft of speed 0 does not.
    if (d->armor_class == ARMOR_FIXED || d->armor_class == ARMOR_EMPLACEMENT) return 1;
    return d->type == DEF_TYPE_LAND && (d->armor_class == ARMOR_NONE || d->speed == 0.0f);
}

// A freshly reset definition also holds 0, so this result does not tell a bad row from a class
// left unset.
i32 def_armor_of_row(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->armor_class : 0;
}

i32 def_type_of_row(i32 row) {
    const ResourceDef* d = def_of_row(row);
    // Here -1 does differ from the 0 a reset definition holds.
    return d ? d->type : -1;
}
