// The demo's moving menu effects: each file is one the page effects accept
// for its kind, with the frames a demo page counts on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "shell/page_effects.h"
#include "shell/page_records.h"
#include "support/harness.h"

namespace page_effect_files_test_cpp {

namespace {

std::string demo_file(const char* relative) {
    std::ifstream in(demo_data_folder() + "/data/mnc/effects/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

u32 header(const std::string& s) {
    u32 v = 0;
    for (i32 k = 0; k < 4 && k < static_cast<i32>(s.size()); ++k) v |= static_cast<u32>(static_cast<u8>(s[k])) << (8 * k);
    return v;
}

const u8* bytes(const std::string& s) { return reinterpret_cast<const u8*>(s.data()); }

TEST(DemoPageEffects, EveryEffectFileIsGoodForItsKind) {
    if (demo_data_folder().empty()) GTEST_SKIP() << "no demo data set";
    enum Laser { NONE, TEXT, BEAM };
    struct Case {
        const char* file;
        i32 type;          // the element that shows it
        Laser laser;       // or the laser file it is
        u32 header_word;   // frame count and packed bit
    } cases[] = {
        {"spin.anm", PAGE_ANIM, NONE, 8},
        {"spinpk.anm", PAGE_ANIM, NONE, 0x80000008},
        {"glow.anm", PAGE_TRANSLUCENT_ANIM, NONE, 8},
        {"dawn.fad", PAGE_COLOUR_FADE, NONE, 3},
        {"lasertxt.lsr", PAGE_IMAGE, TEXT, 0x8000000C},
        {"laserbm.lsr", PAGE_IMAGE, BEAM, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string s = demo_file(c.file);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(header(s), c.header_word);
        const u32 size = static_cast<u32>(s.size());
        EXPECT_EQ(c.laser == NONE ? page_effect_data_ok(c.type, bytes(s), size) : page_laser_data_ok(c.laser, bytes(s), size), 1);
    }
    // The packed emblem is the plain one's frames.
    EXPECT_LT(demo_file("spinpk.anm").size(), demo_file("spin.anm").size());
}

}  // namespace

}  // namespace page_effect_files_test_cpp
