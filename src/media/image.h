#pragma once
// A 16-bit picture in the program's 5:5:5 pixel format (red bits 10..14,
// green 5..9, blue 0..4; bit 15 is free for alpha or mask use), and the
// loaders and writers of the picture files.
#include "host/types.h"

struct Image {
    u16* pixels;     // width x height, rows top to bottom, pitch = width; a tracked block
    i32 width;
    i32 height;
    u32 colour_key;  // the transparent colour of keyed drawers (16 bits used)
    i32 x;           // where the image was last drawn
    i32 y;
    i32 texture_id;  // the renderer's texture made from this image, 0 for none
};

// The slot of the fixed image tables (fonts, cursor frames, model textures,
// menu art): the image and the file it came from.
constexpr i32 IMAGE_PATH_SIZE = 148;
struct ImageRecord {
    Image image;
    i32 reserved;
    char path[IMAGE_PATH_SIZE];
};
// The slot was 180 bytes with 32-bit pointers; only the path length is kept
// exactly, the image ahead of it holds a native pointer.
static_assert(sizeof(ImageRecord::path) == 148, "image slots keep a 148-character path");

// Pixel channels, 5 bits each.
constexpr i32 img_red(u32 p) { return (p >> 10) & 31; }
constexpr i32 img_green(u32 p) { return (p >> 5) & 31; }
constexpr i32 img_blue(u32 p) { return p & 31; }
// Packs three 5-bit channels (each taken modulo 32).
constexpr u16 img_pixel(i32 r, i32 g, i32 b) {
    return static_cast<u16>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
}
// Packs 8-bit channels by dropping their low three bits.
constexpr u16 img_pixel_from_rgb8(u32 r, u32 g, u32 b) {
    return static_cast<u16>(((r >> 3 & 31) << 10) | ((g >> 3 & 31) << 5) | (b >> 3 & 31));
}

// --- Picture files -------------------------------------------------------

// Size of the packed ".TGC" twin when there is one, else of the file itself;
// 0 when neither exists. Callers that must not fail ask this first.
u32 img_image_exists(const char* path);
// The packed twin's name: everything from the first "." of the file name
// becomes ".TGC".
// Names are cut at 250 characters or at the first control character.
void img_tgc_twin_name(const char* path, char* out, i32 out_size);

// Loads a picture (its ".TGC" twin when present, else a 16- or 24-bit TGA)
// and returns its pixels, or null when the file cannot be read or decoded.
// A missing file and a 16-bit TGA that is not uncompressed are fatal. On
// success fills the image (pixels, size, key = first pixel, no texture);
// x and y are left alone.
u16* img_load_image(const char* path, Image* image);
// For a harness that loads mission after mission over one data set: the
// pixels each picture file decoded to are kept beside the file's bytes, and
// a later load of the same name whose file holds the same bytes gets a copy
// of them instead of decoding again (a file that fails to decode is never
// kept). Turning it on or off starts from nothing. The count says how many
// loads took kept pixels.
void img_keep_decoded_pictures(bool on);
extern i32 img_kept_picture_uses;

// Decoders of files held in memory; each checks the header against the bytes
// present and returns null when the data cannot fill the picture.
// A 24-bit TGA (uncompressed or run-length) as a new pixel block.
u16* img_convert_tga24(const u8* file, u32 file_size, i32 width, i32 height);
// A 16-bit uncompressed TGA (the built-in font); the key is 0x781E when that
// colour occurs, else the first stored pixel.
u16* img_load_image_from_memory(const u8* file, u32 file_size, Image* image);
// A TGC blob (u16 width, u16 height, packed stream); frees the blob (tracked).
u16* img_unpack_tgc(u8* blob, u32 blob_size, Image* image);
// Expands a packed stream into at most pixel_count pixels; returns the pixels
// written. Stops at the end marker, the end of the stream or a full picture.
i32 img_rle_unpack(const u8* stream, u32 stream_size, u16* pixels, i32 pixel_count);
// The writing side of both: the run-length stream of the pixels, end marker
// included; out may be null to count. Returns its bytes.
u32 img_rle_pack(const u16* pixels, i32 count, u8* out);
// A TGC blob of the picture into out (null to count); returns its bytes, 0
// when the picture is empty or a side does not fit the 16-bit size words.
u32 img_pack_tgc(const u16* pixels, i32 width, i32 height, u8* out);

// The 18-byte header of the TGA files we write (16 bits, top-left origin).
constexpr i32 TGA_HEADER_SIZE = 18;
void img_tga_header(u8 out[TGA_HEADER_SIZE], i32 width, i32 height);
// Writes a 16-bit top-down TGA; returns 1 when the whole file was written.
i32 img_write_tga(const char* path, const u16* pixels, i32 width, i32 height);

// --- Alpha images ----------------------------------------------------------

// A new block: the image's pixels followed by a plane of (w x h + 1) / 2
// bytes of 4-bit alpha from the mask's brightness (bit 15 of each pixel
// holds the fifth alpha bit). The mask has the image's size.
u16* img_make_alpha_plane(const Image* image, const Image* mask);
// Replaces the image's pixels by that block.
u16* img_add_alpha_plane(Image* image, const Image* mask);
// The 5-bit alpha (0..31) of pixel i of an alpha image.
i32 img_alpha_at(const u16* pixels, i32 pixel_count, i32 i);

// --- Exports -----------------------------------------------------------------

// Writes the picture on the 2D draw target from (x0, y0) to its right and
// bottom edges, scaled to width x height, as a 16-bit TGA.
void img_export_screen_tga(const char* path, i32 x0, i32 y0, i32 width, i32 height);
