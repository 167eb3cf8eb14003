// The least of the game shell start-up needs until the game driver lands:
// open the display and keep the window alive, one frame at a time, until it
// is closed (the pump then shuts the program down). Until the menus exist the
// frame shows a test picture drawn with the blitters.
#include "shell/shell.h"

#include <initializer_list>

#include "host/clock.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/sprite.h"
#include "media/stream.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"

i32 tool_running = 0;
f32 cpu_rating = 0.0f;

namespace {
constexpr u32 frame_ms = 1000 / 24;  // the menus' pace

u16 rgb(i32 r, i32 g, i32 b) { return static_cast<u16>((r << 10) | (g << 5) | b); }

// A 64 x 64 colour ramp, and a disc on a key-coloured square for the keyed drawers.
void make_test_images(Image* ramp, Image* disc) {
    constexpr i32 n = 64;
    for (Image* im : {ramp, disc}) {
        im->pixels = static_cast<u16*>(plat_alloc(n * n * 2));
        im->width = im->height = n;
    }
    for (i32 y = 0; y < n; ++y)
        for (i32 x = 0; x < n; ++x) {
            ramp->pixels[y * n + x] = rgb(x / 2, y / 2, 31 - x / 2);
            const i32 dx = x - n / 2, dy = y - n / 2;
            disc->pixels[y * n + x] = dx * dx + dy * dy < 30 * 30 ? rgb(31, 28 - (dx * dx + dy * dy) / 40, 4) : rgb(31, 0, 31);
        }
    ramp->colour_key = ramp->pixels[0];
    disc->colour_key = disc->pixels[0];
}

void draw_test_picture(Image* ramp, Image* disc, u32 frame) {
    const i32 w = draw_target.width, h = draw_target.height;
    img_fill_rect(0, 0, w, h, rgb(2, 3, 8));
    img_draw_grid(40, 40, 40, 56, 96);
    img_blit(ramp, 40, 40);
    img_blit_scaled(ramp, 120, 40, 256, 192);
    img_blit_keyed(disc, 400, 40);
    img_blit_scaled_keyed(disc, 480, 40, 160, 160);
    // A disc that travels across the bottom half, cut at the screen edges.
    const i32 span = w + 128;
    const i32 x = static_cast<i32>(frame * 6 % static_cast<u32>(span)) - 128;
    img_blit_scaled_keyed_clipped(disc, x, h / 2, 128, 128);
    img_draw_box(120, 60, w / 2, h - 80, 31, 31, 31);
    img_tint_rect(40, h - 120, w - 80, 40, 0, 0, 10);
}

struct FontFile {
    i32 slot;
    const char* path;
};
const FontFile start_up_fonts[] = {
    {0, "data\\fonts\\font10.tga"},   {1, "data\\fonts\\font2.tga"},   {2, "data\\fonts\\fontk8.tga"},
    {3, "data\\fonts\\fontk8i.tga"},  {4, "data\\fonts\\fontk16.tga"}, {5, "data\\fonts\\fontk16i.tga"},
    {6, "data\\fonts\\fontk32.tga"},  {7, "data\\fonts\\stats.tga"},   {10, "data\\fonts\\font10.tga"},
    {11, "data\\fonts\\fontk20.tga"}, {12, "data\\fonts\\font12.tga"},
};

// A data folder without its fonts still gets readable text.
void load_fonts() {
    img_free_all_fonts();
    for (const FontFile& f : start_up_fonts) img_load_font(f.slot, img_image_exists(f.path) ? f.path : nullptr);
    img_select_font(0, 0, 255, 0);
    img_set_text_smoothing(0);
    img_set_text_shadow(0, 0, 0);
}

void draw_title_text() {
    img_select_font(6, 250, 230, 160);
    img_set_text_shadow(1, 2, 2);
    img_draw_text("Dunmere", 40, 276);
    img_set_text_shadow(0, 0, 0);
    img_select_font(0, 0, 255, 0);
    img_draw_text("Front end not built yet: close the window to leave.", 48, 504);
}
}  // namespace

void shell_run_game() {
    plat_load_archive("data\\bigfile.dat");
    if (windowed_display || !plat_open_display(800, 600, 16)) {
        plat_open_windowed_display(800, 600, 16);
        windowed_display = 1;
    }
    load_fonts();
    snd_load_effect_table();
    snd_create_stream_buffers(0, SND_DEFAULT_STREAM_RATE, 0);
    Image ramp{}, disc{};
    make_test_images(&ramp, &disc);
    // The demo's animations: packed, alpha and palettised sprite files.
    const char* anims[] = {"data\\anims\\blast.spr", "data\\anims\\smoke.spr", "data\\anims\\glow.spr"};
    const i32 modes[] = {0, 2, 1};
    Image sprites[3] = {};
    for (i32 i = 0; i < 3; ++i)
        if (plat_data_file_size(anims[i])) img_load_sprite(anims[i], &sprites[i], 0, modes[i]);
    img_sprite_keyed = 1;
    for (u32 frame = 0;; ++frame) {
        // The animated cursor: brackets, a target while the left button is held.
        plat_pump_with_cursor(mouse_buttons_held & MOUSE_LEFT ? 5 : 4);
        plat_pump_frame();
        // Until the menu pages exist: the credits music plays and a click is heard.
        snd_play_file_on_stream("data\\sounds\\credits.vag", 0);
        if (mouse_buttons_pressed & MOUSE_LEFT) snd_play(SFX_BUTTON, sound_effect_level, sound_effect_level);
        snd_service();
        draw_test_picture(&ramp, &disc, frame);
        for (i32 i = 0; i < 3; ++i)
            img_draw_sprite_frame_simple(&sprites[i], 250 + 150 * i, 450, static_cast<i32>(frame / 4), 2.0f, modes[i]);
        draw_title_text();
        plat_present_frame();
        host_sleep_ms(frame_ms);
    }
}

void shell_shutdown() { img_free_all_fonts(); }

void shell_apply_screen_mode() {}
void shell_restore_menu_display() {}
void shell_free_mission_data() {}
void shell_save_config() {}
i32 shell_measure_cpu_speed() { return static_cast<i32>(cpu_rating); }
