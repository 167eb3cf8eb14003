/*
 * The recorder hooks itself in through two tables of plain function pointers, batch_device and
 * texture_page_ops, which is why its handlers are static and reach the live object through
 * current(). Constructing one installs both tables and destroying it puts the host's back, so the
 * code under test needs no change in between. The handlers append text to calls in the order they
 * are reached, and tests compare that list.
 */
#pragma once
// A stand-in 3D device for tests: every call the batch flush and the
// texture table make is written down as a line, pages keep their texels,
// and nothing needs a GL context.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "render3d/batch.h"
#include "render3d/textures.h"

struct BatchRecorder {
    std::vector<std::string> calls;
    std::map<u32, std::vector<u16>> pages;      // live pages by handle
    std::map<u32, Gl3dPageFormat> formats;
    std::map<u32, std::pair<i32, i32>> sizes;
    u32 next_page = 1;
    i32 pages_left = 1 << 30;  // creations that still succeed

    // One slot for the whole program, so two recorders must not be alive together. The handlers
    // use it without a null test and need a live recorder.
    static BatchRecorder*& current() {
        static BatchRecorder* r = nullptr;
        return r;
    }

    // Initialised before the constructor body replaces the table, so it still holds the host's
    // operations for the destructor to put back.
    TexturePageOps host_pages = texture_page_ops;

    BatchRecorder() {
        current() = this;
        batch_device = {set_viewport, set_blending, set_depth, set_specular, bind_page, set_point_filter, draw_triangles};
        texture_page_ops = {create_page, update_page, release_page, read_page};
    }
    ~BatchRecorder() {
        r3d_use_host_batch_device();
        texture_page_ops = host_pages;
        current() = nullptr;
    }
    BatchRecorder(const BatchRecorder&) = delete;
    BatchRecorder& operator=(const BatchRecorder&) = delete;

    // The calls that draw or change a state, without the page traffic.
    std::vector<std::string> draw_calls() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("create", 0) != 0 && c.rfind("update", 0) != 0 && c.rfind("release", 0) != 0) out.push_back(c);
        return out;
    }

    static u32 create_page(Gl3dPageFormat format, i32 width, i32 height, const u16* texels) {
        BatchRecorder& r = *current();
        r.calls.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
        // A refused creation is still logged but returns 0, a handle never used for a page because
        // next_page starts at 1. With pages_left at 2, the third call is the first to fail.
        if (r.pages_left <= 0) return 0;
        --r.pages_left;
        const u32 page = r.next_page++;
        r.pages[page].assign(texels, texels + static_cast<size_t>(width) * height);
        r.formats[page] = format;
        r.sizes[page] = {width, height};
        return page;
    }
    static void update_page(u32 page, const u16* texels) {
        BatchRecorder& r = *current();
        r.calls.push_back("update " + std::to_string(page));
        // Just the handle comes in, so the texel count comes from the size kept at creation. at()
        // throws for a handle that create_page never gave out.
        const auto size = r.sizes.at(page);
        r.pages[page].assign(texels, texels + static_cast<size_t>(size.first) * size.second);
    }
    static bool read_page(u32 page, u16* texels) {
        const auto it = current()->pages.find(page);
        if (it == current()->pages.end()) return false;
        std::copy(it->second.begin(), it->second.end(), texels);
        return true;
    }
    static void release_page(u32 page) {
        current()->calls.push_back("release " + std::to_string(page));
        // formats and sizes keep their entries, so pages alone tells which handles are live.
        current()->pages.erase(page);
    }
    static void set_viewport(i32 l, i32 t, i32 r, i32 b) {
        current()->calls.push_back("viewport " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) +
                                   " " + std::to_string(b));
    }
    static void set_blending() { current()->calls.push_back("blend"); }
    static void set_depth(i32 on, Gl3dDepthFunc f) {
        current()->calls.push_back(std::string("depth ") + (on ? "on " : "off ") +
                                   (f == GL3D_DEPTH_LESS ? "LESS" : "LESSEQUAL"));
    }
    static void set_specular(i32 on) { current()->calls.push_back(on ? "specular on" : "specular off"); }
    static void bind_page(u32 page) { current()->calls.push_back("bind " + std::to_string(page)); }
    static void set_point_filter(i32 on) { current()->calls.push_back(on ? "point" : "linear"); }
    static void draw_triangles(const Gl3dVertex*, i32 n) { current()->calls.push_back("draw " + std::to_string(n)); }
};

// Gives back every texture record the test filled (pages through the
// recorder, which must still be current).
inline void forget_test_textures() {
    for (TextureRecord& r : texture_table) {
        // The release has to come before the record is cleared, because the handle is lost with
        // it.
        if (r.page && BatchRecorder::current()) texture_page_ops.release(r.page);
        r = TextureRecord{};
    }
}
