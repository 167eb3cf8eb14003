#pragma once
// Sprite files: every frame of one animation in one file, kept whole in
// memory with an Image pointing at it (the image's pixels are the file's
// bytes; its width and height stay 0).
//
// File layout (little-endian, offsets from the start of the file):
//   u32 header: bits 0..29 frame count, bit 30 palettised frames with alpha,
//               bit 31 run-length packed frames
//   u32 offset of each frame
// Each frame starts with u32 width, u32 height, then
//   plain:       width x height 5:5:5 pixels; the first is the frame's key
//   packed:      a run-length stream in the TGC format for width x height pixels
//   palettised:  u16 palette count n, n u16 colours, width x height u8 indices,
//                width x height u8 alpha values (0..31)
//   alpha:       (after conversion, in memory only) an alpha image: the pixels
//                with alpha bit 4 in bit 15, then the 4-bit alpha plane
// A ".S16" companion of the same name holds a palettised version and is
// preferred when it exists: tinting it only changes its palettes.
#include "host/types.h"
#include "media/image.h"

constexpr u32 SPRITE_FRAME_COUNT_MASK = 0x3FFFFFFF;
constexpr u32 SPRITE_PALETTISED = 0x40000000;
constexpr u32 SPRITE_PACKED = 0x80000000;
constexpr u32 SPRITE_FRAME_HEADER_SIZE = 8;
// Larger frames are refused: nothing the game draws comes near, and a packed
// frame must not be able to ask for gigabytes from a few bytes of file.
constexpr i32 SPRITE_MAX_SIDE = 4096;
// Files, and the sprites made from them, past this size are refused.
constexpr u64 SPRITE_MAX_BYTES = 256u << 20;

// Set by the callers around their loads and draws.
// Where frames hang from the drawn point: 0, 0 centres them; otherwise the
// point is this far (scaled) right of and below the frame's corner.
extern i32 img_sprite_anchor_offset[2];
// Opaque frames are drawn keyed while it is set.
extern i32 img_sprite_keyed;
// Width and height of the frame drawn last.
extern i32 img_sprite_last_size[2];
// Set when a sprite texture is drawn blended.
extern i32 img_sprite_translucent;

// Camouflage: the slot applied to the next loaded art (-1 for none) and the
// image pairs of slots 0..3.
constexpr i32 CAMMO_SLOTS = 4;
extern i8 current_cammo_slot;
extern ImageRecord cammo_image_table[CAMMO_SLOTS][2];

// 1 when the bytes are a sound sprite file: a frame count of at least 1, the
// offset table and every frame inside the bytes, each frame's size within
// SPRITE_MAX_SIDE and its data complete (a packed frame's stream only has to
// start inside the file). Every reader checks a file with it first.
i32 img_check_sprite(const u8* file, u32 size);
u32 img_sprite_frame_count(const u8* sprite);

// Loads a sprite file (its ".S16" companion when there is one) into the image,
// tinted with the current camouflage slot. With hardware 3D and as_textures
// the frames become textures; otherwise a mode other than 0 turns the frames
// into alpha frames (see img_convert_sprite). A missing file is fatal; a
// damaged one leaves the image empty.
void img_load_sprite(const char* path, Image* image, i32 as_textures, i32 mode);
void img_load_sprite_plain(const char* path, Image* image);

// Draws frame number frame (wrapping past the last) scaled about (x, y) and
// returns 1 when it was the animation's last frame. Mode above 0 blends alpha
// frames; 0 and below copy (keyed while img_sprite_keyed is set). Palettised
// frames carry their own alpha and blend with any positive mode. An empty
// sprite draws nothing and returns 1, so animations over it end.
i32 img_draw_sprite_frame(Image* image, i32 x, i32 y, i32 frame, f32 scale, i32 mode, i32 texture_id);
i32 img_draw_sprite_frame_simple(Image* image, i32 x, i32 y, i32 frame, f32 scale, i32 mode);

// How the frames of a file pair pictures with masks, for the alpha
// conversion here and for sprite textures.
constexpr i32 SPRITE_TEX_PAIRS = 2;          // (frame 2i, frame 2i + 1), count / 2 frames
constexpr i32 SPRITE_TEX_SHARED_COLOUR = 3;  // (frame 0, frame i + 1), count - 1 frames

// New sprite files (tracked blocks) made from a sound one; the caller keeps
// or frees the old. Alpha frames pair a picture with a mask by mode:
//   SPRITE_TEX_PAIRS, SPRITE_TEX_SHARED_COLOUR as above
//   other: (frame i, frame i), count frames
// A mask of another size than its picture is cut or padded (transparent) to
// it. The result's header holds only the count, which can be 0; null when it
// would pass SPRITE_MAX_BYTES.
u8* img_convert_sprite(const u8* sprite, i32 mode);
// Tints frames 0, mode, 2 x mode, ... (every frame for a mode below 1) by the
// camouflage colour: pixel 1 of the pair's first image. Packed frames come out
// plain; palettised files keep their frames and have their palettes tinted.
// Frees the old file and returns the new one; with no usable colour (or no
// room) the sprite is returned as it was.
u8* img_recolour_sprite(u8* sprite, const ImageRecord* camouflage_pair, i32 mode);
// Tints every palette of a palettised sprite in place.
u8* img_tint_sprite(u8* sprite, const Image* colour_image);
// The tint of one colour by the colour t: each channel gains grey x t / 32.
u16 img_camouflage_tint(u16 colour, u16 t);

// One palettised frame (the image's pixels point at its palette count, its
// width and height are the frame's), scaled 8.8 to w x h and clipped to the
// clip rectangle, recording x and y. The first blends each pixel by its
// alpha; the keyed one writes the palette colour of every pixel whose alpha
// is not 0. Indices past the palette are left out.
void img_draw_alpha_sprite(Image* image, i32 x, i32 y, i32 w, i32 h);
void img_draw_alpha_sprite_keyed(Image* image, i32 x, i32 y, i32 w, i32 h);
