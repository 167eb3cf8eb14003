/*
 * Turns a hit into points that fill unit_damage one at a time; each time it reaches unit_health
 * the row takes a step that changes its art, runs a destruction sequence or kills it.
 * ai_apply_damage leads the way: a linked part hands the hit on, immune rows drop out, the amount
 * is scaled, and the points go to the static or the unit step. A row counts as dead once its
 * placement side is SIDE_NEUTRAL, and that change sets off the kill bookkeeping. The closing
 * functions judge, mostly by who owns an object id, which events another machine may apply here.
 */
#include "ai/damage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/arrivals.h"
#include "ai/launchers.h"
#include "ai/manoeuvres.h"
#include "ai/unit_state.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "map/terrain.h"
#include "map/terrain_query.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/present_random.h"
#include "platform/translate.h"
#include "script/roe.h"
#include "script/trigger_events.h"
#include "sim/blast.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "sim/unit_voice.h"
#include "ui/alert.h"
#include "ui/package_table.h"

// Slot 0 stays at zero: the counter below uses it for rows of no counted player or side and skips
// it.
i32 area_weapon_count[AREA_WEAPON_SLOTS] = {};

namespace {

// Replaces the computed points outright, so shield and veterancy do not weaken an area blast; at
// 500 health it is enough for 20 full steps.
constexpr i32 AREA_BLAST_POINTS = 10000;
// A destroyed bridge takes what stands on it along.
constexpr i32 BRIDGE_BLAST_RADIUS = 64;
constexpr i32 BRIDGE_BLAST_DAMAGE = 1000;
// Hit severities: they choose how a foot soldier dies.
constexpr i32 IMPACT_SHOT = 12;
constexpr i32 IMPACT_BLOWN_UP = 40;
constexpr i32 IMPACT_THROWN_UP = 60;
// A morale mine's victim lies within one grid cell of the mine.
constexpr i32 MINE_REACH = 160;

// A row that is neutral already takes no points, as the loop in ai_apply_damage tests this before
// each one.
bool is_dead(i32 row) { return placement_table[row].side == SIDE_NEUTRAL; }

// Step 1: damage to a part goes to the object it is linked to, halved.
void pass_on(i32& target, i32& amount) {
    if (target <= 0 || !obj_live_row(target)) return;
    ObjectRecord& o = object_table[target];
    if (o.group_key == 0) return;
    const i32 armor = def_armor_of_row(target);
    const i32 type = def_type_of_row(target);
    // These kinds keep their own health even when linked, so the hit stays on the row that was
    // struck.
    if (armor == ARMOR_HIDDEN_ART || armor == ARMOR_OWN_DAMAGE || type == DEF_TYPE_BRIDGE || type == DEF_TYPE_SUPPLY)
        return;
    const i32 linked = obj_find_by_id(o.group_key);
    if (linked <= 0) return;
    // The flag is read on the struck part but set on the object it links to. A part that carries
    // it passes on an amount of 0, which the sum below still makes 1.
    if (o.flags & OBJF_DAMAGE_PASSED) amount = 0;
    object_table[linked].flags |= OBJF_DAMAGE_PASSED;
    target = linked;
    // The added 1 keeps a small hit from vanishing: 40 becomes 21, and 1 stays 1.
    amount = static_cast<i32>(amount * 0.5 + 1.0);
}

bool immune(i32 row) {
    const i32 armor = def_armor_of_row(row);
    if (armor == ARMOR_INERT || armor == ARMOR_SATELLITE || armor == ARMOR_PAD) return true;
    // An air park is immune only while it has a link; without one it takes damage like other rows.
    if (armor == ARMOR_AIR_PARK && object_table[row].group_key != 0) return true;
    return object_table[row].process == ai_state_slide_to_point;
}

// A vehicle kill counts twice, because credit_attacker raises both counters for it: one level
// takes 8 infantry kills or 4 vehicle kills.
i32 kill_level(const ObjectRecord& o) { return (o.kills + o.vehicle_kills) / 8; }

const char* object_name(i32 row) {
    const char* name = ai_object_name_record(row);
    return name ? name : "";
}

void under_fire_notice(i32 row) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // This runs before the new points are added, so unit_damage still holds what earlier hits
    // left. Area blasts raise no notice.
    if (o.unit_damage >= o.unit_health || area_blast_kind != 0) return;
    if (p.side != SIDE_OWN || row < static_object_count || p.kind != PLACE_KIND_OBJECT) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s%s", object_name(row), plat_translate_text("\nis under fire...", 0));
    // With an empty name the text begins with the phrase's newline, which is not above a space, so
    // no alert appears. The cast keeps letters above 127 from counting as negative.
    if (static_cast<unsigned char>(text[0]) <= ' ') return;
    hud_show_alert_notice(text);
    hud_set_alert_notice_target(row, static_cast<i32>(p.x), static_cast<i32>(p.y));
}

// Comes last in a death: the trigger event has to fire while the row still has its real side,
// which is overwritten here.
void mark_dead(i32 row) {
    object_table[row].state_counter = 0;
    object_table[row].carrier = 0;
    placement_table[row].side = SIDE_NEUTRAL;
}

// One full step of points on a map object: its overlay may turn into the
// damaged variant, or the object burns or dies.
void static_damage_step(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // The step is used up even if the art cannot change: health starts over and units_lost grows,
    // whatever the checks below decide.
    o.unit_damage = 0;
    ++o.units_lost;
    const u32 g = p.graphic;
    const bool overlay = g < static_cast<u32>(map_overlay_count) && map_overlay_table;
    // Animate mode 1 on a map object's overlay: it changes when destroyed.
    if (g != 0 && !(overlay && map_overlay_table[g].animate_mode == TILE_ANIMATE_ALWAYS)) return;
    const i32 n = overlay ? map_overlay_table[g].next_overlay : 0;
    const bool n_valid = n > 0 && n < map_overlay_count;
    // A next word that names no overlay counts as none and the art stays: the
    // file's 0xFFFF reads as -1, which as a graphic is a free row's mark.
    if (!n_valid || map_overlay_table[n].next_overlay == 0) {
        // End of the overlay chain. With 5 leading to 6, 6 to 7 and 7 to 0, the first step shows 6
        // and leaves the object alive; the second shows 7 and sets it burning, dead.
        ai_release_supply_carrier(row);
        if (n_valid) p.graphic = static_cast<u32>(n);
        trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
        o.process = wpn_state_burning;
        mark_dead(row);
    } else if (static_cast<u32>(n) == g) {
        // An overlay that names itself as its successor has no further art to show, so the object
        // dies with the picture it has.
        ai_release_supply_carrier(row);
        trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
        o.saved_process = o.process;
        o.process = wpn_state_death;
        mark_dead(row);
    } else {
        p.graphic = static_cast<u32>(n);
    }
}

// One full step of points on a unit: a destruction-sequence step, or death
// once the steps are used up. True when the loop over the points ends.
bool dynamic_damage_step(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.unit_damage = 0;
    const ResourceDef* d = def_of_row(row);
    const i32 steps = d ? d->damage_link_count : 0;
    // A unit whose definition has no damage links, or that has no definition, dies the first time
    // its health is used up.
    if (o.units_lost >= steps) {
        ai_release_supply_carrier(row);
        trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
        const bool grounded = p.altitude <= 0;
        // A grounded unit already in the burning wreck process keeps the process saved before,
        // instead of saving the wreck state over it.
        if (!grounded || o.process != wpn_state_burning_wreck) o.saved_process = o.process;
        o.process = grounded ? wpn_state_burning_wreck : wpn_state_death;
        mark_dead(row);
        return true;
    }
    wpn_run_destruction_sequence(row);
    return is_dead(row) || o.process == fx_run_script;
}

void hit_sounds(i32 row) {
    // mark_dead has already made the side neutral, so army has to tell whose unit this was.
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (!(o.mode_byte == MODE_PLANE || (def_armor_of_row(row) == ARMOR_FLAT_HULL && p.altitude > 1))) return;
    // Only this machine's own units cry out: the other machines make no such
    // draw, so it comes from the presentation generator.
    if (o.army == SIDE_OWN && player_side_flag == 0) {
        // A draw of 91 to 99 plays the first sound; otherwise a second draw of 81 to 99 plays the
        // other, and the rest play neither.
        if (plat_present_random() % 100 > 90)
            snd_play_at(SFX_GOING_DOWN, static_cast<i32>(p.x), static_cast<i32>(p.y));
        else if (plat_present_random() % 100 > 80)
            snd_play_at(SFX_BEING_HIT, static_cast<i32>(p.x), static_cast<i32>(p.y));
    }
    snd_play_unit_voice(row, VOICE_DEATH_RESPONSE);
}

void credit_attacker(i32 target, i32 attacker) {
    // The kill counts only for an attacker still aiming at this very row, so a unit hit by chance
    // earns nothing.
    if (attacker <= 0 || !obj_live_row(attacker) || object_table[attacker].target != target) return;
    if (!def_is_land_sea_air(target)) return;
    snd_play_unit_voice(attacker, VOICE_SUCCESS);
    ObjectRecord& a = object_table[attacker];
    ++a.kills;
    if (!def_is_infantry(target)) ++a.vehicle_kills;
}

void death_bookkeeping(i32 target, i32 attacker, bool was_grounded) {
    ObjectRecord& o = object_table[target];
    const PlacementRecord& p = placement_table[target];
    ai_release_supply_carrier(target);
    if (ai_is_on_screen(target) && !def_is_infantry(target)) ++explosion_counter;
    hit_sounds(target);
    credit_attacker(target, attacker);
    obj_drop_queued_orders_of(target);
    // The value 2 marks a loss as counted, so the class count changes once per object.
    if (o.counted != 0 && o.counted != 2 && p.kind != PLACE_KIND_PROJECTILE) {
        ai_unit_class_count(o.def, o.army);
        o.counted = 2;
    }
    // Uses the height from before the damage loop, so a unit shot down in flight leaves the tiles
    // alone.
    if (was_grounded) map_destroy_tiles_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
    if (def_type_of_row(target) == DEF_TYPE_BRIDGE) wpn_blast_around_object(target, BRIDGE_BLAST_RADIUS, BRIDGE_BLAST_DAMAGE);
}

}  // namespace

void ai_apply_damage(i32 target, i32 amount, i32 attacker) {
    // May change target, so the references below must be taken after it.
    pass_on(target, amount);
    if (!obj_live_row(target) || immune(target)) return;
    ObjectRecord& o = object_table[target];
    PlacementRecord& p = placement_table[target];
    if (o.process == ai_state_roll_and_fire) amount = static_cast<i32>(amount * 0.25 + 1.0);
    const bool has_attacker = attacker > 0 && obj_live_row(attacker);

    // A hit with amount 0 outside an area blast skips the scaling and the attacked event but still
    // costs one point.
    i32 points = 1;
    if (amount != 0 || area_blast_kind != 0) {
        if (has_attacker) {
            // Each kill level of the attacker adds 150 percent: at level 2 an amount of 10 becomes
            // 40.
            const i32 v = kill_level(object_table[attacker]) * 150;
            amount += v * amount / 100;
        }
        const i32 defence = area_blast_kind == 0 ? static_cast<i32>(kill_level(o) * 1.3) : 0;
        // Judged after veterancy but before the counter-unit factor: up to 12 is a shot, 13 to 24
        // blown up, more than 24 or an area blast thrown up.
        o.impact = IMPACT_SHOT;
        if (amount > 12 || area_blast_kind != 0) o.impact = IMPACT_BLOWN_UP;
        if (amount > 24 || area_blast_kind != 0) o.impact = IMPACT_THROWN_UP;
        trig_handle_event(target, TRIGGER_EVENT_ATTACKED);
        if (o.package_data >= PACKAGE_RESERVED && o.package_data < PACKAGE_MAX) hud_retarget_group(target, attacker);
        const ResourceDef* d = def_of_row(target);
        const ResourceDef* ad = has_attacker ? def_of_row(attacker) : nullptr;
        if (d && ad && d->counter_unit_name[0] != '\0' && std::strcmp(d->counter_unit_name, ad->name) == 0)
            amount *= d->counter_unit_value + 1;
        // Damage received this step is counted again: a second hit in one step
        // weighs the first one in too.
        points = area_blast_kind != 0 ? AREA_BLAST_POINTS : o.damage_events + amount - o.shield_2 - defence;
        if (d && d->type == DEF_TYPE_SUPPLY && roe_supply_damage != 0)
            points = static_cast<i32>(points * (100 - roe_supply_damage) * 0.01);
        o.damage_events += amount;
    }
    under_fire_notice(target);

    if (((o.flags & OBJF_SUBMERGED) || def_armor_of_row(target) == ARMOR_SUBMERGED) && depth_charge_blast) {
        // A submerged row under a depth charge never reaches the point loop. With 100 health and
        // 60 damage, 50 points leave it at 96 and raise units_lost; a hit that would not use up
        // the health leaves unit_damage as it is.
        if (o.unit_damage + points >= o.unit_health) {
            ++o.units_lost;
            o.unit_damage = o.unit_health - 4;
        }
        return;
    }

    const bool was_grounded = p.altitude <= 0;
    const bool was_dead = is_dead(target);
    const bool is_static = target < static_object_count;
    // Points left after a step carry on into the next one: at 90 of 100, a hit of 25 fills the
    // health with 10 and starts the new count with 15. Points of zero or less, as a strong shield
    // can give, do nothing.
    for (i32 k = 0; k < points && !is_dead(target); ++k) {
        ++o.unit_damage;
        if (o.unit_damage < o.unit_health) continue;
        if (is_static) {
            static_damage_step(target);
        } else if (dynamic_damage_step(target) && !is_dead(target)) {
            // The unit lives on as a running script, so the remaining points are dropped.
            break;
        }
    }
    // Only the change from alive to dead counts, so hitting a burning wreck again gives no second
    // kill.
    if (!was_dead && is_dead(target)) death_bookkeeping(target, has_attacker ? attacker : 0, was_grounded);
}

void ai_count_area_weapon_for_side(i32 row) {
    if (!obj_row_in_table(row)) return;
    i32 slot = 0;
    if (net_state != NET_STATE_OFF) {
        slot = object_table[row].owner;
    } else {
        const i32 side = placement_table[row].side;
        slot = side == SIDE_OWN ? 2 : side == SIDE_OTHER ? 3 : 0;
    }
    if (slot >= 1 && slot < AREA_WEAPON_SLOTS) ++area_weapon_count[slot];
}

i32 ai_owner_of_id(i32 id) {
    // One bit per owner, as ids are given out: bit 24 for owner 1 up to bit 27.
    for (i32 owner = 1; owner <= OBJ_MAX_OWNER; ++owner)
        if (obj_id_belongs_to(id, owner)) return owner;
    return 0;
}

namespace {

// A live morale mine of the sender within reach of the victim.
bool sender_mine_near(i32 sender, i32 victim) {
    const PlacementRecord& v = placement_table[victim];
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        if (!obj_live_row(r) || is_dead(r) || def_type_of_row(r) != DEF_TYPE_MORALE) continue;
        if (ai_owner_of_id(object_table[r].id) != sender) continue;
        const PlacementRecord& m = placement_table[r];
        // The reach is a square, 160 to each side, not a circle.
        if (std::fabs(m.x - v.x) <= MINE_REACH && std::fabs(m.y - v.y) <= MINE_REACH) return true;
    }
    return false;
}

}  // namespace

i32 ai_remote_event_allowed(i32 kind, i32 sender, i32 sender_is_host, i32 id, i32 attacker_id, i32 amount) {
    if (sender < 1 || sender > OBJ_MAX_OWNER || id == 0) return 0;
    switch (kind) {
    case REMOTE_DAMAGE: {
        if (sender_is_host) return 1;
        // A client's damage must name an attacker that carries the sender's owner bit and exists
        // here as a barrier or morale object.
        if (ai_owner_of_id(attacker_id) != sender) return 0;
        const i32 mine = obj_find_by_id(attacker_id);
        return mine > 0 && def_is_barrier_or_morale(mine) ? 1 : 0;
    }
    case REMOTE_REKEY:
    case REMOTE_AREA_REMOVAL:
    case REMOTE_AIMED_FIRE:
    case REMOTE_SUCCESSOR:
        return ai_owner_of_id(id) == sender ? 1 : 0;
    case REMOTE_JAMMED:
        return sender_is_host ? 1 : 0;
    case REMOTE_COUNTER: {
        if (ai_owner_of_id(id) == sender) return 1;
        // For another owner's object only the mine's amount is accepted, and only with one of the
        // sender's live mines close to it.
        if (amount != MORALE_MINE_COUNTER) return 0;
        const i32 victim = obj_find_by_id(id);
        return victim > 0 && sender_mine_near(sender, victim) ? 1 : 0;
    }
    case REMOTE_UNIT_REACTION:
        // Manoeuvres are the owner's own: nobody else may fly another's plane.
        if (amount >= REACTION_DIVE && amount <= REACTION_DECOY) return ai_owner_of_id(id) == sender ? 1 : 0;
        // Only the host starts fights: a client's engage or defend is refused.
        if (amount >= REACTION_ENGAGE && amount <= REACTION_ENGAGE_2) return sender_is_host ? 1 : 0;
        return 1;
    default:
        return 0;
    }
}
