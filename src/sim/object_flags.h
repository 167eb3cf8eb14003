#pragma once
// The object's two flag words: `flags` (OBJF_*) and `state_flags` (STATEF_*).
// Both are written raw into saved games and sent in unit states, so the bits
// never move. Where one bit drives several rules, the comment lists them.
#include "host/types.h"

// --- flags -----------------------------------------------------------------------
constexpr u32 OBJF_SEEN = 0x1;  // seen by side 1: drawn and targeted while set
// A satellite (TYPE SATELLITE without its own ARMOR class); also keeps the
// object out of the view outside the editors, out of build sites' way, and
// makes it all-seeing in the spotting scan.
constexpr u32 OBJF_SATELLITE = 0x2;
constexpr u32 OBJF_GROUP_ACTIVE = 0x8;  // the map's building group chose this one to run
constexpr u32 OBJF_GROUND_TRAIL = 0x10;  // a ground trail mark
// An explosion object: nearby impacts on slow machines spawn no more of them.
// On a projectile the same bit makes its explosion drift.
constexpr u32 OBJF_EXPLOSION = 0x20;
constexpr u32 OBJF_MINE_CLEARER = 0x40;  // spawned on ARMOR_MINE_WAKER units
// Submerged: hidden from the other side, runs the spotting scan.
constexpr u32 OBJF_SUBMERGED = 0x80;
// An air supply carrier: no fog reveal, no supply income, its removal is
// announced on the network, and a move order takes it to the supply.
constexpr u32 OBJF_PARKED = 0x200;  // an aircraft parked on its runway, pad or carrier
constexpr u32 OBJF_SUPPLY_CARRIER = 0x800;
constexpr u32 OBJF_REVEALED = 0x4000;  // a woken mine: drawn for the other side too
constexpr u32 OBJF_COMMANDED = 0x10000;
constexpr u32 OBJF_REKEYED = 0x20000;  // a linked object whose link was re-keyed once
constexpr u32 OBJF_FADING_IN = 0x40000;
constexpr u32 OBJF_DRAWN_IN_BASE_LAYER = 0x80000;  // drawn this frame with the base layer
// A projectile's flight, set by the shot: lobbed, dropped from the air, in its
// launch phase, launched vertically.
constexpr u32 OBJF_LOBBED = 0x4;
constexpr u32 OBJF_DROPPED = 0x400;
constexpr u32 OBJF_LAUNCH_PHASE = 0x1000;
constexpr u32 OBJF_VERTICAL_LAUNCH = 0x2000;
constexpr u32 OBJF_DAMAGE_PASSED = 0x100000;      // damage was passed on this step
constexpr u32 OBJF_ENGAGED = 0x200000;            // fighting this step
constexpr u32 OBJF_NAVAL_BORDER = 0x400000;       // a naval unit in the border band
constexpr u32 OBJF_ATTACK_ORDER = 0x800000;       // under an attack order: never stops to shoot

// --- state_flags -----------------------------------------------------------------
constexpr u32 STATEF_CIRCLE = 0x1;  // patrols around its second point
// Recon and designation: the target is left out of the terrain queries.
constexpr u32 STATEF_RECON = 0x2;
// Coming down: cleared when the unit stands still; a carrier with it set holds
// its queued orders back.
constexpr u32 STATEF_HOLD = 0x4;
// Carries a coupled unit to its attack; it engages what it meets on its path.
constexpr u32 STATEF_COUPLED = 0x8;
// Moving along a found path this step: the move takes it on whatever the
// terrain says; cleared at every step.
constexpr u32 STATEF_FORCE_MOVE = 0x10;
// The unit's last path search ran out of nodes: its next one may reuse the
// wide search's answer.
constexpr u32 STATEF_PATH_INCOMPLETE = 1u << 25;
