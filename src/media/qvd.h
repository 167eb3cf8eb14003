#pragma once
// Our packed video format (".qvd"): an 8-byte header and frame records up to
// the end of the file, each frame coded against the one before it, so the
// video's image is the decoder's memory from frame to frame.
//
// Two frame codecs: the palette codec (a 256-colour palette and byte codes
// per frame, with a wider code set for frames that begin "CO2") and the tile
// codec (a 16-bit palette per tile and a 4-bit index plane, both packed with
// a byte-oriented LZ scheme). The player (media/video) drives these: it opens
// the file, reads the header, then reads each record's head and either
// decodes the frame or, when it is behind time, seeks past it.
//
// Every size and count in a file is checked: a bad record or frame returns 0
// and ends the video; nothing is read or written out of bounds.
#include <cstdio>

#include "host/types.h"
#include "media/image.h"

// --- Header ----------------------------------------------------------------
// Word 0: bits 0..26 the width; bit 30 the tile codec; bit 31 every frame must
// be decoded (the codes build on frames a late player would skip). Word 1:
// the height. The two flag bits are also the video's state bits.
constexpr u32 VIDEO_WIDTH_MASK = 0x07FFFFFFu;
constexpr u32 VIDEO_TILE_CODEC = 1u << 30;
constexpr u32 VIDEO_EVERY_FRAME = 1u << 31;
constexpr u32 VIDEO_HEADER_FLAGS = VIDEO_TILE_CODEC | VIDEO_EVERY_FRAME;
constexpr i32 VIDEO_HEADER_SIZE = 8;
constexpr i32 VIDEO_PALETTE_COLOURS = 256;
constexpr i32 VIDEO_PALETTE_BYTES = VIDEO_PALETTE_COLOURS * 2;  // ahead of each palette-codec record
constexpr i32 VIDEO_TILE_HEADER_SIZE = 20;                      // W, H, T, C, P, N, O

// Limits on what a file may ask for. No video of ours comes near them; they
// keep a damaged size from asking for gigabytes.
constexpr i32 VIDEO_PACKED_MAX_SIDE = 4096;            // width and height of the picture
constexpr u32 VIDEO_PACKED_MAX_BLOCK = 64u << 20;      // frame data, tile palette block, index plane

struct PackedVideoHeader {
    u32 flags;   // VIDEO_TILE_CODEC, VIDEO_EVERY_FRAME
    i32 width;   // 1..VIDEO_PACKED_MAX_SIDE
    i32 height;  // 1..VIDEO_PACKED_MAX_SIDE
};
void vid_encode_packed_header(const PackedVideoHeader* in, u8 out[VIDEO_HEADER_SIZE]);
// 0 for a size of 0 or above the limit (the flag bits come back as they are).
i32 vid_decode_packed_header(const u8 in[VIDEO_HEADER_SIZE], PackedVideoHeader* out);

// --- Decoder state shared with the player -----------------------------------

// The palette of the current palette-codec frame (both slots share it).
extern u16 video_palette[VIDEO_PALETTE_COLOURS];
// Per video slot, the tile codec's index plane kept from frame to frame and
// its size in bytes; null until the slot's first tile frame.
extern u8* video_tile_planes[2];
extern u32 video_tile_plane_sizes[2];
// Called whenever a video opens, restarts, ends or closes on the slot.
void vid_free_tile_plane(i32 slot);

// --- Reading records from an open file ---------------------------------------
// The file may be a loose file or an archive member (media/video opens it
// with plat_open_data_file_direct); "the start" and "the end" are the
// member's own.

// Seeks to the start and reads the header. 0 when it is short or bad.
i32 vid_read_packed_header(FILE* file, PackedVideoHeader* out);
// Reads the head of the next record: for the palette codec its palette into
// video_palette, then the size of its frame data. 0 at the end of the file,
// for a short read, or a size the rest of the file cannot hold.
i32 vid_read_packed_record_head(FILE* file, u32 flags, u32* size);
// Reads the record's frame data (after its head) into a temporary block and
// decodes it into the image; for the tile codec slot names the index plane.
// 0 for a short read or a bad frame.
i32 vid_decode_packed_record(FILE* file, u32 flags, u32 size, Image* image, i32 slot);
// Seeks past the record's frame data. 0 when that fails.
i32 vid_skip_packed_record(FILE* file, u32 size);
// The three above as one step of the player: the record is decoded when it
// is to be shown or the header asks for every frame, else skipped. 0 ends the
// video (end of file, short read or bad frame).
i32 vid_next_packed_frame(FILE* file, u32 flags, i32 show, Image* image, i32 slot);

// --- Frame codecs on memory --------------------------------------------------
// Each returns 1 for a frame decoded to its end (end code, unknown CO2 code or
// the end of the data between codes), 0 for a malformed frame: a code cut
// short, or one that would write past the last pixel or copy from before the
// first. What a malformed frame wrote before the bad code stays.

// A palette-codec frame; one that begins "CO2" goes to vid_unpack_co2_frame.
i32 vid_unpack_palette_frame(const u8* data, u32 size, u16* pixels, i32 pixel_count, const u16* palette);
i32 vid_unpack_co2_frame(const u8* data, u32 size, u16* pixels, i32 pixel_count, const u16* palette);
// A tile frame into an image of width x height, using and keeping the slot's
// index plane (0 or 1). Also 0 for a tile size of 0, a frame larger than the
// image, a block above the limit, a packed-plane offset past the data, or a
// pixel whose colour lies outside the tile palette block.
i32 vid_unpack_tile_frame(const u8* data, u32 size, u16* pixels, i32 width, i32 height, i32 slot);

// The tile codec's LZ unpacker. An operation is carried out only when it ends
// within limit; otherwise it is passed over (a passed-over literal consumes
// only its code byte). Bytes at or beyond capacity (<= limit) are never
// written: the caller sizes the destination to what it will read, while the
// limit the stream was made for still decides which operations happen.
// A back-copy from before the destination's start is passed over too.
// Returns the number of source bytes consumed.
u32 vid_lz_unpack(const u8* source, u32 source_size, u8* destination, u32 limit, u32 capacity);
