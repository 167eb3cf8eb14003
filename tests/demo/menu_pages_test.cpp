// The demo's menu pages as the page language reads them: the main menu's
// buttons with what a click on each does, the campaign page with its menu
// of missions, the credits page with every effect a page can play, and the
// campaign's closing page, which leaves by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/page_effects.h"
#include "shell/page_effects_menu.h"
#include "shell/page_fixture.h"
#include "support/harness.h"

namespace menu_pages_test_cpp {

namespace {

class DemoMenuPages : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(copy_demo_data(folder.root()));
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(folder.root() + "/" + relative); }
    static void expect_button(const PageElement* e) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, PAGE_KEYED_IMAGE);
        EXPECT_NE(e->main_image.image.pixels, nullptr);
        EXPECT_NE(e->highlight_image.image.pixels, nullptr);
        EXPECT_NE(e->flags & PAGE_FLAG_HIGHLIGHT_IMAGE, 0);
    }
};

TEST_F(DemoMenuPages, TheMainMenuOffersEveryWayIntoTheGame) {
    EXPECT_EQ(start("gamesel\\page1.pgs"), 0);
    const struct {
        const char* name;
        i32 action, parameter;
        const char* page;  // the page a click opens (action 0)
    } buttons[] = {
        {"play", PAGE_ACTION_MISSION + 1, 0, nullptr},
        {"skirmish", PAGE_ACTION_SKIRMISH, 0, nullptr},
        {"quick", PAGE_ACTION_QUICK_SKIRMISH, 50, nullptr},
        {"campaign", PAGE_ACTION_LINK_PAGE, 0, "gamesel\\campaign.pgs"},
        {"credits", PAGE_ACTION_LINK_PAGE, 0, "gamesel\\credits.pgs"},
        {"quit", PAGE_ACTION_QUIT, 0, nullptr},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        const PageElement* e = element(b.name);
        expect_button(e);
        if (!e) continue;
        EXPECT_EQ(e->action, b.action);
        EXPECT_EQ(e->action_param, b.parameter);
        if (b.page) {
            ASSERT_NE(e->link_page, nullptr);
            EXPECT_STREQ(e->link_page, b.page);
        } else {
            EXPECT_EQ(e->link_page, nullptr);
        }
    }
    // The quick skirmish's map is there.
    EXPECT_TRUE(exists("data/missions/miss50.mis"));
    // No two buttons overlap.
    for (const auto& a : buttons)
        for (const auto& b : buttons) {
            const PageElement* p = element(a.name);
            const PageElement* q = element(b.name);
            if (p == q || !p || !q) continue;
            const bool apart = p->x + p->main_image.image.width <= q->x || q->x + q->main_image.image.width <= p->x ||
                               p->y + p->main_image.image.height <= q->y || q->y + q->main_image.image.height <= p->y;
            EXPECT_TRUE(apart) << a.name << " and " << b.name;
        }
}

TEST_F(DemoMenuPages, TheCampaignPageListsTheMissionsOverItsPicture) {
    EXPECT_EQ(start("gamesel\\campaign.pgs"), 0);
    const PageElement* theatre = element("theatre");
    ASSERT_NE(theatre, nullptr);
    EXPECT_EQ(theatre->after_draw, &page_campaign_menu_callback);
    EXPECT_NE(theatre->main_image.image.pixels, nullptr);
    // The titles are drawn from x 362: the picture stays left of them.
    EXPECT_LT(theatre->x + theatre->main_image.image.width, 362);
    const PageElement* back = element("back");
    expect_button(back);
    ASSERT_NE(back->link_page, nullptr);
    EXPECT_STREQ(back->link_page, "gamesel\\page1.pgs");
    for (const char* mission : {"miss10", "miss11", "miss12"}) {
        SCOPED_TRACE(mission);
        EXPECT_TRUE(exists(std::string("data/missions/") + mission + ".mis"));
        EXPECT_TRUE(exists(std::string("data/missions/") + mission + ".fis"));
        EXPECT_TRUE(exists(std::string("data/missions/") + mission + ".trg"));
    }
    // The page offers exactly those three, by their titles, and no I.L.A. mission.
    campaign_titles_built = 0;
    page_build_mission_titles();
    const char* const titles[] = {"First Command", "Hold the Line", "Over the River"};
    for (i32 k = 0; k < CAMPAIGN_TITLE_COUNT; ++k) {
        EXPECT_STREQ(campaign_us_titles[k], k < 3 ? titles[k] : "") << k;
        EXPECT_STREQ(campaign_ila_titles[k], "") << k;
    }
}

// The effect files come with the effects: each animation and the fade is
// an element exactly when its file is in the data set.
TEST_F(DemoMenuPages, TheCreditsPagePlaysEveryEffect) {
    EXPECT_EQ(start("gamesel\\credits.pgs"), 0);
    // The laser title over its darkened band.
    const PageElement* laser = element("laser");
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->type, PAGE_DIM_RECT);
    EXPECT_EQ(laser->laser_state, -20);
    EXPECT_GT(laser->width, 0);
    EXPECT_GT(laser->height, 0);
    // The photograph sliding in, in its frame.
    const PageElement* photo = element("photo");
    ASSERT_NE(photo, nullptr);
    EXPECT_NE(photo->main_image.image.pixels, nullptr);
    EXPECT_EQ(photo->before_draw, &page_photo_callback);
    EXPECT_NE(photo->flags & PAGE_FLAG_MANIPULATING, 0);
    EXPECT_EQ(photo->target_x, 560);
    EXPECT_LE(photo->target_x + photo->main_image.image.width, 800);
    // The badge and its stamp.
    const PageElement* badge = element("badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_NE(badge->main_image.image.pixels, nullptr);
    EXPECT_TRUE(exists("data/mnc/gamesel/stamp.tga"));
    // The animations and the fade.
    const struct {
        const char* name;
        const char* file;
        i32 type, flags;
    } moving[] = {
        {"spin", "data/mnc/effects/spin.anm", PAGE_ANIM, PAGE_FLAG_ANIM_RUNNING | PAGE_FLAG_ANIM_LOOPS},
        {"spinpk", "data/mnc/effects/spinpk.anm", PAGE_KEYED_ANIM,
         PAGE_FLAG_ANIM_RUNNING | PAGE_FLAG_ANIM_LOOPS | PAGE_FLAG_ANIM_PAUSED},
        {"glow", "data/mnc/effects/glow.anm", PAGE_TRANSLUCENT_ANIM, PAGE_FLAG_ANIM_RUNNING | PAGE_FLAG_ANIM_LOOPS},
        {"dawn", "data/mnc/effects/dawn.fad", PAGE_COLOUR_FADE, PAGE_FLAG_ANIM_LOOPS},
    };
    for (const auto& m : moving) {
        SCOPED_TRACE(m.name);
        const PageElement* e = element(m.name);
        if (!exists(m.file)) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, m.type);
        EXPECT_EQ(e->flags & m.flags, m.flags);
        // A fade keeps its file in its fade state; the animations keep theirs.
        EXPECT_NE(m.type == PAGE_COLOUR_FADE ? e->second_image.image.pixels : e->data, nullptr);
    }
    // The slide show: two more slides, hidden until their turn.
    const PageElement* roles = element("roles");
    ASSERT_NE(roles, nullptr);
    EXPECT_EQ(roles->type, PAGE_TEXT);
    ASSERT_EQ(roles->slide_count, 2);
    EXPECT_GT(roles->switch_interval, 0);
    for (const char* slide : {"makers", "art"}) {
        SCOPED_TRACE(slide);
        const PageElement* e = element(slide);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->hidden, 1);
    }
    EXPECT_EQ(roles->slides[0], page_find_element("makers"));
    EXPECT_EQ(roles->slides[1], page_find_element("art"));
    // The ticker and the way back.
    i32 tickers = 0;
    for (i32 i = 0; i < page_element_count; ++i) tickers += page_element_table[i].type == PAGE_TICKER;
    EXPECT_EQ(tickers, 1);
    expect_button(element("back"));

    // After a while the packed animation is let go, and after another the
    // column's video plays full screen.
    EXPECT_EQ(page_state.wait_kind, PAGE_WAIT_MS);
    EXPECT_EQ(page_parse_script(), 0);
    if (const PageElement* spinpk = element("spinpk")) {
        EXPECT_EQ(spinpk->flags & PAGE_FLAG_ANIM_PAUSED, 0);
    }
    EXPECT_EQ(page_parse_script(), 0);
    const PageElement& video = page_element_table[page_element_count - 1];
    ASSERT_EQ(video.type, PAGE_FULLSCREEN_VIDEO);
    ASSERT_NE(video.data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(video.data), "column.MPG");
    EXPECT_TRUE(exists("vids/column.MPG"));
    EXPECT_EQ(page_state.wait_kind, PAGE_WAIT_FOREVER);
}

TEST_F(DemoMenuPages, TheClosingPageShowsItsWordsAndLeavesByItself) {
    EXPECT_EQ(start("gamesel\\campend.pgs"), 0);
    i32 texts = 0;
    for (i32 i = 0; i < page_element_count; ++i) texts += page_element_table[i].type == PAGE_TEXT;
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(page_state.wait_kind, PAGE_WAIT_MS);
    EXPECT_EQ(page_esc_enabled, 1);
    // Once the wait is over the page system is left.
    EXPECT_EQ(page_parse_script(), 1);
}

}  // namespace

}  // namespace menu_pages_test_cpp
