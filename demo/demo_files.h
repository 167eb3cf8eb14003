#pragma once
// File helpers the demo writers share.
#include <string>
#include <vector>

#include "host/types.h"

// root + "/" + relative, made when missing; "" when it cannot be made.
std::string demo_make_folder(const std::string& root, const char* relative);
// Writes the whole file; false when any of it could not be written.
bool demo_write_file(const std::string& path, const std::vector<u8>& bytes);
// Mono 16-bit samples at a rate, through our wave-to-sound-file converter,
// as recorded sounds go.
bool demo_write_sound_file(const std::string& path, u32 rate, const std::vector<i16>& samples);
