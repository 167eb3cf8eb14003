#pragma once
// Construction sites and composite buildings: a builder puts down a site,
// which counts its progress at a pace set by its side's power and, once
// complete, raises the building's parts from its part list, or for a bridge
// a whole span across the water under it. The behaviours of this group are
// object processes (called once per step with the row; a negative result
// means it freed the row).
#include "host/types.h"

// Construction progress of a site: complete at this value.
constexpr i32 SITE_PROGRESS_DONE = 160;
// Progress past this value completes the site.
constexpr i32 SITE_PROGRESS_LAST = 157;
// A complete site that raised a unit rather than a building drops back to
// this progress and counts one more pace cycle before the next part; as
// counting never rests between SITE_PROGRESS_LAST and SITE_PROGRESS_DONE, a
// site there is one that has completed already.
constexpr i32 SITE_PROGRESS_PAUSED = 159;
// Units raised from this part-list entry on are helicopters.
constexpr i32 SITE_HELICOPTER_ENTRY = 10;
// Pace: progress + 1 every p steps; from this p on nothing progresses.
constexpr i32 SITE_PACE_STALLED = 30;
constexpr i32 SITE_PACE_SLOWEST = 20;
constexpr i32 SITE_PACE_NO_POWER = 10;
// The fast-build value of a definition's OBJECTMASK-free pacing.
constexpr i32 SITE_FAST_BUILD = 128;
// Part-list entries a site raises (0..23); an x offset below this marks an
// entry placed at x + SITE_MARKED_OFFSET.
constexpr i32 SITE_LAST_ENTRY = 23;
constexpr i32 SITE_MARKED_BELOW = -9999;
constexpr i32 SITE_MARKED_OFFSET = 10200;
// Headings of raised parts by the site's quarter turn, and of a silo.
constexpr i32 SITE_SILO_HEADING = 3776;
constexpr i32 SITE_MARKER_HEADING = 3790;
// What a part that also lays an air park puts down beside itself.
constexpr const char* AIR_PARK_MARKER_NAME = "AirParkMarker";
// Between raises the site waits for the part it raised last to appear,
// looking at it every e-th step: e = 95 x used / produced power of the site's
// side, held to SITE_APPEAR_EVERY_MIN..SITE_APPEAR_EVERY_MAX - 1, and
// SITE_APPEAR_EVERY_MAX beyond that, when the side makes or uses no power and
// for sides other than the two armies. Bridge parts are looked at every
// SITE_APPEAR_EVERY_MIN steps.
constexpr i32 SITE_APPEAR_EVERY_MIN = 10;
constexpr i32 SITE_APPEAR_EVERY_MAX = 40;
constexpr i32 SITE_APPEAR_POWER_FACTOR = 95;
// A supply part whose two offsets are both below this stands just outside the
// map edge nearest the site, SITE_OFF_MAP_DISTANCE beyond it.
constexpr i32 SITE_OFF_MAP_BELOW = -4095;
constexpr i32 SITE_OFF_MAP_DISTANCE = 20;
// A shore building makes its units off the corner its orientation faces, this
// far out on each axis (its deploy offset), and they gather further out.
constexpr i32 SITE_SHORE_DEPLOY = 128;
constexpr i32 SITE_SHORE_RALLY = SITE_SHORE_DEPLOY + 64;
// What a raised bridge part sees.
constexpr i32 SITE_BRIDGE_SIGHT = 10;

// Bridges: the two directions a crossing is looked for in, the walk's step
// and the longest span (exclusive) a bridge may have.
constexpr i32 BRIDGE_DIRECTION_A = 300;
constexpr i32 BRIDGE_DIRECTION_B = 1748;
constexpr f32 BRIDGE_WALK_STEP = 32.0f;
constexpr f32 BRIDGE_MAX_SPAN = 1024.0f;
// A span whose segment step is shorter than this is refused.
constexpr f32 BRIDGE_MIN_STEP = 1.0f;

// The span the last crossing search found, completed by the site with the
// segments to lay.
struct BridgeSpan {
    f32 start_x, start_y;  // the end reached walking backward
    f32 end_x, end_y;      // the end reached walking forward
    i32 direction;         // BRIDGE_DIRECTION_A or _B
    f32 length;            // 0 none
    i32 variant;           // 0 for direction A, 4 for B
    i32 second_direction;  // 0 or 1
    i32 start_def, middle_def, end_def;
    f32 step_x, step_y;
};
extern BridgeSpan bridge_span;

i32 ai_state_do_nothing(i32 row);
i32 ai_state_build_building(i32 row);
// A builder whose site is finished waits here until its whole crew is back
// aboard, then does nothing until it is given orders.
i32 ai_state_wait_for_passengers(i32 row);

// The pace p of a site (progress + 1 every p steps): from its side's power,
// 1 for power plants and fast builds, halved for side 2 in a skirmish, and
// held to 1..20 (30 and more: SITE_PACE_STALLED, no progress).
i32 ai_site_pace(i32 row);

// 1 when a bridge span shorter than 1024 crosses the water at (x, y),
// recording it in bridge_span; leaves ai_site_direction_image (1 when the
// span runs in direction 1748, else 0).
i32 ai_find_water_crossing(i32 x, i32 y);
// The same search without recording the span: 1 or 0, and the direction
// picture as above.
i32 ai_find_water_crossing_2(i32 x, i32 y);
// Lays the segments of bridge_span for the site `row`; 1 when laid, 0 when
// the span was refused (no length, or a step under 1 unit).
i32 ai_build_bridge_span(i32 row);
