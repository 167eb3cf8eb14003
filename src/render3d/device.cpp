#include "render3d/device.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/gl3d.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/textures.h"

f32 depth_bias = 0.95f;

u8 device_ids[D3D_MAX_DEVICES][16] = {};
i32 device_count = 0;
i32 zbuffer_present = 0;
i32 texture_format = 0;
i32 texture_page_width = 128;
i32 texture_page_max_height = 128;
i32 texture_page_min_width = 128;
i32 texture_page_min_height = 128;
i32 texture_memory_class = 0;
i32 texture_memory_low = 0;

namespace {

// Texture memory at or below this is too little for the game's pages.
constexpr i64 LEAST_TEXTURE_MEMORY = 12'582'912;
constexpr i64 PLENTY_OF_TEXTURE_MEMORY = 32'500'000;
constexpr i64 LITTLE_TEXTURE_MEMORY = 19'922'944;

// The device is there between r3d_create_direct3d and r3d_shutdown.
i32 direct3d_made = 0;

// A description that has no colour model counts as empty.
const Gl3dDeviceCaps& tested_caps(const Gl3dDevice& d) {
    return d.hardware.colour_model != 0 ? d.hardware : d.emulation;
}

}  // namespace

i32 r3d_on_device_found(const Gl3dDevice& d) {
    if (device_count >= D3D_MAX_DEVICES) return 0;
    if ((tested_caps(d).render_depths & GL3D_BITS_16) == 0) return 1;
    if (std::strstr(d.name, "Emulation")) return 1;
    // The slot is written before the device is judged; one not taken is
    // written over by the next.
    std::memcpy(device_ids[device_count], d.id, sizeof d.id);
    const Gl3dDeviceCaps& h = d.hardware;
    if (h.colour_model != 0 && (h.device_caps & GL3D_CAP_TRANSFORMED_VERTICES) && h.source_blend_caps &&
        h.destination_blend_caps && h.depth_buffer_depths)
        ++device_count;
    return device_count < D3D_MAX_DEVICES ? 1 : 0;
}

i32 r3d_enumerate_devices() {
    Gl3dReport report;
    switch (host_gl3d_report(&report)) {
    case GL3D_REPORT_OK: break;
    case GL3D_REPORT_NO_WINDOW: plat_show_message("Direct Draw 3D Object Failed"); return 0;
    case GL3D_REPORT_NO_CONTEXT: plat_show_message("Creation of Direct3D interface failed."); return 0;
    case GL3D_REPORT_NO_DEVICE: plat_show_message("Enumeration of drivers failed."); return 0;
    }
    return r3d_take_devices(report);
}

i32 r3d_take_devices(const Gl3dReport& report) {
    for (i32 i = 0; i < std::clamp(report.device_count, 0, GL3D_MAX_REPORTED); ++i)
        if (!r3d_on_device_found(report.devices[i])) break;
    if (device_count == 0) {
        plat_show_message("Could not find a D3D driver that is compatible with this program.");
        return 0;
    }
    return 1;
}

i32 r3d_init(HostWindow*) {
    std::fill(std::begin(texture_table), std::end(texture_table), TextureRecord{});
    std::memset(device_ids, 0, sizeof device_ids);
    device_count = 0;
    return r3d_enumerate_devices();
}

i32 r3d_texture_memory_is_low(i64 free_bytes) { return free_bytes >= 0 && free_bytes <= LEAST_TEXTURE_MEMORY; }

i32 r3d_texture_memory_class_of(i64 free_bytes) {
    if (free_bytes < 0 || free_bytes >= PLENTY_OF_TEXTURE_MEMORY) return 1;
    if (free_bytes <= LITTLE_TEXTURE_MEMORY) return 2;
    return 0;
}

void r3d_check_texture_memory() {
    // Only a game that draws through the device asks the driver.
    Gl3dReport report;
    const i64 free_bytes =
        hardware_3d_on && host_gl3d_report(&report) == GL3D_REPORT_OK ? report.free_texture_bytes : -1;
    r3d_check_free_texture_memory(free_bytes);
}

void r3d_check_free_texture_memory(i64 free_bytes) {
    texture_memory_low = 0;
    if (!r3d_texture_memory_is_low(free_bytes)) return;
    direct3d_made = 0;
    hardware_3d_on = 0;
    texture_memory_low = 1;
}

i32 r3d_create_direct3d(HostWindow*) {
    r3d_check_texture_memory();
    if (texture_memory_low) return 0;
    direct3d_made = 1;
    return 1;
}

i32 r3d_on_texture_format(const Gl3dPixelFormat& f) {
    if ((f.flags & (GL3D_FORMAT_PALETTE_4 | GL3D_FORMAT_PALETTE_8)) || f.bit_count != 16) return 1;
    if (f.alpha_mask == 0x8000 && f.red_mask == 0x7C00 && f.green_mask == 0x03E0 && f.blue_mask == 0x001F) {
        texture_format = TEXTURE_FORMAT_1555;
        return 0;
    }
    if (f.alpha_mask == 0 && f.red_mask == 0xF800 && f.green_mask == 0x07E0 && f.blue_mask == 0x001F) {
        texture_format = TEXTURE_FORMAT_565;
        return 0;
    }
    return 1;
}

i32 r3d_on_z_buffer_format(const Gl3dPixelFormat& f) {
    if (f.flags == GL3D_FORMAT_DEPTH && f.bit_count == 16) zbuffer_present = 1;
    return 1;
}

i32 r3d_create_z_buffer(const Gl3dReport& report) {
    zbuffer_present = 0;
    for (i32 i = 0; i < std::min(report.depth_format_count, GL3D_MAX_REPORTED); ++i)
        r3d_on_z_buffer_format(report.depth_formats[i]);
    return zbuffer_present;
}

void r3d_read_device_limits(const Gl3dReport& report) {
    const Gl3dDeviceCaps& h = report.devices[0].hardware;
    texture_page_width = 128;
    texture_page_max_height = std::clamp(h.max_texture_height, 128, 256);
    texture_page_min_width = std::max(h.min_texture_width, 128);
    texture_page_min_height = std::max(h.min_texture_height, 128);
    r3d_create_z_buffer(report);
    texture_format = 0;
    for (i32 i = 0; i < std::min(report.texture_format_count, GL3D_MAX_REPORTED); ++i)
        if (!r3d_on_texture_format(report.texture_formats[i])) break;
    texture_memory_class = r3d_texture_memory_class_of(report.free_texture_bytes);
}

i32 r3d_create_device(HostWindow*) {
    Gl3dReport report;
    if (!direct3d_made || !host_gl3d_device_ready() || host_gl3d_report(&report) != GL3D_REPORT_OK) {
        // Whatever display opens next must not count on the device.
        hardware_3d_on = 0;
        plat_show_message("Failed on Create 3D");
        return 0;
    }
    r3d_read_device_limits(report);
    // With a depth buffer the 2D art gets its depth image at the screen's
    // size, made anew; without one there is none.
    if (zbuffer_present)
        r3d_create_2d_depth_image(display_width, display_height);
    else
        r3d_free_2d_depth_image();
    // Every frame starts from these; the batch sets the rest per run.
    host_gl3d_set_viewport(0, 0, display_width, display_height);
    host_gl3d_set_depth(zbuffer_present, GL3D_DEPTH_LESS);
    host_gl3d_set_specular(1);
    host_gl3d_set_point_filter(0);
    host_gl3d_bind_page(0);
    return 1;
}

void r3d_shutdown(HostWindow*) {
    // No pause for the device to settle: the host releases its pages at once.
    if (hardware_3d_on)
        tex_release_all_surfaces();
    else
        tex_release_all();
    r3d_free_2d_depth_image();
    zbuffer_present = 0;
    direct3d_made = 0;
    r3d_triangle_count = 0;
}
