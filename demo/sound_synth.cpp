/*
 * Builds sound effects and radio calls from arithmetic alone and writes the effects out as wave or
 * VAG data. Generators produce a Wave of f64 samples at EFFECT_RATE, and the shaping functions
 * return their result, so calls nest as in explosion. Samples stay unclamped until to_pcm applies
 * the gain and makes them 16-bit. write_sound then encodes that wave image, while write_wave
 * stores it as it is. radio_call stands apart, returning 16-bit samples at VOICE_RATE.
 */
#include "sound_synth.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "media/vag_encode.h"
#include "media/wav_writer.h"

namespace demo_sound {

u32 samples_for(f64 seconds) { return static_cast<u32>(seconds * EFFECT_RATE); }

Wave chirp(f64 seconds, f64 f0, f64 f1, f64 square_mix) {
    Wave w(samples_for(seconds));
    f64 phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const f64 t = static_cast<f64>(i) / static_cast<f64>(w.size());
        // Adding up the phase step by step keeps the sine continuous while the frequency glides; t
        // runs from 0 to just under 1.
        phase += TAU * (f0 + (f1 - f0) * t) / EFFECT_RATE;
        const f64 s = std::sin(phase);
        w[i] = (1.0 - square_mix) * s + square_mix * (s >= 0 ? 0.6 : -0.6);
    }
    return w;
}

Wave tone(f64 seconds, f64 f, f64 square_mix) { return chirp(seconds, f, f, square_mix); }

Wave noise(f64 seconds, u32 seed, f64 brightness) {
    Wave w(samples_for(seconds));
    Noise n{seed};
    f64 y = 0.0;
    for (f64& s : w) {
        // A one-pole low-pass: brightness 1 passes the noise unchanged, and smaller values follow
        // it more slowly and sound duller.
        y += brightness * (n.next() - y);
        s = y;
    }
    return w;
}

Wave envelope(Wave w, f64 attack, f64 release) {
    const f64 a = attack * EFFECT_RATE;
    const f64 r = release * EFFECT_RATE;
    const f64 n = static_cast<f64>(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        const f64 t = static_cast<f64>(i);
        f64 g = 1.0;
        if (a > 0 && t < a) g = t / a;
        // Where attack and release overlap the lower gain wins. The last sample gets 1/r, not
        // quite zero.
        if (r > 0 && n - t < r) g = std::fmin(g, (n - t) / r);
        w[i] *= g;
    }
    return w;
}

Wave decay(Wave w, f64 seconds) {
    // The level falls to 1/e, about 37%, after the given seconds.
    for (size_t i = 0; i < w.size(); ++i) w[i] *= std::exp(-static_cast<f64>(i) / (seconds * EFFECT_RATE));
    return w;
}

// The result is as long as the longer input, and the sum may pass 1.0.
Wave mix(const Wave& a, const Wave& b, f64 gain_b) {
    Wave out(a.size() > b.size() ? a.size() : b.size(), 0.0);
    for (size_t i = 0; i < a.size(); ++i) out[i] += a[i];
    for (size_t i = 0; i < b.size(); ++i) out[i] += gain_b * b[i];
    return out;
}

Wave then(Wave a, const Wave& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Wave pulse(Wave w, f64 rate_hz, f64 depth) {
    // The gain starts at its lowest, 1 - depth, and swings up to 1: depth 0.4 moves between 0.6
    // and 1.
    for (size_t i = 0; i < w.size(); ++i)
        w[i] *= 1.0 - depth * 0.5 * (1.0 + std::cos(TAU * rate_hz * static_cast<f64>(i) / EFFECT_RATE));
    return w;
}

Wave explosion(f64 seconds, u32 seed, f64 brightness) {
    // With a quarter of the length as decay time, the tail ends near e^-4, about 2%.
    return decay(mix(noise(seconds, seed, brightness), chirp(seconds, 90, 35), 0.6), seconds / 4);
}

namespace {

i16 to_pcm(f64 s, f64 gain) {
    const f64 v = std::round(s * gain * 32767.0);
    // Clamp before the cast, as converting an out-of-range f64 to i16 is undefined.
    return static_cast<i16>(v > 32767.0 ? 32767.0 : (v < -32768.0 ? -32768.0 : v));
}

// One side, or two interleaved (left first), as a 16-bit PCM wave.
std::vector<u8> wave_file(u32 rate, const Wave& left, const Wave* right, f64 gain) {
    std::vector<i16> pcm;
    pcm.reserve(left.size() * (right ? 2 : 1));
    for (size_t i = 0; i < left.size(); ++i) {
        pcm.push_back(to_pcm(left[i], gain));
        // The left side sets the length: a shorter right is padded with silence, a longer one cut.
        if (right) pcm.push_back(to_pcm(i < right->size() ? (*right)[i] : 0.0, gain));
    }
    return tool_make_wav(right ? 2 : 1, rate, pcm);
}

// "data\sounds\x.vag" under the root.
std::filesystem::path data_path(const std::string& root, const std::string& game_name) {
    std::string name = game_name;
    for (char& c : name)
        if (c == '\\') c = '/';
    return std::filesystem::path(root) / name;
}

bool write_file(const std::filesystem::path& path, const std::vector<u8>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace

bool write_sound(const std::string& root, const std::string& game_name, u32 rate, const Wave& left, const Wave* right,
                 f64 gain) {
    const std::vector<u8> wav = wave_file(rate, left, right, gain);
    std::vector<u8> vag;
    if (!tool_encode_wav_image(wav.data(), static_cast<u32>(wav.size()), &vag)) return false;
    return write_file(data_path(root, game_name), vag);
}

bool write_wave(const std::string& root, const std::string& game_name, u32 rate, const Wave& left, f64 gain) {
    return write_file(data_path(root, game_name), wave_file(rate, left, nullptr, gain));
}

std::vector<i16> radio_call(i32 syllables, f64 pitch, u32 seed) {
    std::vector<i16> s;
    auto add = [&](f64 seconds, auto sample) {
        const i32 n = static_cast<i32>(seconds * VOICE_RATE);
        for (i32 i = 0; i < n; ++i) {
            const f64 t = static_cast<f64>(i) / VOICE_RATE;
            // A 10 ms ramp at both ends of each piece avoids clicks at the joins.
            const f64 edge = std::fmin(1.0, std::fmin(t, seconds - t) / 0.01);
            s.push_back(static_cast<i16>(std::lround(sample(t) * edge * 12000.0)));
        }
    };
    add(0.08, [&](f64) {
        // The seed carries over between samples; the result lies from -1 to just under 1.
        seed = seed * 214013u + 2531011u;
        return static_cast<f64>((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
    });
    for (i32 k = 0; k < syllables; ++k) {
        // The factors repeat as 1.0, 1.16, 1.08, so the pitch varies between syllables.
        const f64 f = pitch * (1.0 + 0.08 * ((k * 5) % 3));
        add(0.16, [&](f64 t) { return std::sin(2.0 * (TAU / 2) * f * t) * (std::sin(2.0 * (TAU / 2) * 30.0 * t) > 0 ? 1.0 : 0.4); });
        add(0.05, [](f64) { return 0.0; });
    }
    return s;
}

}  // namespace demo_sound
