#pragma once
// ARMOR classes: the fine kind a definition's ARMOR line gives an object.
// What a class stands for is the definitions' business; the game only tests
// numbers, so each number the rules test has one name here, and the comment
// beside it lists what tests it. Unlisted numbers behave as ordinary units.
#include "host/types.h"

// No class: a land definition without one is a fixed object; stands in the
// terrain's place.
constexpr i32 ARMOR_NONE = 0;
constexpr i32 ARMOR_INFANTRY = 1;  // a foot soldier
constexpr i32 ARMOR_FIXED = 2;    // a fixed land object
// Wakes the mines it moves near and, at the mission's ninth step, those near
// where it stands; spawned with OBJF_MINE_CLEARER.
constexpr i32 ARMOR_MINE_WAKER = 3;
// A naval transport that also takes fixed land objects aboard; it looks for
// open water near a goal on land and keeps following its path near shore.
constexpr i32 ARMOR_LANDING_CRAFT = 4;
constexpr i32 ARMOR_FLAT_HULL = 10;  // a ship that does not list while it moves
constexpr i32 ARMOR_SENSOR = 11;    // a floating sensor: plays no idle sequences
// A weapon that rides as a passenger: its attack order fires at once without
// a command list, and moving it never releases it from its carrier.
constexpr i32 ARMOR_PASSENGER_WEAPON = 12;
// Moves freely while neutral and blows up on a tile it cannot cross; as a
// unit's weapon it reaches only what floats.
constexpr i32 ARMOR_TORPEDO = 14;
// A seaplane: too heavy for aerobatics (it never dives, loops or drops a
// decoy), and it lands only on sites below the ground line.
constexpr i32 ARMOR_SEAPLANE = 15;
constexpr i32 ARMOR_NO_AEROBATICS = ARMOR_SEAPLANE;
// An air park: spawned as a sunken marker (alias 1, altitude -1), never takes
// up a spot except from a construction unit, no mini-map dot; its parked
// aircraft is let go when the aircraft is removed.
constexpr i32 ARMOR_AIR_PARK = 16;
// An explosion that becomes a nuclear blast where it is spawned.
constexpr i32 ARMOR_NUCLEAR = 17;
// A ground pad: spawned at altitude -1, held at -3 with its heading snapped
// by the step, takes up no spot except from a construction unit, drawn only
// in the editors, no mini-map dot.
constexpr i32 ARMOR_PAD = 18;
// A radar: a construction site raises it scanning with its radar, in the
// placement kind it was spawned with; jammers jam it even when it cannot fire
// at aircraft.
constexpr i32 ARMOR_RADAR = 19;
// Rolls along its target and fires as it goes, in network games.
constexpr i32 ARMOR_ROLL_AND_FIRE = 20;
// A supply station: the step runs the supply-station process; no mini-map dot.
constexpr i32 ARMOR_SUPPLY_STATION = 21;
// A deck carrier: places its carried units on their deck slots after a
// display correction.
constexpr i32 ARMOR_DECK_CARRIER = 22;
// Ordnance whose impact releases a particle cloud.
constexpr i32 ARMOR_CLOUD_WEAPON = 23;
constexpr i32 ARMOR_UNLISTED = 24;        // no mini-map dot
// These two are also fought as ground targets at any height (as units, not
// as the map's own objects).
constexpr i32 ARMOR_UNLISTED_SILENT = 25;  // no mini-map dot, raises no mission movement event
constexpr i32 ARMOR_SILENT = 26;          // raises no mission movement event
// A jammer: an airborne one runs the spotting scan, which does its jamming.
constexpr i32 ARMOR_JAMMER = 27;
// A carrier that waits and defends: the step gives it the defend process at
// altitude 0 unless it is engaging, it spawns with three times the health,
// and the world drawing shows a clock over it while it carries passengers.
constexpr i32 ARMOR_CARRIER = 28;
constexpr i32 ARMOR_DENSE_AIR_TRAIL = 29;  // lays its air trail three times as densely, each puff half as long
// Sunken structure: held at altitude -3, drawn in the base layer's second
// pass, stands in the terrain's place.
constexpr i32 ARMOR_SUNKEN = 30;
// Power production halved in weather or at night; stands in the terrain's place.
constexpr i32 ARMOR_POWER_PLANT = 32;
// A silo: the step opens it to fire; silos never move.
constexpr i32 ARMOR_SILO = 33;
constexpr i32 ARMOR_MARKER = 34;  // a still marker: never takes up a spot
constexpr i32 ARMOR_PARK_MARKER =
    35;  // a build entry that also lays an air-park marker: never takes up a spot
// A satellite (with or without TYPE SATELLITE); spawned without the satellite
// flag, which the TYPE alone gives.
constexpr i32 ARMOR_SATELLITE = 36;
// A foot soldier that wades: wading sequences, no ground trail, counts no
// moves, paths refuse water and cliff goals.
constexpr i32 ARMOR_INFANTRY_WADER = 37;
// A mine: hidden from the other side's drawing until it is woken.
constexpr i32 ARMOR_HIDDEN_MINE = 44;
constexpr i32 ARMOR_EMPLACEMENT = 45;  // a fixed land object
// Lays barriers or mines as its weapon. As ordnance, a floating charge:
// dropped or thrown backwards, it floats on the water for 50 steps and then
// blasts everything submerged around it.
constexpr i32 ARMOR_BARRIER_LAYER = 46;
// A foot soldier that rides coupled with its carrier; moving one that is not
// infantry takes the whole group to the target.
constexpr i32 ARMOR_INFANTRY_COUPLED = 47;
// Marks a ground target for destruction when it reaches it on a recon order
// (foot soldiers that wade do too).
constexpr i32 ARMOR_DESIGNATOR = 48;
// Turns slowly, like a ship, and plays ship sequences while moving.
constexpr i32 ARMOR_SLOW_TURNER = 50;
// Too big to share a producer: a producer that delivers one into itself
// takes it only while nothing else is aboard or on the way in.
constexpr i32 ARMOR_FILLS_PRODUCER = 55;
constexpr i32 ARMOR_FILLS_PRODUCER_2 = 56;
// Submerged: spawned with OBJF_SUBMERGED, runs the spotting scan, never
// blocks a path.
constexpr i32 ARMOR_SUBMERGED = 66;
constexpr i32 ARMOR_NO_TURN = 67;  // never turns
// A launcher: its parts stand at altitude 90; a lodgement placed with one
// spawns its projectile.
constexpr i32 ARMOR_LAUNCHER = 68;
// Hidden art: held at altitude -3, drawn only in the editors, never blocks a
// path; weapons chosen against it reach 96 further.
constexpr i32 ARMOR_HIDDEN_ART = 69;
// Inert: never takes up a spot, never blocks a path or changes the tile
// categories, and a bridge of this class does not count as one.
constexpr i32 ARMOR_INERT = 70;
// Takes its damage itself even when it is linked to another object.
constexpr i32 ARMOR_OWN_DAMAGE = 97;
// Deep sunken structures: held at altitude -3; the first of the range is also
// drawn in the base layer's first pass, placed just above the ground band and
// stands in the terrain's place.
constexpr i32 ARMOR_SUNKEN_DEEP = 91;
constexpr i32 ARMOR_SUNKEN_DEEP_LAST = 95;
constexpr i32 ARMOR_LOOPING_EFFECT = 98;  // the step gives it the looping animation at altitude 1
// A particle object: runs its particle script; a PARTICLE line sets it.
constexpr i32 ARMOR_PARTICLE = 100;
// Depots supply carriers are made at: a land depot, an air depot (where
// aircraft that fly in arrive too), a large air depot for planes and a sea
// depot (where ships made at sea are put).
constexpr i32 ARMOR_DEPOT = 80;
constexpr i32 ARMOR_AIR_DEPOT = 81;
constexpr i32 ARMOR_LARGE_AIR_DEPOT = 82;
constexpr i32 ARMOR_SEA_DEPOT = 83;
// A supply carrier that sails: another machine's creation of one waiting at
// or running from its depot moves on water here.
constexpr i32 ARMOR_SEA_SUPPLY_CARRIER = 71;
// A headquarters marker: a lodgement of this class records a headquarters position.
constexpr i32 ARMOR_HEADQUARTERS_MARKER = 128;
