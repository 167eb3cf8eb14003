/*
 * Serves both ends of a network test: the copy's process and the test that starts it. A copy
 * parses its command line, enters its data folder and records each message it carries out in a
 * journal. The test spawns such processes, waits for them under a time limit, and reads their
 * files back. The journal's text line of three numbers is the contract between the writer and the
 * reader here, so both must change together.
 */
#include "support/net_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "host/files.h"
#include "platform/files.h"

extern char** environ;

namespace {

// Writes the result only on success. errno is cleared first because strtoll sets it on overflow
// but never resets it, and the check of end refuses trailing text such as "12x".
bool whole_number(const char* text, long long low, long long high, long long* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

bool octet(const char*& p, u32* out) {
    u32 v = 0;
    i32 digits = 0;
    // Reads up to four digits, one more than allowed, so that "1234" is seen as too long instead
    // of leaving a stray 4 behind. The count also keeps v from overflowing. Leading zeros pass:
    // "007" is 7.
    while (*p >= '0' && *p <= '9' && digits < 4) {
        v = v * 10 + static_cast<u32>(*p++ - '0');
        ++digits;
    }
    if (digits == 0 || digits > 3 || v > 255) return false;
    *out = v;
    return true;
}

}  // namespace

bool net_peer_parse_address(const std::string& text, u32* address, u16* port) {
    const char* p = text.c_str();
    u32 a = 0;
    for (i32 i = 0; i < 4; ++i) {
        u32 v = 0;
        if (!octet(p, &v)) return false;
        a = a << 8 | v;
        // A dot is consumed only between octets; after the fourth, p stands on the colon or the
        // end.
        if (i < 3 && *p++ != '.') return false;
    }
    long long n = 0;
    if (*p == ':') {
        if (!whole_number(p + 1, 1, 65535, &n)) return false;
    } else if (*p != '\0') {
        return false;
    }
    // Only loopback addresses pass, so a test never leaves this machine.
    if (a >> 24 != 127) return false;
    *address = a;
    *port = static_cast<u16>(n);
    return true;
}

bool net_peer_parse_options(i32 argc, const char* const* argv, NetPeerOptions* o, std::string* error) {
    *o = NetPeerOptions{};
    bool joins = false;
    for (i32 i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next word is taken as the value whatever it looks like, even if it begins with
        // dashes.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        auto need = [&](bool ok, const char* why) {
            if (!ok) *error = arg + ": " + why;
            return ok;
        };
        // Switches without a value come before the check for one, so they may stand last on the
        // line.
        if (arg == "--host") {
            o->host = true;
            continue;
        }
        if (arg == "--fight") {
            o->fight = true;
            continue;
        }
        if (!value) {
            *error = arg + (arg.rfind("--", 0) == 0 ? ": needs a value" : ": not an option");
            return false;
        }
        // Steps over the value, so the loop does not take it for an option.
        ++i;
        u32 address = 0;
        u16 port = 0;
        if (arg == "--join") {
            if (!need(net_peer_parse_address(value, &address, &port), "the host's address is 127.x.y.z[:port]"))
                return false;
            o->join = value;
            joins = true;
        } else if (arg == "--local") {
            if (!need(net_peer_parse_address(value, &o->local_address, &o->local_port), "this copy's address is 127.x.y.z[:port]"))
                return false;
            o->local = value;
        } else if (arg == "--name") {
            if (!need(*value && std::strlen(value) < 32, "a name of 1..31 characters")) return false;
            o->name = value;
        } else if (arg == "--map") {
            if (!need(whole_number(value, 50, 99, &n), "a network map is 50..99")) return false;
            o->map = static_cast<i32>(n);
        } else if (arg == "--players") {
            if (!need(whole_number(value, 2, 4, &n), "2..4 players")) return false;
            o->players = static_cast<i32>(n);
        } else if (arg == "--seed") {
            if (!need(whole_number(value, 0, 0x7FFFFFFFFFFFFFFFll, &n), "the seed is a whole number")) return false;
            o->seed = static_cast<u64>(n);
        } else if (arg == "--messages") {
            if (!need(whole_number(value, 0, 100000, &n), "0..100000 messages")) return false;
            o->messages = static_cast<i32>(n);
        } else if (arg == "--steps") {
            if (!need(whole_number(value, 0, 1000000, &n), "0..1000000 steps")) return false;
            o->steps = static_cast<i32>(n);
        } else if (arg == "--die-at") {
            if (!need(whole_number(value, 1, 1000000, &n), "a tick of 1..1000000")) return false;
            o->die_at = static_cast<i32>(n);
        } else if (arg == "--version") {
            if (!need(whole_number(value, 0, 255, &n), "a version of 0..255")) return false;
            o->version = static_cast<i32>(n);
        } else if (arg == "--journal") {
            o->journal = value;
        } else if (arg == "--data") {
            o->data = value;
        } else {
            *error = arg + ": not an option";
            return false;
        }
    }
    // Equal means both or neither: exactly one of the two roles must be given.
    if (o->host == joins) {
        *error = "one of --host or --join ADDRESS";
        return false;
    }
    if (o->fight && o->steps == 0) {
        *error = "--fight needs the long game (--steps)";
        return false;
    }
    // 0 steps means no long game and passes; any other count must exceed the quiet steps.
    if (o->steps > 0 && o->steps <= NetPeerPlay::QUIET_STEPS) {
        *error = "--steps must leave room for the quiet steps at the end";
        return false;
    }
    if (o->local.empty()) {
        *error = "--local ADDRESS is needed";
        return false;
    }
    return true;
}

bool net_peer_start_on_data(const NetPeerOptions& o, std::string* error) {
    // Changes the directory of the whole process, so a relative path opened after this starts in
    // the data folder.
    if (!o.data.empty() && chdir(o.data.c_str()) != 0) {
        *error = "cannot enter the data folder " + o.data;
        return false;
    }
    // Listings taken in the former directory no longer apply, so they go before the mission is
    // looked up.
    host_files_forget_listings();
    char mission[64];
    // Map 50 gives data\missions\miss50.mis, in the game's own path form.
    std::snprintf(mission, sizeof mission, "data\\missions\\miss%02d.mis", o.map);
    if (!plat_data_file_exists(mission)) {
        *error = std::string("no ") + mission + " in the data folder";
        return false;
    }
    return true;
}

NetPeerJournal::~NetPeerJournal() { close(); }

bool NetPeerJournal::open(const std::string& path) {
    // Reopening closes the former file first, and mode "w" empties whatever the new path held.
    close();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void NetPeerJournal::record(const NetPeerExecution& e) {
    if (!file_) return;
    std::fprintf(file_, "%d %d %d\n", e.origin, e.sequence, e.type);
    // Flushed line by line, because a copy may be ended by SIGKILL, which would lose what stdio
    // still buffers.
    std::fflush(file_);
}

void NetPeerJournal::close() {
    if (file_) std::fclose(file_);
    // Cleared so that a second close does nothing, as when the destructor follows an explicit
    // close, and record then ignores its calls.
    file_ = nullptr;
}

// Returns the child's pid, or -1 when it could not be started. The first word must be the
// program's path, as PATH is not searched. The caller has to wait for the child.
pid_t net_peer_spawn(const std::vector<std::string>& words, const std::string& log) {
    std::vector<char*> argv;
    // The pointers lead into words, which outlives the spawn call; the cast only suits its
    // signature.
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1. Both outputs then share one file position, so
    // neither writes over the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The pids must be children of this process not yet reaped. Returns only when all have ended, at
// once for an empty list.
void net_peer_wait(const std::vector<pid_t>& pids, std::vector<int>* statuses, std::chrono::milliseconds limit,
                   const std::function<bool()>& pass) {
    // -1 marks a process still running; a real wait status is never negative.
    statuses->assign(pids.size(), -1);
    const auto began = std::chrono::steady_clock::now();
    for (size_t running = pids.size(); running > 0;) {
        // Killing does not end the wait: the killed processes are still collected below, in this
        // round or a later one. Until then their pids cannot be reused, so a repeated kill hits
        // nothing else.
        if ((pass && pass()) || std::chrono::steady_clock::now() - began > limit)
            for (size_t i = 0; i < pids.size(); ++i)
                if ((*statuses)[i] < 0) kill(pids[i], SIGKILL);
        running = 0;
        for (size_t i = 0; i < pids.size(); ++i) {
            int status = 0;
            if ((*statuses)[i] >= 0) continue;
            if (waitpid(pids[i], &status, WNOHANG) == pids[i]) (*statuses)[i] = status;
            else ++running;
        }
        // The copies run in real time; waiting for them need not spin.
        if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A missing file gives the same "" as an empty one, so callers can poll for a file another process
// has yet to write.
std::string net_peer_read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool net_peer_read_journal(const std::string& path, std::vector<NetPeerExecution>* out) {
    out->clear();
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char line[128];
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, f)) {
        NetPeerExecution e{};
        char extra = 0;
        // The last field catches trailing text: "1 7 3" converts three items, "1 7 3 9" four and
        // "1 7" two, and only three pass. The first bad line stops the reading, with the good
        // lines before it kept in out.
        ok = std::sscanf(line, "%d %d %d %c", &e.origin, &e.sequence, &e.type, &extra) == 3;
        if (ok) out->push_back(e);
    }
    std::fclose(f);
    return ok;
}
