// net_peer: one copy of the game in a multi-process network test. It starts
// on the demo data set, hosts or joins a session by the game's own flows,
// sends seeded game messages by the game's own senders, and writes every
// game message it sends or carries out to its journal (see support/net_peer.h).
//
// Exit codes: 0 played; 1 could not start (data folder, map, journal, window);
// 2 a bad command line; 4 the session could not be played.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/clock.h"
#include "host/session.h"
#include "media/sound_fx.h"
#include "net/net_message.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "net/session.h"
#include "map/fog.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "map/terrain.h"
#include "platform/input.h"
#include "script/phase_plan.h"
#include "platform/startup.h"
#include "shell/config.h"
#include "shell/mission_loop_internal.h"
#include "shell/shell.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "support/harness.h"
#include "support/net_peer.h"

namespace {

int usage(const std::string& why) {
    std::fprintf(stderr,
                 "net_peer: %s\n"
                 "usage: net_peer (--host | --join ADDRESS) --local ADDRESS [--name NAME] [--map N]\n"
                 "                [--players N] [--seed N] [--messages N] [--steps N] [--fight] [--die-at TICK]\n"
                 "                [--version N] [--journal FILE] [--data FOLDER]\n",
                 why.c_str());
    return 2;
}

// Test sessions find only each other: an identity no copy of the game uses.
constexpr u8 PEER_APPLICATION[16] = {0x6e, 0x70, 0x65, 0x65, 0x72, 0x2d, 0x74, 0x65,
                                     0x73, 0x74, 0x2d, 0x6f, 0x6e, 0x6c, 0x79, 0x21};

// The lobby's ready button, which a player clicks once.
constexpr i32 READY_X = 400, READY_Y = 578;
// Questions the screens may put ("try again?") are answered yes this often.
constexpr i32 RETRIES = 10;

NetPeerJournal* journal = nullptr;
NetPeerLobby lobby;
char settings_name[NET_PLAYER_NAME_SIZE] = "";
i32 retries_left = RETRIES;

void no_message_box(const char*) {}

i32 answer(const char* question) {
    const bool again = std::strstr(question, "again") != nullptr && retries_left-- > 0;
    std::fprintf(stderr, "net_peer: asked \"%s\": %s\n", question, again ? "yes" : "no");
    return again ? 1 : 0;
}

char* player_name(i32* size) {
    *size = static_cast<i32>(sizeof settings_name);
    return settings_name;
}

// A copy of another version: its record says so once it is in the lobby,
// and it notes how long the session lasted after that.
i32 forced_version = -1;
std::string status_path;
std::string journal_path;
u32 forced_at_ms = 0;
bool drop_noted = false;

void note_drop() {
    if (forced_at_ms == 0 || drop_noted || net_state != NET_STATE_OFF) return;
    drop_noted = true;
    if (std::FILE* f = std::fopen(status_path.c_str(), "a")) {
        std::fprintf(f, "dropped %u\n", host_tick_ms() - forced_at_ms);
        std::fclose(f);
    }
}

void force_version() {
    const i32 slot = net_player_slot_of(net_local_player_id);
    if (forced_version < 0 || forced_at_ms != 0 || slot >= NET_MAX_PLAYERS || !net_player_table_received) return;
    NetPlayerRecord& r = net_player_table[slot];
    r.version_rating = static_cast<i32>(static_cast<u32>(forced_version) << 24 | (r.version_rating & 0xFFFFFF));
    net_send_own_player_record();
    net_flush_send_queue_now();
    forced_at_ms = host_tick_ms();
    if (forced_at_ms == 0) forced_at_ms = 1;
}

// Once in the lobby, "<journal>.lobby" says so: a test starts the joiners
// only once their host can be found.
void mark_lobby() {
    static bool marked = false;
    if (marked || journal_path.empty()) return;
    marked = true;
    if (std::FILE* f = std::fopen((journal_path + ".lobby").c_str(), "w")) std::fclose(f);
}

void lobby_frame() {
    mark_lobby();
    force_version();
    note_drop();
    if (lobby.frame() == NetPeerLobby::CLICK_READY) inject_click_at(1, READY_X, READY_Y);
}

// The world of the mission the host chose, built as the front end and the
// mission start build it for a network game, up to the start line.
void start_mission(MissionRun* run) {
    def_load_mission(current_mission_number);
    map_alloc_tile_library();
    map_load_project(mission_project_path);
    fog_init_grids();
    mission_started_networked = 1;
    mission_start(run);
}

// What the copy is at, with the real time since it began, for the log a
// test keeps.
void note(const char* what) {
    static const auto began = std::chrono::steady_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    std::fprintf(stderr, "net_peer: %6lld ms %s (tick %d)\n", static_cast<long long>(ms.count()), what,
                 simulation_tick);
}

int play(const NetPeerOptions& o) {
    note("starting");
    MainWindow window;
    if (!window.ok()) {
        std::fprintf(stderr, "net_peer: no window\n");
        return 1;
    }
    net_application_guid = PEER_APPLICATION;
    config_block = ConfigBlock{};
    snd_load_effect_table();
    shell_open_menu_display();
    // Nobody reads the mission's phase messages.
    phase_plan_show_modal = no_message_box;

    std::snprintf(settings_name, sizeof settings_name, "%s", o.name.c_str());
    net_screen_hooks = {answer, nullptr, player_name, nullptr, lobby_frame, nullptr, nullptr};
    lobby = NetPeerLobby(o.host ? o.players : 0, o.map);
    // Started to play at once, as with the S switch: a joiner takes the
    // first session it finds at the address.
    net_role_switch = 1;
    network_role = o.host ? 1 : 0;
    if (!o.host) std::snprintf(net_host_address, sizeof net_host_address, "%s", o.join.c_str());
    current_mission_number = o.map;
    NetPeerPlay peer(o, journal);
    forced_version = o.version;
    status_path = o.journal + ".status";
    journal_path = o.journal;
    // A joiner turned away leaves the program from inside the lobby.
    plat_shutdown_hook = note_drop;
    const u32 session_began = host_tick_ms();
    if (!net_start_host_or_join()) {
        note_drop();
        std::fprintf(stderr, "net_peer: the session did not start\n");
        return 4;
    }
    note("in the game");
    peer.send_unreliable();
    MissionRun run;
    start_mission(&run);
    peer.start_ms = static_cast<i32>(host_tick_ms() - session_began);
    note("past the start line");
    std::string error;
    const bool played = o.steps > 0 ? peer.run_long(&error) : peer.run(&error);
    note("played");
    if (!played) {
        std::fprintf(stderr, "net_peer: %s\n", error.c_str());
        net_release();
        return 4;
    }
    net_release();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    NetPeerOptions options;
    std::string error;
    if (!net_peer_parse_options(argc, argv, &options, &error)) return usage(error);
    // The journal is named from where the copy was started, before it moves
    // into the data folder (which it never writes into).
    if (!options.journal.empty()) options.journal = std::filesystem::absolute(options.journal).string();
    NetPeerJournal own_journal;
    if (!options.journal.empty() && !own_journal.open(options.journal)) {
        std::fprintf(stderr, "net_peer: cannot write the journal %s\n", options.journal.c_str());
        return 1;
    }
    if (!net_peer_start_on_data(options, &error)) {
        std::fprintf(stderr, "net_peer: %s\n", error.c_str());
        return 1;
    }
    journal = &own_journal;
    char local[16];
    std::snprintf(local, sizeof local, "%u.%u.%u.%u", options.local_address >> 24,
                  (options.local_address >> 16) & 255, (options.local_address >> 8) & 255,
                  options.local_address & 255);
    host_session_set_local(local, options.local_port);
    const int result = play(options);
    own_journal.close();
    return result;
}
