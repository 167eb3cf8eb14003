#include "ai/supply.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_land_supply(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_air_supply(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_travel_to_supply(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_sea_supply(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_large_air_supply(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_supply_station(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_supply_source(i32 row) {
    (void)row;
    return 1;
}
