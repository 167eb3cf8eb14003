// Hosting and joining through the network screens, with the real session on
// 127.0.0.1 and a fake machine speaking the session's datagrams by hand.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/session.h"
#include "host/session_wire.h"
#include "net/chat.h"
#include "net/chat.h"
#include "net/lobby.h"
#include "net/map_list.h"
#include "net/net_message.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "host/registry.h"
#include "net/session.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "script/roe.h"
#include "sim/mission_state.h"
#include "sim/random.h"
#include "sim/sim_step.h"
#include "script/screens_fixture.h"
#include "support/harness.h"
#include "support/session_peer.h"

namespace session_flows_test_cpp {

namespace {

using Bytes = SessionBytes;

constexpr u8 APP[16] = {0x31, 0x07, 0xA2, 0x5C, 0x19, 0x44, 0x0E, 0xD1, 0x6B, 0x80, 0x22, 0x3F, 0x97, 0x05, 0xC8, 0x6A};

// ---- datagrams by hand -------------------------------------------------

i32 kind_of(const Bytes& b) { return b.size() >= 8 ? b[4] : -1; }
i32 word_at(const Bytes& b, size_t at) { return at + 4 <= b.size() ? net_get_i32(b.data() + at) : 0; }

// A game message inside a data datagram: its type when it is one, else -1.
i32 message_type(const Bytes& b) {
    if (kind_of(b) != HOST_SESSION_KIND_DATA || b.size() < HOST_SESSION_HEADER_SIZE + NET_HEADER_SIZE) return -1;
    return word_at(b, HOST_SESSION_HEADER_SIZE + 4);
}
const u8* message_of(const Bytes& b) { return b.data() + HOST_SESSION_HEADER_SIZE; }

// A player-table message as a machine of the game sends it to another;
// records, ids and names for the first slots.
Bytes table_message(i32 origin, i32 destination, i32 payload_length, const std::vector<NetPlayerRecord>& records,
                    const std::vector<i32>& ids, const std::vector<const char*>& names) {
    Bytes m(NET_MESSAGE_BLOCK_SIZE, 0);
    NetMessageHeader h{};
    h.type = NET_MSG_PLAYER_TABLE;
    h.origin = origin;
    h.destination = destination;
    h.payload_length = payload_length;
    h.total_length = NET_MESSAGE_BLOCK_SIZE;
    net_encode_header(h, m.data());
    u8* p = m.data() + NET_HEADER_SIZE;
    for (size_t s = 0; s < records.size(); ++s)
        net_encode_player_record(records[s], p + NET_TABLE_RECORDS + s * NET_PLAYER_RECORD_SIZE);
    for (size_t s = 0; s < ids.size(); ++s) net_put_i32(p + NET_TABLE_IDS + 4 * s, ids[s]);
    for (size_t s = 0; s < names.size(); ++s)
        std::strcpy(reinterpret_cast<char*>(p + NET_TABLE_NAMES + s * NET_PLAYER_NAME_SIZE), names[s]);
    Bytes b = session_head(HOST_SESSION_KIND_DATA);
    b.insert(b.end(), m.begin(), m.end());
    return b;
}

// A joiner leaving as the game does: the leave message to the host, then
// the session's own leave.
void peer_sends_leave(SessionPeer& peer, i32 peer_id, i32 host_id, u16 port) {
    Bytes m(NET_CONTROL_MESSAGE_SIZE, 0);
    net_put_i32(m.data() + 4, NET_MSG_LEAVE);
    net_put_i32(m.data() + 8, peer_id);
    net_put_i32(m.data() + 12, host_id);
    Bytes b = session_head(HOST_SESSION_KIND_DATA);
    b.insert(b.end(), m.begin(), m.end());
    peer.send(b, port);
    peer.send(session_head(HOST_SESSION_KIND_LEAVE), port);
}

// A host's answer to a search: a session of that name, room for four, one
// player in it.
Bytes search_answer(const Bytes& search, const char* name) {
    Bytes a = session_head(HOST_SESSION_KIND_ANSWER);
    session_put_application(a, APP);
    session_put_word(a, static_cast<u32>(word_at(search, 24)));
    session_put_word(a, 4);
    session_put_word(a, 1);
    session_put_name(a, name);
    return a;
}

NetPlayerRecord record(i32 state, i32 colour, i32 camouflage = 0, i32 mission = 0) {
    NetPlayerRecord r{};
    r.state = state;
    r.colour = colour;
    r.camouflage = camouflage;
    r.mission = mission;
    r.version_rating = NET_GAME_VERSION << 24 | 300;
    return r;
}

// ---- the screens' hooks -------------------------------------------------

char settings_name[64] = "";
std::vector<std::string> questions;
void (*frame_step)() = nullptr;

i32 answer_no(const char* question) {
    questions.emplace_back(question);
    return 0;
}
char* player_name(i32* size) {
    *size = static_cast<i32>(sizeof settings_name);
    return settings_name;
}
void on_frame() {
    if (frame_step) frame_step();
}

// Keeps the frame the lobby presents at its `frame`th frame, as drawn before
// the cursor goes into it.
struct LobbyShot {
    static inline i32 frame = 0;
    static inline std::vector<u16> kept;
    static inline i32 (*chained)() = nullptr;
    static i32 hook() {
        if (net_lobby.frame == frame && kept.empty())
            kept.assign(display_frame_buffer, display_frame_buffer + 800 * 600);
        return chained ? chained() : 0;
    }
    static void start(i32 at) {
        frame = at;
        kept.clear();
        chained = display_hooks.present_begin;
        display_hooks.present_begin = hook;
    }
    static void stop() { display_hooks.present_begin = chained; }
};

// The fonts the lobby writes in, from the demo's set, plain until a screen
// says otherwise (the session list leaves its shadow behind).
void load_lobby_fonts() {
    img_set_text_smoothing(0);
    img_set_text_shadow(0, 0, 0);
    img_load_font(4, "data\\fonts\\fontk16.tga");
    img_load_font(5, "data\\fonts\\fontk16i.tga");
    img_load_font(10, "data\\fonts\\font10.tga");
    img_load_font(12, "data\\fonts\\font12.tga");
}

// Esc held as long as a player's press lasts: the lobby's chat line pumps
// several times a frame, and the lobby looks for Esc once a frame.
constexpr i32 ESCAPE_PUMPS = 12;

// Clicks the lobby's ready button at the next pump.
void click_ready() { inject_click_at(1, NET_LOBBY_READY_X + 10, NET_LOBBY_READY_Y + 5); }

// A joiner says he is ready once his lobby has shown `from_frame` frames,
// clicking again every eighth frame until it takes (a click lands within a
// few frames).
void ready_in_lobby(i32 from_frame, i32* frames) {
    const i32 own = net_player_slot_of(net_local_player_id);
    if (net_lobby.frame >= from_frame && net_lobby.countdown == 0 && own < NET_MAX_PLAYERS &&
        net_player_table[own].state < NET_PLAYER_READY && ++*frames % 8 == 1)
        click_ready();
}

// The game as a network game starts it, on a fake clock, with the session
// bound to 127.0.0.1 and this fixture's hooks, on the demo's art (the
// screens' popups and the lobby's lists need theirs).
class SessionFlows : public testing::Test {
  protected:
    TempFolder folder;
    u16 port = 0;
    void SetUp() override {
        ASSERT_TRUE(copy_demo_data(folder.root())) << "no demo data set";
        host_files_forget_listings();
        port = session_free_port();
        host_session_set_local("127.0.0.1", port);
        host_clock_use_fake(true, 5000);
        sim_seed_random(7);
        net_application_guid = APP;
        net_reset_player_tables();
        net_transport_reset();
        net_address_typed = 0;
        return_to_lobby = 0;
        net_role_switch = 0;
        launch_network_start = NETWORK_START_MENU;
        questions.clear();
        frame_step = nullptr;
        net_screen_hooks = {answer_no, nullptr, player_name, nullptr, on_frame, nullptr, nullptr};
        net_lobby = NetLobbyState{};
        launch_player_name[0] = '\0';
    }
    void TearDown() override {
        net_release();
        host_session_stop();
        launch_player_name[0] = '\0';
        net_screen_hooks = {};
        frame_step = nullptr;
        net_application_guid = nullptr;
        net_role_switch = 0;
        network_role = 0;
        net_state = NET_STATE_OFF;
        net_local_player_id = net_host_player_id = 0;
        net_reset_player_tables();
        net_transport_reset();
        host_clock_use_fake(false);
    }
};

// The same as far as the lobby, in a window the lobby draws into and takes
// clicks from.
class LobbyFlows : public SessionFlows {
  protected:
    MainWindow window;
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        inject_focus(true);
        plat_pump_frame();
        SessionFlows::SetUp();
    }
    void TearDown() override {
        SessionFlows::TearDown();
        plat_close_display();
    }
};

// ---- hosting --------------------------------------------------------------

// A machine that joins by hand, one step each frame of the host's screens:
// it joins, creates its player, waits for the table naming it, says it is
// ready and waits to be started.
struct FakeJoiner {
    SessionPeer peer{"127.0.0.2"};
    u16 host_port = 0;
    i32 stage = 0;
    i32 id = 0;
    i32 frames = 0;
    bool started = false;
    bool host_clicked = false;
    i32 started_mission = -1;
    std::vector<Bytes> tables;

    void step() {
        ++frames;
        if (frames > 3000 && frames % 8 == 0) inject_key_held(VK_ESCAPE, ESCAPE_PUMPS);  // never for ever
        std::vector<Bytes> got;
        for (Bytes b = peer.receive(0); !b.empty(); b = peer.receive(0)) got.push_back(b);
        if (stage == 0) {
            Bytes j = session_head(HOST_SESSION_KIND_JOIN);
            j.insert(j.end(), APP, APP + 16);
            session_put_word(j, 0x1111);
            peer.send(j, host_port);
            stage = 1;
            return;
        }
        for (const Bytes& b : got) {
            if (stage == 1 && kind_of(b) == HOST_SESSION_KIND_ACCEPT) {
                Bytes c = session_head(HOST_SESSION_KIND_CREATE);
                session_put_word(c, 0x2222);
                session_put_name(c, "Ridge");
                peer.send(c, host_port);
                stage = 2;
            } else if (stage == 2 && kind_of(b) == HOST_SESSION_KIND_PLAYER) {
                id = word_at(b, 12);
                stage = 3;
            } else if (message_type(b) == NET_MSG_PLAYER_TABLE) {
                tables.push_back(b);
                const u8* p = message_of(b) + NET_HEADER_SIZE;
                const NetPlayerRecord mine = net_decode_player_record(p + NET_TABLE_RECORDS + NET_PLAYER_RECORD_SIZE);
                if (stage == 3 && net_get_i32(p + NET_TABLE_IDS + 4) == id) {
                    peer.send(table_message(id, net_local_player_id, NET_TABLE_CLIENT_PAYLOAD, {record(NET_PLAYER_READY, 0, 3)}, {}, {}),
                              host_port);
                    stage = 4;
                } else if (stage == 4 && mine.state == NET_PLAYER_READY && !host_clicked) {
                    // The host says he is ready too once the joiner is.
                    host_clicked = true;
                    click_ready();
                } else if (stage == 4 && mine.state == NET_PLAYER_STARTED) {
                    started = true;
                    started_mission = mine.mission;
                }
            }
        }
    }
};
FakeJoiner* joiner = nullptr;

// Hosts on `port` with `fake` joining by hand, a step each frame of the
// host's screens; the flow's result.
i32 host_with_fake_joiner(FakeJoiner& fake, u16 port) {
    fake.host_port = port;
    joiner = &fake;
    frame_step = [] { joiner->step(); };
    network_role = 1;
    const i32 result = net_start_host_or_join();
    joiner = nullptr;
    return result;
}

// The P switch names the player over the name the settings keep.
TEST_F(LobbyFlows, TheNameOfThePSwitchIsTheHostsName) {
    FakeJoiner fake;
    std::strcpy(settings_name, "Stored");
    std::snprintf(launch_player_name, sizeof launch_player_name, "%s", "Cmdr Vex");
    const i32 result = host_with_fake_joiner(fake, port);
    launch_player_name[0] = '\0';
    ASSERT_EQ(result, 1) << "stage " << fake.stage << " after " << fake.frames << " frames";
    EXPECT_STREQ(net_player_name_table[0], "Cmdr Vex");
    EXPECT_STREQ(net_player_name_table[1], "Ridge");
}

TEST_F(LobbyFlows, TheHostAdmitsAJoinerIntoTheFirstFreeSlotAndBothStartOnceReady) {
    FakeJoiner fake;
    std::strcpy(settings_name, "");  // no name of his own: the host is "Player #1"
    const i32 result = host_with_fake_joiner(fake, port);
    ASSERT_EQ(result, 1) << "stage " << fake.stage << " after " << fake.frames << " frames";
    EXPECT_EQ(net_state, NET_STATE_HOST);
    EXPECT_EQ(net_player_id_table[0], net_local_player_id);
    EXPECT_EQ(net_host_player_id, net_local_player_id);
    EXPECT_STREQ(net_player_name_table[0], "Player #1");
    ASSERT_EQ(net_player_id_table[1], fake.id) << "the first free slot";
    EXPECT_STREQ(net_player_name_table[1], "Ridge");
    EXPECT_EQ(net_player_table[1].camouflage, 3) << "the joiner's own choice";
    EXPECT_NE(net_player_table[0].colour, net_player_table[1].colour);
    for (i32 s = 0; s < 2; ++s) {
        EXPECT_EQ(net_player_table[s].state, NET_PLAYER_STARTED) << s;
        EXPECT_EQ(net_player_table[s].mission, net_host_mission) << s;
    }
    EXPECT_EQ(simulation_tick, 0);
    // Nobody joins a running game: the room is the started players.
    ASSERT_NE(host_session_desc(), nullptr);
    EXPECT_EQ(host_session_desc()->max_players, 2);
    EXPECT_EQ(std::string(host_session_desc()->name), "Dunmere With Host: Player #1");
    // The joiner hears that it is started.
    for (i32 i = 0; i < 5 && !fake.started; ++i) {
        for (Bytes b = fake.peer.receive(100); !b.empty(); b = fake.peer.receive(0))
            if (message_type(b) == NET_MSG_PLAYER_TABLE) {
                const NetPlayerRecord mine = net_decode_player_record(message_of(b) + NET_HEADER_SIZE +
                                                                      NET_TABLE_RECORDS + NET_PLAYER_RECORD_SIZE);
                if (mine.state == NET_PLAYER_STARTED) fake.started = true, fake.started_mission = mine.mission;
            }
    }
    EXPECT_TRUE(fake.started);
    EXPECT_EQ(fake.started_mission, net_host_mission);
    EXPECT_TRUE(questions.empty());
    // Every table the joiner had shows the host's own version, or a joiner
    // of the same game would leave over a version mismatch.
    ASSERT_FALSE(fake.tables.empty());
    for (const Bytes& b : fake.tables) {
        const NetPlayerRecord host =
            net_decode_player_record(message_of(b) + NET_HEADER_SIZE + NET_TABLE_RECORDS);
        EXPECT_EQ(static_cast<u32>(host.version_rating) >> 24, static_cast<u32>(NET_GAME_VERSION));
    }
}

TEST_F(LobbyFlows, EscapeLeavesTheHostsLobbyAndTheSession) {
    network_role = 1;
    std::strcpy(settings_name, "Harbour");
    static i32 frames;
    frames = 0;
    frame_step = [] {
        if (++frames == 5) inject_key_held(VK_ESCAPE, ESCAPE_PUMPS);
    };
    EXPECT_EQ(net_start_host_or_join(), 0);
    EXPECT_EQ(net_state, NET_STATE_OFF);
    EXPECT_EQ(host_session_started(), 0);
    EXPECT_EQ(net_player_id_table[0], 0);
    EXPECT_TRUE(questions.empty()) << "the menu program leaves without asking";
    EXPECT_GE(frames, 5);
}

// The lines in the chat box's ring, oldest slot first.
std::vector<std::string> chat_lines() {
    std::vector<std::string> out;
    for (const auto& text : net_chat_line_list.text)
        if (text[0] != '\0') out.emplace_back(text);
    return out;
}

// Every lobby opens on an empty chat box: the notice of a joiner who left an
// earlier session stays with that session.
TEST_F(LobbyFlows, ALobbyOpenedAgainInTheSameRunStartsWithAnEmptyChatBox) {
    static SessionPeer* peer;
    static u16 host_port;
    static i32 frames, peer_id, left_at, next_at_open;
    static bool seen_open;
    static std::vector<std::string> lines_at_open;
    SessionPeer ridge{"127.0.0.2"};
    peer = &ridge;
    host_port = port;
    network_role = 1;
    std::strcpy(settings_name, "Harbour");
    // The first lobby: Ridge joins and leaves, and the host says so.
    frames = peer_id = left_at = 0;
    frame_step = [] {
        ++frames;
        if (frames == 3) peer_id = peer->join(host_port, APP, "Ridge");
        if (frames == 6 && peer_id != 0) peer_sends_leave(*peer, peer_id, net_local_player_id, host_port);
        if (left_at == 0)
            for (const std::string& line : chat_lines())
                if (line == "Ridge has left the game.") left_at = frames;
        if ((left_at != 0 && frames == left_at + 2) || frames == 200) inject_key_held(VK_ESCAPE, ESCAPE_PUMPS);
    };
    EXPECT_EQ(net_start_host_or_join(), 0);
    ASSERT_NE(peer_id, 0);
    ASSERT_NE(left_at, 0) << "the first lobby never told of the leave";
    // The second lobby, in the same run: nothing of the first in its box.
    net_lobby = NetLobbyState{};
    frames = 0;
    seen_open = false;
    frame_step = [] {
        ++frames;
        if (net_lobby.frame >= 1 && !seen_open) {
            seen_open = true;
            lines_at_open = chat_lines();
            next_at_open = net_chat_line_list.next;
        }
        if (frames == 5) inject_key_held(VK_ESCAPE, ESCAPE_PUMPS);
    };
    EXPECT_EQ(net_start_host_or_join(), 0);
    frame_step = nullptr;
    ASSERT_TRUE(seen_open);
    EXPECT_EQ(lines_at_open, std::vector<std::string>{});
    EXPECT_EQ(next_at_open, 0);
}

// Leaving the lobby for the menus: by the exit button with the selection
// sound any button makes, by Esc without it.
TEST_F(LobbyFlows, TheExitButtonGoesBackToTheMenusWithTheSelectionSound) {
    static i32 frames, sounds;
    static bool by_button;
    net_map_list_hooks.play_selection_sound = [] { ++sounds; };
    const struct {
        const char* what;
        bool button;
        i32 sounds;
    } cases[] = {{"the exit button", true, 1}, {"Esc", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        network_role = 1;
        std::strcpy(settings_name, "Harbour");
        frames = sounds = 0;
        by_button = c.button;
        frame_step = [] {
            if (++frames != 5) return;
            if (by_button) inject_click_at(1, NET_LOBBY_EXIT_X + 10, NET_LOBBY_EXIT_Y + 8);
            else inject_key_held(VK_ESCAPE, ESCAPE_PUMPS);
        };
        EXPECT_EQ(net_start_host_or_join(), 0);
        EXPECT_EQ(net_state, NET_STATE_OFF);
        EXPECT_EQ(host_session_started(), 0);
        EXPECT_TRUE(questions.empty()) << "the menu program leaves without asking";
        EXPECT_EQ(sounds, c.sounds);
        frame_step = nullptr;
    }
    net_map_list_hooks = {};
}

// ---- joining --------------------------------------------------------------

// A host on its own thread: it answers searches, joins and creates, and
// (when it gives a table) sends the game's player table after the create
// and starts everybody once the joiner says it is ready. The screens' frame
// hook waits until it has answered everything sent to it, so the game never
// runs ahead of it.
struct FakeHost {
    static constexpr i32 HOST_ID = 0x0100;
    static constexpr i32 GAME_ID = 0x2345;
    // A second joiner the host's table may name (0: none).
    static constexpr i32 THIRD_ID = 0x3456;
    SessionPeer peer{"127.0.0.2"};
    u16 game_port = 0;
    bool gives_table = true;
    bool names_third = false;
    std::mutex busy;
    std::atomic<bool> stop{false};
    std::thread thread;
    // What the game sent, read after the flow.
    std::vector<Bytes> messages;
    i32 searches = 0;
    // Searches it leaves unanswered before it answers (a host not up yet).
    i32 unanswered_searches = 0;
    // The joiner's name as the session gave it, then as it said it.
    std::string game_name = "Game";

    FakeHost(u16 game, bool table, bool third = false)
        : game_port(game), gives_table(table), names_third(third) {
        thread = std::thread([this] { run(); });
    }
    ~FakeHost() {
        stop = true;
        thread.join();
    }
    void send_table(i32 state, i32 mission) {
        std::vector<NetPlayerRecord> records = {
            record(state, 1, 0, mission),
            record(state == NET_PLAYER_STARTED ? state : NET_PLAYER_JOINED, 2, 0, mission)};
        std::vector<i32> ids = {HOST_ID, GAME_ID};
        std::vector<const char*> names = {"Fake host", game_name.c_str()};
        if (names_third) {
            records.push_back(record(state, 3, 2, mission));
            ids.push_back(THIRD_ID);
            names.push_back("Third");
        }
        peer.send(table_message(HOST_ID, GAME_ID, NET_TABLE_HOST_PAYLOAD, records, ids, names), game_port);
    }
    void answer(const Bytes& b) {
        switch (kind_of(b)) {
        case HOST_SESSION_KIND_SEARCH: {
            if (searches++ < unanswered_searches) break;
            peer.send(search_answer(b, "Dunmere With Host: Fake host"), game_port);
            break;
        }
        case HOST_SESSION_KIND_JOIN: {
            Bytes a = session_head(HOST_SESSION_KIND_ACCEPT);
            session_put_word(a, static_cast<u32>(word_at(b, 24)));
            session_put_word(a, 4);
            session_put_word(a, 1);
            session_put_word(a, HOST_ID);
            session_put_name(a, "Dunmere With Host: Fake host");
            peer.send(a, game_port);
            break;
        }
        case HOST_SESSION_KIND_CREATE: {
            Bytes p = session_head(HOST_SESSION_KIND_PLAYER);
            session_put_word(p, static_cast<u32>(word_at(b, 8)));
            session_put_word(p, GAME_ID);
            peer.send(p, game_port);
            Bytes t = session_head(HOST_SESSION_KIND_TABLE);
            session_put_word(t, HOST_ID);
            session_put_word(t, 4);
            session_put_word(t, 2);
            session_put_name(t, "Dunmere With Host: Fake host");
            session_put_word(t, 2);
            session_put_word(t, HOST_ID);
            for (i32 i = 0; i < 8; ++i) t.push_back(0);
            session_put_name(t, "Fake host");
            session_put_word(t, GAME_ID);
            for (u8 v : {127, 0, 0, 1}) t.push_back(v);
            t.push_back(static_cast<u8>(game_port));
            t.push_back(static_cast<u8>(game_port >> 8));
            t.push_back(0);
            t.push_back(0);
            session_put_name(t, "Game");
            peer.send(t, game_port);
            if (gives_table) send_table(NET_PLAYER_JOINED, 51);
            break;
        }
        case HOST_SESSION_KIND_DATA:
            messages.push_back(b);
            if (message_type(b) == NET_MSG_PLAYER_NAME)
                game_name = reinterpret_cast<const char*>(message_of(b) + NET_HEADER_SIZE);
            if (gives_table && message_type(b) == NET_MSG_PLAYER_TABLE &&
                net_decode_player_record(message_of(b) + NET_HEADER_SIZE + NET_TABLE_RECORDS).state == NET_PLAYER_READY)
                send_table(NET_PLAYER_STARTED, 51);
            break;
        default: break;
        }
    }
    void run() {
        while (!stop) {
            // Wait for traffic without taking it, so that settle() never sees
            // an empty socket while a datagram is still being answered.
            pollfd p{peer.fd, POLLIN, 0};
            poll(&p, 1, 20);
            std::lock_guard<std::mutex> hold(busy);
            for (Bytes b = peer.receive(0); !b.empty(); b = peer.receive(0)) answer(b);
        }
    }
    // Returns once everything the game sent has been answered (bounded).
    void settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> hold(busy);
                if (peer.idle()) return;
            }
            std::this_thread::yield();
        }
    }
    std::vector<Bytes> sent_of_type(i32 type) {
        std::lock_guard<std::mutex> hold(busy);
        std::vector<Bytes> out;
        for (const Bytes& b : messages)
            if (message_type(b) == type) out.push_back(b);
        return out;
    }
};
FakeHost* fake_host = nullptr;

// How the joining player acts in his lobby: he says he is ready from the
// `ready_from`th frame on (0: never), and `also` runs first each frame.
struct JoinerPlay {
    i32 ready_from = 0;
    void (*also)() = nullptr;
};
JoinerPlay joiner_play;

// Joins `fake` as a player started to join that host would: no prompt, the
// first session found, named "Ridge". Each frame of the screens waits until
// the host has answered everything, so the game never runs ahead of it. The
// flow's result.
i32 join_fake_host(FakeHost& fake, JoinerPlay play = {}) {
    fake_host = &fake;
    joiner_play = play;
    static i32 ready_frames;
    ready_frames = 0;
    frame_step = [] {
        fake_host->settle();
        if (joiner_play.also) joiner_play.also();
        if (joiner_play.ready_from == 0) return;
        ready_in_lobby(joiner_play.ready_from, &ready_frames);
        if (ready_frames > 400) inject_key_held(VK_ESCAPE, ESCAPE_PUMPS);  // never for ever
    };
    net_role_switch = 1;
    network_role = 0;
    std::snprintf(net_host_address, sizeof net_host_address, "127.0.0.2:%u", fake.peer.port);
    std::strcpy(settings_name, "Ridge");
    const i32 result = net_start_host_or_join();
    fake_host->settle();
    fake_host = nullptr;
    joiner_play = {};
    return result;
}

// Nothing typed at the prompt: the search goes to the local network, here
// the search address of the settings, and finds a host on another address.
TEST_F(LobbyFlows, WithNothingTypedTheSearchGoesToTheSearchAddressOfTheSettings) {
    FakeHost fake(port, true);
    ASSERT_TRUE(host_registry_set("NetSearchAddress", ("127.0.0.2:" + std::to_string(fake.peer.port)).c_str()));
    fake_host = &fake;
    static i32 ready_frames;
    ready_frames = 0;
    frame_step = [] {
        fake_host->settle();
        ready_in_lobby(1, &ready_frames);
        if (ready_frames > 400) inject_key_held(VK_ESCAPE, ESCAPE_PUMPS);  // never for ever
    };
    net_role_switch = 1;
    network_role = 0;
    std::strcpy(net_host_address, "0");
    std::strcpy(settings_name, "Ridge");
    const i32 result = net_start_host_or_join();
    fake_host->settle();
    fake_host = nullptr;
    ASSERT_EQ(result, 1);
    EXPECT_EQ(net_state, NET_STATE_CLIENT);
    EXPECT_EQ(net_local_player_id, FakeHost::GAME_ID);
    EXPECT_GE(fake.searches, 1);
}

TEST_F(LobbyFlows, AJoinerFindsTheHostAtItsAddressLogsInAndStartsWithTheHostsMission) {
    FakeHost fake(port, true);
    current_mission_number = 0;
    const i32 result = join_fake_host(fake, {.ready_from = 1});
    ASSERT_EQ(result, 1);
    EXPECT_EQ(net_state, NET_STATE_CLIENT);
    EXPECT_EQ(net_local_player_id, FakeHost::GAME_ID);
    EXPECT_EQ(net_host_player_id, FakeHost::HOST_ID);
    EXPECT_EQ(net_player_table_received, 1);
    EXPECT_EQ(net_player_slot_of(FakeHost::GAME_ID), 1);
    EXPECT_EQ(current_mission_number, 51) << "the host's mission";
    EXPECT_EQ(simulation_tick, 0);
    EXPECT_STREQ(net_player_name_table[1], "Ridge");
    EXPECT_GE(fake.searches, 1);

    // The own name went out, then the own record: camouflage 0 is the
    // host's, so it moved on to 1; the version word is this copy's.
    const std::vector<Bytes> names = fake.sent_of_type(NET_MSG_PLAYER_NAME);
    ASSERT_FALSE(names.empty());
    EXPECT_STREQ(reinterpret_cast<const char*>(message_of(names[0]) + NET_HEADER_SIZE), "Ridge");
    const std::vector<Bytes> records = fake.sent_of_type(NET_MSG_PLAYER_TABLE);
    ASSERT_GE(records.size(), 2u);
    const NetPlayerRecord first = net_decode_player_record(message_of(records[0]) + NET_HEADER_SIZE + NET_TABLE_RECORDS);
    EXPECT_EQ(word_at(records[0], HOST_SESSION_HEADER_SIZE + 16), NET_TABLE_CLIENT_PAYLOAD);
    EXPECT_EQ(first.camouflage, 1);
    EXPECT_EQ(first.version_rating, net_own_version_rating());
    EXPECT_EQ(first.barrier_phase, 0);
    const NetPlayerRecord ready = net_decode_player_record(message_of(records.back()) + NET_HEADER_SIZE + NET_TABLE_RECORDS);
    EXPECT_EQ(ready.state, NET_PLAYER_READY);
    EXPECT_TRUE(questions.empty());
}

// A slow frame can take in the host's answer and send the search out again,
// which empties the list: the session is chosen only from the list as it
// stands, never from the count taken before it was emptied.
TEST_F(LobbyFlows, AJoinerChoosesFromTheListAsItStandsWhenTheSearchGoesOutAgain) {
    FakeHost fake(port, true);
    {
        std::lock_guard<std::mutex> hold(fake.busy);
        fake.unanswered_searches = 2;  // the flow's first two searches meet nobody
    }
    // The first frames last as long as the time between two searches; in
    // the lobby the player says he is ready.
    static i32 slow;
    slow = 0;
    const auto slow_frames = [] {
        if (++slow <= 2) host_clock_advance(2000);
    };
    const i32 result = join_fake_host(fake, {.ready_from = 1, .also = slow_frames});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(net_state, NET_STATE_CLIENT);
    EXPECT_EQ(net_local_player_id, FakeHost::GAME_ID);
    EXPECT_GE(fake.searches, 4);
    EXPECT_TRUE(questions.empty());
}

// A joined player's lobby as the host's table shows it: the host's map and
// the player's own line waiting.
TEST_F(LobbyFlows, AJoinersLobbyGoldenFrame) {
    load_lobby_fonts();
    cpu_rating = 400.0f;
    FakeHost fake(port, true);
    LobbyShot::start(18);
    // Once the frame is kept, ready: the host then starts the game.
    EXPECT_EQ(join_fake_host(fake, {.ready_from = 20}), 1);
    LobbyShot::stop();
    img_free_all_fonts();
    ASSERT_EQ(LobbyShot::kept.size(), 800u * 600u);
    screens_test::ScreenFixture::expect_golden("client_lobby", LobbyShot::kept, 800, 600);
}

TEST_F(SessionFlows, AJoinerWithoutTheHostsTableGivesUpAfterItsPassesAndANo) {
    FakeHost fake(port, false);
    const i32 result = join_fake_host(fake);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(net_state, NET_STATE_OFF);
    EXPECT_EQ(host_session_started(), 0) << "the failure path releases the session";
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "No Connection Established.\nWould you like to try again?");
    EXPECT_TRUE(fake.sent_of_type(NET_MSG_PLAYER_NAME).empty()) << "no login, no name";
}

// A host that answers each search once the game's frame hook asks it to;
// the first answer comes only as the list's two seconds run out.
struct SlowHost {
    SessionPeer peer{"127.0.0.2"};
    u16 game_port = 0;
    i32 frames = 0;
    void step() {
        if (++frames == 1) host_clock_advance(2000);
        u16 from = 0;
        for (Bytes b = peer.receive(0, &from); !b.empty(); b = peer.receive(0, &from)) {
            if (kind_of(b) == HOST_SESSION_KIND_SEARCH)
                peer.send(search_answer(b, "Dunmere With Host: Slow"), from);
        }
    }
};
SlowHost* slow_host = nullptr;

TEST_F(SessionFlows, ASessionFoundAsTheSearchGoesOutAgainIsNotLost) {
    SlowHost slow;
    slow_host = &slow;
    frame_step = [] { slow_host->step(); };
    ASSERT_EQ(host_session_start(), HOST_SESSION_OK);
    net_role_switch = 1;  // the first session found is taken
    std::snprintf(net_host_address, sizeof net_host_address, "127.0.0.2:%u", slow.peer.port);
    const i32 chosen = net_choose_session();
    slow_host = nullptr;
    ASSERT_LT(chosen, host_session_found_count()) << "a session was found, so one is chosen";
    EXPECT_STREQ(host_session_found(chosen)->name, "Dunmere With Host: Slow");
    EXPECT_TRUE(questions.empty());
}

// ---- the rules of engagement over the wire --------------------------------

// The rules as this copy's own sender writes them, then addressed as though
// `origin` had sent them to `destination`.
Bytes rules_from(i32 origin, i32 destination) {
    const i32 own = net_local_player_id, host = net_host_player_id, state = net_state;
    net_state = NET_STATE_CLIENT;
    net_local_player_id = origin;
    net_host_player_id = destination;
    roe_send_rules();
    const Bytes m(net_message_block,
                  net_message_block + net_get_i32(net_message_block + NET_AT_TOTAL_LENGTH));
    net_clear_send_queue();
    net_local_player_id = own;
    net_host_player_id = host;
    net_state = state;
    return m;
}

struct Rules {
    i32 amount, damage, first;
    bool operator==(const Rules&) const = default;
};
Rules rules_now() { return {roe_supply_amount, roe_supply_damage, roe_table[0].value}; }
void set_rules(const Rules& r) {
    roe_supply_amount = r.amount;
    roe_supply_damage = r.damage;
    roe_table[0].value = r.first;
}

TEST_F(LobbyFlows, AJoinerFollowsTheHostsRulesAndIgnoresAnyoneElses) {
    FakeHost fake(port, true, true);
    ASSERT_EQ(join_fake_host(fake, {.ready_from = 1}), 1);
    ASSERT_EQ(net_state, NET_STATE_CLIENT);
    ASSERT_EQ(net_player_slot_of(FakeHost::THIRD_ID), 2);
    ASSERT_GT(roe_rule_count, 0);

    const Rules defaults = rules_now();
    const Rules hosts = {defaults.amount == 4 ? 1 : 4, defaults.damage == 70 ? 20 : 70, defaults.first ^ 1};
    const Rules others = {defaults.amount == 0 ? 2 : 0, 5, defaults.first};
    ASSERT_NE(hosts, defaults);
    ASSERT_NE(others, hosts);

    // What the host sends is taken as it stands.
    set_rules(hosts);
    const Bytes from_host = rules_from(FakeHost::HOST_ID, FakeHost::GAME_ID);
    set_rules(others);
    const Bytes from_other = rules_from(FakeHost::HOST_ID, FakeHost::GAME_ID);
    set_rules(defaults);
    fake.peer.send(session_datagram(HOST_SESSION_KIND_DATA, from_host), port);
    net_receive_messages();
    EXPECT_EQ(rules_now(), hosts) << "the host's change is followed";

    // Rules in anybody else's name change nothing, by whatever way they come.
    SessionPeer stranger("127.0.0.3");
    struct Case {
        const char* what;
        const SessionPeer* by;
        i32 origin;
    };
    const Case cases[] = {
        {"the third player's, passed on by the host", &fake.peer, FakeHost::THIRD_ID},
        {"our own, echoed", &fake.peer, FakeHost::GAME_ID},
        {"nobody's", &fake.peer, 0x7777},
        {"the host's name from a machine outside the session", &stranger, FakeHost::HOST_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_rules(hosts);
        Bytes m = from_other;
        net_put_i32(m.data() + NET_AT_ORIGIN, c.origin);
        c.by->send(session_datagram(HOST_SESSION_KIND_DATA, m), port);
        net_receive_messages();
        EXPECT_EQ(rules_now(), hosts);
    }
}

TEST_F(LobbyFlows, TheHostKeepsItsRulesAgainstAJoinersOwn) {
    FakeJoiner fake;
    ASSERT_EQ(host_with_fake_joiner(fake, port), 1);
    ASSERT_EQ(net_state, NET_STATE_HOST);
    const Rules hosts = rules_now();
    set_rules({hosts.amount == 0 ? 3 : 0, hosts.damage == 10 ? 40 : 10, hosts.first ^ 1});
    const Bytes from_joiner = rules_from(fake.id, net_local_player_id);
    set_rules(hosts);
    fake.peer.messages();
    fake.peer.send(session_datagram(HOST_SESSION_KIND_DATA, from_joiner), port);
    net_receive_messages();
    net_flush_send_queue();
    EXPECT_EQ(rules_now(), hosts);
    for (const Bytes& m : fake.peer.messages())
        EXPECT_NE(net_get_i32(m.data() + NET_AT_TYPE), NET_MSG_RULES) << "nothing sent back";
}

// ---- the address prompt ------------------------------------------------------

// What the player types into the entry (null: Esc or nothing), and how the
// entry was opened.
const char* typed_entry = nullptr;
i32 entries_opened = 0;
i32 entry_size = 0, entry_x = 0, entry_y = 0;
char* type_entry(i32 x, i32 y, i32, i32, char* text, i32 size) {
    ++entries_opened;
    entry_x = x;
    entry_y = y;
    entry_size = size;
    if (!typed_entry || !typed_entry[0]) return nullptr;
    std::snprintf(text, static_cast<size_t>(size), "%s", typed_entry);
    return text;
}

TEST_F(SessionFlows, TheAddressPromptTakesATypedAddressAndAnEmptyEntryMeansThisMachine) {
    struct Case {
        const char* before;
        const char* typed;
        const char* after;
        i32 typed_flag;
    };
    const Case cases[] = {
        {"", "127.0.0.5", "127.0.0.5", 1},
        {"", nullptr, "0", 0},                // Esc or an empty entry: this machine
        {"127.0.0.7", "", "0", 0},            // the prompt starts again from "0"
        {"0", "127.0.0.1:4000", "127.0.0.1:4000", 1},
    };
    net_screen_hooks.edit_text_line = type_entry;
    for (const Case& c : cases) {
        std::snprintf(net_host_address, sizeof net_host_address, "%s", c.before);
        net_address_typed = 0;
        typed_entry = c.typed;
        entries_opened = 0;
        net_prompt_for_address();
        EXPECT_STREQ(net_host_address, c.after) << (c.typed ? c.typed : "(none)");
        EXPECT_EQ(net_address_typed, c.typed_flag) << (c.typed ? c.typed : "(none)");
        EXPECT_EQ(entries_opened, 1);
        EXPECT_EQ(entry_size, NET_ADDRESS_ENTRY_SIZE);
        EXPECT_EQ(entry_x, NET_ADDRESS_ENTRY_X);
        EXPECT_EQ(entry_y, NET_ADDRESS_ENTRY_Y);
    }
    typed_entry = nullptr;
}

TEST_F(SessionFlows, AJoinerAsksForTheAddressAndGivesUpOnOneThatIsNone) {
    // Without an S switch and with the short default address, the prompt
    // comes; what was typed is no address, so the join ends before any
    // search goes out.
    host_dialog_reset();
    host_dialog_force_headless(true);
    net_screen_hooks.edit_text_line = type_entry;
    typed_entry = "host.example";
    entries_opened = 0;
    std::strcpy(net_host_address, "0");
    network_role = 0;
    EXPECT_EQ(net_start_host_or_join(), 0);
    EXPECT_EQ(entries_opened, 1);
    EXPECT_EQ(net_address_typed, 1);
    EXPECT_EQ(net_state, NET_STATE_OFF);
    EXPECT_EQ(host_session_started(), 0);
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_NE(std::string(host_dialog_last_text()).find("Bad Create Address Call"), std::string::npos);
    // Once an address was typed the prompt comes back, even for a long one.
    std::strcpy(net_host_address, "127.0.0.200");
    typed_entry = "nowhere";
    EXPECT_EQ(net_join_game(), 0);
    EXPECT_EQ(entries_opened, 2);
    typed_entry = nullptr;
    net_address_typed = 0;
    host_dialog_reset();
    host_dialog_force_headless(false);
}

// ---- the lobby ----------------------------------------------------------------

// The host's lobby on the real session, frame by frame, with a joiner by hand
// on 127.0.0.2 and six camouflage patterns in the data folder.
class HostLobby : public LobbyFlows {
  protected:
    SessionPeer peer{"127.0.0.2"};
    i32 host_id = 0, peer_id = 0;
    f32 saved_rating = cpu_rating;
    i32 saved_link_speed = net_link_speed;

    void SetUp() override {
        LobbyFlows::SetUp();
        cpu_rating = 400.0f;
        net_load_camouflage_textures();
        host_id = session_host_on_loopback(port, APP, "Dunmere With Host: Harbour", "Harbour");
        ASSERT_NE(host_id, 0);
        net_state = NET_STATE_HOST;
        net_player_table_received = 1;
        net_local_player_id = net_host_player_id = host_id;
        net_refresh_player_list();
        ASSERT_EQ(net_player_slot_of(host_id), 0);
        std::strcpy(net_player_name_table[0], "Harbour");
        // As hosting does: the chat box starts empty, whatever an earlier
        // session in this run left in it.
        net_chat_start();
        net_begin_lobby();
    }
    void TearDown() override {
        net_free_camouflage_textures();
        net_free_lobby_images();
        cpu_rating = saved_rating;
        net_link_speed = saved_link_speed;
        net_package_limit = NET_PACKAGE_LIMIT_DEFAULT;
        LobbyFlows::TearDown();
    }

    NetLobbyOutcome frames(i32 n) {
        NetLobbyOutcome o = NetLobbyOutcome::STAY;
        for (i32 i = 0; i < n && o == NetLobbyOutcome::STAY; ++i) o = net_run_lobby_frame();
        return o;
    }
    void join() {
        peer_id = peer.join(port, APP, "Ridge");
        ASSERT_NE(peer_id, 0);
        frames(1);
        ASSERT_EQ(net_player_slot_of(peer_id), 1);
    }
    // The joiner's own record as a client sends it.
    void peer_says(i32 state, i32 camouflage = 3) {
        peer.send(table_message(peer_id, host_id, NET_TABLE_CLIENT_PAYLOAD, {record(state, 0, camouflage)}, {}, {}),
                  port);
    }
    void peer_leaves() { peer_sends_leave(peer, peer_id, host_id, port); }
    // A click at (x, y), with frames run until the lobby has seen it (a
    // click lands within a few frames of the pump it was made for).
    void click(i32 x, i32 y) {
        inject_click_at(1, x, y);
        for (i32 i = 0; i < 4; ++i) frames(1);
    }
    // The host's tables that reached the joiner since the last call.
    std::vector<Bytes> tables_heard() {
        std::vector<Bytes> out;
        for (const Bytes& b : peer.drain(0))
            if (message_type(b) == NET_MSG_PLAYER_TABLE) out.push_back(b);
        return out;
    }
    i32 own_state() const { return net_player_table[0].state; }
};

// The ready countdown with two players: the host's click starts it, it runs
// only while both are ready, holds while the joiner is not, and stops when he
// goes; a host alone cannot say he is ready.
TEST_F(HostLobby, TheCountdownRunsOnlyWhileEveryPlayerPresentIsReady) {
    enum Act { HOST_CLICKS, JOINER_COMES, JOINER_READY, JOINER_NOT_READY, JOINER_LEAVES, NOTHING };
    const struct Step {
        const char* what;
        Act act;
        i32 frames;
        i32 countdown;
        i32 state;
    } steps[] = {
        {"a host alone clicks: nothing", HOST_CLICKS, 1, 0, NET_PLAYER_EMPTY},
        {"the joiner comes", JOINER_COMES, 1, 0, NET_PLAYER_EMPTY},
        {"the host is ready first", HOST_CLICKS, 0, NET_LOBBY_COUNTDOWN, NET_PLAYER_READY},
        {"it holds while the joiner is not", NOTHING, 5, NET_LOBBY_COUNTDOWN, NET_PLAYER_READY},
        {"the joiner is ready: a frame off", JOINER_READY, 1, NET_LOBBY_COUNTDOWN - 1, NET_PLAYER_READY},
        {"and a frame a frame", NOTHING, 3, NET_LOBBY_COUNTDOWN - 4, NET_PLAYER_READY},
        {"the joiner takes it back: it holds", JOINER_NOT_READY, 4, NET_LOBBY_COUNTDOWN - 4, NET_PLAYER_READY},
        {"ready again: on it goes", JOINER_READY, 2, NET_LOBBY_COUNTDOWN - 6, NET_PLAYER_READY},
        {"the joiner leaves: it stops", JOINER_LEAVES, 1, 0, NET_PLAYER_READY},
        {"alone again, the button does nothing", HOST_CLICKS, 1, 0, NET_PLAYER_READY},
    };
    frames(1);
    const i32 first_state = own_state();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.act) {
        case HOST_CLICKS: click(NET_LOBBY_READY_X + 20, NET_LOBBY_READY_Y + 8); break;
        case JOINER_COMES: join(); break;
        case JOINER_READY: peer_says(NET_PLAYER_READY); break;
        case JOINER_NOT_READY: peer_says(NET_PLAYER_JOINED); break;
        case JOINER_LEAVES: peer_leaves(); break;
        case NOTHING: break;
        }
        EXPECT_EQ(frames(s.frames), NetLobbyOutcome::STAY);
        EXPECT_EQ(net_lobby.countdown, s.countdown);
        EXPECT_EQ(own_state(), s.state == NET_PLAYER_EMPTY ? first_state : s.state);
        EXPECT_EQ(net_lobby.start, 0);
    }
}

TEST_F(HostLobby, BothReadyTheCountdownRunsOutAndTheGameStarts) {
    join();
    peer_says(NET_PLAYER_READY);
    frames(1);
    click(NET_LOBBY_READY_X + 20, NET_LOBBY_READY_Y + 8);
    ASSERT_EQ(own_state(), NET_PLAYER_READY);
    // The click's frame set the countdown, the next ones ran it down.
    i32 ran = 0;
    NetLobbyOutcome o = NetLobbyOutcome::STAY;
    while (o == NetLobbyOutcome::STAY && ran < 30) {
        o = net_run_lobby_frame();
        ++ran;
    }
    EXPECT_EQ(o, NetLobbyOutcome::START);
    EXPECT_EQ(net_lobby.start, 1);
    EXPECT_LE(ran, NET_LOBBY_COUNTDOWN + 1);
    // The joiner heard the host say he is ready.
    bool heard_ready = false;
    for (const Bytes& t : tables_heard())
        if (net_decode_player_record(message_of(t) + NET_HEADER_SIZE + NET_TABLE_RECORDS).state == NET_PLAYER_READY)
            heard_ready = true;
    EXPECT_TRUE(heard_ready);
}

// The host's link speed sets the unit cap and travels in the table; the cap
// a client holds is the one the table brings. The first lobby shows the
// slowest, and a later lobby keeps the last choice.
TEST_F(HostLobby, TheLinkSpeedSetsTheUnitCapOnEveryMachineThroughTheTable) {
    net_link_speed = 0;  // as the program starts
    join();
    EXPECT_EQ(net_package_limit, 75) << "Modem, until the host chooses";
    const struct {
        i32 at;
        i32 speed, limit;
    } cases[] = {{95, 2, 150}, {50, 1, 100}, {15, 0, 75}, {107, 2, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        tables_heard();
        click(NET_LINK_SPEED_X + c.at, NET_LINK_SPEED_Y + 20);
        EXPECT_EQ(net_link_speed, c.speed);
        EXPECT_EQ(net_package_limit, c.limit);
        const std::vector<Bytes> tables = tables_heard();
        ASSERT_FALSE(tables.empty());
        const u8* payload = message_of(tables.back()) + NET_HEADER_SIZE;
        EXPECT_EQ(payload[NET_TABLE_LINK_SPEED], c.speed);
        EXPECT_EQ(payload[NET_TABLE_PACKAGE_LIMIT], c.limit);
    }
    // The joiner's machine: the table it heard sets its cap, which its own
    // widget then shows.
    const std::vector<Bytes> last = {table_message(host_id, peer_id, NET_TABLE_HOST_PAYLOAD,
                                                   {record(NET_PLAYER_JOINED, 1), record(NET_PLAYER_JOINED, 2)},
                                                   {host_id, peer_id}, {"Harbour", "Ridge"})};
    Bytes lan = last[0];
    lan[HOST_SESSION_HEADER_SIZE + NET_HEADER_SIZE + NET_TABLE_LINK_SPEED] = 2;
    lan[HOST_SESSION_HEADER_SIZE + NET_HEADER_SIZE + NET_TABLE_PACKAGE_LIMIT] = 150;
    net_link_speed = 0;
    net_package_limit = 75;
    net_state = NET_STATE_CLIENT;
    net_local_player_id = peer_id;
    net_receive_player_table(message_of(lan), NET_MESSAGE_BLOCK_SIZE);
    net_draw_link_speed_setting(NET_LINK_SPEED_X, NET_LINK_SPEED_Y);
    EXPECT_EQ(net_link_speed, 2);
    EXPECT_EQ(net_package_limit, 150);
    // A client's click on the widget changes nothing.
    click(NET_LINK_SPEED_X + 15, NET_LINK_SPEED_Y + 20);
    EXPECT_EQ(net_package_limit, 150);
    // A later lobby keeps the choice.
    net_local_player_id = host_id;
    net_state = NET_STATE_HOST;
    net_begin_lobby();
    frames(1);
    EXPECT_EQ(net_package_limit, 150);
}

// A pattern another player wears cannot be taken; any other can, and the
// joiner hears of it.
TEST_F(HostLobby, APatternAnotherPlayerWearsCannotBeClicked) {
    join();
    peer_says(NET_PLAYER_JOINED, 3);
    frames(1);
    ASSERT_EQ(net_player_table[1].camouflage, 3);
    const auto thumb_x = [](i32 i) { return 544 + 39 * i + 12; };
    const struct {
        i32 clicked, worn;
    } cases[] = {{3, 0}, {2, 2}, {3, 2}, {5, 5}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        tables_heard();
        click(thumb_x(c.clicked), 413 + 12);
        EXPECT_EQ(net_player_table[0].camouflage, c.worn);
        const std::vector<Bytes> tables = tables_heard();
        if (!tables.empty()) {
            EXPECT_EQ(net_decode_player_record(message_of(tables.back()) + NET_HEADER_SIZE + NET_TABLE_RECORDS).camouflage,
                      c.worn);
        }
    }
}

// The host's lobby with a joiner who plays I.L.A. in the fourth pattern and
// is ready: the lines show the ratings (the link rates take their turn).
TEST_F(HostLobby, GoldenFrame) {
    load_lobby_fonts();
    roe_reset_defaults();
    roe_load_panel_images(NET_LOBBY_RULES_W, NET_LOBBY_RULES_H);
    net_build_map_list(NET_LOBBY_MAP_LIST_W, NET_LOBBY_MAP_LIST_H);
    net_load_lobby_images();
    join();
    NetPlayerRecord ila = record(NET_PLAYER_READY, 0, 3);
    ila.side = 1;
    peer.send(table_message(peer_id, host_id, NET_TABLE_CLIENT_PAYLOAD, {ila}, {}, {}), port);
    LobbyShot::start(20);
    while (net_lobby.frame < 20) frames(1);
    LobbyShot::stop();
    net_free_map_list();
    roe_free_panel_images();
    img_free_all_fonts();
    ASSERT_EQ(LobbyShot::kept.size(), 800u * 600u);
    EXPECT_EQ(net_player_table[1].side, 1);
    screens_test::ScreenFixture::expect_golden("host_lobby", LobbyShot::kept, 800, 600);
}

// A click on the own line opens the name entry there; a name that starts
// with a visible character replaces the player's, goes to the others and
// names the session.
TEST_F(HostLobby, TheOwnLineTakesANewNameWhichRenamesTheSession) {
    static i32 opened, at_x, at_y, width, size;
    static const char* typed;
    net_screen_hooks.edit_text_line = [](i32 x, i32 y, i32 w, i32, char* text, i32 n) -> char* {
        ++opened;
        at_x = x, at_y = y, width = w, size = n;
        if (!typed) return nullptr;
        std::snprintf(text, static_cast<size_t>(n), "%s", typed);
        return text;
    };
    join();
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {
        {"Ridgeback", "Ridgeback"},
        {" Hollow", "Ridgeback"},  // a blank first: kept as it was
        {nullptr, "Ridgeback"},    // Esc
        {"Fen", "Fen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typed = c.typed;
        opened = 0;
        peer.drain(0);
        click(NET_LOBBY_LINE_X + 4, NET_LOBBY_OWN_LINE_Y + 4);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(at_x, NET_LOBBY_LINE_X);
        EXPECT_EQ(at_y, NET_LOBBY_OWN_LINE_Y);
        EXPECT_EQ(width, NET_LOBBY_NAME_W);
        EXPECT_EQ(size, NET_LOBBY_NAME_SIZE);
        EXPECT_STREQ(net_player_name_table[0], c.name);
        ASSERT_NE(host_session_desc(), nullptr);
        EXPECT_EQ(std::string(host_session_desc()->name), std::string("Dunmere With Host: ") + c.name);
    }
}

// A name the player types in the lobby is his name from then on: whether
// or not this game starts, the next session he hosts or joins begins with it.
TEST_F(HostLobby, ANameTypedInTheLobbyIsThePlayersNameFromThenOn) {
    static const char* typed;
    net_screen_hooks.edit_text_line = [](i32, i32, i32, i32, char* text, i32 n) -> char* {
        if (!typed) return nullptr;
        std::snprintf(text, static_cast<size_t>(n), "%s", typed);
        return text;
    };
    std::strcpy(settings_name, "Harbour");
    join();
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"Fen", "Fen"}, {nullptr, "Fen"}, {" Hollow", "Fen"}, {"Ridgeback", "Ridgeback"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        typed = c.typed;
        click(NET_LOBBY_LINE_X + 4, NET_LOBBY_OWN_LINE_Y + 4);
        EXPECT_STREQ(launch_player_name, c.kept);
    }
    // The stored settings change only when a game starts.
    EXPECT_STREQ(settings_name, "Harbour");
}

}  // namespace

}  // namespace session_flows_test_cpp
