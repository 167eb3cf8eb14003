/*
 * Turns the running game into the bytes of a saved-game file and lays such a file back over the
 * world. The file is a header and three chunks: objects (RESC), queued orders (COMD) and global
 * state (DATA), the last laid out by save_data_block_table, which gives each block its size,
 * encoder, decoder and check. Loading runs frame, then stage, then apply. The first two only read
 * the file and name the first fault they find; apply overwrites the world and tests nothing again,
 * so it may run only after stage returned null.
 */
#include "shell/save_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>

#include "ai/damage.h"
#include "ai/orders.h"
#include "ai/pad_claims.h"
#include "ai/state_codes.h"
#include "ai/unit_statistics.h"
#include "host/bytes.h"
#include "host/files.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/skirmish.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "net/map_list.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "render3d/lights.h"
#include "script/command_script.h"
#include "script/popup.h"
#include "script/roe.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "shell/config.h"
#include "shell/saved_games.h"
#include "shell/shell.h"
#include "sim/command_lists.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "ui/hud_roster.h"
#include "ui/patrol_paths.h"
#include "ui/selection.h"

namespace {

constexpr char WRITE_WARNING[] = "Warning:\nDunmere encountered an error while trying to save the file.";
constexpr u32 SAVE_WARNING_MS = 1000;
// Larger than any file this program writes: a bigger one is not read.
constexpr i64 SAVE_FILE_MAX = 64 * 1024 * 1024;
constexpr char READ_WARNING[] = "Warning:\nDunmere encountered an error while trying to load the file.";

// Offsets inside a SaveObjectRecord.
constexpr i32 REC_PLACEMENT = SAVE_TYPE_NAME_SIZE;
// A record is the type name, the encoded placement, the encoded object and then the state words,
// each starting where the one before it ends.
constexpr i32 REC_OBJECT = REC_PLACEMENT + PLACEMENT_RECORD_SIZE;
constexpr i32 REC_STATES = REC_OBJECT + OBJECT_RECORD_SIZE;
// The last 16 bytes are four state words, three behaviours and one that is written as -1. A change
// in the size of any part stops the build here, before it can shift the records of existing files.
static_assert(REC_STATES + 16 == SAVE_OBJECT_RECORD_SIZE);
// Fields of the object image the reader rewrites before decoding it.
constexpr i32 OBJ_OFF_DEF = 0;
// These are byte positions in the encoded object, not in ObjectRecord, so they must follow the
// layout obj_encode_object writes.
constexpr i32 OBJ_OFF_PART_INDEX = 156;
constexpr i32 OBJ_OFF_PARENT_DEF = 160;
constexpr i32 OBJ_OFF_PROCESSES = 164;
constexpr i32 PLACE_OFF_GRAPHIC = 0;

// The tile count the file's sector tiles must stay below: the loaded
// library's, that of the library the files of the mission it names give its
// load, or none (null) while the file is only checked in itself.
const i32* staging_tile_count = &terrain_tile_count;

// The decoders copy texts into the program's arrays as they stand, where they are later read as C
// strings. The checks use this to make sure that such a reader stops inside its field.
bool terminated(const u8* text, i32 size) { return std::memchr(text, 0, static_cast<size_t>(size)) != nullptr; }

// --- Blocks ------------------------------------------------------------------

template <auto& V>
void enc_word(u8* out) {
    // The reference has to be stripped from the variable's type before it is compared, or the f32
    // case would never be chosen. Anything that is not f32 is stored as a whole i32.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(V)>, f32>)
        host_put_f32(out, V);
    else
        host_put_i32(out, static_cast<i32>(V));
}
// Must take the same branch as enc_word for the same variable, or a float's bits would come back
// as an integer.
template <auto& V>
void dec_word(const u8* in) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(V)>, f32>)
        V = host_get_f32(in);
    else
        V = host_get_i32(in);
}
template <auto& A>
void enc_words(u8* out) {
    for (size_t i = 0; i < std::size(A); ++i) host_put_i32(out + 4 * i, A[i]);
}
// The array's own length sets how many words are read. The block's size in the table is written
// separately and must be four times that length, as with the 8 bytes of a two-word array.
template <auto& A>
void dec_words(const u8* in) {
    for (size_t i = 0; i < std::size(A); ++i) A[i] = host_get_i32(in + 4 * i);
}
// Stores one field of all the slots side by side, so the file is ordered field by field and not
// slot by slot. The word of slot 3 lies at byte 12 of the block.
template <i32 ScriptSlot::*F>
void enc_slot_word(u8* out) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) host_put_i32(out + 4 * s, script_slot_table[s].*F);
}
template <i32 ScriptSlot::*F>
void dec_slot_word(const u8* in) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) script_slot_table[s].*F = host_get_i32(in + 4 * s);
}
// The flags are unsigned, so the i32 member template above cannot take them and they have their
// own pair.
void enc_slot_flags(u8* out) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) host_put_u32(out + 4 * s, script_slot_table[s].flags);
}
void dec_slot_flags(const u8* in) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) script_slot_table[s].flags = host_get_u32(in + 4 * s);
}

constexpr i32 RING_BYTES = SCRIPT_ID_RING * 4;
// A ring is written from its first entry, not from its newest one, so entry k keeps its place k
// when it is read back.
void enc_slot_rings(u8* out) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s)
        for (i32 k = 0; k < SCRIPT_ID_RING; ++k) host_put_i32(out + s * RING_BYTES + 4 * k, script_slot_table[s].id_ring[k]);
}
void dec_slot_rings(const u8* in) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s)
        for (i32 k = 0; k < SCRIPT_ID_RING; ++k) script_slot_table[s].id_ring[k] = host_get_i32(in + s * RING_BYTES + 4 * k);
}

// A slot's patrol: the 16 points, the next point's index, the kind and the
// collecting switch.
constexpr i32 PATROL_WORDS = SCRIPT_PATROL_POINTS * 2;
constexpr i32 PATROL_BYTES = (PATROL_WORDS + 3) * 4;
// Sixteen points are 32 words, and the three words after them make 35, which is 140 bytes. The
// index lies at byte 128 of a slot's record, the kind at 132 and the switch at 136.
static_assert(PATROL_BYTES == 140);
void enc_slot_patrols(u8* out) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) {
        const ScriptSlot& sl = script_slot_table[s];
        u8* p = out + s * PATROL_BYTES;
        for (i32 k = 0; k < PATROL_WORDS; ++k) host_put_i32(p + 4 * k, sl.patrol_points[k]);
        host_put_i32(p + 4 * PATROL_WORDS, sl.patrol_index);
        host_put_i32(p + 4 * PATROL_WORDS + 4, sl.patrol_kind);
        host_put_i32(p + 4 * PATROL_WORDS + 8, sl.patrol_collecting);
    }
}
void dec_slot_patrols(const u8* in) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) {
        ScriptSlot& sl = script_slot_table[s];
        const u8* p = in + s * PATROL_BYTES;
        for (i32 k = 0; k < PATROL_WORDS; ++k) sl.patrol_points[k] = host_get_i32(p + 4 * k);
        sl.patrol_index = host_get_i32(p + 4 * PATROL_WORDS);
        sl.patrol_kind = host_get_i32(p + 4 * PATROL_WORDS + 4);
        sl.patrol_collecting = host_get_i32(p + 4 * PATROL_WORDS + 8);
    }
}
// The index counts words, not points, so it must be even and leave room for a pair. 30 is the last
// point and passes, 7 would start in the middle of a point, and 32 lies past the end.
const char* check_slot_patrols(const u8* in) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) {
        const i32 index = host_get_i32(in + s * PATROL_BYTES + 4 * PATROL_WORDS);
        if (index < 0 || index > PATROL_WORDS - 2 || (index & 1)) return "a script patrol index outside its points";
    }
    return nullptr;
}

void enc_slot_paths(u8* out) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) {
        u8* p = out + s * SCRIPT_PATH_SIZE;
        // Cleared first, and at most one byte less than the field is copied. The file therefore
        // holds a terminator even for a path that fills its array, and no leftover bytes after a
        // short one.
        std::memset(p, 0, SCRIPT_PATH_SIZE);
        const char* path = script_slot_table[s].path;
        std::memcpy(p, path, strnlen(path, SCRIPT_PATH_SIZE - 1));
    }
}
// Copies the whole field, terminator included, which check_slot_paths has made sure of by the time
// this runs.
void dec_slot_paths(const u8* in) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s)
        std::memcpy(script_slot_table[s].path, in + s * SCRIPT_PATH_SIZE, SCRIPT_PATH_SIZE);
}

// Digits at text[0..n): true when all are decimal digits.
bool digits(const char* text, i32 n) {
    // Stops at the first character that is no digit. The terminator is one, so a text shorter than
    // n is not read past its end.
    for (i32 i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
// Compares with case, and sets rest only on a match, so callers may use it only after a true
// result.
bool starts(const char* text, const char* prefix, const char** rest) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0) return false;
    *rest = text + n;
    return true;
}
// "CBMS%04d.qws" and nothing after it.
bool script_file_part(const char* text) {
    const char* rest;
    if (!starts(text, "CBMS", &rest) || !digits(rest, 4)) return false;
    // Four digits were found, so rest + 4 is still inside the text. "CBMS0012.qws" passes;
    // "CBMS012.qws" fails because its fourth character is a dot.
    return std::strcmp(rest + 4, ".qws") == 0;
}

}  // namespace

// The script paths pick the files the compiler opens, so a saved game may
// name only the script folders the game itself uses.
bool save_script_path_allowed(const char* path) {
    // An empty path passes, so a slot without a script does not make the file bad.
    if (path[0] == 0) return true;
    const char* rest;
    // Two digits, a backslash and a script file name must follow, as in
    // "DATA\SBMS\LEVEL12\CBMS0003.qws". The tests run from left to right, so rest[2] is read only
    // once two digits are known to stand before it.
    if (starts(path, "DATA\\SBMS\\LEVEL", &rest))
        return digits(rest, 2) && rest[2] == '\\' && script_file_part(rest + 3);
    if (!starts(path, "DATA\\SBMS\\SKIRMISH\\", &rest)) return false;
    // The folder ends at the first backslash. Another one further on would fall into the file
    // name, which script_file_part refuses, so no path can lead deeper or back up.
    const char* slash = std::strchr(rest, '\\');
    if (!slash) return false;
    const std::string folder(rest, static_cast<size_t>(slash - rest));
    bool known = folder == "MAIN";
    for (const char* name : skirmish_folder_table) known = known || folder == name;
    return known && script_file_part(slash + 1);
}

namespace {

const char* check_slot_paths(const u8* in) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) {
        const u8* p = in + s * SCRIPT_PATH_SIZE;
        // The terminator is tested first, because the path test after it reads the field as a C
        // string.
        if (!terminated(p, SCRIPT_PATH_SIZE)) return "a script path without its terminator";
        if (!save_script_path_allowed(reinterpret_cast<const char*>(p))) return "a script path outside the script folders";
    }
    return nullptr;
}

// Only whether a slot holds code means anything in a file.
void enc_slot_code(u8* out) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) host_put_i32(out + 4 * s, script_slot_table[s].code ? 1 : 0);
}
// Read by the script restore, never into the slots themselves.
i32 saved_code_word[SCRIPT_SLOTS];
// The words are kept aside because a script can be compiled only after the blocks with its path
// and registers are in. apply goes through them when all the blocks have been decoded.
void dec_slot_code(const u8* in) {
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) saved_code_word[s] = host_get_i32(in + 4 * s);
}

void enc_arrivals(u8* out) { save_encode_arrival_queue(out); }
void dec_arrivals(const u8* in) { save_decode_arrival_queue(in, SAVE_ARRIVAL_BLOCK_SIZE); }

void enc_config(u8* out) { cfg_encode(config_block, out); }
// Overwrites the whole configuration, including the campaign record and the display settings.
// apply keeps a copy from before and puts those parts back.
void dec_config(const u8* in) { cfg_decode(in, &config_block); }

// T picks one row of the statistics table, so each of the ten rows becomes a block of its own.
template <i32 T>
void enc_stats(u8* out) {
    for (i32 k = 0; k < STATS_WORDS; ++k) host_put_i32(out + 4 * k, mission_statistics[T][k]);
}
template <i32 T>
void dec_stats(const u8* in) {
    for (i32 k = 0; k < STATS_WORDS; ++k) mission_statistics[T][k] = host_get_i32(in + 4 * k);
}

template <i32 Max>
const char* check_count(const u8* in) {
    // A count may be equal to the table's size, since a full table is valid. The checks of an
    // index refuse that value.
    const i32 n = host_get_i32(in);
    return n >= 0 && n <= Max ? nullptr : "a trigger count past its table";
}
// This is an index, so the number of folders itself is already outside.
const char* check_folder(const u8* in) {
    const i32 n = host_get_i32(in);
    return n >= 0 && n < SKIRMISH_FOLDERS ? nullptr : "a skirmish folder index outside its table";
}
const char* check_selected(const u8* in) {
    const i32 n = host_get_i32(in);
    // -1 passes as no selection; anything else must be a row of the object table.
    return n == -1 || obj_row_in_table(n) ? nullptr : "a selected row outside the object table";
}

// --- Command lists: the file holds 130 lists, this program runs 128; the
// last two are written as zeros and not read.
constexpr i32 FILE_LISTS = 130;
// The file must have room for all the lists the program runs. If that number grew past 130, the
// encoders would write into the block that follows.
static_assert(CMD_LIST_COUNT <= FILE_LISTS);
void enc_list(const CommandList& list, u8* out) {
    for (i32 st = 0; st < CMD_LIST_STEPS; ++st)
        for (i32 e = 0; e < CMD_LIST_ENTRIES; ++e) {
            const CommandListEntry& c = list.entries[st][e];
            u8* p = out + (st * CMD_LIST_ENTRIES + e) * COMMAND_ENTRY_SIZE;
            // This order of the seven words is the file's format, and dec_list reads them back by
            // position.
            const i32 w[7] = {c.actor_id, c.order_code, c.x, c.y, c.target_id, c.speed_or_view, c.helper_id};
            for (i32 k = 0; k < 7; ++k) host_put_i32(p + 4 * k, w[k]);
        }
}
void dec_list(const u8* in, CommandList& list) {
    for (i32 st = 0; st < CMD_LIST_STEPS; ++st)
        for (i32 e = 0; e < CMD_LIST_ENTRIES; ++e) {
            const u8* p = in + (st * CMD_LIST_ENTRIES + e) * COMMAND_ENTRY_SIZE;
            // The words fill the entry in the order enc_list wrote them. The list blocks have no
            // check, so an order changed on one side only would put coordinates into ids without
            // any fault being named.
            list.entries[st][e] = CommandListEntry{host_get_i32(p),      host_get_i32(p + 4),  host_get_i32(p + 8), host_get_i32(p + 12),
                                                   host_get_i32(p + 16), host_get_i32(p + 20), host_get_i32(p + 24)};
        }
}
void enc_lists(u8* out) {
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) enc_list(command_list_table[l], out + l * COMMAND_LIST_SIZE);
}
void dec_lists(const u8* in) {
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) dec_list(in + l * COMMAND_LIST_SIZE, command_list_table[l]);
}
// For a list that stands alone and not in the table. It has the same layout as one list of block 3
// and fills a block by itself.
template <auto& L>
void enc_one_list(u8* out) {
    enc_list(L, out);
}
template <auto& L>
void dec_one_list(const u8* in) {
    dec_list(in, L);
}
const char* check_started_list(const u8* in) {
    const i32 n = host_get_i32(in);
    // -1 is allowed for no list. 128 and 129 are refused although the file has room for 130 lists,
    // because the program's table ends at 127.
    return n >= -1 && n < CMD_LIST_COUNT ? nullptr : "a command list index outside its table";
}
template <auto& A>
void enc_list_words(u8* out) {
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) host_put_i32(out + 4 * l, A[l]);
}
// Reads only the lists the program runs. The last two words of the block have no place in the
// array and would be written past its end.
template <auto& A>
void dec_list_words(const u8* in) {
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) A[l] = host_get_i32(in + 4 * l);
}
void enc_list_marks(u8* out) { std::memcpy(out, list_mark, CMD_LIST_COUNT); }
// One byte per list, and again only as many as the program has, although the block is 130 bytes
// long.
void dec_list_marks(const u8* in) { std::memcpy(list_mark, in, CMD_LIST_COUNT); }
template <auto& A>
constexpr SaveDataBlock LIST_WORDS() {
    return {FILE_LISTS * 4, enc_list_words<A>, dec_list_words<A>, nullptr};
}

// --- Pad claims: claimers and sites; a loaded claim is granted at once.
void enc_pad_claimers(u8* out) {
    for (i32 i = 0; i < PAD_CLAIM_MAX; ++i) host_put_i32(out + 4 * i, pad_claim_table.claimer[i]);
}
void dec_pad_claimers(const u8* in) {
    for (i32 i = 0; i < PAD_CLAIM_MAX; ++i) {
        pad_claim_table.claimer[i] = host_get_i32(in + 4 * i);
        // The ticks are not in the file, so they are set here along with the claimers; the sites
        // arrive with the next block.
        pad_claim_table.tick[i] = 0;
    }
}
void enc_pad_sites(u8* out) {
    for (i32 i = 0; i < PAD_CLAIM_MAX; ++i) host_put_i32(out + 4 * i, pad_claim_table.site[i]);
}
void dec_pad_sites(const u8* in) {
    for (i32 i = 0; i < PAD_CLAIM_MAX; ++i) pad_claim_table.site[i] = host_get_i32(in + 4 * i);
}
// Serves the claimers and the sites alike. All the entries are tested, not only those in use, so
// an idle one must also hold a value obj_row_in_table accepts.
const char* check_pad_rows(const u8* in) {
    for (i32 i = 0; i < PAD_CLAIM_MAX; ++i)
        if (!obj_row_in_table(host_get_i32(in + 4 * i))) return "a pad claim row outside the object table";
    return nullptr;
}

// --- Patrol paths.
void enc_markers(u8* out) {
    for (i32 i = 0; i < PATROL_MARKER_MAX; ++i) {
        host_put_i32(out + 8 * i, hud_patrol_marker_list[i][0]);
        host_put_i32(out + 8 * i + 4, hud_patrol_marker_list[i][1]);
    }
}
void dec_markers(const u8* in) {
    for (i32 i = 0; i < PATROL_MARKER_MAX; ++i) {
        hud_patrol_marker_list[i][0] = host_get_i32(in + 8 * i);
        hud_patrol_marker_list[i][1] = host_get_i32(in + 8 * i + 4);
    }
}
void enc_paths(u8* out) {
    // The step of 128 bytes per path is 16 markers of 8 bytes. PATROL_MARKER_MAX and this number
    // must change together, or the paths would overlap in the block.
    for (i32 p = 0; p < PATROL_PATH_COUNT; ++p)
        for (i32 i = 0; i < PATROL_MARKER_MAX; ++i) {
            host_put_i32(out + p * 128 + 8 * i, hud_patrol_path_table[p][i][0]);
            host_put_i32(out + p * 128 + 8 * i + 4, hud_patrol_path_table[p][i][1]);
        }
}
void dec_paths(const u8* in) {
    for (i32 p = 0; p < PATROL_PATH_COUNT; ++p)
        for (i32 i = 0; i < PATROL_MARKER_MAX; ++i) {
            hud_patrol_path_table[p][i][0] = host_get_i32(in + p * 128 + 8 * i);
            hud_patrol_path_table[p][i][1] = host_get_i32(in + p * 128 + 8 * i + 4);
        }
}
const char* check_marker_count(const u8* in) {
    const i32 n = host_get_i32(in);
    // A full list is valid, so the count may reach PATROL_MARKER_MAX.
    return n >= 0 && n <= PATROL_MARKER_MAX ? nullptr : "a patrol marker count past its list";
}
const char* check_path_next(const u8* in) {
    const i32 n = host_get_i32(in);
    // This one is used as an index, so it has to stay below the number of paths.
    return n >= 0 && n < PATROL_PATH_COUNT ? nullptr : "a patrol path index outside its table";
}

// --- Phase triggers and the trigger texts.
constexpr i32 TRIGGER_RECORD_BYTES = TRIGGER_WORDS * 4;
void enc_phase_triggers(u8* out) {
    for (i32 t = 0; t < TRIGGER_TABLE_SIZE; ++t)
        for (i32 k = 0; k < TRIGGER_WORDS; ++k) host_put_i32(out + t * TRIGGER_RECORD_BYTES + 4 * k, phase_trigger_table[t].word[k]);
}
void dec_phase_triggers(const u8* in) {
    for (i32 t = 0; t < TRIGGER_TABLE_SIZE; ++t)
        for (i32 k = 0; k < TRIGGER_WORDS; ++k) phase_trigger_table[t].word[k] = host_get_i32(in + t * TRIGGER_RECORD_BYTES + 4 * k);
}
template <i32 K>
void enc_trigger_texts(u8* out) {
    // Copies the whole text table K as it lies in memory. Its size must be that of the block
    // TRIGGER_TEXTS declares, the number of triggers times the text size.
    std::memcpy(out, trigger_message_table[K], sizeof trigger_message_table[K]);
}
template <i32 K>
void dec_trigger_texts(const u8* in) {
    std::memcpy(trigger_message_table[K], in, sizeof trigger_message_table[K]);
}
const char* check_trigger_texts(const u8* in) {
    // The text of each trigger is tested in its own field, so a terminator in the next text does
    // not count for this one.
    for (i32 t = 0; t < TRIGGER_TABLE_SIZE; ++t)
        if (!terminated(in + t * TRIGGER_TEXT_SIZE, TRIGGER_TEXT_SIZE)) return "a trigger text without its terminator";
    return nullptr;
}
template <i32 K>
constexpr SaveDataBlock TRIGGER_TEXTS() {
    return {TRIGGER_TABLE_SIZE * TRIGGER_TEXT_SIZE, enc_trigger_texts<K>, dec_trigger_texts<K>, check_trigger_texts};
}

// --- Lights and the sector tiles.
void enc_lights(u8* out) {
    for (i32 l = 0; l < LIGHT_SLOTS; ++l)
        for (i32 k = 0; k < LIGHT_SLOT_WORDS; ++k) host_put_i32(out + (l * LIGHT_SLOT_WORDS + k) * 4, light_table[l][k]);
}
void dec_lights(const u8* in) {
    for (i32 l = 0; l < LIGHT_SLOTS; ++l)
        for (i32 k = 0; k < LIGHT_SLOT_WORDS; ++k) light_table[l][k] = host_get_i32(in + (l * LIGHT_SLOT_WORDS + k) * 4);
}
void enc_sector_tiles(u8* out) {
    for (i32 s = 0; s < MAP_SECTOR_MAX; ++s)
        for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
            const u16 w = sector_tile_pool[s][k];
            // The low byte goes first whatever the machine's own order: the tile word 0x1234 is
            // stored as 0x34, then 0x12.
            out[(s * MAP_SECTOR_TILES + k) * 2] = static_cast<u8>(w);
            out[(s * MAP_SECTOR_TILES + k) * 2 + 1] = static_cast<u8>(w >> 8);
        }
}
void dec_sector_tiles(const u8* in) {
    for (i32 s = 0; s < MAP_SECTOR_MAX; ++s)
        for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
            const u8* p = in + (s * MAP_SECTOR_TILES + k) * 2;
            sector_tile_pool[s][k] = static_cast<u16>(p[0] | (p[1] << 8));
        }
}
const char* check_sector_tiles(const u8* in) {
    for (i32 i = 0; i < MAP_SECTOR_MAX * MAP_SECTOR_TILES; ++i) {
        // Only the bits of the mask are the tile's index. The others are left out of the
        // comparison and loaded as they are.
        const i32 tile = (in[2 * i] | (in[2 * i + 1] << 8)) & TILE_INDEX_MASK;
        // With 500 tiles, 499 passes and 500 is refused. Tile 0 passes even when the library is
        // empty, and with no count to go by the test is left out.
        if (staging_tile_count && tile != 0 && tile >= *staging_tile_count)
            return "a terrain tile outside the tile table";
    }
    return nullptr;
}

// --- Rules of engagement: the value, then the name and label texts.
constexpr i32 ROE_RECORD_BYTES = 4 + 2 * ROE_TEXT_SIZE;
void enc_roe(u8* out) {
    for (i32 r = 0; r < ROE_MAX_RULES; ++r) {
        u8* p = out + r * ROE_RECORD_BYTES;
        host_put_i32(p, roe_table[r].value);
        std::memcpy(p + 4, roe_table[r].name, ROE_TEXT_SIZE);
        std::memcpy(p + 4 + ROE_TEXT_SIZE, roe_table[r].label, ROE_TEXT_SIZE);
    }
}
void dec_roe(const u8* in) {
    for (i32 r = 0; r < ROE_MAX_RULES; ++r) {
        const u8* p = in + r * ROE_RECORD_BYTES;
        roe_table[r].value = host_get_i32(p);
        // The name and the label are copied whole; check_roe has seen a terminator in each before
        // this runs.
        std::memcpy(roe_table[r].name, p + 4, ROE_TEXT_SIZE);
        std::memcpy(roe_table[r].label, p + 4 + ROE_TEXT_SIZE, ROE_TEXT_SIZE);
    }
}
const char* check_roe(const u8* in) {
    for (i32 r = 0; r < ROE_MAX_RULES; ++r) {
        const u8* p = in + r * ROE_RECORD_BYTES;
        if (!terminated(p + 4, ROE_TEXT_SIZE) || !terminated(p + 4 + ROE_TEXT_SIZE, ROE_TEXT_SIZE))
            return "a rules text without its terminator";
    }
    return nullptr;
}

// --- Counters and amounts the simulation counts, adds to or multiplies every
// step: a value near the ends of the i32 range would wrap in play, so the
// file's must lie far inside it. A counter that only grows is never negative.
constexpr i32 SAVE_VALUE_LIMIT = 1 << 28;
// The limit, 1 << 28, is 268435456, an eighth of the i32 range. A loaded counter can therefore
// still grow by about 1.8 thousand million before it would wrap.
const char* check_counter(const u8* in) {
    const i32 v = host_get_i32(in);
    if (v < 0) return "a negative counter";
    return v <= SAVE_VALUE_LIMIT ? nullptr : "a counter past its limit";
}
// Amounts may be negative, so the limit holds on both sides of zero. Words must be the number of
// words in the block, or the rest of it would go unchecked.
template <i32 Words>
const char* check_amounts(const u8* in) {
    for (i32 k = 0; k < Words; ++k) {
        const i32 v = host_get_i32(in + 4 * k);
        if (v < -SAVE_VALUE_LIMIT || v > SAVE_VALUE_LIMIT) return "an amount past its limit";
    }
    return nullptr;
}
// The zoom divides and scales every drawn position.
constexpr f32 SAVE_ZOOM_MIN = 1.0f / 64.0f, SAVE_ZOOM_MAX = 64.0f;
const char* check_zoom(const u8* in) {
    const f32 z = host_get_f32(in);
    // Zero and negative zooms fall below the minimum of 1/64, so no position is ever divided by a
    // loaded zero. Infinities and values that are no number are refused as well.
    return std::isfinite(z) && z >= SAVE_ZOOM_MIN && z <= SAVE_ZOOM_MAX ? nullptr : "a zoom that is no number or out of range";
}

// --- The target panel's list: the file keeps its first 1024 rows.
constexpr i32 FILE_TARGETS = 1024;
// The smaller of the list's and the file's rows, so neither side is overrun. Rows the list does
// not have stay zero in the file.
constexpr i32 KEPT_TARGETS = PANEL_LIST_MAX < FILE_TARGETS ? PANEL_LIST_MAX : FILE_TARGETS;
void enc_targets(u8* out) {
    for (i32 k = 0; k < KEPT_TARGETS; ++k) host_put_i32(out + 4 * k, target_list[k]);
}
void dec_targets(const u8* in) {
    for (i32 k = 0; k < KEPT_TARGETS; ++k) target_list[k] = host_get_i32(in + 4 * k);
}
const char* check_targets(const u8* in) {
    // Tests the same rows dec_targets takes. Words after them are not read into the list and do
    // not matter.
    for (i32 k = 0; k < KEPT_TARGETS; ++k)
        if (!obj_row_in_table(host_get_i32(in + 4 * k))) return "a target row outside the object table";
    return nullptr;
}

// --- The player records, as the session keeps them (the session's player
// ids are not part of the block).
constexpr i32 PLAYER_RECORD_BYTES = NET_PLAYER_RECORD_SIZE;
// The check reads the encoded bytes at the struct's offset, so it relies on
// net_encode_player_record placing the field where the struct has it.
constexpr i32 PLAYER_CAMOUFLAGE = offsetof(NetPlayerRecord, camouflage);
void enc_players(u8* out) {
    for (i32 k = 0; k < NET_MAX_PLAYERS; ++k) net_encode_player_record(net_player_table[k], out + k * PLAYER_RECORD_BYTES);
}
void dec_players(const u8* in) {
    for (i32 k = 0; k < NET_MAX_PLAYERS; ++k) net_player_table[k] = net_decode_player_record(in + k * PLAYER_RECORD_BYTES);
}
// Only the camouflage is tested here, and for all the player records, whether a player uses them
// or not.
const char* check_players(const u8* in) {
    for (i32 k = 0; k < NET_MAX_PLAYERS; ++k) {
        const i32 c = host_get_i32(in + k * PLAYER_RECORD_BYTES + PLAYER_CAMOUFLAGE);
        if (c < 0 || c >= NET_CAMOUFLAGE_MAX) return "a camouflage outside the pattern list";
    }
    return nullptr;
}

const char* check_army(const u8* in) {
    const i32 a = host_get_i32(in);
    // Just the two army values pass; no value stands for a side without an army.
    return a == ARMY_ILA || a == ARMY_US ? nullptr : "an army word other than 0 or 1";
}

// --- Nuclear blasts set off, per player slot 1..4 (slot 0 is never counted).
void enc_blasts(u8* out) {
    // The words are shifted down by one: slot 1 is stored at byte 0 and slot 4 at byte 12.
    for (i32 k = 1; k < AREA_WEAPON_SLOTS; ++k) host_put_i32(out + 4 * (k - 1), area_weapon_count[k]);
}
void dec_blasts(const u8* in) {
    for (i32 k = 1; k < AREA_WEAPON_SLOTS; ++k) area_weapon_count[k] = host_get_i32(in + 4 * (k - 1));
}
const char* check_blasts(const u8* in) {
    for (i32 k = 1; k < AREA_WEAPON_SLOTS; ++k)
        if (host_get_i32(in + 4 * (k - 1)) < 0) return "a negative count of blasts";
    return nullptr;
}
// Holds only while there are five slots with slot 0 included. Another number would change the size
// of the block and with it the place of the one after it.
static_assert((AREA_WEAPON_SLOTS - 1) * 4 == 16);

// Without an encoder the block keeps the zeros save_encode_game lays down beforehand, and without
// a decoder apply only steps over it.
constexpr SaveDataBlock ZEROS(i32 size) { return {size, nullptr, nullptr, nullptr}; }
// For a word where any value is accepted. One that has limits is written out in the table with its
// check.
template <auto& V>
constexpr SaveDataBlock WORD() {
    return {4, enc_word<V>, dec_word<V>, nullptr};
}
template <i32 ScriptSlot::*F>
constexpr SaveDataBlock SLOT_WORDS() {
    return {SCRIPT_SLOTS * 4, enc_slot_word<F>, dec_slot_word<F>, nullptr};
}
// The template's T and the place in the table go together: STATS<0> is block 60 and STATS<9> block
// 69.
template <i32 T>
constexpr SaveDataBlock STATS() {
    return {STATS_WORDS * 4, enc_stats<T>, dec_stats<T>, check_amounts<STATS_WORDS>};
}

}  // namespace

// The blocks in file order. A block written as zeros is one this program
// holds another way (or rebuilds when the mission starts): it keeps its size
// so that files stay interchangeable, and is not read.
constexpr SaveDataBlock save_data_block_table[SAVE_DATA_BLOCKS] = {
    ZEROS(4480),    // 0 group-order recording list
    {COMMAND_LIST_SIZE, enc_one_list<carrier_plan_block>, dec_one_list<carrier_plan_block>, nullptr},  // 1
    {COMMAND_LIST_SIZE, enc_one_list<order_block>, dec_one_list<order_block>, nullptr},                // 2
    {FILE_LISTS * COMMAND_LIST_SIZE, enc_lists, dec_lists, nullptr},  // 3 command lists
    LIST_WORDS<list_step>(),                                         // 4
    LIST_WORDS<list_helper_id>(),                                    // 5
    {FILE_LISTS, enc_list_marks, dec_list_marks, nullptr},           // 6
    LIST_WORDS<list_delay>(),                                        // 7
    LIST_WORDS<list_script_link>(),                                  // 8
    LIST_WORDS<list_owner_id>(),                                     // 9
    ZEROS(520),                                                      // 10
    {4, enc_word<order_started_list>, dec_word<order_started_list>, check_started_list},  // 11
    {4, enc_word<mission_unpaused_frames>, dec_word<mission_unpaused_frames>, check_counter},  // 12
    {PAD_CLAIM_MAX * 4, enc_pad_claimers, dec_pad_claimers, check_pad_rows},  // 13
    {PAD_CLAIM_MAX * 4, enc_pad_sites, dec_pad_sites, check_pad_rows},        // 14
    {SAVE_ARRIVAL_BLOCK_SIZE, enc_arrivals, dec_arrivals, nullptr},  // 15 arrival queue
    {4, enc_word<patrol_marker_count>, dec_word<patrol_marker_count>, check_marker_count},    // 16
    {PATROL_MARKER_MAX * 8, enc_markers, dec_markers, nullptr},                               // 17
    {4, enc_word<patrol_history_next>, dec_word<patrol_history_next>, check_path_next},      // 18
    {PATROL_PATH_COUNT * PATROL_MARKER_MAX * 8, enc_paths, dec_paths, nullptr},               // 19
    {8, enc_words<side_supply_table>, dec_words<side_supply_table>, check_amounts<2>},          // 20
    {8, enc_words<side_supply_cap_table>, dec_words<side_supply_cap_table>, check_amounts<2>},  // 21
    ZEROS(8),      // 22 recomputed every step
    {8, enc_words<side_power_used>, dec_words<side_power_used>, check_amounts<2>},          // 23
    {8, enc_words<side_power_produced>, dec_words<side_power_produced>, check_amounts<2>},  // 24
    ZEROS(256),    // 25 trigger module tables
    ZEROS(256),    // 26
    ZEROS(256),    // 27
    ZEROS(256),    // 28
    ZEROS(256),    // 29
    {TRIGGER_TABLE_SIZE * TRIGGER_RECORD_BYTES, enc_phase_triggers, dec_phase_triggers, nullptr},  // 30
    {TRIGGER_TABLE_SIZE * 4, enc_words<phase_trigger_kind>, dec_words<phase_trigger_kind>, nullptr},  // 31
    TRIGGER_TEXTS<0>(),  // 32..37
    TRIGGER_TEXTS<1>(),
    TRIGGER_TEXTS<2>(),
    TRIGGER_TEXTS<3>(),
    TRIGGER_TEXTS<4>(),
    TRIGGER_TEXTS<5>(),
    {4, enc_word<camera_zoom>, dec_word<camera_zoom>, check_zoom},
    {4, enc_word<camera_zoom_target>, dec_word<camera_zoom_target>, check_zoom},
    {4, enc_word<camera_x>, dec_word<camera_x>, check_amounts<1>},
    {4, enc_word<camera_y>, dec_word<camera_y>, check_amounts<1>},
    {4, enc_word<phase_trigger_count>, dec_word<phase_trigger_count>, check_count<TRIGGER_TABLE_SIZE>},  // 42 SAVE_BLOCK_PHASE_TRIGGER_COUNT
    {4, enc_word<lose_trigger_count>, dec_word<lose_trigger_count>, check_count<TRIGGER_TABLE_SIZE>},    // 43 SAVE_BLOCK_LOSE_TRIGGER_COUNT
    {4, enc_word<win_trigger_count>, dec_word<win_trigger_count>, check_count<TRIGGER_TABLE_SIZE>},      // 44 SAVE_BLOCK_WIN_TRIGGER_COUNT
    SLOT_WORDS<&ScriptSlot::multi_order>(),   // 45
    SLOT_WORDS<&ScriptSlot::found_id>(),      // 46
    SLOT_WORDS<&ScriptSlot::second_id>(),     // 47
    SLOT_WORDS<&ScriptSlot::found_side>(),    // 48
    SLOT_WORDS<&ScriptSlot::second_side>(),   // 49
    SLOT_WORDS<&ScriptSlot::point_x>(),       // 50
    SLOT_WORDS<&ScriptSlot::point_y>(),       // 51
    SLOT_WORDS<&ScriptSlot::gosub_return>(),  // 52
    {SCRIPT_SLOTS * RING_BYTES, enc_slot_rings, dec_slot_rings, nullptr},                      // 53
    SLOT_WORDS<&ScriptSlot::loop_count>(),                                                     // 54
    {SCRIPT_SLOTS * PATROL_BYTES, enc_slot_patrols, dec_slot_patrols, check_slot_patrols},     // 55
    ZEROS(128),  // 56 a patrol being built: ours lives only inside the command that builds it
    ZEROS(4),    // 57 unnamed; nothing of ours matches it
    {4, enc_word<skirmish_folder_index>, dec_word<skirmish_folder_index>, check_folder},  // 58
    ZEROS(4),    // 59 spare word
    STATS<0>(),  // 60..69 mission statistics
    STATS<1>(),
    STATS<2>(),
    STATS<3>(),
    STATS<4>(),
    STATS<5>(),
    STATS<6>(),
    STATS<7>(),
    STATS<8>(),
    STATS<9>(),
    {LIGHT_SLOTS * LIGHT_SLOT_WORDS * 4, enc_lights, dec_lights, nullptr},                           // 70
    {MAP_SECTOR_MAX * MAP_SECTOR_TILES * 2, enc_sector_tiles, dec_sector_tiles, check_sector_tiles},  // 71
    {4, enc_word<mission_step_count>, dec_word<mission_step_count>, check_counter},  // 72
    {FILE_TARGETS * 4, enc_targets, dec_targets, check_targets},  // 73
    {SCRIPT_SLOTS * SCRIPT_PATH_SIZE, enc_slot_paths, dec_slot_paths, check_slot_paths},  // 74 SAVE_BLOCK_SCRIPT_PATHS
    {SCRIPT_SLOTS * 4, enc_slot_code, dec_slot_code, nullptr},                            // 75 SAVE_BLOCK_SCRIPT_CODE
    {CONFIG_BLOCK_SIZE, enc_config, dec_config, nullptr},                                 // 76
    WORD<hud_multi_selection_count>(),                                                    // 77
    {4, enc_word<hud_selected_unit>, dec_word<hud_selected_unit>, check_selected},        // 78
    WORD<net_local_player_id>(),                                               // 79
    {NET_MAX_PLAYERS * PLAYER_RECORD_BYTES, enc_players, dec_players, check_players},  // 80
    {4, enc_word<roe_supply_damage>, dec_word<roe_supply_damage>, check_amounts<1>},  // 81
    {4, enc_word<roe_supply_amount>, dec_word<roe_supply_amount>, check_amounts<1>},  // 82
    {ROE_MAX_RULES * ROE_RECORD_BYTES, enc_roe, dec_roe, check_roe},             // 83
    {4, enc_word<main_clock>, dec_word<main_clock>, check_counter},              // 84
    {SCRIPT_SLOTS * 4, enc_slot_flags, dec_slot_flags, nullptr},  // 85
    {4, enc_word<skirmish_opponent_army>, dec_word<skirmish_opponent_army>, check_army},  // 86
    {DESTROYED_RING_SIZE * 4, enc_words<destroyed_building_ring>, dec_words<destroyed_building_ring>, nullptr},  // 87
    {(AREA_WEAPON_SLOTS - 1) * 4, enc_blasts, dec_blasts, check_blasts},  // 88
    WORD<skirmish_difficulty>(),  // 89
};

// The numbered blocks are the ones the table says they are.
static_assert(save_data_block_table[SAVE_BLOCK_PHASE_TRIGGER_COUNT].decode == dec_word<phase_trigger_count>);
// dec_word is a different function for each variable, so comparing the decoder shows which
// variable a block belongs to. A block added or moved without its number following stops the
// build.
static_assert(save_data_block_table[SAVE_BLOCK_LOSE_TRIGGER_COUNT].decode == dec_word<lose_trigger_count>);
static_assert(save_data_block_table[SAVE_BLOCK_WIN_TRIGGER_COUNT].decode == dec_word<win_trigger_count>);
static_assert(save_data_block_table[SAVE_BLOCK_SKIRMISH_FOLDER].decode == dec_word<skirmish_folder_index>);
static_assert(save_data_block_table[SAVE_BLOCK_SCRIPT_PATHS].decode == dec_slot_paths);
static_assert(save_data_block_table[SAVE_BLOCK_SCRIPT_CODE].decode == dec_slot_code);
static_assert(save_data_block_table[SAVE_BLOCK_PLAYERS].decode == dec_players);
static_assert(save_data_block_table[SAVE_BLOCK_SKIRMISH_ARMY].decode == dec_word<skirmish_opponent_army>);
static_assert(save_data_block_table[SAVE_BLOCK_SKIRMISH_DIFFICULTY].decode == dec_word<skirmish_difficulty>);

// The blocks the skirmish set-up fills: the opponent's script folder, the
// sides' records (army and camouflage), the opponent's army and the
// difficulty. A skirmish load takes them before the sides are placed.
constexpr i32 SKIRMISH_CHOICE_BLOCKS[] = {SAVE_BLOCK_SKIRMISH_FOLDER, SAVE_BLOCK_PLAYERS, SAVE_BLOCK_SKIRMISH_ARMY,
                                          SAVE_BLOCK_SKIRMISH_DIFFICULTY};

namespace {

// Runs at build time only, to compare the sum of the table's sizes with the fixed length of the
// DATA chunk.
constexpr i32 data_size() {
    i32 n = 0;
    for (const SaveDataBlock& b : save_data_block_table) n += b.size;
    return n;
}


// --- Writing -----------------------------------------------------------------

void put_tag(std::vector<u8>& out, const char* tag, u32 length) {
    out.insert(out.end(), tag, tag + 4);
    u8 len[4];
    host_put_u32(len, length);
    out.insert(out.end(), len, len + 4);
}

// The type name of a row: a map object or a dead one, its definition, or
// for a part row its owner's definition.
const char* type_name_of(i32 row) {
    // A row without a graphic counts as dead, and the two fixed names tell such rows apart from
    // drawn ones. apply later looks up the name of a drawn row that is not static to find its
    // definition again.
    const bool drawn = placement_table[row].graphic != GFX_FREE;
    const char* by_graphic = drawn ? "MapObject" : "DeadObject";
    if (row < static_object_count) return by_graphic;
    const ObjectRecord& o = object_table[row];
    if (o.def != -1) {
        const ResourceDef* d = def_at(o.def);
        // A number without a definition behind it gives an empty name, so nothing is read through
        // a null pointer.
        return d ? d->name : "";
    }
    if (!drawn) return "DeadObject";
    // A row without a definition of its own takes its owner's name only when it is a numbered part
    // with a real parent definition; otherwise it is a plain map object.
    if (o.part_index >= 1 && o.parent_def >= 1) {
        const ResourceDef* d = def_at(o.parent_def);
        return d ? d->name : "";
    }
    return by_graphic;
}

// --- Reading -----------------------------------------------------------------

struct Chunk {
    // Points into the file's bytes and copies nothing, so the vector must live as long as the
    // Staged made from it. Null means the chunk has not been met; even an empty chunk gets a
    // pointer.
    const u8* payload = nullptr;
    u32 length = 0;
};

struct Staged {
    SaveHeader header{};
    Chunk resc, comd, data;
};

// The header and the chunk framing: each chunk once, inside the file.
const char* frame(const std::vector<u8>& bytes, Staged* st, bool against_world = true) {
    // The size is tested first, because the whole header is copied out of the bytes right after
    // it.
    if (bytes.size() < SAVE_HEADER_SIZE) return "shorter than its header";
    std::memcpy(&st->header, bytes.data(), SAVE_HEADER_SIZE);
    const SaveHeader& h = st->header;
    if (h.header_length != SAVE_HEADER_SIZE) return "a header length other than 64";
    if (h.version != SAVE_VERSION && h.version != SAVE_OLDEST_VERSION) return "a version other than 14 or 15";
    // The header keeps a single byte of the mission number, so the running number is cut to one
    // byte before the two are compared.
    if (against_world && h.mission != static_cast<u8>(current_mission_number)) return "a file of another mission";
    // Outside the running world the number only has to lead to an existing mission file, after it
    // has been resolved to the full mission number.
    if (!against_world && !def_mission_file_exists(shell_resolve_mission_number(h.mission)))
        return "a mission that does not exist";
    if (!terminated(reinterpret_cast<const u8*>(h.name), SAVE_NAME_SIZE)) return "a name without its terminator";
    size_t at = SAVE_HEADER_SIZE;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) return "a cut chunk header";
        const u8* p = bytes.data() + at;
        const u32 length = host_get_u32(p + 4);
        // At least 8 bytes are left here, so the subtraction cannot fall below zero. In a file of
        // 1000 bytes a chunk header at 900 may announce at most 92.
        if (length > bytes.size() - at - 8) return "a chunk longer than the file";
        Chunk* c = nullptr;
        if (std::memcmp(p, "RESC", 4) == 0) c = &st->resc;
        else if (std::memcmp(p, "COMD", 4) == 0) c = &st->comd;
        else if (std::memcmp(p, "DATA", 4) == 0) c = &st->data;
        else return "an unknown chunk";
        // A second chunk with the same tag is refused, so it cannot silently replace the first.
        if (c->payload) return "a chunk twice";
        c->payload = p + 8;
        c->length = length;
        at += 8 + length;
    }
    // The chunks may come in any order, but all three must be there, because stage reads them
    // without testing their pointers.
    if (!st->resc.payload || !st->comd.payload || !st->data.payload) return "a missing chunk";
    // The blocks carry no lengths of their own. Only the exact length of the chunk ensures that
    // walking the table stays inside it.
    if (st->data.length != static_cast<u32>(SAVE_DATA_SIZE)) return "a data chunk of the wrong length";
    return nullptr;
}

// What a file saved in a mission other than the running one must agree
// with, read from that mission's files: the static rows, tile count and
// trigger counts its load gives, as the running mission's are checked in the world.
struct OtherMission {
    i32 number = 0;
    ProjectFacts project;
    TriggerCounts triggers;
};

// A mission's own scripts lie in its LEVELnn folder: a running script from
// another mission's folder says the file was saved in that mission.
const char* check_script_mission(const u8* data, i32 mission) {
    // Adds up the sizes of the blocks before the script paths to find them. The code words lie
    // directly behind the paths, which the assertion below holds to.
    const u8* paths = data;
    for (i32 n = 0; n < SAVE_BLOCK_SCRIPT_PATHS; ++n) paths += save_data_block_table[n].size;
    const u8* code = paths + save_data_block_table[SAVE_BLOCK_SCRIPT_PATHS].size;
    static_assert(SAVE_BLOCK_SCRIPT_CODE == SAVE_BLOCK_SCRIPT_PATHS + 1);
    char own[SCRIPT_PATH_SIZE];
    // Mission 7 gives "DATA\SBMS\LEVEL07\". The closing backslash makes the comparison cover the
    // whole folder name and not just the start of a longer one.
    std::snprintf(own, sizeof own, "DATA\\SBMS\\LEVEL%02d\\", mission);
    const size_t own_length = std::strlen(own);
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) {
        const char* path = reinterpret_cast<const char*>(paths + s * SCRIPT_PATH_SIZE);
        // Slots without code and scripts outside the LEVEL folders, such as skirmish ones, say
        // nothing about the mission and are passed over. 15 is the length of the compared prefix.
        // The paths are read as C strings, so the block checks must have run before.
        if (host_get_i32(code + 4 * s) == 0 || std::strncmp(path, "DATA\\SBMS\\LEVEL", 15) != 0) continue;
        if (std::strncmp(path, own, own_length) != 0) return "scripts of another mission";
    }
    return nullptr;
}

// Checks the file against the running world (against_world), or against
// the files of the mission it names (other, when given), or only in itself.
const char* stage(const std::vector<u8>& bytes, Staged* st, bool against_world = true,
                  const OtherMission* other = nullptr) {
    // The running world goes first: with it, the facts of another mission are ignored even when
    // they are given.
    if (against_world) other = nullptr;
    if (const char* fault = frame(bytes, st, against_world)) return fault;
    staging_tile_count = against_world ? &terrain_tile_count : other ? &other->project.tiles : nullptr;
    struct Restore {
        // Puts the pointer back on every way out of the function. Left alone, it could point into
        // the caller's OtherMission after that is gone.
        ~Restore() { staging_tile_count = &terrain_tile_count; }
    } restore;
    // RESC: the counts and the records they imply.
    if (st->resc.length < 8) return "a cut object chunk";
    const u32 statics = host_get_u32(st->resc.payload), count = host_get_u32(st->resc.payload + 4);
    // Read as unsigned, so a negative count shows up as a huge one and is refused. The number of
    // rows is limited here before the loop below relies on it.
    if (count > OBJ_TABLE_ROWS || statics > count) return "an object count outside the table";
    if (st->resc.length != 8 + static_cast<u64>(SAVE_OBJECT_RECORD_SIZE) * count) return "an object chunk of the wrong length";
    // One record serves all the rows in turn. Decoding into it leaves the object table as it is
    // while the file may still be refused.
    const std::unique_ptr<ObjectRecord> scratch = std::make_unique<ObjectRecord>();
    for (u32 r = 0; r < count; ++r) {
        const u8* rec = st->resc.payload + 8 + static_cast<size_t>(r) * SAVE_OBJECT_RECORD_SIZE;
        if (!terminated(rec, SAVE_TYPE_NAME_SIZE)) return "a type name without its terminator";
        const u8* obj = rec + REC_OBJECT;
        const i32 def = host_get_i32(obj + OBJ_OFF_DEF), parent = host_get_i32(obj + OBJ_OFF_PARENT_DEF);
        // -1 stands for no definition and passes; any other number must lie inside the table.
        if (def < -1 || def >= RESOURCE_DEF_MAX) return "a definition outside its table";
        if (parent < -1 || parent >= RESOURCE_DEF_MAX) return "a parent definition outside its table";
        // Every field that names another row must name one of the table.
        obj_decode_object(obj, *scratch);
        // These tests need the decoded record, since they look at fields spread over it. The first
        // fault in any row ends the check.
        if (const char* fault = obj_row_reference_fault(*scratch)) return fault;
        if (const char* fault = obj_object_float_fault(*scratch)) return fault;
        PlacementRecord place{};
        obj_decode_placement(rec + REC_PLACEMENT, place);
        if (const char* fault = obj_placement_float_fault(place)) return fault;
        // The static rows are the map's: a file whose rows are another map's
        // was saved in another mission, whatever its header says.
        if (against_world && r < statics &&
            (static_cast<i32>(statics) != static_object_count || place.x != placement_table[r].x ||
             place.y != placement_table[r].y))
            return "static objects other than the mission's";
        if (other && r < statics &&
            (statics != other->project.statics.size() || place.x != other->project.statics[r].x ||
             place.y != other->project.statics[r].y))
            return "static objects other than the mission's";
    }
    // COMD: the count and the records it implies.
    if (st->comd.length < 4) return "a cut order chunk";
    const u32 orders = host_get_u32(st->comd.payload);
    // The number of orders has no limit of its own, so the product is formed in 64 bits. In 32
    // bits a huge count could wrap round to a length that happens to fit. Three orders of 28 bytes
    // need 4 + 84 = 88.
    if (st->comd.length != 4 + static_cast<u64>(QUEUED_ORDER_SIZE) * orders) return "an order chunk of the wrong length";
    // DATA: every block, and what each block's own check asks.
    const u8* b = st->data.payload;
    // The trigger counts come from the mission's trigger file and never
    // change in play: a file with others was saved in another mission.
    const struct {
        // Pairs the number of a block with the count it must hold: the running mission's, or the
        // one read from the other mission's files.
        i32 block;
        const i32* count;
    } trigger_counts[] = {
        {SAVE_BLOCK_PHASE_TRIGGER_COUNT, other ? &other->triggers.phase : &phase_trigger_count},
        {SAVE_BLOCK_LOSE_TRIGGER_COUNT, other ? &other->triggers.lose : &lose_trigger_count},
        {SAVE_BLOCK_WIN_TRIGGER_COUNT, other ? &other->triggers.win : &win_trigger_count}};
    // The blocks are found only by adding up sizes, so b must move on by every block, also by
    // those without a check.
    for (i32 n = 0; n < SAVE_DATA_BLOCKS; ++n) {
        const SaveDataBlock& block = save_data_block_table[n];
        if (block.check)
            if (const char* fault = block.check(b)) return fault;
        // Comes after the block's own check and is left out when there is no mission to compare
        // with.
        if (against_world || other)
            for (const auto& t : trigger_counts)
                if (t.block == n && host_get_i32(b) != *t.count) return "triggers other than the mission's";
        b += block.size;
    }
    // Runs last, because it reads the script paths as C strings, and the loop above has just made
    // sure that they end inside their fields.
    if (against_world || other)
        if (const char* fault = check_script_mission(st->data.payload, other ? other->number : current_mission_number))
            return fault;
    return nullptr;
}

// Lays a checked file over the world.
void apply(const Staged& st) {
    // The old orders, scripts and rows go before any new row is written, so nothing of the
    // replaced game remains beside the loaded one.
    obj_clear_order_queue();
    scr_free_all_scripts();
    obj_reset_tables();
    // Objects.
    const i32 statics = static_cast<i32>(host_get_u32(st.resc.payload));
    const i32 count = static_cast<i32>(host_get_u32(st.resc.payload + 4));
    u8 obj[OBJECT_RECORD_SIZE];
    for (i32 r = 0; r < count; ++r) {
        const u8* rec = st.resc.payload + 8 + static_cast<size_t>(r) * SAVE_OBJECT_RECORD_SIZE;
        // The record is changed before it is decoded, and the file's bytes must stay as they are,
        // so the changes are made in a copy.
        std::memcpy(obj, rec + REC_OBJECT, sizeof obj);
        const bool drawn = host_get_u32(rec + REC_PLACEMENT + PLACE_OFF_GRAPHIC) != GFX_FREE;
        // Static rows keep the definition words they were saved with. For the other drawn rows the
        // saved number is replaced, since the name and not the number identifies a definition.
        if (r >= statics && drawn) {
            // Definitions are found again by name: a name that no longer
            // exists gives none.
            i32 found = def_find_by_name(reinterpret_cast<const char*>(rec));
            if (found < 0) found = 0;
            // The saved name belongs to one field only: the row's own definition when it has one,
            // else the parent definition of a part.
            if (host_get_i32(obj + OBJ_OFF_DEF) != -1) host_put_i32(obj + OBJ_OFF_DEF, found);
            else if (host_get_i32(obj + OBJ_OFF_PART_INDEX) >= 0 && host_get_i32(obj + OBJ_OFF_PARENT_DEF) > 0)
                host_put_i32(obj + OBJ_OFF_PARENT_DEF, found);
        }
        // Behaviours come from the record's own state codes.
        for (i32 k = 0; k < 3; ++k) {
            // Only codes from 0 to 254 are taken over: 12 stays 12, while 255 or a negative code
            // becomes -1. A dead row gets -1 for all three, whatever its record holds.
            const i32 code = drawn ? host_get_i32(rec + REC_STATES + 4 * k) : -1;
            host_put_i32(obj + OBJ_OFF_PROCESSES + 4 * k, code >= 0 && code <= 254 ? code : -1);
        }
        PlacementRecord p{};
        obj_decode_placement(rec + REC_PLACEMENT, p);
        placement_table[r] = p;
        ObjectRecord o{};
        obj_decode_object(obj, o);
        object_table[r] = o;
    }
    static_object_count = statics;
    object_count = count;
    // Comes after the rows and both counts are in place, so that it works on the loaded table and
    // not on a half-filled one.
    obj_index_rows_rewritten();
    script_restore_slot = 0;
    // Queued orders.
    const i32 orders = static_cast<i32>(host_get_u32(st.comd.payload));
    // Without orders nothing is allocated, and the queue stays as obj_clear_order_queue left it.
    if (orders > 0) {
        // The file's order size is also used as the size in memory, so QueuedOrder must stay
        // exactly that long.
        queued_order_list = static_cast<QueuedOrder*>(plat_alloc(orders * QUEUED_ORDER_SIZE));
        queued_order_count = orders;
        for (i32 i = 0; i < orders; ++i) {
            const u8* q = st.comd.payload + 4 + static_cast<size_t>(i) * QUEUED_ORDER_SIZE;
            queued_order_list[i] = QueuedOrder{host_get_i32(q),      host_get_i32(q + 4),  host_get_i32(q + 8), host_get_i32(q + 12),
                                               host_get_i32(q + 16), host_get_i32(q + 20), host_get_i32(q + 24)};
        }
    }
    // Global state; the campaign record and the display settings stay the
    // running program's.
    const ConfigBlock kept = config_block;
    const u8* b = st.data.payload;
    for (const SaveDataBlock& block : save_data_block_table) {
        // A block without a decoder is skipped, but its size still counts, or the blocks after it
        // would be read from the wrong place.
        if (block.decode) block.decode(b);
        b += block.size;
    }
    // From here on the running program's own values go back over the loaded ones: first the
    // results of the missions, then the campaign progress and the display.
    std::memcpy(config_block.best_score, kept.best_score, sizeof kept.best_score);
    std::memcpy(config_block.wins, kept.wins, sizeof kept.wins);
    std::memcpy(config_block.losses, kept.losses, sizeof kept.losses);
    config_block.us_campaign_progress = kept.us_campaign_progress;
    config_block.ila_campaign_progress = kept.ila_campaign_progress;
    config_block.hardware_3d = kept.hardware_3d;
    config_block.resolution_bits = kept.resolution_bits;
    // Scripts that were running are compiled again from their files, keeping
    // the registers the compiler resets.
    for (i32 s = 0; s < SCRIPT_SLOTS; ++s) {
        if (saved_code_word[s] == 0) continue;
        ScriptSlot& sl = script_slot_table[s];
        // These values have just come from the file. They are held here across the compile and
        // written back after it.
        const u32 flags = sl.flags;
        const i32 multi = sl.multi_order, found = sl.found_id, second = sl.second_id;
        const i32 found_side = sl.found_side, second_side = sl.second_side;
        // The number is passed as s + 1, so that 0 can mean no restore: slot 0 is announced as 1.
        // It returns to 0 straight after the compile, so a later one is not taken for a restore.
        script_restore_slot = s + 1;
        scr_compile_object_script(0);
        script_restore_slot = 0;
        sl.flags = flags;
        sl.multi_order = multi;
        sl.found_id = found;
        sl.second_id = second;
        sl.found_side = found_side;
        sl.second_side = second_side;
    }
}

}  // namespace

// save_encode_game reserves SAVE_DATA_SIZE bytes and lets the blocks fill them one after another.
// A larger sum would write past the end of the buffer, a smaller one would leave a gap there.
static_assert(data_size() == SAVE_DATA_SIZE, "the data blocks must fill the chunk exactly");

std::string save_slot_file_name(i32 slot) {
    // Any negative slot means the one temporary save. Slots count from 0 and files from 1, so slot
    // 0 is game01.sav and slot 9 is game10.sav.
    if (slot < 0) return "data\\gamesave\\tempsave.sav";
    char name[64];
    std::snprintf(name, sizeof name, "data\\gamesave\\game%02d.sav", slot + 1);
    return name;
}

std::vector<u8> save_encode_game(const SaveHeader& header) {
    std::vector<u8> out;
    // Never takes more bytes than the header struct has, even when its length field says more.
    const i32 hlen = header.header_length <= SAVE_HEADER_SIZE ? header.header_length : SAVE_HEADER_SIZE;
    const u8* h = reinterpret_cast<const u8*>(&header);
    out.insert(out.end(), h, h + hlen);
    // Objects.
    const i32 count = obj_used_rows();
    // Brought between 0 and the number of rows written, since stage refuses a file with more
    // static rows than rows. With 100 rows, -1 becomes 0 and 120 becomes 100.
    const i32 statics = static_object_count < 0 ? 0 : (static_object_count > count ? count : static_object_count);
    // The 8 bytes are the two counts that come before the records, the static rows first and then
    // all the rows.
    put_tag(out, "RESC", static_cast<u32>(8 + SAVE_OBJECT_RECORD_SIZE * count));
    u8 word[4];
    host_put_u32(word, static_cast<u32>(statics));
    out.insert(out.end(), word, word + 4);
    host_put_u32(word, static_cast<u32>(count));
    out.insert(out.end(), word, word + 4);
    u8 rec[SAVE_OBJECT_RECORD_SIZE];
    for (i32 r = 0; r < count; ++r) {
        // Cleared for each row, so the name's field ends in zeros and holds nothing of the longer
        // name of the row before.
        std::memset(rec, 0, sizeof rec);
        const char* name = r < statics ? (placement_table[r].graphic != GFX_FREE ? "MapObject" : "DeadObject")
                                       : type_name_of(r);
        std::memcpy(rec, name, strnlen(name, SAVE_TYPE_NAME_SIZE - 1));
        obj_encode_placement(placement_table[r], rec + REC_PLACEMENT);
        obj_encode_object(object_table[r], rec + REC_OBJECT);
        const bool drawn = placement_table[r].graphic != GFX_FREE;
        // The behaviour codes are read back out of the object just encoded, so this must follow
        // obj_encode_object. A dead row stores -1 for each of them.
        for (i32 k = 0; k < 3; ++k)
            host_put_i32(rec + REC_STATES + 4 * k, drawn ? host_get_i32(rec + REC_OBJECT + OBJ_OFF_PROCESSES + 4 * k) : -1);
        host_put_i32(rec + REC_STATES + 12, -1);  // no fourth behaviour is kept
        out.insert(out.end(), rec, rec + sizeof rec);
    }
    // Queued orders.
    const i32 orders = queued_order_list ? queued_order_count : 0;
    put_tag(out, "COMD", static_cast<u32>(4 + QUEUED_ORDER_SIZE * orders));
    host_put_u32(word, static_cast<u32>(orders));
    out.insert(out.end(), word, word + 4);
    for (i32 i = 0; i < orders; ++i) {
        const QueuedOrder& q = queued_order_list[i];
        // The order of these words is the file's format; apply fills a QueuedOrder from them by
        // position.
        const i32 w[7] = {q.actor_id, q.order_code, q.x, q.y, q.target_id, q.build_slot, q.order_serial};
        for (i32 v : w) {
            host_put_i32(word, v);
            out.insert(out.end(), word, word + 4);
        }
    }
    // Global state.
    put_tag(out, "DATA", SAVE_DATA_SIZE);
    const size_t at = out.size();
    // The new bytes are zero, which is what blocks without an encoder and the unused ends of
    // others are meant to hold.
    out.resize(at + SAVE_DATA_SIZE, 0);
    // Taken only after the vector has grown, because growing may move its storage.
    u8* b = out.data() + at;
    for (const SaveDataBlock& block : save_data_block_table) {
        if (block.encode) block.encode(b);
        b += block.size;
    }
    return out;
}

// Tries a file against the running world without changing the game. Null means that save_load_game
// would accept it in the same world; otherwise the text names the fault.
const char* save_check_game(const std::vector<u8>& bytes) {
    Staged st;
    return stage(bytes, &st);
}

i32 save_load_game(const std::vector<u8>& bytes) {
    Staged st;
    // A refused file leaves the world as it was, since apply has not begun. The exact fault goes
    // to stderr, and showing something to the player is left to the caller.
    if (const char* fault = stage(bytes, &st)) {
        std::fprintf(stderr, "saved game refused: %s\n", fault);
        return 0;
    }
    apply(st);
    return 1;
}

namespace {

// A warning stays on screen a second before the caller goes on.
void show_warning(const char* text) {
    popup_show_message(text, 1);
    plat_present_frame();
    save_wait_pumping(SAVE_WARNING_MS);
}

}  // namespace

// The file is built completely in memory before anything is written. 1 means it was stored; a
// failed write shows the warning and gives 0.
i32 save_write_game(i32 slot, const SaveHeader& header) {
    const std::vector<u8> bytes = save_encode_game(header);
    // Written beside and renamed over the old file only when it is whole.
    if (cfg_write_file(save_slot_file_name(slot).c_str(), bytes.data(), static_cast<u32>(bytes.size()))) return 1;
    show_warning(WRITE_WARNING);
    return 0;
}

namespace {

// The whole file of a slot; false when it cannot be read.
bool read_slot(i32 slot, std::vector<u8>* bytes) {
    const std::string name = save_slot_file_name(slot);
    const i64 size = host_files_size(name.c_str());
    // Tested before the buffer is sized, so a missing or oversized file costs no memory. An empty
    // file is let through here and refused by frame, as shorter than its header.
    if (size < 0 || size > SAVE_FILE_MAX) return false;
    FILE* f = host_files_open(name.c_str(), "rb");
    if (!f) return false;
    bytes->resize(static_cast<size_t>(size));
    // A short read counts as a failure, and the file is closed in either case before the result is
    // returned.
    const bool read = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
    host_files_close(f);
    return read;
}

}  // namespace

i32 save_read_game(i32 slot) {
    // The terrain under the loaded game may differ from what was drawn (the
    // file brings its own sector tiles): the cached overhangs go first.
    map_free_terrain_cache();
    std::vector<u8> bytes;
    // The two failures have different messages: one for a file that could not be read, the other
    // for one that was read and refused.
    if (!read_slot(slot, &bytes)) {
        show_warning(READ_WARNING);
        return 0;
    }
    if (!save_load_game(bytes)) {
        popup_show_message(SAVE_BAD_FILE_TEXT, 0);
        return 0;
    }
    return 1;
}

// Answers whether a slot could be loaded, without loading it. A refusal is shown to the player
// here, so the caller only has to stop on 0.
i32 save_check_slot(i32 slot, bool in_mission) {
    std::vector<u8> bytes;
    if (!read_slot(slot, &bytes)) {
        show_warning(READ_WARNING);
        return 0;
    }
    // In the mission the file was saved in, the whole file is checked against
    // the world it would replace; a file of any other is checked against what
    // that mission's files say its world will be, before anything of the
    // running game is given up for it. Its load checks it once more.
    Staged st;
    // The mission number is the first byte of the header. It is needed before frame has looked at
    // anything, so the size is tested first.
    const bool same_mission = in_mission && bytes.size() >= SAVE_HEADER_SIZE &&
                              bytes[0] == static_cast<u8>(current_mission_number);
    OtherMission other;
    const char* fault = nullptr;
    // A file too short for a header names no mission, so nothing is looked up for it. It goes on
    // to stage with empty facts, where frame refuses it before they are used.
    if (!same_mission && bytes.size() >= SAVE_HEADER_SIZE) {
        other.number = shell_resolve_mission_number(bytes[0]);
        char project[MISSION_PATH_SIZE];
        def_read_mission_project(other.number, project, sizeof project);
        other.project = map_read_project_facts(project);
        // A fault found here skips stage, which would otherwise compare the file with trigger
        // counts that were not read.
        if (!def_count_mission_triggers(other.number, &other.triggers)) fault = "a mission whose trigger file cannot load";
    }
    // Either the running world or the other mission's facts are passed, never both.
    if (!fault) fault = stage(bytes, &st, same_mission, same_mission ? nullptr : &other);
    if (fault) {
        std::fprintf(stderr, "saved game refused: %s\n", fault);
        show_warning(SAVE_BAD_FILE_TEXT);
        return 0;
    }
    return 1;
}

i32 save_read_skirmish_choices(i32 slot) {
    std::vector<u8> bytes;
    Staged st;
    // Only frame is run and not stage: the mission number, the framing and the chunk lengths are
    // checked, while objects and orders wait for save_read_game. Nothing is shown on failure; the
    // caller just gets 0.
    if (!read_slot(slot, &bytes) || frame(bytes, &st)) return 0;
    // Where each block starts; all of the choices are checked before any is
    // taken.
    const u8* at[SAVE_DATA_BLOCKS];
    const u8* b = st.data.payload;
    for (i32 n = 0; n < SAVE_DATA_BLOCKS; ++n) {
        at[n] = b;
        b += save_data_block_table[n].size;
    }
    for (i32 n : SKIRMISH_CHOICE_BLOCKS)
        if (save_data_block_table[n].check && save_data_block_table[n].check(at[n])) return 0;
    // Uses the start noted for each block, so the choices can be taken on their own while the rest
    // of the chunk stays unread.
    for (i32 n : SKIRMISH_CHOICE_BLOCKS)
        if (save_data_block_table[n].decode) save_data_block_table[n].decode(at[n]);
    return 1;
}
