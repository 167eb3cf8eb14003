// The demo's moving menu effects: each file is one the page effects accept
// for its kind, with the frames a demo page counts on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "shell/page_effects.h"
#include "shell/page_records.h"
#include "support/harness.h"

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
    struct Case {
        const char* file;
        i32 type;          // element type, or 1 and 2 for the laser's text and beam
        u32 header_word;   // frame count and packed bit
    } cases[] = {
        {"spin.anm", PAGE_ANIM, 8},
        {"spinpk.anm", PAGE_ANIM, 0x80000008},
        {"glow.anm", PAGE_TRANSLUCENT_ANIM, 8},
        {"dawn.fad", PAGE_COLOUR_FADE, 3},
        {"lasertxt.lsr", 1, 0x8000000C},
        {"laserbm.lsr", 2, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string s = demo_file(c.file);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(header(s), c.header_word);
        const u32 size = static_cast<u32>(s.size());
        EXPECT_EQ(c.type <= 2 ? page_laser_data_ok(c.type, bytes(s), size) : page_effect_data_ok(c.type, bytes(s), size), 1);
    }
    // The packed emblem is the plain one's frames.
    EXPECT_LT(demo_file("spinpk.anm").size(), demo_file("spin.anm").size());
}

}  // namespace
