// Description texts refreshed from one mission file at every mission start,
// so that a translated font's texts replace those the definitions and
// packages were read with.
#include <cstring>

#include "map/mission_load.h"
#include "map/res_reader.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "sim/resource_defs.h"
#include "ui/package_table.h"

namespace {

constexpr const char* DESCRIPTION_SOURCE = "data\\missions\\miss10.mis";
constexpr const char* TRANSLATED_FONT = "data\\fonts\\fontlook.bin";
// Definitions are copied for up to this many players.
constexpr i32 DESCRIPTION_PLAYERS = 7;

const char* const resource_blocks[] = {"UNIQUE_RESOURCE",  "WORLD_RESOURCE", "BARRIER_RESOURCE",
                                       "GENERIC_RESOURCE", "NUKE_RESOURCE",  "SMOKE_RESOURCE"};

i32 is_resource_block(const char* word) {
    for (const char* keyword : resource_blocks)
        if (res_exact(word, keyword)) return 1;
    return 0;
}

// The block's name: the second word of its header line.
void block_name(ResParse* p, char* name) {
    name[0] = '\0';
    res_scan(p, "%*s %255s", name);
}

void refresh_definition_block(ResParse* p) {
    char name[RES_WORD_SIZE];
    block_name(p, name);
    while (res_next_line(p)) {
        if (res_contains(p->word, "END_RESOURCE")) return;
        if (!res_contains(p->word, "DESC")) continue;
        char text[RES_WORD_SIZE] = "";
        if (res_scan(p, "%*s %255s", text) < 1) continue;
        for (char* c = text + 1; *c; ++c)
            if (*c == '_') *c = ' ';
        for (i32 player = 0; player < DESCRIPTION_PLAYERS; ++player) {
            const i32 def = def_find_by_name_for_player(name, player);
            if (def <= 0) continue;
            char* desc = resource_def_table[def].desc;
            std::strncpy(desc, text, DEF_DESC_SIZE - 1);
            desc[DEF_DESC_SIZE - 1] = '\0';
        }
    }
}

// Replaces a package text with the line's quoted one.
void replace_text(ResParse* p, char** slot) {
    const char* quote = std::strchr(p->line, '"');
    if (!quote) return;
    char* start = const_cast<char*>(quote + 1);
    const i32 length = page_quoted_length(start);
    plat_free_ptr(*slot);
    *slot = static_cast<char*>(plat_alloc(length + 1));
    std::memcpy(*slot, start, static_cast<size_t>(length));
    (*slot)[length] = '\0';
}

void refresh_package_block(ResParse* p) {
    char name[RES_WORD_SIZE];
    block_name(p, name);
    const i32 index = hud_find_package_by_name(name);
    // An unknown name finds 0, one of the reserved blanks: nothing to refresh.
    const i32 known = index >= PACKAGE_RESERVED && index < package_count && index < PACKAGE_MAX;
    while (res_next_line(p)) {
        if (res_contains(p->word, "END_RESOURCE")) return;
        if (!known) continue;
        if (res_contains(p->word, "DESC"))
            replace_text(p, &package_table[index].description);
        else if (res_contains(p->word, "SHORTNAME"))
            replace_text(p, &package_table[index].short_name);
    }
}

}  // namespace

void def_refresh_descriptions() {
    if (plat_data_file_size(TRANSLATED_FONT) == 0) return;
    static ResParse p;
    p = ResParse{};
    p.path = DESCRIPTION_SOURCE;
    p.line_complete = true;
    p.file = plat_open_archive_member(DESCRIPTION_SOURCE, "r");
    if (!p.file) return;
    while (res_next_line(&p)) {
        if (is_resource_block(p.word))
            refresh_definition_block(&p);
        else if (res_exact(p.word, "PACKAGE_RESOURCE"))
            refresh_package_block(&p);
    }
    plat_close_data_file(p.file);
    p.file = nullptr;
}
