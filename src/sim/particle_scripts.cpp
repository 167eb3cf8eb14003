/*
 * Turns the text of a particle script file into fixed-size programs in particle_script_table.
 * fx_load_scripts fetches the file named by fx_script_path and hands it to fx_read_scripts, which
 * empties the table and feeds the text line by line to a Loader. The Loader opens a slot at each
 * PARTICLESTART and appends one instruction per recognised keyword line, with operands read in the
 * form the keyword table gives. Definition and script names become indices during this reading, so
 * definitions must be findable before a load, and a script must stand in the text before the lines
 * that name it.
 */
#include "sim/particle_scripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "sim/resource_defs.h"

ParticleScript particle_script_table[FX_SCRIPT_MAX];
i32 particle_script_count = 0;
char fx_script_path[FX_SCRIPT_PATH_SIZE] = "data\\maps\\particle.sct";

namespace {

// How a keyword's operands are written on its line.
enum class Form {
    Number,       // one number (absent: 0)
    Spawn,        // definition, yaw, distance, zoom, speed, script, x offset, altitude offset
    RandomSpawn,  // four definitions, yaw, distance, zoom, speed, script, two unused numbers
    Scripts,      // four script names
    Definition,   // one definition name
    Smoke,        // definition, zoom, spacing
};

// operands is both the number of values read_operands writes for the form and the number of slots
// the instruction takes up, so the two must agree.
struct Keyword {
    const char* word;
    i32 operands;
    Form form;
};

// Indexed by instruction code, so the entries must keep the order of FxOpcode. An entry left out
// at the end would hold a null word, which keyword_code would pass to strcmp.
constexpr Keyword keywords[FX_OP_COUNT] = {
    {"Nothing", 1, Form::Number},
    {"SPAWN", 8, Form::Spawn},
    {"OBJECTSPAWN", 8, Form::Spawn},
    {"SELFSPAWN", 8, Form::Spawn},
    {"RANDOMSPAWN", 11, Form::RandomSpawn},
    {"ORDSPAWN", 1, Form::Number},
    {"RANDOMSCRIPT", 4, Form::Scripts},
    {"SCRIPT", 1, Form::Number},
    {"SPEED", 1, Form::Number},
    {"SPEED_RATE", 1, Form::Number},
    {"SPEED_DELTA", 1, Form::Number},
    {"ZOOM", 1, Form::Number},
    {"ZOOM_RATE", 1, Form::Number},
    {"ZOOM_DELTA", 1, Form::Number},
    {"YAW", 1, Form::Number},
    {"YAWOFFSET", 1, Form::Number},
    {"YAW_RATE", 1, Form::Number},
    {"YAW_DELTA", 1, Form::Number},
    {"PITCH", 1, Form::Number},
    {"PITCHOFFSET", 1, Form::Number},
    {"PITCH_RATE", 1, Form::Number},
    {"PITCH_DELTA", 1, Form::Number},
    {"ROLL", 1, Form::Number},
    {"ROLLOFFSET", 1, Form::Number},
    {"ROLL_RATE", 1, Form::Number},
    {"ROLL_DELTA", 1, Form::Number},
    {"ALTITUDE", 1, Form::Number},
    {"ALTITUDE_RATE", 1, Form::Number},
    {"ALTITUDE_DELTA", 1, Form::Number},
    {"ANIMATE", 1, Form::Number},
    {"ANIMATETOLAST", 1, Form::Number},
    {"ANIMATE_RATE", 1, Form::Number},
    {"ANIMATE_DELTA", 1, Form::Number},
    {"WAIT", 1, Form::Number},
    {"PARTICLE_END", 1, Form::Number},
    {"RANDOM_SPEED", 1, Form::Number},
    {"RANDOM_ALTITUDE", 1, Form::Number},
    {"RANDOM_YAW", 1, Form::Number},
    {"WAITFORGROUND", 1, Form::Number},
    {"EXPLODE", 1, Form::Number},
    {"RANDOM_OFFSETS", 1, Form::Number},
    {"WATER_EFFECT", 1, Form::Definition},
    {"WAITFORALTITUDELESS", 1, Form::Number},
    {"WAITFORALTITUDEMORE", 1, Form::Number},
    {"YAWMOVEONLY", 1, Form::Number},
    {"SMOKEEFFECT", 3, Form::Smoke},
    {"TESTFORGROUND", 1, Form::Number},
    {"MOVEBACKWARDS", 1, Form::Number},
    {"GROUNDOBJECT", 1, Form::Number},
};

// The longest instruction, RANDOMSPAWN, needs 12 words: the keyword and 11 operands. Words past
// the sixteenth are dropped.
constexpr i32 MAX_WORDS = 16;

struct Words {
    i32 count = 0;
    char text[MAX_WORDS][FX_SCRIPT_LINE_SIZE];
};

// What "%s" skips between words.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Splits a line into blank-separated words, as "%s" conversions read it.
void split(const char* line, Words* w) {
    w->count = 0;
    const char* p = line;
    while (w->count < MAX_WORDS) {
        while (blank(*p)) ++p;
        if (*p == '\0') return;
        i32 n = 0;
        char* out = w->text[w->count++];
        while (*p && !blank(*p)) {
            // A longer word would be cut but still consumed whole, so its tail never turns into a
            // word of its own.
            if (n < FX_SCRIPT_LINE_SIZE - 1) out[n++] = *p;
            ++p;
        }
        out[n] = '\0';
    }
}

// What stops a line: the reason is printed and the line dropped.
struct LineReader {
    const Words& words;
    i32 next = 1;  // the keyword is word 0
    const char* refused = nullptr;

    const char* word() { return next < words.count ? words.text[next++] : nullptr; }
    // A "%f" conversion: absent or unreadable gives 0 (and, as a scanned line
    // stops at its first failure, every later operand is 0 too).
    f32 number() {
        const char* w = word();
        if (!w || refused) return 0.0f;
        char* end = nullptr;
        const f64 v = std::strtod(w, &end);
        // Nothing was converted. Moving next to the end makes word() return null from here on,
        // which is how the later numbers become 0. A word such as "12abc" does convert, to 12.
        if (end == w) {
            next = words.count;
            return 0.0f;
        }
        // strtod also accepts "inf" and "nan", and turns "1e999" into infinity; the finite test
        // refuses all three.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<f64>(FX_OPERAND_LIMIT)) {
            refused = "a number out of range";
            return 0.0f;
        }
        return static_cast<f32>(v);
    }
    const char* name() {
        const char* w = word();
        // A stored script name has room for 63 characters and its terminator, so a longer one
        // could never match.
        if (w && std::strlen(w) >= FX_SCRIPT_NAME_SIZE) refused = "a name longer than 63 characters";
        return w ? w : "";
    }
    f32 definition() {
        const char* n = name();
        // A lookup result of 0 or below is stored as 0. The line is kept, since only an overlong
        // name refuses it.
        const i32 def = refused ? 0 : def_find_by_name(n);
        return static_cast<f32>(def > 0 ? def : 0);
    }
    f32 script() {
        const char* n = name();
        // Searches the scripts opened so far. A script can name itself, because open() stores the
        // name first, but a name that appears only further down gives 0, the same as script 0.
        return refused ? 0.0f : static_cast<f32>(fx_find_script(n));
    }
};

// The operands of one instruction, read in the keyword's form.
const char* read_operands(const Words& words, i32 code, f32* out) {
    LineReader r{words};
    switch (keywords[code].form) {
    case Form::Number: out[0] = r.number(); break;
    case Form::Spawn:
        out[0] = r.definition();
        for (i32 i = 1; i <= 4; ++i) out[i] = r.number();
        out[5] = r.script();
        out[6] = r.number();
        out[7] = r.number();
        break;
    case Form::RandomSpawn:
        for (i32 i = 0; i < 4; ++i) out[i] = r.definition();
        for (i32 i = 4; i < 8; ++i) out[i] = r.number();
        out[8] = r.script();
        out[9] = r.number();
        out[10] = r.number();
        break;
    case Form::Scripts:
        for (i32 i = 0; i < 4; ++i) out[i] = r.script();
        break;
    case Form::Definition: out[0] = r.definition(); break;
    case Form::Smoke:
        out[0] = r.definition();
        out[1] = r.number();
        out[2] = r.number();
        break;
    }
    if (!r.refused && code == FX_OP_WAIT) {
        // Counts outside 0..8191 would read as the waits for the animation
        // or the altitude.
        if (out[0] < 0.0f) out[0] = 0.0f;
        if (out[0] > static_cast<f32>(FX_WAIT_STEPS_MAX)) out[0] = static_cast<f32>(FX_WAIT_STEPS_MAX);
    }
    return r.refused;
}

i32 keyword_code(const char* word) {
    for (i32 c = 0; c < FX_OP_COUNT; ++c)
        if (std::strcmp(word, keywords[c].word) == 0) return c;
    return -1;
}

// Carries the state between lines: the open script, its next free slot and the line number for
// messages.
struct Loader {
    i32 current = -1;  // no script opened yet: lines are ignored
    i32 pc = 0;
    i32 line_number = 0;
    Words words;

    void complain(const char* why) const {
        std::fprintf(stderr, "%s line %d: %s, line skipped\n", fx_script_path, line_number, why);
    }

    void open(const char* name) {
        if (std::strlen(name) >= FX_SCRIPT_NAME_SIZE) {
            complain("a script name longer than 63 characters");
            // Closes the previous script too, so the instructions under the refused name are
            // ignored instead of being added to it.
            current = -1;
            return;
        }
        current = particle_script_count;
        // The count stops at 127, so the 128th script fills slot 127 without being counted, and
        // the 129th replaces it.
        if (particle_script_count < FX_SCRIPT_MAX - 1) ++particle_script_count;
        // The last slot takes every script past the table's end, each over a clean slot.
        ParticleScript& s = particle_script_table[current];
        // Clearing matters for slot 127, which may hold an earlier script, and it gives code 0 to
        // the slots that operands will cover.
        std::memset(&s, 0, sizeof s);
        std::snprintf(s.name, sizeof s.name, "%s", name);
        pc = 0;
    }

    // 0 when reading stops.
    bool line(const char* text) {
        ++line_number;
        // The unsigned cast keeps bytes above 127 from counting as control characters. A leading
        // tab drops the line, while leading spaces do not.
        const u8 first = static_cast<u8>(text[0]);
        if (first == ';' || first == '/' || first < 32) return true;
        split(text, &words);
        if (words.count == 0) return true;
        // Once all 1496 slots are used, the next line with words on it ends the reading of the
        // whole text, even if it is a PARTICLESTART.
        if (current >= 0 && pc >= FX_SCRIPT_SLOTS) return false;
        // Matches the marker anywhere in the first word, while instruction keywords must match
        // exactly, case included.
        if (std::strstr(words.text[0], "PARTICLESTART")) {
            open(words.count > 1 ? words.text[1] : "");
            return true;
        }
        const i32 code = keyword_code(words.text[0]);
        if (code < 0 || current < 0) return true;
        const i32 n = keywords[code].operands;
        // With pc at 1490, SPAWN would end at 1498 and is skipped. pc stays put, so a shorter
        // instruction may still fit.
        if (pc + n > FX_SCRIPT_SLOTS) {
            complain("an instruction past the end of the script");
            return true;
        }
        // Sized for RANDOMSPAWN, the keyword with the most operands; a longer form needs a larger
        // array.
        f32 operands[11] = {};
        if (const char* why = read_operands(words, code, operands)) {
            complain(why);
            return true;
        }
        ParticleScript& s = particle_script_table[current];
        s.opcode[pc] = code;
        // A SPAWN at slot 0 puts its code in opcode[0] and its values in operand[0] to operand[7];
        // the next instruction starts at slot 8.
        for (i32 i = 0; i < n; ++i) s.operand[pc + i] = operands[i];
        pc += n;
        return true;
    }
};

}  // namespace

const char* fx_opcode_keyword(i32 code) { return code >= 0 && code < FX_OP_COUNT ? keywords[code].word : nullptr; }

i32 fx_opcode_operands(i32 code) { return code >= 0 && code < FX_OP_COUNT ? keywords[code].operands : 1; }

// Affects the next fx_load_scripts and the file name shown in messages. A null path becomes empty,
// and one longer than 63 characters is cut.
void fx_set_script_path(const char* path) {
    std::snprintf(fx_script_path, sizeof fx_script_path, "%s", path ? path : "");
}

void fx_clear_scripts() {
    std::memset(particle_script_table, 0, sizeof particle_script_table);
    particle_script_count = 0;
}

// The text needs no terminator, as size alone bounds it.
void fx_read_scripts(const char* text, u32 size) {
    fx_clear_scripts();
    Loader loader;
    char line[FX_SCRIPT_LINE_SIZE];
    u32 at = 0;
    while (at < size) {
        // A piece ends after a newline or when the buffer is full, as a line
        // read into a fixed buffer does.
        i32 n = 0;
        // At most 255 characters go into a piece. A line of 300 is handled as two, of 255 and 45,
        // each parsed and counted as a line of its own.
        while (at < size && n < FX_SCRIPT_LINE_SIZE - 1) {
            const char c = text[at++];
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = '\0';
        if (!loader.line(line)) return;
    }
}

void fx_load_scripts() {
    const u32 size = plat_data_file_size(fx_script_path);
    if (size == 0) {
        fx_clear_scripts();
        return;
    }
    std::vector<char> text(size);
    const u32 got = plat_read_data_file(fx_script_path, text.data());
    // Takes the smaller figure, so a short read parses only the bytes delivered and a larger
    // result cannot run past the buffer.
    fx_read_scripts(text.data(), got < size ? got : size);
}

i32 fx_find_script(const char* name) {
    if (!name || name[0] == '\0') return 0;
    // Goes through the whole table, not just particle_script_count entries, because slot 127 is
    // never counted. Unused slots have empty names and cannot match here. Of two scripts with the
    // same name, the lower index wins.
    for (i32 i = 0; i < FX_SCRIPT_MAX; ++i)
        if (std::strcmp(particle_script_table[i].name, name) == 0) return i;
    return 0;
}

const char* fx_script_name(i32 i) { return i >= 0 && i < FX_SCRIPT_MAX ? particle_script_table[i].name : ""; }
