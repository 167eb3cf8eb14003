#pragma once
// The 3D device: OpenGL 3.3 core drawing pre-transformed, pre-lit triangles
// over the frame's picture between host_display_upload and host_display_show.
// The game decides every state and every run; this module only carries them
// out, and changes nothing it is not asked to.
#include "host/types.h"

// --- What the machine offers, as the game's device checks read it. ---

// Bit depths a description can list (render depths, depth-buffer depths).
enum : u32 { GL3D_BITS_8 = 1, GL3D_BITS_16 = 2, GL3D_BITS_24 = 4, GL3D_BITS_32 = 8 };
// Device capability: draws vertices that are already transformed and lit.
constexpr u32 GL3D_CAP_TRANSFORMED_VERTICES = 0x400;
// Blend factors a device offers, source and destination alike.
enum : u32 { GL3D_BLEND_SOURCE_ALPHA = 1, GL3D_BLEND_INVERSE_SOURCE_ALPHA = 2 };

// One description of a device; colour_model 0 means the description is empty.
struct Gl3dDeviceCaps {
    i32 colour_model;
    u32 render_depths;  // GL3D_BITS_*
    u32 device_caps;
    u32 source_blend_caps, destination_blend_caps;
    u32 depth_buffer_depths;  // GL3D_BITS_*
    i32 min_texture_width, min_texture_height;
    i32 max_texture_width, max_texture_height;
};
struct Gl3dDevice {
    char name[64];
    u8 id[16];
    Gl3dDeviceCaps hardware, emulation;
};
// Pixel formats, of texture pages and of depth buffers.
enum : u32 {
    GL3D_FORMAT_PALETTE_4 = 1,
    GL3D_FORMAT_PALETTE_8 = 2,
    GL3D_FORMAT_RGB = 4,
    GL3D_FORMAT_ALPHA = 8,
    GL3D_FORMAT_DEPTH = 16,
};
struct Gl3dPixelFormat {
    u32 flags;
    i32 bit_count;
    u32 red_mask, green_mask, blue_mask, alpha_mask;
};
constexpr i32 GL3D_MAX_REPORTED = 16;
struct Gl3dReport {
    i32 device_count;
    Gl3dDevice devices[GL3D_MAX_REPORTED];
    i32 texture_format_count;
    Gl3dPixelFormat texture_formats[GL3D_MAX_REPORTED];
    i32 depth_format_count;
    Gl3dPixelFormat depth_formats[GL3D_MAX_REPORTED];
    i64 free_texture_bytes;  // -1 when the driver does not say
};
enum Gl3dReportResult : i32 {
    GL3D_REPORT_OK = 0,
    GL3D_REPORT_NO_WINDOW,   // not even a window to ask through
    GL3D_REPORT_NO_CONTEXT,  // no OpenGL 3.3 core context
    GL3D_REPORT_NO_DEVICE,   // a context that names no renderer
};
// What the machine offers: read from the open device when there is one, else
// from a context of its own that goes again at once.
Gl3dReportResult host_gl3d_report(Gl3dReport* report);
// True while a display opened with 3D has its device (the main window's
// context and the frame-sized target the frame is drawn into).
bool host_gl3d_device_ready();

// --- Drawing. ---

// One vertex as the batch keeps it: x, y in frame pixels, z 0 (near) .. 1
// (far), rhw always 1, diffuse and specular colours as A, R, G, B bytes from
// the most significant, u, v 0..1 across the texture page.
struct Gl3dVertex {
    f32 x, y, z, rhw;
    u32 diffuse;
    u32 specular;
    f32 u, v;
};
static_assert(sizeof(Gl3dVertex) == 32, "the batch vertex is 32 bytes");

// Depth tests a run can ask for.
enum Gl3dDepthFunc : i32 { GL3D_DEPTH_LESS = 0, GL3D_DEPTH_LESS_EQUAL = 1 };

// Texture pages: 1:5:5:5 (only colour 0 is see-through) or 4:4:4:4 (alpha
// in the top four bits); 5:6:5 (only black is see-through) for a device
// that offers no 1:5:5:5. Handles are never 0; 0 means untextured.
enum Gl3dPageFormat : i32 { GL3D_PAGE_1555 = 0, GL3D_PAGE_4444 = 1, GL3D_PAGE_565 = 2 };
u32 host_gl3d_create_page(Gl3dPageFormat format, i32 width, i32 height, const u16* texels);
void host_gl3d_update_page(u32 page, const u16* texels);  // the whole page again
void host_gl3d_release_page(u32 page);
// The page's texels as they were handed over (1:5:5:5 without bit 15);
// false for an unknown page.
bool host_gl3d_read_page(u32 page, u16* texels);

// Run states, each kept until changed.
void host_gl3d_set_viewport(i32 left, i32 top, i32 right, i32 bottom);  // clips as well
void host_gl3d_set_blending();  // source alpha over one minus source alpha, texel x diffuse
void host_gl3d_set_depth(i32 test_on, Gl3dDepthFunc func);
void host_gl3d_set_specular(i32 on);
void host_gl3d_bind_page(u32 page);           // 0: untextured
void host_gl3d_set_point_filter(i32 on);      // 0: linear
// Draws `triangle_count` triangles (three vertices each) with one call.
void host_gl3d_draw_triangles(const Gl3dVertex* vertices, i32 triangle_count);

// Waits until everything asked of the device so far is done (the
// benchmarks time whole frames with it).
void host_gl3d_finish();

// The depth buffer of this frame from a frame-sized 16-bit image: 0xFFFF is
// far, value / 65535 the depth. An image of another size loads nothing.
void host_gl3d_load_depth(const u16* depth, i32 width, i32 height);
