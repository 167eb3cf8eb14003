#pragma once
// Model texture images: a 16-bit TGA (or its packed twin) or an 8-bit
// palettised BMP 128 pixels wide, made exactly 128 wide for the rasterizers,
// with the current camouflage slot's pattern laid where the model's mask
// (NAMEa.TGA) lets it.
#include "host/types.h"
#include "media/image.h"

constexpr i32 MODEL_TEXTURE_WIDTH = 128;
constexpr u32 BMP_FILE_HEADER_SIZE = 14;
constexpr i32 BMP_PALETTE_ENTRIES = 256;

// Fills the record from the file (the path is kept upper-cased in the
// record) and returns its pixels, or null when the file cannot be used: it is
// missing, or a BMP that is not 8-bit uncompressed, 128 wide, stored bottom-up
// and whole.
u16* tex_load_model_image(const char* path, ImageRecord* record);
// Decodes a BMP held in memory into the image under the same rules.
u16* tex_decode_model_bmp(const u8* file, u32 size, Image* image);
// 256 RGB byte triples become, in place, 256 5:5:5 colours (u16, native order).
void tex_palette_to_rgb555(u8* palette);

// Makes the image exactly 128 wide: narrower rows are padded with 0, wider
// ones sampled at the nearest column to the left. Returns the pixels.
u16* mdl_resample_image_128(Image* image);
// Tiles the camouflage pattern over the texture, lit by the mask; nothing
// happens when the texture or the pattern has no pixels.
void mdl_apply_cammo_pattern(Image* texture, const Image* mask, const Image* pattern, const Image* second);
