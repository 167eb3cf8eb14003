/*
 * Turns a decision to shoot into a projectile in the object tables and moves the shooter on
 * through its order list. The firing states choose the moment and call wpn_fire, which settles who
 * shoots, with what and at whom, and takes the round and supply; release then spawns the
 * projectile, aims it and picks its way of flying. One Shot record carries the choices along, and
 * later steps read what earlier ones wrote, so their order matters. A salvo's remaining count is
 * handed to the projectile, which can fire in its turn.
 */
#include "sim/weapons.h"

#include <cmath>
#include <cstdio>

#include "ai/behaviour_mines.h"
#include "ai/carrier_links.h"
#include "ai/damage.h"
#include "ai/launchers.h"
#include "ai/process_tests.h"
#include "ai/unit_state.h"
#include "ai/weapon_reach.h"
#include "map/res_graphics.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/translate.h"
#include "render3d/lights.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/unit_voice.h"
#include "ui/alert.h"
#include "ui/selection.h"

// Non-zero from the moment an id is reserved for a launch until launch_replay gives it to the
// projectile. While it is set, wpn_fire lets an empty launcher, or another side's launcher in a
// network game, go ahead.
i32 pending_launch_id = 0;

namespace {

constexpr i32 WEAPON_AIR_LAUNCH = 0x80;   // released from the air with a launch phase
constexpr i32 WEAPON_VERTICAL = 0x100;    // vertical launch
constexpr i32 HOMING_STEALTH = 40;        // stealthier targets draw homing missiles
constexpr f32 RECOIL = 4.0f;
constexpr f32 RECOIL_SETTLE = 0.5f;
constexpr i32 ENGAGE_MARK_SHOT = 3;
constexpr i32 ENGAGE_MARK_ONCE = 1;
constexpr i32 FIRE_COOLDOWN = 8;
// Compared with a strict less-than, so an error of 50 angle units fires and 51 does not.
constexpr i32 AIM_TOLERANCE = 51;
constexpr i32 SHORT_REACH = 25;
// Tested as greater than 9, which for whole altitudes draws the same line as HIGH_TARGET's 10 or
// more.
constexpr i32 AIRBORNE = 9;       // above this a shooter aims as an aircraft
constexpr i32 HIGH_TARGET = 10;   // a target at this altitude or more is in the air
constexpr i32 FIRE_ONCE_DELAY = 10;
constexpr i32 RELEASE_FLIGHT_LAND = 10;
constexpr i32 RELEASE_FLIGHT = 26;
constexpr f32 RELEASE_SPEED = 0.45f;
constexpr i32 RELEASE_TUMBLE = 740;
constexpr i32 DROP_TURN = 128;
constexpr i32 DROP_RAISE = 30;
constexpr f32 LOB_CLIMB_MAX = 40.0f;
constexpr f32 LOB_GRAVITY = -1.01f;
constexpr i32 THROW_BACK = 32;
constexpr f32 MINE_DROP_CLIMB = 8.0f;
constexpr i32 SPREAD_SIDE = 1024;
constexpr i32 VERTICAL_START = 100;
constexpr f32 VERTICAL_CLIMB = 20.0f;
constexpr f32 VERTICAL_GRAVITY = -0.25f;
constexpr i32 LAUNCH_ROLL = 1024;
constexpr i32 CARRIER_ID_BASE = 0x400000;
constexpr i32 LOW_LIGHT_DROP = 20;
constexpr i32 HIGH_AIM_TURN = 341;
constexpr i32 GROUND_AIM_TURN = 256;
constexpr i32 SPIN_WHEN_STILL = 20;

// Row 0, negative numbers and numbers past the table all give null, so callers test the result
// before reading it.
const ResourceDef* ordnance_def(i32 def) { return def > 0 && def < resource_def_count ? def_at(def) : nullptr; }

// The -1 for a missing definition equals no DEF_TYPE code, so comparisons with a type simply fail.
i32 ordnance_type(i32 def) {
    const ResourceDef* d = ordnance_def(def);
    return d ? d->type : -1;
}

i32 ordnance_armor(i32 def) {
    const ResourceDef* d = ordnance_def(def);
    return d ? d->armor_class : 0;
}

bool is_barrier_type(i32 type) { return type == DEF_TYPE_BARRIER || type == DEF_TYPE_MORALE; }
bool is_launcher(i32 row) {
    const i32 a = def_armor_of_row(row);
    return a == ARMOR_SILO || a == ARMOR_LAUNCHER;
}
// True for rows in use past the static objects. Row 0 is refused even when there are no static
// objects, and so is a target of -1.
bool dynamic_row(i32 row) { return row >= static_object_count && row >= 1 && row < object_count && !obj_row_is_free(row); }
i32 ix(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 iy(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }

// Part row 0 when it is an aimed turret, else -1.
i32 aimed_turret(i32 row) {
    const ResourceDef* d = def_of_row(row);
    const ObjectRecord& o = object_table[row];
    if (!d || d->rotate_link != DEF_TURRET_AIMED || o.part_count < 1) return -1;
    const i32 part = o.part_rows[0];
    return part > 0 && part < OBJ_TABLE_ROWS ? part : -1;
}

// The shot's starting direction comes from the aimed turret if there is one, then from the target
// heading for weapons with the turret-fire flag, and otherwise from the hull as drawn. aim_shot
// replaces it when it has a point to aim at.
i32 muzzle_heading(i32 row) {
    const i32 turret = aimed_turret(row);
    if (turret >= 0) return placement_table[turret].heading;
    if (object_table[row].weapon_flags & WEAPON_TURRET_FIRE) return placement_table[row].target_heading;
    return object_table[row].drawn_heading;
}

// The muzzle: the VECTORS offset turned by the shooter's attitude. `mirror`
// swaps the side (odd shots of a salvo). The barrel sits on the turret or
// the hull, wherever a weapon that fires off the hull's line aims.
void muzzle_point(i32 row, bool mirror, f32* x, f32* y) {
    const ObjectRecord& o = object_table[row];
    // Mirroring changes the sign of the sideways offset before the rotation, so the other barrel
    // follows the same heading, roll and pitch.
    f32 mx = mirror ? -o.size_3 : o.size_3, my = -o.size_4, mz = 0.0f;
    const i32 turret = aimed_turret(row);
    const i32 heading = turret >= 0 ? placement_table[turret].heading : o.drawn_heading;
    r3d_transform_object_point(&mx, &my, &mz, o.drawn_roll, heading, o.drawn_pitch);
    *x = static_cast<f32>(o.drawn_x) + mx;
    *y = static_cast<f32>(o.drawn_y) + my;
}

// The missile leaves its silo: the first passenger goes.
void launch_first_passenger(i32 row) {
    ObjectRecord& o = object_table[row];
    if (o.passenger_count == 0) return;
    const i32 first = o.passengers[0];
    const i32 n = obj_passenger_count(o);
    // The remaining passengers move down one place, keeping their order, and the freed last place
    // is zeroed: 7, 8, 9 becomes 8, 9, 0.
    for (i32 k = 1; k < n; ++k) o.passengers[k - 1] = o.passengers[k];
    o.passengers[n - 1] = 0;
    --o.passenger_count;
    if (obj_live_row(first)) {
        // The link to the launcher is cut before the kill, so obj_kill meets a passenger that has
        // no carrier.
        object_table[first].carrier = 0;
        obj_kill(first);
    }
}

// Kicks the turret against its own heading at speed 4 and leaves wpn_state_drift_stop to slow it.
// Units without an aimed turret, and shooters with a count of 2 or more, get no kick.
void recoil(i32 row) {
    const i32 turret = aimed_turret(row);
    if (turret < 0 || object_table[row].weapon_shots >= 2) return;
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(placement_table[turret].heading, &dx, &dy);
    object_table[turret].vel_x = -RECOIL * dx;
    object_table[turret].vel_y = -RECOIL * dy;
    object_table[turret].process = wpn_state_drift_stop;
}

void low_ammo_notice(i32 row) {
    if (placement_table[row].side != SIDE_OWN) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s%s", ai_object_name_record(row), plat_translate_text("\nhas low ammo..", 0));
    hud_show_alert_notice(text);
    hud_set_alert_notice_target(row, ix(row), iy(row));
}

// Whatever fires from the air uses a round; an aircraft with an AIR_AMMO
// value and no round left holds its fire.
bool take_round(i32 row) {
    // On the ground no round is counted. In the air a negative ammo value is neither lowered nor
    // refused, and a definition whose AIR_AMMO is 0 goes on firing at zero.
    if (placement_table[row].altitude <= 0) return true;
    ObjectRecord& o = object_table[row];
    if (o.ammo > 0) --o.ammo;
    const ResourceDef* d = def_of_row(row);
    if (o.ammo == 0 && d && d->air_ammo != 0) {
        low_ammo_notice(row);
        return false;
    }
    return true;
}

// Large and guided missiles, and passenger weapons whatever they fire, use the missile sound.
// Other shooters use the sound number in weapon_p3, where 0 means silence.
void shot_sound(i32 row, i32 ordnance) {
    const i32 type = ordnance_type(ordnance);
    if (type == DEF_TYPE_LARGEMISSILE || type == DEF_TYPE_GUIDEDMISSILE || def_armor_of_row(row) == ARMOR_PASSENGER_WEAPON)
        snd_play_at(SFX_MISSILE, ix(row), iy(row));
    else if (object_table[row].weapon_p3 != 0)
        snd_play_at(object_table[row].weapon_p3, ix(row), iy(row));
}

// The process is chosen before the spawn because obj_spawn takes it. A guided missile gets the
// guided process for a target with a stealth factor of 41, but the plain one for 40, or when it
// has no target.
ObjectProcess flight_process(i32 ordnance, i32 target) {
    const i32 type = ordnance_type(ordnance);
    if (is_barrier_type(type)) return ai_state_mine;
    if (type == DEF_TYPE_GUIDEDMISSILE && target >= 0 && obj_row_in_table(target)) {
        const ResourceDef* td = def_of_row(target);
        if (td && td->stealth_factor > HOMING_STEALTH) return fx_state_guided_missile;
    }
    return fx_state_projectile;
}

// Working record of one shot. For a passenger's weapon, row is the carrier and shooter the
// passenger; for a sub-munition both are the projectile that fires, while credit goes to the unit
// behind it.
struct Shot {
    i32 row;      // the row asked to fire
    i32 shooter;  // the object the shot leaves from
    i32 credit;   // the row the projectile is attributed to
    i32 ordnance;
    i32 target;
    f32 mx, my;   // muzzle
    i32 heading;
    i32 projectile;
    // Altitude to gain or lose during the flight, negative for a descent; release divides it by
    // flight to get vel_z.
    f32 vertical_travel;
    // Length of the flight in steps. Zero is allowed and gives no vertical speed.
    i32 flight;
};

i32 flight_time(f32 distance, f32 speed) {
    // The added ones keep the result at 1 or more: distance 0 at speed 8 gives 1.125, cut to 1,
    // and distance 100 gives 13.625, cut to 13. A speed of zero is handled apart to avoid the
    // division.
    return speed == 0.0f ? static_cast<i32>(distance + 1.0f) : static_cast<i32>((distance + 1.0f) / speed + 1.0f);
}

void lead_target(Shot& s) {
    ObjectRecord& pr = object_table[s.projectile];
    if (s.target < 0 || !obj_live_row(s.target)) return;
    const ObjectRecord& t = object_table[s.target];
    const i32 t_alt = placement_table[s.target].altitude;
    const i32 s_alt = placement_table[s.shooter].altitude;
    // The aim point moves ahead by the target's velocity times a lead: 4 when both are low, 12
    // from a high shooter to a low target, 10 for a high target. A target with vel_x 1.5 and a
    // lead of 4 shifts the point by 6.
    f32 lead = 10.0f;
    if (t_alt < HIGH_TARGET && s_alt < HIGH_TARGET) {
        lead = 4.0f;
    } else if (t_alt < HIGH_TARGET) {
        lead = 12.0f;
        pr.aim_altitude = t_alt;
    }
    pr.aim_x += static_cast<i32>(t.vel_x * lead);
    pr.aim_y += static_cast<i32>(t.vel_y * lead);
}

// Salvo spread of a sub-munition's shot: the aim point moves aside by the
// count.
void spread_aim(Shot& s, i32 count) {
    ObjectRecord& pr = object_table[s.projectile];
    const i32 h = placement_table[s.shooter].heading;
    const i32 side = (count & 1) ? SPREAD_SIDE : -SPREAD_SIDE;
    f32 dx = 0.0f, dy = 0.0f;
    // Low small bullets spread sideways only, in pairs that widen with the count: 3 gives 24 units
    // to one side, 4 gives 36 to the other, and 5 gives 36 to the first side again.
    if (placement_table[s.shooter].altitude < HIGH_TARGET && ordnance_type(s.ordnance) == DEF_TYPE_SMALLBULLET) {
        wpn_direction(h + side, &dx, &dy);
        const f32 k = static_cast<f32>((count / 2 + 1) * 12);
        pr.aim_x += static_cast<i32>(dx * k);
        pr.aim_y += static_cast<i32>(dy * k);
    } else {
        // Other shots form a grid of sideways steps of 0, 24 or 48 and lengthwise steps of 16.
        // Count 4 lands 24 aside and 16 along heading plus 2048; count 7 lands 24 to the other
        // side and 32 along the heading itself.
        wpn_direction(h + side, &dx, &dy);
        const f32 k = static_cast<f32>(24 * (count % 3));
        pr.aim_x += static_cast<i32>(dx * k);
        pr.aim_y += static_cast<i32>(dy * k);
        wpn_direction(((count / 3) & 1) ? h + 2048 : h, &dx, &dy);
        const f32 k2 = static_cast<f32>((count / 6 + 1) * 16);
        pr.aim_x += static_cast<i32>(dx * k2);
        pr.aim_y += static_cast<i32>(dy * k2);
    }
    // The projectile goes for the shifted point rather than the target. s.target is kept, so
    // lead_target still adds the target's movement afterwards.
    pr.target = -1;
}

// Step 14: where the shot goes and for how long.
void aim_shot(Shot& s) {
    ObjectRecord& pr = object_table[s.projectile];
    PlacementRecord& pp = placement_table[s.projectile];
    const ObjectRecord& sh = object_table[s.shooter];
    const PlacementRecord& sp = placement_table[s.shooter];
    const ResourceDef* od = ordnance_def(s.ordnance);
    const i32 type = od ? od->type : -1;
    const bool barrier = is_barrier_type(type);
    const i32 count = object_table[s.row].weapon_shots;
    const f32 speed = pr.max_speed;

    // Ordnance with a speed of 1 or less, and land units, are let go rather than aimed: they lose
    // their target, take the shooter's aim point and keep the heading they have.
    if ((od && od->speed <= 1.0f) || type == DEF_TYPE_LAND) {
        pr.target = -1;
        if (sp.altitude <= 0) {
            s.flight = 0;
        } else if (type == DEF_TYPE_LAND) {
            s.flight = RELEASE_FLIGHT_LAND;
        } else {
            s.flight = RELEASE_FLIGHT;
            // max_speed changes too because release builds the velocity from it after this call. A
            // shooter moving at 20 lets its load go at 9.
            pr.speed = pr.max_speed = RELEASE_SPEED * sh.speed;
            pp.heading = sp.heading;
            pr.drawn_roll = 0;
            pp.roll = 0;
            pr.target_roll = RELEASE_TUMBLE;
            pr.flags |= OBJF_DROPPED;
        }
        pr.aim_x = sh.aim_x;
        pr.aim_y = sh.aim_y;
        // The whole altitude is lost over the flight: from altitude 52 with a flight of 26, vel_z
        // becomes -2. With a flight of 0, release skips the division.
        s.vertical_travel = static_cast<f32>(-sp.altitude);
        s.heading = pp.heading;
        return;
    }
    // Without a target the shot keeps its muzzle heading and flies the weapon's full reach: reach
    // 100 at speed 8 gives 13 steps. A barrier salvo is let through, since its aim point is worked
    // out further down.
    if (s.target < 0 && !(barrier && count >= 2)) {
        const i32 reach = sh.weapon_p4;
        s.flight = speed == 0.0f ? reach : static_cast<i32>(static_cast<f32>(reach) / speed + 1.0f);
        // A shot at the ground goes where the shooter aims: left at (0, 0) a
        // lobbed shell would climb and never come down.
        if (pr.aim_x == 0 && pr.aim_y == 0) {
            pr.aim_x = sh.aim_x;
            pr.aim_y = sh.aim_y;
            pr.aim_altitude = sh.aim_altitude;
        }
        return;
    }
    if (s.target >= 0 && obj_live_row(s.target)) {
        pr.aim_x = ix(s.target);
        pr.aim_y = iy(s.target);
        pr.aim_altitude = placement_table[s.target].altitude;
    } else if (barrier) {
        // With no live target a barrier charge aims where the shooter was about six steps of its
        // present velocity ago, at ground level.
        pr.aim_x = static_cast<i32>(placement_table[s.shooter].x - sh.vel_x * 6.0f);
        pr.aim_y = static_cast<i32>(placement_table[s.shooter].y - sh.vel_y * 6.0f);
        pr.aim_altitude = 0;
    }
    // An aim altitude of 0 counts as no vertical travel. The value is fixed here, so the changes
    // to aim_altitude further down do not alter vel_z.
    s.vertical_travel = pr.aim_altitude != 0 ? static_cast<f32>(pr.aim_altitude - sp.altitude) : 0.0f;
    // Spreading starts at a count of 3. Carriers, guided missiles and barrier charges are left out
    // and use the paired muzzles below instead.
    const bool spreads = count >= 3 && def_armor_of_row(s.shooter) != ARMOR_CARRIER && type != DEF_TYPE_GUIDEDMISSILE && !barrier;
    const bool from_sub_munition = pp.kind == PLACE_KIND_PROJECTILE || placement_table[s.shooter].kind == PLACE_KIND_PROJECTILE;
    if (spreads && from_sub_munition) {
        spread_aim(s, count);
    } else if (count >= 2) {
        pr.target = sh.target;
        const bool odd = (count & 1) != 0;
        if (barrier) {
            f32 mx = 0.0f, my = 0.0f;
            muzzle_point(s.shooter, odd, &mx, &my);
            s.mx = odd ? mx : s.mx;
            // Charges go 200 angle units to either side of heading plus 2048, odd counts one way
            // and even counts the other.
            const i32 h = sp.heading + (odd ? 2248 : 1848);
            f32 dx = 0.0f, dy = 0.0f;
            wpn_direction(h, &dx, &dy);
            pr.aim_x = static_cast<i32>(s.mx + dx * 128.0f);
            pr.aim_y = static_cast<i32>(s.my + dy * 128.0f);
            pr.aim_altitude -= count / 2;
            // Later charges start further out: count 5 moves the point by 2 * 4 = 8, leaving 120
            // of the 128 units before any lead. The projectile is already spawned, so this shifts
            // the origin used for heading, flight time, fire effect and light.
            s.mx += dx * static_cast<f32>((count / 2) * 4);
            s.my += dy * static_cast<f32>((count / 2) * 4);
        } else {
            if (odd) muzzle_point(s.shooter, true, &s.mx, &s.my);
            // The shooter's aim point, once it has one; until then the target's place.
            if (sh.aim_x != 0 || sh.aim_y != 0) {
                pr.aim_x = sh.aim_x;
                pr.aim_y = sh.aim_y;
            }
        }
    }
    // The lead has to come first, because heading and flight time are both measured to the led
    // point.
    lead_target(s);
    const f32 dx = static_cast<f32>(pr.aim_x) - s.mx, dy = static_cast<f32>(pr.aim_y) - s.my;
    s.heading = r3d_angle_of_vector(static_cast<i32>(dx), static_cast<i32>(dy));
    s.flight = flight_time(std::sqrt(dx * dx + dy * dy), speed);
}

void lob(i32 projectile) {
    ObjectRecord& pr = object_table[projectile];
    const f32 dx = static_cast<f32>(pr.aim_x - ix(projectile)), dy = static_cast<f32>(pr.aim_y - iy(projectile));
    // The climb is half the travel time, capped at 40: 200 units at speed 10 take 20 steps and
    // give 10, while 1000 units would give 50 and are held to 40. A shot without speed gets a
    // climb of 0.
    const f32 t = pr.max_speed != 0.0f ? std::sqrt(dx * dx + dy * dy) / pr.max_speed : 0.0f;
    pr.flags |= OBJF_LOBBED;
    fx_set_register_f(projectile, FX_REG_ALT_DELTA, t * 0.5f > LOB_CLIMB_MAX ? LOB_CLIMB_MAX : t * 0.5f);
    fx_set_register_f(projectile, FX_REG_ALT_RATE, LOB_GRAVITY);
    // Keeps the altitude the lob starts from, so that altitude must be settled before this call.
    pr.state_step = placement_table[projectile].altitude;
}

// Step 17: launch phases, vertical launches and lobs.
void flight_mode(const Shot& s) {
    ObjectRecord& pr = object_table[s.projectile];
    PlacementRecord& pp = placement_table[s.projectile];
    const ObjectRecord& sh = object_table[s.shooter];
    const i32 s_alt = placement_table[s.shooter].altitude;
    const i32 oa = ordnance_armor(s.ordnance);
    // The modes are tried in order and the first match wins. An air launch needs both a target and
    // a shooter at altitude 10 or more.
    if (s.target >= 0 && s_alt >= HIGH_TARGET && (sh.weapon_flags & WEAPON_AIR_LAUNCH)) {
        pr.flags |= OBJF_LAUNCH_PHASE;
        pr.state_step = 0;
        return;
    }
    if (s.target >= 0 && (sh.weapon_flags & WEAPON_VERTICAL)) {
        pr.flags |= OBJF_VERTICAL_LAUNCH;
        // Replaces the process chosen at the spawn, so a vertical launch is guided whatever its
        // ordnance type or the target's stealth.
        pr.process = fx_state_guided_missile;
        pp.altitude = VERTICAL_START;
        fx_set_register_f(s.projectile, FX_REG_ALT_DELTA, VERTICAL_CLIMB);
        fx_set_register_f(s.projectile, FX_REG_ALT_RATE, VERTICAL_GRAVITY);
        return;
    }
    // The lobs below are for shooters at altitude 0 or 1; anything higher keeps the straight
    // flight release gave it.
    if (s_alt >= 2) return;
    // A layer's charge from the ground always goes over the back.
    if (oa == ARMOR_BARRIER_LAYER) {
        // Turns round the velocity release has just set, which is why release calls flight_mode
        // after setting it. The aim point is put 32 units behind the shooter before lob measures
        // the distance.
        pr.vel_x = -pr.vel_x;
        pr.vel_y = -pr.vel_y;
        f32 dx = 0.0f, dy = 0.0f;
        wpn_direction(pp.heading, &dx, &dy);
        pr.aim_x = ix(s.shooter) - static_cast<i32>(dx * THROW_BACK);
        pr.aim_y = iy(s.shooter) - static_cast<i32>(dy * THROW_BACK);
        lob(s.projectile);
        return;
    }
    if (ai_ground_weapon_class(s.shooter) == 0) return;
    // Shots at targets at altitude 2 or more stay flat, and torpedoes are not lobbed at all. A
    // hidden mine without a target is left out as well, because lob would overwrite the drop
    // registers release gave it.
    const bool ground_target = s.target >= 0 && obj_row_in_table(s.target) && placement_table[s.target].altitude < 2;
    if ((ground_target && oa != ARMOR_TORPEDO) || (s.target < 0 && oa != ARMOR_TORPEDO && oa != ARMOR_HIDDEN_MINE))
        lob(s.projectile);
}

// Step 19: a shooter with a negative shot count is used up by its shot.
void use_up_shooter(Shot& s) {
    ObjectRecord& sh = object_table[s.shooter];
    ObjectRecord& pr = object_table[s.projectile];
    PlacementRecord& pp = placement_table[s.projectile];
    const i32 carrier = obj_linked_row(sh.boarding_carrier);
    // Replaces the credit release has just written: the shooter is about to go, so its carrier
    // answers for the shot, or 0 when there is none.
    pr.shooter = carrier > 0 ? carrier : 0;
    if (def_armor_of_row(s.shooter) != ARMOR_PASSENGER_WEAPON) return;
    if (net_state != NET_STATE_OFF && pending_launch_id == 0 && carrier > 0) {
        const ObjectRecord& c = object_table[carrier];
        pr.owner = c.owner;
        // Builds an id from the carrier's row, with the owner from bit 24 upwards: row 300 and
        // owner 2 give 0x240012C. This happens only with no launch id pending, since launch_replay
        // would otherwise set its own.
        pr.id = (carrier + CARRIER_ID_BASE) | (c.owner << 24);
        pp.object_id = pr.id;
        pr.army = sh.army;
        pp.side = placement_table[s.shooter].side;
        pp.kind = PLACE_KIND_OBJECT;
    }
    // The first live passenger is used up if there is one, otherwise the weapon itself. A
    // selection on that row is dropped so that it does not point at a killed unit.
    i32 victim = s.shooter;
    if (sh.passenger_count > 0 && obj_live_row(sh.passengers[0])) victim = sh.passengers[0];
    obj_kill(victim);
    if (hud_selected_unit == victim) hud_selected_unit = -1;
}

// Step 20: a launch announced to the others, or replayed under the sender's id.
void launch_replay(Shot& s) {
    // An ordinary shot has no pending id and keeps the identity it was spawned with.
    if (pending_launch_id == 0) return;
    ObjectRecord& pr = object_table[s.projectile];
    PlacementRecord& pp = placement_table[s.projectile];
    const PlacementRecord& sp = placement_table[s.shooter];
    // Sent for the player's own side only, so a launch replayed for another side is not sent out
    // again.
    if (sp.side == SIDE_OWN && net_state != NET_STATE_OFF) net_send_weapon_fired(s.shooter);
    const i32 slot = net_state != NET_STATE_OFF ? object_table[s.shooter].owner
                                                : (sp.side == SIDE_OWN ? 2 : sp.side == SIDE_OTHER ? 3 : 0);
    // A slot outside the table counts as 0, leaving the missile's stealth unchanged. Otherwise
    // each counted area weapon takes off 2, so 5 of them turn 30 into 20, and the result stops at
    // 0.
    const i32 fired = slot >= 0 && slot < AREA_WEAPON_SLOTS ? area_weapon_count[slot] : 0;
    pr.stealth -= 2 * fired;
    if (pr.stealth < 0) pr.stealth = 0;
    pp.side = sp.side;
    pr.army = object_table[s.shooter].army;
    pr.id = pending_launch_id;
    pp.object_id = pending_launch_id;
    pp.roll = LAUNCH_ROLL;
    pr.owner = ai_owner_of_id(pending_launch_id);
    pp.kind = PLACE_KIND_OBJECT;
    // A camera that was following the launcher goes over to the missile.
    if (camera_follow_mode == 1 && camera_followed_row == s.shooter) {
        pr.selection = 1;
        camera_followed_row = s.projectile;
    }
    // Cleared once used, or the next shot would take the same id and an empty launcher could still
    // fire.
    pending_launch_id = 0;
}

void shot_light(const Shot& s) {
    const ResourceDef* od = ordnance_def(s.ordnance);
    // A zero in the fourth light value means this ordnance gives no light.
    if (!od || od->light[3] == 0) return;
    const i32 alt = placement_table[s.shooter].altitude;
    // Shooters at altitude 0 or 1 get their light 20 lower, at -20 or -19; from altitude 2 the
    // light sits at the shooter's own altitude.
    const i32 slot = r3d_add_light(static_cast<i32>(s.mx), static_cast<i32>(s.my), od->light[5], od->light[0],
                                   od->light[1], od->light[2], od->light[3], alt < 2 ? alt - LOW_LIGHT_DROP : alt);
    object_table[s.projectile].light_slot = slot;
    if (slot > 0 && slot < LIGHT_SLOTS && od->type != DEF_TYPE_LARGEMISSILE && od->type != DEF_TYPE_BARRIER)
        light_table[slot][LIGHT_WORD_FIXED] = 1;  // the flash stays at the muzzle
}

// Steps 12 to 22 once the shot is allowed and paid for.
void release(Shot& s) {
    const ObjectRecord& sh = object_table[s.shooter];
    const PlacementRecord& sp = placement_table[s.shooter];
    const ResourceDef* od = ordnance_def(s.ordnance);
    // A missing definition ends the shot with nothing spawned, though wpn_fire has by then taken
    // the round and the supply.
    if (!od) return;
    const ResourceDef* sd = def_of_row(s.shooter);
    const i32 alt_delta = sd ? sd->alt_delta_2 : 0;
    // Set before obj_spawn so that the flag is in place while the projectile is created.
    spawn_context.effect_flag = SPAWN_EFFECT;
    s.projectile = obj_spawn(s.ordnance, static_cast<i32>(s.mx), static_cast<i32>(s.my), static_cast<i16>(s.heading),
                             flight_process(s.ordnance, s.target), static_cast<i16>(sp.altitude + alt_delta), sp.side);
    if (s.projectile <= 0) return;
    ObjectRecord& pr = object_table[s.projectile];
    PlacementRecord& pp = placement_table[s.projectile];
    pr.drawn_x = ix(s.projectile);
    pr.drawn_y = iy(s.projectile);
    if (od->armor_class == ARMOR_HIDDEN_MINE) {
        fx_set_register_f(s.projectile, FX_REG_ALT_DELTA, MINE_DROP_CLIMB);
        fx_set_register_f(s.projectile, FX_REG_ALT_RATE, -1.0f);
    } else if (is_barrier_type(od->type) && pp.altitude <= 1 && s.ordnance > 0) {
        // The turned heading lasts only where aim_shot hands it back, as for a slow charge laid
        // from the ground; other shots get s.heading below. The raise takes a charge at altitude 1
        // up to 31.
        pp.heading = static_cast<i16>(pp.heading + DROP_TURN);
        pp.altitude = static_cast<i16>(pp.altitude + DROP_RAISE);
    }

    ObjectRecord& asked = object_table[s.row];
    if (asked.weapon_shots >= 2) {
        // The count left goes to the projectile, so a shooter with 4 gives it 3. The row that was
        // asked keeps its own count, and without a target it passes on its aim point too.
        pr.weapon_shots = asked.weapon_shots - 1;
        if (asked.target < 0) {
            pr.aim_x = asked.aim_x;
            pr.aim_y = asked.aim_y;
            pr.aim_altitude = asked.aim_altitude;
        }
    } else {
        pr.weapon_shots = 0;
        // A negative count stays: it marks a shooter its shot uses up.
        if (asked.weapon_shots >= 0) asked.weapon_shots = 0;
    }
    pr.target = s.target;
    // Cleared before aim_shot and flight_mode, which add their own flags; clearing later would
    // lose the dropped, lobbed or launch marks.
    pr.flags = 0;

    aim_shot(s);
    // A shot at ground level is lifted to 1. The torpedo line comes after it and puts torpedoes
    // from low shooters back to 0.
    if (pp.altitude == 0) pp.altitude = 1;
    if (od->armor_class == ARMOR_TORPEDO && sp.altitude < 2) pp.altitude = 0;
    pp.kind = PLACE_KIND_PROJECTILE;
    pp.heading = static_cast<i16>(s.heading);
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(s.heading, &dx, &dy);
    // Uses the projectile's max_speed as it stands after aim_shot, which may have slowed it for a
    // release from the air.
    pr.vel_x = pr.max_speed * dx;
    pr.vel_y = pr.max_speed * dy;
    pr.vel_z = s.flight != 0 ? s.vertical_travel / static_cast<f32>(s.flight) : 0.0f;

    wpn_spawn_fire_effect(s.shooter, s.mx, s.my);
    flight_mode(s);

    // The extra one means that even a flight of 0 starts with a count of 1.
    pr.state_counter = s.flight + 1;
    pr.shooter = s.credit;
    switch (od->type) {
    case DEF_TYPE_LARGEMISSILE: {
        const i32 carrier = obj_linked_row(sh.boarding_carrier);
        if (carrier > 0) pr.shooter = carrier;
        // A large missile can be shot at, so it gets health of its own and, unlike the default
        // case, stays on the side it was spawned with. Its launcher starts its order list again in
        // the state for its mode.
        pr.unit_health = 1;
        ObjectRecord& shooter = object_table[s.shooter];
        shooter.order_position = 0;
        shooter.process = ai_state_handler_of(shooter.mode_byte);
        break;
    }
    case DEF_TYPE_LAND:
    case DEF_TYPE_BARRIER:
    case DEF_TYPE_MORALE:
        pp.side = sp.side;
        break;
    default:
        // Ordinary shots turn neutral, and wpn_fire refuses neutral targets, so units do not fire
        // at them in flight.
        pp.side = SIDE_NEUTRAL;
        break;
    }
    // Runs after flight_mode because lob may just have set this flag; small bullets do without it.
    if (od->type == DEF_TYPE_SMALLBULLET) pr.flags &= ~OBJF_LOBBED;
    pr.weapon_p2 = sh.weapon_p2;

    if (sh.weapon_shots < 0) use_up_shooter(s);
    launch_replay(s);
    shot_light(s);
    // Barrier charges lay the whole salvo at once, each firing the next: a count of 4 gives
    // charges holding 3, 2 and 1 if each call gets through, and the last one stops. The count is
    // then zeroed so that a charge does not fire again.
    if (pr.process == ai_state_mine && pr.weapon_shots >= 2) {
        wpn_fire(s.projectile);
        pr.weapon_shots = 0;
    }
}

}  // namespace

// Returns 1 on every path, so the result does not tell a caller whether a shot left. Refusals come
// first; from take_round on, the shot is being paid for.
i32 wpn_fire(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    if (is_launcher(row) && o.passenger_count == 0 && pending_launch_id == 0) return 1;
    if (def_is_kind37_on_water(row)) return 1;
    // A target that has turned neutral also ends the salvo, so the remaining shots are not kept
    // for a later one.
    if (o.target >= 0 && obj_row_in_table(o.target) && placement_table[o.target].side == SIDE_NEUTRAL) {
        o.weapon_shots = 0;
        return 1;
    }
    Shot s{};
    s.row = row;
    s.shooter = row;
    // The sign is checked first because a negative number could have the flag bit set by chance.
    // With the flag, a passenger does the shooting and its own weapon, ammo and position count.
    if (o.weapon_def > 0 && (o.weapon_def & PASSENGER_WEAPON)) {
        s.shooter = ai_weapon_passenger(row);
        if (s.shooter < 0) return 1;
    }
    ObjectRecord& sh = object_table[s.shooter];
    const PlacementRecord& sp = placement_table[s.shooter];

    recoil(s.shooter);
    // The first call starts the firing sequence and, if that has a length, leaves without
    // shooting. A later call that finds the countdown running goes on to fire.
    if (sh.launch_countdown == 0) {
        sh.launch_countdown = obj_start_sequence(s.shooter, 1);
        if (sh.launch_countdown != 0) return 1;
    }
    if (is_launcher(s.shooter)) {
        // In a network game another side's launcher fires only when an id is already pending; one
        // of the player's own reserves a new id here.
        if (net_state != NET_STATE_OFF && sp.side != SIDE_OWN && pending_launch_id == 0) return 1;
        if (sp.side == SIDE_OWN && pending_launch_id == 0)
            pending_launch_id = obj_next_object_id(net_state != NET_STATE_OFF ? sh.owner : 0);
    }

    // Remembered for sub-munitions, which read this row through their own shooter field to find
    // the target.
    sh.aimed_row = sh.target;
    s.credit = s.shooter;
    if (sp.kind == PLACE_KIND_PROJECTILE) {
        // A sub-munition fires its own kind on behalf of whoever fired it.
        s.ordnance = sh.def;
        const i32 up = sh.shooter;
        if (dynamic_row(up)) {
            // Credit and target come from the unit that fired the salvo, not from the projectile.
            // If that unit is gone, the shot has no target and is credited to the projectile.
            s.credit = up;
            s.target = object_table[up].aimed_row;
            const i32 length = obj_start_sequence(up, 1);
            if (length != 0 && object_table[up].def >= 0 && object_table[up].def < RESOURCE_DEF_MAX) {
                // Marks the frame where the unit's action ends, counting the delay: start 4, count
                // 6 and delay 2 give 10 * 3 = 30.
                const ActionSequence& a = def_graphics_table[object_table[up].def].actions[1];
                object_table[up].seq_frame_2 = (a.start + a.count) * (a.delay + 1);
            }
        } else {
            s.target = -1;
        }
    } else {
        s.ordnance = sh.weapon_def;
        s.target = sh.target;
    }
    if (!take_round(s.shooter)) return 1;

    if (s.shooter == row) snd_play_unit_voice(row, VOICE_SHOOTING);
    // The target is told who fires at it, even if release later fails to spawn anything.
    if (dynamic_row(s.target)) {
        object_table[s.target].engage_timer = ENGAGE_MARK_SHOT;
        object_table[s.target].fire_target = s.shooter;
    }
    if (s.ordnance < 0) return 1;
    // The flag has to come off before the number is used to look up a definition.
    s.ordnance &= ~PASSENGER_WEAPON;

    if (is_launcher(s.shooter)) launch_first_passenger(s.shooter);
    ai_spend_supply(s.shooter, sh.weapon_p5);
    shot_sound(s.shooter, s.ordnance);
    muzzle_point(s.shooter, false, &s.mx, &s.my);
    // Only a starting heading: release spawns with it, and aim_shot keeps it for a shot without a
    // target.
    s.heading = muzzle_heading(s.shooter);
    release(s);
    return 1;
}

i32 wpn_state_fire_ordnance(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // Does nothing while the cooldown runs. The count is set again before reach and angle are
    // checked, so an attempt that fails them waits as well.
    if (o.fire_count != 0) return 1;
    o.fire_count = FIRE_COOLDOWN;
    const bool airborne = p.altitude > AIRBORNE;
    if (o.target < 0 || !obj_live_row(o.target)) {
        wpn_fire(row);
    } else {
        const i32 t = o.target;
        const i32 dx = ix(t) - ix(row), dy = iy(t) - iy(row);
        const i32 want = r3d_angle_of_vector(dx, dy);
        obj_turn_toward_vector(row, static_cast<f32>(dx), static_cast<f32>(dy));
        // In whole units, as the pursuit counts it: a unit the pursuit
        // hands over at its reach is in reach here too, never a fraction
        // short of it and left standing.
        const i32 dist = ai_int_distance(ix(row), iy(row), ix(t), iy(t));
        const bool short_reach = o.weapon_p4 < SHORT_REACH && airborne;
        // A target that blocks the unit's way counts as in reach at any distance; blocker holds
        // the row plus one.
        const bool in_reach = dist <= o.weapon_p4 || short_reach || o.blocker == t + 1;
        // Folds the difference into half a turn either way before taking its size. A wanted
        // heading of 10 and a heading 10 below a full turn give 20; the added turn is needed
        // because % keeps a negative sign.
        i32 error = std::abs(((want - p.heading) % ANGLE_UNITS + ANGLE_UNITS + ANGLE_UNITS / 2) % ANGLE_UNITS -
                             ANGLE_UNITS / 2);
        // Close-range weapons on airborne shooters, and torpedoes from above altitude 10, fire
        // whatever the heading.
        if (short_reach || (ordnance_armor(o.weapon_def) == ARMOR_TORPEDO && p.altitude > HIGH_TARGET)) error = 0;
        if (!(in_reach && (error < AIM_TOLERANCE || (o.weapon_flags & WEAPON_TURRET_FIRE)))) {
            // Out of reach: the target drove off while the gun cooled, or a
            // new attack order named another target while the unit stood
            // here firing (the order list sees it already attacking and lets
            // it be). Nothing would ever bring it in reach, so a ground unit
            // that can move takes up its attack list from the start and goes
            // after it; a gun that cannot move waits for it to come.
            const bool beyond = dist > o.weapon_p4;
            if (!in_reach && beyond && p.altitude < 1 && o.max_speed > 0.0f &&
                o.order_list[0] == STATE_MOVE_TO_TARGET) {
                o.order_position = 0;
                o.process = wpn_run_next_order;
            }
            return 1;
        }
        wpn_fire(row);
    }
    o.state_counter = 0;
    // The shot may have used up the shooter, so the row is checked before it gets a new process.
    if (o.process == obj_state_end || !obj_live_row(row)) return 1;
    const i32 type = ordnance_type(o.weapon_def);
    const bool salvo_kind =
        type == DEF_TYPE_LARGEMISSILE || ordnance_armor(o.weapon_def) == ARMOR_BARRIER_LAYER || o.weapon_shots > 1;
    if (salvo_kind) {
        // A single large missile or barrier charge ends the attack, and the unit returns to its
        // saved state or its mode's state. With more shots in the count it goes on through its
        // orders.
        if (o.weapon_shots < 2) {
            o.order_position = 0;
            o.process = ai_state_handler_of(o.resume_state != 0 ? ai_resume_state_code(o.resume_state) : o.mode_byte);
        } else {
            o.process = wpn_run_next_order;
        }
    } else {
        o.process = wpn_run_next_order;
    }
    const bool aims_high = o.aim_altitude > AIRBORNE;
    const bool plane_or_heli = o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER;
    // Planes and helicopters turn away after a plain shot at something high; helicopters also do
    // so after a shot at the ground, unless it was a single large missile or barrier charge.
    const bool high_break = !salvo_kind && plane_or_heli && aims_high;
    const bool ground_break =
        o.mode_byte == MODE_HELICOPTER && o.aim_altitude < 1 && (!salvo_kind || o.weapon_shots > 1);
    if (!high_break && !ground_break) return 1;
    // The next state is run at once so that saved_process gets the state it leads to, to be taken
    // up again after the turn. Avoiding an obstacle is not worth keeping and leaves the older
    // saved process.
    if (o.process) o.process(row);
    if (!obj_live_row(row)) return 1;
    if (o.process != ai_state_handler_of(STATE_AVOID_OBSTACLE)) o.saved_process = o.process;
    o.state_counter = o.mode_byte == MODE_HELICOPTER ? -1 : 0;
    o.state_step = aims_high ? HIGH_AIM_TURN : GROUND_AIM_TURN;
    ai_choose_break_turn(row);
    return 1;
}

i32 wpn_next_order_from_list(i32 row) {
    ObjectRecord& o = object_table[row];
    o.state_counter = 0;
    // A position past the last entry (a full list with no end mark, or a bad
    // saved game) is taken as the list's end rather than read beyond it.
    i32 entry = o.order_position < OBJ_ORDER_LIST_SIZE ? o.order_list[o.order_position] : OBJ_ORDER_LIST_END;
    // A used entry costs one call: the position moves on and the process stays as it is.
    if (entry == OBJ_ORDER_LIST_SKIP) {
        ++o.order_position;
        return 1;
    }
    if (entry == OBJ_ORDER_LIST_RESTART) {
        o.order_position = 0;
        entry = o.order_list[0];
        // If the first entry is already used up, the list starts from the second one on the next
        // call.
        if (entry == OBJ_ORDER_LIST_SKIP) {
            o.order_position = 1;
            return 1;
        }
    }
    if (entry == OBJ_ORDER_LIST_END) {
        o.process = ai_state_handler_of(placement_table[row].initial_state);
        o.order_position = 0;
        return 1;
    }
    o.process = ai_state_handler_of(entry);
    // One-shot states are struck out as they start, so a list that restarts does not repeat them:
    // with a one-shot, a patrol and a restart, later rounds run just the patrol.
    if (entry >= 0 && entry < STATE_SLOT_COUNT && one_shot_state_table[entry] != 0)
        o.order_list[o.order_position] = OBJ_ORDER_LIST_SKIP;
    ++o.order_position;
    return 1;
}

i32 wpn_run_next_order(i32 row) {
    if (ai_is_manoeuvring(row)) {
        // While the unit is manoeuvring the list does not advance, and the saved process is
        // dropped so that the manoeuvre has none to go back to.
        object_table[row].saved_process = nullptr;
        return 1;
    }
    return wpn_next_order_from_list(row);
}

i32 wpn_state_drift_stop(i32 row) {
    ObjectRecord& o = object_table[row];
    // Takes 0.5 off each part of the velocity and stops at zero instead of swinging past it: a
    // kick of 4 along one axis is gone after 8 calls.
    const auto settle = [](f32 v) {
        if (v > 0.0f) return v > RECOIL_SETTLE ? v - RECOIL_SETTLE : 0.0f;
        return v < -RECOIL_SETTLE ? v + RECOIL_SETTLE : 0.0f;
    };
    o.vel_x = settle(o.vel_x);
    o.vel_y = settle(o.vel_y);
    // With the process cleared, wpn_update_part_rows goes back to animating the turret instead of
    // running this state.
    if (o.vel_x == 0.0f && o.vel_y == 0.0f) o.process = nullptr;
    return 1;
}

i32 wpn_state_fire_once(i32 row) {
    ObjectRecord& o = object_table[row];
    if (dynamic_row(o.target)) {
        object_table[o.target].engage_timer = ENGAGE_MARK_ONCE;
        object_table[o.target].fire_target = row;
    }
    ++o.state_counter;
    // A shooter on the ground waits for its tenth call. One in the air, or with ordnance of a type
    // above the bridge code, fires on the first.
    const bool ready = o.state_counter >= FIRE_ONCE_DELAY || placement_table[row].altitude > 0 ||
                       ordnance_type(o.weapon_def) > DEF_TYPE_BRIDGE;
    if (!ready) return 1;
    wpn_fire(row);
    if (!obj_live_row(row) || placement_table[row].side == SIDE_NEUTRAL || o.process == obj_state_end) return 1;
    // Goes back to the saved process unless that is this very state, which would make the unit
    // fire again and again.
    o.process = o.saved_process == wpn_state_fire_once || !o.saved_process ? wpn_run_next_order : o.saved_process;
    return 1;
}

i32 wpn_spawn_fire_effect(i32 row, f32 x, f32 y) {
    const ResourceDef* d = def_of_row(row);
    // The effect is optional, and the result is 0 with or without it.
    if (!d || d->fire_effect <= 0) return 0;
    const i32 e = wpn_spawn_effect(d->fire_effect, static_cast<i32>(x), static_cast<i32>(y), muzzle_heading(row),
                                   fx_state_smoke_puff, placement_table[row].altitude + d->alt_delta_2, SIDE_NEUTRAL);
    if (e <= 0) return 0;
    object_table[e].state_counter = 1;
    object_table[e].carrier = 0;
    placement_table[e].kind = PLACE_KIND_SMOKE;
    return 0;
}

void wpn_update_part_rows(i32 row) {
    if (!obj_live_row(row)) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    const i32 turret = d ? d->rotate_link : 0;
    const i32 n = o.part_count < OBJ_PART_MAX ? o.part_count : OBJ_PART_MAX;
    for (i32 k = 0; k < n; ++k) {
        const i32 part = o.part_rows[k];
        // A part that is the unit itself is skipped, since running its process from here could
        // lead straight back into this call.
        if (part <= 0 || part >= OBJ_TABLE_ROWS || part == row) continue;
        ObjectRecord& po = object_table[part];
        PlacementRecord& pp = placement_table[part];
        // Link values below the aimed one name the spinning part, counted from 1, so link 1 turns
        // part 0. It turns by the unit's whole-number speed; at 0.6, which is cut to 0, it turns
        // by 20.
        if (turret >= 1 && turret < DEF_TURRET_AIMED && k == turret - 1) {
            const i32 spin = static_cast<i32>(o.speed) != 0 ? static_cast<i32>(o.speed) : SPIN_WHEN_STILL;
            pp.heading = static_cast<i16>(pp.heading - spin);
            pp.target_heading = pp.heading;
        } else if (turret != DEF_TURRET_AIMED) {
            pp.heading = p.heading;
            pp.target_heading = p.target_heading;
        }
        // Parts follow the hull's pitch and roll except while a launch is counting down, when they
        // keep the ones they have.
        if (o.launch_countdown == 0) {
            pp.pitch = p.pitch;
            pp.roll = p.roll;
        }
        if (po.process) {
            po.process(part);
        } else if (pp.graphic & GFX_ANIM) {
            fx_advance_frame(part);
        }
    }
}
