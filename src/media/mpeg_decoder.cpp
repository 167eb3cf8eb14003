// MPEG-1 video through FFmpeg: libavcodec's parser cuts the elementary
// stream into pictures and its mpeg1video decoder decodes them. The player's
// 5:5:5 pictures are made straight from the decoder's YUV planes, one pass a
// row; full-colour pictures (packed R, G, B, 0 bytes), and 5:5:5 ones of
// shapes the direct pass does not take, go through libswscale, a band of rows
// at a time. The decoder's buffers are its own (they are not tracked
// blocks): only this file knows they exist.
#include "media/mpeg_decoder.h"

#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// The sequence header must turn up this early in a stream for it to count
// as one (a stream normally begins with it).
constexpr u32 HEADER_SEARCH_BYTES = 65536;
constexpr u32 READ_CHUNK = 65536;

struct Decoder {
    i32 dither = 0;

    FILE* file = nullptr;
    long start = 0;      // where the stream begins in the file
    u32 length = 0;      // bytes of the stream
    u32 consumed = 0;    // bytes read from the file so far
    VideoInfo info{};

    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;

    // Read buffer; the parser wants zeroed padding after the bytes it is given.
    std::vector<u8> input = std::vector<u8>(READ_CHUNK + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    u32 input_size = 0;
    u32 input_pos = 0;
    bool file_done = false;      // every byte of the stream has been read
    bool parser_flushed = false; // the parser gave up the picture it was holding
    bool drain_sent = false;     // the decoder was told the stream has ended

    std::vector<u32> picture;    // info.width x info.height
    std::vector<u32> rows;       // full colour on its way into a picture, aligned_row(frame width) apart
};

Decoder decoder;

bool stream_open() { return decoder.context != nullptr; }

// Picture rates of the sequence header's rate code (MPEG-1 table).
f32 picture_rate_of(u32 code) {
    static const f32 rates[9] = {0.0f, 23.976f, 24.0f, 25.0f, 29.97f, 30.0f, 50.0f, 59.94f, 60.0f};
    return code < 9 ? rates[code] : 0.0f;
}

// Reads the sequence header at the head of the stream into the description.
// The file position is left wherever the search stopped.
bool read_sequence_header(VideoInfo* info) {
    const u32 want = decoder.length < HEADER_SEARCH_BYTES ? decoder.length : HEADER_SEARCH_BYTES;
    std::vector<u8> head(want);
    const u32 got = static_cast<u32>(std::fread(head.data(), 1, want, decoder.file));
    // The start code, then 12 bits width, 12 bits height, 4 aspect, 4 rate
    // code, 18 bits bit rate in units of 400 bits a second.
    for (u32 i = 0; i + 12 <= got; ++i) {
        if (head[i] != 0 || head[i + 1] != 0 || head[i + 2] != 1 || head[i + 3] != 0xB3) continue;
        const u8* h = &head[i + 4];
        const i32 width = (h[0] << 4) | (h[1] >> 4);
        const i32 height = ((h[1] & 0x0F) << 8) | h[2];
        if (width == 0 || height == 0) return false;
        const u32 rate_code = h[3] & 0x0F;
        const u32 bit_rate = (static_cast<u32>(h[4]) << 10) | (static_cast<u32>(h[5]) << 2) | (h[6] >> 6);
        *info = VideoInfo{};
        info->width = (width + 15) & ~15;
        info->height = (height + 15) & ~15;
        info->depth = 24;
        info->bits_per_pixel = 32;
        info->bytes_per_picture = info->width * info->height * 4;
        info->scanline_alignment = 4;
        info->picture_rate = picture_rate_of(rate_code);
        info->bit_rate = static_cast<i32>(bit_rate * 400u);
        return true;
    }
    return false;
}

void free_codec() {
    if (decoder.parser) av_parser_close(decoder.parser);
    decoder.parser = nullptr;
    avcodec_free_context(&decoder.context);
    av_packet_free(&decoder.packet);
    av_frame_free(&decoder.frame);
    sws_freeContext(decoder.scaler);
    decoder.scaler = nullptr;
}

// Opens the stream at decoder.start: the header, then a fresh decoder. A
// rewind keeps the description the stream was opened with, which the caller
// sized its pictures by; should the header now say otherwise, the pictures
// are fitted to it like those after a size change mid-stream.
bool open_at_start(bool rewinding) {
    if (std::fseek(decoder.file, decoder.start, SEEK_SET) != 0) return false;
    VideoInfo header{};
    if (!read_sequence_header(&header)) return false;
    if (!rewinding) decoder.info = header;
    if (std::fseek(decoder.file, decoder.start, SEEK_SET) != 0) return false;

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return false;
    decoder.context = avcodec_alloc_context3(codec);
    decoder.parser = av_parser_init(AV_CODEC_ID_MPEG1VIDEO);
    decoder.packet = av_packet_alloc();
    decoder.frame = av_frame_alloc();
    if (!decoder.context || !decoder.parser || !decoder.packet || !decoder.frame) {
        free_codec();
        return false;
    }
    // The game runs on one thread; a single decoding thread also hands the
    // pictures out without the extra delay of frame threads.
    decoder.context->thread_count = 1;
    if (avcodec_open2(decoder.context, codec, nullptr) < 0) {
        free_codec();
        return false;
    }
    decoder.consumed = 0;
    decoder.input_size = decoder.input_pos = 0;
    decoder.file_done = decoder.parser_flushed = decoder.drain_sent = false;
    return true;
}

void refill_input() {
    const u32 left = decoder.length - decoder.consumed;
    const u32 want = left < READ_CHUNK ? left : READ_CHUNK;
    const u32 got = want ? static_cast<u32>(std::fread(decoder.input.data(), 1, want, decoder.file)) : 0;
    decoder.consumed += got;
    decoder.input_size = got;
    decoder.input_pos = 0;
    std::memset(decoder.input.data() + got, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    if (got == 0) decoder.file_done = true;
}

// A packet the decoder refuses is damaged data: it is dropped and decoding
// goes on with the next one.
void send(const u8* data, i32 size) {
    decoder.packet->data = const_cast<u8*>(data);
    decoder.packet->size = size;
    avcodec_send_packet(decoder.context, decoder.packet);
    decoder.packet->data = nullptr;
    decoder.packet->size = 0;
}

// Gives the decoder its next piece of input: one parsed picture, or at the
// end the picture the parser held back and then the end of the stream.
// False once there is nothing left to give.
bool feed() {
    for (;;) {
        if (decoder.input_pos == decoder.input_size && !decoder.file_done) refill_input();
        if (decoder.input_pos == decoder.input_size) {
            if (!decoder.parser_flushed) {
                decoder.parser_flushed = true;
                u8* out = nullptr;
                int out_size = 0;
                av_parser_parse2(decoder.parser, decoder.context, &out, &out_size, nullptr, 0, AV_NOPTS_VALUE,
                                 AV_NOPTS_VALUE, 0);
                if (out_size > 0) {
                    send(out, out_size);
                    return true;
                }
                continue;
            }
            if (!decoder.drain_sent) {
                decoder.drain_sent = true;
                avcodec_send_packet(decoder.context, nullptr);
                return true;
            }
            return false;
        }
        u8* out = nullptr;
        int out_size = 0;
        const u32 available = decoder.input_size - decoder.input_pos;
        const int used = av_parser_parse2(decoder.parser, decoder.context, &out, &out_size,
                                          decoder.input.data() + decoder.input_pos, static_cast<int>(available),
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        // A parser that neither takes bytes nor gives a picture would spin
        // here for ever: drop what is left of the chunk instead.
        if (used <= 0 && out_size <= 0) {
            decoder.input_pos = decoder.input_size;
            continue;
        }
        if (used > 0) decoder.input_pos += static_cast<u32>(used) < available ? static_cast<u32>(used) : available;
        if (out_size > 0) {
            send(out, out_size);
            return true;
        }
    }
}

// Rows handed to the colour converter are laid out as FFmpeg lays out its
// own frames, 64 bytes apart at least: the converter works on whole blocks of
// pixels and, on a row narrower than a block, writes the whole block.
constexpr i32 ROW_ALIGN_PIXELS = 16;

i32 aligned_row(i32 width) { return (width + ROW_ALIGN_PIXELS - 1) / ROW_ALIGN_PIXELS * ROW_ALIGN_PIXELS; }

// Rows of a decoded frame given to the colour converter at a time, so that
// what it writes is still in the cache when it is copied or cut to 5:5:5.
// Even, for the chroma rows of 4:2:0 that two picture rows share.
constexpr i32 BAND_ROWS = 16;

bool prepare_scaler(const AVFrame* f) {
    decoder.scaler = sws_getCachedContext(decoder.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                          f->width, f->height, AV_PIX_FMT_RGB0, SWS_BICUBIC, nullptr, nullptr,
                                          nullptr);
    return decoder.scaler != nullptr;
}

void put_pixels(const u32* from, u32* to, i32 count) { std::memcpy(to, from, static_cast<std::size_t>(count) * 4); }
void put_pixels(const u32* from, u16* to, i32 count) { mpeg_pixels_to_555(from, to, count); }

// One converted row into a picture row: the pixels that overlap, then the
// last of them repeated to the picture's width.
template <typename Pixel>
void put_row(const u32* from, Pixel* to, i32 overlap, i32 width) {
    put_pixels(from, to, overlap);
    for (i32 x = overlap; x < width; ++x) to[x] = to[overlap - 1];
}

// The decoded frame into a picture of the header's size, a band of rows at
// a time. The converter is handed the frame in slices from the top (its own
// way of taking a picture in parts, which gives the same pixels as taking it
// whole) and says how many finished rows each slice gave. A frame whose size
// differs from the header's (a later sequence header may change it) fills
// what overlaps; the rest repeats the last column and row, as do the
// macroblock-padding columns and rows of a size that is not whole
// macroblocks.
template <typename Pixel>
bool convert_in_bands(const AVFrame* f, Pixel* out) {
    const i32 fw = f->width, fh = f->height;
    const i32 w = decoder.info.width, h = decoder.info.height;
    const i32 stride = aligned_row(fw);
    decoder.rows.resize(static_cast<std::size_t>(stride) * fh);
    u8* planes[4] = {reinterpret_cast<u8*>(decoder.rows.data()), nullptr, nullptr, nullptr};
    int strides[4] = {stride * 4, 0, 0, 0};
    const i32 cw = fw < w ? fw : w;
    const i32 ch = fh < h ? fh : h;
    // Where a slice's chroma rows begin is worked out for 4:2:0, the only
    // layout the decoder gives; a frame in any other goes whole.
    const i32 band = f->format == AV_PIX_FMT_YUV420P ? BAND_ROWS : fh;
    i32 done = 0;  // rows the converter has finished
    for (i32 y = 0; y < fh; y += band) {
        const i32 n = fh - y < band ? fh - y : band;
        const u8* slice[4] = {f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0],
                              f->data[1] + static_cast<std::ptrdiff_t>(y / 2) * f->linesize[1],
                              f->data[2] + static_cast<std::ptrdiff_t>(y / 2) * f->linesize[2], f->data[3]};
        const int got = sws_scale(decoder.scaler, slice, f->linesize, y, n, planes, strides);
        if (got < 0 || got > fh - done) return false;
        for (i32 r = done; r < done + got && r < ch; ++r)
            put_row(decoder.rows.data() + static_cast<std::size_t>(r) * stride, out + static_cast<std::size_t>(r) * w,
                    cw, w);
        done += got;
    }
    if (done != fh) return false;
    for (i32 y = ch; y < h; ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * w, out + static_cast<std::size_t>(ch - 1) * w,
                    static_cast<std::size_t>(w) * sizeof(Pixel));
    return true;
}

// The decoded frame into the full-colour picture: straight from the
// converter when the sizes agree (the opened width is whole macroblocks, so
// its rows are aligned already), else fitted band by band.
bool convert_frame() {
    const AVFrame* f = decoder.frame;
    if (f->width <= 0 || f->height <= 0 || !prepare_scaler(f)) return false;
    // Only callers that take full colour need the picture whole.
    decoder.picture.resize(static_cast<std::size_t>(decoder.info.width) * decoder.info.height);
    u32* out = decoder.picture.data();
    static_assert(16 % ROW_ALIGN_PIXELS == 0);
    if (f->width != decoder.info.width || f->height != decoder.info.height) return convert_in_bands(f, out);
    u8* planes[4] = {reinterpret_cast<u8*>(out), nullptr, nullptr, nullptr};
    int strides[4] = {decoder.info.width * 4, 0, 0, 0};
    return sws_scale(decoder.scaler, f->data, f->linesize, 0, f->height, planes, strides) == f->height;
}

// 4:2:0 straight to 5:5:5. The colours are libswscale's for the same planes
// (the full-colour pictures the player has always cut to 5:5:5), worked the
// way its vector code for x86 works them: 16-bit fixed point, each product
// keeping its high half, limited-range BT.601. Each channel is then clamped
// to 0..255 and keeps its top five bits.
namespace direct {
constexpr i32 LUMA_SCALE = 9539;  // 255/219 x 2^13
constexpr i32 V_TO_RED = 13075;
constexpr i32 U_TO_GREEN = -3209;
constexpr i32 V_TO_GREEN = -6660;
constexpr i32 U_TO_BLUE = 16525;
constexpr i32 LUMA_OFFSET = 16 << 3;
constexpr i32 CHROMA_OFFSET = 128 << 3;

i32 high_half(i32 a, i32 b) { return (a * b) >> 16; }
i32 top_five(i32 channel) { return (channel < 0 ? 0 : channel > 255 ? 255 : channel) >> 3; }

void row_to_555(const u8* luma, const u8* cb, const u8* cr, u16* out, i32 from, i32 to) {
    for (i32 x = from; x < to; ++x) {
        const i32 y = high_half((luma[x] << 3) - LUMA_OFFSET, LUMA_SCALE);
        const i32 u = (cb[x / 2] << 3) - CHROMA_OFFSET;
        const i32 v = (cr[x / 2] << 3) - CHROMA_OFFSET;
        const i32 red = y + high_half(v, V_TO_RED);
        const i32 green = y + high_half(u, U_TO_GREEN) + high_half(v, V_TO_GREEN);
        const i32 blue = y + high_half(u, U_TO_BLUE);
        out[x] = static_cast<u16>(top_five(red) << 10 | top_five(green) << 5 | top_five(blue));
    }
}

#if defined(__x86_64__)
// Eight chroma samples, each doubled for the two pixels it covers, as sixteen
// words scaled like the luma.
__attribute__((target("avx2"))) inline __m256i chroma_words(const u8* c) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c));
    return _mm256_sub_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(bytes, bytes)), 3),
                            _mm256_set1_epi16(CHROMA_OFFSET));
}

// The red and green chroma terms (never above 255) come with this added, so
// that the saturating sum with the luma stops at 255 (0x7FFF) and taking it
// off again with unsigned saturation stops at 0: the clamp in the sum. The
// blue term reaches 256 and is clamped after the sum.
constexpr i16 CLAMP_BIAS = 0x7F00;

// The same sixteen pixels a step, for the two rows that share a chroma row
// (the second may be null), the chroma terms worked once for both. Returns
// the pixels done.
__attribute__((target("avx2"))) i32 rows_to_555_avx2(const u8* luma0, const u8* luma1, const u8* cb,
                                                      const u8* cr, u16* out0, u16* out1, i32 width) {
    const __m256i luma_offset = _mm256_set1_epi16(LUMA_OFFSET);
    const __m256i luma_scale = _mm256_set1_epi16(LUMA_SCALE);
    const __m256i bias = _mm256_set1_epi16(CLAMP_BIAS);
    const __m256i top = _mm256_set1_epi16(0xF8);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    i32 x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i u = chroma_words(cb + x / 2);
        const __m256i v = chroma_words(cr + x / 2);
        const __m256i red = _mm256_add_epi16(_mm256_mulhi_epi16(v, _mm256_set1_epi16(V_TO_RED)), bias);
        const __m256i green = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mulhi_epi16(u, _mm256_set1_epi16(U_TO_GREEN)),
                             _mm256_mulhi_epi16(v, _mm256_set1_epi16(V_TO_GREEN))),
            bias);
        const __m256i blue = _mm256_mulhi_epi16(u, _mm256_set1_epi16(U_TO_BLUE));
        for (i32 row = 0; row < 2; ++row) {
            const u8* luma = row ? luma1 : luma0;
            if (!luma) break;
            const __m256i y = _mm256_mulhi_epi16(
                _mm256_sub_epi16(
                    _mm256_slli_epi16(
                        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x))), 3),
                    luma_offset),
                luma_scale);
            const __m256i r = _mm256_and_si256(_mm256_subs_epu16(_mm256_adds_epi16(y, red), bias), top);
            const __m256i g = _mm256_and_si256(_mm256_subs_epu16(_mm256_adds_epi16(y, green), bias), top);
            const __m256i b = _mm256_min_epi16(_mm256_max_epi16(_mm256_adds_epi16(y, blue), zero), full);
            const __m256i words = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 7), _mm256_slli_epi16(g, 2)),
                                                  _mm256_srli_epi16(b, 3));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>((row ? out1 : out0) + x), words);
        }
    }
    return x;
}

// Thirty-two pixels a step where the processor has 512-bit integer work.
__attribute__((target("avx512bw"))) inline __m512i chroma_words_512(const u8* c) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m256i doubled = _mm256_set_m128i(_mm_unpackhi_epi8(bytes, bytes), _mm_unpacklo_epi8(bytes, bytes));
    return _mm512_sub_epi16(_mm512_slli_epi16(_mm512_cvtepu8_epi16(doubled), 3), _mm512_set1_epi16(CHROMA_OFFSET));
}

__attribute__((target("avx512bw"))) i32 rows_to_555_avx512(const u8* luma0, const u8* luma1, const u8* cb,
                                                            const u8* cr, u16* out0, u16* out1, i32 width) {
    const __m512i luma_offset = _mm512_set1_epi16(LUMA_OFFSET);
    const __m512i luma_scale = _mm512_set1_epi16(LUMA_SCALE);
    const __m512i bias = _mm512_set1_epi16(CLAMP_BIAS);
    const __m512i top = _mm512_set1_epi16(0xF8);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i full = _mm512_set1_epi16(255);
    i32 x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m512i u = chroma_words_512(cb + x / 2);
        const __m512i v = chroma_words_512(cr + x / 2);
        const __m512i red = _mm512_add_epi16(_mm512_mulhi_epi16(v, _mm512_set1_epi16(V_TO_RED)), bias);
        const __m512i green = _mm512_add_epi16(
            _mm512_add_epi16(_mm512_mulhi_epi16(u, _mm512_set1_epi16(U_TO_GREEN)),
                             _mm512_mulhi_epi16(v, _mm512_set1_epi16(V_TO_GREEN))),
            bias);
        const __m512i blue = _mm512_mulhi_epi16(u, _mm512_set1_epi16(U_TO_BLUE));
        for (i32 row = 0; row < 2; ++row) {
            const u8* luma = row ? luma1 : luma0;
            if (!luma) break;
            const __m512i y = _mm512_mulhi_epi16(
                _mm512_sub_epi16(
                    _mm512_slli_epi16(
                        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + x))), 3),
                    luma_offset),
                luma_scale);
            const __m512i r = _mm512_and_si512(_mm512_subs_epu16(_mm512_adds_epi16(y, red), bias), top);
            const __m512i g = _mm512_and_si512(_mm512_subs_epu16(_mm512_adds_epi16(y, green), bias), top);
            const __m512i b = _mm512_min_epi16(_mm512_max_epi16(_mm512_adds_epi16(y, blue), zero), full);
            // The three parts or-ed together in one step.
            const __m512i words = _mm512_ternarylogic_epi32(_mm512_slli_epi16(r, 7), _mm512_slli_epi16(g, 2),
                                                            _mm512_srli_epi16(b, 3), 0xFE);
            _mm512_storeu_si512((row ? out1 : out0) + x, words);
        }
    }
    return x;
}

// The constants of the pairs pass, set once a call.
struct PairConstants {
    __m512i luma_offset, luma_scale, bias, zero, full, red_bits, red_green_bits;
};

// The 5:5:5 words of the pixels a multiply-add of the luma bytes with pick
// takes, one of each pair, under their chroma terms.
__attribute__((target("avx512bw"))) inline __m512i pair_words_512(const PairConstants& k, __m512i luma_bytes,
                                                                   __m512i pick, __m512i red, __m512i green,
                                                                   __m512i blue) {
    const __m512i y =
        _mm512_mulhi_epi16(_mm512_sub_epi16(_mm512_maddubs_epi16(luma_bytes, pick), k.luma_offset), k.luma_scale);
    const __m512i r = _mm512_subs_epu16(_mm512_adds_epi16(y, red), k.bias);
    const __m512i g = _mm512_subs_epu16(_mm512_adds_epi16(y, green), k.bias);
    const __m512i b = _mm512_min_epi16(_mm512_max_epi16(_mm512_adds_epi16(y, blue), k.zero), k.full);
    // Red's top five bits stay where its shift puts them, green's bits fill
    // in below; of those only green's top five stay, and blue's go under
    // them.
    const __m512i red_green =
        _mm512_ternarylogic_epi32(_mm512_slli_epi16(r, 7), _mm512_slli_epi16(g, 2), k.red_bits, 0xE4);
    return _mm512_ternarylogic_epi32(red_green, _mm512_srli_epi16(b, 3), k.red_green_bits, 0xEC);
}

// The chroma of sixty-four pixels: thirty-two bytes as words, times eight,
// less the offset.
__attribute__((target("avx512bw"))) inline __m512i chroma_words_64(const u8* c, __m512i chroma_offset) {
    return _mm512_sub_epi16(
        _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c))), 3),
        chroma_offset);
}

// Sixty-four pixels a step, without doubling the chroma: the two pixels a
// chroma sample covers are taken apart, the even ones in one register and the
// odd ones in another, both lined up with the chroma samples as they lie. A
// multiply-add of the luma bytes with 8 and 0 (or 0 and 8) picks a pixel of
// each pair and scales it in one step. The even and odd words are woven back
// together as they are stored.
__attribute__((target("avx512bw"))) i32 rows_to_555_avx512_pairs(const u8* luma0, const u8* luma1, const u8* cb,
                                                                  const u8* cr, u16* out0, u16* out1, i32 width) {
    const PairConstants k{_mm512_set1_epi16(LUMA_OFFSET), _mm512_set1_epi16(LUMA_SCALE),
                          _mm512_set1_epi16(CLAMP_BIAS),  _mm512_setzero_si512(),
                          _mm512_set1_epi16(255),         _mm512_set1_epi16(0x7C00),
                          _mm512_set1_epi16(0x7FE0)};
    const __m512i chroma_offset = _mm512_set1_epi16(CHROMA_OFFSET);
    const __m512i v_to_red = _mm512_set1_epi16(V_TO_RED), u_to_green = _mm512_set1_epi16(U_TO_GREEN),
                  v_to_green = _mm512_set1_epi16(V_TO_GREEN), u_to_blue = _mm512_set1_epi16(U_TO_BLUE);
    const __m512i even_by_8 = _mm512_set1_epi16(8);
    const __m512i odd_by_8 = _mm512_set1_epi16(8 << 8);
    // Which of the even (0..31) or odd (32..63) words each output word is.
    alignas(64) static constexpr u16 weave[2][32] = {
        {0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39, 8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47},
        {16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55,
         24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63}};
    const __m512i weave_low = _mm512_load_si512(weave[0]);
    const __m512i weave_high = _mm512_load_si512(weave[1]);
    auto row_words = [&](const u8* luma, __m512i red, __m512i green, __m512i blue, u16* out)
                         __attribute__((target("avx512bw"))) {
        const __m512i bytes = _mm512_loadu_si512(luma);
        const __m512i even = pair_words_512(k, bytes, even_by_8, red, green, blue);
        const __m512i odd = pair_words_512(k, bytes, odd_by_8, red, green, blue);
        _mm512_storeu_si512(out, _mm512_permutex2var_epi16(even, weave_low, odd));
        _mm512_storeu_si512(out + 32, _mm512_permutex2var_epi16(even, weave_high, odd));
    };
    i32 x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m512i u = chroma_words_64(cb + x / 2, chroma_offset);
        const __m512i v = chroma_words_64(cr + x / 2, chroma_offset);
        const __m512i red = _mm512_add_epi16(_mm512_mulhi_epi16(v, v_to_red), k.bias);
        const __m512i green =
            _mm512_add_epi16(_mm512_add_epi16(_mm512_mulhi_epi16(u, u_to_green), _mm512_mulhi_epi16(v, v_to_green)), k.bias);
        const __m512i blue = _mm512_mulhi_epi16(u, u_to_blue);
        row_words(luma0 + x, red, green, blue, out0 + x);
        if (luma1) row_words(luma1 + x, red, green, blue, out1 + x);
    }
    return x;
}

// The same sixty-four pixels a step with the processor's byte shuffles and
// bit-matrix multiply, where it has them. Each channel's sum with the luma
// is cut to a byte by the saturating pack, which is the clamp to 0..255;
// the top five bits of the three channels are then moved into the two bytes
// of each word by a bit-matrix multiply of each channel's bytes, and one
// two-register byte shuffle puts the pixels back in order as it joins the
// bytes into words.
namespace bytes {
// A bit matrix for the per-byte multiply taking bit from of each byte to bit
// to, for count bits in a row.
constexpr u64 moving(i32 from, i32 to, i32 count) {
    u64 m = 0;
    for (i32 k = 0; k < count; ++k) m |= u64{1} << (8 * (7 - (to + k)) + from + k);
    return m;
}
// The word is red's top five bits in 10..14, green's in 5..9 and blue's in
// 0..4: the high byte holds red's (bits 2..6) and green's top two (0..1), the
// low byte green's other three (5..7) and blue's (0..4).
constexpr u64 RED_HIGH = moving(3, 2, 5);
constexpr u64 GREEN_HIGH = moving(6, 0, 2);
constexpr u64 GREEN_LOW = moving(3, 5, 3);
constexpr u64 BLUE_LOW = moving(3, 0, 5);

// Where the pack leaves pixel p of a step: each 16-byte lane holds its
// eight even pixels, then its eight odd ones.
constexpr i32 packed_at(i32 p) { return p / 16 * 16 + (p % 2) * 8 + p % 16 / 2; }

// The shuffle of the words of pixels 32 x half onwards: low byte from the
// first register (the low bytes), high byte from the second.
struct Weave {
    alignas(64) u8 index[2][64];
};
constexpr Weave make_weave() {
    Weave w{};
    for (i32 half = 0; half < 2; ++half)
        for (i32 q = 0; q < 32; ++q) {
            w.index[half][2 * q] = static_cast<u8>(packed_at(32 * half + q));
            w.index[half][2 * q + 1] = static_cast<u8>(64 + packed_at(32 * half + q));
        }
    return w;
}
alignas(64) constexpr Weave WEAVE = make_weave();
}  // namespace bytes

#define MPEG_BYTES_TARGET __attribute__((target("avx512bw,avx512vbmi,gfni")))

MPEG_BYTES_TARGET i32 rows_to_555_avx512_bytes(const u8* luma0, const u8* luma1, const u8* cb, const u8* cr,
                                               u16* out0, u16* out1, i32 width) {
    const __m512i luma_offset = _mm512_set1_epi16(LUMA_OFFSET), luma_scale = _mm512_set1_epi16(LUMA_SCALE);
    const __m512i chroma_offset = _mm512_set1_epi16(CHROMA_OFFSET);
    const __m512i v_to_red = _mm512_set1_epi16(V_TO_RED), u_to_green = _mm512_set1_epi16(U_TO_GREEN),
                  v_to_green = _mm512_set1_epi16(V_TO_GREEN), u_to_blue = _mm512_set1_epi16(U_TO_BLUE);
    const __m512i even_by_8 = _mm512_set1_epi16(8), odd_by_8 = _mm512_set1_epi16(8 << 8);
    const __m512i red_high = _mm512_set1_epi64(static_cast<long long>(bytes::RED_HIGH));
    const __m512i green_both = _mm512_set1_epi64(static_cast<long long>(bytes::GREEN_HIGH | bytes::GREEN_LOW));
    const __m512i green_high_bits = _mm512_set1_epi8(0x03), green_low_bits = _mm512_set1_epi8(static_cast<char>(0xE0));
    const __m512i blue_low = _mm512_set1_epi64(static_cast<long long>(bytes::BLUE_LOW));
    const __m512i weave_first = _mm512_load_si512(bytes::WEAVE.index[0]);
    const __m512i weave_second = _mm512_load_si512(bytes::WEAVE.index[1]);
    auto row_words = [&](const u8* luma, __m512i red, __m512i green, __m512i blue, u16* out) MPEG_BYTES_TARGET {
        const __m512i l = _mm512_loadu_si512(luma);
        const __m512i even =
            _mm512_mulhi_epi16(_mm512_sub_epi16(_mm512_maddubs_epi16(l, even_by_8), luma_offset), luma_scale);
        const __m512i odd =
            _mm512_mulhi_epi16(_mm512_sub_epi16(_mm512_maddubs_epi16(l, odd_by_8), luma_offset), luma_scale);
        const __m512i r = _mm512_packus_epi16(_mm512_add_epi16(even, red), _mm512_add_epi16(odd, red));
        const __m512i g = _mm512_packus_epi16(_mm512_add_epi16(even, green), _mm512_add_epi16(odd, green));
        const __m512i b = _mm512_packus_epi16(_mm512_add_epi16(even, blue), _mm512_add_epi16(odd, blue));
        // Green's parts of both bytes come from one multiply, in bit places
        // apart; each byte takes its own under a mask.
        const __m512i green_parts = _mm512_gf2p8affine_epi64_epi8(g, green_both, 0);
        const __m512i high = _mm512_ternarylogic_epi64(_mm512_gf2p8affine_epi64_epi8(r, red_high, 0), green_parts,
                                                       green_high_bits, 0xF8);
        const __m512i low = _mm512_ternarylogic_epi64(_mm512_gf2p8affine_epi64_epi8(b, blue_low, 0), green_parts,
                                                      green_low_bits, 0xF8);
        _mm512_storeu_si512(out, _mm512_permutex2var_epi8(low, weave_first, high));
        _mm512_storeu_si512(out + 32, _mm512_permutex2var_epi8(low, weave_second, high));
    };
    i32 x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m512i u = chroma_words_64(cb + x / 2, chroma_offset);
        const __m512i v = chroma_words_64(cr + x / 2, chroma_offset);
        const __m512i red = _mm512_mulhi_epi16(v, v_to_red);
        const __m512i green = _mm512_add_epi16(_mm512_mulhi_epi16(u, u_to_green), _mm512_mulhi_epi16(v, v_to_green));
        const __m512i blue = _mm512_mulhi_epi16(u, u_to_blue);
        row_words(luma0 + x, red, green, blue, out0 + x);
        if (luma1) row_words(luma1 + x, red, green, blue, out1 + x);
    }
    return x;
}
#undef MPEG_BYTES_TARGET
#endif

// Two rows that share a chroma row (the second may be null), the first
// `width` pixels of each.
void rows_to_555(const u8* luma0, const u8* luma1, const u8* cb, const u8* cr, u16* out0, u16* out1, i32 width) {
    i32 done = 0;
#if defined(__x86_64__)
    const i32 kernel = mpeg_kernel_limit < mpeg_widest_kernel() ? mpeg_kernel_limit : mpeg_widest_kernel();
    if (kernel >= MPEG_KERNEL_AVX512) {
        done = kernel >= MPEG_KERNEL_AVX512_BYTES ? rows_to_555_avx512_bytes(luma0, luma1, cb, cr, out0, out1, width)
                                                  : rows_to_555_avx512_pairs(luma0, luma1, cb, cr, out0, out1, width);
        // A step of thirty-two left over (done is even, so the chroma stays
        // aligned with the luma).
        if (width - done >= 32)
            done += rows_to_555_avx512(luma0 + done, luma1 ? luma1 + done : nullptr, cb + done / 2, cr + done / 2,
                                       out0 + done, luma1 ? out1 + done : nullptr, width - done);
    }
    // Whole steps of sixteen left over.
    if (kernel >= MPEG_KERNEL_AVX2 && width - done >= 16)
        done += rows_to_555_avx2(luma0 + done, luma1 ? luma1 + done : nullptr, cb + done / 2, cr + done / 2,
                                 out0 + done, luma1 ? out1 + done : nullptr, width - done);
#endif
    row_to_555(luma0, cb, cr, out0, done, width);
    if (luma1) row_to_555(luma1, cb, cr, out1, done, width);
}
}  // namespace direct

// libswscale picks its conversion code by processor, and takes frames of an
// odd height another way: the direct pass stands in for it only where it
// gives the same words. Whether it does here is tried once, on a picture of
// every luma value under a spread of chroma pairs.
bool swscale_matches_direct() {
    static const bool matches = [] {
        constexpr i32 W = 256, H = 16;
        std::vector<u8> luma(W * H), cb(W / 2 * H / 2), cr(W / 2 * H / 2);
        for (i32 i = 0; i < W * H; ++i) luma[static_cast<std::size_t>(i)] = static_cast<u8>(i * 37 + i / W);
        for (i32 i = 0; i < W / 2 * H / 2; ++i) {
            cb[static_cast<std::size_t>(i)] = static_cast<u8>(i * 11);
            cr[static_cast<std::size_t>(i)] = static_cast<u8>(i * 29 + 7);
        }
        SwsContext* scaler = sws_getContext(W, H, AV_PIX_FMT_YUV420P, W, H, AV_PIX_FMT_RGB0, SWS_BICUBIC, nullptr,
                                            nullptr, nullptr);
        if (!scaler) return false;
        std::vector<u32> full(W * H);
        const u8* const planes[3] = {luma.data(), cb.data(), cr.data()};
        const i32 strides[3] = {W, W / 2, W / 2};
        const int scaler_strides[4] = {W, W / 2, W / 2, 0};
        u8* to[4] = {reinterpret_cast<u8*>(full.data()), nullptr, nullptr, nullptr};
        const int to_strides[4] = {W * 4, 0, 0, 0};
        const bool converted = sws_scale(scaler, planes, scaler_strides, 0, H, to, to_strides) == H;
        sws_freeContext(scaler);
        if (!converted) return false;
        std::vector<u16> expected(W * H), got(W * H);
        mpeg_pixels_to_555(full.data(), expected.data(), W * H);
        mpeg_yuv420_to_555(planes, strides, W, H, got.data(), W);
        return got == expected;
    }();
    return matches;
}

// The decoded frame straight into a 5:5:5 picture of the header's size,
// fitted as convert_in_bands fits it.
void convert_direct_555(const AVFrame* f, u16* out) {
    const i32 w = decoder.info.width, h = decoder.info.height;
    const i32 cw = f->width < w ? f->width : w;
    const i32 ch = f->height < h ? f->height : h;
    const u8* const planes[3] = {f->data[0], f->data[1], f->data[2]};
    const i32 strides[3] = {f->linesize[0], f->linesize[1], f->linesize[2]};
    mpeg_yuv420_to_555(planes, strides, cw, ch, out, w);
    for (i32 y = 0; y < ch; ++y) {
        u16* row = out + static_cast<std::size_t>(y) * w;
        for (i32 x = cw; x < w; ++x) row[x] = row[cw - 1];
    }
    for (i32 y = ch; y < h; ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * w, out + static_cast<std::size_t>(ch - 1) * w,
                    static_cast<std::size_t>(w) * sizeof(u16));
}

bool convert_frame_555(u16* out) {
    const AVFrame* f = decoder.frame;
    if (f->width <= 0 || f->height <= 0) return false;
    if (f->format == AV_PIX_FMT_YUV420P && f->height % 2 == 0 && swscale_matches_direct()) {
        convert_direct_555(f, out);
        return true;
    }
    return prepare_scaler(f) && convert_in_bands(f, out);
}

// Decodes up to the next picture and converts it; a picture that cannot be
// converted is passed over. False at the end of the stream.
template <typename Convert>
bool next_picture(Convert convert) {
    if (!stream_open()) return false;
    for (;;) {
        const int r = avcodec_receive_frame(decoder.context, decoder.frame);
        if (r == 0) {
            const bool ok = convert();
            av_frame_unref(decoder.frame);
            if (ok) return true;
            continue;
        }
        if (r != AVERROR(EAGAIN) || !feed()) return false;
    }
}

void pixels_to_555(const u32* source, u16* destination, i64 count) {
    for (i64 i = 0; i < count; ++i) {
        const u32 p = source[i];
        destination[i] = static_cast<u16>(((p & 0xF8) << 7) | ((p >> 6) & 0x3E0) | ((p >> 19) & 0x1F));
    }
}

#if defined(__x86_64__)
// The same rule sixteen pixels at a time. It works on 8 x the word, where
// each channel's top five bits can stay as the byte masks leave them: red
// (bits 3..7) times 1024 and blue (bits 19..23, the upper half's 3..7) times
// 1 in one multiply-add of the 16-bit halves, green (bits 11..15) shifted
// down by 3; the sum, shifted down by 3, is the word.
__attribute__((target("avx2"))) void pixels_to_555_avx2(const u32* source, u16* destination, i64 count) {
    const __m256i red_blue = _mm256_set1_epi32(0x00F800F8);
    const __m256i green = _mm256_set1_epi32(0x0000F800);
    const __m256i weights = _mm256_set1_epi32(0x00010400);  // red x 1024, blue x 1
    i64 i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i half[2];
        for (int k = 0; k < 2; ++k) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 8 * k));
            const __m256i rb = _mm256_madd_epi16(_mm256_and_si256(p, red_blue), weights);
            const __m256i g = _mm256_srli_epi32(_mm256_and_si256(p, green), 3);
            half[k] = _mm256_srli_epi32(_mm256_add_epi32(rb, g), 3);
        }
        // Packing works within 128-bit lanes: put the quarters back in order.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(half[0], half[1]), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), words);
    }
    pixels_to_555(source + i, destination + i, count - i);
}
#endif

}  // namespace

i32 mpeg_kernel_limit = MPEG_KERNEL_AVX512_BYTES;

i32 mpeg_widest_kernel() {
#if defined(__x86_64__)
    static const i32 widest = [] {
        if (!__builtin_cpu_supports("avx2")) return MPEG_KERNEL_PLAIN;
        if (!__builtin_cpu_supports("avx512bw")) return MPEG_KERNEL_AVX2;
        if (!__builtin_cpu_supports("avx512vbmi") || !__builtin_cpu_supports("gfni")) return MPEG_KERNEL_AVX512;
        return MPEG_KERNEL_AVX512_BYTES;
    }();
    return widest;
#else
    return MPEG_KERNEL_PLAIN;
#endif
}

void mpeg_pixels_to_555(const u32* source, u16* destination, i64 count) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return pixels_to_555_avx2(source, destination, count);
#endif
    pixels_to_555(source, destination, count);
}

void mpeg_yuv420_to_555(const u8* const planes[3], const i32 strides[3], i32 width, i32 height, u16* out,
                        i32 out_stride) {
    for (i32 y = 0; y < height; y += 2) {
        const u8* luma = planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0];
        const bool second = y + 1 < height;
        u16* row = out + static_cast<std::ptrdiff_t>(y) * out_stride;
        direct::rows_to_555(luma, second ? luma + strides[0] : nullptr,
                            planes[1] + static_cast<std::ptrdiff_t>(y / 2) * strides[1],
                            planes[2] + static_cast<std::ptrdiff_t>(y / 2) * strides[2], row,
                            second ? row + out_stride : nullptr, width);
    }
}

void mpeg_set_option(i32 option, i32 value) {
    if (option == MPEG_OPTION_DITHER) decoder.dither = value;
}

i32 mpeg_open(FILE* file, u32 length, VideoInfo* info) {
    if (!file || stream_open() || decoder.dither != MPEG_DITHER_FULL_COLOUR) return 0;
    // Damaged pictures are concealed, and the player has nothing to tell
    // anyone about them: keep the decoder's notes off the terminal.
    av_log_set_level(AV_LOG_FATAL);
    const long start = std::ftell(file);
    if (start < 0) return 0;
    decoder.file = file;
    decoder.start = start;
    decoder.length = length;
    if (!open_at_start(false)) {
        decoder.file = nullptr;
        return 0;
    }
    if (info) *info = decoder.info;
    return 1;
}

const u32* mpeg_next_picture() { return next_picture(convert_frame) ? decoder.picture.data() : nullptr; }

i32 mpeg_next_picture_555(u16* pixels) {
    return next_picture([pixels] { return convert_frame_555(pixels); }) ? 1 : 0;
}

i32 mpeg_rewind() {
    if (!decoder.file) return 0;
    FILE* file = decoder.file;
    free_codec();
    decoder.file = file;
    if (open_at_start(true)) return 1;
    decoder.file = nullptr;
    return 0;
}

void mpeg_close() {
    free_codec();
    decoder.file = nullptr;
    decoder.picture = std::vector<u32>();
    decoder.rows = std::vector<u32>();
}
