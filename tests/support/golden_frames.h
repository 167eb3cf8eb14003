#pragma once
// Golden frames: a test draws a view, compares it with a frame kept beside it
// (within a tolerance), and after a deliberate change to the drawing writes
// it again. The file holds the width and height as two little-endian u32,
// then the pixels packed with the game's block compression.
//
// DUNMERE_REGENERATE_GOLDENS=1 writes the goldens anew; DUNMERE_FRAME_DUMP=<folder>
// writes each frame as raw 5:5:5 for a person to look at
// (`ffmpeg -f rawvideo -pixel_format rgb555le -video_size WxH -i ...`).
#include <string>
#include <vector>

#include "host/types.h"

// The golden frame `name` in a test folder's fixtures.
std::string golden_path(const char* fixtures, const std::string& name);
bool golden_regenerating();
void golden_dump_frame(const std::string& name, const std::vector<u16>& pixels);
// False when the file could not be written.
bool golden_write(const std::string& path, i32 width, i32 height, const std::vector<u16>& pixels);
// Empty when the file is missing, of another size, or damaged.
std::vector<u16> golden_read(const std::string& path, i32 width, i32 height);
// Pixels whose channels differ by more than one step (bit 15 ignored).
i32 golden_differing_pixels(const std::vector<u16>& a, const std::vector<u16>& b);
