// Menu video cost: a 640x480 MPEG-1 stream (made here by libavcodec's
// encoder, with B-frames) played through our decoder into 5:5:5 pictures as
// the player takes them, against bare libavcodec decoding of the same bytes
// with its parser, in the same run. A second reference adds libswscale's
// conversion of every decoded frame to full colour, the way the pictures
// were once made before being cut to 5:5:5. All start a fresh decoder each
// pass, as a rewind does.
//
// Counters, wall time and CPU time (the machine is shared): ours_fps,
// libavcodec_fps; ours_speed_vs_libavcodec (and _cpu): the bare decoder's
// time over ours, to be 0.9 or more; with_swscale_speed_vs_libavcodec (and _cpu):
// the same for decoding plus swscale's conversion; libavcodec_cpu_ms,
// swscale_cpu_ms: CPU ms a picture spent decoding and converting in
// swscale; ours_over_libavcodec_cpu_ms: what we add to decoding, a picture.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "media/mpeg_decoder.h"
#include "media/video.h"

namespace {

constexpr i32 WIDTH = 640, HEIGHT = 480, FRAMES = 48;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(1);
}

// Moving gradients and a sliding block: enough motion for real P- and
// B-frame work.
std::vector<u8> make_stream() {
    av_log_set_level(AV_LOG_ERROR);  // the encoder's notes on clipped coefficients are no news
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) fail("libavcodec has no MPEG-1 encoder");
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = WIDTH;
    ctx->height = HEIGHT;
    ctx->time_base = AVRational{1, 24};
    ctx->framerate = AVRational{24, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->gop_size = 12;
    ctx->max_b_frames = 2;
    ctx->bit_rate = 2000000;
    if (avcodec_open2(ctx, codec, nullptr) < 0) fail("cannot open the encoder");
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = WIDTH;
    frame->height = HEIGHT;
    if (av_frame_get_buffer(frame, 0) < 0) fail("frame buffer");
    AVPacket* packet = av_packet_alloc();
    std::vector<u8> out;
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (i32 f = 0; f < FRAMES; ++f) {
        av_frame_make_writable(frame);
        for (i32 y = 0; y < HEIGHT; ++y)
            for (i32 x = 0; x < WIDTH; ++x) {
                const bool block = x >= f * 8 && x < f * 8 + 96 && y >= 160 && y < 288;
                frame->data[0][y * frame->linesize[0] + x] =
                    block ? 235 : static_cast<u8>(16 + ((x + 2 * f) ^ (y - f)) % 200);
            }
        for (i32 y = 0; y < HEIGHT / 2; ++y)
            for (i32 x = 0; x < WIDTH / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = static_cast<u8>(128 + 60 * std::sin((x + f) * 0.05));
                frame->data[2][y * frame->linesize[2] + x] = static_cast<u8>(128 + 60 * std::cos((y - f) * 0.04));
            }
        frame->pts = f;
        if (avcodec_send_frame(ctx, frame) < 0) fail("send_frame");
        drain();
    }
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

// Full colour of each decoded frame, the call our decoder makes of swscale.
struct FullColour {
    SwsContext* scaler = nullptr;
    std::vector<u32> picture;
    void operator()(const AVFrame* f) {
        scaler = sws_getCachedContext(scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                      f->height, AV_PIX_FMT_RGB0, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler) fail("no colour converter");
        picture.resize(static_cast<std::size_t>(f->width) * f->height);
        u8* planes[4] = {reinterpret_cast<u8*>(picture.data()), nullptr, nullptr, nullptr};
        int strides[4] = {f->width * 4, 0, 0, 0};
        sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides);
        benchmark::DoNotOptimize(picture.data());
    }
    ~FullColour() { sws_freeContext(scaler); }
};

void no_conversion(const AVFrame*) {}

// Parser and decoder straight over the bytes in memory (the parser wants
// zeroed padding after them); pictures counted and handed to convert.
template <typename Convert>
i32 bare_decode(const std::vector<u8>& padded, int size, Convert&& convert) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, codec, nullptr) < 0) fail("cannot open the decoder");
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_MPEG1VIDEO);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    i32 pictures = 0;
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++pictures;
            convert(frame);
            benchmark::DoNotOptimize(frame->data[0]);
            av_frame_unref(frame);
        }
    };
    const u8* at = padded.data();
    int left = size;
    while (left > 0) {
        u8* out = nullptr;
        int out_size = 0;
        const int used = av_parser_parse2(parser, ctx, &out, &out_size, at, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        at += used;
        left -= used;
        if (out_size > 0) {
            packet->data = out;
            packet->size = out_size;
            avcodec_send_packet(ctx, packet);
            receive();
        }
    }
    u8* out = nullptr;
    int out_size = 0;
    av_parser_parse2(parser, ctx, &out, &out_size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (out_size > 0) {
        packet->data = out;
        packet->size = out_size;
        avcodec_send_packet(ctx, packet);
        receive();
    }
    avcodec_send_packet(ctx, nullptr);
    receive();
    packet->data = nullptr;
    packet->size = 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_parser_close(parser);
    avcodec_free_context(&ctx);
    return pictures;
}

void BM_Mpeg640x480OursVsLibavcodec(benchmark::State& state) {
    const std::vector<u8> stream = make_stream();
    // Bare decoding reads memory; ours reads a file, as the player does.
    std::vector<u8> padded(stream);
    padded.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    FILE* file = std::tmpfile();
    if (!file || std::fwrite(stream.data(), 1, stream.size(), file) != stream.size()) fail("temporary file");
    std::rewind(file);
    mpeg_set_option(MPEG_OPTION_DITHER, MPEG_DITHER_FULL_COLOUR);
    VideoInfo info{};
    if (!mpeg_open(file, static_cast<u32>(stream.size()), &info)) fail("our decoder refused the stream");
    std::vector<u16> image(static_cast<std::size_t>(info.width) * info.height);

    // Wall and CPU time of each contender, summed over the iterations.
    struct Spent {
        f64 wall = 0.0, cpu = 0.0;
        i64 pictures = 0;
    };
    Spent ours, theirs, with_swscale;
    FullColour full_colour;
    using clock = std::chrono::steady_clock;
    auto timed = [](Spent* spent, auto&& run) {
        const auto w0 = clock::now();
        const std::clock_t c0 = std::clock();
        spent->pictures += run();
        spent->cpu += static_cast<f64>(std::clock() - c0) / CLOCKS_PER_SEC;
        spent->wall += std::chrono::duration<f64>(clock::now() - w0).count();
    };
    const int size = static_cast<int>(stream.size());
    for (auto _ : state) {
        timed(&ours, [&] {
            if (!mpeg_rewind()) fail("rewind");
            i64 n = 0;
            while (mpeg_next_picture_555(image.data())) ++n;
            benchmark::DoNotOptimize(image.data());
            return n;
        });
        timed(&theirs, [&] { return bare_decode(padded, size, no_conversion); });
        timed(&with_swscale, [&] { return bare_decode(padded, size, full_colour); });
    }
    mpeg_close();
    std::fclose(file);
    const i64 want = static_cast<i64>(FRAMES) * state.iterations();
    if (ours.pictures != want || theirs.pictures != want || with_swscale.pictures != want)
        fail("the decoders gave different picture counts");
    state.counters["ours_fps"] = static_cast<f64>(ours.pictures) / ours.wall;
    state.counters["libavcodec_fps"] = static_cast<f64>(theirs.pictures) / theirs.wall;
    state.counters["ours_speed_vs_libavcodec"] = theirs.wall / ours.wall;
    state.counters["ours_speed_vs_libavcodec_cpu"] = theirs.cpu / ours.cpu;
    state.counters["with_swscale_speed_vs_libavcodec"] = theirs.wall / with_swscale.wall;
    state.counters["with_swscale_speed_vs_libavcodec_cpu"] = theirs.cpu / with_swscale.cpu;
    // Where the time goes, CPU ms a picture: decoding, and on top of it
    // swscale's share and ours.
    state.counters["libavcodec_cpu_ms"] = 1000.0 * theirs.cpu / static_cast<f64>(want);
    state.counters["swscale_cpu_ms"] = 1000.0 * (with_swscale.cpu - theirs.cpu) / static_cast<f64>(want);
    state.counters["ours_over_libavcodec_cpu_ms"] = 1000.0 * (ours.cpu - theirs.cpu) / static_cast<f64>(want);
}
BENCHMARK(BM_Mpeg640x480OursVsLibavcodec)->Unit(benchmark::kMillisecond);

}  // namespace
