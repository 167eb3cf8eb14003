// ADPCM decoder and encoder against ffmpeg's output (fixtures made by
// make_sound_fixtures.sh), the sound file header, and the wave reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/adpcm.h"
#include "media/vag.h"
#include "media/vag_encode.h"
#include "media/wav.h"
#include "sound_fixtures.h"

namespace sound_codec_test_cpp {

namespace {

// Decodes a whole sound file the way the player does; stereo comes back
// interleaved right, left (the order of the ffmpeg fixtures).
std::vector<i16> decode_file(const std::vector<u8>& file) {
    // The header decides how the rest is decoded: snd_describe_sound_file yields the layout and
    // the offset of the first ADPCM byte, which is 0 for a file without a header.
    VagHeader h{};
    u32 offset = 0;
    snd_describe_sound_file(file.data(), static_cast<u32>(file.size()), &h, &offset);
    // The decoder keeps its predictor and step index between calls, so without this reset the
    // result would depend on whatever was decoded before.
    snd_reset_decoder_state();
    const u8* data = file.data() + offset;
    if (!h.stereo) {
        // A mono byte holds two 4-bit codes, so 300 bytes decode to 600 samples.
        std::vector<i16> out(h.data_bytes * 2);
        snd_adpcm_decode_mono(data, h.data_bytes, out.data());
        return out;
    }
    // A stereo byte holds one code for either side, so both sides get as many samples as there are
    // bytes.
    std::vector<i16> right(h.data_bytes), left(h.data_bytes), out;
    snd_adpcm_decode_stereo(data, h.data_bytes, right.data(), left.data());
    for (u32 i = 0; i < h.data_bytes; ++i) {
        out.push_back(right[i]);
        out.push_back(left[i]);
    }
    return out;
}

// Appends the low 16 bits, low byte first, and drops anything above them: 0x1234 becomes 34 12.
void put16(std::vector<u8>* v, u32 x) {
    v->push_back(static_cast<u8>(x));
    v->push_back(static_cast<u8>(x >> 8));
}
// The low half goes first, which keeps the four bytes little-endian as RIFF requires.
void put32(std::vector<u8>* v, u32 x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}
// Copies exactly four characters, so a tag must have at least four; "fmt " needs its trailing
// space.
void put_tag(std::vector<u8>* v, const char* tag) { v->insert(v->end(), tag, tag + 4); }

// The defaults describe a wave the reader accepts, so a test can change one field and know that
// this field alone caused a different answer.
struct WavSpec {
    u16 format = WAV_FORMAT_PCM;
    u16 channels = 1;
    u32 rate = 11025;
    u16 bits = 16;
    i32 block_align = -1;  // -1: channels x 2
};

// Builds the 16-byte fmt body. The byte rate and the default block align assume two bytes a sample
// whatever bits says, so setting bits to 8 leaves the other fields as they were.
std::vector<u8> fmt_body(const WavSpec& s) {
    std::vector<u8> b;
    put16(&b, s.format);
    put16(&b, s.channels);
    put32(&b, s.rate);
    put32(&b, s.rate * s.channels * 2);
    put16(&b, s.block_align < 0 ? s.channels * 2 : static_cast<u32>(s.block_align));
    put16(&b, s.bits);
    return b;
}

// RIFF/WAVE with the given chunks in order.
std::vector<u8> riff(const std::vector<std::pair<const char*, std::vector<u8>>>& chunks) {
    std::vector<u8> v;
    put_tag(&v, "RIFF");
    // The size is not known yet; this placeholder is overwritten once the chunks are in.
    put32(&v, 0);
    put_tag(&v, "WAVE");
    for (const auto& [tag, body] : chunks) {
        put_tag(&v, tag);
        put32(&v, static_cast<u32>(body.size()));
        v.insert(v.end(), body.begin(), body.end());
        // RIFF chunks start on even offsets. The pad byte is not counted in the chunk's own size,
        // so a reader has to skip it separately.
        if (body.size() & 1) v.push_back(0);
    }
    // The RIFF size leaves out the tag and the size field itself, hence the 8.
    const u32 riff_size = static_cast<u32>(v.size() - 8);
    std::memcpy(v.data() + 4, &riff_size, 4);
    return v;
}

// Here count means samples, so the result is twice as many bytes. The output depends only on the
// seed, and a shorter run is the beginning of a longer one with the same seed; WalksChunks relies
// on that when it compares first bytes.
std::vector<u8> pcm_bytes(u32 count, u32 seed) {
    std::vector<u8> out;
    u32 s = seed;
    for (u32 i = 0; i < count; ++i) {
        s = s * 214013 + 2531011;
        put16(&out, (s >> 16) & 0xFFFF);
    }
    return out;
}

// Each name stands for three files: the encoder test goes from .wav to .vag, and the decoder test
// from .vag to .pcm.
const char* const kFixtures[] = {"mono_chirp", "mono_square", "stereo_odd"};

}  // namespace

TEST(SoundCodec, DecoderMatchesFfmpegExactly) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const std::vector<u8> vag = read_fixture(std::string(name) + ".vag");
        const std::vector<i16> expected = as_samples(read_fixture(std::string(name) + ".pcm"));
        // Two empty vectors compare equal, so an empty fixture has to stop the test here.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(decode_file(vag), expected);
    }
}

TEST(SoundCodec, EncoderMatchesFfmpegExactly) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const std::vector<u8> wav = read_fixture(std::string(name) + ".wav");
        std::vector<u8> ours;
        ASSERT_EQ(tool_encode_wav_image(wav.data(), static_cast<u32>(wav.size()), &ours), 1);
        EXPECT_EQ(ours, read_fixture(std::string(name) + ".vag"));
    }
}

// Cutting off the header leaves data without the magic. It must then be taken whole, as mono with
// rate 0, and still decode to the same samples, because the header holds nothing that the
// decoder's state depends on.
TEST(SoundCodec, HeaderlessFileDecodesAsMonoFromFirstByte) {
    const std::vector<u8> vag = read_fixture("mono_chirp.vag");
    const std::vector<u8> raw(vag.begin() + VAG_HEADER_SIZE, vag.end());
    VagHeader h{};
    // A start value other than 0 proves that the call really writes the offset.
    u32 offset = 99;
    snd_describe_sound_file(raw.data(), static_cast<u32>(raw.size()), &h, &offset);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(h.data_bytes, raw.size());
    EXPECT_EQ(h.sample_rate, 0u);
    EXPECT_EQ(h.stereo, 0);
    EXPECT_EQ(decode_file(raw), as_samples(read_fixture("mono_chirp.pcm")));
}

// The encoder's predictor must be exactly what a decoder of its codes
// reproduces, sample for sample, or errors pile up over a long sound.
TEST(SoundCodec, EncoderAndDecoderStayInStep) {
    // Random samples jump across the 16-bit range, which pushes the predictor and the step index
    // much harder than real sound would.
    const std::vector<i16> pcm = as_samples(pcm_bytes(5000, 7));
    AdpcmState enc{};
    AdpcmState dec{};
    for (i16 s : pcm) {
        const u32 nibble = tool_adpcm_encode_nibble(&enc, s);
        ASSERT_LT(nibble, 16u);
        // This asserts rather than expects because once the two states part, the samples after it
        // would fail as well and bury the first mismatch.
        ASSERT_EQ(snd_adpcm_decode_nibble(&dec, nibble), enc.predictor);
        ASSERT_EQ(dec.step_index, enc.step_index);
    }
}

TEST(SoundCodec, RoundTripFollowsASlowSignal) {
    std::vector<i16> pcm(2000);
    // One period is 200 samples with a peak of 16000, so neighbouring samples differ by at most
    // about 503 (16000 x 2 pi / 200), slow enough for the step size to keep up.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<i16>(16000 * std::sin(i * 2 * M_PI / 200));
    tool_adpcm_reset();
    std::vector<u8> codes(pcm.size() / 2);
    // Two samples go into a byte, so 2000 samples return a length of 1000.
    ASSERT_EQ(tool_adpcm_encode(pcm.data(), codes.data(), static_cast<i32>(pcm.size())), 1000);
    std::vector<i16> back(pcm.size());
    snd_reset_decoder_state();
    snd_adpcm_decode_mono(codes.data(), static_cast<u32>(codes.size()), back.data());
    // Once the step index has climbed, the decode tracks the wave closely.
    for (size_t i = 50; i < pcm.size(); ++i) ASSERT_NEAR(back[i], pcm[i], 600) << i;
}

TEST(SoundCodec, DecoderLimitsPredictorAndIndex) {
    AdpcmState s{};
    // Code 7 has all three magnitude bits set, the largest rise a step allows. Repeating it 200
    // times drives the predictor and the index to their upper limits and then keeps pushing
    // against them.
    for (int i = 0; i < 200; ++i) snd_adpcm_decode_nibble(&s, 0x7);
    EXPECT_EQ(s.predictor, 32767);
    EXPECT_EQ(s.step_index, 88);
    // 0xF is the same magnitude with the sign bit set, so it runs the predictor down to the other
    // limit.
    for (int i = 0; i < 200; ++i) snd_adpcm_decode_nibble(&s, 0xF);
    EXPECT_EQ(s.predictor, -32768);
    // Code 0 lowers the index; 200 calls are enough to walk from 88 to 0 even one at a time, and
    // the remaining calls check that it stays there.
    for (int i = 0; i < 200; ++i) snd_adpcm_decode_nibble(&s, 0x0);
    EXPECT_EQ(s.step_index, 0);
}

// The mono decoder takes its samples a run at a time, summing the predictor
// unclamped and falling back where it would leave the 16-bit range; it must
// give what the plain one-nibble-at-a-time rule gives, written out here from
// the two tables alone, with every state it can start from and wherever the
// calls cut the data.
TEST(SoundCodec, MonoDecodeMatchesThePlainRule) {
    // The state is taken by value, so the case's start state survives for the piecewise runs
    // below. The high nibble comes first. With a step of 16, nibble 5 gives 2 + 16 + 4 = 22 to
    // add.
    auto plain = [](AdpcmState s, const std::vector<u8>& data) {
        std::vector<i16> out;
        for (u8 byte : data)
            for (u32 nibble : {static_cast<u32>(byte >> 4), static_cast<u32>(byte & 15)}) {
                const i32 step = adpcm_step_table[s.step_index];
                // The parts are shifted separately, and each shift drops its own fraction. For
                // step 7 and nibble 7 that gives 0 + 7 + 3 + 1 = 11, while 7 x 15 / 8 in one go
                // would give 13, so the sum cannot be folded into a multiplication.
                i32 diff = step >> 3;
                if (nibble & 4) diff += step;
                if (nibble & 2) diff += step >> 1;
                if (nibble & 1) diff += step >> 2;
                const i32 p = (nibble & 8) ? s.predictor - diff : s.predictor + diff;
                s.predictor = static_cast<i16>(std::clamp(p, -32768, 32767));
                // The index moves only after the step was used, so a code affects the step size
                // from the next sample on. The clamp keeps the following table lookup in range.
                s.step_index = static_cast<i8>(std::clamp(s.step_index + adpcm_index_table[nibble], 0, 88));
                out.push_back(s.predictor);
            }
        return std::make_pair(out, s);
    };
    // Real sound: loud enough to clip now and then, with silences where the
    // index sits at its floor.
    std::vector<i16> pcm(40000);
    // The third block of 5000 samples in each 15000 is silent; sample 12000, for instance, falls
    // in block 2 and is 0. Elsewhere the sine peaks at 40000 and is clamped before the cast, since
    // a value outside 16 bits would not convert properly.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (i / 5000) % 3 == 2 ? 0 : static_cast<i16>(std::clamp(40000 * std::sin(i * 0.013), -32768.0, 32767.0));
    tool_adpcm_reset();
    std::vector<u8> sound(pcm.size() / 2);
    tool_adpcm_encode(pcm.data(), sound.data(), static_cast<i32>(pcm.size()));
    // The start pair is the predictor followed by the step index, loaded into the decoder before
    // the case's data is fed to it.
    const struct Case {
        const char* name;
        std::vector<u8> data;
        AdpcmState start;
    } cases[] = {
        {"encoded sound", sound, {}},
        {"random bytes", pcm_bytes(20000, 11), {}},
        {"random bytes from a loud state", pcm_bytes(20000, 12), {32000, 88}},
        {"random bytes from a low state", pcm_bytes(20000, 13), {-32768, 60}},
        {"climbing to the top", std::vector<u8>(300, 0x77), {}},
        {"falling to the bottom", std::vector<u8>(300, 0xFF), {30000, 40}},
        {"one byte", {0x3C}, {-5, 3}},
    };
    for (const Case& c : cases) {
        // The reference is worked out once per case, since neither its samples nor its end state
        // may depend on how the data is cut.
        const auto [expected, end] = plain(c.start, c.data);
        // Whole, then in pieces of every size up to a few runs, cut at odd
        // places.
        for (u32 piece : {static_cast<u32>(c.data.size()), 1u, 7u, 31u, 32u, 33u, 100u}) {
            snd_reset_decoder_state();
            // This must follow the reset, which would otherwise wipe the start state again.
            snd_decoder_state[0] = c.start;
            std::vector<i16> got(c.data.size() * 2);
            // Here at counts bytes, while the output position is 2 * at samples. A piece of 7 over
            // 300 bytes makes 42 full calls and a last one of 6, with the state carried from call
            // to call in snd_decoder_state[0].
            for (u32 at = 0; at < c.data.size(); at += piece) {
                const u32 n = std::min<u32>(piece, static_cast<u32>(c.data.size()) - at);
                snd_adpcm_decode_mono(c.data.data() + at, n, got.data() + 2 * at);
            }
            ASSERT_EQ(got, expected) << c.name << ", pieces of " << piece;
            // A wrong end state would not show in these samples, only in the next call's, so it is
            // compared as well.
            EXPECT_EQ(snd_decoder_state[0].predictor, end.predictor) << c.name;
            EXPECT_EQ(snd_decoder_state[0].step_index, end.step_index) << c.name;
        }
    }
}

TEST(SoundCodec, EncodeCallCarriesStateAndDropsOddLastSample) {
    const std::vector<i16> pcm = as_samples(pcm_bytes(65, 3));
    tool_adpcm_reset();
    // The buffer is longer than the 32 bytes expected and filled with 0xAA, so a write past the
    // end can be seen.
    std::vector<u8> whole(40, 0xAA);
    EXPECT_EQ(tool_adpcm_encode(pcm.data(), whole.data(), 64), 32);
    // The split run has to start from the same state as the whole one, or the bytes could not
    // match.
    tool_adpcm_reset();
    std::vector<u8> split(40, 0xAA);
    EXPECT_EQ(tool_adpcm_encode(pcm.data(), split.data(), 20), 10);
    // Of these 45 samples 44 make 22 bytes and the last is dropped. The first call took an even 20
    // samples, so no byte straddles the cut and 10 + 22 bytes equal the whole run's 32.
    EXPECT_EQ(tool_adpcm_encode(pcm.data() + 20, split.data() + 10, 45), 22);
    EXPECT_EQ(std::vector<u8>(whole.begin(), whole.begin() + 32), std::vector<u8>(split.begin(), split.begin() + 32));
    EXPECT_EQ(split[32], 0xAA);  // the 65th sample wrote nothing
}

// The converter's sizes for the cases a sound author meets.
TEST(SoundCodec, ConverterSizes) {
    // Both layouts come to data_bytes / 4 rounded down. Mono has two bytes a sample and two
    // samples a code byte, so 6 bytes are 3 samples and 1 code byte; stereo has four bytes a frame
    // and a code byte per frame, so 12 bytes give 3.
    struct Case {
        u16 channels;
        u32 data_bytes;
        u32 header_size;  // the header's data size field
    } cases[] = {
        {1, 300, 75},      // two blocks of 64 samples and 22 more: 75 bytes
        {1, 100000, 25000},
        {1, 302, 75},      // 151 samples: the odd last one is lost
        {1, 6, 1},
        {1, 2, 0},
        {2, 256 + 20, 69}, // one block and 5 frames: a byte per frame
        {2, 4 * 3, 3},     // an odd number of frames
        {2, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data_bytes);
        WavSpec spec;
        spec.channels = c.channels;
        // The data size is halved because pcm_bytes counts samples.
        const std::vector<u8> wav = riff({{"fmt ", fmt_body(spec)}, {"data", pcm_bytes(c.data_bytes / 2, 1)}});
        std::vector<u8> image;
        ASSERT_EQ(tool_encode_wav_image(wav.data(), static_cast<u32>(wav.size()), &image), 1);
        VagHeader h{};
        ASSERT_EQ(snd_decode_vag_header(image.data(), static_cast<u32>(image.size()), &h), 1);
        EXPECT_EQ(h.data_bytes, c.header_size);
        EXPECT_EQ(image.size(), VAG_HEADER_SIZE + c.header_size);
        EXPECT_EQ(h.sample_rate, 11025u);
        EXPECT_EQ(h.stereo, c.channels - 1);
    }
}

// The last frame of an odd stereo count decodes to what the encoder tracked
// for it on both sides: its byte was really written.
TEST(SoundCodec, OddStereoLastFrameIsEncoded) {
    WavSpec spec;
    spec.channels = 2;
    const std::vector<u8> pcm = pcm_bytes(2 * 67, 11);
    const std::vector<u8> wav = riff({{"fmt ", fmt_body(spec)}, {"data", pcm}});
    std::vector<u8> image;
    ASSERT_EQ(tool_encode_wav_image(wav.data(), static_cast<u32>(wav.size()), &image), 1);
    ASSERT_EQ(image.size(), VAG_HEADER_SIZE + 67);
    const std::vector<i16> samples = as_samples(pcm);
    // Each side is encoded with its own state, since mixing them would carry one side's predictor
    // into the other.
    AdpcmState left{}, right{};
    for (u32 f = 0; f < 67; ++f) {
        tool_adpcm_encode_nibble(&left, samples[2 * f]);
        tool_adpcm_encode_nibble(&right, samples[2 * f + 1]);
    }
    const std::vector<i16> decoded = decode_file(image);
    // The wave stores left before right, but decode_file returns right first, so frame 66 has the
    // right sample at index 132 and the left at 133.
    EXPECT_EQ(decoded[2 * 66], right.predictor);
    EXPECT_EQ(decoded[2 * 66 + 1], left.predictor);
}

TEST(SoundCodec, HeaderRoundTrip) {
    const VagHeader h{0x01020304, 44100, 1};
    u8 bytes[VAG_HEADER_SIZE];
    snd_encode_vag_header(h, bytes);
    // The bytes are compared as well as decoded back, because a matching mistake in writer and
    // reader would survive a round trip. 44100 is 0xAC44, stored as 44 AC 00 00; four bytes each
    // for tag, size and rate and two for the flag make 14.
    const u8 expected[VAG_HEADER_SIZE] = {'Q', 'V', 'A', 'G', 4, 3, 2, 1, 0x44, 0xAC, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, VAG_HEADER_SIZE), 0);
    VagHeader back{};
    ASSERT_EQ(snd_decode_vag_header(bytes, VAG_HEADER_SIZE, &back), 1);
    EXPECT_EQ(back.data_bytes, h.data_bytes);
    EXPECT_EQ(back.sample_rate, h.sample_rate);
    EXPECT_EQ(back.stereo, h.stereo);
}

TEST(SoundCodec, MalformedHeadersAreCutToTheFile) {
    // Here n is the size the header claims and data the number of bytes that really follow, so the
    // two can disagree.
    auto file = [](u32 n, u16 stereo, u32 data) {
        std::vector<u8> v(VAG_HEADER_SIZE + data, 0x11);
        snd_encode_vag_header(VagHeader{n, 22050, stereo}, v.data());
        return v;
    };
    // The usable size is the smaller of the claim and what follows the header: 1000 over 10 bytes
    // gives 10, 2 over 9 gives 2. A claim of 0x40000001 times 4 wraps to 4 in 32 bits. A file with
    // the magic but no full header has no data, and its offset is the file size. A nonzero stereo
    // flag reads as 1.
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        u32 data_bytes;
        u16 stereo;
        u32 offset;
    } cases[] = {
        {"honest", file(10, 0, 10), 10, 0, 14},
        {"shorter than claimed", file(1000, 0, 10), 10, 0, 14},
        {"size that would wrap x4", file(0x40000001, 0, 3), 3, 0, 14},
        {"largest size", file(0xFFFFFFFF, 1, 5), 5, 1, 14},
        {"odd stereo flag", file(4, 7, 4), 4, 1, 14},
        {"longer than claimed", file(2, 0, 9), 2, 0, 14},
        {"magic only", std::vector<u8>{'Q', 'V', 'A', 'G', 9, 9}, 0, 0, 6},
        {"three bytes", std::vector<u8>{1, 2, 3}, 3, 0, 0},
        {"empty", std::vector<u8>{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VagHeader h{};
        u32 offset = 12345;
        snd_describe_sound_file(c.bytes.data(), static_cast<u32>(c.bytes.size()), &h, &offset);
        EXPECT_EQ(h.data_bytes, c.data_bytes);
        EXPECT_EQ(h.stereo, c.stereo);
        EXPECT_EQ(offset, c.offset);
        // The sum is taken in 64 bits so that it cannot wrap and hide a range that runs past the
        // file.
        EXPECT_LE(static_cast<u64>(offset) + h.data_bytes, c.bytes.size());
    }
}

TEST(WavReader, WalksChunks) {
    const std::vector<u8> pcm = pcm_bytes(10, 5);
    WavSpec stereo;
    stereo.channels = 2;
    std::vector<u8> fmt18 = fmt_body(WavSpec{});
    put16(&fmt18, 0);  // cbSize
    // After the 16 common bytes come the extra size (22), the valid bits, the channel mask and, at
    // offset 24, the real format code. 18 + 22 makes the 40 bytes the body is resized to.
    std::vector<u8> extensible = fmt_body(WavSpec{WAV_FORMAT_EXTENSIBLE, 1, 11025, 16, -1});
    put16(&extensible, 22);
    put16(&extensible, 16);
    put32(&extensible, 4);
    put16(&extensible, WAV_FORMAT_PCM);
    extensible.resize(40, 0);

    // Ten mono samples give the 20 bytes expected. Nine samples read as stereo are 18 bytes, which
    // hold four whole frames of 4, so 16 remain.
    struct Case {
        const char* what;
        std::vector<u8> file;
        u16 channels;
        u32 data_bytes;
    } cases[] = {
        {"plain", riff({{"fmt ", fmt_body(WavSpec{})}, {"data", pcm}}), 1, 20},
        {"LIST before data", riff({{"fmt ", fmt_body(WavSpec{})}, {"LIST", std::vector<u8>(26, 'x')}, {"data", pcm}}), 1, 20},
        {"odd chunk padded", riff({{"fmt ", fmt_body(WavSpec{})}, {"junk", std::vector<u8>(3, 'x')}, {"data", pcm}}), 1, 20},
        {"data before fmt", riff({{"data", pcm}, {"fmt ", fmt_body(WavSpec{})}}), 1, 20},
        {"fmt with cbSize", riff({{"fmt ", fmt18}, {"data", pcm}}), 1, 20},
        {"extensible PCM", riff({{"fmt ", extensible}, {"data", pcm}}), 1, 20},
        {"stereo part frame dropped", riff({{"fmt ", fmt_body(stereo)}, {"data", pcm_bytes(9, 5)}}), 2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavInfo info{};
        ASSERT_EQ(tool_read_wav(c.file.data(), static_cast<u32>(c.file.size()), &info), 1);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.sample_rate, 11025u);
        EXPECT_EQ(info.data_bytes, c.data_bytes);
        ASSERT_LE(info.data_offset + info.data_bytes, c.file.size());
        // Comparing the first four bytes shows that the offset points at the data body and not at
        // a chunk header or a pad byte.
        EXPECT_EQ(std::memcmp(c.file.data() + info.data_offset, pcm.data(), 4), 0);
    }
}

TEST(WavReader, DataSizeIsCutToTheFile) {
    std::vector<u8> file = riff({{"fmt ", fmt_body(WavSpec{})}, {"data", pcm_bytes(10, 5)}});
    const u32 huge = 0x7FFFFFF0;
    // The file ends with the 20 data bytes, and the chunk's size field is the four bytes just
    // before them.
    std::memcpy(file.data() + file.size() - 20 - 4, &huge, 4);
    WavInfo info{};
    ASSERT_EQ(tool_read_wav(file.data(), static_cast<u32>(file.size()), &info), 1);
    EXPECT_EQ(info.data_bytes, 20u);
}

TEST(WavReader, RejectsWhatItCannotPlay) {
    WavSpec three;
    three.channels = 3;
    WavSpec eight;
    eight.bits = 8;
    WavSpec floats;
    floats.format = 3;
    WavSpec rate0;
    rate0.rate = 0;
    WavSpec align;
    // One channel of 16-bit samples needs an alignment of 2, so 4 contradicts the other fields.
    align.block_align = 4;
    std::vector<u8> short_fmt = fmt_body(WavSpec{});
    short_fmt.resize(14);
    std::vector<u8> ext_float = fmt_body(WavSpec{WAV_FORMAT_EXTENSIBLE, 1, 11025, 16, -1});
    ext_float.resize(40, 0);
    // Byte 24 is the low byte of the format code inside the extensible part; the outer format
    // field still says extensible.
    ext_float[24] = 3;
    // This body stops after the common 16 bytes, so there is no inner format code to read.
    std::vector<u8> ext_short = fmt_body(WavSpec{WAV_FORMAT_EXTENSIBLE, 1, 11025, 16, -1});
    const std::vector<u8> pcm = pcm_bytes(8, 1);
    // A fmt chunk whose size runs far past the file.
    std::vector<u8> fmt_overrun = riff({{"fmt ", std::vector<u8>(8, 0)}});
    const u32 big = 0xFFFFFFF0;
    // Offset 16 is the chunk's size field, after the 12-byte RIFF header and the tag. The body
    // starts at 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits, so an end computed that way would
    // seem to lie inside the file.
    std::memcpy(fmt_overrun.data() + 16, &big, 4);
    std::vector<u8> not_wave = riff({{"fmt ", fmt_body(WavSpec{})}, {"data", pcm}});
    std::memcpy(not_wave.data() + 8, "AVI ", 4);

    struct Case {
        const char* what;
        std::vector<u8> file;
    } cases[] = {
        {"three channels", riff({{"fmt ", fmt_body(three)}, {"data", pcm}})},
        {"8 bits", riff({{"fmt ", fmt_body(eight)}, {"data", pcm}})},
        {"float", riff({{"fmt ", fmt_body(floats)}, {"data", pcm}})},
        {"rate 0", riff({{"fmt ", fmt_body(rate0)}, {"data", pcm}})},
        {"block align", riff({{"fmt ", fmt_body(align)}, {"data", pcm}})},
        {"fmt too short", riff({{"fmt ", short_fmt}, {"data", pcm}})},
        {"extensible float", riff({{"fmt ", ext_float}, {"data", pcm}})},
        {"extensible cut short", riff({{"fmt ", ext_short}, {"data", pcm}})},
        {"fmt size past the end", fmt_overrun},
        {"no data", riff({{"fmt ", fmt_body(WavSpec{})}})},
        {"no fmt", riff({{"data", pcm}})},
        {"not WAVE", not_wave},
        {"too short", std::vector<u8>{'R', 'I', 'F', 'F'}},
        {"empty", std::vector<u8>{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavInfo info{};
        EXPECT_EQ(tool_read_wav(c.file.data(), static_cast<u32>(c.file.size()), &info), 0);
        std::vector<u8> image;
        // The converter has to refuse the same files as the reader, rather than turn them into a
        // sound.
        EXPECT_EQ(tool_encode_wav_image(c.file.data(), static_cast<u32>(c.file.size()), &image), 0);
    }
}

}  // namespace sound_codec_test_cpp
