// The demo's sounds: every built-in effect, the four mission music tracks,
// the campaign missions' music, the credits music in stereo and taunts. All
// of it is synthesised (sound_synth.h) and goes through the game's own wave
// to sound file converter; the weapons' sounds and the voice lines come once
// the resource files that name them are written (weapon_sounds.cpp).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/sound_fx.h"
#include "sound_synth.h"

namespace {

using namespace demo_sound;

Wave engine(f64 seconds, f64 f, f64 throb, u32 seed) {
    return envelope(pulse(mix(tone(seconds, f, 0.7), noise(seconds, seed, 0.3), 0.4), throb, 0.5), 0.05, 0.1);
}

Wave ambience(u32 seed, f64 brightness, f64 swell) {
    return envelope(pulse(noise(1.0, seed, brightness), swell, 0.6), 0.2, 0.2);
}

Wave blip(f64 seconds, f64 f0, f64 f1) { return envelope(chirp(seconds, f0, f1, 0.3), 0.005, 0.02); }

// Each built-in effect by its file name.
struct EffectRecipe {
    const char* file;  // the name part of the built-in list's entry
    Wave (*make)(u32 seed);
};

const EffectRecipe effect_recipes[] = {
    {"ttype", [](u32) { return blip(0.04, 2200, 2200); }},
    {"launch", [](u32 s) { return decay(mix(chirp(0.6, 200, 900), noise(0.6, s, 0.6), 0.5), 0.3); }},
    {"explode", [](u32 s) { return explosion(0.6, s, 0.5); }},
    {"dialog", [](u32) { return then(blip(0.06, 880, 880), blip(0.08, 1320, 1320)); }},
    {"target", [](u32) { return then(blip(0.05, 1500, 1500), blip(0.05, 1800, 1800)); }},
    {"bigexpl", [](u32 s) { return explosion(1.0, s, 0.35); }},
    {"medexpl", [](u32 s) { return explosion(0.7, s, 0.45); }},
    {"smalexpl", [](u32 s) { return explosion(0.4, s, 0.6); }},
    {"gunfire", [](u32 s) { return then(then(decay(noise(0.08, s, 0.9), 0.02), decay(noise(0.08, s + 1, 0.9), 0.02)),
                                       decay(noise(0.08, s + 2, 0.9), 0.02)); }},
    {"tankfire", [](u32 s) { return explosion(0.5, s, 0.7); }},
    {"vidgrow", [](u32) { return blip(0.25, 300, 1600); }},
    {"takeoffj", [](u32 s) { return envelope(mix(noise(0.9, s, 0.8), chirp(0.9, 300, 700), 0.3), 0.3, 0.2); }},
    {"takeoffh", [](u32 s) { return engine(0.9, 90, 14, s); }},
    {"subsonar", [](u32) { return decay(tone(0.7, 1100), 0.2); }},
    {"boat", [](u32 s) { return engine(0.6, 70, 6, s); }},
    {"tankroll", [](u32 s) { return engine(0.6, 55, 9, s); }},
    {"truck", [](u32 s) { return engine(0.5, 80, 5, s); }},
    {"smalboat", [](u32 s) { return engine(0.5, 120, 8, s); }},
    {"hovrcrft", [](u32 s) { return engine(0.6, 140, 3, s); }},
    {"scream3", [](u32) { return envelope(pulse(chirp(0.5, 900, 500, 0.2), 9, 0.3), 0.02, 0.15); }},
    {"honk2", [](u32) { return envelope(mix(tone(0.3, 400, 0.6), tone(0.3, 500, 0.6)), 0.01, 0.05); }},
    {"constr", [](u32 s) { return pulse(mix(noise(0.6, s, 0.9), tone(0.6, 300, 0.8), 0.3), 6, 0.9); }},
    {"exphuge", [](u32 s) { return explosion(1.2, s, 0.25); }},
    {"prop2", [](u32 s) { return engine(0.6, 100, 22, s); }},
    {"drop", [](u32) { return blip(0.3, 1200, 200); }},
    {"cancel", [](u32) { return then(blip(0.06, 700, 700), blip(0.09, 450, 450)); }},
    {"conbut1", [](u32) { return blip(0.05, 1000, 1000); }},
    {"conbut4", [](u32) { return blip(0.05, 1250, 1250); }},
    {"conbut2", [](u32) { return blip(0.05, 800, 800); }},
    {"mseover2", [](u32) { return blip(0.03, 2600, 2600); }},
    {"butt6", [](u32) { return blip(0.06, 600, 900); }},
    {"butt7", [](u32) { return blip(0.06, 900, 600); }},
    {"buton2", [](u32) { return blip(0.07, 700, 1400); }},
    {"jetland", [](u32 s) { return envelope(mix(noise(0.9, s, 0.7), chirp(0.9, 700, 250), 0.3), 0.1, 0.4); }},
    {"beinhit", [](u32 s) { return decay(mix(noise(0.3, s, 0.8), tone(0.3, 180, 0.9), 0.5), 0.08); }},
    {"goindown", [](u32 s) { return envelope(mix(chirp(0.9, 800, 150), noise(0.9, s, 0.5), 0.3), 0.02, 0.2); }},
    {"missile", [](u32 s) { return envelope(mix(noise(0.7, s, 0.85), chirp(0.7, 1200, 1600), 0.2), 0.05, 0.3); }},
    {"harrier", [](u32 s) { return envelope(mix(noise(0.8, s, 0.6), tone(0.8, 220, 0.5), 0.3), 0.2, 0.2); }},
    {"splash", [](u32 s) { return decay(noise(0.5, s, 0.95), 0.12); }},
    {"mseover3", [](u32) { return blip(0.03, 3000, 3000); }},
    {"music", [](u32) { return then(then(blip(0.12, 523, 523), blip(0.12, 659, 659)), blip(0.2, 784, 784)); }},
    {"voice", [](u32) { return envelope(pulse(chirp(0.4, 180, 140, 0.5), 5, 0.6), 0.02, 0.05); }},
    {"hut", [](u32) { return then(blip(0.08, 330, 330), blip(0.08, 330, 330)); }},
    {"powerup", [](u32) { return blip(0.4, 200, 1000); }},
    {"powerdn", [](u32) { return blip(0.4, 1000, 200); }},
    {"lowpow", [](u32) { return pulse(tone(0.6, 440, 0.5), 4, 1.0); }},
    {"lowsupp", [](u32) { return pulse(tone(0.6, 660, 0.5), 4, 1.0); }},
    {"squish", [](u32 s) { return decay(mix(noise(0.2, s, 0.3), chirp(0.2, 300, 80), 0.5), 0.06); }},
    {"menudown", [](u32) { return blip(0.1, 900, 500); }},
    {"opbuton", [](u32) { return blip(0.05, 1100, 1500); }},
    {"opbutoff", [](u32) { return blip(0.05, 1500, 1100); }},
    {"conbut3", [](u32) { return blip(0.05, 1400, 1400); }},
    {"condown", [](u32) { return blip(0.06, 1000, 700); }},
    {"conup", [](u32) { return blip(0.06, 700, 1000); }},
    {"riveramb", [](u32 s) { return ambience(s, 0.25, 0.7); }},
    {"surfamb1", [](u32 s) { return ambience(s, 0.4, 0.5); }},
    {"surfamb2", [](u32 s) { return ambience(s, 0.45, 0.8); }},
    {"desamb1", [](u32 s) { return ambience(s, 0.1, 0.3); }},
    {"desamb2", [](u32 s) { return ambience(s, 0.12, 0.6); }},
    {"desamb3", [](u32 s) { return ambience(s, 0.15, 1.1); }},
    {"snowamb1", [](u32 s) { return ambience(s, 0.06, 0.4); }},
    {"snowamb2", [](u32 s) { return ambience(s, 0.08, 0.7); }},
    {"snowamb3", [](u32 s) { return ambience(s, 0.07, 1.3); }},
    {"jungamb1", [](u32 s) { return mix(ambience(s, 0.5, 2.0), envelope(chirp(0.3, 2400, 3000), 0.05, 0.1), 0.3); }},
    {"jungamb2", [](u32 s) { return mix(ambience(s, 0.55, 3.0), envelope(chirp(0.3, 2000, 2600), 0.05, 0.1), 0.3); }},
    {"jungamb3", [](u32 s) { return mix(ambience(s, 0.6, 1.5), envelope(chirp(0.3, 2800, 2200), 0.05, 0.1), 0.3); }},
};

const EffectRecipe* recipe_for(const char* list_entry) {
    const char* slash = std::strrchr(list_entry, '\\');
    const std::string file = std::string(slash ? slash + 1 : list_entry);
    for (const EffectRecipe& r : effect_recipes)
        if (file == std::string(r.file) + ".vag") return &r;
    return nullptr;
}

// Music: notes of a scale over a drone; the attack tracks are faster and
// carry a drum. Long enough (over one fill of a stream row) to loop through
// the stream buffer.
Wave music_track(const int* notes, int count, f64 note_seconds, f64 root_hz, bool drums, u32 seed) {
    Wave w;
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (int i = 0; i < count; ++i) {
            const f64 f = root_hz * std::pow(2.0, notes[i] / 12.0);
            Wave note = envelope(mix(tone(note_seconds, f), tone(note_seconds, f * 2), 0.25), 0.02, note_seconds / 2);
            if (drums && i % 2 == 0) note = mix(note, decay(noise(note_seconds, seed + static_cast<u32>(i), 0.4), 0.05), 0.8);
            w = then(w, note);
        }
    }
    const Wave drone = tone(static_cast<f64>(w.size()) / EFFECT_RATE, root_hz / 2, 0.3);
    return envelope(mix(w, drone, 0.25), 0.1, 0.3);
}

bool write_music(const std::string& root) {
    const int calm_us[] = {0, 4, 7, 12, 7, 4, 2, 5, 9, 5};
    const int attack_us[] = {0, 0, 3, 0, 5, 3, 7, 5, 3, 0, 10, 7};
    const int calm_ila[] = {0, 3, 7, 10, 7, 3, 2, 5, 8, 5};
    const int attack_ila[] = {0, 1, 0, 6, 5, 1, 0, 8, 7, 1, 6, 5};
    struct Track {
        const char* name;
        const int* notes;
        int count;
        f64 note_seconds, root_hz;
        bool drums;
    } tracks[] = {
        {music_pair_table[0][0], calm_us, 10, 0.2, 262, false},
        {music_pair_table[0][1], attack_us, 12, 0.14, 196, true},
        {music_pair_table[1][0], calm_ila, 10, 0.2, 220, false},
        {music_pair_table[1][1], attack_ila, 12, 0.14, 175, true},
    };
    u32 seed = 500;
    for (const Track& t : tracks) {
        if (!write_sound(root, t.name, EFFECT_RATE, music_track(t.notes, t.count, t.note_seconds, t.root_hz, t.drums, seed++), nullptr, 0.5))
            return false;
    }
    // The credits music: the calm tune on one side and its answer on the other.
    const Wave left = music_track(calm_us, 10, 0.18, 262, false, 600);
    const Wave right = music_track(calm_ila, 10, 0.18, 330, true, 700);
    return write_sound(root, "data\\sounds\\credits.vag", EFFECT_RATE, left, &right, 0.5);
}

// One taunt as a sound file and one as a plain PCM wave, as recorded; the
// taunt a player sends over the chat line by typing 12, and the radio
// message he sends by typing R12, a crackle and two beeps.
bool write_taunts(const std::string& root) {
    const Wave jeer = envelope(pulse(then(chirp(0.3, 160, 260, 0.4), chirp(0.4, 260, 120, 0.4)), 7, 0.5), 0.02, 0.1);
    if (!write_sound(root, "data\\taunts\\1000.vag", EFFECT_RATE, jeer)) return false;
    const Wave laugh = envelope(pulse(chirp(0.6, 220, 180, 0.4), 8, 0.9), 0.02, 0.1);
    if (!write_wave(root, "data\\taunts\\1001.wav", EFFECT_RATE, laugh, 0.7)) return false;
    const Wave whistle = envelope(then(chirp(0.25, 500, 1100, 0.2), chirp(0.45, 1100, 400, 0.2)), 0.02, 0.15);
    if (!write_sound(root, "data\\taunts\\12.vag", EFFECT_RATE, whistle)) return false;
    const Wave beep = envelope(tone(0.12, 1200, 0.3), 0.005, 0.02);
    const Wave radio = mix(then(then(beep, tone(0.08, 0)), beep), noise(0.32, 2012, 0.6), 0.25);
    return write_sound(root, "data\\taunts\\2012.vag", EFFECT_RATE, radio);
}

// "sounds.lst" beside the data folder, for the sound tool: every built-in
// effect, one named without its extension, and one whose file is missing
// (the tool leaves it out).
bool write_sound_list(const std::string& root) {
    std::string text = "; Dunmere demo: the sounds the sound tool lists\r\n";
    for (i32 i = 0; sound_effect_list[i][0] != '$'; ++i) {
        std::string name = sound_effect_list[i];
        // One name without its extension, as a hand-kept list may have it.
        if (i == SFX_DIALOG - 1) name = name.substr(0, name.rfind('.'));
        text += name + "\r\n";
    }
    text += "data\\sounds\\notmade.vag\r\n";
    return demo_write_text_file(root + "/sounds.lst", text);
}

}  // namespace

int demo_write_sounds(const std::string& root) {
    for (i32 i = 0; sound_effect_list[i][0] != '$'; ++i) {
        const EffectRecipe* r = recipe_for(sound_effect_list[i]);
        if (!r || !write_sound(root, sound_effect_list[i], EFFECT_RATE, r->make(1000 + static_cast<u32>(i)))) return 0;
    }
    return write_music(root) && write_campaign_music(root) && write_taunts(root) && write_sound_list(root) ? 1 : 0;
}
