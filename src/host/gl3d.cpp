#include "host/gl3d.h"

// stand-in: no 3D device exists yet, so nothing is ever made or drawn.
u32 host_gl3d_create_page(Gl3dPageFormat, i32, i32, const u16*) { return 0; }
// stand-in: there are no pages.
void host_gl3d_update_page(u32, const u16*) {}
// stand-in: there are no pages.
void host_gl3d_release_page(u32) {}
// stand-in: nothing is drawn.
void host_gl3d_set_viewport(i32, i32, i32, i32) {}
// stand-in: nothing is drawn.
void host_gl3d_set_blending() {}
// stand-in: nothing is drawn.
void host_gl3d_set_depth(i32, Gl3dDepthFunc) {}
// stand-in: nothing is drawn.
void host_gl3d_set_specular(i32) {}
// stand-in: nothing is drawn.
void host_gl3d_bind_page(u32) {}
// stand-in: nothing is drawn.
void host_gl3d_set_point_filter(i32) {}
// stand-in: nothing is drawn.
void host_gl3d_draw_triangles(const Gl3dVertex*, i32) {}
// stand-in: there is no depth buffer.
void host_gl3d_load_depth(const u16*, i32, i32) {}
