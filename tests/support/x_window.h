#pragma once
// Pictures of X windows read straight from the X server, as the end-to-end
// tests take them many times a second: one connection for the whole run of
// a test instead of a screenshot program started for every picture. Xlib's
// own names stay inside x_window.cpp.
#include <string>
#include <utility>
#include <vector>

class XWindowReader {
public:
    // Connects to the display on first use; close before its server goes.
    explicit XWindowReader(std::string display) : display_(std::move(display)) {}
    ~XWindowReader() { close(); }
    XWindowReader(const XWindowReader&) = delete;
    XWindowReader& operator=(const XWindowReader&) = delete;

    // The window (its id, as xdotool prints it) as 8-bit RGB rows from the
    // top, w x h. False when there is no such window, it is not mapped, or
    // the server cannot be reached; then the picture is left alone.
    bool read(const std::string& window, int* w, int* h, std::vector<unsigned char>* rgb);
    void close();

    // For the test of the reader itself: a window of its own showing the
    // given RGB rows (w x h) at (x, y) of the screen, mapped and drawn
    // before this returns; its id as xdotool prints it, or "" on failure.
    std::string show(int x, int y, int w, int h, const std::vector<unsigned char>& rgb);

private:
    bool open();
    std::string display_;
    void* connection_ = nullptr;
};
