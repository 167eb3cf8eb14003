// The demo generator, whole, on one core (taskset -c 0): it must write the
// data set in under 30 s. Measured against copying the set it wrote, file
// by file, in the same run; the generator's CPU time (its own and what it
// waits on in the kernel) is reported beside the wall time, since the
// machine may be shared.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_timing.h"

namespace {

namespace fs = std::filesystem;

double children_cpu_s() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

std::string make_folder() {
    std::string pattern = (fs::temp_directory_path() / "dunmere-gen-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : "";
}

void DemoGenerationOnOneCore(benchmark::State& state) {
    const std::string folder = make_folder();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string set = folder + "/set", log = folder + "/log.txt";
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy taskset -c 0 " +
                                std::string(DUNMERE_BIN_DIR) + "/demo/dunmere_demo '" + set + "' >'" + log + "'";
    double wall = 0.0, cpu = 0.0;
    int runs = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(set, ec);
        const double cpu0 = children_cpu_s();
        const auto t0 = bench::Clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the generator failed (is taskset there?)");
            break;
        }
        const double seconds = std::chrono::duration<double>(bench::Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += children_cpu_s() - cpu0;
        ++runs;
    }
    if (runs > 0) {
        // The reference: the same files with the same bytes, copied.
        const bench::Times copy = bench::reference_times(1, [&] {
            std::error_code ec;
            fs::remove_all(folder + "/copy", ec);
            fs::copy(set, folder + "/copy", fs::copy_options::recursive, ec);
        });
        state.counters["wall_s"] = wall / runs;
        state.counters["cpu_s"] = cpu / runs;
        state.counters["limit_share"] = wall / runs / 30.0;
        state.counters["limit_share_cpu"] = cpu / runs / 30.0;
        state.counters["copy_ratio"] = wall / runs / (copy.wall_ns / 1e9);
        state.counters["copy_ratio_cpu"] = cpu / runs / (copy.cpu_ns / 1e9);
        std::ifstream in(log);
        std::string line, last;
        while (std::getline(in, line)) last = line;
        std::printf("%s\n", last.c_str());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

BENCHMARK(DemoGenerationOnOneCore)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
