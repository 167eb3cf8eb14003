#pragma once
// Writing our packed video format. The game only reads it; the demo data set
// and the tests make their videos with this.
#include <vector>

#include "host/types.h"
#include "media/qvd.h"

// How often each kind of code was written (the writers add to it).
struct PackedCodeCounts {
    i32 skips;
    i32 copies;
    i32 runs;      // palette and CO2 runs, LZ fills
    i32 literals;
};

// --- Single codes, for frames built by hand ----------------------------------
// Counts beyond what a code can hold are cut to its field.

void vid_put_palette_end(std::vector<u8>* out);
void vid_put_palette_skip(std::vector<u8>* out, u32 pixels);                // 1..255
void vid_put_palette_copy(std::vector<u8>* out, u32 count, u32 offset);     // count 0..255, offset 0..65535
void vid_put_palette_literal(std::vector<u8>* out, const u8* indexes, u32 count);  // 0..125
void vid_put_palette_run(std::vector<u8>* out, u32 count, u8 index);        // 0..127

void vid_put_co2_tag(std::vector<u8>* out);  // "CO2": the frame's first bytes
void vid_put_co2_end(std::vector<u8>* out);
void vid_put_co2_skip(std::vector<u8>* out, u32 pixels);                    // 1..65535
void vid_put_co2_copy(std::vector<u8>* out, u32 count, u32 offset);         // count 0..255
void vid_put_co2_literal(std::vector<u8>* out, const u8* indexes, u32 count);  // 0..65535
void vid_put_co2_run(std::vector<u8>* out, u32 count, u8 index);            // 0..65535

void vid_put_lz_end(std::vector<u8>* out);
void vid_put_lz_literal(std::vector<u8>* out, const u8* bytes, u32 count);  // 1..127
void vid_put_lz_skip(std::vector<u8>* out, u32 count);                      // 0..65535
void vid_put_lz_fill(std::vector<u8>* out, u8 value, u32 count);            // 0..65535
void vid_put_lz_copy(std::vector<u8>* out, u32 offset, u32 count);          // offset 0..32255, count 0..65535

// --- Whole frames --------------------------------------------------------------

// The distinct colours of a picture in the order first seen, padded with 0;
// returns how many, or 0 when there are more than 256.
i32 vid_make_frame_palette(const u16* picture, i32 count, u16 palette[VIDEO_PALETTE_COLOURS]);
// Codes a picture against the previous one (what the decoder holds before
// this frame) with the palette codec: skips over what did not change, then
// back-copies (from one and two pixels back and from the rows above, width
// given), runs and literals. co2 selects the wide code set. 0 when a colour
// is not in the palette.
i32 vid_encode_palette_frame(const u16* previous, const u16* picture, i32 width, i32 height, const u16* palette,
                             i32 co2, std::vector<u8>* out, PackedCodeCounts* counts);
// LZ-packs a block against what the destination holds before unpacking
// (skips where they agree), with fills, back-copies and literals, and ends it.
void vid_lz_pack(const u8* previous, const u8* block, u32 size, std::vector<u8>* out, PackedCodeCounts* counts);
// Codes a picture with the tile codec: tiles of tile x tile pixels with 16
// colours each. plane is the index plane the decoder holds (empty for the
// first frame on a slot) and becomes this frame's. 0 for an odd width (its
// rows would share a byte) or a tile with more than 16 colours.
i32 vid_encode_tile_frame(const u16* picture, i32 width, i32 height, i32 tile, std::vector<u8>* plane,
                          std::vector<u8>* out, PackedCodeCounts* counts);

// --- Records and whole videos -------------------------------------------------

void vid_put_packed_header(std::vector<u8>* out, i32 width, i32 height, u32 flags);
void vid_put_palette_record(std::vector<u8>* out, const u16 palette[VIDEO_PALETTE_COLOURS], const std::vector<u8>& frame);
void vid_put_tile_record(std::vector<u8>* out, const std::vector<u8>& frame);

// A video written picture by picture: the header, then one record a picture,
// each coded against the one before.
struct PackedVideoWriter {
    std::vector<u8> bytes;       // the file so far
    u32 flags;                   // VIDEO_TILE_CODEC, VIDEO_EVERY_FRAME
    i32 width;
    i32 height;
    i32 tile;                    // tile codec: the tile size
    i32 co2;                     // palette codec: 1 for CO2 frames
    std::vector<u16> previous;   // what the decoder holds
    std::vector<u8> plane;       // the decoder's index plane
    PackedCodeCounts counts;
};
void vid_writer_begin(PackedVideoWriter* writer, i32 width, i32 height, u32 flags, i32 tile, i32 co2);
// 0 when the picture cannot be coded (too many colours for a frame or a tile).
i32 vid_writer_add_frame(PackedVideoWriter* writer, const u16* picture);
