#pragma once
// The MPEG-1 video decoder the menu videos play through: one decoder, one
// elementary video stream at a time, pictures handed out in full colour (or
// straight in 5:5:5) in display order. FFmpeg does the decoding; nothing of it shows past this
// header.
#include <cstdio>

#include "host/types.h"

// The picture description filled when a stream opens. The player uses only
// the width and the height, which are whole macroblocks (multiples of 16).
struct VideoInfo {
    i32 height;
    i32 width;
    i32 depth;               // bits of colour in a pixel
    i32 bits_per_pixel;      // of the pictures handed out
    i32 bytes_per_picture;
    i32 scanline_alignment;  // bytes
    f32 picture_rate;        // pictures a second from the sequence header; 0 when not a standard rate
    i32 bit_rate;            // bits a second
    i32 colour_map_size;     // 0: full colour has none
    u32 colour_map;
};
static_assert(sizeof(VideoInfo) == 40, "the picture description is ten 32-bit fields");

// The output option. Only full colour is offered: width x height 32-bit
// pixels, red in bits 0..7, green 8..15, blue 16..23, bits 24..31 zero.
constexpr i32 MPEG_OPTION_DITHER = 0;
constexpr i32 MPEG_DITHER_FULL_COLOUR = 7;
void mpeg_set_option(i32 option, i32 value);

// Opens a stream on a file already open, from its current position; length
// is how many bytes from there belong to the stream (an archive member ends
// before the archive does). Fills the description. 0 when the output is not
// full colour, a stream is already open, or the bytes hold no sequence header
// with a picture size.
i32 mpeg_open(FILE* file, u32 length, VideoInfo* info);

// Decodes up to the next picture and returns its pixels, valid until the
// next call; null at the end of the stream (reordered pictures included) or
// when no stream is open. Every picture has the size open described: one of
// another size (a later sequence header changed it) keeps what overlaps and
// repeats its last column and row. Damaged data is concealed or passed over
// by the decoder; it never reads past the stream's bytes.
const u32* mpeg_next_picture();

// mpeg_next_picture straight into 5:5:5: the next picture as width x height
// words (rows contiguous), the words mpeg_pixels_to_555 would make of the
// full-colour picture, made straight from the decoder's planes where that
// gives the same words.
// 1 when a picture was written; 0 at the end of the stream or when no stream
// is open.
i32 mpeg_next_picture_555(u16* pixels);

// Full-colour pixels as handed out to 5:5:5 words: each channel keeps its
// top five bits, red in bits 10..14, green in 5..9, blue in 0..4.
void mpeg_pixels_to_555(const u32* source, u16* destination, i64 count);

// A 4:2:0 picture (the two chroma planes half the width and height, rounded
// up) of width x height pixels to 5:5:5 words, out_stride words a row: the
// full-colour pixels libswscale makes of 4:2:0 pictures of an even height,
// cut by mpeg_pixels_to_555's rule.
void mpeg_yuv420_to_555(const u8* const planes[3], const i32 strides[3], i32 width, i32 height, u16* out,
                        i32 out_stride);

// The row kernels mpeg_yuv420_to_555 can take, each wider than the one
// before; all give the same words. It takes the widest the processor runs,
// up to mpeg_kernel_limit (a test lowers the limit to try the narrower ones).
constexpr i32 MPEG_KERNEL_PLAIN = 0;
constexpr i32 MPEG_KERNEL_AVX2 = 1;
constexpr i32 MPEG_KERNEL_AVX512 = 2;
constexpr i32 MPEG_KERNEL_AVX512_BYTES = 3;  // with byte shuffles and the bit-matrix multiply
extern i32 mpeg_kernel_limit;
i32 mpeg_widest_kernel();

// Back to the first picture: closes the stream, seeks the file to where the
// stream began and opens it again, keeping the description open gave. 0
// (and the stream closed) when that fails.
i32 mpeg_rewind();

// Closes the stream and frees the decoder; the file stays open (its owner
// closes it).
void mpeg_close();
