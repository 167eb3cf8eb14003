// The joiner's two screens as the player sees them on the demo data set: the
// address prompt, and the list of the sessions found (three fake hosts on
// loopback answer the search), with the mouse over a row.
//
// After a deliberate change to the drawing, look at the frames and write the
// goldens again: DUNMERE_REGENERATE_GOLDENS=1 test_net --gtest_filter='SessionScreens.*'.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/session.h"
#include "host/session_wire.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/image.h"
#include "net/net_message.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/screens_fixture.h"
#include "support/session_peer.h"

namespace session_screens_test_cpp {

namespace {

constexpr i32 W = screens_test::SCREEN_W, H = screens_test::SCREEN_H;
constexpr u8 APP[16] = {0x5E, 0x55, 0x10, 0x4E, 0x4C, 0x69, 0x73, 0x74,
                        0x53, 0x63, 0x72, 0x65, 0x65, 0x6E, 0x73, 0x21};

// The prompt's frame as it stands when the entry opens; the entry itself is
// the menus' and is not drawn here.
std::vector<u16> prompt_frame;
char* keep_prompt_frame(i32, i32, i32, i32, char*, i32) {
    prompt_frame = screens_test::ScreenFixture::frame();
    return nullptr;
}

// The game's own texts and font on the demo data set, with the shadow and
// smoothing the list turns on.
class SessionScreens : public screens_test::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (!copy_demo_data(folder.root())) GTEST_SKIP() << "no demo data set";
        plat_reset_translation();
        img_load_font(4, "data\\fonts\\fontk16.tga");
        img_set_text_shadow(1, 1, 1);
        img_set_text_smoothing(1);
        inject_focus(true);
        plat_pump_frame();
    }
    void TearDown() override {
        net_screen_hooks = {};
        host_session_stop();
        img_set_text_shadow(0, 0, 0);
        img_set_text_smoothing(0);
        ScreenFixture::TearDown();
    }
};

// The prompt comes up over whatever the front end showed: on a blank
// screen, and over the demo's main menu, whose PLAY button stands where the
// prompt's text and frame go. Either way the prompt stands alone, with
// nothing of the page under or beside it, and its text clear of its frame.
TEST_F(SessionScreens, TheAddressPromptAsksForTheHostsAddress) {
    for (const bool over_menu : {false, true}) {
        SCOPED_TRACE(over_menu ? "over the main menu" : "on a blank screen");
        net_screen_hooks.edit_text_line = keep_prompt_frame;
        std::strcpy(net_host_address, "0");
        plat_clear_frame_buffer();
        Image play{};
        if (over_menu) {
            // The menu's ground and its PLAY button where the page puts it.
            paint_ground();
            ASSERT_NE(img_load_image("data\\mnc\\gamesel\\playbut.tga", &play), nullptr);
            img_blit_keyed(&play, 320, 270);
            plat_free_ptr(play.pixels);
        }
        prompt_frame.clear();
        net_prompt_for_address();
        ASSERT_EQ(prompt_frame.size(), static_cast<size_t>(W * H));
        EXPECT_STREQ(net_host_address, "0") << "nothing typed: this machine";
        // The text ends above the frame: the rows between are clear.
        i32 lit = 0;
        for (i32 y = NET_ADDRESS_FRAME_Y - NET_ADDRESS_TEXT_GAP; y < NET_ADDRESS_FRAME_Y; ++y)
            for (i32 x = 0; x < W; ++x) lit += prompt_frame[static_cast<size_t>(y * W + x)] != 0 ? 1 : 0;
        EXPECT_EQ(lit, 0) << "the text runs into the frame";
        expect_golden("address_prompt", prompt_frame, W, H);
    }
}

// Answers the game's search as a host of a session of that name would.
void answer_search(const SessionPeer& host, const char* name) {
    u16 from = 0;
    const SessionBytes search = host.receive(1000, &from);
    ASSERT_GE(search.size(), 28u);
    ASSERT_EQ(search[4], HOST_SESSION_KIND_SEARCH);
    SessionBytes a = session_head(HOST_SESSION_KIND_ANSWER);
    session_put_application(a, APP);
    session_put_word(a, static_cast<u32>(net_get_i32(search.data() + 24)));
    session_put_word(a, 4);
    session_put_word(a, 1);
    session_put_name(a, name);
    host.send(a, from);
}

TEST_F(SessionScreens, TheSessionListLightsTheRowUnderTheMouse) {
    const u16 port = session_free_port();
    host_session_set_local("127.0.0.1", port);
    ASSERT_EQ(host_session_start(), HOST_SESSION_OK);
    const SessionPeer hosts[3] = {SessionPeer{"127.0.0.2"}, SessionPeer{"127.0.0.3"},
                                  SessionPeer{"127.0.0.4"}};
    const char* names[3] = {"Dunmere With Host: Harbour", "Dunmere With Host: Ridge",
                            "Dunmere With Host: Saltmarsh"};
    for (i32 i = 0; i < 3; ++i) {
        const std::string at = "127.0.0." + std::to_string(2 + i) + ":" + std::to_string(hosts[i].port);
        ASSERT_EQ(host_session_search(at.c_str(), APP), HOST_SESSION_OK);
        answer_search(hosts[i], names[i]);
        host_session_poll();
    }
    ASSERT_EQ(host_session_found_count(), 3);

    struct Case {
        const char* golden;
        i32 mouse_y;  // over the row (or below every row)
        i32 hovered;
    };
    const Case cases[] = {
        {"session_list_second_row_lit", NET_SESSION_ROW_Y + NET_SESSION_ROW_STEP + 10, 1},
        {nullptr, NET_SESSION_ROW_Y + 3 * NET_SESSION_ROW_STEP + 4, 3},  // the exit row
        {nullptr, NET_SESSION_ROW_Y + 4 * NET_SESSION_ROW_STEP + 4, -1},
        {nullptr, NET_SESSION_ROW_Y + NET_SESSION_ROW_H + 2, -1},  // between two rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouse_y);
        inject_mouse_move(NET_SESSION_ROW_X + 100, c.mouse_y);
        plat_pump_frame();
        plat_clear_frame_buffer();
        EXPECT_EQ(net_draw_session_list(), c.hovered);
        if (c.golden) expect_golden(c.golden, frame(), W, H);
    }
}

}  // namespace

}  // namespace session_screens_test_cpp
