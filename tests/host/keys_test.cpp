/*
 * Checks the translation from SDL scancodes to virtual-key numbers, and the up or down state kept
 * for each key. The state tests feed presses and releases to host_key_set, mark the end of a
 * message batch with host_keys_settle and read with host_key_down. That state is shared by the
 * whole program, so they start from a reset and leave none of their keys down.
 */
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include "host/keys.h"

namespace keys_test_cpp {

namespace {

// The numbers are stored in settings files and named in scripts: a change
// here breaks both.
TEST(Keys, ScancodeTable) {
    // Left and right Shift, Ctrl and Alt share one number, as do the two Enter keys, so a number
    // does not lead back to a single scancode. The last two rows expect 0, the answer for a key
    // without a number.
    const struct {
        SDL_Scancode sc;
        u32 vk;
    } rows[] = {
        {SDL_SCANCODE_A, 65},        {SDL_SCANCODE_Z, 90},         {SDL_SCANCODE_0, 48},
        {SDL_SCANCODE_1, 49},        {SDL_SCANCODE_9, 57},         {SDL_SCANCODE_F1, 112},
        {SDL_SCANCODE_F12, 123},     {SDL_SCANCODE_LEFT, 37},      {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_RIGHT, 39},    {SDL_SCANCODE_DOWN, 40},      {SDL_SCANCODE_INSERT, 45},
        {SDL_SCANCODE_DELETE, 46},   {SDL_SCANCODE_HOME, 36},      {SDL_SCANCODE_END, 35},
        {SDL_SCANCODE_PAGEUP, 33},   {SDL_SCANCODE_PAGEDOWN, 34},  {SDL_SCANCODE_LSHIFT, 16},
        {SDL_SCANCODE_RSHIFT, 16},   {SDL_SCANCODE_LCTRL, 17},     {SDL_SCANCODE_RCTRL, 17},
        {SDL_SCANCODE_LALT, 18},     {SDL_SCANCODE_RALT, 18},      {SDL_SCANCODE_TAB, 9},
        {SDL_SCANCODE_RETURN, 13},   {SDL_SCANCODE_KP_ENTER, 13},  {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_SPACE, 32},    {SDL_SCANCODE_BACKSPACE, 8},  {SDL_SCANCODE_KP_0, 96},
        {SDL_SCANCODE_KP_9, 105},    {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107},
        {SDL_SCANCODE_KP_MINUS, 109}, {SDL_SCANCODE_KP_PERIOD, 110}, {SDL_SCANCODE_KP_DIVIDE, 111},
        {SDL_SCANCODE_SEMICOLON, 186}, {SDL_SCANCODE_EQUALS, 187}, {SDL_SCANCODE_COMMA, 188},
        {SDL_SCANCODE_MINUS, 189},   {SDL_SCANCODE_PERIOD, 190},   {SDL_SCANCODE_SLASH, 191},
        {SDL_SCANCODE_GRAVE, 192},   {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_BACKSLASH, 220},
        {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
        {SDL_SCANCODE_F13, 0},       {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(host_vk_from_scancode(r.sc), r.vk) << "scancode " << r.sc;
}

TEST(Keys, EveryLetterDigitAndFunctionKey) {
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(host_vk_from_scancode(SDL_SCANCODE_A + i), static_cast<u32>('A' + i));
    // SDL places 0 after 9, so this loop and the keypad one run from 1 to 9 and leave the zeros to
    // the table above.
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(host_vk_from_scancode(SDL_SCANCODE_1 + i - 1), static_cast<u32>('0' + i));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(host_vk_from_scancode(SDL_SCANCODE_F1 + i), 0x70u + i);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(host_vk_from_scancode(SDL_SCANCODE_KP_1 + i - 1), 0x60u + i);
}

// A key struck and let go within one batch of messages is seen down by the
// reads that follow, up to the next batch; one nobody reads is let go after
// two batches. A held key and the mouse buttons are as they are.
TEST(Keys, ATapBetweenTwoReadsIsSeenOnce) {
    host_keys_reset();
    host_key_set(VK_RETURN, true);
    host_key_set(VK_RETURN, false);
    EXPECT_TRUE(host_key_down(VK_RETURN));
    EXPECT_TRUE(host_key_down(VK_RETURN)) << "every read before the next batch";
    // The tap has been read, so one settle is enough to end it.
    host_keys_settle();
    EXPECT_FALSE(host_key_down(VK_RETURN));

    host_key_set('Y', true);
    host_key_set('Y', false);
    // Unread, the tap outlasts the first settle; once read, it ends with the second.
    host_keys_settle();
    EXPECT_TRUE(host_key_down('Y')) << "not read yet";
    host_keys_settle();
    EXPECT_FALSE(host_key_down('Y'));

    host_key_set('N', true);
    host_key_set('N', false);
    host_keys_settle();
    host_keys_settle();
    EXPECT_FALSE(host_key_down('N')) << "nobody read it: it does not come back later";

    // Read while still held, so the release shows at once instead of waiting for a settle.
    host_key_set(VK_ESCAPE, true);
    EXPECT_TRUE(host_key_down(VK_ESCAPE));
    host_key_set(VK_ESCAPE, false);
    EXPECT_FALSE(host_key_down(VK_ESCAPE)) << "a press that was seen ends with its release";

    // The tap is reported for the left key but read through the generic code, which has to show it
    // too.
    host_key_set(VK_LSHIFT, true);
    host_key_set(VK_LSHIFT, false);
    EXPECT_TRUE(host_key_down(VK_SHIFT)) << "a tapped Shift";
    host_keys_settle();
    EXPECT_FALSE(host_key_down(VK_SHIFT));

    // Mouse buttons get no such delay: the release counts even though nobody read the press.
    host_key_set(VK_LBUTTON, true);
    host_key_set(VK_LBUTTON, false);
    EXPECT_FALSE(host_key_down(VK_LBUTTON));
    host_keys_reset();
}

TEST(Keys, GenericModifierFollowsBothSides) {
    host_keys_reset();
    host_key_set(VK_LCONTROL, true);
    host_key_set(VK_RCONTROL, true);
    // The right key is still held, so one flag cleared by either release would fail here.
    host_key_set(VK_LCONTROL, false);
    EXPECT_TRUE(host_key_down(VK_CONTROL));
    host_key_set(VK_RCONTROL, false);
    EXPECT_FALSE(host_key_down(VK_CONTROL));
    host_key_set(VK_LMENU, true);
    EXPECT_TRUE(host_key_down(VK_MENU));
    EXPECT_FALSE(host_key_down(VK_SHIFT));
    // A number beyond the 256 virtual keys reads as not pressed.
    EXPECT_FALSE(host_key_down(999));
    // Left Alt is still down, so the reset itself has to let it go.
    host_keys_reset();
    EXPECT_FALSE(host_key_down(VK_MENU));
}

}  // namespace

}  // namespace keys_test_cpp
