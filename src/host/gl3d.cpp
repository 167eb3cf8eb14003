/*
 * Draws the game's frames with OpenGL 3.3 core in an SDL window. One device record holds the
 * context, the programs, a frame-sized target and the texture pages; nearly every call relies on
 * it and on the GL states the previous call left. The context is opened first, then the frame
 * target. After that each frame runs the same way: the 2D picture is uploaded and fills the
 * target, triangle batches are blended over it with their pages, and the target is copied to the
 * window or read back as 5:5:5 pixels. Changing the frame size rebuilds only the target, while
 * releasing the context ends every page handle.
 */
#include "host/gl3d.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/display.h"
#include "host/gl3d_frame.h"

namespace {

// Frame pixels have their centres on whole numbers, as the game's art and
// its pre-transformed vertices assume; GL puts them half a pixel in.
const char* batch_vertex_source = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec4 specular;
layout(location = 3) in vec2 texel;
uniform vec2 frame_size;
out vec4 v_diffuse;
out vec4 v_specular;
out vec2 v_texel;
void main() {
    vec2 p = (position.xy + 0.5) / frame_size * 2.0 - 1.0;
    gl_Position = vec4(p, position.z * 2.0 - 1.0, 1.0);
    v_diffuse = diffuse;
    v_specular = specular;
    v_texel = texel;
}
)";

// Texel times diffuse plus specular; a see-through texel (alpha 0, or black
// on a page without alpha) leaves the pixel alone.
const char* batch_fragment_source = R"(#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
in vec2 v_texel;
uniform sampler2D page;
uniform int textured;
uniform int key_black;
uniform int specular_on;
out vec4 colour;
void main() {
    vec4 c = v_diffuse;
    if (textured != 0) {
        vec4 t = texture(page, v_texel);
        if (t.a == 0.0 || (key_black != 0 && t.rgb == vec3(0.0))) discard;
        c *= t;
    }
    if (specular_on != 0) c.rgb = min(c.rgb + v_specular.rgb, vec3(1.0));
    colour = c;
}
)";

// One triangle over the whole target; the target's rows are the frame's rows.
const char* full_screen_vertex_source = R"(#version 330 core
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Fetches by whole pixel, with no filtering: the fragment centred on (10.5, 20.5) truncates to
// texel (10, 20). Alpha is forced to 1, whatever the frame's top byte holds.
const char* frame_fragment_source = R"(#version 330 core
uniform sampler2D frame;
out vec4 colour;
void main() { colour = vec4(texelFetch(frame, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }
)";

// The 16-bit marks arrive normalised, so 0 becomes depth 0.0 and 65535 becomes 1.0. No colour is
// output, so colour writes must be masked while this runs.
const char* depth_fragment_source = R"(#version 330 core
uniform sampler2D depth;
void main() { gl_FragDepth = texelFetch(depth, ivec2(gl_FragCoord.xy), 0).r; }
)";

// Size and format are kept because later uploads and read-backs get only a bare texel pointer and
// work out the amount from here.
struct Page {
    GLuint name = 0;
    i32 width = 0, height = 0;
    Gl3dPageFormat format = GL3D_PAGE_1555;
};

// Default values mean "not created", so assigning a fresh Device is a full reset once the GL
// objects are gone.
struct Device {
    // Borrowed from the caller: releasing the device deletes the context but never destroys this
    // window.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint batch_program = 0, frame_program = 0, depth_program = 0;
    // GL ignores a uniform set at location -1, so these defaults do no harm before the programs
    // are linked.
    GLint frame_size_at = -1, textured_at = -1, key_black_at = -1, specular_at = -1;
    // The core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes; empty_array serves the full-screen passes.
    GLuint vertex_array = 0, vertex_buffer = 0, empty_array = 0;
    // A sampler bound to the texture unit overrides the texture's own filters, so switching filter
    // takes one call and leaves the pages alone.
    GLuint point_sampler = 0, linear_sampler = 0;
    // The frame-sized target and what goes into it.
    GLuint target = 0, target_colour = 0, target_depth = 0, frame_texture = 0, depth_texture = 0;
    // Set only once the target is complete, and 0 again after it is closed.
    i32 width = 0, height = 0;
    // Slots are reused, so a handle is good only until its page is released.
    std::vector<Page> pages;  // handle = index + 1; name 0: free
};

Device device;

// Returns 0 when the source does not compile; the failed shader is already deleted by then.
GLuint compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 if either shader fails to compile or the pair fails to link, leaving nothing behind in
// each case.
GLuint link(const char* vertex_source, const char* fragment_source) {
    const GLuint v = compile(GL_VERTEX_SHADER, vertex_source);
    const GLuint f = compile(GL_FRAGMENT_SHADER, fragment_source);
    GLuint p = 0;
    if (v && f) {
        p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(p);
            p = 0;
        }
    }
    // GL only marks an attached shader for deletion, so a linked program keeps working and takes
    // its shaders with it when it goes.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return p;
}

// SDL reads these attributes when it creates a window or context, so this has to come before the
// creation it is meant for.
void ask_for_core_context() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth lives in the frame-sized target, not in the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

// Says only that a context exists; the frame target may still be missing, which
// host_gl3d_device_ready also checks.
bool ready() { return device.context != nullptr; }

// What the device offers: OpenGL 3.3 core always has these.
void fill_report(Gl3dReport* r) {
    *r = {};
    // -1 stands for "unknown" and remains when the driver offers neither of the memory queries
    // below.
    r->free_texture_bytes = -1;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Without a renderer name device_count stays 0, which host_gl3d_report turns into its
    // no-device result.
    if (!renderer) return;
    Gl3dDevice& d = r->devices[0];
    std::snprintf(d.name, sizeof d.name, "%s", renderer);
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    d.hardware.colour_model = 1;
    d.hardware.render_depths = GL3D_BITS_16 | GL3D_BITS_24 | GL3D_BITS_32;
    d.hardware.device_caps = GL3D_CAP_TRANSFORMED_VERTICES;
    d.hardware.source_blend_caps = d.hardware.destination_blend_caps =
        GL3D_BLEND_SOURCE_ALPHA | GL3D_BLEND_INVERSE_SOURCE_ALPHA;
    d.hardware.depth_buffer_depths = GL3D_BITS_16 | GL3D_BITS_24;
    d.hardware.min_texture_width = d.hardware.min_texture_height = 1;
    d.hardware.max_texture_width = d.hardware.max_texture_height = max_size;
    r->device_count = 1;
    // Bits per texel, then the red, green, blue and alpha masks. The three entries are the layouts
    // layout_of can upload: 1555, 4444 and 565.
    r->texture_formats[0] = {GL3D_FORMAT_RGB | GL3D_FORMAT_ALPHA, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    r->texture_formats[1] = {GL3D_FORMAT_RGB | GL3D_FORMAT_ALPHA, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    r->texture_formats[2] = {GL3D_FORMAT_RGB, 16, 0xF800, 0x07E0, 0x001F, 0};
    r->texture_format_count = 3;
    r->depth_formats[0] = {GL3D_FORMAT_DEPTH, 16, 0, 0, 0, 0};
    r->depth_formats[1] = {GL3D_FORMAT_DEPTH, 24, 0, 0, 0, 0};
    r->depth_format_count = 2;
    // Only some drivers say how much memory is free (in KiB).
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kib = 0;
        glGetIntegerv(0x9049, &kib);  // current available video memory
        // Widened before multiplying: 4 GiB is 4194304 KiB, and times 1024 that no longer fits in
        // 32 bits.
        r->free_texture_bytes = static_cast<i64>(kib) * 1024;
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        // This query writes four integers, so the array must have room for all of them though only
        // the first is used.
        GLint kib[4] = {};
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kib);
        r->free_texture_bytes = static_cast<i64>(kib[0]) * 1024;
    }
}

// How GL stores a page (internal), and how the caller's 16-bit texels are laid out (format and
// type).
struct PageLayout {
    GLenum internal, format, type;
};
// BGRA with a _REV type puts alpha in the top bits and blue in the lowest, as in 0xARGB for 4444.
// The 1555 case leaves the switch for the last return, which also catches a value outside the
// enum.
PageLayout layout_of(Gl3dPageFormat f) {
    switch (f) {
    case GL3D_PAGE_4444: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case GL3D_PAGE_565: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case GL3D_PAGE_1555: break;
    }
    return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
}

// Handle 1 is pages[0]. Null comes back for 0, for a handle past the end, for a released slot and
// when no context is open. The pointer must not be kept across host_gl3d_create_page, which may
// move the vector.
Page* page_of(u32 handle) {
    if (!ready() || handle == 0 || handle > device.pages.size()) return nullptr;
    Page& p = device.pages[handle - 1];
    return p.name ? &p : nullptr;
}

// Expects width times height texels, tightly packed. The page is left bound to the active texture
// unit, replacing whatever was bound there.
void upload_page(const Page& p, const u16* texels) {
    const PageLayout l = layout_of(p.format);
    glBindTexture(GL_TEXTURE_2D, p.name);
    if (p.format == GL3D_PAGE_1555) {
        // Our 5:5:5 pixels never set bit 15: every colour but 0 is opaque.
        std::vector<u16> opaque(static_cast<std::size_t>(p.width) * p.height);
        for (std::size_t i = 0; i < opaque.size(); ++i) {
            // Bit 15 is dropped before the test, so 0x8000 counts as 0 and stays see-through,
            // while red 0x7C00 becomes 0xFC00, opaque.
            const u16 c = texels[i] & 0x7FFF;
            opaque[i] = c ? static_cast<u16>(c | 0x8000) : 0;
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.width, p.height, l.format, l.type, opaque.data());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.width, p.height, l.format, l.type, texels);
    }
}

void delete_texture(GLuint* t) {
    if (*t) glDeleteTextures(1, t);
    *t = 0;
}

// The array buffer binding is not part of the vertex array, so it is bound separately;
// host_gl3d_draw_triangles fills whichever buffer is bound here.
void bind_batch_program() {
    glUseProgram(device.batch_program);
    glBindVertexArray(device.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, device.vertex_buffer);
}

// A pass over the whole target with its own program; the batch's program and
// states come back afterwards.
void full_screen_pass(GLuint program) {
    glUseProgram(program);
    glBindVertexArray(device.empty_array);
    // Vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3), enough to cover the whole -1..1
    // square. That order is counter-clockwise, which initial_states culls, so callers turn culling
    // off first.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    bind_batch_program();
}

// Needs the new context to be current. After a failure some programs may already exist;
// host_gl3d_open then releases the whole context and they go with it.
bool make_programs() {
    device.batch_program = link(batch_vertex_source, batch_fragment_source);
    device.frame_program = link(full_screen_vertex_source, frame_fragment_source);
    device.depth_program = link(full_screen_vertex_source, depth_fragment_source);
    if (!device.batch_program || !device.frame_program || !device.depth_program) return false;
    device.frame_size_at = glGetUniformLocation(device.batch_program, "frame_size");
    device.textured_at = glGetUniformLocation(device.batch_program, "textured");
    device.key_black_at = glGetUniformLocation(device.batch_program, "key_black");
    device.specular_at = glGetUniformLocation(device.batch_program, "specular_on");
    // glUniform1i acts on the program in use, so each program is selected before its sampler is
    // pointed at texture unit 0.
    glUseProgram(device.frame_program);
    glUniform1i(glGetUniformLocation(device.frame_program, "frame"), 0);
    glUseProgram(device.depth_program);
    glUniform1i(glGetUniformLocation(device.depth_program, "depth"), 0);
    glUseProgram(device.batch_program);
    glUniform1i(glGetUniformLocation(device.batch_program, "page"), 0);

    glGenVertexArrays(1, &device.empty_array);
    glGenVertexArrays(1, &device.vertex_array);
    glGenBuffers(1, &device.vertex_buffer);
    glBindVertexArray(device.vertex_array);
    // The attribute pointers below record the buffer bound at the time of the call, so it has to
    // be bound before them.
    glBindBuffer(GL_ARRAY_BUFFER, device.vertex_buffer);
    const GLsizei stride = sizeof(Gl3dVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Gl3dVertex, x)));
    // A, R, G, B from the most significant byte: B, G, R, A in memory.
    glEnableVertexAttribArray(1);
    // Normalised, as GL requires for the GL_BGRA order: 0x80FF0000 reaches the shader as full red
    // with alpha 128/255.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Gl3dVertex, diffuse)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Gl3dVertex, specular)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Gl3dVertex, u)));

    glGenSamplers(1, &device.point_sampler);
    glGenSamplers(1, &device.linear_sampler);
    for (GLuint s : {device.point_sampler, device.linear_sampler}) {
        // Neither filter uses mipmaps, as pages have a single level.
        const GLint filter = s == device.point_sampler ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Rows are packed without padding. With GL's default alignment of 4, a page 3 texels wide (6
    // bytes a row) would be read as if each row took 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

// The states every frame starts from: screen-clockwise triangles are not
// drawn, the whole target is open, specular is added, linear sampling.
void initial_states() {
    // Comes first because the uniform calls below go to the program in use.
    bind_batch_program();
    glEnable(GL_CULL_FACE);
    // The target's y grows in the frame's downward direction, so GL sees windings mirrored: (0,0),
    // (10,0), (0,10) is clockwise on the screen but counter-clockwise to GL, and therefore a back
    // face.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1i(device.specular_at, 1);
    glUniform1i(device.textured_at, 0);
    glUniform1i(device.key_black_at, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, device.linear_sampler);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Reserves storage with undefined contents and returns with the texture bound. Nothing is checked
// here: host_gl3d_open_frame asks glGetError once after making all of its textures.
GLuint new_texture(GLenum internal, i32 w, i32 h, GLenum format, GLenum type) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With only level 0 present, this keeps the texture complete whatever filter is used on it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, type, nullptr);
    return t;
}

}  // namespace

// --- The context and the frame target. ---

bool host_gl3d_open(SDL_Window* window) {
    if (!window) return false;
    // Opening the same window again only makes its context current; pages and target are kept.
    if (device.context && device.window == window) return SDL_GL_MakeCurrent(window, device.context) == 0;
    // Any other window starts from nothing, so handles from the earlier context are no longer
    // valid.
    host_gl3d_release();
    ask_for_core_context();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return false;
    // Stored before the check below because host_gl3d_release finds the context to delete through
    // the device.
    device.window = window;
    device.context = context;
    // epoxy counts versions as major times ten plus minor, so 33 is OpenGL 3.3.
    if (epoxy_gl_version() < 33 || !make_programs()) {
        host_gl3d_release();
        return false;
    }
    // Presents wait for the vertical blank where the device can: many of the
    // game's counters count frames, so frames must not come faster than the
    // screen shows them.
    SDL_GL_SetSwapInterval(1);
    initial_states();
    return true;
}

bool host_gl3d_open_frame(i32 width, i32 height) {
    if (!ready() || width <= 0 || height <= 0) return false;
    // The old target goes first, so this call also serves to change the frame size; pages and
    // programs survive it.
    host_gl3d_close_frame();
    device.frame_texture = new_texture(GL_RGBA8, width, height, GL_BGRA, GL_UNSIGNED_BYTE);
    device.depth_texture = new_texture(GL_R16, width, height, GL_RED, GL_UNSIGNED_SHORT);
    device.target_colour = new_texture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
    glGenRenderbuffers(1, &device.target_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, device.target_depth);
    // 24 bits, though the game's depth marks are 16: stored in 16 bits the
    // cursor's 0.00001 rounds to the HUD's 1/65535 and the HUD hides it.
    // Marks loaded from the 2D depth image keep their order exactly.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &device.target);
    glBindFramebuffer(GL_FRAMEBUFFER, device.target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, device.target_colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, device.target_depth);
    // The new framebuffer must have both attachments in place before this check means anything.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // new_texture left the target's own colour texture bound, and sampling a texture while drawing
    // into it gives undefined results.
    glBindTexture(GL_TEXTURE_2D, 0);
    // The error check also covers the texture and renderbuffer allocations above, such as running
    // out of memory.
    if (!complete || glGetError() != GL_NO_ERROR) {
        host_gl3d_close_frame();
        return false;
    }
    device.width = width;
    device.height = height;
    glViewport(0, 0, width, height);
    bind_batch_program();
    // The vertex shader scales by this: on a 640-wide frame x = 0 maps to 0.5 / 640 * 2 - 1, the
    // centre of the first pixel.
    glUniform2f(device.frame_size_at, static_cast<f32>(width), static_cast<f32>(height));
    // A black picture until the first frame.
    glClearColor(0, 0, 0, 1);
    // The farthest depth; it remains the clear value for the depth clear in
    // host_gl3d_upload_frame.
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

// Also cleans up a half-built target, since each object is deleted only if it was made. Calling it
// with no target open is harmless.
void host_gl3d_close_frame() {
    if (!ready()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (device.target) glDeleteFramebuffers(1, &device.target);
    if (device.target_depth) glDeleteRenderbuffers(1, &device.target_depth);
    device.target = device.target_depth = 0;
    delete_texture(&device.target_colour);
    delete_texture(&device.frame_texture);
    delete_texture(&device.depth_texture);
    device.width = device.height = 0;
}

void host_gl3d_release() {
    if (device.context) {
        // GL deletes objects in the current context, so ours must be current before anything is
        // deleted.
        SDL_GL_MakeCurrent(device.window, device.context);
        host_gl3d_close_frame();
        for (Page& p : device.pages)
            if (p.name) glDeleteTextures(1, &p.name);
        SDL_GL_MakeCurrent(device.window, nullptr);
        // Programs, arrays, the vertex buffer and the samplers are not deleted singly; they go
        // with the context.
        SDL_GL_DeleteContext(device.context);
    }
    // From here ready() is false and page_of turns down every old handle.
    device = Device{};
}

bool host_gl3d_device_ready() { return ready() && device.target != 0; }

// Begins a frame: expects device.width times device.height pixels, top row first, and replaces all
// that the target held. Batches come after it, since it also resets the run states.
bool host_gl3d_upload_frame(const u32* frame) {
    if (!host_gl3d_device_ready() || !frame) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, device.target);
    glViewport(0, 0, device.width, device.height);
    // Nothing of the last frame's depth may stay behind, batch or no batch.
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys both the scissor box and the depth mask, so each is opened before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, device.frame_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, device.width, device.height, GL_BGRA, GL_UNSIGNED_BYTE, frame);
    glDisable(GL_BLEND);
    // With the depth test off GL writes no depth either, so the picture leaves the cleared depth
    // as it is.
    glDisable(GL_DEPTH_TEST);
    // The full-screen triangle would otherwise be culled as a back face.
    glDisable(GL_CULL_FACE);
    full_screen_pass(device.frame_program);
    initial_states();
    return glGetError() == GL_NO_ERROR;
}

bool host_gl3d_show(const HostRect& dest, bool smooth) {
    if (!host_gl3d_device_ready()) return false;
    i32 ow = 0, oh = 0;
    // GL measures from the window's bottom: in a window 600 high, a dest at y 50 with height 500
    // runs from 550 down to 50, which also turns the picture upright.
    host_gl3d_output_size(&ow, &oh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device.target);
    // The batch's clip would otherwise limit both the clear and the copy to the window.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The target's first row is the frame's top row; the window's is its bottom.
    glBlitFramebuffer(0, 0, device.width, device.height, dest.x, oh - dest.y, dest.x + dest.w, oh - dest.y - dest.h,
                      GL_COLOR_BUFFER_BIT, smooth ? GL_LINEAR : GL_NEAREST);
    // Drawing after a show goes to the target again, not to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, device.target);
    // Read before the swap, so the result speaks for the copy only; the swap happens either way.
    const bool ok = glGetError() == GL_NO_ERROR;
    SDL_GL_SwapWindow(device.window);
    return ok;
}

// Needs room for width times height pixels. Rows come out top first without a flip, because the
// target's first row is the frame's top row.
bool host_gl3d_read_back(u16* pixels) {
    if (!host_gl3d_device_ready() || !pixels) return false;
    std::vector<u32> argb(static_cast<std::size_t>(device.width) * device.height);
    glBindFramebuffer(GL_FRAMEBUFFER, device.target);
    glReadPixels(0, 0, device.width, device.height, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    if (glGetError() != GL_NO_ERROR) return false;
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const u32 c = argb[i];
        // Keeps the top five bits of each colour and leaves bit 15 clear: 0xFFFF8000 gives red 31,
        // green 16, blue 0, which is 0x7E00.
        pixels[i] = static_cast<u16>((((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31));
    }
    return true;
}

void host_gl3d_output_size(i32* width, i32* height) {
    *width = *height = 0;
    // Drawable pixels, which can outnumber the window's own units on a high-density screen.
    if (device.window) SDL_GL_GetDrawableSize(device.window, width, height);
}

Gl3dReportResult host_gl3d_report(Gl3dReport* report) {
    *report = {};
    report->free_texture_bytes = -1;
    if (ready()) {
        fill_report(report);
        return report->device_count ? GL3D_REPORT_OK : GL3D_REPORT_NO_DEVICE;
    }
    // A small hidden window of its own, gone again before this returns.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return GL3D_REPORT_NO_WINDOW;
    ask_for_core_context();
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    Gl3dReportResult result = GL3D_REPORT_NO_WINDOW;
    if (w) {
        SDL_GLContext c = SDL_GL_CreateContext(w);
        // The result names the stage reached so far; a context older than 3.3 therefore also
        // reports as no context.
        result = GL3D_REPORT_NO_CONTEXT;
        if (c) {
            if (epoxy_gl_version() >= 33) {
                fill_report(report);
                result = report->device_count ? GL3D_REPORT_OK : GL3D_REPORT_NO_DEVICE;
            }
            SDL_GL_MakeCurrent(w, nullptr);
            SDL_GL_DeleteContext(c);
        }
        SDL_DestroyWindow(w);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // A failed probe hands back a default report rather than a partly filled one.
    if (result != GL3D_REPORT_OK) *report = {};
    return result;
}

// --- Pages. ---

u32 host_gl3d_create_page(Gl3dPageFormat format, i32 width, i32 height, const u16* texels) {
    if (!ready() || width <= 0 || height <= 0 || !texels) return 0;
    const PageLayout l = layout_of(format);
    Page p{};
    p.width = width;
    p.height = height;
    p.format = format;
    glGenTextures(1, &p.name);
    glBindTexture(GL_TEXTURE_2D, p.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Storage is made without texels first, so a size the device refuses is caught before any
    // texel is read.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(l.internal), width, height, 0, l.format, l.type, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &p.name);
        return 0;
    }
    upload_page(p, texels);
    // The first released slot is taken before the list grows: with handles 1 to 3 in use,
    // releasing 2 makes the next page 2 again.
    auto free_slot = std::find_if(device.pages.begin(), device.pages.end(), [](const Page& q) { return !q.name; });
    std::size_t index;
    if (free_slot != device.pages.end()) {
        index = static_cast<std::size_t>(free_slot - device.pages.begin());
        *free_slot = p;
    } else {
        index = device.pages.size();
        device.pages.push_back(p);
    }
    // Shifted by one so that 0 can mean failure, and "no page" in host_gl3d_bind_page.
    return static_cast<u32>(index + 1);
}

void host_gl3d_update_page(u32 page, const u16* texels) {
    // The new texels must match the size and format the page was created with; an unknown handle
    // or null texels changes nothing.
    if (Page* p = page_of(page); p && texels) upload_page(*p, texels);
}

// The slot is emptied rather than erased, so the handles of the pages behind it keep their
// meaning.
void host_gl3d_release_page(u32 page) {
    if (Page* p = page_of(page)) {
        glDeleteTextures(1, &p->name);
        *p = Page{};
    }
}

bool host_gl3d_read_page(u32 page, u16* texels) {
    Page* p = page_of(page);
    if (!p || !texels) return false;
    const PageLayout l = layout_of(p->format);
    glBindTexture(GL_TEXTURE_2D, p->name);
    glGetTexImage(GL_TEXTURE_2D, 0, l.format, l.type, texels);
    if (glGetError() != GL_NO_ERROR) return false;
    // Takes off the opaque bit upload_page added, so 0xFC00 comes back as 0x7C00. The other
    // formats are returned with all their bits.
    if (p->format == GL3D_PAGE_1555)
        std::for_each(texels, texels + static_cast<std::size_t>(p->width) * p->height,
                      [](u16& t) { t &= 0x7FFF; });
    return true;
}

// --- Run states and drawing. ---

void host_gl3d_set_viewport(i32 left, i32 top, i32 right, i32 bottom) {
    if (!ready()) return;
    glEnable(GL_SCISSOR_TEST);
    // Only clips; vertices are not moved or scaled. Right and bottom are exclusive, and no flip is
    // needed as rows run the frame's way. GL rejects negative sizes, so left 100 with right 80
    // becomes an empty box.
    glScissor(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

void host_gl3d_set_blending() {
    if (!ready()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Turning the test off also stops depth writes, and func is then ignored. Any func other than
// less-or-equal means strictly less.
void host_gl3d_set_depth(i32 test_on, Gl3dDepthFunc func) {
    if (!ready()) return;
    if (test_on) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(func == GL3D_DEPTH_LESS_EQUAL ? GL_LEQUAL : GL_LESS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void host_gl3d_set_specular(i32 on) {
    if (ready()) glUniform1i(device.specular_at, on ? 1 : 0);
}

// Handle 0 or a released page switches to plain diffuse colour. Black is keyed out only on 565
// pages, which have no alpha; 1555 pages got theirs in upload_page.
void host_gl3d_bind_page(u32 page) {
    if (!ready()) return;
    const Page* p = page_of(page);
    glBindTexture(GL_TEXTURE_2D, p ? p->name : 0);
    glUniform1i(device.textured_at, p ? 1 : 0);
    glUniform1i(device.key_black_at, p && p->format == GL3D_PAGE_565 ? 1 : 0);
}

// Holds across page changes until host_gl3d_upload_frame brings linear sampling back.
void host_gl3d_set_point_filter(i32 on) {
    if (ready()) glBindSampler(0, on ? device.point_sampler : device.linear_sampler);
}

// Takes three vertices per triangle, without indices, and draws with whatever page, clip and
// states were set last.
void host_gl3d_draw_triangles(const Gl3dVertex* vertices, i32 triangle_count) {
    if (!ready() || !vertices || triangle_count <= 0) return;
    const auto bytes = static_cast<GLsizeiptr>(sizeof(Gl3dVertex)) * 3 * triangle_count;
    // Replaces the buffer's whole storage, so GL need not wait for an earlier batch that still
    // reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 3 * triangle_count);
}

// Blocks until GL has carried out everything issued so far.
void host_gl3d_finish() {
    if (ready()) glFinish();
}

// Replaces the target's depth with the 2D image's marks, so later batches are tested against them.
// An image of any other size than the frame is ignored.
void host_gl3d_load_depth(const u16* depth, i32 width, i32 height) {
    if (!host_gl3d_device_ready() || !depth || width != device.width || height != device.height) return;
    // Only depth is written, over the whole frame whatever the clip; every
    // state the batch set comes back afterwards.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST), test = glIsEnabled(GL_DEPTH_TEST),
              cull = glIsEnabled(GL_CULL_FACE);
    GLint func = GL_LESS, sampler = 0, page = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &page);
    glBindTexture(GL_TEXTURE_2D, device.depth_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_SHORT, depth);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    // GL writes depth only while the test is enabled, so it is turned on with a function that
    // always passes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Takes the batch's sampler off so that the depth texture's own nearest filters apply.
    glBindSampler(0, 0);
    full_screen_pass(device.depth_program);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(static_cast<GLenum>(func));
    // Only states that were off need turning off again, and the two below only need turning on if
    // they were on.
    if (!test) glDisable(GL_DEPTH_TEST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    glBindSampler(0, static_cast<GLuint>(sampler));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(page));
}
