// Sound costs: our ADPCM decoder against libavcodec's adpcm_ima_ssi decoder
// on the same data (wall and CPU time; ours to be twice as fast or more),
// and the mixer with every buffer the game can have playing at once (18
// channels, two buffers each) against real time.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/audio.h"
#include "media/adpcm.h"

namespace {

// A stream fill's worth of ADPCM per packet, as the stream rows decode it.
constexpr u32 CHUNK = 8192;
// 128 chunks of 8192 bytes make 1,048,576 bytes of codes. At two samples a byte that is 2,097,152
// samples, about 95 seconds of mono sound at 22050 Hz.
constexpr u32 CHUNKS = 128;

// Two sine tones with noise on top give the codec a signal that keeps changing. The tones peak at
// 18000 and the noise spans -4096 to 4095, so the sum stays inside an i16 and the cast never
// wraps. The seed is fixed, so each call yields the same input.
std::vector<u8> make_adpcm() {
    std::vector<i16> pcm(CHUNK * CHUNKS * 2);
    u32 noise = 1;
    for (size_t i = 0; i < pcm.size(); ++i) {
        noise = noise * 214013 + 2531011;
        const f64 tone = 12000 * std::sin(i * 0.031) + 6000 * std::sin(i * 0.0047);
        pcm[i] = static_cast<i16>(tone + static_cast<i32>((noise >> 16) & 0x1FFF) - 4096);
    }
    std::vector<u8> codes(pcm.size() / 2);
    // The encoder starts from its reset state because both decoders are reset before each pass;
    // the codes only make sense from a matching start.
    tool_adpcm_reset();
    tool_adpcm_encode(pcm.data(), codes.data(), static_cast<i32>(pcm.size()));
    return codes;
}

// Owns the context, the frame and the packets. The packets are filled once in the constructor, so
// their allocation and copying stay out of the timed passes. `codes` must hold at least CHUNKS *
// CHUNK bytes.
struct Lavc {
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    std::vector<AVPacket*> packets;

    explicit Lavc(const std::vector<u8>& codes) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_SSI);
        if (codec == nullptr) fail("libavcodec has no adpcm_ima_ssi decoder");
        ctx = avcodec_alloc_context3(codec);
        // Rate and channel layout are set before avcodec_open2, since the raw codes carry no
        // header to read them from.
        ctx->sample_rate = 22050;
        av_channel_layout_default(&ctx->ch_layout, 1);
        if (avcodec_open2(ctx, codec, nullptr) < 0) fail("cannot open adpcm_ima_ssi");
        frame = av_frame_alloc();
        for (u32 c = 0; c < CHUNKS; ++c) {
            AVPacket* p = av_packet_alloc();
            av_new_packet(p, CHUNK);
            std::memcpy(p->data, codes.data() + c * CHUNK, CHUNK);
            packets.push_back(p);
        }
    }
    ~Lavc() {
        for (AVPacket*& p : packets) av_packet_free(&p);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
    [[noreturn]] static void fail(const char* what) {
        std::fprintf(stderr, "bench: %s\n", what);
        std::exit(1);
    }
    // Decodes every packet; the decoder carries its state from the first.
    void decode(std::vector<i16>* out) {
        // Drops the predictor left by the previous pass; without this a second pass would start
        // from the end of the sound and give other samples.
        avcodec_flush_buffers(ctx);
        size_t at = 0;
        for (AVPacket* p : packets) {
            if (avcodec_send_packet(ctx, p) < 0) fail("send_packet");
            // Each packet is drained before the next is sent, as the decoder may refuse input
            // while frames wait. The packets stay ours and serve again in the next pass. `out`
            // must have room for every sample, as `at` is not checked against its size.
            while (avcodec_receive_frame(ctx, frame) == 0) {
                const size_t n = static_cast<size_t>(frame->nb_samples);
                std::memcpy(out->data() + at, frame->data[0], n * 2);
                at += n;
            }
        }
    }
};

void BM_AdpcmDecodeVsLibavcodec(benchmark::State& state) {
    const std::vector<u8> codes = make_adpcm();
    Lavc lavc(codes);
    std::vector<i16> ours(codes.size() * 2), theirs(codes.size() * 2);
    using clock = std::chrono::steady_clock;
    clock::duration ours_time{}, theirs_time{};
    std::clock_t ours_cpu = 0, theirs_cpu = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        const std::clock_t c0 = std::clock();
        snd_reset_decoder_state();
        // State carries over from chunk to chunk, so they must run in order after the single
        // reset. Each byte gives two samples: chunk 1 reads from byte 8192 and writes from sample
        // 16384.
        for (u32 c = 0; c < CHUNKS; ++c) snd_adpcm_decode_mono(codes.data() + c * CHUNK, CHUNK, ours.data() + c * CHUNK * 2);
        // One pair of readings both ends our share and starts libavcodec's, so the two run back to
        // back in each iteration under much the same machine conditions.
        const auto t1 = clock::now();
        const std::clock_t c1 = std::clock();
        lavc.decode(&theirs);
        const auto t2 = clock::now();
        const std::clock_t c2 = std::clock();
        ours_time += t1 - t0;
        theirs_time += t2 - t1;
        ours_cpu += c1 - c0;
        theirs_cpu += c2 - c1;
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(theirs.data());
    }
    // The speeds only count if the outputs match sample for sample; this checks the last pass and
    // ends the run on a difference.
    if (ours != theirs) Lavc::fail("decoders disagree");
    // Throughput is counted in compressed input bytes, not in decoded samples.
    const f64 bytes = static_cast<f64>(codes.size()) * state.iterations();
    const f64 ours_s = std::chrono::duration<f64>(ours_time).count();
    const f64 theirs_s = std::chrono::duration<f64>(theirs_time).count();
    state.counters["ours_MB/s"] = bytes / ours_s / 1e6;
    state.counters["libavcodec_MB/s"] = bytes / theirs_s / 1e6;
    // Their time over ours: 2.0 means our decoder needs half the time.
    state.counters["ours_speed_vs_libavcodec"] = theirs_s / ours_s;
    state.counters["ours_speed_vs_libavcodec_cpu"] = static_cast<f64>(theirs_cpu) / static_cast<f64>(ours_cpu);
}
BENCHMARK(BM_AdpcmDecodeVsLibavcodec)->Unit(benchmark::kMillisecond);

// One second of output at 44.1 kHz with 36 looping voices at the rates,
// pans and volumes effects and streams use.
void BM_Mix36VoicesOneSecond(benchmark::State& state) {
    constexpr u32 OUTPUT_RATE = 44100;
    constexpr i32 VOICES = 36;
    // The device is chosen before opening, and the SDL one is put back only after closing.
    host_audio_select_device(HOST_AUDIO_DEVICE_NULL, OUTPUT_RATE);
    host_audio_open();
    std::vector<i16> pcm(32768);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<i16>(8000 * std::sin(i * 0.05));
    for (i32 v = 0; v < VOICES; ++v) {
        HostAudioBuffer* b = nullptr;
        const u32 rate = (v % 3 == 0) ? 22050 : 11025;
        if (host_audio_create_buffer(static_cast<u32>(pcm.size() * 2), rate, &b) != HOST_AUDIO_OK) Lavc::fail("buffer");
        host_audio_write(b, 0, pcm.data(), static_cast<u32>(pcm.size() * 2));
        // Scales the rate by 900/1024 up to 1250/1024, so the voices differ in step: voice 0 gets
        // 22050 * 900 / 1024 = 19379, voice 35 gets 11025 * 1250 / 1024 = 13458.
        host_audio_set_frequency(b, rate * (900 + 10 * v) / 1024);
        // Spreads the pans within -10000 to 10000: voice 0 gets -10000, voice 32 gets 9744, and
        // voice 33 wraps round to -9640.
        host_audio_set_pan(b, (v * 617) % 20001 - 10000);
        // The minus applies before the remainder, which keeps its sign, so volumes run from 0 down
        // to no lower than -2999: voice 30 gets -2910, voice 31 gets -7.
        host_audio_set_volume(b, -(v * 97) % 3000);
        host_audio_play(b, 1);
    }
    // Two samples per output frame, while the mixer is asked for a count of frames.
    std::vector<i16> out(2 * OUTPUT_RATE);
    using clock = std::chrono::steady_clock;
    clock::duration spent{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        host_audio_mix(out.data(), OUTPUT_RATE);
        spent += clock::now() - t0;
        benchmark::DoNotOptimize(out.data());
    }
    // The reference is real time: one second of sound per iteration.
    const f64 per_second = std::chrono::duration<f64>(spent).count() / state.iterations();
    state.counters["share_of_real_time_%"] = per_second * 100;
    host_audio_close();
    host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
}
BENCHMARK(BM_Mix36VoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
