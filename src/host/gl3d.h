#pragma once
// The 3D device: OpenGL 3.3 core drawing pre-transformed, pre-lit triangles
// over the frame's picture between host_display_upload and host_display_show.
// The game decides every state and every run; this module only carries them
// out, and changes nothing it is not asked to.
#include "host/types.h"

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
// in the top four bits). Handles are never 0; 0 means untextured.
enum Gl3dPageFormat : i32 { GL3D_PAGE_1555 = 0, GL3D_PAGE_4444 = 1 };
u32 host_gl3d_create_page(Gl3dPageFormat format, i32 width, i32 height, const u16* texels);
void host_gl3d_update_page(u32 page, const u16* texels);  // the whole page again
void host_gl3d_release_page(u32 page);

// Run states, each kept until changed.
void host_gl3d_set_viewport(i32 left, i32 top, i32 right, i32 bottom);  // clips as well
void host_gl3d_set_blending();  // source alpha over one minus source alpha, texel x diffuse
void host_gl3d_set_depth(i32 test_on, Gl3dDepthFunc func);
void host_gl3d_set_specular(i32 on);
void host_gl3d_bind_page(u32 page);           // 0: untextured
void host_gl3d_set_point_filter(i32 on);      // 0: linear
// Draws `triangle_count` triangles (three vertices each) with one call.
void host_gl3d_draw_triangles(const Gl3dVertex* vertices, i32 triangle_count);

// The depth buffer of this frame from a frame-sized 16-bit image: 0xFFFF is
// far, value / 65535 the depth.
void host_gl3d_load_depth(const u16* depth, i32 width, i32 height);
