/*
 * Groups selected units into formations and keeps the members at their places, outside network
 * games only. A click in the icon bar gives a type, hud_form_group_from_selection splits the
 * selection into numbered groups, and hud_update_formation_slots picks each group's leader and
 * works out a map position for every member. hud_keep_formation_station then steers a member
 * towards that position. The steps share the type, group, slot and leader kept in the object
 * records: slot -1 is waiting for a group, 0 has no place yet, 1 is the leader and 2 upwards are
 * members.
 */
#include "ui/formations.h"

#include <algorithm>
#include <cmath>

#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_wait.h"
#include "ai/manoeuvres.h"
#include "ai/orders.h"
#include "ai/process_tests.h"
#include "ai/unit_state.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "media/blit.h"
#include "media/image.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "sim/motion.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "ui/hot_rects.h"
#include "ui/selection.h"

const char formation_type_names[FORMATION_TYPE_COUNT][20] = {"None",      "Follow",    "Group", "Column",
                                                             "3 Abreast", "5 Abreast", "Wing",  "Inverted Wing"};

i32 formation_bar_shown = 0;
// The type whose icon the bar leaves undimmed: the one last given to a selection, or that of a
// selected leader when its group is placed.
i32 current_formation_type = 0;
// 0 for no bar, 1 for the land row of bar_icons, 2 for the aircraft row.
i32 formation_icon_set = 0;
// Holds the number given out last; forming a group adds 1 before using it.
i32 next_formation_group = 0;

namespace {

// Group numbers run from 1 up to this value. Zero is left out because it marks a unit without a
// group.
constexpr i32 FORMATION_GROUP_MASK = 0x0FFFFFFF;
constexpr i32 AIRCRAFT_MIN_SPACING = 64;
constexpr f32 ONE_THIRD = 0.33333334f;

const char* const icon_files[FORMATION_TYPE_COUNT] = {
    "data\\cmdicons\\blank.tga",   "data\\cmdicons\\follform.tga", "data\\cmdicons\\tight.tga",
    "data\\cmdicons\\column.tga",  "data\\cmdicons\\abrest3.tga",  "data\\cmdicons\\abrest5.tga",
    "data\\cmdicons\\wing.tga",    "data\\cmdicons\\invwing.tga",
};
Image formation_icons[FORMATION_TYPE_COUNT] = {};

// The bar's four icons, left to right, for land units and for aircraft;
// the first stands for no formation.
constexpr i32 FORMATION_BAR_ICONS = 4;
constexpr i32 bar_icons[2][FORMATION_BAR_ICONS] = {
    {FORMATION_NONE, FORMATION_FOLLOW, FORMATION_GROUP, FORMATION_3_ABREAST},
    {FORMATION_NONE, FORMATION_5_ABREAST, FORMATION_WING, FORMATION_INVERTED_WING},
};
// An icon answers the pointer and is dimmed inside this margin.
constexpr i32 ICON_INSET = 3;
constexpr i32 ICON_DIM = -4;

bool networked() { return net_state != NET_STATE_OFF; }
bool aircraft(i32 row) { return object_table[row].mode_byte == MODE_PLANE || object_table[row].mode_byte == MODE_HELICOPTER; }
bool used_dynamic(i32 row) { return !obj_row_is_free(row) && object_table[row].def > 0; }

// States in which a member moves with its formation.
bool formation_move_state(ObjectProcess p) {
    return p == ai_state_to_base || p == ai_state_to_base_2 || p == ai_state_go_to_location ||
           p == ai_state_move_to_target || p == ai_state_patrol_around;
}

// A unit that may lead or join a formation group this step.
bool placeable(i32 row) {
    if (!used_dynamic(row)) return false;
    ObjectRecord& o = object_table[row];
    if (o.carrier != 0 || placement_table[row].side == SIDE_NEUTRAL || o.target >= 0) return false;
    if (ai_is_taking_off_or_manoeuvring(row)) return false;
    // Slot 0 is what lets a unit be placed. Once it has a slot it is passed over here, so its
    // position stays fixed until the slot is set back to 0.
    return formation_type(o) != FORMATION_NONE && formation_group(o) != 0 && formation_slot(o) == 0;
}

// Adds a step of the given length onto x and y, so several calls build up one offset. Angles have
// 4096 units to the turn, and y is subtracted because it runs against the sine. obj_set_angle
// leaves its result in the global angle_radians.
void along(i32 angle, f32 length, f32* x, f32* y) {
    obj_set_angle(angle);
    *x += length * static_cast<f32>(std::cos(angle_radians));
    *y -= length * static_cast<f32>(std::sin(angle_radians));
}

}  // namespace

void hud_load_formation_icons() {
    for (i32 i = 0; i < FORMATION_TYPE_COUNT; ++i) {
        // What the slot held is released first, so that loading again does not leak.
        plat_free_ptr(formation_icons[i].pixels);
        formation_icons[i] = Image{};
        // A data set without the bar's art plays on without the bar's pictures.
        if (img_image_exists(icon_files[i])) img_load_image(icon_files[i], &formation_icons[i]);
    }
}

void hud_free_formation_icons() {
    for (Image& icon : formation_icons) {
        plat_free_ptr(icon.pixels);
        icon = Image{};
    }
}

i32 hud_classify_selection_for_formations() {
    bool land = false, sea = false, air = false;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        if (!used_dynamic(r) || object_table[r].selection <= 0) continue;
        const ResourceDef* d = def_of_row(r);
        const i32 type = d ? d->type : -1;
        land |= type == DEF_TYPE_LAND || type == DEF_TYPE_SPECOPS;
        sea |= type == DEF_TYPE_SEA;
        air |= type == DEF_TYPE_AIR;
    }
    // One ship rules the bar out, and so does a mix of land units and aircraft. Other types do not
    // matter: a land unit selected with a building still gives 1.
    formation_icon_set = sea ? 0 : land && !air ? 1 : air && !land ? 2 : 0;
    return formation_icon_set;
}

// A selection without an icon set leaves the flag as it was; hud_draw_formation_icons clears it
// when it next runs.
void hud_show_formation_bar_for_selection() {
    if (hud_multi_selection_count == 0 || networked())
        formation_bar_shown = 0;
    else if (hud_classify_selection_for_formations() != 0)
        formation_bar_shown = 1;
}

// Returns the type clicked, -1 for the icon that ends a formation, or 0 when nothing was clicked.
// The click is handled whether or not draw is set, and closes the bar.
i32 hud_draw_formation_icons(i32 x, i32 y, i32 draw) {
    if (networked()) {
        formation_bar_shown = 0;
        return 0;
    }
    // Classified anew at each call, since the selection may have changed after the bar was opened.
    const i32 set = hud_classify_selection_for_formations();
    if (set == 0 || !formation_bar_shown || hud_multi_selection_count == 0) {
        formation_bar_shown = 0;
        return 0;
    }
    i32 left = x;
    for (const i32 type : bar_icons[set - 1]) {
        Image& icon = formation_icons[type];
        if (draw && icon.pixels) img_blit_keyed(&icon, left, y);
        // An icon 32 wide at x 100 answers from 103 to 128, the same columns the dimming below
        // covers.
        const bool under = plat_mouse_in_rect(left + ICON_INSET, y + ICON_INSET, left + icon.width - 1 - ICON_INSET,
                                              y + icon.height - 1 - ICON_INSET) != 0;
        if (under && (mouse_buttons_pressed & MOUSE_LEFT)) {
            formation_bar_shown = 0;
            snd_play(SFX_VIDGROW, sound_effect_level, sound_effect_level);
            return type == FORMATION_NONE ? -1 : type;
        }
        if (draw && !under && type != current_formation_type)
            img_tint_rect(left + ICON_INSET, y + ICON_INSET, icon.width - 2 * ICON_INSET, icon.height - 2 * ICON_INSET,
                          ICON_DIM, ICON_DIM, ICON_DIM);
        left += icon.width;
    }
    const Image& blank = formation_icons[FORMATION_NONE];
    ui_add_hot_rect(x, y, x + FORMATION_BAR_ICONS * blank.width, y + FORMATION_BAR_ICONS * blank.height);
    return 0;
}

// Marks the selected units with slot -1, then makes one group per pass until no mark is left. The
// first marked unit of a pass is the reference, and those that match it join. As the reference
// itself always loses its mark, each pass has fewer units and the loop ends. Three units of one
// definition and two of another make at least two groups.
void hud_form_group_from_selection(i32 type) {
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (used_dynamic(r) && object_table[r].selection > 0) formation_slot(object_table[r]) = -1;
    if (networked() || hud_classify_selection_for_formations() == 0) return;
    for (;;) {
        // After 0x0FFFFFFF the sum masks to 0, so the count starts again at 1.
        const i32 number = ((next_formation_group + 1) & FORMATION_GROUP_MASK) == 0
                               ? 1
                               : (next_formation_group + 1) & FORMATION_GROUP_MASK;
        i32 reference = -1;
        for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
            ObjectRecord& o = object_table[r];
            if (!used_dynamic(r) || o.selection <= 0 || formation_slot(o) != -1) continue;
            if (reference >= 0) {
                const ObjectRecord& ref = object_table[reference];
                // Members must share definition and top speed; the others keep their mark and wait
                // for a later pass.
                if (o.def != ref.def || o.max_speed != ref.max_speed) continue;
                const PlacementRecord& p = placement_table[r];
                const PlacementRecord& rp = placement_table[reference];
                // Ground units also need a passable enough straight line to the reference, so a
                // selection split by bad terrain becomes several groups. Aircraft skip this test.
                if (!aircraft(r) && path_line_too_slow(r, p.x, p.y, rp.x, rp.y)) continue;
            } else {
                reference = r;
            }
            formation_type(o) = type;
            formation_slot(o) = 0;
            formation_group(o) = number;
            current_formation_type = type;
        }
        // A pass that found no unit does not use up its number.
        if (reference < 0) break;
        next_formation_group = number;
    }
    if (type == FORMATION_NONE) return;
    hud_update_formation_slots();
    // Types numbered below FORMATION_GROUP have their slots worked out, but no one is ordered to
    // them here.
    if (type < FORMATION_GROUP) return;
    // The leader's slot is where it stands: it takes it as the members take
    // theirs, so that the next step places the group round it again rather
    // than round its first member.
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        ObjectRecord& o = object_table[r];
        // Only idle ground units are sent off; aircraft and busy units keep the slot they were
        // given.
        if (!used_dynamic(r) || o.selection <= 0 || aircraft(r) || !ai_is_idle_by_handler(r) ||
            formation_slot(o) < 1)
            continue;
        ai_give_order(r, formation_slot_x(o), formation_slot_y(o), 0, ORDER_MOVE, ORDER_NOW);
        formation_slot(o) = 0;
    }
}

// Offset of the n-th member from the leader, with n counted from 1, h the leader's heading and s
// the spacing. An unknown type gives no offset, so the member would stand on the leader.
void hud_formation_slot_offset(i32 type, i32 n, i32 h, i32 s, f32* dx, f32* dy) {
    *dx = *dy = 0.0f;
    const f32 S = static_cast<f32>(s);
    const i32 behind = h + 2048, left = h - 1024, right = h + 1024, ahead = h;
    switch (type) {
    case FORMATION_FOLLOW:
    case FORMATION_COLUMN:
        along(behind, static_cast<f32>(n) * S, dx, dy);
        break;
    case FORMATION_GROUP:
        // Rings of eight, an eighth of a turn (512) apart: members 1 to 8 stand at one spacing,
        // and member 9 starts the second ring, straight ahead at two.
        along(h + ((n - 1) % 8) * 512, static_cast<f32>((n - 1) / 8 + 1) * S, dx, dy);
        break;
    case FORMATION_3_ABREAST:
    case FORMATION_5_ABREAST: {
        const i32 row_length = type == FORMATION_3_ABREAST ? 3 : 5;
        const i32 outer = type == FORMATION_3_ABREAST ? 1 : 2;
        // The leader is the middle of the first row, so that row has room for row_length - 1
        // members. Five abreast puts members 1 and 2 one spacing out, 3 and 4 two.
        if (n < row_length) {
            // Alternately left and right, further out every pair.
            along(n % 2 == 1 ? left : right, static_cast<f32>((n + 1) / 2) * S, dx, dy);
        } else {
            // Later rows are filled from one end: three abreast, member 3 goes one spacing to the
            // side and one back, member 4 comes back to the middle, member 5 goes to the far side.
            along(left, static_cast<f32>(outer) * S, dx, dy);
            along(right, static_cast<f32>(n % row_length) * S, dx, dy);
            along(behind, static_cast<f32>(n / row_length) * S, dx, dy);
        }
        break;
    }
    case FORMATION_WING:
    case FORMATION_INVERTED_WING: {
        // Each wing has seven places, the middle one and three pairs; member 7 is the middle of
        // the second wing, one spacing behind the leader.
        const i32 r = n % 7, q = n / 7;
        const i32 out = (r + 1) / 2;  // 0, 1, 1, 2, 2, 3, 3
        if (r > 0) along(r % 2 == 1 ? left : right, static_cast<f32>(out) * S, dx, dy);
        // A third of a spacing for each place outwards slants the wing: member 5 is three spacings
        // to the side and one whole spacing back, or ahead when inverted.
        const f32 step = S * ONE_THIRD * static_cast<f32>(out);
        if (type == FORMATION_WING) {
            along(behind, static_cast<f32>(q) * S + step, dx, dy);
        } else {
            along(behind, static_cast<f32>(q) * S, dx, dy);
            if (r > 0) along(ahead, step, dx, dy);
        }
        break;
    }
    default:
        break;
    }
}

// The lowest placeable row of a group becomes its leader and later rows with the same side, type
// and group its members. Positions are taken from where the leader stands and heads at this
// moment.
void hud_update_formation_slots() {
    if (networked()) return;
    for (i32 leader = static_object_count; leader < obj_used_rows(); ++leader) {
        if (!placeable(leader)) continue;
        ObjectRecord& lo = object_table[leader];
        PlacementRecord& lp = placement_table[leader];
        formation_slot(lo) = 1;
        const f32 lx = std::trunc(lp.x), ly = std::trunc(lp.y);
        f32 base = lo.size;
        if (aircraft(leader) && base < AIRCRAFT_MIN_SPACING) base = AIRCRAFT_MIN_SPACING;
        i32 members = 0;
        for (i32 r = leader + 1; r < obj_used_rows(); ++r) {
            if (!placeable(r)) continue;
            ObjectRecord& o = object_table[r];
            if (placement_table[r].side != lp.side || formation_type(o) != formation_type(lo) ||
                formation_group(o) != formation_group(lo))
                continue;
            ++members;
            formation_slot(o) = members + 1;
            formation_leader(o) = leader;
            if (o.size > base) base = o.size;
        }
        // A leader without members gets slot 0 again, so that it is tried anew at the next call.
        if (members == 0) {
            formation_slot(lo) = 0;
            formation_leader(lo) = 0;
            continue;
        }
        if (lo.selection > 0 && hud_multi_selection_count) current_formation_type = formation_type(lo);
        // Three times the largest unit in the group: size 20 gives 60. Aircraft count as at least
        // 64, so theirs is never below 192.
        const i32 spacing = static_cast<i32>(3.0f * base);
        formation_slot_x(lo) = static_cast<i32>(lx);
        formation_slot_y(lo) = static_cast<i32>(ly);
        // Needs a pass of its own, because the spacing depends on the largest member and is known
        // only after the first.
        for (i32 r = leader + 1; r < obj_used_rows(); ++r) {
            ObjectRecord& o = object_table[r];
            if (!used_dynamic(r) || formation_leader(o) != leader || formation_slot(o) < 2 ||
                formation_group(o) != formation_group(lo))
                continue;
            f32 dx = 0.0f, dy = 0.0f;
            // Slot 2 is the first member, hence the - 1.
            hud_formation_slot_offset(formation_type(lo), formation_slot(o) - 1, lp.heading, spacing, &dx, &dy);
            formation_slot_x(o) = static_cast<i32>(lx + dx);
            formation_slot_y(o) = static_cast<i32>(ly + dy);
        }
    }
}

// Returns 1 when it has set the unit's velocity for this step, and 0 when the unit's own movement
// should go on. Leaders and unplaced units, with slot 1 or less, get 0.
i32 hud_keep_formation_station(i32 row) {
    if (networked() || !obj_row_in_table(row) || !used_dynamic(row) || ai_is_manoeuvring(row)) return 0;
    ObjectRecord& o = object_table[row];
    if (formation_type(o) == FORMATION_NONE || formation_group(o) == 0 || formation_slot(o) <= 1) return 0;
    // A unit following a path is left to it; steering for the slot would take it off its route.
    if (o.process == path_follow_handler) return 0;
    const i32 leader = formation_leader(o);
    if (!obj_row_in_table(leader) || !used_dynamic(leader)) return 0;
    const f32 sx = static_cast<f32>(formation_slot_x(o)), sy = static_cast<f32>(formation_slot_y(o));
    PlacementRecord& p = placement_table[row];
    // An idle unit goes straight on to the steering unless its type is Follow. All others pass
    // only while approaching a target or in a formation move state.
    if (!ai_is_idle_by_handler(row) || formation_type(o) == FORMATION_FOLLOW) {
        if (o.process == ai_state_move_to_target) {
            // Close enough to shoot from the slot: its own approach takes over.
            const f32 stop = std::max(static_cast<f32>(o.weapon_p4) * 0.5f, 32.0f);
            if (std::hypot(sx - p.x, sy - p.y) <= stop) return 0;
        } else if (formation_move_state(o.process)) {
            const ObjectProcess lp = object_table[leader].process;
            // A member going home the second way also leaves a leader that
            // goes home the first way to lead it.
            const bool leader_idle = ai_is_idle_by_handler(leader) && lp != o.process && lp != path_follow_handler &&
                                     !(o.process == ai_state_to_base_2 && lp == ai_state_to_base);
            if (leader_idle && (o.process == ai_state_go_to_location || o.mode_byte != MODE_PLANE)) {
                // Once the leader has stopped, the member's own destination becomes its slot, so
                // it does not travel on to the point it was first sent to.
                o.dest_x = o.aim_x = formation_slot_x(o);
                o.dest_y = o.aim_y = formation_slot_y(o);
            }
        } else {
            return 0;
        }
    }
    if (aircraft(row) && o.state_data_4 != p.altitude) ai_smooth_altitude(row);
    const f32 v = o.speed;
    const f32 dx = sx - p.x, dy = sy - p.y;
    const f32 d = std::hypot(dx, dy);
    // With speed 10, a member within 11 of its slot is left alone, below 15 it takes the leader's
    // heading and edges in, below 20 it moves at 12 and from there on at 16 to catch up.
    if (d <= 1.1f * v) return 0;
    obj_turn_toward_vector(row, dx, dy);
    ai_turn_turret(row, 0);
    obj_turn_step(row);
    // Must follow the turn step, which changes the heading: the velocity is taken along the new
    // heading, not straight at the slot, so the member swings round in a curve.
    obj_set_angle(p.heading);
    const f32 hx = static_cast<f32>(std::cos(angle_radians)), hy = static_cast<f32>(-std::sin(angle_radians));
    // No catching up here: in Follow, or behind a leader on a path, the member keeps its own
    // speed.
    if (formation_type(o) == FORMATION_FOLLOW || object_table[leader].process == path_follow_handler) {
        o.vel_x = v * hx;
        o.vel_y = v * hy;
        return 1;
    }
    if (d < 1.5f * v) {
        if (d == 0.0f) return 0;
        p.heading = placement_table[leader].heading;
        o.vel_x = 0.8f * dx / d;
        o.vel_y = 0.8f * dy / d;
        return 1;
    }
    const f32 factor = d < 2.0f * v ? 1.2f : 1.6f;
    o.vel_x = factor * v * hx;
    o.vel_y = factor * v * hy;
    return 1;
}

// The leader counts too, as its slot is 1. A unit busy with something other than a formation move
// does not, even though it keeps its group and slot.
i32 hud_is_in_formation(i32 row) {
    if (networked() || !obj_row_in_table(row) || !used_dynamic(row)) return 0;
    ObjectRecord& o = object_table[row];
    if (formation_type(o) == FORMATION_NONE || formation_group(o) == 0 || formation_slot(o) <= 0) return 0;
    return ai_is_idle_by_handler(row) || formation_move_state(o.process) ? 1 : 0;
}

i32 hud_in_same_formation(i32 a, i32 b) {
    if (!hud_is_in_formation(a) || !hud_is_in_formation(b)) return 0;
    // The group number alone is compared, since a number is shared only by units grouped in the
    // same pass until the count wraps.
    return formation_group(object_table[a]) == formation_group(object_table[b]) ? 1 : 0;
}

// Clears the bar and the group count only; the formation fields in the object records are not
// touched.
void hud_reset_formations() {
    formation_bar_shown = current_formation_type = formation_icon_set = next_formation_group = 0;
}
