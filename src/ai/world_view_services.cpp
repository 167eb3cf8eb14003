#include "ai/world_view_services.h"

// Weak stand-ins until the building-site tests, bridge spans and cancelling
// are built (the owners' definitions take over at link time): nothing fits,
// nothing crosses and nothing is cancelled.

[[gnu::weak]] i32 ai_site_direction_image = 0;

[[gnu::weak]] i32 ai_check_build_site(i32, i32, i32, i32, i32, i32) {
    ai_site_direction_image = 0;
    return 0;
}

[[gnu::weak]] i32 ai_find_water_crossing(i32, i32) {
    ai_site_direction_image = 0;
    return 0;
}

[[gnu::weak]] i32 ai_find_water_crossing_2(i32, i32) { return 0; }

[[gnu::weak]] void ai_cancel_and_refund(i32) {}

