// Compiling the command scripts of a full mission: 256 script files of 4064
// words each, every one compiled into its slot as the objects' first steps
// do, measured against reading the same files' bytes through the same data
// layer in the same run. Counters: x_read and x_read_cpu, how many reads of
// all 256 files one compilation of all 256 costs in wall and CPU time; and
// us and us_cpu, microseconds for all 256.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ai/state_codes.h"
#include "bench_folder.h"
#include "bench_timing.h"
#include "platform/files.h"
#include "script/command_script.h"
#include "script/script_compiler.h"
#include "script/script_slots.h"
#include "sim/mission_state.h"
#include "sim/objects.h"

namespace {

constexpr i32 SCRIPTS = SCRIPT_SLOTS;
constexpr i32 FIRST_ROW = 1;

// One script of exactly SCRIPT_CODE_LIMIT words: what the game's scripts are
// made of (streams of orders, guarded commands, waits, loops with labels),
// with comments between, and nothing that takes a string, which 256 full
// scripts would run out of.
std::string script_text(i32 n) {
    const char* const lines[] = {
        "; hold the crossing until the bridge is taken\r\n",
        "BEGINSTREAM\r\n",                                             // 1
        "MOVE_UNIT -2 2400 2500 0\r\n",                                // 5
        "IF DESTROYED -1 THEN SAD_UNIT -2 2600 2500\r\n",              // 11
        "IFONCE FORCESINAREA -2 0 400 2 3 THEN ATKUNIT -2 -1\r\n",     // 10
        "ENDSTREAM\r\n",                                               // 1
        "WAITFORTIME 25\r\n",                                          // 3
        "IF UNIT_IN_AREA -2 2000 2000 3000 3000 THEN REPEAT 2\r\n",    // 9
        "RCNUNIT -2 -1\r\n",                                           // 4
        "LOOPCOUNT 1\r\n",                                             // 2
    };
    std::string s;
    i32 words = 0, label = 0;
    const i32 sizes[] = {0, 1, 5, 11, 10, 1, 3, 9, 4, 2};
    char line[64];
    while (true) {
        for (i32 k = 0; k < 10; ++k) {
            if (words + sizes[k] + 4 > SCRIPT_CODE_LIMIT) goto pad;
            s += lines[k];
            words += sizes[k];
        }
        if (label < 90 && words + 9 + 4 <= SCRIPT_CODE_LIMIT) {
            std::snprintf(line, sizeof line, "! step%d_%d\r\nIF LOOPCOUNT_LESSEQUAL 3 THEN GOTO step%d_%d\r\n", n,
                          label, n, label);
            s += line;
            words += 9;
            ++label;
        }
    }
pad:
    while (words < SCRIPT_CODE_LIMIT) {
        s += "NOOP\r\n";
        ++words;
    }
    return s;
}

struct Scripts {
    bench::DataFolder folder;
    std::vector<std::string> paths;
    Scripts() {
        std::filesystem::create_directories("data/sbms/level01");
        for (i32 k = 0; k < SCRIPTS; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "data/sbms/level01/cbms%04d.qws", k + 1);
            std::ofstream(name, std::ios::binary) << script_text(k + 1);
            std::snprintf(name, sizeof name, "DATA\\SBMS\\LEVEL01\\CBMS%04d.qws", k + 1);
            paths.emplace_back(name);
        }
        current_mission_number = 1;
    }
};

Scripts& scripts() {
    static Scripts s;
    return s;
}

void compile_all() {
    scr_free_all_scripts();
    for (i32 k = 0; k < SCRIPTS; ++k) {
        ObjectRecord& o = object_table[FIRST_ROW + k];
        o.script_flags = SCRIPT_FLAG_HAS_SCRIPT;
        o.script_number = k + 1;
        scr_compile_object_script(FIRST_ROW + k);
    }
}

std::vector<u8>& read_buffer() {
    static std::vector<u8> b(1 << 20);
    return b;
}

void read_all() {
    for (const std::string& p : scripts().paths) {
        const u32 n = plat_data_file_size(p.c_str());
        if (n > read_buffer().size()) read_buffer().resize(n);
        plat_read_data_file(p.c_str(), read_buffer().data());
        benchmark::DoNotOptimize(read_buffer().data());
    }
}

void BM_ReadScriptFiles(benchmark::State& state) {
    scripts();
    for (auto _ : state) read_all();
}

void BM_CompileScripts(benchmark::State& state) {
    scripts();
    compile_all();
    // Every script must come out whole, or the figure means nothing.
    for (i32 k = 0; k < SCRIPTS; ++k)
        if (script_slot_table[k].length != SCRIPT_CODE_LIMIT + 1) {
            state.SkipWithError("a script did not compile to its full length");
            return;
        }
    const bench::Times reference = bench::reference_times(3, read_all);
    const bench::Start start;
    for (auto _ : state) compile_all();
    bench::report_ratios(state, start, reference, "x_read");
    const bench::Times per = bench::per_iteration(state, start);
    state.counters["us"] = per.wall_ns / 1000.0;
    state.counters["us_cpu"] = per.cpu_ns / 1000.0;
    scr_free_all_scripts();
}

}  // namespace

BENCHMARK(BM_ReadScriptFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileScripts)->Unit(benchmark::kMicrosecond);
