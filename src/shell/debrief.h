#pragma once
// The debrief after a mission: the score, a missile-and-explosion animation,
// the scrollable statistics page with the picture of the battlefield, the
// buttons that lead on, and the campaign record kept in the settings.
#include "host/types.h"
#include "media/image.h"

// result: 1 won, 0 lost, 2 stood down. Leaves shell_request at 1 (continue
// or replay) or 2 (main menu), keeps the campaign record and writes the
// settings file.
enum : i32 { DEBRIEF_RESULT_LOST = 0, DEBRIEF_RESULT_WON = 1, DEBRIEF_RESULT_STOOD_DOWN = 2 };
void shell_run_debrief(i32 result);

// The statistics page: drawn once into an image of its own and shown
// through the window at (400, 150), 350 x 300, scrolled by the wheel and
// the arrows. position is the page's top row on screen.
constexpr i32 DEBRIEF_PAGE_WIDTH = 350;
constexpr i32 DEBRIEF_PAGE_HEIGHT = 1040;
constexpr i32 DEBRIEF_WINDOW_X = 400;
constexpr i32 DEBRIEF_WINDOW_Y = 150;
constexpr i32 DEBRIEF_WINDOW_WIDTH = 350;
constexpr i32 DEBRIEF_WINDOW_HEIGHT = 300;
struct DebriefPage {
    Image image;
    i32 content_height;
    i32 position;
};
extern DebriefPage debrief_page;
// 1 while the screen runs.
extern i32 debrief_showing;
// The score of the screen now showing (or shown last): 0..100.
extern i32 debrief_score;

// The score of the counts in mission_statistics: the share of the friendly
// assets built that were not lost, 100 when nothing was built, held to 0..100.
i32 shell_debrief_score();

// Renders the page: headers, labels and counts of this machine and, in a
// network game, of every player whose statistics have arrived, then the
// mission's picture.
void shell_build_statistics_page();

// Steps a sprite animation on the debrief's 33 ms clock: 0 while it runs;
// its frame count once it has just passed its last frame (the frame word is
// then back at 0). A sprite without frames ends at its first step.
i32 shell_step_sprite_animation(Image* sprite, i32* frame);

// Frees the page image and every picture and sprite of the debrief.
void shell_free_debrief_art();

// What the debrief runs for the credits (tests put their own in).
extern void (*debrief_credits_runner)();
