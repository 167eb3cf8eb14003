#pragma once
// A private data folder with the sound system open on the null device, and
// small sound files made on the spot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/audio.h"
#include "host/files.h"
#include "media/adpcm.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "media/vag.h"
#include "platform/files.h"
#include "platform/input.h"
#include "sim/mission_state.h"
#include "support/harness.h"

namespace sound_fx_test {

// Any byte is valid ADPCM, so a seeded generator makes test sounds.
inline std::vector<u8> adpcm_bytes(u32 count, u32 seed) {
    std::vector<u8> out(count);
    u32 state = seed;
    for (u8& b : out) {
        state = state * 214013u + 2531011u;
        b = static_cast<u8>(state >> 16);
    }
    return out;
}

inline std::vector<u8> vag_file(const std::vector<u8>& data, u32 rate, u16 stereo) {
    std::vector<u8> out(VAG_HEADER_SIZE);
    VagHeader header{static_cast<u32>(data.size()), rate, stereo};
    snd_encode_vag_header(header, out.data());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// What one continuous decode of the whole data gives on each side.
inline std::vector<i16> decode_mono(const std::vector<u8>& data) {
    std::vector<i16> out(data.size() * 2);
    snd_reset_decoder_state();
    snd_adpcm_decode_mono(data.data(), static_cast<u32>(data.size()), out.data());
    return out;
}

inline void decode_stereo(const std::vector<u8>& data, std::vector<i16>* first, std::vector<i16>* second) {
    first->assign(data.size(), 0);
    second->assign(data.size(), 0);
    snd_reset_decoder_state();
    snd_adpcm_decode_stereo(data.data(), static_cast<u32>(data.size()), first->data(), second->data());
}

// A private data folder, the fake clock, and the game's main window with
// the focus (effects play only then), with sound open on the null device.
class SoundFolder : public ::testing::Test {
protected:
    // The null device mixes at the stream rate, so a stream's samples come
    // out one for one.
    static constexpr u32 OUTPUT_RATE = 22050;

    void SetUp() override {
        ASSERT_TRUE(window_.ok());
        ASSERT_EQ(plat_is_window_active(), 1);
        host_files_forget_listings();
        plat_reset_archive();
        shell_reset_mission_state();
        host_audio_select_device(HOST_AUDIO_DEVICE_NULL, OUTPUT_RATE);
        snd_init();
        ASSERT_EQ(sound_on, 1);
    }

    void TearDown() override {
        for (i32 i = 0; i < SND_SAMPLE_COUNT; ++i) snd_free_sample(i);
        snd_shutdown();
        for (SoundStream& s : sound_stream_table) s = SoundStream{};
        host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
        shell_reset_mission_state();
        host_files_forget_listings();
    }

    // Writes a file under the data root; names use forward slashes here.
    void write(const std::string& relative, const std::vector<u8>& bytes) {
        folder_.write(relative, std::string(bytes.begin(), bytes.end()));
        host_files_forget_listings();
    }

    // The folder that holds "data/" (the working directory).
    std::string root() const { return folder_.root(); }

    // Mixes frames and keeps the left output.
    std::vector<i16> mix_left(u32 frames) {
        std::vector<i16> out(2 * frames);
        host_audio_mix(out.data(), frames);
        std::vector<i16> left(frames);
        for (u32 i = 0; i < frames; ++i) left[i] = out[2 * i];
        return left;
    }

private:
    TempFolder folder_;
    FakeClock clock_;
    ExitGuard exits_;
    MainWindow window_;
};

}  // namespace sound_fx_test
