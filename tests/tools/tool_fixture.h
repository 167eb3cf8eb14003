#pragma once
// The tools run as a designer meets them: a real (hidden) window with the
// 800 x 600 display, the fake clock, sound on the null device, input injected
// as window events from a script called once a frame, and file dialogs that
// answer from the names the test queues for them (host/dialog).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/window.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/input.h"
#include "shell/shell.h"
#include "render3d/frame_checks.h"
#include "support/harness.h"
#include "tools/tool_common.h"

namespace tool_test {

// Queues the next file dialog's answer; "" answers cancel, and so does an
// empty queue.
inline void answer_dialog(const std::string& name) { host_dialog_script_file_name(name.empty() ? nullptr : name.c_str()); }

// Called with the frame number (from 0) once a frame; a tool still running
// after `frame_limit` frames is sent Escape.
inline std::function<void(i32)> frame_script;
inline i32 frame_number = 0;
inline i32 frame_limit = 400;

inline void run_frame_script() {
    if (frame_script) frame_script(frame_number);
    if (frame_number >= frame_limit) inject_key(VK_ESCAPE, true);
    ++frame_number;
}

inline std::vector<u16> frame_pixels() {
    return std::vector<u16>(draw_target.image_pixels,
                            draw_target.image_pixels + draw_target.width * draw_target.height);
}

class ToolScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.ok());
        host_dialog_reset();
        // No box or chooser is ever shown to anyone: the test answers.
        host_dialog_force_headless(true);
        host_files_forget_listings();
        plat_reset_archive();
        hardware_3d_on = 0;
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        shell_point_at_frame_buffer();
        img_load_font(0, nullptr);
        img_select_font(0, 0, 255, 0);
        host_audio_select_device(HOST_AUDIO_DEVICE_NULL, 22050);
        snd_init();
        frame_number = 0;
        frame_limit = 400;
        frame_script = nullptr;
        tool_frame_hook = run_frame_script;
    }

    void TearDown() override {
        tool_frame_hook = nullptr;
        frame_script = nullptr;
        for (i32 i = 0; i < SND_SAMPLE_COUNT; ++i) snd_free_sample(i);
        snd_shutdown();
        host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
        img_free_all_fonts();
        plat_close_display();
        host_dialog_reset();
        host_dialog_force_headless(false);
        plat_set_file_dialog_path("data\\maps\\*.*");
        host_files_forget_listings();
    }

    // Writes a file under the data root; names use forward slashes here.
    void write(const std::string& relative, const std::vector<u8>& bytes) {
        folder_.write(relative, std::string(bytes.begin(), bytes.end()));
        host_files_forget_listings();
    }
    void write_text(const std::string& relative, const std::string& text) {
        folder_.write(relative, text);
        host_files_forget_listings();
    }
    const std::string& folder() const { return folder_.path(); }
    std::string root() const { return folder_.root(); }

    // Input for the next pump: a key goes down at `frame` and up `held`
    // frames later; a click presses at `frame` and lets go a frame later.
    static void key(i32 frame, i32 at, u32 vk, i32 held = 1) {
        if (frame == at) inject_key(vk, true);
        if (frame == at + held) inject_key(vk, false);
    }
    static void click(i32 frame, i32 at, i32 x, i32 y, i32 button) {
        if (frame == at) {
            inject_mouse_move(x, y);
            inject_mouse_button(button, true);
        }
        if (frame == at + 1) inject_mouse_button(button, false);
    }

private:
    TempFolder folder_;
    FakeClock clock_{1000};
    ExitGuard exits_;
    MainWindow window_;
};

}  // namespace tool_test
