#pragma once
// The credits roll: the lines of "data\credits.txt" scroll up over a
// background with music, and a white flash ends it.
#include <cstdio>

#include "host/types.h"

void shell_run_credits();

// --- The credits file --------------------------------------------------------------
// Text lines, each shown as it is, except:
//   FONTSET slot red green blue   the font and colour scale of the lines that follow
//   SOUNDLINE n                   the next line plays taunt sound n when it is drawn
//   BLANKLINE                     an empty line

constexpr i32 CREDITS_SLOTS = 17;
constexpr i32 CREDITS_TEXT_SIZE = 64;  // 63 characters; longer lines are cut

struct CreditsStyle {
    i32 font;
    i32 red, green, blue;
};

struct CreditsSlot {
    i32 y;
    CreditsStyle style;
    i32 sound;  // 0 none
    char text[CREDITS_TEXT_SIZE];
};

// Reads the next shown line into the slot, with the style the FONTSET lines
// read so far give it. 0 at the end of the file (the slot's text is then
// empty).
i32 shell_read_credits_line(FILE* file, CreditsStyle* style, CreditsSlot* slot);
