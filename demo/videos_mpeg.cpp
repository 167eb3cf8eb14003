// The demo's MPEG-1 menu video: three seconds of a column of vehicles
// crossing a dusk landscape under a turning searchlight, with a drum-and-drone
// soundtrack. The pictures are drawn here and encoded by libavcodec's MPEG-1
// encoder (with B-frames, as real menu videos have) into a bare video
// stream; the soundtrack goes through our own sound file converter.
#include <cmath>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "demo.h"
#include "demo_files.h"

namespace {

constexpr i32 WIDTH = 192, HEIGHT = 144, FRAMES = 72, RATE = 24;
constexpr u32 SOUND_RATE = 22050;
constexpr f64 TAU = 6.283185307179586;

struct Rgb {
    u8 r, g, b;
};

struct Canvas {
    std::vector<u8> rgb = std::vector<u8>(static_cast<std::size_t>(WIDTH) * HEIGHT * 3);
    void put(i32 x, i32 y, Rgb c) {
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return;
        u8* p = &rgb[(static_cast<std::size_t>(y) * WIDTH + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void fill(i32 x, i32 y, i32 w, i32 h, Rgb c) {
        for (i32 j = y; j < y + h; ++j)
            for (i32 i = x; i < x + w; ++i) put(i, j, c);
    }
};

u8 mix(f64 a, f64 b, f64 t) { return static_cast<u8>(std::lround(a + (b - a) * t)); }

// Ridge height of the far hills at column x.
i32 ridge(i32 x) { return 88 + static_cast<i32>(6.0 * std::sin(x * 0.05) + 3.0 * std::sin(x * 0.13 + 1.0)); }

void draw_vehicle(Canvas* c, i32 x, i32 ground) {
    const Rgb hull{34, 40, 28}, track{18, 18, 16}, turret{44, 52, 36};
    c->fill(x, ground - 9, 26, 6, hull);
    c->fill(x + 2, ground - 3, 22, 3, track);
    c->fill(x + 8, ground - 14, 10, 5, turret);
    c->fill(x + 18, ground - 12, 12, 2, turret);  // the gun
}

void draw_frame(i32 frame, Canvas* c) {
    const f64 t = static_cast<f64>(frame) / FRAMES;
    for (i32 y = 0; y < HEIGHT; ++y)
        for (i32 x = 0; x < WIDTH; ++x) {
            Rgb p;
            if (y < ridge(x)) {
                // Dusk sky, light low down; the searchlight's beam turns
                // from left to right across it.
                const f64 s = static_cast<f64>(y) / 96.0;
                p = {mix(24, 170, s), mix(22, 96, s), mix(60, 70, s)};
                const f64 beam = -1.1 + 2.2 * t;  // angle from the vertical
                const f64 dx = x - 150.0, dy = 118.0 - y;
                const f64 off = std::fabs(std::atan2(dx, dy) - beam);
                if (off < 0.06) p = {mix(p.r, 250, 0.6), mix(p.g, 240, 0.6), mix(p.b, 200, 0.6)};
            } else if (y < 104) {
                p = {40, 46, 38};  // the far hills
            } else {
                const f64 s = static_cast<f64>(y - 104) / 40.0;
                p = {mix(58, 88, s), mix(62, 74, s), mix(36, 44, s)};  // the plain
            }
            c->put(x, y, p);
        }
    // Stars come out one by one.
    for (i32 i = 0; i < 12; ++i)
        if (frame >= i * 5) c->put((i * 67 + 13) % WIDTH, (i * 29 + 7) % 40, Rgb{230, 230, 210});
    // The column drives from left to right, each vehicle a little lower.
    for (i32 v = 0; v < 3; ++v) draw_vehicle(c, -40 + frame * 3 - v * 44, 122 + v * 6);
}

// Encodes every picture; false when the encoder is missing or refuses.
bool encode(std::vector<u8>* out) {
    av_log_set_level(AV_LOG_ERROR);  // the encoder's notes on clipped coefficients are no news
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return false;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = sws_getContext(WIDTH, HEIGHT, AV_PIX_FMT_RGB24, WIDTH, HEIGHT, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                     nullptr, nullptr, nullptr);
    bool ok = ctx && frame && packet && sws;
    if (ok) {
        ctx->width = WIDTH;
        ctx->height = HEIGHT;
        ctx->time_base = AVRational{1, RATE};
        ctx->framerate = AVRational{RATE, 1};
        ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        ctx->gop_size = 12;
        ctx->max_b_frames = 2;
        ctx->thread_count = 1;  // the same bytes on every run
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * 4;
        ok = avcodec_open2(ctx, codec, nullptr) >= 0;
    }
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = WIDTH;
        frame->height = HEIGHT;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            out->insert(out->end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    Canvas canvas;
    for (i32 f = 0; ok && f < FRAMES; ++f) {
        draw_frame(f, &canvas);
        ok = av_frame_make_writable(frame) >= 0;
        const u8* src[1] = {canvas.rgb.data()};
        const int stride[1] = {WIDTH * 3};
        if (ok) sws_scale(sws, src, stride, 0, HEIGHT, frame->data, frame->linesize);
        frame->pts = f;
        ok = ok && avcodec_send_frame(ctx, frame) >= 0;
        drain();
    }
    if (ok) {
        avcodec_send_frame(ctx, nullptr);
        drain();
        const u8 end_code[] = {0x00, 0x00, 0x01, 0xB7};
        out->insert(out->end(), std::begin(end_code), std::end(end_code));
    }
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok && !out->empty();
}

// A low drone with a drum beat twice a second.
std::vector<i16> soundtrack() {
    const u32 n = SOUND_RATE * FRAMES / RATE;
    std::vector<i16> samples(n);
    for (u32 i = 0; i < n; ++i) {
        const f64 t = static_cast<f64>(i) / SOUND_RATE;
        f64 s = 0.18 * std::sin(TAU * 55.0 * t) + 0.08 * std::sin(TAU * 82.5 * t);
        const f64 beat = std::fmod(t, 0.5);
        s += 0.6 * std::exp(-beat * 18.0) * std::sin(TAU * (90.0 - 40.0 * beat) * beat);
        samples[i] = static_cast<i16>(std::lround(std::fmax(-1.0, std::fmin(1.0, s)) * 28000.0));
    }
    return samples;
}

}  // namespace

int demo_write_mpeg_video(const std::string& root) {
    const std::string folder = demo_make_folder(root, "vids");
    std::vector<u8> stream;
    return !folder.empty() && encode(&stream) && demo_write_file(folder + "/column.MPG", stream) &&
           demo_write_sound_file(folder + "/column.vag", SOUND_RATE, soundtrack());
}
