/*
 * Checks how 3D devices are chosen and measured, mostly without a real graphics card: made-up
 * device reports go in, and the globals the renderer reads afterwards are compared. A device is
 * first accepted or rejected by its capabilities, then its limits and formats are read, then its
 * free texture memory decides whether 3D stays on. All of this lives in globals, so the fixture
 * clears the device list and dialog record around each test. Only the last test asks the machine's
 * own OpenGL.
 */
#include "render3d/device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "host/gl3d.h"
#include "platform/display.h"

namespace device_test_cpp {

namespace {

// A device that passes every check.
Gl3dDevice good_device(const char* name, u8 tag) {
    // Only the hardware description is filled in; the emulation one stays zero. The tag goes into
    // the first id byte, so a test can tell which device ended up in a slot.
    Gl3dDevice d{};
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.id[0] = tag;
    d.hardware.colour_model = 1;
    d.hardware.render_depths = GL3D_BITS_16;
    d.hardware.device_caps = GL3D_CAP_TRANSFORMED_VERTICES;
    d.hardware.source_blend_caps = d.hardware.destination_blend_caps = GL3D_BLEND_SOURCE_ALPHA;
    d.hardware.depth_buffer_depths = GL3D_BITS_16;
    d.hardware.min_texture_width = d.hardware.min_texture_height = 1;
    d.hardware.max_texture_width = d.hardware.max_texture_height = 2048;
    return d;
}

// What a machine with that one device reports; formats to be added.
Gl3dReport one_card() {
    Gl3dReport report{};
    report.device_count = 1;
    report.devices[0] = good_device("Card", 1);
    // -1 means the driver does not say how much is free, which must not count as too little.
    report.free_texture_bytes = -1;
    return report;
}

// The ids are cleared as well as the count, because a rejected device also leaves its id behind.
void reset_devices() {
    device_count = 0;
    std::memset(device_ids, 0, sizeof device_ids);
}

struct Device3d : ::testing::Test {
    void SetUp() override {
        reset_devices();
        // Failures tell the player through a dialog. Headless, the text is only recorded, so
        // nothing waits for a click and the tests can read it.
        host_dialog_force_headless(true);
        host_dialog_reset();
    }
    void TearDown() override {
        reset_devices();
        host_dialog_reset();
        // Tests here switch these two flags on, and other tests in the same program read them.
        hardware_3d_on = 0;
        texture_memory_low = 0;
    }
};

TEST_F(Device3d, AcceptsOnlyHardwareDevicesThatDrawWhatTheGameSends) {
    struct Case {
        const char* what;
        // Each case damages one property of a device that otherwise passes, so a rejection can
        // only come from that property. The lambdas capture nothing, which lets them convert to
        // plain function pointers.
        void (*spoil)(Gl3dDevice&);
        bool accepted;
    };
    const Case cases[] = {
        {"every check passes", [](Gl3dDevice&) {}, true},
        {"an emulation in its name", [](Gl3dDevice& d) { std::snprintf(d.name, sizeof d.name, "RGB Emulation"); },
         false},
        {"renders only 32 bits", [](Gl3dDevice& d) { d.hardware.render_depths = GL3D_BITS_32; }, false},
        {"renders only 8 bits", [](Gl3dDevice& d) { d.hardware.render_depths = GL3D_BITS_8; }, false},
        {"no transformed vertices", [](Gl3dDevice& d) { d.hardware.device_caps = 0; }, false},
        {"no source blending", [](Gl3dDevice& d) { d.hardware.source_blend_caps = 0; }, false},
        {"no destination blending", [](Gl3dDevice& d) { d.hardware.destination_blend_caps = 0; }, false},
        {"no depth buffer", [](Gl3dDevice& d) { d.hardware.depth_buffer_depths = 0; }, false},
        // A software device: its emulation description is the one tested,
        // and it may pass those tests, but only hardware is taken.
        {"software only",
         [](Gl3dDevice& d) {
             d.emulation = d.hardware;
             d.hardware = {};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_devices();
        Gl3dDevice d = good_device("Card", 7);
        c.spoil(d);
        // The result says whether to go on listing, not whether the device was taken: it is 1 for
        // rejected devices too. Acceptance shows in the count.
        EXPECT_EQ(r3d_on_device_found(d), 1);
        EXPECT_EQ(device_count, c.accepted ? 1 : 0);
    }
}

// A machine whose every device fails a check has none for the game, and
// the player is told; one good device among them is enough.
TEST_F(Device3d, AMachineWithNoCompatibleDeviceSaysSo) {
    struct Case {
        const char* what;
        std::vector<Gl3dDevice> devices;
        i32 result;
    };
    Gl3dDevice emulation = good_device("Ramp Emulation", 1), mmx = good_device("MMX Emulation", 2);
    Gl3dDevice thirty_two = good_device("Card", 3), eight = good_device("Card", 4);
    thirty_two.hardware.render_depths = GL3D_BITS_32;
    eight.hardware.render_depths = GL3D_BITS_8;
    // The good card comes last with tag 5. Finding 5 in slot 0 shows that the devices rejected
    // before it used up no slot.
    const Case cases[] = {
        {"only emulations", {emulation, mmx}, 0},
        {"only 8 or 32 bits", {thirty_two, eight}, 0},
        {"nothing reported", {}, 0},
        {"one good card last", {emulation, thirty_two, good_device("Card", 5)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_devices();
        // Without this the message from the case before could satisfy the text check.
        host_dialog_reset();
        Gl3dReport report{};
        // Copies the case's devices in order and counts them as it goes; the order decides which
        // slot a good one gets.
        for (const Gl3dDevice& d : c.devices) report.devices[report.device_count++] = d;
        EXPECT_EQ(r3d_take_devices(report), c.result);
        EXPECT_EQ(device_count, c.result);
        if (c.result == 0)
            EXPECT_STREQ(host_dialog_last_text(), "Could not find a D3D driver that is compatible with this program.");
        else
            EXPECT_EQ(device_ids[0][0], 5);
    }
}

TEST_F(Device3d, TheFirstTenAreTakenAndTheListStopsThere) {
    i32 seen = 0;
    for (u8 i = 1; i <= 11; ++i) {
        ++seen;
        // The tenth device is stored and its call returns 0, which ends the loop with seen at 10.
        // The eleventh is never offered.
        if (!r3d_on_device_found(good_device("Card", i))) break;
    }
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(device_count, D3D_MAX_DEVICES);
    EXPECT_EQ(device_ids[0][0], 1);  // the one that is made
    EXPECT_EQ(device_ids[9][0], 10);
}

TEST_F(Device3d, ARejectedDeviceLeavesItsIdForTheNextToOverwrite) {
    Gl3dDevice weak = good_device("Weak", 3);
    weak.hardware.source_blend_caps = 0;
    r3d_on_device_found(weak);
    // The id is stored in the slot at device_count before the checks run, and a rejection leaves
    // the count alone. Ids at or past device_count therefore mean nothing.
    EXPECT_EQ(device_ids[0][0], 3);
    r3d_on_device_found(good_device("Card", 4));
    EXPECT_EQ(device_count, 1);
    EXPECT_EQ(device_ids[0][0], 4);
}

TEST_F(Device3d, PageLimitsComeFromTheDeviceHeldToTheGamesRange) {
    struct Case {
        i32 min_w, min_h, max_w, max_h;
        i32 want_width, want_max_height, want_min_width, want_min_height;
    };
    // The page width comes out as 128 in every row. The greatest height is the device's, held to
    // 128..256: 1024 gives 256, 64 gives 128, 200 stays. The smallest sizes are the device's
    // raised to at least 128, and they are not held to the greatest: in the third row the smallest
    // height is 512 and the greatest 128.
    const Case cases[] = {
        {1, 1, 256, 1024, 128, 256, 128, 128},
        {256, 1, 2048, 2048, 128, 256, 256, 128},
        {1, 512, 64, 64, 128, 128, 128, 512},
        {1, 1, 128, 200, 128, 200, 128, 128},
    };
    for (const Case& c : cases) {
        Gl3dReport report = one_card();
        report.devices[0].hardware.min_texture_width = c.min_w;
        report.devices[0].hardware.min_texture_height = c.min_h;
        report.devices[0].hardware.max_texture_width = c.max_w;
        report.devices[0].hardware.max_texture_height = c.max_h;
        r3d_read_device_limits(report);
        EXPECT_EQ(texture_page_width, c.want_width);
        EXPECT_EQ(texture_page_max_height, c.want_max_height);
        EXPECT_EQ(texture_page_min_width, c.want_min_width);
        EXPECT_EQ(texture_page_min_height, c.want_min_height);
    }
}

TEST_F(Device3d, TheFirstOfTheTwoSixteenBitColourFormatsInTheDriversListWins) {
    const Gl3dPixelFormat argb1555{GL3D_FORMAT_RGB | GL3D_FORMAT_ALPHA, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    const Gl3dPixelFormat rgb565{GL3D_FORMAT_RGB, 16, 0xF800, 0x07E0, 0x001F, 0};
    const Gl3dPixelFormat argb4444{GL3D_FORMAT_RGB | GL3D_FORMAT_ALPHA, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    // This and the next carry the exact 1555 masks, so only the palette flag here and the 32-bit
    // width there can rule them out.
    const Gl3dPixelFormat palette{GL3D_FORMAT_PALETTE_8, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    const Gl3dPixelFormat wide{GL3D_FORMAT_RGB | GL3D_FORMAT_ALPHA, 32, 0x7C00, 0x03E0, 0x001F, 0x8000};
    struct Case {
        std::initializer_list<Gl3dPixelFormat> list;
        i32 want;
    };
    // The third case follows one that found a format and expects 0, so each read must also clear
    // the earlier answer. The 4444 format is passed over wherever it stands.
    const Case cases[] = {
        {{argb4444, rgb565, argb1555}, TEXTURE_FORMAT_565},
        {{argb1555, rgb565}, TEXTURE_FORMAT_1555},
        {{palette, wide, argb4444}, 0},  // neither: a palette and the wrong width do not count
        {{palette, argb1555}, TEXTURE_FORMAT_1555},
    };
    for (const Case& c : cases) {
        Gl3dReport report = one_card();
        for (const Gl3dPixelFormat& f : c.list) report.texture_formats[report.texture_format_count++] = f;
        r3d_read_device_limits(report);
        EXPECT_EQ(texture_format, c.want);
    }
}

TEST_F(Device3d, ADepthBufferNeedsASixteenBitPlainDepthFormat) {
    struct Case {
        // The braces in the table keep each list's array alive as long as the table. A Case built
        // and returned by a function would be left pointing at a dead array.
        std::initializer_list<Gl3dPixelFormat> list;
        i32 want;
    };
    // Two matching formats still give 1, as this is a flag and not a count. The format must be
    // depth alone: 24 bits or an added colour flag does not do.
    const Case cases[] = {
        {{{GL3D_FORMAT_DEPTH, 16, 0, 0, 0, 0}, {GL3D_FORMAT_DEPTH, 16, 0, 0, 0, 0}}, 1},
        {{{GL3D_FORMAT_DEPTH, 24, 0, 0, 0, 0}}, 0},
        {{{GL3D_FORMAT_DEPTH | GL3D_FORMAT_RGB, 16, 0, 0, 0, 0}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        Gl3dReport report = one_card();
        for (const Gl3dPixelFormat& f : c.list) report.depth_formats[report.depth_format_count++] = f;
        r3d_read_device_limits(report);
        EXPECT_EQ(zbuffer_present, c.want);
    }
}

TEST_F(Device3d, TextureMemoryAtOrBelowTwelveMebibytesIsTooLittle) {
    struct Case {
        i64 free_bytes;
        i32 low, memory_class;
    };
    // 12,582,912 is 12 MiB and still too little; one byte more is enough. The class is 2 up to and
    // including 19 MiB (19,922,944), 0 from there to 32,499,999, and 1 from 32,500,000, so the
    // numbers do not rise with size. 0 bytes is a real answer and counts as low, unlike -1.
    const Case cases[] = {
        {12'582'912, 1, 2},  {12'582'913, 0, 2},  {19'922'944, 0, 2}, {19'922'945, 0, 0},
        {32'499'999, 0, 0},  {32'500'000, 0, 1},  {0, 1, 2},
        {-1, 0, 1},  // the driver does not say: as much as the game wants
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free_bytes);
        EXPECT_EQ(r3d_texture_memory_is_low(c.free_bytes), c.low);
        EXPECT_EQ(r3d_texture_memory_class_of(c.free_bytes), c.memory_class);
    }
}

// Too little texture memory gives the device up for the rest of the run:
// 3D off and the display told not to make it; enough leaves all as it was.
TEST_F(Device3d, TooLittleTextureMemoryTurnsThreeDOff) {
    struct Case {
        i64 free_bytes;
        i32 three_d_after, low;
    };
    const Case cases[] = {{12'582'912, 0, 1}, {0, 0, 1}, {12'582'913, 1, 0}, {-1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free_bytes);
        // Set again for each case, since a case with too little memory has just turned it off.
        hardware_3d_on = 1;
        texture_memory_low = 1;  // from an earlier check: each check starts again
        r3d_check_free_texture_memory(c.free_bytes);
        EXPECT_EQ(hardware_3d_on, c.three_d_after);
        EXPECT_EQ(texture_memory_low, c.low);
    }
}

// Without the display's device nothing is made, the flag the fallback
// display reads is cleared first, and the player is told.
TEST_F(Device3d, ADeviceThatCannotBeMadeTurnsThreeDOffBeforeTheFallback) {
    // Switched on first, so that the 0 below can only come from the failed call.
    hardware_3d_on = 1;
    EXPECT_EQ(r3d_create_device(nullptr), 0);
    EXPECT_EQ(hardware_3d_on, 0);
    EXPECT_STREQ(host_dialog_last_text(), "Failed on Create 3D");
}

// The machine's own device: the headless driver's OpenGL is good enough, and
// one that cannot give a 3.3 core context is not, with the reason shown.
TEST_F(Device3d, InitFindsTheMachinesDeviceOrSaysWhyNot) {
    EXPECT_EQ(r3d_init(nullptr), 1);
    EXPECT_EQ(device_count, 1);
    EXPECT_EQ(host_dialog_count(), 0);

    const char* old = std::getenv("MESA_GL_VERSION_OVERRIDE");
    // Copied into a string because setenv may overwrite what getenv's pointer refers to.
    // Afterwards the pointer is only tested for null, to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    // Mesa then reports OpenGL 3.0, below the 3.3 needed. The check after it is an EXPECT, so a
    // failure still reaches the lines that put the variable back for later tests.
    setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
    EXPECT_EQ(r3d_init(nullptr), 0);
    if (old)
        setenv("MESA_GL_VERSION_OVERRIDE", saved.c_str(), 1);
    else
        unsetenv("MESA_GL_VERSION_OVERRIDE");
    // The first init left the count at 1, so a failing init must also empty the list.
    EXPECT_EQ(device_count, 0);
    EXPECT_STREQ(host_dialog_last_text(), "Creation of Direct3D interface failed.");
}

}  // namespace

}  // namespace device_test_cpp
