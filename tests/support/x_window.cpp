/*
 * Reads an X window's pixels into packed RGB bytes, and can put up a window showing given pixels.
 * Both paths call open(), which connects once and keeps the connection until close(). Xlib reports
 * a failed request through a callback, so read() notes the error count, sends a request, waits
 * with XSync and compares. The picture is then unpacked by the channel masks the image carries,
 * whatever their width.
 */
#include "support/x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {

// An X error (a window that went away, one not mapped) must fail the read,
// not end the test program as Xlib's own handler does. The tests are single
// threaded, and each request that can fail is followed by XSync.
int x_errors = 0;
// The count only grows, so a caller compares it with a value taken earlier instead of resetting
// it.
int count_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

// The bits of a channel mask: where they start and how many there are.
void mask_bits(unsigned long mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    // Without this the first loop would never end; the 0 bits left here make read() refuse the
    // window.
    if (mask == 0) return;
    while (!(mask & 1ul)) {
        mask >>= 1;
        ++*shift;
    }
    // For 0xf800 the first loop has stepped 11 times, and this one counts 5 bits.
    while (mask & 1ul) {
        mask >>= 1;
        ++*bits;
    }
}

// A channel of `bits` bits widened to 8 the way a screenshot program writes
// it at depth 8: exact for the 8-bit channels of a 24-bit screen.
unsigned char channel(unsigned long pixel, int shift, int bits) {
    const unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
    if (bits == 8) return static_cast<unsigned char>(v);
    // Half of top is added to round to nearest: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132, and
    // 31 becomes 255.
    const unsigned long top = (1ul << bits) - 1;
    return static_cast<unsigned char>(top == 0 ? 0 : (v * 255 + top / 2) / top);
}

Window window_id(const std::string& text) {
    char* end = nullptr;
    // Base 0 takes decimal as well as 0x-prefixed hex; text with no number gives 0, which read()
    // rejects.
    const unsigned long id = std::strtoul(text.c_str(), &end, 0);
    return end == text.c_str() ? 0 : static_cast<Window>(id);
}

}  // namespace

bool XWindowReader::open() {
    if (connection_) return true;
    if (display_.empty()) return false;
    XSetErrorHandler(count_error);
    connection_ = XOpenDisplay(display_.c_str());
    return connection_ != nullptr;
}

void XWindowReader::close() {
    if (connection_) XCloseDisplay(static_cast<Display*>(connection_));
    // Cleared so that a second close, such as the destructor's, does nothing and a later open()
    // connects again.
    connection_ = nullptr;
}

bool XWindowReader::read(const std::string& window, int* w, int* h, std::vector<unsigned char>* rgb) {
    const Window id = window_id(window);
    if (id == 0 || !open()) return false;
    Display* d = static_cast<Display*>(connection_);
    const int errors = x_errors;
    XWindowAttributes a{};
    const Status got = XGetWindowAttributes(d, id, &a);
    XSync(d, False);
    // XGetImage fails on a window that is not viewable, so that is ruled out first.
    if (!got || x_errors != errors || a.map_state != IsViewable || a.width <= 0 || a.height <= 0) return false;
    XImage* image = XGetImage(d, id, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                              ZPixmap);
    XSync(d, False);
    if (!image) return false;
    // The window can go away between the two requests, so the count is compared again.
    if (x_errors != errors) {
        XDestroyImage(image);
        return false;
    }
    int rs, rb, gs, gb, bs, bb;
    mask_bits(image->red_mask, &rs, &rb);
    mask_bits(image->green_mask, &gs, &gb);
    mask_bits(image->blue_mask, &bs, &bb);
    if (rb == 0 || gb == 0 || bb == 0) {  // not a true-colour window
        XDestroyImage(image);
        return false;
    }
    *w = a.width;
    *h = a.height;
    // Every failure has returned before the outputs are touched. Rows are packed without padding:
    // 10 x 4 pixels take 120 bytes.
    rgb->resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3);
    unsigned char* out = rgb->data();
    // This common layout is assembled from bytes directly, sparing a call per pixel; XGetPixel
    // handles the others.
    const bool plain32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < a.height; ++y) {
        // Rows are stepped by bytes_per_line, since they may be padded beyond the pixels.
        const unsigned char* row = reinterpret_cast<const unsigned char*>(image->data) +
                                   static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
        for (int x = 0; x < a.width; ++x, out += 3) {
            const unsigned long p =
                plain32 ? static_cast<unsigned long>(row[4 * x]) | static_cast<unsigned long>(row[4 * x + 1]) << 8 |
                              static_cast<unsigned long>(row[4 * x + 2]) << 16 |
                              static_cast<unsigned long>(row[4 * x + 3]) << 24
                        : XGetPixel(image, x, y);
            out[0] = channel(p, rs, rb);
            out[1] = channel(p, gs, gb);
            out[2] = channel(p, bs, bb);
        }
    }
    XDestroyImage(image);
    return true;
}

std::string XWindowReader::show(int x, int y, int w, int h, const std::vector<unsigned char>& rgb) {
    if (w <= 0 || h <= 0 || rgb.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 3 || !open()) return "";
    Display* d = static_cast<Display*>(connection_);
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    // The pixels below are packed as 0xRRGGBB, which is right only for these masks.
    if (depth != 24 || visual->red_mask != 0xff0000ul || visual->green_mask != 0xff00ul || visual->blue_mask != 0xfful)
        return "";
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or framing the window.
    attributes.override_redirect = True;  // where it is put, whatever else is about
    attributes.background_pixel = BlackPixel(d, screen);
    const Window id = XCreateWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                    depth, InputOutput, visual, CWOverrideRedirect | CWBackPixel, &attributes);
    // Selected before mapping, or the Expose awaited below could be missed and the wait never end.
    XSelectInput(d, id, ExposureMask);
    XMapRaised(d, id);
    XEvent event;
    // Anything drawn before the window is visible would be lost.
    do XWindowEvent(d, id, ExposureMask, &event);
    while (event.type != Expose);
    // The picture as the server's own pixels, through Xlib's own packing.
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
    XImage* image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, data, static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const unsigned char* p = &rgb[(static_cast<size_t>(row) * static_cast<size_t>(w) + col) * 3];
            XPutPixel(image, col, row,
                      static_cast<unsigned long>(p[0]) << 16 | static_cast<unsigned long>(p[1]) << 8 | p[2]);
        }
    const GC gc = XCreateGC(d, id, 0, nullptr);
    XPutImage(d, id, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(d, gc);
    XDestroyImage(image);  // frees data too
    // Waits until the server has handled the drawing, so a read straight afterwards finds the
    // picture.
    XSync(d, False);
    return std::to_string(id);
}
