// The campaign missions' themes, "data\sounds\theme10.vag" .. "theme12.vag"
// (the mission's number), which their briefing pages play: a small band
// played by the code (a brass-like lead, a plucked ostinato, a
// string pad, a bass, drums and timpani) from the scores below. One a
// mission: a march for the first, a driving minor piece for the defence of
// the base, and a broad one for the landing and the river crossing. Each
// runs half a minute or so and loops on its stream row.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound_synth.h"

namespace demo_sound {
namespace {

constexpr u32 RATE = 22050;

const int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
const int MINOR[7] = {0, 2, 3, 5, 7, 8, 10};

struct Score {
    const char* file;
    f64 bpm;
    f64 tonic_hz;     // the melody's tonic; the pad sits an octave under it, the bass two
    const int* scale;
    int chords[16];   // the scale degree each bar's chord stands on
    const char* melody;
    // Sixteen steps a bar each ('x' a hit); the fill replaces the snare in
    // every fourth bar.
    const char* kick;
    const char* snare;
    const char* fill;
    const char* hat;
    bool ostinato;    // plucked eighths over the chord
    bool timpani;     // a timpani stroke at the start of every other bar
    u32 seed;
};

// Melody: a scale degree (0 the tonic, 7 the octave above, -1 a step
// below), or r for a rest, then its length: s sixteenth, e eighth, q beat,
// d beat and a half, h two, H three, w four.
const Score scores[] = {
    {"data\\sounds\\theme10.vag", 112, 293.66, MAJOR, {0, 3, 4, 0, 0, 3, 4, 4, 5, 3, 0, 4, 0, 3, 4, 0},
     "0q 0e 1e 2q 4q  3d 2e 3q 5q  4q 6q 4q 1q  2h 0h  0q 0e 1e 2q 4q  5d 4e 3q 5q  4q 6e 5e 4q 1q  4w "
     "5q 7q 5q 2q  3d 5e 3q 0q  2q 4q 7q 4q  6h 4h  7q 4e 4e 2q 4q  5d 3e 5q 7q  6q 4q 1q 6q  7H rq",
     "x.......x.......", "....x.......x..x", "....x.x.xxxxx.xx", "", false, false, 8101},
    {"data\\sounds\\theme11.vag", 132, 220.0, MINOR, {0, 0, 5, 6, 0, 0, 3, 4, 5, 5, 6, 6, 0, 3, 4, 0},
     "rw  rh 4q 3q  2H 1q  1w  rh 4q 5q  4h 2q 4q  3H 2q  4w  7h 5h  4q 5q 7q 9q  8h 6h  8q 9q 10h  "
     "7w  5h 3h  4h 6q 4q  7w",
     "x...x...x...x...", "....x.......x...", "....x...x.x.xxxx", "x.x.x.x.x.x.x.x.", true, true, 8201},
    {"data\\sounds\\theme12.vag", 96, 349.23, MAJOR, {5, 3, 0, 4, 5, 3, 0, 4, 3, 4, 5, 5, 3, 4, 0, 0},
     "2h 0q 2q  3H 5q  4h 2q 0q  1w  2h 4q 5q  7H 5q  4q 2q 4q 7q  6w  7h 5q 3q  4h 6q 8q  9H 7q  5w  "
     "7d 5e 3q 5q  6h 8h  7w  7h rh",
     "x.......x.x.....", "....x.......x...", "....x...xxx.xxxx", "", false, true, 8301},
};

f64 hz_of(const Score& s, int degree, int octave_shift) {
    const int octave = (degree >= 0 ? degree / 7 : (degree - 6) / 7) + octave_shift;
    const int step = degree - 7 * (degree >= 0 ? degree / 7 : (degree - 6) / 7);
    return s.tonic_hz * std::pow(2.0, (s.scale[step] + 12 * octave) / 12.0);
}

// A band-limited sawtooth: the naive ramp with its jump smoothed over a
// sample either side (polyBLEP).
f64 saw(f64 phase, f64 dt) {
    f64 v = 2.0 * phase - 1.0;
    if (phase < dt) {
        const f64 t = phase / dt;
        v -= t + t - t * t - 1.0;
    } else if (phase > 1.0 - dt) {
        const f64 t = (phase - 1.0) / dt;
        v -= t * t + t + t + 1.0;
    }
    return v;
}

struct Band {
    Wave out;
    Noise noise;
    void add(size_t at, const Wave& w, f64 gain) {
        if (out.size() < at + w.size()) out.resize(at + w.size(), 0.0);
        for (size_t i = 0; i < w.size(); ++i) out[at + i] += gain * w[i];
    }
};

size_t samples_of(f64 seconds) { return static_cast<size_t>(seconds * RATE); }

// Rises in attack, holds, and falls away over release after the note's end.
f64 adsr(size_t i, size_t held, f64 attack, f64 release) {
    const f64 t = static_cast<f64>(i) / RATE;
    const f64 end = static_cast<f64>(held) / RATE;
    f64 g = attack > 0 && t < attack ? t / attack : 1.0;
    if (t > end) g *= std::exp(-(t - end) / release);
    return g;
}

// The lead: a sawtooth through a low-pass that opens at the attack, as a
// brass player's note does, with a little vibrato once the note is held.
Wave brass(f64 hz, f64 seconds) {
    const size_t held = samples_of(seconds), n = held + samples_of(0.15);
    Wave w(n);
    f64 phase = 0.0, y = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const f64 t = static_cast<f64>(i) / RATE;
        const f64 vibrato = t > 0.15 ? 1.0 + 0.004 * std::sin(TAU * 5.2 * t) : 1.0;
        const f64 dt = hz * vibrato / RATE;
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        const f64 cutoff = 900.0 + 2200.0 * std::exp(-t / 0.08);
        y += (1.0 - std::exp(-TAU * cutoff / RATE)) * (saw(phase, dt) - y);
        w[i] = y * adsr(i, held, 0.025, 0.05);
    }
    return w;
}

// A plucked string: a burst of noise round a delay line that loses a little
// of its brightness on every pass.
Wave pluck(f64 hz, f64 seconds, Noise& noise) {
    const size_t n = samples_of(seconds + 0.1);
    const size_t period = static_cast<size_t>(RATE / hz);
    std::vector<f64> line(period > 1 ? period : 2);
    for (f64& s : line) s = noise.next();
    Wave w(n);
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t next = (at + 1) % line.size();
        const f64 s = line[at];
        line[at] = 0.497 * (s + line[next]);
        at = next;
        w[i] = s * adsr(i, samples_of(seconds), 0.0, 0.03);
    }
    return w;
}

// Strings: two saws a shade apart under a dark low-pass, slow to come in.
Wave pad(f64 hz, f64 seconds) {
    const size_t held = samples_of(seconds), n = held + samples_of(0.3);
    Wave w(n);
    f64 a = 0.0, b = 0.37, y = 0.0;
    const f64 da = hz * 1.003 / RATE, db = hz * 0.997 / RATE;
    const f64 k = 1.0 - std::exp(-TAU * 1100.0 / RATE);
    for (size_t i = 0; i < n; ++i) {
        a += da;
        b += db;
        if (a >= 1.0) a -= 1.0;
        if (b >= 1.0) b -= 1.0;
        y += k * (0.5 * (saw(a, da) + saw(b, db)) - y);
        w[i] = y * adsr(i, held, 0.2, 0.12);
    }
    return w;
}

Wave bass(f64 hz, f64 seconds) {
    const size_t held = samples_of(seconds), n = held + samples_of(0.05);
    Wave w(n);
    f64 phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        phase += hz / RATE;
        if (phase >= 1.0) phase -= 1.0;
        const f64 triangle = 4.0 * std::fabs(phase - 0.5) - 1.0;
        w[i] = triangle * std::exp(-static_cast<f64>(i) / (0.5 * RATE)) * adsr(i, held, 0.005, 0.02);
    }
    return w;
}

// A drum: a tone falling from f0 to f1 under a noise burst, dying away.
Wave drum(f64 f0, f64 f1, f64 tone_decay, f64 noise_level, f64 noise_decay, f64 brightness, Noise& noise) {
    const size_t n = samples_of(std::fmax(tone_decay, noise_decay) * 5.0);
    Wave w(n);
    f64 phase = 0.0, y = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const f64 t = static_cast<f64>(i) / RATE;
        phase += TAU * (f1 + (f0 - f1) * std::exp(-t / 0.04)) / RATE;
        y += brightness * (noise.next() - y);
        w[i] = std::sin(phase) * std::exp(-t / tone_decay) + noise_level * y * std::exp(-t / noise_decay);
    }
    return w;
}

// The melody's notes as (degree or rest, beats).
struct Note {
    int degree;
    bool rest;
    f64 beats;
};

std::vector<Note> read_melody(const char* text) {
    std::vector<Note> notes;
    const char* p = text;
    while (*p) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        Note n{0, false, 1.0};
        if (*p == 'r') {
            n.rest = true;
            ++p;
        } else {
            char* end = nullptr;
            n.degree = static_cast<int>(std::strtol(p, &end, 10));
            p = end;
        }
        switch (*p) {
        case 's': n.beats = 0.25; break;
        case 'e': n.beats = 0.5; break;
        case 'q': n.beats = 1.0; break;
        case 'd': n.beats = 1.5; break;
        case 'h': n.beats = 2.0; break;
        case 'H': n.beats = 3.0; break;
        case 'w': n.beats = 4.0; break;
        default: break;
        }
        if (*p) ++p;
        notes.push_back(n);
    }
    return notes;
}

Wave perform(const Score& s) {
    const f64 beat = 60.0 / s.bpm;
    const f64 bar = 4.0 * beat;
    Band band{{}, Noise{s.seed}};
    Noise strings{s.seed + 1};
    const f64 step = beat / 4.0;
    for (int b = 0; b < 16; ++b) {
        const size_t at = samples_of(b * bar);
        const int root = s.chords[b];
        // The pad holds the chord's three notes, the bass walks root and fifth.
        for (int k = 0; k < 3; ++k) band.add(at, pad(hz_of(s, root + 2 * k, -1), bar), 0.10);
        for (int q = 0; q < 4; ++q)
            band.add(at + samples_of(q * beat), bass(hz_of(s, q % 2 ? root + 4 : root, -2), beat * 0.9), 0.35);
        if (s.ostinato) {
            const int figure[8] = {0, 7, 4, 7, 0, 7, 4, 7};
            for (int e = 0; e < 8; ++e)
                band.add(at + samples_of(e * beat / 2), pluck(hz_of(s, root + figure[e], -1), beat / 2, strings), 0.22);
        }
        if (s.timpani && b % 2 == 0)
            band.add(at, drum(hz_of(s, root, -3) * 1.5, hz_of(s, root, -3) * 1.4, 0.5, 0.3, 0.05, 0.3, band.noise), 0.5);
        const char* snare = (b % 4 == 3 && s.fill[0]) ? s.fill : s.snare;
        for (int i = 0; i < 16; ++i) {
            const size_t t = at + samples_of(i * step);
            if (s.kick[i] == 'x') band.add(t, drum(150, 48, 0.12, 0.1, 0.01, 0.5, band.noise), 0.6);
            if (snare[i] == 'x') band.add(t, drum(220, 180, 0.04, 0.7, 0.06, 0.6, band.noise), 0.3);
            if (s.hat[0] && s.hat[i] == 'x') band.add(t, drum(0, 0, 0.001, 0.5, 0.012, 0.95, band.noise), 0.12);
        }
    }
    f64 beats = 0.0;
    for (const Note& n : read_melody(s.melody)) {
        if (!n.rest) band.add(samples_of(beats * beat), brass(hz_of(s, n.degree, 0), n.beats * beat * 0.92), 0.28);
        beats += n.beats;
    }
    // The piece loops, so it stops at the end of its last bar.
    band.out.resize(samples_of(16 * bar), 0.0);
    f64 peak = 1e-9;
    for (f64 v : band.out) peak = std::fmax(peak, std::fabs(v));
    for (f64& v : band.out) v /= peak;
    return band.out;
}

}  // namespace

bool write_campaign_music(const std::string& root) {
    for (const Score& s : scores)
        if (!write_sound(root, s.file, RATE, perform(s), nullptr, 0.8)) return false;
    return true;
}

}  // namespace demo_sound
