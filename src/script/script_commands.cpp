#include <cstdio>
#include <cstring>

#include "ai/state_codes.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "platform/draw_target.h"
#include "platform/input.h"
#include "script/command_script.h"
#include "script/popup.h"
#include "script/script_build.h"
#include "script/script_commands.h"
#include "script/script_orders.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_view_input.h"
#include "ui/script_switches.h"
#include "ui/selection.h"
#include "ui/view_requests.h"

char scr_message_popup_text[SCRIPT_POPUP_TEXT_SIZE] = {};

namespace {

// The side panel is far enough out that sliding it in is heard.
constexpr i32 SIDE_PANEL_HEARD = 228;
constexpr f32 ZOOM_PERCENT = 0.01f;

i32 live(i32 row) { return row > 0 && obj_live_row(row) ? row : 0; }

// An instruction that runs once per compilation turns into NOOP words.
void replace_by_noops(i32* w) {
    const i32 words = scr_opcode_words(w[0]);
    for (i32 k = 0; k < words; ++k) w[k] = SOP_NOOP;
}

// TURN_MISSION_ON and its ONCE form. The object's old slot is freed, except
// when that is the slot running now: its code is still being read (and the
// ONCE form writes into it), so the caller frees it, in *deferred, after the
// instruction. Returns the object's row when it now waits for a new script,
// else 0.
i32 turn_mission_on(i32 slot, const i32* w, i32* deferred) {
    *deferred = SCRIPT_NO_SLOT;
    const i32 row = live(scr_resolve_object(slot, w[2]));
    if (!row || placement_table[row].side == SIDE_NEUTRAL) return 0;
    const i32 self = script_object_row;
    const i32 self_flags = obj_row_in_table(self) ? object_table[self].script_flags : 0;
    ObjectRecord& o = object_table[row];
    const i32 mode = w[1];
    o.script_mode = mode;
    o.script_number = w[3];
    o.script_flags = 0;
    const bool runs_script =
        mode == SCRIPT_MODE_RUN_C2 || mode == SCRIPT_MODE_RUN_SECC2 || mode == SCRIPT_MODE_RUN_GENC2;
    if (!runs_script) return 0;
    // Slot 0 is also what an object that never ran a script holds.
    const i32 old = script_slot_of(o);
    if (old > 0 && old < SCRIPT_SLOTS) {
        if (old == slot)
            *deferred = old;
        else
            scr_free_script_slot(old);
        // The freed slot goes to whichever script is compiled next; until
        // its own new script is compiled the object names none.
        script_slot_of(o) = SCRIPT_NO_SLOT;
    }
    o.script_flags = SCRIPT_FLAG_HAS_SCRIPT;
    if (mode == SCRIPT_MODE_RUN_GENC2)
        o.script_flags |= SCRIPT_FLAG_SKIRMISH_SIDE;
    else
        o.script_flags |= self_flags & SCRIPT_FLAG_SKIRMISH_SIDE;
    if (mode == SCRIPT_MODE_RUN_SECC2) {
        o.secondary_process = ai_state_run_command_script;
    } else {
        o.process = ai_state_run_command_script;
        // An earlier script of this object may have moved to the secondary
        // process to run beside an order: the new one runs alone, once a step.
        if (o.secondary_process == ai_state_run_command_script) o.secondary_process = nullptr;
    }
    return row;
}

void clear_triggers(TriggerRecord* table, i32 count, i32 group, bool disable) {
    const i32 n = count < TRIGGER_TABLE_SIZE ? count : TRIGGER_TABLE_SIZE;
    for (i32 k = 0; k < n; ++k) {
        if (table[k].word[TRIGGER_WORD_GROUP] != group) continue;
        if (disable) table[k].word[TRIGGER_WORD_CODE] = TRIGGER_NOOP;
        table[k].word[TRIGGER_WORD_SATISFIED] = 0;
    }
}

// A name that does not fit names nothing: cut short it could name another
// page or file.
bool copy_name(char* out, const char* folder, const char* text) {
    const i32 n = std::snprintf(out, POPUP_NAME_SIZE, "%s%s", folder, text);
    if (n >= 0 && n < POPUP_NAME_SIZE) return true;
    out[0] = '\0';
    return false;
}

// The popup words: text x y page voice, the page and the voice as a string
// number + 1 (0 none). Returns false while a start popup has to go first.
bool popup(i32 slot, i32* w) {
    if (start_popup_pending) return false;
    const i32 op = w[0];
    PopupRequest& r = popup_request;
    r.x = w[2];
    r.y = w[3];
    r.page_flag = 0;
    r.page_name[0] = '\0';
    if (w[4] > 0 && copy_name(r.page_name, "", scr_string(w[4] - 1))) r.page_flag = 1;
    r.voice_flag = 0;
    r.voice_name[0] = '\0';
    if (w[5] > 0 && copy_name(r.voice_name, "data\\", scr_string(w[5] - 1))) r.voice_flag = 1;
    // The message popup stays up after this slot's strings may be gone (a new
    // script for the object frees them): it shows a copy.
    std::snprintf(scr_message_popup_text, sizeof scr_message_popup_text, "%s", scr_string(w[1]));
    if (op == SOP_ACTIVE_POPUP || op == SOP_INACTIVE_POPUP) {
        r.message_active = 1;
        r.owner_slot = slot;
        r.holds_game = op == SOP_INACTIVE_POPUP ? 1 : 0;
        popup_show_message(scr_message_popup_text, 0);
        replace_by_noops(w);
        return true;
    }
    snd_stop_all_streams();
    plat_pump_frame();
    popup_show_modal(scr_message_popup_text);
    r.doctrine = 0;
    popup_reset_position();
    if (op == SOP_POPUP_ONCE) replace_by_noops(w);
    return true;
}

void deselect_all() {
    hud_selected_unit = -1;
    hud_clear_selection_mark(MARK_SELECTED);
}

void camera_pos(i32 slot, const i32* w) {
    const i32 x = w[1], y = w[2];
    if (x >= 0) {
        camera_x = x;
        camera_y = y;
        camera_follow_mode = CAMERA_FREE;
        return;
    }
    const i32 row = live(x == -1 ? scr_resolve_object(slot, -1) : scr_second_row(slot));
    if (!row) return;
    deselect_all();
    hud_selected_unit = row;
    camera_x = static_cast<i32>(placement_table[row].x);
    camera_y = static_cast<i32>(placement_table[row].y);
    if (y < 0) {
        camera_follow_mode = CAMERA_FOLLOW;
        camera_followed_row = row;
        object_table[row].selection = MARK_SELECTED;
    }
}

void select_marker(const i32* w) {
    if (side_panel_auto == 1) {
        side_panel_step = -SIDE_PANEL_STEP;
        if (side_panel_offset >= SIDE_PANEL_HEARD) snd_play_centred(SFX_CONTROL_DOWN);
    }
    if (w[1] == 0 && w[2] == 0) {
        hud_select_marker_def = 0;
        return;
    }
    hud_select_marker_def = w[3] + 1;
    hud_select_marker_x = w[1];
    hud_select_marker_y = w[2];
}

// Mission, trigger, popup and interface commands with a true guard; false
// while the command stays on its instruction.
bool run(i32 slot, i32* w) {
    switch (w[0]) {
    case SOP_CLEAR_WINSET:
        clear_triggers(win_trigger_table, win_trigger_count, w[1], false);
        return true;
    case SOP_CLEAR_LOSESET:
        clear_triggers(lose_trigger_table, lose_trigger_count, w[1], false);
        return true;
    case SOP_DISABLE_WINSET:
        clear_triggers(win_trigger_table, win_trigger_count, w[1], true);
        return true;
    case SOP_DISABLE_LOSESET:
        clear_triggers(lose_trigger_table, lose_trigger_count, w[1], true);
        return true;
    case SOP_SET_MAIN_CLOCK:
        main_clock = w[1];
        return true;
    case SOP_DISABLE_TRIGCHECK:
    case SOP_ENABLE_TRIGCHECK:
        trigger_check_on = w[0] == SOP_ENABLE_TRIGCHECK ? 1 : 0;
        return true;
    case SOP_POPUP:
    case SOP_POPUP_ONCE:
    case SOP_ACTIVE_POPUP:
    case SOP_INACTIVE_POPUP:
        return popup(slot, w);
    case SOP_POPUP_TRIGGER:
        popup_request.close_trigger = w[1] != 0 ? w[1] : 1;
        for (i32 k = 0; k < 4; ++k) popup_request.close_rect[k] = w[2 + k];
        return true;
    case SOP_PTIMER:
        popup_request.timer = w[1];
        return true;
    case SOP_PDOCTRINE:
        popup_request.doctrine = 1;
        return true;
    case SOP_QABOX:
        popup_run_question_box(scr_string(w[2]), scr_string(w[3]), w[1]);
        return true;
    case SOP_SETPOSITION:
        camera_x = w[1];
        camera_y = w[2];
        // A zoom of 0 or below would divide the view by nothing.
        if (w[3] > 0) camera_zoom = camera_zoom_target = static_cast<f32>(w[3]) * ZOOM_PERCENT;
        return true;
    case SOP_CAMERAPOS:
        camera_pos(slot, w);
        return true;
    case SOP_ARROWMARKER:
        if (w[1] == 0 && w[2] == 0) {
            pointer_arrow_script_mode = 0;
        } else {
            pointer_arrow[0].x = w[1];
            pointer_arrow[0].y = w[2];
            pointer_arrow_script_mode = 1;
        }
        return true;
    case SOP_SELECTMARKER:
        select_marker(w);
        return true;
    case SOP_NAVMAPON:
    case SOP_NAVMAPOFF:
        hud_nav_map_flag = w[0] == SOP_NAVMAPON ? 1 : 0;
        return true;
    case SOP_TARGET_BOARD_ON:
    case SOP_TARGET_BOARD_OFF:
        target_board_flag = w[0] == SOP_TARGET_BOARD_ON ? 1 : 0;
        return true;
    case SOP_SELECT_OBJECT: {
        const i32 row = live(scr_resolve_object(slot, w[1]));
        if (row) hud_select_only(row);
        return true;
    }
    case SOP_DESELECT_ALL:
        deselect_all();
        return true;
    case SOP_DESELECT_UNIT: {
        const i32 row = live(scr_resolve_object(slot, w[1]));
        if (row) object_table[row].selection = MARK_NONE;
        hud_multi_selection_count = 0;
        return true;
    }
    case SOP_SET_UNITMENU:
        hud_unit_menu_word = w[1];
        return true;
    case SOP_CURRENT_COG:
        hud_current_cog = w[1];
        return true;
    case SOP_SHORESIDE:
        script_build_orientation = w[1];
        return true;
    case SOP_SETSKIRMPTR:
        // Only the eight folders there are.
        if (w[1] >= 0 && w[1] < SKIRMISH_FOLDERS) skirmish_folder_index = w[1];
        return true;
    default:
        return true;
    }
}

}  // namespace

i32 scr_execute_command(i32 slot, i32 row, i32 guard) {
    ScriptSlot& s = script_slot_table[slot];
    i32& pc = script_pc_of(object_table[row]);
    i32* w = &s.code[pc];
    const i32 op = w[0];
    if (scr_is_flow_opcode(op)) return scr_run_flow_command(slot, row, guard);
    if (op == SOP_BUILD) {
        scr_run_build(slot, row, guard);
        return 0;
    }
    if (op == SOP_SEARCHTOBUILD) return scr_run_search_to_build(slot, row, guard);
    if (scr_is_order_opcode(op)) {
        scr_run_order_command(slot, row, guard);
        return 0;
    }
    const i32 words = scr_opcode_words(op) > 0 ? scr_opcode_words(op) : 1;
    if (op == SOP_TURN_MISSION_ON || op == SOP_TURN_MISSION_ON_ONCE) {
        if (!guard) {
            pc += words;
            return 0;
        }
        i32 deferred = SCRIPT_NO_SLOT;
        const i32 renewed = turn_mission_on(slot, w, &deferred);
        if (op == SOP_TURN_MISSION_ON_ONCE) replace_by_noops(w);
        pc += words;
        // A script that gave its own object a new one ends its tick here
        // (with the stream closed the interpreter returns), and its code goes
        // now that the instruction is done.
        if (renewed == row || deferred != SCRIPT_NO_SLOT) s.flags &= ~SCRIPT_SLOT_STREAM;
        if (deferred != SCRIPT_NO_SLOT) scr_free_script_slot(deferred);
        return 0;
    }
    if (!guard || run(slot, w)) pc += words;
    return 0;
}
