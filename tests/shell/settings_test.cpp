// The settings: slider and resolution mappings, what Apply stores, the
// settings file written safely and read field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/dialog.h"
#include "platform/display.h"
#include "render3d/lights.h"
#include "render3d/view_switches.h"
#include "shell/config.h"
#include "shell/settings_screen.h"
#include "shell/shell.h"
#include "sim/mission_state.h"
#include "support/harness.h"
#include "ui/hotkeys.h"

namespace settings_test_cpp {

namespace {

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, so a
// missing file shows up as a failed size or content comparison.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each test starts from default settings and may change the block, the live switches and the write
// hook, all of which are process globals. TearDown also runs after a failed ASSERT, so what it
// restores does not leak into the next test.
struct SettingsBlock : ::testing::Test {
    void SetUp() override { cfg_set_defaults(2, 0); }
    void TearDown() override {
        config_block = ConfigBlock{};
        current_hotkeys = &config_block.hotkeys[0][0];
        cfg_write_bytes = saved_writer;
        // Applying the settings sets the live shadows switch: back to the default.
        r3d_shadows_enabled = 1;
    }
    // Taken when the fixture is constructed, which GoogleTest does anew for each test and before
    // its body runs, so it holds the writer from before the test replaced it.
    u32 (*saved_writer)(FILE*, const u8*, u32) = cfg_write_bytes;
};

// A slider has positions 0 to 89, and each step is worth 11: position 56 stores 56 * 11 = 616.
// Position 89 would give 979, which is why the top is a case of its own.
TEST_F(SettingsBlock, SliderPositionsAndStoredVolumes) {
    struct Case {
        i32 slider, stored;
    };
    // The top step jumps from 968 to the full 1024.
    for (const Case c : {Case{0, 0}, Case{1, 11}, Case{56, 616}, Case{88, 968}, Case{89, 1024}})
        EXPECT_EQ(cfg_volume_from_slider(c.slider), c.stored) << c.slider;
    struct Load {
        i32 stored, slider;
    };
    // Going back, the results match a division by 11 that drops the remainder and stops at 89: 625
    // gives 56, and 1024, which would give 93, gives 89. The two mappings are therefore not exact
    // inverses: 625 returns as 616, and 979 as 1024.
    for (const Load c : {Load{0, 0}, Load{625, 56}, Load{968, 88}, Load{979, 89}, Load{980, 89}, Load{1024, 89}})
        EXPECT_EQ(cfg_slider_from_volume(c.stored), c.slider) << c.stored;
}

TEST_F(SettingsBlock, ResolutionsLoadAndApply) {
    struct Case {
        const char* what;
        i32 stored, index, applied;
    };
    // Button indexes 0, 1, 2 and 3 stand for the stored values 0, 2, 4 and 8. Stored 1 shares
    // index 0 with stored 0, so it does not survive Apply, while 5 matches no button and passes
    // through both ways unchanged.
    const Case cases[] = {
        {"640 x 480 as 1 shows 640 current, stored back as 0", 1, 0, 0},
        {"640 x 480 as 0", 0, 0, 0},
        {"800 x 600", 2, 1, 2},
        {"1024 x 768", 4, 2, 4},
        {"1280 x 960 has no button and stays", 8, 3, 8},
        {"an unknown value shows nothing and stays", 5, 5, 5},
    };
    TempFolder folder;
    // An empty file is written first so that the data/gamesave folder is there when Apply writes
    // config.gam into it.
    folder.write("data/gamesave/keep", "");
    for (const Case& c : cases) {
        config_block.resolution_bits = c.stored;
        // The controls must be filled from the block before Apply, which copies them back into it;
        // otherwise Apply would store whatever the previous case left in them.
        cfg_settings_to_controls();
        EXPECT_EQ(settings_controls.resolution_index, c.index) << c.what;
        EXPECT_EQ(cfg_apply_settings(), 1) << c.what;
        EXPECT_EQ(config_block.resolution_bits, c.applied) << c.what;
    }
}

TEST_F(SettingsBlock, ApplyChangesOnlyTheChangedFields) {
    TempFolder folder;
    folder.write("data/gamesave/keep", "");
    config_block.music_volume = 625;
    config_block.effects_volume = 979;
    config_block.speech_volume = 1024;
    // The score, the reserved field, the message switch and the name are given values that are
    // easy to recognise, so an Apply that rebuilt the block instead of updating it would lose them
    // and fail.
    config_block.best_score[12] = 77;
    config_block.reserved_618 = 9;
    config_block.phase_messages_on = 1;
    std::strcpy(config_block.player_name, "Rook");
    cfg_ensure_default_hotkeys();
    cfg_settings_to_controls();
    EXPECT_EQ(settings_controls.slider[SETTINGS_MUSIC], 56);
    settings_controls.shadows_on = 0;
    settings_controls.slider[SETTINGS_SPEECH] = 88;
    // The copy is taken after the hot keys and controls are set up, since both steps may fill in
    // the default keys, and before Apply, whose effects are then written into it by hand.
    ConfigBlock expected = config_block;
    ASSERT_EQ(cfg_apply_settings(), 1);
    // The untouched music slider stores its position's volume, 616, and the
    // effects one at 89 stores 1024.
    expected.music_volume = 616;
    expected.effects_volume = 1024;
    expected.speech_volume = 968;
    expected.shadows_on = 0;
    // The whole record is compared, so a change to any field not listed above fails too, even one
    // this test never names.
    EXPECT_EQ(std::memcmp(&config_block, &expected, sizeof expected), 0);
    EXPECT_EQ(config_block.reserved_618, 9);
    EXPECT_EQ(config_block.phase_messages_on, 1);
    EXPECT_EQ(current_hotkeys, &config_block.hotkeys[0][0]);
    // And the file holds the same.
    ConfigBlock file{};
    const std::string bytes = read_all(folder.root() + "/data/gamesave/config.gam");
    // The size is asserted before decoding because cfg_decode gets only a pointer and cannot tell
    // where a short file ends.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(CONFIG_BLOCK_SIZE));
    cfg_decode(reinterpret_cast<const u8*>(bytes.data()), &file);
    EXPECT_EQ(std::memcmp(&file, &expected, sizeof expected), 0);
}

TEST_F(SettingsBlock, ApplyCopiesTheSwitchesToTheLiveOnes) {
    TempFolder folder;
    folder.write("data/gamesave/keep", "");
    cfg_settings_to_controls();
    settings_controls.lights_on = 1;
    settings_controls.trails_on = 0;
    settings_controls.effects_on = 1;
    settings_controls.fog_bit = 0;
    // Both live switches start opposite to what the controls say, so the checks pass only if Apply
    // really copies them.
    dynamic_lights_on = 0;
    trail_effects_on = 1;
    ASSERT_EQ(cfg_apply_settings(), 1);
    EXPECT_EQ(dynamic_lights_on, 1);
    EXPECT_EQ(trail_effects_on, 0);
    EXPECT_EQ(config_block.effects_on, 1);
    // The effects switch is held twice in the record, and Apply has to set both fields.
    EXPECT_EQ(config_block.effects_on_copy, 1);
    EXPECT_EQ(config_block.fog_bits, 0);
    // The fixture's TearDown does not touch these two live switches, so the test puts them back
    // itself.
    trail_effects_on = 1;
    dynamic_lights_on = 0;
}

TEST_F(SettingsBlock, AFirstPairOfZerosInstallsEveryDefault) {
    std::memset(config_block.hotkeys, 0, sizeof config_block.hotkeys);
    // A key in a later pair shows that only the first pair decides: this 'Q' does not save the
    // table, and the defaults replace it.
    config_block.hotkeys[5][0] = config_block.hotkeys[5][1] = 'Q';
    cfg_settings_to_controls();
    EXPECT_EQ(std::memcmp(settings_controls.hotkeys, default_hotkey_table, CONFIG_HOTKEY_BYTES), 0);
    // The defaults go into the block as well as into the controls, so filling the controls can
    // itself change the settings record.
    EXPECT_EQ(std::memcmp(config_block.hotkeys, default_hotkey_table, CONFIG_HOTKEY_BYTES), 0);
}

// The same from a settings file read at start-up: a table that starts with
// two zero bytes is replaced whole, later pairs and all; one that starts
// with a key is kept as it is.
TEST_F(SettingsBlock, AFileWhoseFirstPairIsEmptyGetsTheDefaultTable) {
    struct Case {
        const char* what;
        u8 first[2];
        bool defaulted;
    };
    // Both bytes of the first pair must be zero for the table to count as empty. With either one
    // set, the table stays, even though its other pairs are mostly zeros.
    const Case cases[] = {{"first pair empty", {0, 0}, true},
                          {"only its first key empty", {0, 'K'}, false},
                          {"only its second key empty", {'K', 0}, false}};
    TempFolder folder;
    for (const Case& c : cases) {
        ConfigBlock file = config_block;
        std::memset(file.hotkeys, 0, sizeof file.hotkeys);
        file.hotkeys[0][0] = c.first[0];
        file.hotkeys[0][1] = c.first[1];
        file.hotkeys[5][0] = file.hotkeys[5][1] = 'Q';
        file.hotkeys[22][0] = 'Z';
        u8 image[CONFIG_BLOCK_SIZE];
        cfg_encode(file, image);
        // The string is built with an explicit length because the image contains zero bytes, at
        // which a plain C string would end.
        folder.write("data/gamesave/config.gam", std::string(reinterpret_cast<char*>(image), sizeof image));
        ASSERT_EQ(cfg_load_file(), 1) << c.what;
        // The load and the default keys are separate steps: the table is checked after the load,
        // and the result is 1 only when it was replaced.
        EXPECT_EQ(cfg_ensure_default_hotkeys(), c.defaulted ? 1 : 0) << c.what;
        if (c.defaulted) {
            EXPECT_EQ(std::memcmp(config_block.hotkeys, default_hotkey_table, CONFIG_HOTKEY_BYTES), 0) << c.what;
        } else {
            EXPECT_EQ(std::memcmp(config_block.hotkeys, file.hotkeys, CONFIG_HOTKEY_BYTES), 0) << c.what;
        }
    }
}

TEST_F(SettingsBlock, VolumesOutsideTheirRangeAreHeldOnLoad) {
    struct Case {
        i32 in, held;
    };
    TempFolder folder;
    // Both limits count as valid and stay. 700 also stays exact, which shows that loading does not
    // pass volumes through the slider steps, where it would become 63 * 11 = 693.
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{700, 700}, Case{1024, 1024}, Case{5000, 1024}}) {
        ConfigBlock file = config_block;
        file.music_volume = file.effects_volume = file.speech_volume = c.in;
        u8 image[CONFIG_BLOCK_SIZE];
        cfg_encode(file, image);
        folder.write("data/gamesave/config.gam", std::string(reinterpret_cast<char*>(image), sizeof image));
        ASSERT_EQ(cfg_load_file(), 1);
        EXPECT_EQ(config_block.music_volume, c.held) << c.in;
        EXPECT_EQ(config_block.effects_volume, c.held) << c.in;
        EXPECT_EQ(config_block.speech_volume, c.held) << c.in;
    }
}

// A failed write leaves the old file whole and is reported.
TEST_F(SettingsBlock, AFailedWriteKeepsTheOldFile) {
    struct Case {
        const char* what;
        u32 (*writer)(FILE*, const u8*, u32);
    };
    // Each writer stands in for the real one and returns how many bytes it wrote. Any count below
    // the requested one has to be taken as a failure, whether half the record reached the file or
    // none of it.
    const Case cases[] = {
        {"a cut write", [](FILE* f, const u8* b, u32 n) { return static_cast<u32>(std::fwrite(b, 1, n / 2, f)); }},
        {"nothing written", [](FILE*, const u8*, u32) { return 0u; }},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so a file left behind by one cannot hide or cause a
        // failure in the next.
        TempFolder folder;
        const std::string old(CONFIG_BLOCK_SIZE, '\x05');
        folder.write("data/gamesave/config.gam", old);
        cfg_write_bytes = c.writer;
        // The dialog count runs on through the whole process, so the test compares it with the
        // value from just before the save instead of with 1.
        const i32 dialogs = host_dialog_count();
        EXPECT_EQ(shell_save_config(), 0) << c.what;
        EXPECT_EQ(host_dialog_count(), dialogs + 1) << c.what << ": the failure is shown";
        EXPECT_EQ(read_all(folder.root() + "/data/gamesave/config.gam"), old) << c.what;
        // No half file is left beside it.
        EXPECT_FALSE(std::ifstream(folder.root() + "/data/gamesave/config.gam.new").good()) << c.what;
        cfg_write_bytes = saved_writer;
    }
}

TEST_F(SettingsBlock, AFullDiskKeepsTheOldFile) {
    TempFolder folder;
    const std::string old(CONFIG_BLOCK_SIZE, '\x06');
    folder.write("data/gamesave/config.gam", old);
    // The new file is a link to a device that is always full.
    if (!std::ifstream("/dev/full").good()) GTEST_SKIP() << "no /dev/full";
    const std::string fresh = folder.root() + "/data/gamesave/config.gam.new";
    // Opening config.gam.new for writing follows the link, and the device refuses the data with a
    // disk-full error. Unlike the replaced writers above, this uses the real one: stdio may buffer
    // the record and accept it all, so the error may first appear at the flush or close.
    ASSERT_EQ(symlink("/dev/full", fresh.c_str()), 0);
    const i32 dialogs = host_dialog_count();
    EXPECT_EQ(shell_save_config(), 0);
    EXPECT_EQ(read_all(folder.root() + "/data/gamesave/config.gam"), old);
    EXPECT_EQ(host_dialog_count(), dialogs + 1);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "could not save the settings"), nullptr) << host_dialog_last_text();
}

// The settings folder made read-only: Apply keeps the old file and says so.
TEST_F(SettingsBlock, AReadOnlySettingsFolderKeepsTheOldFileAndSaysSo) {
    TempFolder folder;
    const std::string old(CONFIG_BLOCK_SIZE, '\x07');
    folder.write("data/gamesave/config.gam", old);
    const std::filesystem::path saves = folder.root() + "/data/gamesave";
    // Without write permission no new file can be created in the folder, but config.gam can still
    // be read for the comparison below.
    std::filesystem::permissions(saves, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Whoever may write there anyway (the superuser) meets the same fault
    // where the new file should go: a folder of that name, which nobody can
    // open as a file.
    if (std::ofstream(saves / "probe").good()) {
        std::filesystem::remove(saves / "probe");
        std::filesystem::permissions(saves, std::filesystem::perms::owner_all);
        std::filesystem::create_directory(saves / "config.gam.new");
    }
    const i32 dialogs = host_dialog_count();
    cfg_settings_to_controls();
    EXPECT_EQ(cfg_apply_settings(), 0);
    // Permission is given back before the folder goes out of use, since deleting a file needs
    // write access to the folder it is in.
    std::filesystem::permissions(saves, std::filesystem::perms::owner_all);
    EXPECT_EQ(read_all(folder.root() + "/data/gamesave/config.gam"), old);
    EXPECT_EQ(host_dialog_count(), dialogs + 1);
}

// A file made outside the game, by the offsets the record documents.
TEST_F(SettingsBlock, AFileWrittenByOffsetReadsFieldByField) {
    TempFolder folder;
    const std::string out = folder.root() + "/data/gamesave/config.gam";
    folder.write("data/gamesave/keep", "");
    // The bytes are laid out by Python as little-endian 32-bit values, without cfg_encode. A wrong
    // offset shared by the encoder and decoder would cancel out in a round trip, but it shows
    // here.
    const std::string script =
        "import struct,sys\n"
        "b=bytearray(3248)\n"
        "struct.pack_into('<i',b,0x000+4*12,81)\n"
        "struct.pack_into('<i',b,0x200+4*13,2)\n"
        "struct.pack_into('<i',b,0x400+4*31,3)\n"
        "struct.pack_into('<10i',b,0x600,700,800,900,1,0,14,15,4,1,1)\n"
        "struct.pack_into('<4i',b,0x628,0,1,0,1)\n"
        "b[0x638:0x63a]=b'\\x11H'\n"
        "b[0x63a:0x63c]=b'QQ'\n"
        "struct.pack_into('<3i',b,0x668+12*20,5,6,7)\n"
        "struct.pack_into('<2i',b,0xC68,12,33)\n"
        "b[0xC70:0xC70+5]=b'Major'\n"
        "open(sys.argv[1],'wb').write(b)\n";
    const std::string py = folder.path() + "/make.py";
    std::ofstream(py) << script;
    if (std::system(("python3 " + py + " " + out).c_str()) != 0) GTEST_SKIP() << "no python3";
    ASSERT_EQ(cfg_load_file(), 1);
    const ConfigBlock& b = config_block;
    EXPECT_EQ(b.best_score[12], 81);
    EXPECT_EQ(b.wins[13], 2);
    EXPECT_EQ(b.losses[31], 3);
    // The three volumes lie in the file as effects, speech, music from 0x600 on, and their
    // different values catch a decoder that reads them in another order.
    EXPECT_EQ(b.effects_volume, 700);
    EXPECT_EQ(b.speech_volume, 800);
    EXPECT_EQ(b.music_volume, 900);
    EXPECT_EQ(b.lights_on, 1);
    EXPECT_EQ(b.trails_on, 0);
    // This is the sixth value from 0x600: 0x600 + 5 * 4 = 0x614. The reserved fields are read like
    // the others, so that saving the record again does not lose them.
    EXPECT_EQ(b.reserved_614, 14);
    EXPECT_EQ(b.reserved_618, 15);
    EXPECT_EQ(b.resolution_bits, 4);
    EXPECT_EQ(b.phase_messages_on, 1);
    EXPECT_EQ(b.hardware_3d, 1);
    EXPECT_EQ(b.shadows_on, 0);
    EXPECT_EQ(b.effects_on, 1);
    EXPECT_EQ(b.fog_bits, 0);
    EXPECT_EQ(b.effects_on_copy, 1);
    EXPECT_EQ(b.hotkeys[0][0], 0x11);
    EXPECT_EQ(b.hotkeys[0][1], 'H');
    EXPECT_EQ(b.hotkeys[1][0], 'Q');
    // A row of statistics is three 4-byte values, so row 20 starts at 0x668 + 12 * 20 = 0x758, and
    // its third value, 7, lies 8 bytes further on.
    EXPECT_EQ(b.last_stats[20][0], 5);
    EXPECT_EQ(b.last_stats[20][2], 7);
    EXPECT_EQ(b.us_campaign_progress, 12);
    EXPECT_EQ(b.ila_campaign_progress, 33);
    // The script writes five letters and no terminator; the zeros the buffer was created with end
    // the name.
    EXPECT_STREQ(b.player_name, "Major");
}

}  // namespace

}  // namespace settings_test_cpp
