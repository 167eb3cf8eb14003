#pragma once
// A private data folder with the sound system open on the null device, and
// small sound files made on the spot.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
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
#include "shell/mission_state.h"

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

class SoundFolder : public ::testing::Test {
protected:
    // The null device mixes at the stream rate, so a stream's samples come
    // out one for one.
    static constexpr u32 OUTPUT_RATE = 22050;

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "dunmere-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        old_cwd_ = fs::current_path().string();
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) old_xdg_ = x;
        fs::create_directories(folder_ + "/root/data");
        fs::create_directories(folder_ + "/config");
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        fs::current_path(folder_ + "/root");
        host_files_forget_listings();
        plat_reset_archive();

        shell_reset_mission_state();
        host_audio_select_device(HOST_AUDIO_DEVICE_NULL, OUTPUT_RATE);
        snd_init();
        ASSERT_EQ(sound_on, 1);
    }

    void TearDown() override {
        namespace fs = std::filesystem;
        for (i32 i = 0; i < SND_SAMPLE_COUNT; ++i) snd_free_sample(i);
        snd_shutdown();
        for (SoundStream& s : sound_stream_table) s = SoundStream{};
        host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
        shell_reset_mission_state();
        std::error_code ec;
        fs::current_path(old_cwd_, ec);
        if (old_xdg_.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", old_xdg_.c_str(), 1);
        fs::remove_all(folder_, ec);
        host_files_forget_listings();
    }

    // Writes a file under the data root; names use forward slashes here.
    void write(const std::string& relative, const std::vector<u8>& bytes) {
        namespace fs = std::filesystem;
        const fs::path p = fs::path(folder_) / "root" / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        host_files_forget_listings();
    }

    // The folder that holds "data/" (the working directory).
    std::string root() const { return folder_ + "/root"; }

    // Mixes frames and keeps the left output.
    std::vector<i16> mix_left(u32 frames) {
        std::vector<i16> out(2 * frames);
        host_audio_mix(out.data(), frames);
        std::vector<i16> left(frames);
        for (u32 i = 0; i < frames; ++i) left[i] = out[2 * i];
        return left;
    }

private:
    std::string folder_;
    std::string old_cwd_;
    std::string old_xdg_;
};

}  // namespace sound_fx_test
