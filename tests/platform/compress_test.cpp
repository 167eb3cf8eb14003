#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/compress.h"
#include "platform/timers.h"

namespace compress_test_cpp {

namespace {

using Bytes = std::vector<u8>;

Bytes compress(const Bytes& in) {
    Bytes out(static_cast<std::size_t>(plat_compress_bound(static_cast<i32>(in.size()))) + 64, 0xEE);
    const i32 n = plat_compress(in.data(), out.data(), static_cast<i32>(in.size()));
    EXPECT_GE(n, 2);
    EXPECT_LE(n, plat_compress_bound(static_cast<i32>(in.size()))) << "input of " << in.size();
    // Nothing past the reported length was touched.
    for (std::size_t i = static_cast<std::size_t>(n); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Expands into a buffer of exactly `capacity` bytes with guard bytes after it.
i32 expand(const Bytes& stream, i32 capacity, Bytes* result = nullptr) {
    constexpr std::size_t GUARD = 32;
    Bytes out(static_cast<std::size_t>(capacity) + GUARD, 0xA5);
    const i32 n = plat_decompress(stream.data(), static_cast<i32>(stream.size()), out.data(), capacity);
    for (std::size_t i = static_cast<std::size_t>(capacity); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xA5) << "capacity overrun at " << i;
    if (result) {
        out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        *result = out;
    }
    return n;
}

void expect_round_trip(const Bytes& in) {
    const Bytes stream = compress(in);
    Bytes back;
    ASSERT_EQ(expand(stream, static_cast<i32>(in.size()), &back), static_cast<i32>(in.size()));
    EXPECT_TRUE(back == in);
}

TEST(Compress, ShortBlocksAreOneLiteralRun) {
    EXPECT_EQ(compress({0x61, 0x62, 0x63}), (Bytes{0x80, 0x03, 0x61, 0x62, 0x63, 0x80, 0x00}));
    EXPECT_EQ(compress({9, 9, 9, 9, 9}), (Bytes{0x80, 0x05, 9, 9, 9, 9, 9, 0x80, 0x00}));

    u8 out[4] = {1, 1, 1, 1};
    EXPECT_EQ(plat_compress(out, out, 0), 2);
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(plat_compress(nullptr, out, -5), 2);
    EXPECT_EQ(plat_compress_bound(0), 2);
}

TEST(Compress, UnrepeatedBytesSplitIntoRunsOf255) {
    Bytes in(300);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<u8>(i < 256 ? i : i * 3);
    const Bytes out = compress(in);
    ASSERT_EQ(out.size(), 306u);
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[257], 0x80);
    EXPECT_EQ(out[258], 45);
    EXPECT_EQ(std::memcmp(&out[2], &in[0], 255), 0);
    EXPECT_EQ(std::memcmp(&out[259], &in[255], 45), 0);
    EXPECT_EQ(out[304], 0x80);
    EXPECT_EQ(out[305], 0x00);
    expect_round_trip(in);
}

TEST(Compress, ZerosBecomeMatchesOnTheFirstWord) {
    const Bytes in(64, 0);
    Bytes expected = {0x80, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (u8 len : {5, 10, 20, 19})
        expected.insert(expected.end(), {0, 0, 0, len});
    expected.insert(expected.end(), {0x80, 0x00});
    EXPECT_EQ(compress(in), expected);
    expect_round_trip(in);
}

TEST(Compress, WorstCaseFitsTheBound) {
    // Six fresh bytes, then a run of five 0xFF and a fresh byte, over and over:
    // every fresh byte costs a two-byte literal header and every run saves one.
    Bytes in;
    u8 fresh = 0;
    for (int i = 0; i < 6; ++i)
        in.push_back(fresh++);
    while (in.size() < 1490) {
        in.insert(in.end(), 5, 0xFF);
        in.push_back(fresh++);
    }
    in.resize(1490);
    const Bytes out = compress(in);
    EXPECT_EQ(out.size(), 1738u);
    EXPECT_GT(out.size(), 1490u + 2u * ((1490u + 254u) / 255u) + 2u); // more than a literal-only bound
    expect_round_trip(in);

    // Variants of the same shape, and short inputs that cannot match at all.
    for (int prefix = 0; prefix < 12; ++prefix) {
        Bytes v(static_cast<std::size_t>(prefix));
        for (int i = 0; i < prefix; ++i)
            v[static_cast<std::size_t>(i)] = static_cast<u8>(i);
        u8 next = static_cast<u8>(prefix);
        while (v.size() < 1500) {
            v.push_back(next++);
            v.insert(v.end(), {0xF8, 0xF9, 0xFA, 0xFB, 0xFC});
        }
        expect_round_trip(v);
    }
    for (i32 n = 1; n <= 5; ++n)
        EXPECT_EQ(static_cast<i32>(compress(Bytes(n, 7)).size()), plat_compress_bound(n));
}

// Seeded shapes a network bundle or a test might hand over.
Bytes make_shape(std::mt19937& rng, int shape, std::size_t n) {
    Bytes b(n);
    auto byte = [&] { return static_cast<u8>(rng() & 0xFF); };
    switch (shape) {
    case 0: // noise
        for (u8& x : b)
            x = byte();
        break;
    case 1: // small alphabet
        for (u8& x : b)
            x = static_cast<u8>(rng() % 3);
        break;
    case 2: { // records of 32-bit fields with a few changing values
        Bytes record(48);
        for (u8& x : record)
            x = byte();
        for (std::size_t i = 0; i < n; ++i) {
            if (i % 48 == 0 && rng() % 4 == 0) record[rng() % 48] = byte();
            b[i] = record[i % 48];
        }
        break;
    }
    case 3: { // long runs
        std::size_t i = 0;
        while (i < n) {
            const std::size_t len = 1 + rng() % 700;
            const u8 v = byte();
            for (std::size_t k = 0; k < len && i < n; ++k)
                b[i++] = v;
        }
        break;
    }
    case 4: { // a short period that matches at any alignment only now and then
        const std::size_t period = 1 + rng() % 9;
        Bytes unit(period);
        for (u8& x : unit)
            x = byte();
        for (std::size_t i = 0; i < n; ++i)
            b[i] = unit[i % period];
        break;
    }
    default: // fresh bytes between repeats of short earlier pieces
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 16 && rng() % 3 == 0) {
                const std::size_t from = rng() % (i - 8);
                const std::size_t len = 4 + rng() % 8;
                for (std::size_t k = 0; k < len && i < n; ++k)
                    b[i++] = b[from + k];
                if (i >= n) break;
            }
            b[i] = byte();
        }
        break;
    }
    return b;
}

TEST(Compress, RoundTripsOfManyShapes) {
    std::mt19937 rng(20261214);
    const std::size_t sizes[] = {1, 5, 6, 7, 11, 64, 255, 256, 257, 511, 1000, 4096, 6192, 20000};
    for (int shape = 0; shape < 6; ++shape) {
        for (std::size_t n : sizes) {
            SCOPED_TRACE(::testing::Message() << "shape " << shape << " size " << n);
            expect_round_trip(make_shape(rng, shape, n));
        }
    }
}

// The streams themselves are pinned, not only their round trip: the other end
// of a network game may run an older build, and both must send the same bytes.
TEST(Compress, StreamsAreUnchanged) {
    u64 digest = 14695981039346656037ull;
    auto fold = [&](const Bytes& stream) {
        for (u8 x : stream)
            digest = (digest ^ x) * 1099511628211ull;
        digest = (digest ^ stream.size()) * 1099511628211ull;
    };
    std::mt19937 rng(424242);
    const std::size_t sizes[] = {0, 1, 5, 6, 9, 10, 11, 12, 15, 16, 17, 255, 256, 1000, 4096, 6192, 50000};
    for (int round = 0; round < 3; ++round)
        for (int shape = 0; shape < 6; ++shape)
            for (std::size_t n : sizes)
                fold(compress(make_shape(rng, shape, n)));
    // Long equal stretches, where many earlier words tie.
    fold(compress(Bytes(70000, 0)));
    Bytes words(9000);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<u8>(i % 4 == 0 ? i / 4 % 7 : 0);
    fold(compress(words));
    EXPECT_EQ(digest, 759602065438200288ull);
}

// The search as it first stood, measuring every earlier word from position 0
// upward: the rule the stream format was settled on. The compressor may find
// its matches any way it likes as long as it picks the same ones.
namespace scan_all {
constexpr i32 MAX_RUN = 255, MIN_MATCH = 5, GOOD_MATCH = 200, MISMATCH_PENALTY = 2;

struct Match {
    i32 length = 0, position = 0;
};

Match find(const u8* src, i32 pos, i32 n) {
    Match best;
    i32 best_penalty = 0;
    const i32 source_end = pos - 5;
    for (i32 c = 0; c < source_end; c += 4) {
        i32 count = 0, penalty = 0;
        while (count < MAX_RUN && c + count < source_end && pos + count < n) {
            if (src[c + count] != src[pos + count]) {
                penalty = MISMATCH_PENALTY;
                break;
            }
            ++count;
        }
        if (count < MIN_MATCH) continue;
        if (count - penalty <= best.length - best_penalty) break;
        best = Match{count, c};
        best_penalty = penalty;
        if (best.length >= GOOD_MATCH) break;
    }
    return best;
}

Bytes compress(const Bytes& in) {
    const i32 n = static_cast<i32>(in.size());
    const u8* src = in.data();
    Bytes out;
    auto run = [&](i32 from, i32 count) {
        out.insert(out.end(), {0x80, static_cast<u8>(count)});
        out.insert(out.end(), src + from, src + from + count);
    };
    i32 pos = 0, lit = 0;
    while (pos < n) {
        const Match m = pos > 5 ? find(src, pos, n) : Match{};
        if (m.length > 0) {
            if (lit > 0) run(pos - lit, lit);
            lit = 0;
            out.insert(out.end(), {static_cast<u8>((m.position >> 16) & 0x7F), static_cast<u8>(m.position >> 8),
                                   static_cast<u8>(m.position), static_cast<u8>(m.length)});
            pos += m.length;
            continue;
        }
        if (lit == MAX_RUN) {
            run(pos - lit, lit);
            lit = 0;
        }
        ++pos;
        ++lit;
    }
    if (lit > 0) run(pos - lit, lit);
    out.insert(out.end(), {0x80, 0x00});
    return out;
}
}  // namespace scan_all

// Inputs built to land on the search's limits.
Bytes make_edge_case(std::mt19937& rng, int kind, std::size_t n) {
    Bytes b(n);
    auto byte = [&] { return static_cast<u8>(rng() & 0xFF); };
    switch (kind) {
    case 0: // all zero
        break;
    case 1: { // a piece repeated at a distance just past, at and inside the nearest a source may lie
        const std::size_t period = 8 + rng() % 6;
        for (std::size_t i = 0; i < n; ++i)
            b[i] = i < period ? byte() : b[i - period];
        break;
    }
    case 2: { // long copies of an earlier stretch, cut near the longest and the good-enough lengths
        for (std::size_t i = 0; i < n && i < 512; ++i)
            b[i] = byte();
        std::size_t i = 512;
        while (i < n) {
            const std::size_t from = (rng() % 64) * 4;
            const std::size_t len = 195 + rng() % 70;
            for (std::size_t k = 0; k < len && i < n; ++k)
                b[i++] = b[from + k];
            if (i < n) b[i++] = byte();
        }
        break;
    }
    case 3: { // many equal words, so that earlier candidates tie or score one apart
        for (std::size_t i = 0; i < n; ++i)
            b[i] = i % 4 == 0 ? static_cast<u8>(rng() % 2) : static_cast<u8>(i % 8 == 1 ? rng() % 2 : 0);
        break;
    }
    default: // the last bytes repeat the first, so the best match runs into the end of the block
        for (std::size_t i = 0; i < n; ++i)
            b[i] = i < n / 2 ? byte() : b[i - n / 2 + (rng() % 40 == 0 ? 1 : 0)];
        break;
    }
    return b;
}

TEST(Compress, PicksTheSameMatchesAsAScanOfEveryEarlierWord) {
    struct Source {
        const char* what;
        int shapes;
        Bytes (*make)(std::mt19937&, int, std::size_t);
    };
    const Source sources[] = {{"game-like shape", 6, make_shape}, {"edge case", 5, make_edge_case}};
    // Sizes around the limits of the command fields and of the candidate
    // tables' growth (one slot a word, the chain heads doubling up to a cap);
    // the largest, slow for the scan, in the first round only.
    const std::size_t sizes[] = {0,   1,    5,    6,    9,    10,   11,   12,   13,   14,   15,   16,   17,
                                 21,  63,   64,   255,  256,  260,  1023, 1024, 1028, 2047, 4096, 4097, 4100,
                                 6192, 8191, 8192};
    std::mt19937 rng(5150);
    for (const Source& source : sources)
        for (int shape = 0; shape < source.shapes; ++shape)
            for (int round = 0; round < 4; ++round)
                for (std::size_t n : sizes) {
                    if (round > 0 && n > 4100) continue;
                    SCOPED_TRACE(::testing::Message() << source.what << " " << shape << ", round " << round
                                                      << ", size " << n);
                    const Bytes in = source.make(rng, shape, n);
                    const Bytes stream = compress(in);
                    ASSERT_EQ(stream, scan_all::compress(in));
                    Bytes back;
                    ASSERT_EQ(expand(stream, static_cast<i32>(n), &back), static_cast<i32>(n));
                    ASSERT_TRUE(back == in);
                }
    // Blocks large enough for the chain heads to stop growing, in shapes the
    // scan gets through quickly.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "large edge case " << kind);
        const Bytes in = make_edge_case(rng, kind, 300000);
        const Bytes stream = compress(in);
        ASSERT_EQ(stream, scan_all::compress(in));
        Bytes back;
        ASSERT_EQ(expand(stream, 300000, &back), 300000);
        ASSERT_TRUE(back == in);
    }
}

TEST(Compress, BlockLimit) {
    Bytes in(static_cast<std::size_t>(PLAT_COMPRESS_MAX_BLOCK), 0);
    in.back() = 1;
    expect_round_trip(in);

    in.push_back(0);
    u8 out[8] = {0x33};
    EXPECT_EQ(plat_compress(in.data(), out, PLAT_COMPRESS_MAX_BLOCK + 1), -1);
    EXPECT_EQ(out[0], 0x33);
    EXPECT_EQ(plat_compress_bound(PLAT_COMPRESS_MAX_BLOCK + 1), 0);
}

TEST(Compress, TimedAsCompression) {
    plat_set_timer_label(20, "");
    const Bytes in(100, 4);
    compress(in);
    EXPECT_STREQ(timer_table[20].label, "Compression");
}

TEST(Decompress, ReachesTheTopPositions) {
    // Fill almost 8 MiB with copies of the first 255 bytes, then copy from a
    // word near the limit, which needs every bit of the position.
    Bytes stream = {0x80, 255};
    for (int i = 0; i < 255; ++i)
        stream.push_back(static_cast<u8>(i * 7 + 1));
    i32 produced = 255;
    while (produced + 255 <= PLAT_COMPRESS_MAX_BLOCK - 16) {
        stream.insert(stream.end(), {0, 0, 0, 255});
        produced += 255;
    }
    const i32 gap = PLAT_COMPRESS_MAX_BLOCK - 16 - produced;
    ASSERT_GE(gap, 5);
    stream.insert(stream.end(), {0, 0, 0, static_cast<u8>(gap)});
    produced += gap;
    const Bytes tail = {0x80, 16,  'a', 'b', 'c', 'd', 'e', 'f', 'g',
                        'h',  'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'};
    stream.insert(stream.end(), tail.begin(), tail.end());
    const i32 tail_at = produced;
    produced += 16;
    ASSERT_EQ(produced, PLAT_COMPRESS_MAX_BLOCK);
    const i32 p = (tail_at + 3) / 4 * 4 + 4;
    ASSERT_LT(p, PLAT_COMPRESS_MAX_BLOCK);
    ASSERT_GE(p, 1 << 22);
    stream.insert(stream.end(),
                  {static_cast<u8>(p >> 16), static_cast<u8>(p >> 8), static_cast<u8>(p), 5, 0x80, 0});

    Bytes out;
    ASSERT_EQ(expand(stream, produced + 5, &out), produced + 5);
    for (i32 k : {255, 0x12345, 0x654321, tail_at - 1})
        EXPECT_EQ(out[static_cast<std::size_t>(k)], out[static_cast<std::size_t>(k % 255)]) << k;
    EXPECT_EQ(std::memcmp(&out[static_cast<std::size_t>(produced)], &out[static_cast<std::size_t>(p)], 5), 0);
    EXPECT_EQ(out[static_cast<std::size_t>(produced)], 'a' + (p - tail_at));
}

TEST(Decompress, EveryCutOfAStreamIsRejected) {
    std::mt19937 rng(7);
    const Bytes in = make_shape(rng, 5, 900);
    const Bytes stream = compress(in);
    for (std::size_t cut = 0; cut < stream.size(); ++cut) {
        const Bytes part(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(expand(part, 900), -1) << "cut at " << cut;
    }
    // Bytes after the end mark are not part of the stream.
    Bytes padded = stream;
    padded.insert(padded.end(), {0xFF, 0x01, 0x02});
    Bytes back;
    EXPECT_EQ(expand(padded, 900, &back), 900);
    EXPECT_TRUE(back == in);
}

TEST(Decompress, MalformedStreams) {
    const Bytes eight = {0x80, 8, 10, 11, 12, 13, 14, 15, 16, 17};
    auto with = [&](std::initializer_list<u8> rest) {
        Bytes s = eight;
        s.insert(s.end(), rest);
        return s;
    };
    struct Case {
        const char* what;
        Bytes stream;
    };
    const Case cases[] = {
        {"empty", {}},
        {"no end mark", eight},
        {"end mark cut in half", with({0x80})},
        {"first byte above 0x80", with({0x81, 0, 0, 5, 0x80, 0})},
        {"match shorter than 5", with({0, 0, 0, 4, 0x80, 0})},
        {"match of length 0", with({0, 0, 0, 0, 0x80, 0})},
        {"match from an unaligned position", with({0, 0, 1, 5, 0x80, 0})},
        {"match running into its own output", with({0, 0, 4, 5, 0x80, 0})},
        {"match from beyond the output", with({0, 0, 0, 9, 0x80, 0})},
        {"match from the far end of the range", with({0x7F, 0xFF, 0xFC, 5, 0x80, 0})},
        {"match cut short", with({0, 0, 0})},
        {"literal run longer than the stream", with({0x80, 20, 1, 2})},
        {"match before any output", {0, 0, 0, 5, 0x80, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.stream, 64), -1) << c.what;

    // The same prefix with a sound match is accepted.
    Bytes out;
    EXPECT_EQ(expand(with({0, 0, 0, 8, 0x80, 0}), 64, &out), 16);
    EXPECT_EQ(std::memcmp(out.data(), out.data() + 8, 8), 0);

    u8 buf[4];
    EXPECT_EQ(plat_decompress(nullptr, 2, buf, 4), -1);
    EXPECT_EQ(plat_decompress(eight.data(), -1, buf, 4), -1);
    EXPECT_EQ(plat_decompress(eight.data(), 10, buf, -1), -1);
    EXPECT_EQ(plat_decompress(eight.data(), 10, nullptr, 4), -1);
    const u8 empty_stream[] = {0x80, 0x00};
    EXPECT_EQ(plat_decompress(empty_stream, 2, nullptr, 0), 0);
}

TEST(Decompress, CapacityIsNeverOverrun) {
    std::mt19937 rng(99);
    const Bytes in = make_shape(rng, 2, 700);
    const Bytes stream = compress(in);
    Bytes out;
    EXPECT_EQ(expand(stream, 700, &out), 700);
    EXPECT_EQ(expand(stream, 5000, &out), 700);
    EXPECT_TRUE(out == in);
    // Any smaller buffer is refused, by a literal run or by a match.
    for (i32 capacity : {0, 1, 9, 10, 11, 100, 350, 699})
        EXPECT_EQ(expand(stream, capacity), -1) << capacity;

    // A literal run that does not fit is refused before it writes anything.
    const Bytes run = {0x80, 6, 1, 2, 3, 4, 5, 6, 0x80, 0};
    Bytes partial(8, 0);
    EXPECT_EQ(plat_decompress(run.data(), static_cast<i32>(run.size()), partial.data(), 5), -1);
    EXPECT_EQ(partial, Bytes(8, 0));
}

} // namespace

}  // namespace compress_test_cpp
