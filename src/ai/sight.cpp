#include "ai/sight.h"

#include <cstdlib>

#include "ai/wrecks_drones.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/kind_codes.h"
#include "sim/map_bounds.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"

namespace {

// How long a sighting keeps an enemy drawn and targetable.
constexpr i32 SEEN_FOR_STEPS = 100;
// A sight above this is a radar.
constexpr i32 RADAR_SIGHT = 999;
// Radars cannot pick out what flies this low from the ground clutter: they
// see it only as far as this.
constexpr i32 RADAR_LOW_ALTITUDE = 20;
constexpr i32 RADAR_LOW_REACH = 300;
// Ships are long: their beam adds to how far off they show.
constexpr f64 SHIP_BEAM_FACTOR = 1.2;
// Objects just outside the map edge (reinforcements coming in) still show.
constexpr i32 MAP_EDGE_MARGIN = 10;

i32 armor_of(const ResourceDef* d) { return d ? d->armor_class : ARMOR_NONE; }

// Sensors, submarines and units dropping sensors see through stealth and
// hiding alike.
bool all_seeing(i32 row, i32 armor) {
    const ObjectRecord& o = object_table[row];
    if (armor == ARMOR_SENSOR || armor == ARMOR_SUBMERGED || (o.flags & OBJF_SUBMERGED)) return true;
    if (o.primary_command != CMD_DROP) return false;
    const i32 weapon = o.slot_weapon[0];
    return weapon >= 0 && weapon < resource_def_count && resource_def_table[weapon].armor_class == ARMOR_SENSOR;
}

// Effects, markers, pads, parks, launchers and the like look at nothing.
bool blind_class(i32 armor) {
    return armor >= ARMOR_LAUNCHER || (armor >= ARMOR_PASSENGER_WEAPON && armor <= ARMOR_TORPEDO) ||
           (armor >= ARMOR_AIR_PARK && armor <= ARMOR_PAD) || armor == ARMOR_CLOUD_WEAPON ||
           armor == ARMOR_UNLISTED || (armor >= ARMOR_CARRIER && armor <= ARMOR_PARK_MARKER);
}

bool scans(i32 row, const ResourceDef* d) {
    const PlacementRecord& p = placement_table[row];
    const i32 armor = armor_of(d);
    if (row >= static_object_count && d->type == DEF_TYPE_PROJECTILE) return false;
    if ((p.kind != PLACE_KIND_OBJECT || p.side == SIDE_NEUTRAL) && armor != ARMOR_SENSOR) return false;
    return !blind_class(armor);
}

// Sizes, sights and positions may come from a saved game: every conversion
// holds its value to the i32 range (a number that is not one counts as below).
i64 truncated_gap(f32 from, f32 to) { return obj_truncate_coordinate(static_cast<f64>(to) - static_cast<f64>(from)); }

// How far off the candidate shows to this scanner, each way along x and y.
i64 visibility(i32 sight, bool sees_all, i32 c) {
    const ObjectRecord& co = object_table[c];
    f64 reach = static_cast<f64>(sight) + static_cast<f64>(co.size);
    if (co.move_mode == MOVE_MODE_NAVAL) reach += SHIP_BEAM_FACTOR * static_cast<f64>(co.size_2);
    i64 v = obj_truncate_coordinate(reach);
    if (v > RADAR_SIGHT && placement_table[c].altitude <= RADAR_LOW_ALTITUDE) v = RADAR_LOW_REACH;
    if (!sees_all) v = v * co.stealth / 100;
    return v;
}

}  // namespace

i32 ai_spot_enemies(i32 row) {
    if (!obj_live_row(row)) return 0;
    const ResourceDef* d = def_of_row(row);
    if (!d || !scans(row, d)) return 0;
    if (d->armor_class == ARMOR_JAMMER) {
        ai_jam_nearby_units(row);
        return 0;
    }
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const bool sees_all = all_seeing(row, d->armor_class);
    const bool radar = o.sight > RADAR_SIGHT;
    const bool designating = (d->armor_class == ARMOR_DESIGNATOR || d->armor_class == ARMOR_INFANTRY_WADER) &&
                             (o.state_flags & STATEF_RECON);
    i64 nearest_air = o.sight;
    i32 air_contact = -1;

    for (i32 c = obj_used_rows() - 1; c >= 1; --c) {
        if (c == row) continue;
        const PlacementRecord& cp = placement_table[c];
        // The side byte sorts out most rows before the object record is read.
        if (cp.side == p.side || cp.side == SIDE_BRIDGE) continue;
        if (obj_row_is_free(c)) continue;
        ObjectRecord& co = object_table[c];
        const ResourceDef* cd = def_of_row(c);
        const bool missile = cd && cd->type == DEF_TYPE_LARGEMISSILE;
        if (cp.kind != PLACE_KIND_OBJECT && cp.kind <= PLACE_KIND_LODGE_3 && !missile) continue;
        if (cp.side == SIDE_NEUTRAL && !missile) continue;
        if ((co.flags & OBJF_SUBMERGED) && co.smoke == 0 && !sees_all) continue;
        if (co.carrier != 0 || obj_is_outside_map(c, MAP_EDGE_MARGIN)) continue;

        const i64 v = visibility(o.sight, sees_all, c);
        const i64 dx = std::llabs(truncated_gap(p.x, cp.x)), dy = std::llabs(truncated_gap(p.y, cp.y));
        if (dx > v || dy > v) continue;
        co.flags |= OBJF_SEEN;
        co.seen_timer = SEEN_FOR_STEPS;

        if (radar && cp.altitude > RADAR_LOW_ALTITUDE && dx + dy < nearest_air) {
            nearest_air = dx + dy;
            air_contact = c;
        }
        if (designating && c == o.target && cp.altitude < 1 && cp.side != SIDE_NEUTRAL) {
            o.aim_x = obj_truncate_coordinate(p.x);
            o.aim_y = obj_truncate_coordinate(p.y);
            // Only the machine that decides for the designator starts the
            // countdown; the others hear of it. Once running it is left to
            // run out, so a designator lingering on its target cannot hold
            // the blast off.
            if ((net_state == NET_STATE_OFF || p.side == SIDE_OWN) && co.self_destruct == 0) {
                co.self_destruct = DESIGNATION_STEPS;
                net_send_object_mode(c);
            }
        }
    }
    if (air_contact >= 0) o.attacker = air_contact;
    return 0;
}
