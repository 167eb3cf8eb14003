/*
 * Runs effects step by step: each state function moves its row's frame, zoom, altitude or blast
 * radius, then returns 1 or the result of killing or replacing the row. Helpers and states share
 * their progress through the object record, where state_counter is a timer whose meaning differs
 * by effect and a nonzero fade marks the animation as finished. Frames advance through frame_on,
 * which stops at the last picture, or wrap_on, which starts over. Killing or replacing the row
 * comes last in a state function, because the row must not be used after that.
 */
#include "sim/effects.h"

#include "ai/construction.h"
#include "ai/damage.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "map/res_graphics.h"
#include "media/sound_fx.h"
#include "media/sprite.h"
#include "net/net_state.h"
#include "platform/present_random.h"
#include "render3d/lights.h"
#include "render3d/textures.h"
#include "sim/blast.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/position_index.h"
#include "sim/particles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/weapons.h"

i32 screen_flash = 0;

namespace {

constexpr i32 SCRIPT_ANIM_COUNT_BITS = 0xFFF;
constexpr i32 ALT_SEQUENCE_OF_SCRIPTS = 8;
constexpr i32 FAST_FRAMES = 4;
constexpr f32 FAST_FADE_ZOOM = 0.1f;
constexpr f32 WRECK_ZOOM = 0.005f;
constexpr i32 ANIMATE_ALWAYS_LEAD = 6;
// Smoke columns thin out at the end of their life and go.
constexpr i32 COLUMN_THINS = 900;
constexpr i32 COLUMN_DIES = 1024;
constexpr f32 COLUMN_ZOOM = 124.0f;
constexpr i32 COLUMN_HOLD_CHANCE = 75;
// Burning debris: a flash every 16th step while on screen, gone after 79.
constexpr i32 BURN_FLASH_EVERY = 16;
constexpr i32 BURN_STEPS = 79;
constexpr i32 BURN_SHAKE = 15;
constexpr i32 BURN_LIGHT_KIND = 4;
constexpr i32 BURN_LIGHT_LEVEL = 140;
constexpr i32 BILLOW_CLIMB = 10;
constexpr f32 BILLOW_ZOOM = 0.018f;
constexpr i32 LINGER_CROWDED = 1547;
constexpr i32 LINGER_FADES = 300;
constexpr i32 LINGER_FADE_FROM = 220;
constexpr i32 LINGER_DIES = 319;
constexpr i32 CLOUD_FRAME_EVERY = 4;
constexpr i32 CLOUD_ALTITUDE = 20;
constexpr f32 CLOUD_ZOOM = 0.001f;
constexpr i32 CLOUD_RADIUS_BASE = 16;
// The nuclear blast: radius 24 a unit of strength, growing to 1600.
constexpr i32 NUKE_STRENGTH_MAX = 10;
constexpr i32 NUKE_RADIUS_PER_STRENGTH = 24;
constexpr i32 NUKE_RADIUS_MAX = 1600;
constexpr i32 NUKE_STARTED = 10;
constexpr i32 NUKE_FIRST_COUNT = 40;
constexpr i32 NUKE_DIES = 190;
constexpr i32 NUKE_DAMAGE = 32;
constexpr i32 NUKE_FLASH = 1600;
constexpr i32 NUKE_BOOM_EVERY = 5;
constexpr i32 NUKE_PARTICLE_ALTITUDE = -2;
constexpr i32 SPAWNER_HEADING = 1024;

ObjectRecord& obj(i32 row) { return object_table[row]; }
PlacementRecord& place(i32 row) { return placement_table[row]; }
i32 px(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 py(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }

bool is_model(i32 row) { return (place(row).graphic & GFX_MODEL) != 0; }
bool is_anim(i32 row) { return !is_model(row) && (place(row).graphic & GFX_ANIM) != 0; }
// Still: no velocity (the life counter runs on).
void stop(i32 row) {
    ObjectRecord& o = obj(row);
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    o.speed = 0.0f;
}
// Here fade is the finished flag: any value but 0 stops the frames, so other code must not set it
// on a running effect.
bool done(i32 row) { return obj(row).fade != 0.0f; }
void set_done(i32 row) { obj(row).fade = 1.0f; }

// Frames of the object's animation; 0 when it has none.
i32 frame_count(i32 row) {
    const Image* link = obj(row).link;
    if (!link) return 0;
    if (link->pixels && link->texture_id == 0) {
        // The unsigned count is capped so that it stays positive as an i32 and adding a frame step
        // to it cannot overflow.
        const u32 n = img_sprite_frame_count(reinterpret_cast<const u8*>(link->pixels));
        return n > 0x3FFFFFFFu ? 0x3FFFFFFF : static_cast<i32>(n);
    }
    return link->texture_id != 0 ? tex_sprite_frame_count(link->texture_id) : 0;
}

// One frame (or `by` frames) on; true when that reached the animation's end
// (the frame is then held at the last one). An animation without frames, a
// still picture or a frame outside the animation counts as ended.
bool frame_on(i32 row, i32 by = 1) {
    const i32 count = is_anim(row) ? frame_count(row) : 0;
    ObjectRecord& o = obj(row);
    if (count <= 0 || o.frame < 0 || o.frame >= count) {
        if (count > 0) o.frame = count - 1;
        return true;
    }
    // With 10 frames and by = 4 the frame goes 0, 4, 8, and the third call would reach 12, so it
    // holds 9 and returns true.
    o.frame += by;
    if (o.frame < count) return false;
    o.frame = count - 1;
    return true;
}

// One frame on of `count` with wrap; the count when it wrapped to 0, else 0.
// No frames at all counts as a wrap.
i32 wrap_on(i32 row, i32 count) {
    ObjectRecord& o = obj(row);
    // Nonzero, so a caller waiting for the wrap is not left waiting on a row without frames.
    if (count <= 0) return 1;
    if (o.frame < 0 || o.frame >= count) {
        o.frame = 0;
        return count;
    }
    if (++o.frame < count) return 0;
    o.frame = 0;
    return count;
}

i32 frame_wrap(i32 row) { return wrap_on(row, is_anim(row) ? frame_count(row) : 0); }

// A model steps its action sequence 0 with the sequence slot left at 0.
void model_loop_step(i32 row) {
    obj(row).seq_state[SEQ_PLAYING] = 0;
    obj_step_sequence(row, 0);
    obj(row).seq_state[SEQ_PLAYING] = 0;
}

// The gated step of the one-shot family: sets done when the animation ends.
void gated_frame(i32 row) {
    if (done(row) || !anim_step_flag) return;
    if (frame_on(row)) set_done(row);
}

i32 successor_or_kill(i32 row) { return ai_replace_with_successor(row); }

// A model's smoke puff plays sequence 0 to its end frame.
bool model_puff_ended(i32 row) {
    const DefGraphics* g = obj(row).def > 0 && obj(row).def < RESOURCE_DEF_MAX ? &def_graphics_table[obj(row).def] : nullptr;
    if (!g) return true;
    const ActionSequence& s = g->actions[0];
    obj_step_sequence(row, 0);
    // Each picture lasts delay + 1 counts of seq_frame_2. With delay 2 and end 5 the puff is over
    // once seq_frame_2 / 3 reaches 4, that is at 12. A negative delay counts as 1, which also
    // keeps the divisor from being 0.
    const i64 per_frame = s.delay < 0 ? 1 : static_cast<i64>(s.delay) + 1;
    return obj(row).seq_frame_2 / per_frame >= static_cast<i64>(s.end) - 1;
}

void puff_frame(i32 row) {
    if (done(row) || !anim_step_flag) return;
    if (is_model(row)) {
        if (model_puff_ended(row)) set_done(row);
    } else if (!is_anim(row) || frame_on(row)) {
        set_done(row);
    }
}

// The effect's own FIRE_EFFECT left behind where it points, then its successor.
i32 end_puff(i32 row) {
    // The fire effect is placed size_3 along the target heading. It must be spawned before the
    // successor call, since it reads this row's position.
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(place(row).target_heading, &dx, &dy);
    wpn_spawn_fire_effect(row, place(row).x + obj(row).size_3 * dx, place(row).y + obj(row).size_3 * dy);
    return successor_or_kill(row);
}

i32 once_every(i32 row, i32 every) {
    ObjectRecord& o = obj(row);
    ++o.state_counter;
    // The counter picks the step, but gated_frame also wants anim_step_flag on that same step;
    // when the flag is clear then, the frame waits for the next multiple.
    if (o.state_counter % every == 0) gated_frame(row);
    return done(row) ? successor_or_kill(row) : 1;
}

i32 fast(i32 row) {
    // No look at anim_step_flag here: the frame moves on every call, so this family runs at the
    // full simulation rate.
    if (frame_on(row, FAST_FRAMES)) set_done(row);
    return done(row) ? obj_kill(row) : 1;
}

// The strength of a nuclear blast: area weapons its owner has set off.
i32 nuke_strength(i32 row) {
    const ObjectRecord& o = obj(row);
    // Network games count area weapons by owner, other games by army + 1. A slot outside the table
    // gives strength 0, and the blast still runs with its smallest growth.
    const i32 slot = net_state != NET_STATE_OFF ? o.owner : o.army + 1;
    const i32 s = slot >= 0 && slot < AREA_WEAPON_SLOTS ? area_weapon_count[slot] : 0;
    return s > NUKE_STRENGTH_MAX ? NUKE_STRENGTH_MAX : s < 0 ? 0 : s;
}

void area_blast(i32 row, i32 kind, i32 radius, i32 damage) {
    // The kind is passed in a shared variable, so it goes back to 0 at once; otherwise the next
    // blast from elsewhere would inherit it.
    area_blast_kind = kind;
    wpn_blast_around_object(row, radius, damage);
    area_blast_kind = 0;
}

void nuke_begins(i32 row, i32 s) {
    ObjectRecord& o = obj(row);
    // Jumping to 40 makes the opening run once, as it is only entered below 10. Strength 3 opens
    // with radius 72, and the same step already grows it to 75.
    o.state_counter = NUKE_FIRST_COUNT;
    place(row).altitude = 1;
    o.weapon_p4 = NUKE_RADIUS_PER_STRENGTH * s;
    area_blast(row, 1, o.weapon_p4, 1);
    o.drawn_x = px(row);
    o.drawn_y = py(row);
    if (screen_flash == 0) screen_flash = NUKE_FLASH;
    const i32 n = wpn_spawn_named_effect("NukeParticle", px(row), py(row), 0, ai_state_do_nothing,
                                         NUKE_PARTICLE_ALTITUDE, SIDE_NEUTRAL);
    // If the particle object cannot be spawned, the blast goes on without it.
    if (n > 0) {
        place(n).kind = PLACE_KIND_SMOKE;
        obj(n).zoom = 1.0f;
        wpn_hold_still(n);
        const i32 script = fx_find_script("NukeExplosion");
        if (script > 0) fx_start_script(n, script);
    }
    o.zoom = 0.25f;
}

// One step of the blast; false when it is over.
bool nuke_step(i32 row) {
    ObjectRecord& o = obj(row);
    const i32 s = nuke_strength(row);
    if (o.state_counter < NUKE_STARTED) nuke_begins(row, s);
    // The count moves first: the blast grows from the very step it begins.
    ++o.state_counter;
    stop(row);
    if (o.state_counter > NUKE_FIRST_COUNT) {
        if (o.state_counter % NUKE_BOOM_EVERY == 1) snd_play_at(SFX_BIG_EXPLOSION, px(row), py(row));
        // Growth is strength / 3 + 2 a step, using the strength as it stands now. At a steady
        // strength of 10 the radius starts at 240 and gains 5 on each of 151 steps, ending at 995.
        if (o.weapon_p4 < NUKE_RADIUS_MAX)
            o.weapon_p4 = o.weapon_p4 + s / 3 + 2 < NUKE_RADIUS_MAX ? o.weapon_p4 + s / 3 + 2 : NUKE_RADIUS_MAX;
        area_blast(row, 1, o.weapon_p4, NUKE_DAMAGE);
    }
    return o.state_counter <= NUKE_DIES;
}

// The animation interval of Animate Always and Spawn Particles, set by command scripts.
i32 script_interval(i32 row) { return obj(row).script_state[0]; }

}  // namespace

i32 fx_advance_frame(i32 row) {
    if (!obj_live_row(row)) return 0;
    return frame_wrap(row);
}

i32 fx_state_anim_once(i32 row) {
    gated_frame(row);
    return done(row) ? obj_kill(row) : 1;
}

i32 fx_state_anim_once_successor(i32 row) { return once_every(row, 1); }
i32 fx_state_anim_once_half(i32 row) { return once_every(row, 2); }
i32 fx_state_anim_once_quarter(i32 row) { return once_every(row, 4); }

i32 fx_state_anim_fast(i32 row) { return fast(row); }

i32 fx_state_anim_fast_fade(i32 row) {
    obj(row).zoom += FAST_FADE_ZOOM;
    return fast(row);
}

i32 fx_state_anim_successor_hold(i32 row) {
    if (fx_advance_frame(row) == 0) return 1;
    const ResourceDef* d = def_of_row(row);
    if (d && d->anim_spawn > 0) return successor_or_kill(row);
    // The advance has just wrapped the frame to 0, so it is put back on the last picture. The next
    // call wraps from there and lands here again, which is what holds the picture still.
    const i32 count = is_anim(row) ? frame_count(row) : 0;
    obj(row).frame = count > 0 ? count - 1 : 0;
    set_done(row);
    return 1;
}

i32 fx_state_loop_anim(i32 row) {
    if (is_model(row))
        model_loop_step(row);
    else
        frame_wrap(row);
    return 1;
}

i32 fx_state_animate_always(i32 row) {
    ObjectRecord& o = obj(row);
    // An interval of 10 animates on every fourth call; 7 or less animates on every call.
    if (++o.state_counter < script_interval(row) - ANIMATE_ALWAYS_LEAD) return 1;
    o.state_counter = 0;
    return fx_state_loop_anim(row);
}

i32 fx_step_script_anim(i32 row) {
    ObjectRecord& o = obj(row);
    // With the interval register at 0 the animation keeps to anim_step_flag; any other value lets
    // it step whenever this is called.
    if (!anim_step_flag && fx_register_i(row, FX_REG_ANIM_INTERVAL) == 0) return 0;
    if (place(row).graphic & GFX_ALT_SEQUENCE) {
        o.seq_state[SEQ_PLAYING] = ALT_SEQUENCE_OF_SCRIPTS;
        if (obj_step_sequence_alt(row, ALT_SEQUENCE_OF_SCRIPTS)) return 0;
        const i32 end = o.def > 0 && o.def < RESOURCE_DEF_MAX
                            ? def_graphics_table[o.def].actions[ALT_SEQUENCE_OF_SCRIPTS].end
                            : 0;
        return end > 0 ? end : 1;
    }
    // Only the low 12 bits count: 4100 frames play as 4, and 4096 becomes 0, which reports a wrap
    // without moving the frame.
    return wrap_on(row, is_anim(row) ? frame_count(row) & SCRIPT_ANIM_COUNT_BITS : 0);
}

i32 fx_state_smoke_puff(i32 row) {
    ObjectRecord& o = obj(row);
    // The counter runs down here. While it runs, a puff below altitude 2 is kept from drifting,
    // and reaching 0 plays the sound in weapon_p3 once. The frames run independently, so an
    // animation that ends first takes the row away before the sound.
    if (o.state_counter > 0) {
        if (place(row).altitude < 2) o.vel_x = o.vel_y = o.vel_z = 0.0f;
        if (--o.state_counter == 0 && o.weapon_p3 != 0) snd_play_at(o.weapon_p3, px(row), py(row));
    }
    puff_frame(row);
    return done(row) ? end_puff(row) : 1;
}

i32 fx_state_wreck_anim(i32 row) {
    if (anim_step_flag && !done(row)) obj(row).zoom += WRECK_ZOOM;
    puff_frame(row);
    return done(row) ? end_puff(row) : 1;
}

i32 fx_state_smoke_column(i32 row) {
    ObjectRecord& o = obj(row);
    // The zoom is set outright, not scaled: it becomes 124 / 901, about 0.138, on the first step
    // past 900 and shrinks to about 0.121 at 1024.
    if (o.state_counter > COLUMN_THINS) o.zoom = COLUMN_ZOOM / static_cast<f32>(o.state_counter);
    if (o.state_counter > COLUMN_DIES) return obj_kill(row);
    // Values 0 to 75 pass, so the frame moves in 76 cases of 100.
    if (o.state_counter % 3 == 0 && plat_present_random() % 100 <= COLUMN_HOLD_CHANCE) frame_wrap(row);
    ++o.state_counter;
    return 1;
}

i32 fx_state_burning(i32 row) {
    ObjectRecord& o = obj(row);
    const bool on_screen = ai_is_on_screen(row) != 0;
    // The count is raised further down, so a count starting at 0 flashes at 0, 16, 32, 48 and 64,
    // with the flash zoom growing from 1.0 to 2.28.
    if (on_screen && smoke_effects_on && o.state_counter % BURN_FLASH_EVERY == 0) {
        const i32 g = wpn_spawn_named_effect("GrndBomb", o.drawn_x, o.drawn_y, 0, fx_state_anim_once_half,
                                             place(row).altitude + 1, SIDE_NEUTRAL);
        if (g > 0) {
            snd_play_at(SFX_SMALL_EXPLOSION, o.drawn_x, o.drawn_y);
            const i32 ox = plat_present_random() % 128 - 64;
            const i32 oy = plat_present_random() % 64 - 32;
            place(g).x += static_cast<f32>(ox);
            place(g).y += static_cast<f32>(oy);
            // The coordinates were written directly, so the position index has to be told
            // afterwards. The light below reads the shifted point too.
            obj_index_moved(g);
            wpn_hold_still(g);
            obj(g).zoom = static_cast<f32>(o.state_counter) * 0.02f + 1.0f;
            obj(g).visible = 0;
            obj(g).light_slot = r3d_add_light(px(g), py(g), BURN_LIGHT_KIND, 10, 2, 2, BURN_LIGHT_LEVEL, -1);
            screen_shake = BURN_SHAKE;
        }
    }
    ++o.state_counter;
    // Reaching the last frame only freezes the picture. The row goes by age, on the 80th call when
    // the count started at 0.
    if (o.state_counter % 2 == 0 && !done(row) && frame_on(row)) set_done(row);
    return o.state_counter > BURN_STEPS ? obj_kill(row) : 1;
}

i32 fx_state_rising_debris(i32 row) {
    ObjectRecord& o = obj(row);
    place(row).altitude = static_cast<i16>(place(row).altitude + BILLOW_CLIMB);
    ++o.state_counter;
    const i32 rx = plat_present_random() & 7;
    const i32 ry = plat_present_random() & 7;
    // The drift is drawn anew each step, from -2.0 to 1.5 in half units.
    o.vel_x = static_cast<f32>(3 - rx) * 0.5f;
    o.vel_y = static_cast<f32>(3 - ry) * 0.5f;
    // Two frames every fourth call: a 10-frame animation ends on call 20, after a climb of 200.
    if (o.state_counter % 4 == 0 && !done(row) && frame_on(row, 2)) set_done(row);
    o.zoom += BILLOW_ZOOM;
    return done(row) ? obj_kill(row) : 1;
}

i32 fx_state_linger_fade(i32 row) {
    ObjectRecord& o = obj(row);
    o.alias = 0;
    if (!done(row)) {
        if (frame_on(row)) set_done(row);
        // Held at 0 until the animation has ended, so ageing starts from the finished picture.
        o.state_counter = 0;
        return 1;
    }
    // The remains age only while out of view or while the object table is crowded; otherwise they
    // stay as long as they are watched.
    if (!ai_is_on_screen(row) || object_count > LINGER_CROWDED) ++o.state_counter;
    // The zoom drops to 0.19 at 301 and loses 0.01 a count down to 0.01 at 319; the row is killed
    // at 320, just as it would reach 0.
    if (o.state_counter > LINGER_FADES)
        o.zoom = 1.0f - static_cast<f32>(o.state_counter - LINGER_FADE_FROM) * 0.01f;
    return o.state_counter > LINGER_DIES ? obj_kill(row) : 1;
}

i32 fx_state_particle_cloud(i32 row) {
    ObjectRecord& o = obj(row);
    if (o.state_counter < 1) {
        const i32 c = wpn_spawn_named_effect("ParticleCloud", o.drawn_x, o.drawn_y, 0, ai_state_do_nothing,
                                             place(row).altitude, SIDE_NEUTRAL);
        if (c > 0) place(c).kind = PLACE_KIND_SMOKE;
    }
    ++o.state_counter;
    // The radius grows by one every third step: count 30 gives 10 + 16 = 26.
    area_blast(row, 2, o.state_counter / 3 + CLOUD_RADIUS_BASE, 1);
    o.zoom = CLOUD_ZOOM;
    // Nothing here touches velocity or altitude before the fourth step; from then on the cloud is
    // pinned at its fixed height.
    if (o.state_counter % CLOUD_FRAME_EVERY == 0) {
        stop(row);
        place(row).altitude = CLOUD_ALTITUDE;
        if (!done(row) && frame_on(row)) set_done(row);
    }
    return done(row) ? obj_kill(row) : 1;
}

i32 fx_state_nuclear_explosion(i32 row) {
    // Two blast steps a call: the counts run from 41 to 191, so the row is killed on the first
    // step of the 76th call. Returning at once keeps the second step off a freed row.
    for (i32 i = 0; i < 2; ++i)
        if (!nuke_step(row)) return obj_kill(row);
    return 1;
}

i32 fx_state_spawn_particles(i32 row) {
    ObjectRecord& o = obj(row);
    if (++o.state_counter < script_interval(row)) return 1;
    o.state_counter = 0;
    const i32 d = wpn_spawn_named_effect("Dummy", o.drawn_x, o.drawn_y, SPAWNER_HEADING, fx_run_script,
                                         o.drawn_altitude, SIDE_NEUTRAL);
    // The counter is already cleared, so after a failed spawn the next try comes a full interval
    // later.
    if (d <= 0) return 1;
    wpn_hold_still(d);
    obj(d).carrier = 0;
    obj(d).boarding_carrier = 0;
    obj(d).visible = 0;
    fx_start_script(d, o.particle_script);
    return 1;
}
