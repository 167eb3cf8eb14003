#include "ai/behaviour_mines.h"

#include <cmath>
#include <initializer_list>

#include "ai/air_parks.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/construction.h"
#include "ai/damage.h"
#include "ai/ground_movement.h"
#include "ai/movement_internal.h"
#include "ai/object_bounds.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "ai/supply.h"
#include "ai/unit_state.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "ai/sight.h"
#include "ai/wrecks_drones.h"
#include "map/path_requests.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "script/trigger_events.h"
#include "sim/armour_classes.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/kind_codes.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"

namespace {

// The door's ticks per frame: the first action sequence's step count, a
// negative value counting as 0 as sequences do, plus one.
i32 door_ticks(i32 def) {
    const i32 delay = def_graphics_table[def].actions[0].delay;
    return (delay < 0 ? 0 : delay) + 1;
}

void silo_smoke(i32 row) {
    const i32 def = def_find_by_name(SILO_SMOKE_NAME);
    if (def <= 0) return;
    const PlacementRecord& p = placement_table[row];
    const i32 puff = obj_spawn(def, static_cast<i32>(p.x), static_cast<i32>(p.y), 0, fx_state_smoke_puff, 0, SIDE_NEUTRAL);
    if (puff <= 0 || !obj_live_row(puff)) return;
    ObjectRecord& o = object_table[puff];
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    o.state_counter = 1;
    o.carrier = o.boarding_carrier = 0;
    placement_table[puff].kind = PLACE_KIND_SMOKE;
    o.zoom = 2.0f;
}

}  // namespace

i32 ai_state_open_silo_fire(i32 row) {
    ObjectRecord& o = object_table[row];
    i32& c = o.state_counter;
    if (c < 0) c = 0;
    if (o.target > 0 && (!obj_live_row(o.target) || placement_table[o.target].side == SIDE_NEUTRAL)) o.target = -1;
    const bool target = o.target > 0;
    const i32 frames = def_graphics_table[o.def >= 0 && o.def < RESOURCE_DEF_MAX ? o.def : 0].frame_count;
    if (c < SILO_OPEN && target) {
        // Opening: wait until a weapon can be loaded for the target.
        if (!ai_select_weapon_for_target(row)) return 1;
        if (frames > 0) {
            ++o.seq_frame_2;
            if (o.seq_frame_2 / door_ticks(o.def) >= frames - 1) c = SILO_OPEN - 1;
        }
        ++c;
        return 1;
    }
    if (c >= 1 && c < SILO_FIRE) {
        ++c;
        if (c >= SILO_OPEN && target && effects_skip_frames <= 0 && c % 4 == 0) silo_smoke(row);
        return 1;
    }
    if (c == SILO_FIRE && target) {
        o.aim_x = static_cast<i32>(placement_table[o.target].x);
        o.aim_y = static_cast<i32>(placement_table[o.target].y);
        ai_select_weapon_for_target(row);
        wpn_fire(row);
        o.process = ai_state_open_silo_fire;
        c = SILO_FIRE + 1;
        o.target = -1;
        return 1;
    }
    if (c > SILO_OPEN && c < SILO_CLOSE) {
        ++c;
        return 1;
    }
    if (c >= SILO_CLOSE && c < SILO_CLOSED) {
        if (frames > 0 && --o.seq_frame_2 < 1) c = SILO_CLOSED - 1;
        ++c;
        return 1;
    }
    if (c >= SILO_CLOSED) {
        ++c;
        if (c == SILO_CYCLE_END || target) c = 0;
    }
    return 1;
}

namespace {

bool dead(i32 row) { return placement_table[row].side == SIDE_NEUTRAL; }

// A dropped charge or mine sinks to the ground; true while it still falls.
bool fall(i32 row, i32 fast, i32 slow) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (p.altitude < 1) return false;
    o.vel_z = 0.0f;
    p.altitude = static_cast<i16>(p.altitude - (p.altitude > 30 ? fast : slow));
    if (p.altitude <= 4) o.vel_x = o.vel_y = 0.0f;
    return true;
}

// The objects of the grid cells within `reach` of the row, each once.
template <class Visit>
void for_each_near(i32 row, i32 reach, Visit visit) {
    const i32 x = static_cast<i32>(placement_table[row].x), y = static_cast<i32>(placement_table[row].y);
    for (i32 cy = y - reach; cy <= y + reach; cy += OBJ_GRID_CELL_SIZE)
        for (i32 cx = x - reach; cx <= x + reach; cx += OBJ_GRID_CELL_SIZE)
            for (i32 r = obj_grid_head_at(cx, cy), guard = 0; r >= 0 && r < OBJ_TABLE_ROWS && guard < OBJ_TABLE_ROWS;
                 r = object_table[r].next_in_cell, ++guard)
                if (r != row && obj_live_row(r) && !visit(r)) return;
}

// Something that can set off a charge or mine: alive on the ground, not a
// projectile or effect, and not carried unless it walks the ground.
bool victim(i32 r) {
    const ObjectRecord& v = object_table[r];
    const PlacementRecord& vp = placement_table[r];
    if (vp.altitude > 0 || dead(r) || vp.kind == PLACE_KIND_PROJECTILE || vp.kind == PLACE_KIND_SMOKE) return false;
    return v.carrier == 0 || v.ground_level != 0.0f;
}

// Radius of a charge or mine: its reach, 20 when it has none.
i32 trigger_radius(const ObjectRecord& o) { return o.weapon_p4 != 0 ? o.weapon_p4 : CHARGE_DEFAULT_REACH; }

i32 blow(i32 row, bool announce) {
    const ObjectRecord& o = object_table[row];
    wpn_blast_around_object(row, o.weapon_p4, o.weapon_p2);
    wpn_impact(row);
    if (announce && net_state != NET_STATE_OFF)
        net_send_area_removal(row, static_cast<i32>(placement_table[row].x), static_cast<i32>(placement_table[row].y),
                              NET_AREA_REMOVAL_CHARGE);
    return obj_kill(row);
}

void bury(i32 row) {
    ai_stop(row);
    placement_table[row].kind = PLACE_KIND_PROJECTILE;
    placement_table[row].altitude = -1;
}

i32 remove_mine(i32 row) {
    if (net_state != NET_STATE_OFF)
        net_send_area_removal(row, static_cast<i32>(placement_table[row].x), static_cast<i32>(placement_table[row].y),
                              NET_AREA_REMOVAL_CHARGE);
    return obj_kill(row);
}

}  // namespace

i32 ai_state_delay_trigger(i32 row) {
    ObjectRecord& o = object_table[row];
    if (o.state_counter <= 2) o.state_step = 0;
    if (fall(row, 10, 2)) return 1;
    bury(row);
    ++o.state_counter;
    if (o.state_step >= 0) {
        const i32 r = trigger_radius(o);
        const f32 x = placement_table[row].x, y = placement_table[row].y;
        const i32 side = placement_table[row].side;
        for_each_near(row, r + OBJ_GRID_CELL_SIZE, [&](i32 v) {
            if (!victim(v) || placement_table[v].side == side) return true;
            if (std::fabs(placement_table[v].x - x) < r && std::fabs(placement_table[v].y - y) < r) {
                o.state_step = -CHARGE_FUSE_STEPS;
                return false;
            }
            return true;
        });
        return 1;
    }
    if (++o.state_step < 0) return 1;
    return blow(row, true);
}

i32 ai_state_wait_trigger(i32 row) {
    ObjectRecord& o = object_table[row];
    if (o.state_counter <= 2) o.state_step = 0;
    ++o.state_counter;
    if (fall(row, 10, 2)) return 1;
    bury(row);
    placement_table[row].side = SIDE_NEUTRAL;
    if (o.state_step >= 0) return 1;
    if (++o.state_step < 0) return 1;
    return blow(row, false);
}

i32 ai_state_mine(i32 row) {
    ObjectRecord& m = object_table[row];
    PlacementRecord& mp = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    const i32 armor = d ? d->armor_class : 0, type = d ? d->type : -1;
    const i32 launcher = obj_live_row(m.shooter) && !dead(m.shooter) ? m.shooter : -1;
    if (launcher > 0) m.army = placement_table[launcher].side;
    if (mp.altitude >= 1) {
        m.vel_z = 0.0f;
        if (mp.altitude > 30 || armor == ARMOR_SENSOR || armor == ARMOR_MINE_WAKER) {
            if (armor == ARMOR_HIDDEN_MINE) {
                // Thrown up by the launcher, then pulled down.
                const f32 vz = fx_register_f(row, FX_REG_ALT_DELTA);
                mp.altitude = static_cast<i16>(mp.altitude + static_cast<i32>(vz));
                fx_set_register_f(row, FX_REG_ALT_DELTA, vz + fx_register_f(row, FX_REG_ALT_RATE));
            } else if (type == DEF_TYPE_MORALE) {
                // Leaflets drift back on the air as they come down.
                const f64 a = static_cast<f64>(mp.heading) * ANGLE_TO_RADIANS;
                m.vel_x = static_cast<f32>(-MORALE_DRIFT * std::cos(a));
                m.vel_y = static_cast<f32>(MORALE_DRIFT * std::sin(a));
                mp.altitude = static_cast<i16>(mp.altitude - MORALE_SINK);
            } else {
                mp.altitude = static_cast<i16>(mp.altitude - MINE_SINK_FAST);
            }
        } else {
            mp.altitude = static_cast<i16>(mp.altitude - 2);
            if (mp.altitude <= 4) m.vel_x = m.vel_y = 0.0f;
        }
        if (mp.altitude < 1) {
            m.state_counter = 1;
            const i32 x = static_cast<i32>(mp.x), y = static_cast<i32>(mp.y);
            const i32 cls = map_terrain_class_at(x, y);
            if (cls == TERRAIN_OCEAN || cls == TERRAIN_RIVER) {
                snd_play_at(SFX_SPLASH, x, y);
                const i32 splash = wpn_spawn_named_effect("Splash", x, y, 0, fx_state_anim_once_successor, 0, SIDE_NEUTRAL);
                if (splash > 0) placement_table[splash].kind = PLACE_KIND_SMOKE;
            }
        }
        return 1;
    }
    mp.altitude = -1;
    ai_stop(row);
    if (armor == ARMOR_SENSOR) {
        // A floating sensor never goes off: on water it watches for the
        // other side until its time is up; on land it breaks up.
        const i32 cls = map_terrain_class_at(static_cast<i32>(mp.x), static_cast<i32>(mp.y));
        if (cls != TERRAIN_OCEAN && cls != TERRAIN_RIVER) {
            ai_spawn_impact_effect(row);
            return remove_mine(row);
        }
        obj_step_sequence(row, SENSOR_SEQUENCE);
        ++m.state_counter;
        ai_spot_enemies(row);
        if (m.state_counter >= SENSOR_LIFE) return remove_mine(row);
        return 1;
    }
    const i32 r = armor == ARMOR_MINE_WAKER ? MINE_WAKER_REACH : trigger_radius(m);
    if (armor == ARMOR_MINE_WAKER) m.weapon_p4 = r;
    if (mp.kind != PLACE_KIND_SMOKE && !(m.flags & OBJF_SEEN)) mp.side = 0;
    ++m.state_counter;
    i32 hit = -1;
    const f32 x = mp.x, y = mp.y;
    for_each_near(row, r + OBJ_GRID_CELL_SIZE, [&](i32 v) {
        if (!victim(v)) return true;
        const i32 vt = def_type_of_row(v);
        if (vt == DEF_TYPE_MORALE || (vt == DEF_TYPE_BARRIER && armor != ARMOR_MINE_WAKER)) return true;
        if (v == launcher && m.state_counter <= MINE_LAUNCHER_GRACE) return true;
        const ObjectRecord& vo = object_table[v];
        if (std::fabs(placement_table[v].x + vo.vel_x - x) <= r && std::fabs(placement_table[v].y + vo.vel_y - y) <= r) {
            hit = v;
            return false;
        }
        return true;
    });
    if (hit < 0) {
        // A mine laid by the map, or whose launcher has been cleared away
        // (which clears its shooter), waits for ever; the launcher's wreck
        // still counts as its launcher.
        const bool launched = m.shooter > 0 && obj_live_row(m.shooter);
        i32 limit = 0;
        if (armor == ARMOR_MINE_WAKER) limit = 1000;
        else if (type == DEF_TYPE_MORALE) limit = 2000;
        else if (launched || (armor == ARMOR_HIDDEN_MINE && mp.side != 0)) limit = 3600;
        if (limit > 0 && m.state_counter >= limit) return remove_mine(row);
        return 1;
    }
    ObjectRecord& v = object_table[hit];
    if (armor == ARMOR_HIDDEN_MINE || def_armor_of_row(hit) == ARMOR_HIDDEN_MINE) ai_wake_nearby_mines(hit, row);
    ai_stop(hit);
    bool defused = false;
    if (v.flags & OBJF_MINE_CLEARER) {
        ai_defuse_mines_near(hit, row);
        defused = true;
    } else if (armor == ARMOR_MINE_WAKER && def_type_of_row(hit) == DEF_TYPE_BARRIER) {
        ai_defuse_mines_near(row, hit);
        defused = true;
    } else {
        v.blocker = ~row;
    }
    if (m.weapon_def < 0) return defused ? remove_mine(row) : 1;
    // Leaflets are read by units only: on a building or a map object they
    // are lost without effect.
    const bool reader = hit >= static_object_count;
    if (type == DEF_TYPE_MORALE && reader) {
        if (launcher > 0 && placement_table[launcher].side == placement_table[hit].side) return 1;
        // In a network game the machine whose side laid the mine speaks for
        // the hit; the others hear of it.
        if (net_state == NET_STATE_OFF) {
            v.countdown_step -= 2;
        } else if (v.id != 0 && m.army == SIDE_OWN) {
            v.countdown_step -= 2;
            net_send_object_counter(hit, -2);
            net_send_area_removal(row, static_cast<i32>(mp.x), static_cast<i32>(mp.y), NET_AREA_REMOVAL_CHARGE);
        }
        ai_neutralise_unit(hit);
        return obj_kill(row);
    }
    if (type == DEF_TYPE_MORALE || (v.flags & OBJF_MINE_CLEARER)) {
        if (v.flags & OBJF_MINE_CLEARER) ai_defuse_mines_near(hit, row);
    } else {
        trig_handle_event(hit, TRIGGER_EVENT_DESTROYED);
        // A unit the network knows is hurt by the machine whose side laid
        // the mine, which tells the others first.
        const bool told = net_state != NET_STATE_OFF && v.id != 0;
        if (!told || m.army == SIDE_OWN) {
            if (told)
                net_send_damage_event(hit, MINE_DAMAGE, 0, m.id, row, static_cast<i32>(mp.x),
                                      static_cast<i32>(mp.y));
            ai_damage_linked_units(hit, MINE_DAMAGE, row);
            ai_apply_damage(hit, MINE_DAMAGE, row);
        }
    }
    if (type != DEF_TYPE_MORALE) wpn_impact(row);
    return remove_mine(row);
}

namespace {

// The step count between two shots of a unit on the move: slower units try
// more often, never more often than every third step.
i32 fire_interval(const ObjectRecord& o) {
    const i32 f = 10 - static_cast<i32>(o.speed);
    return f < 3 ? 3 : f;
}

// One shot with the laid-barrier mark set while it leaves. In a network game
// side 1's machine announces the shot and fires it; the others wait for it.
void fire_marked(i32 row) {
    ObjectRecord& o = object_table[row];
    o.launch_countdown = 1;
    if (net_state == NET_STATE_OFF) {
        wpn_fire(row);
    } else if (placement_table[row].side == SIDE_OWN) {
        net_send_aimed_fire(row);
        wpn_fire(row);
    }
    o.launch_countdown = 0;
}

// Writes the order list from its first entry on, ending it.
void set_orders(ObjectRecord& o, std::initializer_list<i32> codes) {
    i32 k = 0;
    for (const i32 c : codes) o.order_list[k++] = c;
    o.order_list[k] = OBJ_ORDER_LIST_END;
    o.order_position = 0;
}

// A bombarding unit's task is over: a ground unit carries on and waits for
// orders, an aircraft heads home. The order list takes over from the next
// step on.
void finish_bombardment(i32 row) {
    ObjectRecord& o = object_table[row];
    o.state_counter = 0;
    if (placement_table[row].altitude <= 0) {
        set_orders(o, {STATE_CONTINUE_MOTION, STATE_WAIT_FOR_ORDERS_2});
    } else {
        ai_reset_destination_to_home(row);
        set_orders(o, {STATE_TO_BASE});
    }
    o.process = wpn_run_next_order;
}

bool barrier_weapon(i32 weapon) {
    if (weapon <= 0 || weapon >= RESOURCE_DEF_MAX) return false;
    const i32 armor = resource_def_table[weapon].armor_class;
    return armor == ARMOR_SENSOR || armor == ARMOR_BARRIER_LAYER || armor == ARMOR_MINE_WAKER;
}

}  // namespace

i32 ai_state_lay_barriers(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    ai_load_weapon_slot(row, 0);
    const i32 h = obj_turn_toward_vector(row, static_cast<f32>(o.aim_x) - p.x, static_cast<f32>(o.aim_y) - p.y);
    i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    ++o.state_counter;
    const i32 f = fire_interval(o);
    const bool ground = p.altitude <= 0;
    if (ground && d <= 128 && o.state_step == 0) {
        // Once, on the way in: the barrier goes down a little beyond the point.
        const f64 a = obj_normalise_angle(p.target_heading) * ANGLE_TO_RADIANS;
        const f64 ahead = 40.0 - o.size_3;
        o.aim_x = static_cast<i32>(o.aim_x + ahead * std::cos(a));
        o.aim_y = static_cast<i32>(o.aim_y - ahead * std::sin(a));
        ++o.state_step;
        d = ai_distance_to(row, o.aim_x, o.aim_y);
    }
    if (barrier_weapon(o.weapon_def)) {
        if (d <= 32) fire_marked(row);
    } else {
        const bool full_speed = std::fabs(o.speed - o.max_speed) <= 0.15f;
        const bool in_band = p.altitude >= 2 ? d >= 30 && d <= 240 : d >= 65 && d <= 319;
        if (full_speed && o.state_counter % f == 0 && o.blocker == 0 && in_band && h <= 100) fire_marked(row);
    }
    if (ground) {
        if (o.speed < o.max_speed - 0.1f) obj_start_sequence(row, 0);
        else obj_step_sequence(row, 1);
    }
    if (d <= 32) {
        o.state_counter = 0;
        const bool queued = obj_has_queued_order(row) != 0;
        if (ground) {
            ai_stop(row);
            if (queued) set_orders(o, {STATE_WAIT_FOR_ORDERS_2});
            else set_orders(o, {STATE_CONTINUE_MOTION, STATE_WAIT_FOR_ORDERS_2});
        } else {
            ai_reset_destination_to_home(row);
            set_orders(o, {queued ? STATE_PATROL_AROUND : STATE_TO_BASE});
        }
        o.process = wpn_run_next_order;
        return wpn_run_next_order(row);
    }
    if (d <= 64 && (p.altitude <= 0 || o.mode_byte == MODE_HELICOPTER)) ai_brake_on_approach(row, static_cast<f32>(d));
    obj_turn_step(row);
    o.state_flags &= ~STATEF_HOLD;
    ai_set_velocity_from_heading(row);
    return 1;
}

i32 ai_state_attack_ground_point(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 h = obj_turn_toward_vector(row, static_cast<f32>(o.aim_x) - p.x, static_cast<f32>(o.aim_y) - p.y);
    ++o.state_counter;
    const i32 f = fire_interval(o);
    const i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    if (d >= 20 && d <= 100 && o.state_counter % f == 0 && h <= 100) {
        wpn_fire(row);
    } else if (d > 32) {
        obj_turn_step(row);
        o.state_flags &= ~STATEF_HOLD;
        // On the ground a unit not yet facing the point creeps while it turns.
        if (p.altitude <= 0 && h != 0) ai_set_velocity_at(row, o.speed / 3.0f);
        else ai_set_velocity_from_heading(row);
        return 1;
    }
    finish_bombardment(row);
    return 1;
}

i32 ai_state_engineer_build(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.state_flags &= ~(STATEF_CIRCLE | STATEF_HOLD);
    o.speed = o.max_speed;
    const i32 b = o.weapon_def > 0 && o.weapon_def < resource_def_count && o.weapon_def < RESOURCE_DEF_MAX ? o.weapon_def : 0;
    const bool mobile = o.max_speed > 0.0f;
    i32 gx = o.aim_x, gy = o.aim_y;
    if (mobile && b > 0 && resource_def_table[b].type != DEF_TYPE_BRIDGE) {
        // The builder stands off the site by the building's own extent.
        gx += resource_def_table[b].visual_range;
        gy += resource_def_table[b].visual_range;
    }
    ai_aim_heading_at(row, gx, gy);
    const i32 d = ai_distance_to(row, gx, gy);
    ++o.state_counter;
    const bool airborne = p.altitude > 0;
    // The distance is in whole units, its ends truncated first: a builder
    // slower than a unit a step could stand a unit short for good, swinging
    // across its goal, so within one unit it has arrived.
    const f32 arrived_within = o.speed < 1.0f ? 1.0f : o.speed;
    if (mobile && (d > arrived_within || airborne)) {
        ai_turn_steps_by_distance(row, d);
        o.state_counter = 0;
        ai_set_velocity_from_heading(row);
        if (airborne) ai_seek_landing_site(row, d);
        return 1;
    }
    const i32 side = p.side;
    const bool free_build = side == SIDE_OTHER && net_state == NET_STATE_OFF;
    const bool may_pay = net_state == NET_STATE_OFF || side == SIDE_OWN;
    if (b > 0 && (free_build || (may_pay && ai_side_supply(row) >= o.weapon_p5))) {
        ai_spend_supply(row, o.weapon_p5);
        spawn_context.word_a = o.id;
        const i32 site = obj_spawn(b, o.aim_x, o.aim_y, 0, ai_state_build_building, static_cast<i16>(p.altitude - 1), side);
        if (site > 0 && obj_live_row(site)) {
            ObjectRecord& s = object_table[site];
            const i32 keyed = o.group_key != 0 ? obj_find_by_id(o.group_key) : 0;
            s.build_row = keyed > 0 ? object_table[keyed].build_row : o.build_row;
            s.state_counter = mobile ? SITE_BUILDER_HEAD_START : 0;
            s.weapon_p5 = o.weapon_p5;
            s.state_step = 0;
            s.alias_id = 0;
            s.zoom = 0.01f;
            s.unit_health = s.max_health = SITE_HEALTH;
            s.unit_damage = 0;
            placement_table[site].side = static_cast<u8>(side);
            s.army = side;
            s.shooter = row;
            placement_table[site].kind = PLACE_KIND_ANNOUNCED;
            const i32 t = ai_checked_row(o.target);
            if (t > 0) {
                ObjectRecord& to = object_table[t];
                if (to.group_key != 0) s.group_key = to.group_key;
                to.group_key = s.id;
                s.alias_id = to.id;
                to.target_2 = row;
                o.target = -1;
            }
        }
    }
    o.state_counter = 0;
    if (o.order_position < OBJ_ORDER_LIST_SIZE)
        o.order_list[o.order_position] = airborne ? STATE_TO_BASE : STATE_WAIT_FOR_ORDERS_2;
    o.process = wpn_run_next_order;
    return 1;
}

i32 ai_state_fx_count_then_fade(i32 row) {
    placement_table[row].kind = PLACE_KIND_FLAT;
    if (++object_table[row].state_counter >= FX_FADE_AFTER) return fx_state_linger_fade(row);
    return 1;
}

i32 ai_is_engineer_building(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    return o.process == ai_state_engineer_build ||
                   (o.process == path_follow_handler && o.saved_process == ai_state_engineer_build)
               ? 1
               : 0;
}
