#pragma once
// The demo's sound synthesis: waves built from tones, chirps and noise from a
// seeded generator (so every run writes the same bytes), then written through
// the game's own wave to sound file converter, as recorded sounds go.
#include <string>
#include <vector>

#include "host/types.h"

namespace demo_sound {

constexpr u32 EFFECT_RATE = 11025;
constexpr u32 VOICE_RATE = 22050;
constexpr f64 TAU = 6.283185307179586;

// One side of a sound as floating-point samples in -1..1.
using Wave = std::vector<f64>;

// Same recurrence as the game's generators, so runs repeat exactly.
struct Noise {
    u32 state;
    f64 next() {
        state = state * 214013u + 2531011u;
        return static_cast<f64>((state >> 16) & 0x7FFF) / 16383.5 - 1.0;
    }
};

// Samples in that many seconds at the effect rate.
u32 samples_for(f64 seconds);
// A tone gliding from f0 to f1 Hz; square_mix is how much square wave is in it.
Wave chirp(f64 seconds, f64 f0, f64 f1, f64 square_mix = 0.0);
Wave tone(f64 seconds, f64 f, f64 square_mix = 0.0);
// Noise through a one-pole low-pass: smooth near 0, bright near 1.
Wave noise(f64 seconds, u32 seed, f64 brightness);
// Attack and release in seconds; the middle holds.
Wave envelope(Wave w, f64 attack, f64 release);
// Dies away exponentially: loud at once, a tail of `seconds`.
Wave decay(Wave w, f64 seconds);
Wave mix(const Wave& a, const Wave& b, f64 gain_b = 1.0);
Wave then(Wave a, const Wave& b);
// Amplitude-modulated: engines, sonar pings, helicopter blades.
Wave pulse(Wave w, f64 rate_hz, f64 depth);
// Explosions: a thump under a noise burst, longer and darker when bigger.
Wave explosion(f64 seconds, u32 seed, f64 brightness);

// Writes "data\sounds\x.vag" (a game name, under root) from one side, or two
// (left first), at a gain: through the converter the sound tool uses.
bool write_sound(const std::string& root, const std::string& game_name, u32 rate, const Wave& left,
                 const Wave* right = nullptr, f64 gain = 0.7);
// The same as a plain 16-bit PCM wave file, as a recording would be.
bool write_wave(const std::string& root, const std::string& game_name, u32 rate, const Wave& left, f64 gain);

// A voice that stands in for speech over the radio, at the voice rate: a
// squelch, then buzzy syllables around `pitch` Hz.
std::vector<i16> radio_call(i32 syllables, f64 pitch, u32 seed);

// The crews' voice lines of both sides, each side's read by its own keyword,
// given to every voice class named; the lines are added to `lines`.
bool write_voice_lines(const std::string& root, const std::vector<std::string>& voice_classes, std::string* lines);
// The campaign missions' music, "data\sounds\theme10.vag" .. "theme12.vag".
bool write_campaign_music(const std::string& root);

}  // namespace demo_sound
