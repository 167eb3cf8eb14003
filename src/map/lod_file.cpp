// The lodgement file (".lod": the map's static objects as placement records)
// and the making of those objects at mission start.
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/object_bounds.h"
#include "ai/state_codes.h"
#include "map/map_project.h"
#include "map/sector_files_internal.h"
#include "map/terrain.h"
#include "platform/files.h"
#include "platform/startup.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "ui/package_table.h"

char map_lodgement_file_name[MAP_FILE_NAME_SIZE];

namespace {

// Bytes of a lodgement's carrier word: building name number, building group,
// how the group draws its active member, flag bits for the object.
i32 carrier_name(const PlacementRecord& p) { return p.lodge_time & 0xFF; }
i32 carrier_group(const PlacementRecord& p) { return (p.lodge_time >> 8) & 0xFF; }
i32 carrier_draw(const PlacementRecord& p) { return (p.lodge_time >> 16) & 0xFF; }
u32 carrier_flags(const PlacementRecord& p) { return static_cast<u32>(p.lodge_time) >> 24; }

constexpr i32 GROUP_CANDIDATES_MAX = 256;
constexpr i32 STATIC_UNIT_HEALTH = 10;
constexpr i32 STATIC_PACKAGE = 2;
constexpr i32 STATIC_SIGHT = 128;
constexpr i32 SCRIPT_MODE_ALWAYS = 3;

// The overlay a static row shows; null when its graphic word names none.
MapOverlay* overlay_of(const PlacementRecord& p) {
    if (p.graphic > GFX_OVERLAY_MAX || !map_overlay_table) return nullptr;
    const i32 index = static_cast<i32>(p.graphic & 0x7FFF);
    return index < map_overlay_count ? &map_overlay_table[index] : nullptr;
}

// A lodgement group member that stays a plain building.
void make_inert(i32 row) {
    PlacementRecord& p = placement_table[row];
    ObjectRecord& o = object_table[row];
    p.target_heading = 0;
    p.initial_state = 0;
    p.kind = 0;
    o.process = nullptr;
    o.script_flags = 0;
}

// Among the static rows of this row's group that have a secondary word, one
// (or two) stay active and the others become plain buildings.
void draw_group(i32 row, i32 draw) {
    i32 candidates[GROUP_CANDIDATES_MAX];
    i32 count = 0;
    const i32 group = carrier_group(placement_table[row]);
    for (i32 r = 0; r < static_object_count && count < GROUP_CANDIDATES_MAX; ++r)
        if (carrier_group(placement_table[r]) == group && placement_table[r].target_heading != 0) candidates[count++] = r;
    if (count == 0) return;
    const i32 choice = sim_random() % count;
    object_table[candidates[choice]].flags |= OBJF_GROUP_ACTIVE;
    const i32 second = (draw >= 3 && count >= 2) ? (choice + 1) % count : -1;
    if (second >= 0) object_table[candidates[second]].flags |= OBJF_GROUP_ACTIVE;
    for (i32 k = 0; k < count; ++k) {
        if (k == choice || k == second) continue;
        const i32 r = candidates[k];
        PlacementRecord& p = placement_table[r];
        const i32 name = carrier_name(p);
        p.lodge_time = static_cast<i32>((static_cast<u32>(p.lodge_time) & 0xFF000000u) | static_cast<u32>(name) << 8 |
                                        static_cast<u32>(name));
        object_table[r].process = nullptr;
        p.initial_state = 0;
        p.kind = 0;
        object_table[r].script_flags = 0;
    }
}

}  // namespace

bool map_lodgement_record_taken(const u8* record, i32 width_cells, i32 height_cells, PlacementRecord* out) {
    obj_decode_placement(record, *out);
    return obj_position_acceptable_on_map(out->x, out->y, width_cells, height_cells) != 0;
}

void map_take_lodgement_records(const char* path, const u8* records, size_t count) {
    if (count > OBJ_TABLE_ROWS) count = OBJ_TABLE_ROWS;
    i32 taken = 0, refused = 0;
    size_t first_refused = 0;
    for (size_t i = 0; i < count; ++i) {
        if (map_lodgement_record_taken(records + i * PLACEMENT_RECORD_SIZE, map_width_cells, map_height_cells,
                                       &lodgement_table[taken])) {
            ++taken;
            continue;
        }
        if (refused++ == 0) first_refused = i;
    }
    static_object_count = taken;
    if (refused == 0) return;
    // One message for the file, however many records are bad.
    char why[160];
    if (refused == 1)
        std::snprintf(why, sizeof why, "Record %zu Stands Far Outside The Map.", first_refused + 1);
    else
        std::snprintf(why, sizeof why, "Record %zu And %d More Stand Far Outside The Map.", first_refused + 1,
                      refused - 1);
    plat_show_message("%s Is Damaged:\n%s\nThose Objects Were Left Out.", path, why);
}

void map_load_lodgement_file(const char* path) {
    static_object_count = 0;
    std::vector<u8> bytes;
    // A map without static objects is saved as an empty file: it is still
    // the project's lodgement file.
    const bool present = map_file_read(path, bytes);
    if (!present && !(path && path[0] && plat_data_file_exists(path))) return;
    map_file_remember(map_lodgement_file_name, path);
    if (present) map_take_lodgement_records(path, bytes.data(), bytes.size() / PLACEMENT_RECORD_SIZE);
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 1;
}

i32 map_save_lodgement_file(const char* path) {
    const i32 count = static_object_count < 0 ? 0 : static_object_count > OBJ_TABLE_ROWS ? OBJ_TABLE_ROWS : static_object_count;
    std::vector<u8> bytes(static_cast<size_t>(count) * PLACEMENT_RECORD_SIZE);
    for (i32 i = 0; i < count; ++i) obj_encode_placement(lodgement_table[i], bytes.data() + i * PLACEMENT_RECORD_SIZE);
    if (!map_file_write(path, bytes)) return 0;
    map_file_remember(map_lodgement_file_name, path);
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 1;
    return static_cast<i32>(bytes.size());
}

void map_spawn_lodgements() {
    const i32 rows = static_object_count < 0 ? 0 : static_object_count > OBJ_TABLE_ROWS ? OBJ_TABLE_ROWS : static_object_count;
    for (i32 i = 0; i < rows; ++i) {
        ObjectRecord& o = object_table[i];
        o.flags = 0;
        o.package_data = STATIC_PACKAGE;
        o.unit_health = STATIC_UNIT_HEALTH;
        o.unit_damage = 0;
        o.max_health = 4 * STATIC_UNIT_HEALTH;
        o.units_lost = 0;
        // Not drawn yet, as a spawned object starts: the first smoothing puts
        // the art on its point instead of gliding it in from the map's corner.
        o.drawn_x = o.drawn_y = -1;
    }
    for (i32 i = 0; i < rows; ++i) {
        ObjectRecord& o = object_table[i];
        PlacementRecord& p = placement_table[i];
        if (p.object_id == 0) {
            const i32 key = obj_next_lodgement_key();
            lodgement_table[i].object_id = key;
            p.object_id = key;
        }
        o.id = p.object_id;
        o.flags |= carrier_flags(p);
        o.army = p.side;
        // The graphic word comes from the file; a row naming no overlay gets
        // no overlay values.
        MapOverlay* overlay = overlay_of(p);
        if (overlay) map_hold_overlay_columns(*overlay);
        ai_compute_object_bounds(i, o.bounds);
        o.script_mode = p.lodge_byte_1;
        o.script_number = p.lodge_byte_2;
        o.script_flags = p.lodge_byte_1 == SCRIPT_MODE_ALWAYS ? 1 : 0;
        o.process = p.initial_state != 0 ? ai_secondary_state_of(p.initial_state) : nullptr;
        o.passenger_count = 0;
        const i32 draw = carrier_draw(p);
        if (draw == 1) {
            if (sim_random() % 100 <= 90) make_inert(i);
        } else if (draw >= 2) {
            draw_group(i, draw);
        }
        p.kind = 0;
        if (overlay) {
            // The overlay's six object bytes, taken as a COGS line's values.
            // The last two are also the art's shadow. A static row has no
            // definition, so the step calls none of its processes.
            o.hit_shield = overlay->hit_shield;
            o.primary_command = overlay->primary_command;
            o.group_value = overlay->package_group;
            // The byte reaches past the package table; such a package is none.
            o.package_data = overlay->package < PACKAGE_MAX ? overlay->package : STATIC_PACKAGE;
            o.secondary_process =
                overlay->shadow_intensity != 0 ? ai_secondary_state_of(overlay->shadow_intensity) : nullptr;
            o.identification = overlay->shadow_object;
        }
        o.sight = STATIC_SIGHT;
    }
}
