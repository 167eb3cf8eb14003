// The test relay as a program of its own, for tests that run several copies
// of the game as separate processes.
//
//   net_relay [--seed N] [--loss R] [--duplicate R] [--reorder R] [--delay R]
//             [--delay-ms MIN-MAX] [--hold-ms MS] [--log FILE] PEER=FRONT...
//
// PEER and FRONT are "127.x.y.z:port" (the front's port may be 0: the system
// picks one). Rates are chances 0..1. Once every front is bound it prints one
// line "front N ADDRESS" per peer, then "ready", and relays on the wall clock
// until it is told to stop (SIGINT, SIGTERM) or, when its standard input is
// a pipe, until that closes;
// then it writes its log to FILE (or to standard error without one).
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/net_relay.h"

namespace {

volatile sig_atomic_t stop_asked = 0;
void ask_stop(int) { stop_asked = 1; }

int usage(const char* why) {
    std::fprintf(stderr,
                 "net_relay: %s\n"
                 "usage: net_relay [--seed N] [--loss R] [--duplicate R] [--reorder R] [--delay R]\n"
                 "                 [--delay-ms MIN-MAX] [--hold-ms MS] [--log FILE] PEER=FRONT...\n",
                 why);
    return 2;
}

bool read_rate(const char* text, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end || !(v >= 0 && v <= 1)) return false;
    *out = v;
    return true;
}

bool read_ms(const char* text, const char** rest, u32* out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || v > 600000ul) return false;
    *out = static_cast<u32>(v);
    *rest = end;
    return true;
}

u32 wall_ms() {
    using namespace std::chrono;
    return static_cast<u32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

int main(int argc, char** argv) {
    u64 seed = 1;
    NetRelayFaults faults;
    const char* log_file = nullptr;
    std::string pairs[NetRelay::MAX_PEERS];
    int peer_count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        const char* rest = nullptr;
        if (arg == "--seed" && has_value) {
            char* end = nullptr;
            seed = std::strtoull(argv[++i], &end, 10);
            if (*end) return usage("the seed is a whole number");
        } else if (arg == "--loss" && has_value) {
            if (!read_rate(argv[++i], &faults.loss)) return usage("a rate is 0..1");
        } else if (arg == "--duplicate" && has_value) {
            if (!read_rate(argv[++i], &faults.duplicate)) return usage("a rate is 0..1");
        } else if (arg == "--reorder" && has_value) {
            if (!read_rate(argv[++i], &faults.reorder)) return usage("a rate is 0..1");
        } else if (arg == "--delay" && has_value) {
            if (!read_rate(argv[++i], &faults.delay)) return usage("a rate is 0..1");
        } else if (arg == "--delay-ms" && has_value) {
            ++i;
            if (!read_ms(argv[i], &rest, &faults.delay_min_ms) || *rest != '-' ||
                !read_ms(rest + 1, &rest, &faults.delay_max_ms) || *rest || faults.delay_max_ms < faults.delay_min_ms)
                return usage("--delay-ms takes MIN-MAX milliseconds");
        } else if (arg == "--hold-ms" && has_value) {
            if (!read_ms(argv[++i], &rest, &faults.reorder_hold_ms) || *rest) return usage("--hold-ms takes milliseconds");
        } else if (arg == "--log" && has_value) {
            log_file = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return usage(("unknown or incomplete option " + arg).c_str());
        } else if (peer_count < NetRelay::MAX_PEERS && arg.find('=') != std::string::npos) {
            pairs[peer_count++] = arg;
        } else {
            return usage(("not PEER=FRONT, or too many peers: " + arg).c_str());
        }
    }
    if (peer_count == 0) return usage("no peer to front");

    NetRelay relay(seed, faults);
    for (int i = 0; i < peer_count; ++i) {
        const size_t eq = pairs[i].find('=');
        if (relay.add_peer(pairs[i].substr(0, eq), pairs[i].substr(eq + 1)) < 0) {
            std::fprintf(stderr, "net_relay: cannot front %s (loopback addresses only, the front free)\n",
                         pairs[i].c_str());
            return 1;
        }
        std::printf("front %d %s\n", i, relay.front(i).c_str());
    }
    std::printf("ready\n");
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = ask_stop;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    relay.start(wall_ms);
    struct stat input {};
    const bool watch_input = fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode);
    while (!stop_asked) {
        pollfd in{watch_input ? STDIN_FILENO : -1, POLLIN, 0};
        if (poll(&in, 1, 100) > 0) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;  // closed: the test is done with us
        }
    }
    relay.stop();

    const std::string text = relay.log_text();
    FILE* out = log_file ? std::fopen(log_file, "w") : stderr;
    if (!out) {
        std::fprintf(stderr, "net_relay: cannot write the log to %s\n", log_file);
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), out);
    if (out != stderr && std::fclose(out) != 0) return 1;
    return 0;
}
