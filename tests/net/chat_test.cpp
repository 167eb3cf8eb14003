// The chat line: what a typed line sends and shows, taunts and radio
// messages, lines to one player through the host, the entry's keys and
// wrapping, the ring of 32 lines, and the box in the lobby and over the game
// against golden frames. Three machines are played in turn in this process
// over a wire that keeps what each sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/keys.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx_support.h"
#include "net/chat.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "host/clock.h"
#include "platform/draw_target.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "support/golden_frames.h"

namespace chat_test_cpp {

using namespace sound_fx_test;

namespace {

constexpr i32 ANN = 0x1101;  // slot 0, a client
constexpr i32 HAL = 0x2202;  // slot 1, the host
constexpr i32 BO = 0x3303;   // slot 2, a client

struct Sent {
    i32 from, to;
    std::vector<u8> bytes;
};
std::vector<Sent> sent;

i32 wire_send(i32 from, i32 to, const u8* message, i32 length) {
    sent.push_back({from, to, std::vector<u8>(message, message + length)});
    return 0;
}
i32 wire_count() { return 0; }
i32 wire_receive(i32*, u8*, i32) { return 0; }
const NetWire fake_wire = {wire_send, wire_count, wire_receive};

std::string text_of(const std::vector<u8>& m) {
    return std::string(reinterpret_cast<const char*>(m.data() + NET_HEADER_SIZE));
}

// A chat message as the host hands it on to `destination`.
std::vector<u8> chat_message(i32 origin, i32 destination, i32 only_to, const char* text) {
    std::vector<u8> m(NET_MESSAGE_BLOCK_SIZE, 0);
    NetMessageHeader h = {};
    h.tick = 5;
    h.type = NET_MSG_CHAT;
    h.origin = origin;
    h.destination = destination;
    h.payload_length = NET_CHAT_TEXT_SIZE;
    h.only_to = only_to;
    h.total_length = NET_MESSAGE_BLOCK_SIZE;
    net_encode_header(h, m.data());
    std::strncpy(reinterpret_cast<char*>(m.data() + NET_HEADER_SIZE), text, NET_CHAT_TEXT_SIZE - 1);
    return m;
}

// The newest line of the ring.
i32 newest() { return (net_chat_line_list.next + NET_CHAT_LINES - 1) % NET_CHAT_LINES; }

class Chat : public SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        net_reset_player_tables();
        const i32 ids[] = {ANN, HAL, BO};
        const char* names[] = {"Ann", "Hal", "Bo"};
        for (i32 s = 0; s < 3; ++s) {
            net_player_id_table[s] = ids[s];
            net_player_table[s].state = NET_PLAYER_JOINED;
            std::strcpy(net_player_name_table[s], names[s]);
        }
        net_player_table_received = 1;
        net_host_player_id = HAL;
        net_set_wire(&fake_wire);
        simulation_tick = 40;
        be(ANN);
        // Taunts the demo set would have; each rate tells which one played.
        for (i32 n : {12, 998, 2012, 2998})
            write("data/taunts/" + std::to_string(n) + ".vag", vag_file(adpcm_bytes(200, n), 4000 + n, 0));
    }
    void TearDown() override {
        snd_stop_all_effects();
        net_chat_in_game = 0;
        net_chat_start();
        plat_clear_keys();
        net_transport_reset();
        net_set_wire(nullptr);
        net_state = NET_STATE_OFF;
        net_reset_player_tables();
        net_local_player_id = 0;
        net_host_player_id = 0;
        net_player_table_received = 0;
        simulation_tick = 0;
        SoundFolder::TearDown();
    }

    // This process plays the machine of `id` from here on, with an empty ring.
    static void be(i32 id) {
        net_transport_reset();
        net_local_player_id = id;
        net_state = id == HAL ? NET_STATE_HOST : NET_STATE_CLIENT;
        net_chat_start();
        sent.clear();
    }

    // What the send queue put on the wire since the last call.
    static std::vector<Sent> flushed() {
        net_flush_send_queue_now();
        std::vector<Sent> out = sent;
        sent.clear();
        return out;
    }

    static std::vector<Sent> of_type(const std::vector<Sent>& all, i32 type) {
        std::vector<Sent> out;
        for (const Sent& m : all)
            if (net_get_i32(m.bytes.data() + NET_AT_TYPE) == type) out.push_back(m);
        return out;
    }

    // The taunt that played last (by its rate), or -1 for none.
    static i32 taunt_played() {
        const SoundImage* t = sound_sample_table[SND_SAMPLE_TAUNT];
        const i32 n = t ? static_cast<i32>(snd_image_header(t).sample_rate) - 4000 : -1;
        snd_stop_all_effects();
        snd_free_sample(SND_SAMPLE_TAUNT);
        return n;
    }

    // Keys pressed one after another, then one frame of the chat line.
    // The mission loop and the lobby pump before they call the chat line.
    static void type(const std::vector<u32>& keys) {
        for (u32 vk : keys) inject_key_tap(vk);
        plat_pump_messages();
        net_chat_input_line(0, 1);
    }
    static void type_text(const char* letters) {
        std::vector<u32> keys;
        for (const char* c = letters; *c; ++c) keys.push_back(*c == ' ' ? VK_SPACE : static_cast<u32>(*c));
        type(keys);
    }
};

}  // namespace

TEST_F(Chat, SentLinesTauntsAndRadioMessages) {
    struct Case {
        const char* typed;
        i32 taunt;  // -1 none
        bool stored;
    } cases[] = {
        {"R12", 2012, false},
        {"r998", 2998, false},
        {"12", 12, false},
        {"998", 998, false},
        {"12 word", -1, true},  // too long for a taunt here; the receivers hear one
        {"0012", 12, false},
        {"999", -1, true},
        {"R999", -1, true},
        {"R", -1, true},
        {"Rx12", -1, true},
        {"99999999999999999999", -1, true},
        {"R99999999999999999999", -1, true},
        {"77", -1, false},  // a taunt without a file plays nothing and shows nothing
        {"hello there", -1, true},
    };
    // What the last message built left in the block.
    std::memset(net_message_block, 0x5A, NET_MESSAGE_BLOCK_SIZE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        be(ANN);
        net_send_chat_text(c.typed, nullptr, 0);
        const std::vector<Sent> out = flushed();
        // Every line goes out whole, singly, to the host, for everybody.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].to, HAL);
        ASSERT_EQ(out[0].bytes.size(), static_cast<size_t>(NET_MESSAGE_BLOCK_SIZE));
        const NetMessageHeader h = net_decode_header(out[0].bytes.data());
        EXPECT_EQ(h.type, NET_MSG_CHAT);
        EXPECT_EQ(h.origin, ANN);
        EXPECT_EQ(h.only_to, 0);
        EXPECT_NE(h.sequence, 0) << "sent reliably";
        EXPECT_EQ(h.payload_length, NET_CHAT_TEXT_SIZE);
        EXPECT_EQ(h.tick, 40);
        EXPECT_EQ(text_of(out[0].bytes), c.typed);
        // Nothing of an earlier message in the block rides along.
        EXPECT_TRUE(std::all_of(out[0].bytes.begin() + NET_HEADER_SIZE + NET_CHAT_TEXT_SIZE, out[0].bytes.end(),
                                [](u8 b) { return b == 0; }));
        EXPECT_EQ(taunt_played(), c.taunt);
        EXPECT_EQ(net_chat_line_list.next, c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_STREQ(net_chat_line_list.text[0], c.typed);
            EXPECT_EQ(net_chat_line_list.sender_id[0], ANN);
            EXPECT_EQ(net_chat_line_list.target_id[0], 0);
        }
    }
}

TEST_F(Chat, TauntsPlayQuieterAtTheSender) {
    net_send_chat_text("12", nullptr, 0);
    i32 v = 0;
    ASSERT_EQ(host_audio_get_volume(sound_channel_table[0].first_buffer, &v), HOST_AUDIO_OK);
    EXPECT_EQ(v, snd_volume_to_attenuation(SND_VOLUME_FULL - 2000));
    snd_stop_all_effects();
    net_receive_chat(chat_message(BO, ANN, 0, "12").data(), NET_MESSAGE_BLOCK_SIZE);
    ASSERT_EQ(host_audio_get_volume(sound_channel_table[0].first_buffer, &v), HOST_AUDIO_OK);
    EXPECT_EQ(v, snd_volume_to_attenuation(SND_VOLUME_FULL));
}

TEST_F(Chat, ReceivedLinesTauntsAndTargets) {
    struct Case {
        const char* text;
        i32 only_to;
        i32 taunt;
        bool shown;
    } cases[] = {
        {"R12", 0, 2012, false},
        {"12", 0, 12, false},
        {"12 word", 0, 12, false},
        {"998 and more", 0, 998, false},
        {"999", 0, -1, true},
        {"R999", 0, -1, true},
        {"12345678901234567890", 0, -1, true},
        {"good luck", 0, -1, true},
        {"just you", ANN, -1, true},
        {"not you", BO, -1, false},
        {"R12", BO, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        be(ANN);
        net_apply_message(chat_message(BO, ANN, c.only_to, c.text).data(), NET_MESSAGE_BLOCK_SIZE, HAL);
        EXPECT_EQ(taunt_played(), c.taunt);
        EXPECT_EQ(net_chat_line_list.next, c.shown ? 1 : 0);
        EXPECT_EQ(net_chat_open, c.shown ? 1 : 0);
        EXPECT_EQ(net_chat_new_line, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_STREQ(net_chat_line_list.text[0], c.text);
            EXPECT_EQ(net_chat_line_list.sender_id[0], BO);
            EXPECT_EQ(net_chat_line_list.target_id[0], c.only_to);
        }
        // The client relays nothing.
        EXPECT_TRUE(flushed().empty());
    }
}

TEST_F(Chat, ShortOrDirtyMessagesAreCleanedOrRefused) {
    std::vector<u8> m = chat_message(BO, ANN, 0, "a~b\x01" "c\xff");
    net_receive_chat(m.data(), NET_HEADER_SIZE + NET_CHAT_TEXT_SIZE - 1);
    EXPECT_EQ(net_chat_line_list.next, 0);
    // A text that fills its field is ended inside it.
    std::memset(m.data() + NET_HEADER_SIZE + 6, 'x', NET_MAX_PAYLOAD - 6);
    net_receive_chat(m.data(), NET_MESSAGE_BLOCK_SIZE);
    ASSERT_EQ(net_chat_line_list.next, 1);
    EXPECT_EQ(std::string(net_chat_line_list.text[0]), "a b c " + std::string(NET_CHAT_TEXT_SIZE - 7, 'x'));
}

TEST_F(Chat, PrivateLineTravelsThroughTheHostWithBothPrefixes) {
    // Ann types to Bo.
    net_chat_in_game = 1;
    net_chat_open = 1;
    inject_key(VK_SHIFT, true);
    type({VK_OEM_COMMA, 'B'});
    inject_key(VK_SHIFT, false);
    type_text("O");
    inject_key(VK_SHIFT, true);
    type({VK_OEM_PERIOD});
    inject_key(VK_SHIFT, false);
    type_text(" GG");
    EXPECT_STREQ(net_chat_entry.text, "<Bo> gg");
    type({VK_RETURN});
    EXPECT_EQ(net_chat_entry.length, 0);
    EXPECT_EQ(net_chat_open, 1) << "a sent line leaves the chat open";
    std::vector<Sent> out = flushed();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(net_decode_header(out[0].bytes.data()).only_to, BO);
    EXPECT_EQ(text_of(out[0].bytes), "gg");
    char prefix[64];
    net_chat_prefix(net_chat_line_list.sender_id[newest()], net_chat_line_list.target_id[newest()], prefix,
                    sizeof prefix);
    EXPECT_STREQ(prefix, "<Ann To Bo>");
    EXPECT_STREQ(net_chat_line_list.text[newest()], "gg");

    // The host passes it on to Bo alone and keeps nothing of it (beside
    // the passing on, it acknowledges the line to Ann).
    const std::vector<u8> from_ann = out[0].bytes;
    be(HAL);
    net_apply_message(from_ann.data(), static_cast<i32>(from_ann.size()), ANN);
    out = of_type(flushed(), NET_MSG_CHAT);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, BO);
    EXPECT_EQ(net_chat_line_list.next, 0);

    // Bo sees it as a line to him.
    const std::vector<u8> to_bo = out[0].bytes;
    be(BO);
    net_apply_message(to_bo.data(), static_cast<i32>(to_bo.size()), HAL);
    ASSERT_EQ(net_chat_line_list.next, 1);
    EXPECT_STREQ(net_chat_line_list.text[0], "gg");
    net_chat_prefix(net_chat_line_list.sender_id[0], net_chat_line_list.target_id[0], prefix, sizeof prefix);
    EXPECT_STREQ(prefix, "<Ann --->");
    EXPECT_EQ(net_chat_new_line, 1);
}

// A line goes like the game's reliable messages: a copy that comes again
// (a resend whose acknowledgement was lost, or a replay) shows once and is
// acknowledged each time, and a line nobody acknowledges is sent again,
// still to everybody.
TEST_F(Chat, ALineShowsOnceHoweverOftenItComesAndALostOneIsSentAgain) {
    host_clock_use_fake(true, 50000);
    be(HAL);
    net_send_chat_text("hold the bridge", nullptr, 0);
    std::vector<Sent> out = of_type(flushed(), NET_MSG_CHAT);
    ASSERT_EQ(out.size(), 2u);
    const i32 sequence = net_decode_header(out[0].bytes.data()).sequence;
    EXPECT_NE(sequence, 0);
    const std::vector<u8> to_bo = out[1].bytes;
    ASSERT_EQ(out[1].to, BO);

    // Nobody acknowledged it: a second later it goes again, to both.
    host_clock_advance(1000);
    net_resend_unacknowledged();
    out = of_type(flushed(), NET_MSG_CHAT);
    ASSERT_EQ(out.size(), 2u);
    for (const Sent& m : out) {
        const NetMessageHeader h = net_decode_header(m.bytes.data());
        EXPECT_EQ(h.sequence, sequence);
        EXPECT_EQ(h.only_to, 0) << "a line to everybody stays one";
    }

    be(BO);
    for (i32 k = 0; k < 3; ++k) {
        net_apply_message(to_bo.data(), static_cast<i32>(to_bo.size()), HAL);
        const std::vector<Sent> acks = of_type(flushed(), NET_MSG_ACK);
        ASSERT_EQ(acks.size(), 1u) << "copy " << k;
        EXPECT_EQ(net_get_i32(acks[0].bytes.data() + NET_AT_ACKED_SEQUENCE), sequence);
    }
    EXPECT_EQ(net_chat_line_list.next, 1);
    EXPECT_STREQ(net_chat_line_list.text[0], "hold the bridge");
    host_clock_use_fake(false);
}

TEST_F(Chat, NamesInAngleBracketsPickTheTarget) {
    const std::string long_name(200, 'n');
    struct Case {
        std::string typed;
        i32 only_to;
        std::string sent;
    } cases[] = {
        {"<Bo> hi", BO, "hi"},
        {"<Hal>hi", HAL, "hi"},
        {"<Zed> hi", 0, "<Zed> hi"},
        {"<Bo hi", 0, "<Bo hi"},
        {"<> hi", 0, "<> hi"},
        {"<" + long_name + "> hi", 0, "<" + long_name + "> hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        be(ANN);
        std::snprintf(net_chat_entry.text, sizeof net_chat_entry.text, "%s", c.typed.c_str());
        net_chat_entry.length = static_cast<i32>(std::strlen(net_chat_entry.text));
        plat_push_key(VK_RETURN);
        net_chat_input_line(0, 1);
        const std::vector<Sent> out = flushed();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(net_decode_header(out[0].bytes.data()).only_to, c.only_to);
        EXPECT_EQ(text_of(out[0].bytes), c.sent.substr(0, NET_CHAT_TEXT_SIZE - 1));
    }
}

TEST_F(Chat, PrefixesAndTheirBounds) {
    char out[300];
    struct Case {
        i32 sender, target;
        const char* prefix;
    } cases[] = {
        {BO, 0, "<Bo>"},        {BO, ANN, "<Bo --->"},     {ANN, BO, "<Ann To Bo>"}, {ANN, 0, "<Ann>"},
        {0, 0, ""},             {0x7777, 0, ""},           {ANN, 0x7777, "<Ann To >"},
    };
    for (const Case& c : cases) {
        net_chat_prefix(c.sender, c.target, out, sizeof out);
        EXPECT_STREQ(out, c.prefix) << c.sender << " " << c.target;
    }
    // Names as long as a slot holds.
    std::memset(net_player_name_table[0], 'a', NET_PLAYER_NAME_SIZE - 1);
    std::memset(net_player_name_table[2], 'b', NET_PLAYER_NAME_SIZE - 1);
    net_chat_prefix(ANN, BO, out, sizeof out);
    EXPECT_EQ(std::strlen(out), 2u * (NET_PLAYER_NAME_SIZE - 1) + 6);
    char small[8];
    std::memset(small, '#', sizeof small);
    net_chat_prefix(ANN, BO, small, 6);
    EXPECT_STREQ(small, "<aaaa");
    EXPECT_EQ(small[6], '#');

    // The notice line "name text" stays within a chat line.
    be(ANN);
    net_send_chat_line(std::string(300, 'z').c_str());
    const std::vector<Sent> sent_out = flushed();
    ASSERT_EQ(sent_out.size(), 1u);
    const std::string line = text_of(sent_out[0].bytes);
    EXPECT_EQ(line, std::string(NET_PLAYER_NAME_SIZE - 1, 'a') + " " +
                        std::string(NET_CHAT_TEXT_SIZE - 1 - NET_PLAYER_NAME_SIZE, 'z'));
    EXPECT_STREQ(net_chat_line_list.text[0], line.c_str());
}

TEST_F(Chat, KeyTables) {
    struct Case {
        i32 vk;
        char plain, shifted;
    } cases[] = {
        {'A', 'a', 'A'},        {'Z', 'z', 'Z'},           {'0', '0', ')'},         {'1', '1', '!'},
        {'2', '2', '@'},        {'9', '9', '('},           {VK_SPACE, ' ', ' '},    {VK_OEM_MINUS, '-', '_'},
        {VK_OEM_PLUS, '=', '+'}, {VK_OEM_4, '[', '{'},     {VK_OEM_6, ']', '}'},    {VK_OEM_1, ';', ':'},
        {VK_OEM_7, '\'', '"'},  {VK_OEM_COMMA, ',', '<'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {VK_OEM_3, '`', '`'},   {VK_OEM_5, '\\', '\\'},    {VK_RETURN, 0, 0},       {VK_NUMPAD0, 0, 0},
        {VK_F1, 0, 0},          {'a', 0, 0},               {-1, 0, 0},              {0x1234, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net_chat_key_char(c.vk, false), c.plain) << c.vk;
        EXPECT_EQ(net_chat_key_char(c.vk, true), c.shifted) << c.vk;
    }
    // 48 keys type in each table, and none the text drawer's code character.
    std::string plain, shifted;
    for (i32 vk = 0; vk < 256; ++vk) {
        if (const char c = net_chat_key_char(vk, false)) plain += c;
        if (const char c = net_chat_key_char(vk, true)) shifted += c;
    }
    EXPECT_EQ(plain.size(), 48u);
    EXPECT_EQ(shifted.size(), 48u);
    EXPECT_EQ(plain.find('~'), std::string::npos);
    EXPECT_EQ(shifted.find('~'), std::string::npos);
}

TEST_F(Chat, RealKeysTypeWithAndWithoutShift) {
    type_text("HI");
    inject_key(VK_SHIFT, true);
    type({'H', '1', VK_OEM_2});
    inject_key(VK_SHIFT, false);
    type({VK_OEM_MINUS, VK_F1, VK_NUMPAD0});
    EXPECT_STREQ(net_chat_entry.text, "hiH!?-");
    EXPECT_EQ(net_chat_entry.length, 6);
}

TEST_F(Chat, EntryWrapsBackspacesAndStopsTakingKeys) {
    // The lobby wraps at 30 characters.
    type_text(std::string(30, 'A').c_str());
    EXPECT_EQ(net_chat_entry.lines, 1);
    type_text("B");
    EXPECT_EQ(std::string(net_chat_entry.text), std::string(30, 'a') + "\nb");
    EXPECT_EQ(net_chat_entry.lines, 2);
    type({VK_BACK});
    EXPECT_EQ(std::string(net_chat_entry.text), std::string(30, 'a') + "\n");
    // Across the break the character before it goes too.
    type({VK_BACK});
    EXPECT_EQ(std::string(net_chat_entry.text), std::string(29, 'a'));
    EXPECT_EQ(net_chat_entry.lines, 1);

    // Words move down whole, and the break goes out of the sent line again.
    be(ANN);
    type_text("ONE TWO THREE FOUR ");
    type_text("FIVE SIX SEVEN");
    EXPECT_STREQ(net_chat_entry.text, "one two three four five six \nseven");
    type({VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK});
    EXPECT_STREQ(net_chat_entry.text, "one two three four five six \n");
    type({VK_BACK});
    EXPECT_STREQ(net_chat_entry.text, "one two three four five six");
    type_text(" SEVEN");
    type({VK_RETURN});
    EXPECT_EQ(text_of(flushed()[0].bytes), "one two three four five six seven");

    // No more than three lines less twelve characters.
    be(ANN);
    for (i32 i = 0; i < 5; ++i) type_text(std::string(25, 'X').c_str());
    EXPECT_EQ(net_chat_entry.length, 3 * 30 - 12);
    EXPECT_LT(net_chat_entry.lines, 4);
    type({VK_BACK});
    EXPECT_EQ(net_chat_entry.length, 3 * 30 - 13);
    // Backspace on nothing is nothing.
    be(ANN);
    type({VK_BACK, VK_BACK});
    EXPECT_EQ(net_chat_entry.length, 0);
}

TEST_F(Chat, TabAndASlotNumberStartALineToThatPlayer) {
    inject_key(VK_TAB, true);
    inject_key('3', true);
    net_chat_input_line(0, 1);
    EXPECT_STREQ(net_chat_entry.text, "<Bo>") << "the digit itself is not typed";
    inject_key('3', false);
    inject_key('4', true);
    net_chat_input_line(0, 1);
    EXPECT_STREQ(net_chat_entry.text, "<Bo>") << "slot 4 is empty";
    inject_key('4', false);
    inject_key(VK_TAB, false);
    type_text(" X");
    EXPECT_STREQ(net_chat_entry.text, "<Bo> x");
}

TEST_F(Chat, OpeningAndClosingDuringPlay) {
    net_chat_in_game = 1;
    // Closed: keys are not taken; Enter opens it.
    type_text("A");
    EXPECT_EQ(net_chat_open, 0);
    EXPECT_EQ(net_chat_entry.length, 0);
    plat_clear_keys();
    type({VK_RETURN});
    EXPECT_EQ(net_chat_open, 1);
    EXPECT_EQ(net_chat_entry.length, 0);
    type_text("A");
    EXPECT_STREQ(net_chat_entry.text, "a");
    type({VK_BACK});
    // An empty Enter closes the box, and a line that came is then put away too.
    net_chat_new_line = 1;
    type({VK_RETURN});
    EXPECT_EQ(net_chat_open, 0);
    EXPECT_EQ(net_chat_new_line, 0);
    EXPECT_TRUE(flushed().empty());

    // Out of a network game the line is shut and the keys dropped.
    net_chat_open = 1;
    net_chat_new_line = 1;
    net_state = NET_STATE_OFF;
    plat_push_key('A');
    net_chat_input_line(1, 1);
    EXPECT_EQ(net_chat_open, 0);
    EXPECT_EQ(net_chat_new_line, 0);
    EXPECT_EQ(key_ring_count, 0);
}

TEST_F(Chat, TheRingKeepsTheLast32LinesAndForgetsSendersThatLeft) {
    for (i32 i = 1; i <= 33; ++i)
        net_chat_add_line(("line " + std::to_string(i)).c_str(), i % 2 ? BO : HAL, 0);
    EXPECT_EQ(net_chat_line_list.next, 1);
    EXPECT_STREQ(net_chat_line_list.text[0], "line 33");
    EXPECT_STREQ(net_chat_line_list.text[1], "line 2");
    EXPECT_STREQ(net_chat_line_list.text[31], "line 32");
    EXPECT_EQ(net_chat_open, 1);
    EXPECT_EQ(net_chat_new_line, 1);
    net_chat_forget_sender(BO);
    for (i32 at = 0; at < NET_CHAT_LINES; ++at) EXPECT_NE(net_chat_line_list.sender_id[at], BO) << at;
    EXPECT_EQ(net_chat_line_list.sender_id[1], HAL);
    EXPECT_STREQ(net_chat_line_list.text[0], "line 33");
    // A notice longer than a line is cut to it.
    net_chat_add_line(std::string(400, 'q').c_str(), 0, 0);
    EXPECT_EQ(std::strlen(net_chat_line_list.text[1]), static_cast<size_t>(NET_CHAT_LINE_SIZE - 1));
}

TEST(ChatWrap, WordWrap) {
    struct Case {
        const char* text;
        i32 length, width, indent;
        const char* wrapped;
        i32 lines;
    } cases[] = {
        {"", 100, 10, 0, "", 1},
        {"abcde", 100, 5, 0, "abcde", 1},
        {"abcdef", 100, 5, 0, "abcde\nf", 2},
        {"abcdef", 3, 10, 0, "abc", 1},
        {"the quick brown fox", 100, 10, 0, "the quick \nbrown fox", 2},
        {"abcdefghij klm", 100, 4, 0, "abcd\nefgh\nij \nklm", 4},
        {"ab\ncdef", 100, 3, 0, "ab\ncde\nf", 3},
        {"abcdef", 100, 4, 2, "ab\ncdef", 2},
        {"a b c d e f", 100, 4, 0, "a b \nc d \ne f", 3},
        {"hello world", 100, 5, 0, "hello\n worl\nd", 3},
    };
    for (const Case& c : cases) {
        i32 lines = 0;
        EXPECT_EQ(net_word_wrap(c.text, c.length, c.width, c.indent, &lines), c.wrapped) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    // Wrapping what is wrapped changes nothing.
    const std::string once = net_word_wrap("one two three four five six seven eight", 100, 9, 0, nullptr);
    EXPECT_EQ(net_word_wrap(once.c_str(), 100, 9, 0, nullptr), once);
    EXPECT_EQ(net_word_wrap(nullptr, 5, 5, 0, nullptr), "");
}

namespace {

constexpr i32 FRAME_W = 800, FRAME_H = 600;

// A frame of the chat box over a patterned backdrop, against its golden.
void expect_chat_frame(const char* name) {
    std::vector<u16> pixels(static_cast<size_t>(FRAME_W) * FRAME_H);
    for (i32 y = 0; y < FRAME_H; ++y)
        for (i32 x = 0; x < FRAME_W; ++x)
            pixels[static_cast<size_t>(y) * FRAME_W + x] =
                static_cast<u16>((((x / 40 + y / 40) % 2) ? 9 : 12) << 5 | (6 + y / 60) << 10 | 4);
    draw_target = DrawTarget{pixels.data(), pixels.data(), FRAME_W, FRAME_H, 0, 0, FRAME_W, FRAME_H};
    net_chat_input_line(1, 0);
    draw_target = {};
    golden_dump_frame(name, pixels);
    const std::string path = golden_path(DUNMERE_FIXTURES, name);
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, FRAME_W, FRAME_H, pixels));
    }
    const std::vector<u16> golden = golden_read(path, FRAME_W, FRAME_H);
    ASSERT_EQ(golden.size(), pixels.size()) << "no golden frame " << name;
    EXPECT_EQ(golden_differing_pixels(pixels, golden), 0) << name;
}

// A conversation of the three players as Ann sees it.
void fill_ring() {
    net_chat_add_line("Hal has left the game.", 0, 0);
    net_chat_line_list.text[newest()][0] = '\0';  // an empty line is skipped
    net_receive_chat(chat_message(BO, ANN, 0, "good luck everybody").data(), NET_MESSAGE_BLOCK_SIZE);
    net_receive_chat(chat_message(HAL, ANN, ANN, "watch the north bridge").data(), NET_MESSAGE_BLOCK_SIZE);
    net_send_chat_text("on my way, hold the ford until the tanks are over", nullptr, BO);
    net_chat_add_line("Bo is the new server.", 0, 0);
    net_receive_chat(chat_message(BO, ANN, 0, "ready").data(), NET_MESSAGE_BLOCK_SIZE);
    std::snprintf(net_chat_entry.text, sizeof net_chat_entry.text, "%s", "<Hal> come north");
    net_chat_entry.length = static_cast<i32>(std::strlen(net_chat_entry.text));
}

struct ChatFont {
    ChatFont() {
        img_load_font_lookup();
        img_load_font(10, nullptr);
    }
    ~ChatFont() { img_free_font(10); }
};

}  // namespace

TEST_F(Chat, LobbyBoxMatchesItsGolden) {
    const ChatFont font;
    fill_ring();
    expect_chat_frame("chat_lobby");
}

TEST_F(Chat, GameBoxMatchesItsGolden) {
    const ChatFont font;
    fill_ring();
    net_chat_in_game = 1;
    view_width = FRAME_W;
    view_height = FRAME_H;
    hud_offset_y = MENU_BAR_HEIGHT;
    const NetChatBox box = net_chat_box();
    EXPECT_EQ(box.x, FRAME_W / 2 - 286);
    EXPECT_EQ(box.y, FRAME_H / 2 - 260 + MENU_BAR_HEIGHT);
    expect_chat_frame("chat_game_open");
    // Closed with a new line: the lines without the entry.
    net_chat_open = 0;
    expect_chat_frame("chat_game_new_line");
}

}  // namespace chat_test_cpp
