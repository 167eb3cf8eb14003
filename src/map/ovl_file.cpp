// The overlay file (".ovl"): a count, the 44-byte records, then the pixel
// blocks of the records that have pixels, in record order.
#include <cstring>

#include "map/editor_state.h"
#include "map/sector_files.h"
#include "map/sector_files_internal.h"
#include "platform/memory.h"

namespace {

// One record as the file holds it: the in-memory pixel pointer is a block
// offset here, counted from the first record (0: no pixels).
struct OverlayFileRecord {
    u32 pixel_offset;
    MapOverlay fields;  // everything but the pointer, which stays null
};

OverlayFileRecord decode_record(const u8* in) {
    OverlayFileRecord r{};
    MapOverlay& o = r.fields;
    r.pixel_offset = map_file_u32(in + 0);
    o.width = map_file_i32(in + 4);
    o.height = map_file_i32(in + 8);
    o.colour_key = map_file_u16(in + 12);
    std::memcpy(o.carried_14, in + 14, sizeof o.carried_14);
    o.collision = in[24];
    o.height_byte = in[25];
    o.animate_mode = in[26];
    o.target = in[27];
    o.damage_level = in[28];
    o.cog_type = in[29];
    o.mask_height = in[30];
    o.hit_shield = in[31];
    o.primary_command = in[32];
    o.package_group = in[33];
    o.package = in[34];
    o.shadow_intensity = static_cast<i8>(in[35]);
    o.shadow_object = in[36];
    std::memcpy(o.carried_37, in + 37, sizeof o.carried_37);
    o.left_column = in[39];
    o.right_column = in[40];
    o.carried_41 = in[41];
    o.next_overlay = static_cast<i16>(map_file_u16(in + 42));
    return r;
}

void encode_record(const MapOverlay& o, u32 pixel_offset, u8* out) {
    map_file_put_u32(out + 0, pixel_offset);
    map_file_put_i32(out + 4, o.width);
    map_file_put_i32(out + 8, o.height);
    map_file_put_u16(out + 12, o.colour_key);
    std::memcpy(out + 14, o.carried_14, sizeof o.carried_14);
    out[24] = o.collision;
    out[25] = o.height_byte;
    out[26] = o.animate_mode;
    out[27] = o.target;
    out[28] = o.damage_level;
    out[29] = o.cog_type;
    out[30] = o.mask_height;
    out[31] = o.hit_shield;
    out[32] = o.primary_command;
    out[33] = o.package_group;
    out[34] = o.package;
    out[35] = static_cast<u8>(o.shadow_intensity);
    out[36] = o.shadow_object;
    std::memcpy(out + 37, o.carried_37, sizeof o.carried_37);
    out[39] = o.left_column;
    out[40] = o.right_column;
    out[41] = o.carried_41;
    map_file_put_u16(out + 42, static_cast<u16>(o.next_overlay));
}
// The fields the codec moves, with the 4-byte offset in place of the pointer.
constexpr size_t OVERLAY_FIELD_BYTES =
    4 + sizeof(MapOverlay::width) + sizeof(MapOverlay::height) + sizeof(MapOverlay::colour_key) +
    sizeof(MapOverlay::carried_14) + 13 + sizeof(MapOverlay::carried_37) + 3 + sizeof(MapOverlay::next_overlay);
static_assert(OVERLAY_FIELD_BYTES == OVERLAY_RECORD_SIZE, "an overlay record is 44 bytes");

// The table and every block are tracked blocks, sized in an i32.
constexpr u64 LARGEST_BLOCK = 0x7FFFFFFF;

// Bytes of an overlay's pixel block; -1 when its size cannot be one.
i64 block_bytes(const MapOverlay& o) {
    if (o.width < 0 || o.height < 0) return -1;
    return static_cast<i64>(o.width) * o.height * 2;
}

// Checks the whole file before anything is taken from it: the count against
// the bytes present, every size, and every block in sequence.
bool check_file(const char* path, const std::vector<u8>& bytes, u32* count) {
    const char* why = map_overlay_file_fault(bytes, count);
    if (why) map_file_refuse(path, why);
    return !why;
}

}  // namespace

const char* map_overlay_file_fault(const std::vector<u8>& bytes, u32* count) {
    const u64 size = bytes.size();
    if (size < OVERLAY_FILE_HEADER_SIZE) return "The File Is Shorter Than Its Header.";
    const u64 n = map_file_u32(bytes.data());
    if (OVERLAY_FILE_HEADER_SIZE + n * OVERLAY_RECORD_SIZE > size) return "It Ends Before Its Last Record.";
    if (n * sizeof(MapOverlay) > LARGEST_BLOCK) return "It Holds More Overlays Than Memory Can Take.";
    u64 at = OVERLAY_FILE_HEADER_SIZE + n * OVERLAY_RECORD_SIZE;
    for (u64 i = 0; i < n; ++i) {
        const OverlayFileRecord r = decode_record(bytes.data() + OVERLAY_FILE_HEADER_SIZE + i * OVERLAY_RECORD_SIZE);
        const i64 block = block_bytes(r.fields);
        if (block < 0) return "An Overlay Has A Negative Size.";
        if (r.pixel_offset == 0) continue;
        if (static_cast<u64>(block) > size - at || static_cast<u64>(block) > LARGEST_BLOCK)
            return "It Ends Inside An Overlay's Pixels.";
        at += static_cast<u64>(block);
    }
    *count = static_cast<u32>(n);
    return nullptr;
}

void map_load_overlay_file(const char* path) {
    // Freeing the art flags the lodgements unsaved, but reading new art leaves
    // the lodgement table as it was: a project that reads its lodgements first
    // would otherwise ask to save them at once.
    const i32 lodgements_saved = map_file_saved_flags[MAP_FILE_LODGEMENTS];
    map_free_overlays();
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = lodgements_saved;
    map_overlay_memory_total = 0;
    std::vector<u8> bytes;
    u32 count = 0;
    if (map_file_read(path, bytes) && check_file(path, bytes, &count) && count > 0) {
        // One table for all records: growing it by one per record would copy
        // the table once per overlay.
        map_overlay_table = static_cast<MapOverlay*>(plat_alloc(static_cast<i32>(count * sizeof(MapOverlay))));
        size_t at = OVERLAY_FILE_HEADER_SIZE + static_cast<size_t>(count) * OVERLAY_RECORD_SIZE;
        for (u32 i = 0; i < count; ++i) {
            const OverlayFileRecord r =
                decode_record(bytes.data() + OVERLAY_FILE_HEADER_SIZE + static_cast<size_t>(i) * OVERLAY_RECORD_SIZE);
            MapOverlay& o = map_overlay_table[i];
            o = r.fields;
            o.pixels = nullptr;
            // The blocks follow one another; the stored offsets only say which records have one.
            const i64 block = block_bytes(o);
            if (r.pixel_offset != 0 && block > 0) {
                o.pixels = static_cast<u16*>(plat_alloc(static_cast<i32>(block)));
                map_file_u16s(bytes.data() + at, o.pixels, block / 2);
                at += static_cast<size_t>(block);
                map_overlay_memory_total += block;
            }
        }
        map_overlay_count = static_cast<i32>(count);
    }
    map_file_remember(map_overlay_file_name, path);
    editor_current_overlay = 0;
    map_file_saved_flags[MAP_FILE_OVERLAYS] = 1;
}

void map_save_overlay_file(const char* path) {
    if (map_overlay_count <= 0 || !map_overlay_table) return;
    const size_t count = static_cast<size_t>(map_overlay_count);
    size_t total = OVERLAY_FILE_HEADER_SIZE + count * OVERLAY_RECORD_SIZE;
    for (size_t i = 0; i < count; ++i) {
        const MapOverlay& o = map_overlay_table[i];
        if (o.pixels && block_bytes(o) > 0) total += static_cast<size_t>(block_bytes(o));
    }
    std::vector<u8> bytes(total);
    map_file_put_u32(bytes.data(), static_cast<u32>(count));
    const size_t first_block = count * OVERLAY_RECORD_SIZE;
    size_t at = first_block;
    for (size_t i = 0; i < count; ++i) {
        const MapOverlay& o = map_overlay_table[i];
        const i64 block = o.pixels ? block_bytes(o) : 0;
        const bool has_block = block > 0;
        encode_record(o, has_block ? static_cast<u32>(at) : 0u,
                      bytes.data() + OVERLAY_FILE_HEADER_SIZE + i * OVERLAY_RECORD_SIZE);
        if (!has_block) continue;
        u8* out = bytes.data() + OVERLAY_FILE_HEADER_SIZE + at;
        map_file_put_u16s(out, o.pixels, block / 2);
        at += static_cast<size_t>(block);
    }
    if (!map_file_write(path, bytes)) return;
    map_file_remember(map_overlay_file_name, path);
    map_file_saved_flags[MAP_FILE_OVERLAYS] = 1;
}
