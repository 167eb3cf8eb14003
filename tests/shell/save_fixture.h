#pragma once
// The head of a saved game as the saved-games menu fills it for the mission
// being played.
#include <cstdio>

#include "shell/save_file.h"
#include "sim/mission_state.h"

inline SaveHeader save_header_named(const char* name) {
    SaveHeader h{};
    h.mission = static_cast<u8>(current_mission_number);
    h.header_length = SAVE_HEADER_SIZE;
    h.name_offset = SAVE_NAME_OFFSET;
    h.version = SAVE_VERSION;
    h.skirmish = static_cast<u8>(skirmish_active);
    std::snprintf(h.name, sizeof h.name, "%s", name);
    return h;
}
