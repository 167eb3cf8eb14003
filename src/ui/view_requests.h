#pragma once
// One-frame requests that panels and scripts leave for the world drawing,
// which shows them and clears them: the deploy marker, the placement preview
// with its candidate points, and the two pointer arrows; and the editors'
// selected object, which blinks.
#include "host/types.h"

struct DeployMarkerRequest {
    i32 flag;
    i32 x, y;  // world point
};
extern DeployMarkerRequest deploy_marker_request;

// Placement preview states: 0 none, 1 blocked, 2..4 allowed (2 the site
// itself, 3 at a required building standing there, 4 at a producer).
constexpr i32 PREVIEW_NONE = 0;
constexpr i32 PREVIEW_BLOCKED = 1;
constexpr i32 PREVIEW_ACCEPTED = 2;
constexpr i32 PREVIEW_AT_BUILDING = 3;
constexpr i32 PREVIEW_PRODUCE = 4;
constexpr i32 PREVIEW_ALLOWED_LAST = 4;
constexpr i32 PREVIEW_CANDIDATES_MAX = 32;
struct PlacementPreview {
    i32 state;
    i32 def;  // definition being placed; 0 = an area target
    i32 x, y;
    i32 radius;  // world units, for an area target
    i32 candidate_count;
    i32 candidates[PREVIEW_CANDIDATES_MAX][2];  // world points
};
extern PlacementPreview placement_preview;

// [0] from the carried-units panel (or the scripts' mode word), [1] from the
// target panel. The mission loop clears both rows every frame.
struct PointerArrow {
    i32 row_plus_one;  // 0 none
    i32 x, y;          // world point
};
extern PointerArrow pointer_arrow[2];
// The scripts' switch for the first arrow: 0 off, 1 on.
extern i32 pointer_arrow_script_mode;

// Row + 1 of the object an editor has selected; 0 in play.
extern i32 editor_selected_row;
