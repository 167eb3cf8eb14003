// The moving page effects on the fake clock: animations (plain, packed and
// with masks) advancing by their delay, looping, ending visible or paused;
// moved and resized elements; colour fades on fast and slow machines; the
// laser text's reveal; and damaged files of each kind, which show nothing.
// The effect files are made by fixtures/make_effect_files.py from pictures
// ImageMagick drew.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/dialog.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "shell/page_effects.h"
#include "page_fixture.h"

namespace page_effects_test_cpp {

namespace {

// Reads the whole file as raw bytes; binary mode keeps line-end bytes as they are. A file that
// does not open gives an empty string and no error.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plain pixels of each frame of a fixture, as convert drew them.
std::vector<std::vector<u16>> frames(const std::string& name, i32 pixels_each) {
    // The file is 16-bit pixels with no header, one frame after another. A spin frame of 24 pixels
    // takes 48 bytes, so frame 2 starts at byte 96; a rest shorter than a whole frame is dropped.
    const std::string bytes = fixture(name + ".rgb555");
    std::vector<std::vector<u16>> out;
    for (size_t at = 0; at + 2 * pixels_each <= bytes.size(); at += 2 * pixels_each) {
        std::vector<u16> f(static_cast<size_t>(pixels_each));
        std::memcpy(f.data(), bytes.data() + at, 2 * f.size());
        out.push_back(f);
    }
    return out;
}

// Copies the pixels so that a picture can be compared after the next step has overwritten it. A
// picture without pixels gives an empty vector, which equals no fixture frame.
std::vector<u16> pixels_of(const Image& image) {
    if (!image.pixels) return {};
    return std::vector<u16>(image.pixels, image.pixels + image.width * image.height);
}

// Writes the low byte first: 0x80000003 becomes 03 00 00 80. The four bytes must already exist, as
// the string is not made longer.
void put_u32(std::string& s, size_t at, u32 v) {
    for (i32 k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (8 * k));
}
// The inverse of put_u32. The cast to u8 comes first because a char of 0x80 or more may be
// negative, and widening it directly would set all the bits above it.
u32 get_u32(const std::string& s, size_t at) {
    u32 v = 0;
    for (i32 k = 0; k < 4; ++k) v |= static_cast<u32>(static_cast<u8>(s[at + k])) << (8 * k);
    return v;
}

// Base of the page tests below: it puts the effect files where the page scripts name them and
// fixes the machine's speed rating. Tests call the step functions by hand through make(), or run
// the real frame loop with page_run_script.
struct PageEffects : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        for (const char* f : {"spin.anm", "spinpk.anm", "glow.anm", "dawn.fad", "lasertxt.lsr", "laserbm.lsr"})
            folder.write(std::string("data/fx/") + f, fixture(f));
        // cpu_rating is global and decides how fades run: at 300 they move gradually, at 265 they
        // cut. TearDown puts the old value back.
        saved_rating = cpu_rating;
        cpu_rating = 300.0f;
    }
    void TearDown() override {
        cpu_rating = saved_rating;
        PageFixture::TearDown();
    }
    // Parses a page made of the lines, stopping at its end.
    PageElement* make(const std::string& lines, const char* name) {
        // The wait added at the end stops the script with its elements still alive, so the
        // returned pointer can be stepped by the test. Callers check it for null before use.
        page("fx.pgs", lines + "WAIT_FOREVER\n");
        start("fx.pgs");
        return element(name);
    }
    static void clear_screen() {
        std::memset(draw_target.image_pixels, 0, 2 * static_cast<size_t>(draw_target.width) * draw_target.height);
    }
    static bool screen_is_clear() {
        // Treats the target as width * height pixels in one run, without padding between rows,
        // just as clear_screen does.
        for (i32 i = 0; i < draw_target.width * draw_target.height; ++i)
            if (draw_target.image_pixels[i]) return false;
        return true;
    }
    f32 saved_rating = 0.0f;
};

// --- Animations ------------------------------------------------------------------------

struct AnimCase {
    const char* what;
    const char* file;
    // The last number of the script line: 0 plays once, 1 loops. The value 2, used in the paused
    // test, waits for PLAY_ANIM.
    i32 mode;
    // The frame shown after each step, one step every 100 ms from creation.
    std::vector<i32> shown;
    bool running_at_end;
};

// Each round steps at once, again after 99 ms and then lets the last 1 ms pass. With a delay of
// 100 ms the frame must change only in the first of the two calls: at 0 ms to frame 1, at 99 ms
// still 1, at 100 ms to 2.
TEST_F(PageEffects, AnAnimationAdvancesByItsDelayAndLoopsOrEndsVisible) {
    const auto spin = frames("spin", 24);
    const AnimCase cases[] = {
        {"once through, then it stays on its last frame", "spin.anm", 0, {1, 2, 3, 3, 3}, false},
        {"looping", "spin.anm", 1, {1, 2, 3, 0, 1, 2}, true},
        {"packed, once through", "spinpk.anm", 0, {1, 2, 3, 3}, false},
        {"packed, looping", "spinpk.anm", 1, {1, 2, 3, 0, 1}, true},
    };
    for (const AnimCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases all use the element name spin, so the former page has to go before the next
        // one is made.
        page_release();
        PageElement* e = make("!spin\nSTANDARD_ANIM data\\fx\\" + std::string(c.file) + " 10 20 0 0 100 " +
                                  std::to_string(c.mode) + " x\nIMAGE_OFF spin\n",
                              "spin");
        ASSERT_NE(e, nullptr);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // Made "one delay ago", the first step advances at once; then
            // nothing moves until the delay has passed again.
            page_step_animation(e);
            ASSERT_EQ(e->anim_frame, c.shown[i]) << "step " << i;
            EXPECT_EQ(pixels_of(e->main_image.image), spin[static_cast<size_t>(c.shown[i])]) << "step " << i;
            // The colour key follows the frame: it is the first pixel of the picture now shown,
            // not that of frame 0.
            EXPECT_EQ(e->main_image.image.colour_key, spin[static_cast<size_t>(c.shown[i])][0]);
            clock.advance(99);
            page_step_animation(e);
            EXPECT_EQ(e->anim_frame, c.shown[i]) << "before its delay, step " << i;
            clock.advance(1);
        }
        EXPECT_EQ((e->flags & PAGE_FLAG_ANIM_RUNNING) != 0, c.running_at_end);
        // Hidden by the page, an animation that ends shows its last frame.
        EXPECT_EQ(e->hidden, c.running_at_end ? 1 : 0);
    }
}

// Ten rounds of 60 ms far exceed the delay of 50 ms, so it is the paused state, not the clock,
// that holds frame 0.
TEST_F(PageEffects, APausedAnimationShowsItsFirstFrameUntilPlayAnim) {
    const auto spin = frames("spin", 24);
    PageElement* e = make("!spin\nSTANDARD_ANIM data\\fx\\spinpk.anm 0 0 0 0 50 2 x\n", "spin");
    ASSERT_NE(e, nullptr);
    for (i32 i = 0; i < 10; ++i) {
        page_step_animation(e);
        EXPECT_EQ(e->anim_frame, 0);
        EXPECT_EQ(pixels_of(e->main_image.image), spin[0]);
        clock.advance(60);
    }
    // The second page is started without page_release, so e is still valid and PLAY_ANIM can find
    // the element by name.
    page("go.pgs", "PLAY_ANIM spin\nWAIT_FOREVER\n");
    start("go.pgs");
    page_step_animation(e);
    EXPECT_EQ(e->anim_frame, 1);
    EXPECT_EQ(pixels_of(e->main_image.image), spin[1]);
}

// Frames come in pairs, a picture and then its mask, so anim_frame moves by two. The first step
// goes from 0 to 2 at once, the next wraps to 0, and second_image always holds the frame after the
// picture.
TEST_F(PageEffects, ATranslucentAnimationShowsPicturesWithTheirMasks) {
    const auto glow = frames("glow", 15);
    PageElement* e = make("!glow\nTRANSLUCENT_ANIM data\\fx\\glow.anm 0 0 0 0 10 1 x\n", "glow");
    ASSERT_NE(e, nullptr);
    for (i32 frame : {2, 0, 2}) {
        page_step_animation(e);
        ASSERT_EQ(e->anim_frame, frame);
        EXPECT_EQ(pixels_of(e->main_image.image), glow[static_cast<size_t>(frame)]);
        EXPECT_EQ(pixels_of(e->second_image.image), glow[static_cast<size_t>(frame) + 1]);
        clock.advance(10);
    }
    // Three frames make one pair: the third picture, which has no mask, is
    // never shown.
    std::string odd = fixture("glow.anm");
    // Only the count changes: without its top bit it now reads 3. The one whole pair is 0 and 1,
    // so each step wraps back to frame 0.
    put_u32(odd, 0, 0x80000003);
    folder.write("data/fx/odd.anm", odd);
    page_release();
    e = make("!odd\nTRANSLUCENT_ANIM data\\fx\\odd.anm 0 0 0 0 10 1 x\n", "odd");
    ASSERT_NE(e, nullptr);
    for (i32 i = 0; i < 4; ++i) {
        page_step_animation(e);
        EXPECT_EQ(e->anim_frame, 0);
        EXPECT_EQ(pixels_of(e->second_image.image), glow[1]);
        clock.advance(10);
    }
}

// The other tests call the step functions themselves; here the script's own loop steps and draws.
// The delay of 1000 ms leaves room for just the advance that is due at once.
TEST_F(PageEffects, AnimationsAndFadesReachTheScreenThroughTheFrameLoop) {
    const auto spin = frames("spin", 24);
    const auto dawn = frames("dawn", 48);
    page("run.pgs",
         "BACKGROUND 1 0 0 0\n"
         "TRANSPARENT_ANIM data\\fx\\spinpk.anm 100 50 0 0 1000 0 x\n"
         "TRANSLUCENT_ANIM data\\fx\\glow.anm 200 50 10 6 1000 0 x\n"
         "COLORFADE_ANIM data\\fx\\dawn.fad 300 50 0 0 x 0\n"
         "WAIT_FRAMES 1\nENDALL\n");
    page_run_script("run.pgs");
    // One frame: the animations show their second frame (made a delay ago,
    // they advance at once), keyed by its first pixel; the fade its first key.
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 6; ++x) {
            // A pixel equal to the frame's first pixel is transparent, so the black background is
            // expected in its place.
            const u16 p = spin[1][static_cast<size_t>(y * 6 + x)];
            EXPECT_EQ(pixel(100 + x, 50 + y), p == spin[1][0] ? 0 : p) << x << "," << y;
        }
    for (i32 y = 0; y < 6; ++y)
        for (i32 x = 0; x < 8; ++x) EXPECT_EQ(pixel(300 + x, 50 + y), dawn[0][static_cast<size_t>(y * 8 + x)]);
    // The glow's second pair, scaled to 10 x 6: some of it shows over the black.
    bool glowed = false;
    for (i32 y = 0; y < 6; ++y)
        for (i32 x = 0; x < 10; ++x) glowed = glowed || pixel(200 + x, 50 + y) != 0;
    EXPECT_TRUE(glowed);
    // The glow starts at x 200 and is 10 wide, so 210 is the first column that must stay black.
    EXPECT_EQ(pixel(210, 50), 0);
}

// --- Moved and resized elements -----------------------------------------------------------

struct MoveCase {
    const char* what;
    const char* size;  // the element's drawn size to start with
    i32 steps;
    i32 tx, ty, tw, th;
    // Position and size after the first step and after the last.
    i32 x1, y1, w1, h1;
    i32 x, y, w, h;
};

// Positions are kept in thousandths and cut to whole pixels. In the three-step case x goes from 10
// to 110 by 33.333 a step, so it shows 43 after the first, and the height goes from 20 to 10 by
// 3.333 and shows 16.
TEST_F(PageEffects, AMoveStepsInThousandthsAndLandsOnItsTarget) {
    folder.write("data/art/a.tga", tga(40, 20, 0x1234));
    const MoveCase cases[] = {
        {"one step jumps to the target", "0 0", 1, 70, 5, 20, 10, 70, 5, 20, 10, 70, 5, 20, 10},
        {"three steps of a third", "0 0", 3, 110, 20, 10, 10, 43, 20, 30, 16, 110, 20, 10, 10},
        {"a negative size keeps the size", "0 0", 2, 30, 40, -1, -5, 20, 30, 40, 20, 30, 40, 40, 20},
        // The last step gives the target's 0, the picture's own size.
        {"a size shrinking to 0 stays 1 until the last step", "1 1", 3, 10, 20, 0, 0, 10, 20, 1, 1, 10, 20, 0, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        page_release();
        PageElement* e = make("!a\nSTANDARD_IMAGE data\\art\\a.tga 10 20 " + std::string(c.size) + " x\nMANIPULATE_IMAGE a " + std::to_string(c.tx) +
                                  " " + std::to_string(c.ty) + " " + std::to_string(c.tw) + " " + std::to_string(c.th) +
                                  " " + std::to_string(c.steps) + "\n",
                              "a");
        ASSERT_NE(e, nullptr);
        page_step_manipulated_image(e);
        EXPECT_EQ(e->x, c.x1);
        EXPECT_EQ(e->y, c.y1);
        // A stored width of 0 means the picture's own 40, and a height of 0 its own 20. That is
        // why a shrinking size is held at 1 until the last step: a 0 on the way would show the
        // picture at full size.
        EXPECT_EQ(e->width ? e->width : 40, c.w1);
        EXPECT_EQ(e->height ? e->height : 20, c.h1);
        // Starts at 1 because the first step was already taken above.
        for (i32 i = 1; i < c.steps; ++i) page_step_manipulated_image(e);
        EXPECT_EQ(e->x, c.x);
        EXPECT_EQ(e->y, c.y);
        EXPECT_EQ(e->width ? e->width : 40, c.w ? c.w : 40);
        EXPECT_EQ(e->height ? e->height : 20, c.h ? c.h : 20);
        EXPECT_EQ(e->flags & PAGE_FLAG_MANIPULATING, 0);
        const i32 x = e->x;
        page_step_manipulated_image(e);  // over: nothing moves
        EXPECT_EQ(e->x, x);
    }
}

// Three steps take the text from (100, 100) to (110, 93), which divides evenly on neither axis.
TEST_F(PageEffects, AMovedTextTakesItsLinksAlongWithoutLosingFractions) {
    PageElement* e = make("!t\nTEXTSTART\n\\lgo\\l there\nTEXTEND - 100 100\nMANIPULATE_IMAGE t 110 93 -1 -1 3\n", "t");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(page_link_count, 1);
    const i32 link_x = page_link_table[0].rect.x, link_y = page_link_table[0].rect.y;
    // 10 / 3 and -7 / 3 pixels a step: the links follow the words' whole pixels.
    for (i32 i = 0; i < 3; ++i) {
        page_step_manipulated_image(e);
        EXPECT_EQ(page_link_table[0].rect.x - link_x, e->x - 100) << "step " << i;
        EXPECT_EQ(page_link_table[0].rect.y - link_y, e->y - 100) << "step " << i;
    }
    // Moving the link by the whole part of each step, 3 and -2, would end at 9 and -6; the full 10
    // and -7 show that the fractions were carried.
    EXPECT_EQ(page_link_table[0].rect.x, link_x + 10);
    EXPECT_EQ(page_link_table[0].rect.y, link_y - 7);
}

// --- Colour fades ------------------------------------------------------------------------

i32 channel_gap(u16 a, u16 b, i32 (*channel)(u32)) {
    // Channels are compared one by one, since the difference of two packed pixels would mix red,
    // green and blue.
    const i32 d = channel(a) - channel(b);
    return d < 0 ? -d : d;
}

// Step n, counted from 0, may move a channel by at most n from the old key frame. Step 0 therefore
// shows the old picture, and step 31 covers the whole range of a 5-bit channel. There are three
// key frames, so the fourth round checks the way from 0 to 1 once more after the wrap.
TEST_F(PageEffects, EachFadeChannelMovesAtMostTheStepTowardTheNextKeyFrame) {
    const auto keys = frames("dawn", 48);
    PageElement* e = make("!f\nCOLORFADE_ANIM data\\fx\\dawn.fad 0 0 0 0 x 0\n", "f");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->main_image.image.width, 8);
    for (i32 key = 0; key < 4; ++key) {
        const auto& from = keys[static_cast<size_t>(key % 3)];
        const auto& to = keys[static_cast<size_t>((key + 1) % 3)];
        for (i32 step = 0; step < 32; ++step) {
            page_step_colour_fade(&e->second_image, &e->main_image);
            const auto now = pixels_of(e->main_image.image);
            for (size_t i = 0; i < now.size(); ++i)
                for (auto channel : {img_red, img_green, img_blue}) {
                    const i32 moved = channel_gap(now[i], from[i], channel);
                    ASSERT_LE(moved, step) << "key " << key << " step " << step << " pixel " << i;
                    // The two distances add up to the whole only if the value lies between the key
                    // frames. Going from 10 to 20, a value of 13 gives 3 + 7 = 10, while an
                    // overshoot to 22 gives 12 + 2 = 14.
                    ASSERT_EQ(moved + channel_gap(now[i], to[i], channel), channel_gap(from[i], to[i], channel))
                        << "between the key frames";
                }
        }
        EXPECT_EQ(pixels_of(e->main_image.image), to) << "the 32nd step reaches key frame " << (key + 1) % 3;
    }
}

// The final 1 in the script line asks for the start from black. Step 0 moves nothing, so the
// picture is all black; step 1 allows one level in each channel, hence a sum of at most 3.
TEST_F(PageEffects, AFadeFromBlackStartsBlackAndASlowMachineCutsOnce) {
    const auto keys = frames("dawn", 48);
    PageElement* e = make("!f\nCOLORFADE_ANIM data\\fx\\dawn.fad 0 0 0 0 x 1\n", "f");
    ASSERT_NE(e, nullptr);
    page_step_colour_fade(&e->second_image, &e->main_image);
    EXPECT_EQ(pixels_of(e->main_image.image), std::vector<u16>(48, 0));
    page_step_colour_fade(&e->second_image, &e->main_image);
    for (u16 p : pixels_of(e->main_image.image)) EXPECT_LE(img_red(p) + img_green(p) + img_blue(p), 3);

    page_release();
    // Below the speed at which fades run gradually, the first step puts up key frame 1 whole, and
    // a hundred steps later it is still there.
    cpu_rating = 265.0f;
    e = make("!f\nCOLORFADE_ANIM data\\fx\\dawn.fad 0 0 0 0 x 0\n", "f");
    ASSERT_NE(e, nullptr);
    for (i32 i = 0; i < 100; ++i) {
        page_step_colour_fade(&e->second_image, &e->main_image);
        ASSERT_EQ(pixels_of(e->main_image.image), keys[1]) << "step " << i;
    }
}

TEST_F(PageEffects, AFadeWithANegativeCountNeverChangesThePicture) {
    std::string bytes = fixture("dawn.fad");
    // As an unsigned word -3 is 0xFFFFFFFD; the file is otherwise intact, so only the sign of the
    // count can stop the fade.
    put_u32(bytes, 0, static_cast<u32>(-3));
    folder.write("data/fx/stop.fad", bytes);
    PageElement* e = make("!f\nCOLORFADE_ANIM data\\fx\\stop.fad 5 5 0 0 x 0\n", "f");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->main_image.image.pixels, nullptr);
    // Even over a picture of the key frames' size, nothing is written.
    e->main_image.image.pixels = static_cast<u16*>(plat_alloc(2 * 48));
    e->main_image.image.width = 8;
    e->main_image.image.height = 6;
    // One known pixel among the rest; the whole buffer is compared with a copy taken before the
    // steps, and 40 steps are more than the 32 a key frame needs.
    e->main_image.image.pixels[7] = 0x1234;
    const auto before = pixels_of(e->main_image.image);
    for (i32 i = 0; i < 40; ++i) page_step_colour_fade(&e->second_image, &e->main_image);
    EXPECT_EQ(pixels_of(e->main_image.image), before);
}

// The third pixel is the same in source and target. With a limit of 3 the first goes from 0 to 3
// in each channel, the second from red 31 to 28, and the third does not count, so the result is 2.
TEST_F(PageEffects, FadePixelsCountWhatMovedAndCopiesHonourTheFlag) {
    const u16 source[3] = {img_pixel(0, 0, 0), img_pixel(31, 10, 5), img_pixel(4, 4, 4)};
    const u16 target[3] = {img_pixel(31, 31, 31), img_pixel(0, 10, 5), img_pixel(4, 4, 4)};
    u16 out[3] = {};
    EXPECT_EQ(page_fade_pixels_toward(target, source, 0, out, 3), 0);
    EXPECT_EQ(page_fade_pixels_toward(target, source, 3, out, 3), 2);
    EXPECT_EQ(out[0], img_pixel(3, 3, 3));
    EXPECT_EQ(out[1], img_pixel(28, 10, 5));
    // A null source stands for black. All three targets differ from black, so the count is 3
    // although out[2] already held its target value: it is the source that is compared, not the
    // output.
    EXPECT_EQ(page_fade_pixels_toward(target, nullptr, 31, out, 3), 3);  // from black
    EXPECT_EQ(out[1], target[1]);
    u16 kept[3] = {7, 7, 7};
    // With the flag at 1 a pixel is written only where target and source differ, which leaves the
    // 7 in the last place; with 0 each pixel is written.
    page_copy_pixels(target, source, 1, kept, 3);
    EXPECT_EQ(kept[0], target[0]);
    EXPECT_EQ(kept[2], 7);  // the source already had it
    page_copy_pixels(target, source, 0, kept, 3);
    EXPECT_EQ(std::memcmp(kept, target, sizeof kept), 0);
}

// --- The laser -----------------------------------------------------------------------------

TEST_F(PageEffects, TheLaserRevealsItsTextOnTheClockAndEnds) {
    // The plate gives the laser its place: x 200 to 335 and y 300 to 439, so a height of 140 is
    // the full reveal.
    folder.write("data/art/plate.tga", tga(8, 8, 0));
    PageElement* e = make("!plate\nTRANSPARENT_IMAGE data\\art\\plate.tga 200 300 136 140 x\n"
                          "LASER_DRAW plate data\\fx\\lasertxt.lsr data\\fx\\laserbm.lsr\n",
                          "plate");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->laser_state, -20);
    i32 steps = 0, last_height = 0;
    bool drew_beam = false;
    // The limit of 200 keeps a laser that never ends from hanging the test.
    while (e->laser_state != 0 && steps < 200) {
        clear_screen();
        const i32 state = e->laser_state;
        if (!page_step_laser_text(e)) break;
        ++steps;
        // The state goes from -1 straight to 1, because 0 means that the laser is over.
        EXPECT_EQ(e->laser_state, state + 1 == 0 ? 1 : state + 1) << "one step a frame";
        EXPECT_GE(e->laser_height, last_height);
        EXPECT_LE(e->laser_height, 140);
        if (state <= 9) EXPECT_EQ(e->laser_height, 0) << "hidden until the state passes 9";
        last_height = e->laser_height;
        page_draw_laser_text();
        // Nothing of the text shows below the revealed part.
        for (i32 y = 300 + e->laser_height; y < 440 && y < 600; ++y)
            for (i32 x = 200; x < 336; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y << " state " << state;
        drew_beam = drew_beam || !screen_is_clear();
        // A second step within the same 10 ms does not advance the state.
        if (state == 5) {
            // The 9 ms and the 32 ms below add up to the 41 ms of the other branch, so this round
            // differs only in its extra step, which must leave the state at 6.
            clock.advance(9);
            page_step_laser_text(e);
            EXPECT_EQ(e->laser_state, 6);
            clock.advance(32);
        } else {
            clock.advance(41);
        }
    }
    EXPECT_TRUE(drew_beam);
    EXPECT_EQ(e->laser_state, 0);
    EXPECT_EQ(last_height, 140);
    // From -20, skipping 0, to three text pairs and thirty more steps.
    EXPECT_EQ(steps, 20 + 3 + 30);
    // A clip left at the revealed height would cut off whatever is drawn next on the same target.
    EXPECT_EQ(draw_target.clip_bottom, draw_target.height);
}

// Stands apart from PageEffects and brings its own folder and exit guard. The dialog is forced
// headless, so the message can be read back as text.
TEST(LaserFiles, AMissingFileIsFatalWithItsText) {
    TempFolder folder;
    ExitGuard exits;
    host_dialog_reset();
    host_dialog_force_headless(true);
    // This file only has to exist: in the second case its single byte gets past the first open,
    // and the error is about the other name.
    folder.write("data/fx/here.lsr", "x");
    struct Case {
        const char* first;
        const char* second;
        const char* said;
    } cases[] = {
        {"data\\fx\\gone.lsr", "data\\fx\\here.lsr", "Laser Filename is Bad"},
        {"data\\fx\\here.lsr", "data\\fx\\gone.lsr", "Laser Filename2 is Bad"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exit_code_of([&] { page_load_laser_data(c.first, c.second); }), 1);
        EXPECT_STREQ(host_dialog_last_text(), c.said);
    }
    host_dialog_force_headless(false);
}

// --- Damaged files ----------------------------------------------------------------------

struct Damage {
    // A way to spoil a good fixture: damage takes the bytes by value and returns the changed copy.
    // The lambdas capture nothing, so they fit a plain function pointer.
    const char* what;
    const char* file;
    std::string (*damage)(std::string);
};

// Drops the last n bytes. n must not exceed the length: the subtraction would wrap to a huge
// number and the string would come back whole.
std::string cut(std::string s, size_t n) { return s.substr(0, s.size() - n); }

TEST_F(PageEffects, ADamagedFileOfEachKindShowsNothing) {
    // The edits follow the layout of the files: a count at byte 0, then one offset per frame from
    // byte 4, and at each offset the frame's width and then its height. Some values also test the
    // arithmetic: a table for 0x3FFFFFFF frames needs 4 + 4 * 0x3FFFFFFF bytes, which is 0 in 32
    // bits, and 0xFFFFFFF0 plus 16 wraps to 0 as well. Height 5 asks the packed frame for 30
    // pixels where 24 are stored.
    const Damage cases[] = {
        {"an animation cut short", "spin.anm", [](std::string s) { return cut(s, 1); }},
        {"a frame offset past the end", "spin.anm", [](std::string s) { put_u32(s, 8, 100000); return s; }},
        {"a frame offset inside the header", "spin.anm", [](std::string s) { put_u32(s, 4, 2); return s; }},
        {"more frames than the table holds", "spin.anm", [](std::string s) { put_u32(s, 0, 0x3FFFFFFF); return s; }},
        {"no frames", "spin.anm", [](std::string s) { put_u32(s, 0, 0); return s; }},
        {"a frame of width 0", "spin.anm", [](std::string s) { put_u32(s, get_u32(s, 8), 0); return s; }},
        {"a frame larger than any screen", "spinpk.anm",
         [](std::string s) { put_u32(s, get_u32(s, 4), 60000); return s; }},
        {"a packed frame short of its pixels", "spinpk.anm",
         [](std::string s) { put_u32(s, get_u32(s, 4) + 4, 5); return s; }},
        // The last frame's last literal and the end marker are gone.
        {"a packed stream running off the file", "spinpk.anm", [](std::string s) { return cut(s, 4); }},
        {"a translucent animation without a mask", "glow.anm", [](std::string s) { put_u32(s, 0, 0x80000001); return s; }},
        {"a fade cut short", "dawn.fad", [](std::string s) { return cut(s, 2); }},
        {"fade key frames of two sizes", "dawn.fad", [](std::string s) { put_u32(s, get_u32(s, 8) + 4, 5); return s; }},
        {"a fade offset past the end", "dawn.fad", [](std::string s) { put_u32(s, 12, 0xFFFFFFF0); return s; }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        page_release();
        folder.write("data/fx/bad.dat", c.damage(fixture(c.file)));
        // The script command has to fit the kind of file, or a rejection would say nothing about
        // the damage.
        const std::string keyword = std::strstr(c.file, ".fad")       ? "COLORFADE_ANIM data\\fx\\bad.dat 0 0 0 0 x 1\n"
                                    : std::strstr(c.file, "glow") ? "TRANSLUCENT_ANIM data\\fx\\bad.dat 0 0 0 0 10 1 x\n"
                                                                  : "STANDARD_ANIM data\\fx\\bad.dat 0 0 0 0 10 1 x\n";
        page("bad.pgs", "!bad\n" + keyword + "WAIT_FRAMES 3\nENDALL\n");
        clear_screen();
        page_run_script("bad.pgs");
        EXPECT_TRUE(screen_is_clear());
        // The script ends with ENDALL, so no element, spoiled or not, may remain after the run.
        EXPECT_EQ(page_element_count, 0);
    }
}

TEST_F(PageEffects, DamagedLaserFilesDrawNothing) {
    folder.write("data/art/plate.tga", tga(8, 8, 0));
    // Word 0 is the count and words 4 and 8 are the offsets of the first two frames. In the text
    // file these are a picture and its mask, so writing 3 at the second offset changes the width
    // of the mask alone.
    const Damage cases[] = {
        {"a text file cut short", "lasertxt.lsr", [](std::string s) { return cut(s, 3); }},
        {"a text picture without its mask", "lasertxt.lsr", [](std::string s) { put_u32(s, 0, 0x80000001); return s; }},
        {"a mask of another size", "lasertxt.lsr", [](std::string s) { put_u32(s, get_u32(s, 8), 3); return s; }},
        {"a beam offset past the end", "laserbm.lsr", [](std::string s) { put_u32(s, 4, 4000); return s; }},
        {"a beam file with no frames", "laserbm.lsr", [](std::string s) { put_u32(s, 0, 0); return s; }},
        {"an empty text file", "lasertxt.lsr", [](std::string) { return std::string(); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        page_release();
        // Only one of the two names is replaced by the damaged file; the other stays good, so a
        // single bad file has to be enough to keep the laser from drawing.
        const bool text = std::strstr(c.file, "txt") != nullptr;
        folder.write("data/fx/bad.lsr", c.damage(fixture(c.file)));
        const std::string names = text ? "data\\fx\\bad.lsr data\\fx\\laserbm.lsr" : "data\\fx\\lasertxt.lsr data\\fx\\bad.lsr";
        // The text stays hidden up to state 9. At one state a frame the 30th step starts from
        // state 10, so a run of 30 frames reaches the point where text could first appear.
        page("bad.pgs", "!plate\nDIM_PAGE 0 0 1 1 0 0 0\nLASER_DRAW plate " + names + "\nWAIT_FRAMES 30\nENDALL\n");
        clear_screen();
        page_run_script("bad.pgs");
        EXPECT_TRUE(screen_is_clear());
    }
}

}  // namespace

}  // namespace page_effects_test_cpp
