// Every weapon's own sound and the crews' voice lines, and the resource lines
// that load them. A weapon is what an ORDNANCE line that can hit something
// (its flags not 0) names; each gets a sound made for its kind (cannon,
// machine gun, flak, mortar, rocket, missile, bomb or mine, torpedo, a mine
// being laid) and varied by its name, in "data\sounds\weapons\<name>.vag", loaded by a
// SOUNDEFX line into a sample of its own. The ORDNANCE lines naming it get
// that sample as their fire sound; a missile, whose launch always sounds
// alike, gets it as the sound of its own burst instead. The voice lines go
// to every voice class the units speak with.
//
// Runs once the resource files are written: it reads them back, as the
// mission editor would, and adds the sound lines and numbers to them.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "sound_synth.h"

namespace demo_sound {
namespace {

// The samples no built-in effect, voice line or taunt takes: after the
// built-in list up to the first voice sample, and the gap the voice lines
// skip.
std::vector<i32> free_samples() {
    std::vector<i32> out;
    for (i32 i = SND_BUILTIN_EFFECT_COUNT + 1; i < 80; ++i) out.push_back(i);
    for (i32 i = 128; i < 148; ++i) out.push_back(i);
    return out;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string::npos) break;
        const size_t end = line.find_first_of(" \t\r", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end;
    }
    return words;
}

// Calls f(line, its words, whether a line end followed it) for every line of
// the text, the line without its end.
template <class F> void each_line(const std::string& text, F f) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        f(line, words_of(line), end != std::string::npos);
    }
}

bool is_block_start(const std::vector<std::string>& w) {
    return w.size() > 1 && w[0].size() > 9 && w[0].compare(w[0].size() - 9, 9, "_RESOURCE") == 0;
}

bool is_ordnance(const std::string& word) {
    return word.find("ORDNANCE") != std::string::npos || word.find("ORDINANCE") != std::string::npos;
}

// The fifth word of the line (an ORDNANCE line's sound) replaced by value.
std::string with_fifth_word(const std::string& line, i32 value) {
    size_t at = 0;
    for (int w = 0; w < 4; ++w) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
    }
    at = line.find_first_not_of(" \t", at);
    const size_t end = line.find_first_of(" \t\r", at);
    return line.substr(0, at) + std::to_string(value) + (end == std::string::npos ? "" : line.substr(end));
}

struct Weapon {
    std::string name;
    std::string type;  // its definition's TYPE word, "" when it has none
    i32 sample;
    bool burst_sound;  // a missile: its sample sounds when it bursts
};

struct Block {
    std::string name, type;
};

// The resource blocks of a file: each definition's name and TYPE.
std::vector<Block> blocks_of(const std::string& text) {
    std::vector<Block> blocks;
    bool inside = false;
    each_line(text, [&](const std::string&, const std::vector<std::string>& w, bool) {
        if (w.empty()) return;
        if (w[0].find("END_RESOURCE") != std::string::npos) {
            inside = false;
        } else if (!inside && is_block_start(w)) {
            blocks.push_back({w[1], ""});
            inside = true;
        } else if (inside && w[0] == "TYPE" && w.size() > 1) {
            blocks.back().type = w[1];
        }
    });
    return blocks;
}

std::string lower(std::string s) {
    for (char& c : s) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    return s;
}

bool has(const std::string& name, const char* part) { return lower(name).find(part) != std::string::npos; }

u32 hash_of(const std::string& name) {
    u32 h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<u8>(c)) * 16777619u;
    return h;
}

// A weapon's sound by its kind, pitched and timed a little differently for
// each name so that no two weapons sound alike.
Wave weapon_sound(const Weapon& w) {
    const u32 h = hash_of(w.name);
    const f64 pitch = 0.8 + 0.4 * static_cast<f64>(h % 101) / 100.0;
    const f64 length = 0.85 + 0.3 * static_cast<f64>((h / 101) % 101) / 100.0;
    const u32 seed = 3000 + h % 5000;
    const Wave crack = decay(noise(0.06, seed, 0.95), 0.008);
    if (w.burst_sound || has(w.name, "missile") || has(w.name, "scud") || has(w.name, "sam")) {
        // A warhead: a sharp blast, a deep roll and debris falling after it.
        const Wave roll = explosion(1.1 * length, seed + 1, 0.3);
        Wave debris = decay(pulse(noise(1.1 * length, seed + 2, 0.8), 23 * pitch, 0.9), 0.4);
        return mix(mix(crack, roll, 0.9), debris, 0.25);
    }
    if (w.type == "SMALLBULLET" || has(w.name, "bullet") || has(w.name, "gun") || has(w.name, "rifle")) {
        // A burst of rounds, each a crack with a short report.
        Wave burst;
        const i32 rounds = 3 + static_cast<i32>(h % 3);
        for (i32 r = 0; r < rounds; ++r) {
            Wave round = mix(decay(noise(0.03, seed + r, 0.95), 0.006), decay(chirp(0.03, 900 * pitch, 300 * pitch), 0.01), 0.3);
            round.resize(samples_for(0.075 * length), 0.0);
            burst = then(burst, round);
        }
        return burst;
    }
    if (has(w.name, "torpedo") || has(w.name, "depth")) {
        // Under water: a muffled thud and the bubbles rising after it.
        Wave bubbles;
        for (i32 b = 0; b < 5; ++b) bubbles = then(bubbles, envelope(chirp(0.08, (300 + 60 * b) * pitch, (600 + 80 * b) * pitch), 0.01, 0.04));
        return mix(decay(mix(noise(0.9 * length, seed, 0.08), chirp(0.9 * length, 70, 30), 0.8), 0.25), bubbles, 0.3);
    }
    if (has(w.name, "flak") || has(w.name, "aa")) {
        // Two quick bright pops high in the air.
        const Wave pop = mix(crack, decay(noise(0.15, seed + 1, 0.7), 0.04), 0.6);
        Wave gap(samples_for(0.09 * length), 0.0);
        return then(then(pop, gap), pop);
    }
    if (has(w.name, "rocket")) {
        // The motor's rush, then the bang.
        return then(envelope(mix(noise(0.35 * length, seed, 0.85), chirp(0.35 * length, 500 * pitch, 1400 * pitch), 0.15), 0.02, 0.05),
                    explosion(0.5, seed + 1, 0.55));
    }
    if (has(w.name, "mortar") || has(w.name, "artillery") || has(w.name, "howitzer") || has(w.name, "lob")) {
        // A heavy gun: a deep boom that rolls on.
        return mix(crack, decay(mix(noise(1.4 * length, seed, 0.25), chirp(1.4 * length, 60 * pitch, 25), 0.9), 0.35), 1.0);
    }
    if (w.type == "BARRIER" || w.type == "LANDBARRIER" || w.type == "MORALE") {
        // Laid, not fired: the charge set down with a clank and a rattle of
        // its casing (it sounds its burst, its own weapon's, when it goes off).
        const Wave clank = decay(mix(chirp(0.12, 1900 * pitch, 1500 * pitch, 0.5), noise(0.12, seed, 0.9), 0.5), 0.03);
        return then(clank, decay(pulse(noise(0.2, seed + 1, 0.7), 30 * pitch, 0.9), 0.06));
    }
    if (has(w.name, "bomb") || has(w.name, "mine") || has(w.name, "charge") || w.type == "GENERIC") {
        // Earth thrown up: a thump and a dark, long blast.
        return mix(decay(chirp(0.4, 110 * pitch, 35), 0.12), explosion(0.9 * length, seed, 0.35), 0.9);
    }
    // A tank or field gun: the muzzle's crack on a short, bright boom.
    return mix(crack, decay(mix(noise(0.55 * length, seed + 1, 0.55), chirp(0.55 * length, 140 * pitch, 45), 0.7), 0.1), 0.9);
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The weapons the files' ORDNANCE lines name, in the order they first appear.
std::vector<Weapon> weapons_of(const std::vector<std::string>& texts) {
    std::vector<Block> blocks;
    for (const std::string& t : texts) {
        const std::vector<Block> b = blocks_of(t);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    std::vector<Weapon> weapons;
    for (const std::string& t : texts) {
        each_line(t, [&](const std::string&, const std::vector<std::string>& w, bool) {
            if (w.size() < 3 || !is_ordnance(w[0]) || std::atoi(w[2].c_str()) == 0) return;
            for (const Weapon& k : weapons)
                if (k.name == w[1]) return;
            Weapon weapon{w[1], "", 0, false};
            for (const Block& b : blocks)
                if (b.name == weapon.name) weapon.type = b.type;
            weapon.burst_sound = weapon.type == "LARGEMISSILE" || weapon.type == "GUIDEDMISSILE";
            weapons.push_back(weapon);
        });
    }
    return weapons;
}

// The text with the weapons' samples in their ORDNANCE lines: the fire sound
// of every line naming a weapon, and a missile's own first line. A sound an
// author already gave stays.
std::string with_weapon_samples(const std::string& text, const std::vector<Weapon>& weapons) {
    std::string out;
    std::string block;
    bool slot_0_seen = false;
    each_line(text, [&](std::string line, const std::vector<std::string>& w, bool ended) {
        if (!w.empty() && w[0].find("END_RESOURCE") != std::string::npos) {
            block.clear();
        } else if (is_block_start(w)) {
            block = w[1];
            slot_0_seen = false;
        } else if (w.size() >= 3 && is_ordnance(w[0])) {
            // A projectile's own slot 0 is what it carries; its sound is the burst's.
            const bool first_slot_0 = !slot_0_seen && (w.size() < 8 || w[7] == "0");
            slot_0_seen = slot_0_seen || first_slot_0;
            for (const Weapon& weapon : weapons) {
                if (w.size() < 5 || w[4] != "0") break;
                if ((weapon.name == w[1] && std::atoi(w[2].c_str()) != 0) ||
                    (weapon.burst_sound && weapon.name == block && first_slot_0)) {
                    line = with_fifth_word(line, weapon.sample);
                    break;
                }
            }
        }
        out += line;
        if (ended) out += '\n';
    });
    return out;
}

// The voice classes the files' units speak with: their RESPONSE lines, and
// the class a land, air or sea unit has without one.
std::vector<std::string> voice_classes_of(const std::vector<std::string>& texts) {
    std::vector<std::string> classes;
    const auto add = [&](const std::string& c) {
        for (const std::string& k : classes)
            if (k == c) return;
        for (const char* known : unit_voice_class_names)
            if (c == known) classes.push_back(c);
    };
    for (const std::string& t : texts) {
        each_line(t, [&](const std::string&, const std::vector<std::string>& w, bool) {
            if (w.size() < 2) return;
            if (w[0] == "RESPONSE") add(w[1]);
            if (w[0] == "TYPE" && (w[1] == "LAND" || w[1] == "AIR" || w[1] == "SEA")) add(w[1]);
        });
    }
    return classes;
}

}  // namespace
}  // namespace demo_sound

int demo_write_weapon_sounds(const std::string& root) {
    using namespace demo_sound;
    // The files the missions copy in: the definitions and the 3D models'.
    const std::string maps = root + "/data/maps/";
    const char* const files[] = {"global.res", "models.res"};
    std::vector<std::string> texts;
    for (const char* f : files) texts.push_back(read_text(maps + f));
    if (texts[0].empty()) return 0;

    std::vector<Weapon> weapons = weapons_of(texts);
    const std::vector<i32> samples = free_samples();
    if (weapons.size() > samples.size()) return 0;  // more weapons than samples to hold them
    std::string lines = "\n; Sounds: each weapon's own, and the crews' voice lines (U.S., then I.L.A.)\n";
    for (size_t i = 0; i < weapons.size(); ++i) {
        Weapon& w = weapons[i];
        w.sample = samples[i];
        const std::string file = "data\\sounds\\weapons\\" + lower(w.name) + ".vag";
        if (!write_sound(root, file, EFFECT_RATE, weapon_sound(w), nullptr, 0.8)) return 0;
        lines += "SOUNDEFX " + file + " " + std::to_string(w.sample) + "\n";
    }
    if (!write_voice_lines(root, voice_classes_of(texts), &lines)) return 0;

    for (size_t f = 0; f < texts.size(); ++f) {
        if (texts[f].empty()) continue;
        std::string text = with_weapon_samples(texts[f], weapons);
        if (f == 0) text += lines;
        if (!demo_write_text_file(maps + files[f], text)) return 0;
    }
    return 1;
}
