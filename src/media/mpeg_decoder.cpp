// MPEG-1 video through FFmpeg: libavcodec's parser cuts the elementary
// stream into pictures, its mpeg1video decoder decodes them, and libswscale
// turns each into packed R, G, B, 0 bytes. The decoder's buffers are its own
// (they are not tracked blocks): only this file knows they exist.
#include "media/mpeg_decoder.h"

#include <cstring>
#include <vector>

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
    std::vector<u32> converted;  // a decoded picture whose size differs from the header's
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
    if (!rewinding) decoder.picture.assign(static_cast<std::size_t>(decoder.info.width) * decoder.info.height, 0);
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

// The decoded frame into the picture. A frame whose size differs from the
// header's (a later sequence header may change it) fills what overlaps; the
// rest repeats the last column and row, as do the macroblock-padding columns
// and rows of a size that is not whole macroblocks.
bool convert_frame() {
    const AVFrame* f = decoder.frame;
    const i32 fw = f->width, fh = f->height;
    if (fw <= 0 || fh <= 0) return false;
    decoder.scaler = sws_getCachedContext(decoder.scaler, fw, fh, static_cast<AVPixelFormat>(f->format), fw, fh,
                                          AV_PIX_FMT_RGB0, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!decoder.scaler) return false;

    const i32 w = decoder.info.width, h = decoder.info.height;
    u32* out = decoder.picture.data();
    // The opened width is whole macroblocks, so its rows are aligned already.
    static_assert(16 % ROW_ALIGN_PIXELS == 0);
    if (fw == w && fh == h) {
        u8* planes[4] = {reinterpret_cast<u8*>(out), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        return sws_scale(decoder.scaler, f->data, f->linesize, 0, fh, planes, strides) == fh;
    }
    const i32 stride = aligned_row(fw);
    decoder.converted.resize(static_cast<std::size_t>(stride) * fh);
    u8* planes[4] = {reinterpret_cast<u8*>(decoder.converted.data()), nullptr, nullptr, nullptr};
    int strides[4] = {stride * 4, 0, 0, 0};
    if (sws_scale(decoder.scaler, f->data, f->linesize, 0, fh, planes, strides) != fh) return false;
    const i32 cw = fw < w ? fw : w;
    const i32 ch = fh < h ? fh : h;
    for (i32 y = 0; y < ch; ++y) {
        u32* row = out + static_cast<std::size_t>(y) * w;
        std::memcpy(row, decoder.converted.data() + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(cw) * 4);
        for (i32 x = cw; x < w; ++x) row[x] = row[cw - 1];
    }
    for (i32 y = ch; y < h; ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * w, out + static_cast<std::size_t>(ch - 1) * w,
                    static_cast<std::size_t>(w) * 4);
    return true;
}

}  // namespace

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

const u32* mpeg_next_picture() {
    if (!stream_open()) return nullptr;
    for (;;) {
        const int r = avcodec_receive_frame(decoder.context, decoder.frame);
        if (r == 0) {
            const bool ok = convert_frame();
            av_frame_unref(decoder.frame);
            // A picture that cannot be converted is passed over.
            if (ok) return decoder.picture.data();
            continue;
        }
        if (r != AVERROR(EAGAIN) || !feed()) return nullptr;
    }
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
    decoder.converted = std::vector<u32>();
}
