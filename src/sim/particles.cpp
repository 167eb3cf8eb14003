/*
 * Runs scripted particle objects: a small interpreter and a motion integrator that share the
 * register words kept in each object's record. fx_start_script clears those registers and installs
 * fx_run_script as the object's process; each call of that process is one step. A step first
 * settles a height wait, then executes instructions if nothing is being waited for, then moves the
 * object if a wait is now pending. Instructions mostly store rates and deltas, which the motion
 * half adds up on later steps, so a script shapes movement without running on each of them.
 * Children, ordnance, splashes and trail puffs are spawned as separate objects, and a child runs a
 * script of its own through the same path.
 */
#include "sim/particles.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/carrier_links.h"
#include "ai/process_tests.h"
#include "ai/weapon_reach.h"
#include "map/res_reader.h"
#include "media/sound_fx.h"
#include "platform/present_random.h"
#include "platform/timers.h"
#include "render3d/lights.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/position_index.h"
#include "sim/projectiles.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "sim/weapons.h"
#include "ui/selection.h"

namespace {

constexpr i32 TIMER_PARTICLE_SCRIPTS = 14;
constexpr i32 SUB_SHOT_EVERY = 4;
constexpr i32 WEAPON_INDEX_BITS = 0xFFF;
constexpr i32 SPLASH_ALTITUDE = -2;
constexpr f32 SKIP_SPEED = 2.0f;
constexpr f32 SKIP_STEEPEST = -20.0f;
// Floor for the distance between puffs. A spacing of 0 would put all the puffs of one step on the
// same point.
constexpr f32 SMOKE_SPACING_MIN = 2.0f;
// A trail longer than this many puffs is a jump (a scripted move), not flight.
constexpr i32 TRAIL_PUFFS_MAX = 64;
constexpr i32 ANIM_FRAMES_PER_STEP_MAX = 8;
constexpr i32 EXPLODE_RADIUS = 96;
constexpr i32 EXPLODE_DAMAGE = 20;
constexpr i32 ANGLE_TURN = 4096;
constexpr i32 QUARTER_TURN = 1024;

// Maps a register number onto the record's two blocks, as if they were one array, and gives null
// for a number outside both. Integer and float registers share these words, so the caller has to
// know which kind a register holds.
i32* register_word(i32 row, i32 reg) {
    ObjectRecord& o = object_table[row];
    constexpr i32 first = static_cast<i32>(sizeof o.particle_registers / sizeof(i32));
    constexpr i32 second = static_cast<i32>(sizeof o.particle_registers_2 / sizeof(i32));
    static_assert(first + second == FX_REG_COUNT, "the registers fill both blocks");
    if (reg >= 0 && reg < first) return &o.particle_registers[reg];
    if (reg >= first && reg < first + second) return &o.particle_registers_2[reg - first];
    return nullptr;
}

// A float from a register, an operand or arithmetic on them, as an integer:
// saved games and script files can hold anything, and a conversion out of
// range is undefined.
i32 whole(f32 v) {
    // Only a NaN differs from itself. The limits below are 2^31 - 128, the largest float under
    // 2^31, so the cast cannot leave the range of i32.
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483520.0f) return -2147483520;
    return static_cast<i32>(v);
}

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
i16 to_i16(i32 v) { return static_cast<i16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Brings an angle into 0..4095. The remainder takes the sign of the dividend, so -100 stays -100
// and needs a turn added, giving 3996.
i32 turn_wrap(i32 a) {
    a %= ANGLE_TURN;
    return a < 0 ? a + ANGLE_TURN : a;
}

// A random draw that changes only what is seen: the presentation generator.
i32 looks_random() { return plat_present_random(); }

// The object one step works on: its row with references to both of its records. The accessors go
// through the checked register functions, so a bad register number reads as 0 and a write to it is
// dropped.
struct Script {
    i32 row;
    ObjectRecord& o;
    PlacementRecord& p;

    f32 reg(i32 r) const { return fx_register_f(row, r); }
    void set(i32 r, f32 v) const { fx_set_register_f(row, r, v); }
    i32 ireg(i32 r) const { return fx_register_i(row, r); }
    void iset(i32 r, i32 v) const { fx_set_register_i(row, r, v); }
    i32 ix() const { return obj_truncate_coordinate(p.x); }
    i32 iy() const { return obj_truncate_coordinate(p.y); }
};

// --- Spawning --------------------------------------------------------------------

struct Child {
    // What a spawn instruction asks for, relative to the parent: yaw is added to its heading,
    // distance runs along the resulting direction, and the offsets are added to its x and
    // altitude. A negative speed means the parent's current speed; zoom is still to be multiplied
    // by mission_zoom.
    i32 def;
    f32 yaw, distance, zoom, speed;
    i32 script;
    f32 x_offset, altitude_offset;
    u8 kind;
    bool effect;
    bool sets_target_heading;
};

void light_for_script_object(i32 c, i32 x, i32 y, i32 altitude) {
    // A slot of 0 or one outside the table counts as no light, and the object's light_slot is then
    // left as it was.
    const i32 slot = wpn_light_from_def(c, x, y, altitude);
    if (slot <= 0 || slot >= LIGHT_SLOTS) return;
    object_table[c].light_slot = slot;
    // It rides with its object.
    light_table[slot][LIGHT_WORD_HEIGHT] = LIGHT_HEIGHT_SCRIPT_OBJECT;
    light_table[slot][LIGHT_WORD_FIXED] = 0;
}

// Spawns one object beside the parent and starts its script. An unknown definition or a failed
// spawn is passed over quietly, and the parent's script carries on.
void spawn_child(const Script& s, const Child& k) {
    if (k.def <= 0 || k.def >= resource_def_count) return;
    const i32 a = s.p.heading + whole(k.yaw);
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(a, &dx, &dy);
    const f32 x = s.p.x + k.distance * dx + k.x_offset;
    const f32 y = s.p.y + k.distance * dy;
    const i32 altitude = s.p.altitude + whole(k.altitude_offset);
    if (k.effect) spawn_context.effect_flag = SPAWN_PARTICLE_OBJECT;
    const i32 c = obj_spawn(k.def, whole(x), whole(y), 0, fx_run_script, to_i16(altitude), SIDE_NEUTRAL);
    if (c <= 0) return;
    ObjectRecord& o = object_table[c];
    PlacementRecord& p = placement_table[c];
    light_for_script_object(c, whole(x), whole(y), altitude);
    ai_play_definition_sound(c);
    o.state_counter = 1;
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    o.boarding_carrier = 0;
    o.carrier = 0;
    o.zoom = k.zoom * mission_zoom;
    o.speed = k.speed < 0.0f ? s.o.speed : k.speed;
    // Angles are 4096 to a turn: heading 4000 with yaw 200 gives 4200, stored as 104. A negative
    // sum gives the child the parent's own heading, while its position above still used the sum.
    const i32 heading = a < 0 ? s.p.heading : turn_wrap(a);
    p.heading = to_i16(heading);
    if (k.sets_target_heading) p.target_heading = heading;
    p.kind = k.kind;
    fx_start_script(c, k.script);
    // Must follow fx_start_script, which clears every register. Copying whole words carries the
    // integer water effect and the float motion values alike, so the child takes over the parent's
    // climb and acceleration.
    for (const i32 r : {FX_REG_WATER_EFFECT, FX_REG_ALT_DELTA, FX_REG_ALT_RATE, FX_REG_SPEED_DELTA, FX_REG_SPEED_RATE})
        *register_word(c, r) = *register_word(s.row, r);
    o.drawn_x = whole(x);
    o.drawn_y = whole(y);
    o.drawn_altitude = altitude;
}

// Ordnance from the script object, or from the muzzle of the unit it stands for.
void fire_ordnance(const Script& s, i32 def) {
    // run_step fires sub-shots only while weapon_shots is above 1, so clearing it here ends them,
    // even when the definition below turns out not to exist.
    s.o.weapon_shots = 0;
    i32 origin = s.row;
    f32 x = s.p.x, y = s.p.y;
    if (s.o.shooter > 0 && obj_live_row(s.o.shooter)) {
        origin = s.o.shooter;
        const ObjectRecord& sh = object_table[origin];
        const PlacementRecord& sp = placement_table[origin];
        const ResourceDef* d = def_of_row(origin);
        const i32 turret = sh.part_rows[0];
        const bool aimed = d && d->rotate_link == ROTATE_LINK_TURRET && turret > 0 && turret < OBJ_TABLE_ROWS;
        // A unit with a turret part shoots where target_heading points; other units shoot along
        // the body's heading.
        const i32 h = aimed ? sp.target_heading : sp.heading;
        f32 fx = 0.0f, fy = 0.0f, sx = 0.0f, sy = 0.0f;
        wpn_direction(h, &fx, &fy);
        wpn_direction(h + QUARTER_TURN, &sx, &sy);
        // The muzzle lies size_3 ahead along the firing heading and size_4 along the direction a
        // quarter turn further on.
        x = sp.x + sh.size_3 * fx + sh.size_4 * sx;
        y = sp.y + sh.size_3 * fy + sh.size_4 * sy;
    }
    // The operand is a raw number: only a definition that exists is fired.
    if (def <= 0 || def >= resource_def_count) return;
    // Heading, altitude, target and speed come from the live shooter if there is one, otherwise
    // from the script object itself. Only the spawn point uses the muzzle worked out above.
    const ObjectRecord& from = object_table[origin];
    const PlacementRecord& fp = placement_table[origin];
    const i32 c = obj_spawn(def, whole(x), whole(y), fp.heading, fx_state_projectile, fp.altitude, SIDE_NEUTRAL);
    if (c <= 0) return;
    ObjectRecord& o = object_table[c];
    ai_play_definition_sound(c);
    o.state_counter = 0;
    o.target = from.target;
    o.speed = from.speed;
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    placement_table[c].kind = PLACE_KIND_PROJECTILE;
    placement_table[c].heading = fp.heading;
    wpn_spawn_fire_effect(c, x, y);
}

void spawn_splash(const Script& s, i32 def) {
    const i32 x = s.ix(), y = s.iy();
    snd_play_at(SFX_SPLASH, x, y);
    const i32 c = wpn_spawn_effect(def, x, y, 0, fx_state_smoke_puff, SPLASH_ALTITUDE, SIDE_NEUTRAL);
    if (c <= 0) return;
    wpn_hold_still(c);
    placement_table[c].kind = PLACE_KIND_SMOKE;
    object_table[c].zoom = mission_zoom;
}

i32 explode(const Script& s) {
    // Units and land barriers blast with the fixed radius and damage; anything else uses its
    // weapon values, and only if both are positive. The blast and the impact work from this row,
    // so obj_kill has to come last.
    if (def_is_unit_or_land_barrier(s.row))
        wpn_blast_around_object(s.row, EXPLODE_RADIUS, EXPLODE_DAMAGE);
    else if (s.o.weapon_p4 > 0 && s.o.weapon_p2 > 0)
        wpn_blast_around_object(s.row, s.o.weapon_p4, s.o.weapon_p2);
    wpn_impact(s.row);
    return obj_kill(s.row);
}

// --- Instructions ----------------------------------------------------------------

enum class Next { Go, EndStep, EndScript };

// Changes only the script and its counter. Unlike fx_start_script it keeps the motion, smoke and
// animation registers, so the new script takes over an object already in flight.
void switch_script(const Script& s, i32 script) {
    s.iset(FX_REG_SCRIPT, script);
    s.iset(FX_REG_PC, 0);
}

// The sign of the condition picks the test made in wait_on_height: 0 waits for the ground, 50 for
// an altitude of 50 or lower, -50 for 50 or higher.
void wait_for_height(const Script& s, i32 wait, i32 condition) {
    s.iset(FX_REG_WAIT, wait);
    s.o.state_data_4 = condition;
}

// A count of 0 comes straight from script operands and would divide by zero. The sign of the
// result follows the draw, not n.
i32 random_below(i32 n) { return n == 0 ? 0 : looks_random() % n; }

// Runs the instruction at slot pc (its operands at a); `result` holds the
// process's result when the script ends.
Next execute(const Script& s, i32 code, const f32* a, i32* result) {
    ObjectRecord& o = s.o;
    PlacementRecord& p = s.p;
    const f32 v = a[0];
    switch (code) {
    case FX_OP_NOTHING: return Next::EndStep;
    case FX_OP_SPAWN:
    case FX_OP_OBJECTSPAWN: {
        const bool object = code == FX_OP_OBJECTSPAWN;
        spawn_child(s, {whole(a[0]), a[1], a[2], a[3], a[4], whole(a[5]), a[6], a[7],
                        object ? PLACE_KIND_OBJECT : PLACE_KIND_SMOKE, !object, !object});
        return Next::Go;
    }
    case FX_OP_SELFSPAWN: {
        // The first operand is not used here: the child takes the definition's particle_def if
        // that is positive, otherwise the object's own definition.
        const ResourceDef* d = def_of_row(s.row);
        const i32 def = d && d->particle_def > 0 ? d->particle_def : o.def;
        spawn_child(s, {def, a[1], a[2], a[3], a[4], whole(a[5]), 0.0f, 0.0f, PLACE_KIND_SMOKE, true, false});
        return Next::Go;
    }
    case FX_OP_RANDOMSPAWN: {
        // The low two bits of the draw choose one of the first four operands; the operands after
        // them are shared by all four choices.
        const i32 def = whole(a[looks_random() & 3]);
        spawn_child(s, {def, a[4], a[5], a[6], a[7], whole(a[8]), 0.0f, 0.0f, PLACE_KIND_SMOKE, true, false});
        return Next::Go;
    }
    case FX_OP_ORDSPAWN: fire_ordnance(s, whole(v)); return Next::Go;
    case FX_OP_RANDOMSCRIPT: {
        const i32 script = whole(a[looks_random() & 3]);
        // An operand below 1 means no switch, so with the operands 5, 0, 0, 0 only one of the four
        // picks jumps to script 5 and the others go on to the next instruction.
        if (script < 1) return Next::Go;
        switch_script(s, script);
        return Next::EndStep;
    }
    // Ending the step here keeps two scripts that switch to each other from looping forever inside
    // run_instructions. The wait is still 0, so the object does not move on this step and the new
    // script begins on the next.
    case FX_OP_SCRIPT: switch_script(s, whole(v)); return Next::EndStep;
    case FX_OP_SPEED: o.speed = o.base_speed = v; return Next::Go;
    case FX_OP_SPEED_RATE: s.set(FX_REG_SPEED_RATE, v); return Next::Go;
    case FX_OP_SPEED_DELTA: s.set(FX_REG_SPEED_DELTA, v); return Next::Go;
    case FX_OP_ZOOM: o.zoom = v * mission_zoom; return Next::Go;
    case FX_OP_ZOOM_RATE: s.set(FX_REG_ZOOM_RATE, v); return Next::Go;
    case FX_OP_ZOOM_DELTA: s.set(FX_REG_ZOOM_DELTA, v); return Next::Go;
    case FX_OP_YAW: p.heading = to_i16(whole(v)); return Next::Go;
    case FX_OP_YAWOFFSET: p.heading = to_i16(p.heading + whole(v)); return Next::Go;
    case FX_OP_YAW_RATE: s.set(FX_REG_YAW_RATE, v); return Next::Go;
    case FX_OP_YAW_DELTA: s.set(FX_REG_YAW_DELTA, v); return Next::Go;
    // The script's pitch is kept in the record's roll field and its roll in the pitch field. move
    // integrates them crossed in the same way, so both places have to change together.
    case FX_OP_PITCH:
        p.roll = to_i16(whole(v));
        o.target_roll = p.roll;
        return Next::Go;
    case FX_OP_PITCHOFFSET: p.roll = to_i16(p.roll + whole(v)); return Next::Go;
    case FX_OP_PITCH_RATE: s.set(FX_REG_PITCH_RATE, v); return Next::Go;
    case FX_OP_PITCH_DELTA: s.set(FX_REG_PITCH_DELTA, v); return Next::Go;
    case FX_OP_ROLL: p.pitch = to_i16(whole(v)); return Next::Go;
    case FX_OP_ROLLOFFSET: p.pitch = to_i16(p.pitch + whole(v)); return Next::Go;
    case FX_OP_ROLL_RATE: s.set(FX_REG_ROLL_RATE, v); return Next::Go;
    case FX_OP_ROLL_DELTA: s.set(FX_REG_ROLL_DELTA, v); return Next::Go;
    case FX_OP_ALTITUDE: p.altitude = to_i16(whole(v)); return Next::Go;
    case FX_OP_ALTITUDE_RATE: s.set(FX_REG_ALT_RATE, v); return Next::Go;
    case FX_OP_ALTITUDE_DELTA: s.set(FX_REG_ALT_DELTA, v); return Next::Go;
    case FX_OP_ANIMATE:
        o.frame = whole(v);
        o.seq_alt_state = 0;
        return Next::Go;
    // The wait ends in animate, once the sequence reaches its end or cannot advance at all.
    case FX_OP_ANIMATETOLAST: s.iset(FX_REG_WAIT, FX_WAIT_ANIMATION); return Next::EndStep;
    case FX_OP_ANIMATE_RATE:
        s.iset(FX_REG_ANIM_INTERVAL, whole(v));
        o.seq_alt_state = 0;
        return Next::Go;
    case FX_OP_ANIMATE_DELTA:
        s.iset(FX_REG_ANIM_FRAMES, whole(v));
        o.seq_alt_state = 0;
        return Next::Go;
    // move runs in this same step and counts the wait down, so a wait of 3 gives three moves and
    // the script resumes on the fourth step. A wait of 0 ends the step without a move.
    case FX_OP_WAIT: s.iset(FX_REG_WAIT, whole(v)); return Next::EndStep;
    case FX_OP_PARTICLE_END:
        o.target_roll = 0;
        // A nonzero operand leaves the object in place and hands it to another process, so the
        // result is 1; zero kills it at once.
        if (whole(v) != 0) {
            o.process = obj_state_stop_or_kill_off_screen;
            *result = 1;
        } else {
            *result = obj_kill(s.row);
        }
        return Next::EndScript;
    case FX_OP_RANDOM_SPEED: o.speed += static_cast<f32>(random_below(whole(v))); return Next::Go;
    case FX_OP_RANDOM_ALTITUDE: p.altitude = to_i16(p.altitude + random_below(whole(v))); return Next::Go;
    case FX_OP_RANDOM_YAW: p.heading = to_i16(p.heading + random_below(whole(v))); return Next::Go;
    case FX_OP_WAITFORGROUND: wait_for_height(s, FX_WAIT_HEIGHT, 0); return Next::EndStep;
    case FX_OP_EXPLODE: *result = explode(s); return Next::EndScript;
    case FX_OP_RANDOM_OFFSETS: {
        const i32 n = whole(v);
        // Zero would divide by zero, and the bound keeps 2 * n far from overflow. For n = 10 and a
        // draw of 0 or more, the draw gives 0..19 and the offset -9..10.
        if (n == 0 || n > 1 << 24 || n < -(1 << 24)) return Next::Go;
        const i32 ox = n - looks_random() % (2 * n);
        const i32 oy = n - looks_random() % (2 * n);
        p.x += static_cast<f32>(ox);
        p.y += static_cast<f32>(oy);
        // The position index files rows by position, so a jump made without telling it would hide
        // the row from searches.
        obj_index_moved(s.row);
        return Next::Go;
    }
    case FX_OP_WATER_EFFECT: s.iset(FX_REG_WATER_EFFECT, whole(v)); return Next::Go;
    case FX_OP_WAITFORALTITUDELESS: wait_for_height(s, FX_WAIT_HEIGHT, whole(v)); return Next::EndStep;
    case FX_OP_WAITFORALTITUDEMORE: wait_for_height(s, FX_WAIT_HEIGHT, -whole(v)); return Next::EndStep;
    case FX_OP_YAWMOVEONLY: s.iset(FX_REG_MOVE_MODE, whole(v)); return Next::Go;
    case FX_OP_SMOKEEFFECT:
        // The trail's starting point is set to where the object is now; otherwise the first puffs
        // would run from whatever point the registers held before.
        s.iset(FX_REG_SMOKE_DEF, whole(a[0]));
        s.set(FX_REG_SMOKE_ZOOM, a[1]);
        s.set(FX_REG_SMOKE_SPACING, a[2]);
        s.iset(FX_REG_SMOKE_X, s.ix());
        s.iset(FX_REG_SMOKE_Y, s.iy());
        o.last_altitude = p.altitude;
        return Next::Go;
    case FX_OP_TESTFORGROUND: wait_for_height(s, FX_WAIT_GROUND, 0); return Next::EndStep;
    case FX_OP_MOVEBACKWARDS: s.iset(FX_REG_MOVE_MODE, -1); return Next::Go;
    case FX_OP_GROUNDOBJECT: p.kind = PLACE_KIND_GROUND; return Next::Go;
    default: return Next::EndStep;
    }
}

// Runs instructions until one ends the step. False when the script ended (the
// process result is in *result).
bool run_instructions(const Script& s, i32* result) {
    for (;;) {
        const i32 script = s.ireg(FX_REG_SCRIPT);
        // Read again on each pass, since the instruction just executed may have switched the
        // script.
        const i32 pc = s.ireg(FX_REG_PC);
        // A saved index or counter outside the table, or a script that runs
        // off its last slot, stops.
        if (script < 0 || script >= FX_SCRIPT_MAX || pc < 0 || pc >= FX_SCRIPT_SLOTS) {
            *result = obj_kill(s.row);
            return false;
        }
        const ParticleScript& ps = particle_script_table[script];
        const i32 code = ps.opcode[pc];
        const i32 n = fx_opcode_operands(code);
        // Zeroed, so operands that would lie past the script's last slot read as 0.
        f32 a[11] = {};
        for (i32 i = 0; i < n && pc + i < FX_SCRIPT_SLOTS; ++i) a[i] = ps.operand[pc + i];
        // Stored before execute runs, because switch_script overwrites it; storing it afterwards
        // would undo the jump. The opcode shares its slot with the first operand: three operands
        // at slot 10 fill 10..12 and the next instruction is at 13.
        s.iset(FX_REG_PC, pc + n);
        switch (execute(s, code, a, result)) {
        case Next::Go: break;
        case Next::EndStep: return true;
        case Next::EndScript: return false;
        }
    }
}

// --- The motion step ----------------------------------------------------------------

// Adds a register's delta to a value and the rate to the delta.
f32 integrate(const Script& s, f32 value, i32 delta_reg, i32 rate_reg) {
    // The value takes the delta as it was before the rate is added: 100 with delta 5 and rate -1
    // goes 105, 109, 112.
    const f32 d = s.reg(delta_reg);
    s.set(delta_reg, d + s.reg(rate_reg));
    return value + d;
}

void lay_trail(const Script& s) {
    const i32 def = s.ireg(FX_REG_SMOKE_DEF);
    // Returning here leaves the last smoke point where it was, so the next trail that is laid also
    // bridges the steps skipped.
    if (def == 0 || !trail_effects_on || effects_skip_frames != 0) return;
    f32 spacing = s.reg(FX_REG_SMOKE_SPACING);
    // Written as a negated test so that a NaN spacing gets the minimum too.
    if (!(spacing >= SMOKE_SPACING_MIN)) spacing = SMOKE_SPACING_MIN;
    const i32 sx = s.ireg(FX_REG_SMOKE_X), sy = s.ireg(FX_REG_SMOKE_Y), sz = s.o.last_altitude;
    const i64 dx = static_cast<i64>(s.ix()) - sx, dy = static_cast<i64>(s.iy()) - sy;
    const i64 dz = static_cast<i64>(s.p.altitude) - sz;
    // The last smoke point comes back from a saved game as any pair of
    // numbers: squared in whole numbers it could overflow, in doubles it is
    // exact for any distance a trail really covers.
    const f64 fx = static_cast<f64>(dx), fy = static_cast<f64>(dy), fz = static_cast<f64>(dz);
    const i64 length = static_cast<i64>(std::sqrt(fx * fx + fy * fy + fz * fz));
    // Moved up before anything can return below, so a failed spawn or a bad definition does not
    // make the next trail start further back.
    s.iset(FX_REG_SMOKE_X, s.ix());
    s.iset(FX_REG_SMOKE_Y, s.iy());
    s.o.last_altitude = s.p.altitude;
    if (length <= 0 || def <= 0 || def >= resource_def_count) return;
    // The direction in 256ths. A move of (30, 40) has length 50, so ux is 153 and uy is 204; a
    // puff 10 units along lands at offset (5, 7).
    const i64 ux = dx * 256 / length, uy = dy * 256 / length, uz = dz * 256 / length;
    for (i32 k = 0; k < TRAIL_PUFFS_MAX; ++k) {
        const f32 along = static_cast<f32>(k) * spacing;
        // With spacing 10 and length 50 the puffs stand at 0, 10, 20, 30 and 40. The end point is
        // left out because the next trail begins there.
        if (!(along < static_cast<f32>(length))) break;
        const i64 at = static_cast<i64>(along);
        spawn_context.effect_flag = SPAWN_PARTICLE_OBJECT;
        const i32 c = obj_spawn(def, static_cast<i32>(sx + at * ux / 256), static_cast<i32>(sy + at * uy / 256),
                                s.p.heading, fx_state_anim_once, to_i16(static_cast<i32>(sz + at * uz / 256)),
                                SIDE_NEUTRAL);
        if (c <= 0) return;
        ObjectRecord& o = object_table[c];
        placement_table[c].kind = PLACE_KIND_SMOKE;
        o.frame = k;
        o.vel_x = o.vel_y = o.vel_z = 0.0f;
        o.speed = 0.0f;
        o.state_counter = 0;
        o.zoom = s.reg(FX_REG_SMOKE_ZOOM) * mission_zoom;
    }
}

// False when the object sank (and was killed: *result).
bool land_on_water(const Script& s, i32 before, i32* result) {
    // wait_on_height has already set the altitude to 0 in this case, so the test for coming from
    // above 0 would miss the landing without this note. It is cleared at once and counts for one
    // step only.
    const bool noted = s.o.state_data_3 != 0;
    s.o.state_data_3 = 0;
    const bool landed = (before > 0 || noted) && s.p.altitude < 1;
    if (!landed || !wpn_is_water_at(s.ix(), s.iy())) return true;
    // Fast and shallow enough to bounce. At speed 5 and a delta of -10 the object goes back to
    // altitude 0 and climbs 20 on the next step, with a rate of -1 bringing it down again and its
    // speed delta lowered by 0.25.
    if (s.o.speed > SKIP_SPEED && s.reg(FX_REG_ALT_DELTA) > SKIP_STEEPEST) {
        spawn_splash(s, def_find_by_name("Splash"));
        s.set(FX_REG_ALT_RATE, -1.0f);
        s.p.altitude = 0;
        s.set(FX_REG_ALT_DELTA, s.o.speed * 4.0f);
        s.set(FX_REG_SPEED_DELTA, s.reg(FX_REG_SPEED_DELTA) - 0.25f);
        s.set(FX_REG_SPEED_RATE, 0.0f);
        return true;
    }
    const i32 water = s.ireg(FX_REG_WATER_EFFECT);
    spawn_splash(s, water > 0 && water < resource_def_count ? water : def_find_by_name("Splash"));
    *result = obj_kill(s.row);
    return false;
}

void animate(const Script& s) {
    ObjectRecord& o = s.o;
    const i32 frames = s.ireg(FX_REG_ANIM_FRAMES);
    // Counts steps since the last advance. With an interval of 3 the first advance comes on the
    // fourth step and later ones every third, as the count stands at 1 after the increment below.
    if (o.seq_alt_state >= s.ireg(FX_REG_ANIM_INTERVAL)) {
        const i32 wait = s.ireg(FX_REG_WAIT);
        // With no frames per advance the sequence would never reach its end, so a script waiting
        // for it is released here.
        if (wait > FX_WAIT_STEPS_MAX + 1 && frames == 0) {
            s.iset(FX_REG_WAIT, 1);
            o.fade = 1.0f;
        } else {
            const i32 n = frames < ANIM_FRAMES_PER_STEP_MAX ? frames : ANIM_FRAMES_PER_STEP_MAX;
            // A nonzero fade marks the animation as finished and stops further frames.
            for (i32 i = 0; i < n && o.fade == 0.0f; ++i) {
                const i32 count = fx_step_script_anim(s.row);
                if (count != 0 && s.ireg(FX_REG_WAIT) > FX_WAIT_STEPS_MAX) {
                    s.iset(FX_REG_WAIT, 1);
                    o.fade = 1.0f;
                    // Holds the last frame: a count of 12 leaves frame 11 showing.
                    o.frame = count - 1;
                }
            }
        }
        o.seq_alt_state = 0;
    }
    ++o.seq_alt_state;
    // Releases a wait that began after the animation had already finished. The 1 is counted down
    // to 0 at the end of move, so the script resumes on the next step.
    if (s.ireg(FX_REG_WAIT) > FX_WAIT_STEPS_MAX && o.fade != 0.0f) s.iset(FX_REG_WAIT, 1);
}

void set_velocity(const Script& s) {
    const i32 mode = s.ireg(FX_REG_MOVE_MODE);
    i32 direction = s.p.heading;
    // Above 0 the object travels along its heading. Otherwise a roll in progress turns the travel
    // a quarter turn to one side, by the sign of the roll delta, without changing the heading.
    if (mode <= 0) {
        const f32 roll = s.reg(FX_REG_ROLL_DELTA);
        if (roll > 0.0f) direction += QUARTER_TURN;
        if (roll < 0.0f) direction -= QUARTER_TURN;
    }
    const f32 speed = mode == -1 ? -s.o.speed : s.o.speed;
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(direction, &dx, &dy);
    s.o.vel_x = dx * speed;
    s.o.vel_y = dy * speed;
}

// False when the object sank.
bool move(const Script& s, i32* result) {
    ObjectRecord& o = s.o;
    PlacementRecord& p = s.p;
    // Stopping before the landing test matters over water: land_on_water then sees speed 0, and
    // the object sinks instead of skipping.
    if (s.ireg(FX_REG_WAIT) == FX_WAIT_GROUND && p.altitude < 1) {
        o.speed = 0.0f;
        s.set(FX_REG_SPEED_DELTA, 0.0f);
        s.set(FX_REG_SPEED_RATE, 0.0f);
    }
    p.heading = to_i16(whole(integrate(s, static_cast<f32>(p.heading), FX_REG_YAW_DELTA, FX_REG_YAW_RATE)));
    p.pitch = to_i16(whole(integrate(s, static_cast<f32>(p.pitch), FX_REG_ROLL_DELTA, FX_REG_ROLL_RATE)));
    p.roll = to_i16(whole(integrate(s, static_cast<f32>(p.roll), FX_REG_PITCH_DELTA, FX_REG_PITCH_RATE)));
    // Kept from before the climb or fall is applied, so land_on_water can tell a crossing of the
    // surface from an object that was already down.
    const i32 before = p.altitude;
    p.altitude = to_i16(whole(integrate(s, static_cast<f32>(p.altitude), FX_REG_ALT_DELTA, FX_REG_ALT_RATE)));

    // Comes before the landing, which may kill the object, so the last stretch of flight still
    // gets its smoke.
    lay_trail(s);
    if (!land_on_water(s, before, result)) return false;

    // Braking on the ground grows step by step: speed 3 with a delta of 0 goes 2.9, 2.7, 2.4,
    // until it stops below.
    if (p.altitude < 1) {
        if (s.reg(FX_REG_SPEED_DELTA) > 0.0f) s.set(FX_REG_SPEED_DELTA, 0.0f);
        s.set(FX_REG_SPEED_DELTA, s.reg(FX_REG_SPEED_DELTA) - 0.1f);
        s.set(FX_REG_SPEED_RATE, 0.0f);
    }
    o.speed = integrate(s, o.speed, FX_REG_SPEED_DELTA, FX_REG_SPEED_RATE);
    // A NaN speed also fails this test and becomes 0.
    if (!(o.speed > 0.0f)) {
        o.speed = 0.0f;
        s.set(FX_REG_SPEED_DELTA, 0.0f);
        s.set(FX_REG_SPEED_RATE, 0.0f);
    }
    const f32 zd = s.reg(FX_REG_ZOOM_DELTA);
    o.zoom += zd * mission_zoom;
    s.set(FX_REG_ZOOM_DELTA, zd + s.reg(FX_REG_ZOOM_RATE) * mission_zoom);
    // Wrapped only after the integration, so a heading of 4090 turned by 10 ends at 4.
    p.heading = to_i16(turn_wrap(p.heading));
    p.pitch = to_i16(turn_wrap(p.pitch));
    p.roll = to_i16(turn_wrap(p.roll));
    if (!(o.zoom >= 0.0f)) o.zoom = 0.0f;

    // Must run before the countdown below, which takes the 1 it may set to 0 within this step.
    animate(s);
    set_velocity(s);
    const i32 wait = s.ireg(FX_REG_WAIT);
    if (wait >= 1 && wait <= FX_WAIT_STEPS_MAX) s.iset(FX_REG_WAIT, wait - 1);
    return true;
}

// A script object is never part of the player's selection.
void deselect(i32 row) {
    ObjectRecord& o = object_table[row];
    if (o.selection <= 0) return;
    o.selection = 0;
    if (hud_selected_unit == row) hud_selected_unit = -1;
    // The selection mark is shared, so it is cleared only when no other row in use is still
    // selected.
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (object_table[r].selection > 0 && !obj_row_is_free(r)) return;
    hud_clear_selection_mark(MARK_SELECTED);
}

// Called for either negative wait. Setting the wait to 0 lets run_step execute instructions in
// this same step.
void wait_on_height(const Script& s) {
    const i32 condition = s.o.state_data_4;
    const i32 altitude = s.p.altitude;
    if (condition < 0) {
        // Negated on the altitude's side: a saved condition can be the one
        // negative number that has no positive.
        if (-altitude <= condition) s.iset(FX_REG_WAIT, 0);
    } else if (condition > 0) {
        if (altitude <= condition) s.iset(FX_REG_WAIT, 0);
    } else if (altitude < 1) {
        s.p.altitude = 0;
        if (wpn_is_water_at(s.ix(), s.iy()))
            s.o.state_data_3 = 1;  // stays waiting: the landing is handled below
        else
            s.iset(FX_REG_WAIT, 0);
    }
}

i32 run_step(i32 row) {
    Script s{row, object_table[row], placement_table[row]};
    ObjectRecord& o = s.o;
    // One still walking to a carrier leaves its list of passengers too.
    if (o.boarding_carrier > 0) ai_leave_carrier(row);
    o.boarding_carrier = 0;
    deselect(row);

    ++o.state_counter;
    // Every fourth step, an object with more than one shot left tries to fire, provided its
    // shooter is alive and has a target. The count is cleared either way, so this does not repeat
    // until weapon_shots is set again.
    if (o.state_counter % SUB_SHOT_EVERY == 0 && o.weapon_shots > 1) {
        o.weapon_def &= WEAPON_INDEX_BITS;
        const i32 shooter = o.shooter;
        if (shooter >= 0 && obj_live_row(shooter) && object_table[shooter].target >= 0) wpn_fire(row);
        o.weapon_shots = 0;
    }

    if (s.ireg(FX_REG_WAIT) < 0) wait_on_height(s);
    i32 result = 1;
    // The wait is tested again afterwards because the instructions may have just set it, in which
    // case the first move happens in this same step. A killed object returns before move can touch
    // its row.
    if (s.ireg(FX_REG_WAIT) == 0 && !run_instructions(s, &result)) return result;
    if (s.ireg(FX_REG_WAIT) != 0 && !move(s, &result)) return result;
    return 1;
}

}  // namespace

i32 fx_run_script(i32 row) {
    // Leaves before the timer starts, so each start is matched by a stop.
    if (!obj_row_in_table(row)) return 1;
    plat_timer_start(TIMER_PARTICLE_SCRIPTS, "Particle Scripts");
    const i32 result = run_step(row);
    plat_timer_stop(TIMER_PARTICLE_SCRIPTS);
    return result;
}

// Copies the bits of the stored word into a float without converting the number. A bad row or
// register reads as 0.
f32 fx_register_f(i32 row, i32 reg) {
    const i32* w = obj_row_in_table(row) ? register_word(row, reg) : nullptr;
    f32 v = 0.0f;
    if (w) std::memcpy(&v, w, sizeof v);
    return v;
}

void fx_set_register_f(i32 row, i32 reg, f32 value) {
    i32* w = obj_row_in_table(row) ? register_word(row, reg) : nullptr;
    if (w) std::memcpy(w, &value, sizeof value);
}

i32 fx_register_i(i32 row, i32 reg) {
    const i32* w = obj_row_in_table(row) ? register_word(row, reg) : nullptr;
    return w ? *w : 0;
}

void fx_set_register_i(i32 row, i32 reg, i32 value) {
    if (i32* w = obj_row_in_table(row) ? register_word(row, reg) : nullptr) *w = value;
}

void fx_start_script(i32 row, i32 script) {
    // The script number is not checked here; run_instructions kills the object if it lies outside
    // the table.
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    // Clearing also sets the wait to 0, so the first step goes straight to the script's
    // instructions. Values a caller wants to keep, as spawn_child does, have to be written
    // afterwards.
    std::memset(o.particle_registers, 0, sizeof o.particle_registers);
    std::memset(o.particle_registers_2, 0, sizeof o.particle_registers_2);
    fx_set_register_i(row, FX_REG_SCRIPT, script);
    fx_set_register_i(row, FX_REG_PC, 0);
    o.state_data_3 = 0;
    o.process = fx_run_script;
}
