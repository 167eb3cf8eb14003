// The units' spoken responses, one small set per side, made with a formant
// voice: a buzzing glottal source through three resonators that glide from
// one speech sound to the next, frication noise for s, sh, f and the
// bursts, then the field radio (band limits, a little overdrive, static and
// the squelch at either end). Nobody recorded these: they are spelt out below
// in a short phonetic spelling and spoken by the code, the U.S. crews lower
// and steadier, the I.L.A. crews higher on a harsher set with a call tone.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "media/sound_fx.h"
#include "sound_synth.h"

namespace demo_sound {
namespace {

constexpr f64 RATE = EFFECT_RATE;

// One speech sound: three formants, how much voice, frication and breath it
// has, where its frication lies, and how long it lasts.
struct Phone {
    char c;
    f64 f1, f2, f3;
    f64 voice, hiss, breath;
    f64 hiss_hz;
    f64 seconds;
    bool closure;  // a stop: silence (or a voice bar) before its burst
};

// The spelling: vowels a (father) e (bed) i (beet) I (bit) o (boat) u (boot)
// @ (about) A (cat) E (her) U (book); w y r l m n N (sing); s S (she) f v z
// Z (measure) h; the stops p t k b d g.
const Phone phones[] = {
    {'a', 730, 1090, 2440, 1.0, 0.0, 0.0, 0, 0.13, false}, {'e', 530, 1840, 2480, 1.0, 0.0, 0.0, 0, 0.11, false},
    {'i', 270, 2290, 3010, 1.0, 0.0, 0.0, 0, 0.11, false}, {'I', 390, 1990, 2550, 1.0, 0.0, 0.0, 0, 0.08, false},
    {'o', 570, 840, 2410, 1.0, 0.0, 0.0, 0, 0.13, false},  {'u', 300, 870, 2240, 1.0, 0.0, 0.0, 0, 0.11, false},
    {'@', 500, 1500, 2500, 0.9, 0.0, 0.0, 0, 0.07, false}, {'A', 660, 1720, 2410, 1.0, 0.0, 0.0, 0, 0.13, false},
    {'E', 490, 1350, 1690, 1.0, 0.0, 0.0, 0, 0.12, false}, {'U', 440, 1020, 2240, 1.0, 0.0, 0.0, 0, 0.08, false},
    {'w', 300, 610, 2200, 0.7, 0.0, 0.0, 0, 0.06, false},  {'y', 260, 2070, 3020, 0.7, 0.0, 0.0, 0, 0.06, false},
    {'r', 420, 1300, 1600, 0.7, 0.0, 0.0, 0, 0.06, false}, {'l', 360, 1300, 2700, 0.7, 0.0, 0.0, 0, 0.06, false},
    {'m', 280, 900, 2200, 0.45, 0.0, 0.0, 0, 0.07, false}, {'n', 280, 1700, 2600, 0.45, 0.0, 0.0, 0, 0.06, false},
    {'N', 280, 2300, 2750, 0.45, 0.0, 0.0, 0, 0.07, false}, {'s', 400, 1800, 2600, 0.0, 0.5, 0.0, 4400, 0.10, false},
    {'S', 400, 1800, 2600, 0.0, 0.55, 0.0, 2700, 0.10, false}, {'f', 400, 1400, 2400, 0.0, 0.2, 0.0, 3500, 0.09, false},
    {'v', 400, 1400, 2400, 0.4, 0.15, 0.0, 3500, 0.06, false}, {'z', 400, 1800, 2600, 0.4, 0.35, 0.0, 4400, 0.07, false},
    {'Z', 400, 1800, 2600, 0.4, 0.35, 0.0, 2700, 0.07, false}, {'h', 500, 1500, 2500, 0.0, 0.0, 0.5, 0, 0.06, false},
    {'p', 400, 1000, 2400, 0.0, 0.4, 0.3, 1200, 0.08, true}, {'t', 400, 1800, 2600, 0.0, 0.5, 0.3, 3800, 0.08, true},
    {'k', 400, 1900, 2500, 0.0, 0.45, 0.3, 2200, 0.09, true}, {'b', 400, 1000, 2400, 0.3, 0.2, 0.0, 1200, 0.06, true},
    {'d', 400, 1800, 2600, 0.3, 0.3, 0.0, 3800, 0.06, true}, {'g', 400, 1900, 2500, 0.3, 0.3, 0.0, 2200, 0.07, true},
};

const Phone* phone_of(char c) {
    for (const Phone& p : phones)
        if (p.c == c) return &p;
    return nullptr;
}

// A two-pole resonator with unity gain at DC, so that resonators in a row
// keep the formants' natural balance.
struct Resonator {
    f64 a = 0, b = 0, c = 0, y1 = 0, y2 = 0;
    void tune(f64 hz, f64 bandwidth) {
        const f64 r = std::exp(-TAU / 2.0 * bandwidth / RATE);
        c = -r * r;
        b = 2.0 * r * std::cos(TAU * hz / RATE);
        a = 1.0 - b - c;
    }
    f64 step(f64 x) {
        const f64 y = a * x + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Who speaks: the voice's pitch, how far its formants sit from the table's,
// and its radio.
struct Speaker {
    f64 pitch_hz;
    f64 formant_scale;
    f64 low_cut_hz, high_cut_hz;
    f64 drive;
    f64 call_tone_hz;  // a short tone before the words; 0 none
    u32 seed;
};

// The spoken words: the spelling, '+' before a stressed vowel (longer and
// higher), ' ' a short gap between words.
Wave speak(const char* spelling, const Speaker& who, u32 seed) {
    struct Target {
        const Phone* p;
        bool stressed;
        f64 gap;
    };
    std::vector<Target> targets;
    bool stress = false;
    for (const char* s = spelling; *s; ++s) {
        if (*s == '+') {
            stress = true;
        } else if (*s == ' ') {
            if (!targets.empty()) targets.back().gap += 0.03;
        } else if (const Phone* p = phone_of(*s)) {
            targets.push_back({p, stress, 0.0});
            stress = false;
        }
    }
    f64 total = 0.0;
    for (const Target& t : targets) total += t.p->seconds * (t.stressed ? 1.4 : 1.0) + t.gap;

    Wave out;
    Resonator f1, f2, f3, hiss;
    Noise rasp{seed};
    // The parameters glide towards each sound's targets rather than jump.
    f64 cf1 = targets.empty() ? 500 : targets[0].p->f1, cf2 = targets.empty() ? 1500 : targets[0].p->f2;
    f64 cf3 = targets.empty() ? 2500 : targets[0].p->f3;
    f64 voice = 0.0, frication = 0.0, breath = 0.0, hiss_hz = 3000;
    f64 phase = 0.0, source = 0.0, last_voiced = 0.0, elapsed = 0.0;
    const f64 glide = 1.0 - std::exp(-1.0 / (0.018 * RATE));
    const f64 swell = 1.0 - std::exp(-1.0 / (0.006 * RATE));
    for (const Target& t : targets) {
        const f64 seconds = t.p->seconds * (t.stressed ? 1.4 : 1.0);
        const u32 n = static_cast<u32>(seconds * RATE);
        const u32 closure = t.p->closure ? n * 3 / 5 : 0;
        for (u32 i = 0; i < n + static_cast<u32>(t.gap * RATE); ++i) {
            const bool in_gap = i >= n;
            const bool closed = i < closure;
            const f64 want_voice = in_gap ? 0.0 : closed ? t.p->voice * 0.25 : t.p->voice;
            const f64 want_hiss = in_gap || closed ? 0.0 : t.p->hiss * (t.p->closure && i > closure + n / 8 ? 0.4 : 1.0);
            const f64 want_breath = in_gap || closed ? 0.0 : t.p->breath;
            cf1 += glide * (t.p->f1 * who.formant_scale - cf1);
            cf2 += glide * (t.p->f2 * who.formant_scale - cf2);
            cf3 += glide * (t.p->f3 * who.formant_scale - cf3);
            voice += swell * (want_voice - voice);
            frication += swell * (want_hiss - frication);
            breath += swell * (want_breath - breath);
            hiss_hz += glide * (t.p->hiss_hz * who.formant_scale - hiss_hz);
            if (i % 32 == 0) {
                f1.tune(cf1, 70);
                f2.tune(cf2, 100);
                f3.tune(cf3, 140);
                hiss.tune(hiss_hz > 5000 ? 5000 : (hiss_hz < 800 ? 800 : hiss_hz), 900);
            }
            // The pitch falls through the phrase and rises on a stress.
            const f64 along = elapsed / (total > 0 ? total : 1.0);
            const f64 pitch = who.pitch_hz * (1.12 - 0.25 * along) * (t.stressed ? 1.15 : 1.0) * (1.0 + 0.01 * rasp.next());
            phase += pitch / RATE;
            if (phase >= 1.0) phase -= 1.0;
            // A glottal buzz, its highs lifted again after the resonators
            // (the lips radiate the upper formants more strongly).
            source = 1.0 - 2.0 * phase;
            const f64 n_sample = rasp.next();
            const f64 voiced = f3.step(f2.step(f1.step(source * voice + n_sample * breath * 0.6)));
            const f64 lifted = voiced - 0.85 * last_voiced;
            last_voiced = voiced;
            const f64 hissed = hiss.step(n_sample) * frication * 2.5;
            out.push_back(lifted + hissed);
            elapsed += 1.0 / RATE;
        }
    }
    return out;
}

// The field radio: band limits, overdrive, static, and the squelch's burst of
// noise when the key goes down and again when it is let go.
Wave over_the_radio(Wave words, const Speaker& who) {
    f64 peak = 1e-9;
    for (f64 s : words) peak = std::fmax(peak, std::fabs(s));
    Noise crackle{who.seed};
    const f64 low = 1.0 - std::exp(-TAU * who.low_cut_hz / RATE);
    const f64 high = 1.0 - std::exp(-TAU * who.high_cut_hz / RATE);
    f64 below = 0.0, above = 0.0;
    for (f64& s : words) {
        const f64 x = s / peak;
        below += low * (x - below);
        above += high * ((x - below) - above);
        s = std::tanh(who.drive * above) / std::tanh(who.drive) + 0.008 * crackle.next();
    }
    const Wave squelch = decay(noise(0.05, who.seed + 1, 0.9), 0.015);
    Wave call;
    if (who.call_tone_hz > 0) call = envelope(tone(0.09, who.call_tone_hz, 0.2), 0.005, 0.01);
    Wave lead = then(then(call, squelch), Wave(samples_for(0.04), 0.0));
    return then(then(lead, words), then(Wave(samples_for(0.03), 0.0), squelch));
}

struct Line {
    i32 category;
    const char* file;
    const char* spelling;
};

struct Side {
    const char* keyword;  // the resource line that gives a voice line to this side
    const char* folder;
    Speaker speaker;
    Line lines[7];
};

// What each side's crews say: acknowledging an order (two ways), an attack,
// coming under fire, a kill, heading home, and being lost. The shooting
// category stays empty: it would speak with every shot.
const Side sides[] = {
    {"COMMANDSOUNDEFX",
     "us",
     {104, 1.0, 300, 3000, 1.6, 0, 7001},
     {{VOICE_MOVE_RESPONSE, "yessir", "y+es s+Er"},
      {VOICE_MOVE_RESPONSE, "movingout", "m+uvIN +awt"},
      {VOICE_ATTACK_RESPONSE, "engaging", "In g+eydZIN"},
      {VOICE_EVADE, "takingfire", "t+eykIN f+ayEr"},
      {VOICE_SUCCESS, "targetdown", "t+argIt d+awn"},
      {VOICE_RETURN_TO_BASE, "headinghome", "h+edIN h+owm"},
      {VOICE_DEATH_RESPONSE, "werehit", "w+Ir h+It"}}},
    {"COMMANDSOUNDEFX_ILA",
     "ila",
     {138, 1.07, 450, 2500, 2.6, 1250, 7101},
     {{VOICE_MOVE_RESPONSE, "affirmative", "@f+Erm@tIv"},
      {VOICE_MOVE_RESPONSE, "onmyway", "+an may w+ey"},
      {VOICE_ATTACK_RESPONSE, "attacking", "@t+AkIN"},
      {VOICE_EVADE, "underfire", "+@nd@r f+ayEr"},
      {VOICE_SUCCESS, "destroyed", "dIstr+oyd"},
      {VOICE_RETURN_TO_BASE, "returning", "rIt+ErnIN"},
      {VOICE_DEATH_RESPONSE, "mandown", "m+An d+awn"}}},
};

}  // namespace

bool write_voice_lines(const std::string& root, const std::vector<std::string>& voice_classes, std::string* lines) {
    for (const Side& side : sides) {
        u32 seed = side.speaker.seed;
        for (const Line& line : side.lines) {
            const std::string file = std::string("data\\sounds\\voices\\") + side.folder + "\\" + line.file + ".vag";
            const Wave spoken = over_the_radio(speak(line.spelling, side.speaker, seed++), side.speaker);
            if (!write_sound(root, file, EFFECT_RATE, spoken, nullptr, 0.6)) return false;
            for (const std::string& voice_class : voice_classes)
                *lines += std::string(side.keyword) + " " + file + " " + voice_class + " " +
                          unit_voice_category_names[line.category] + "\n";
        }
    }
    return true;
}

}  // namespace demo_sound
