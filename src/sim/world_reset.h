#pragma once
// One reset for everything a mission puts into the game's tables: objects,
// placements and lodgements, definitions and models, the terrain store and
// the map's remaps, fog, paths and waypoints, command lists and queued
// orders, orders in flight, deliveries and pad claims, triggers, the message
// popup, packages, the selection, the alert banner and lights. The mission
// teardown calls it before the front end loads the next mission, and the
// tests call it between worlds. The shell resets its own words in its
// teardown; the network session outlives a mission and is left alone.

// Afterwards the world is as the program started it, with no map.
void sim_reset_world();
