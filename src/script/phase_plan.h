#pragma once
// The phase plan: doctrine triggers that complete the current phase, phase
// messages shown to the player, the warning when a later phase's trigger
// fires early, and scoring triggers with their alternates.
#include "host/types.h"

// Whether phase record i has something to show now; sets or clears the
// phase-complete and violation flags of phase_plan.
i32 trig_check_phase_trigger(i32 i);
// Shows record i's messages (or the phase-complete announcement) and settles
// it; the answer code of the messages.
i32 trig_show_phase_trigger_messages(i32 i);
// After the messages; yes when the question was answered yes.
i32 trig_settle_phase_trigger(i32 i, i32 yes);
// "This action will violate your phase plan": 2 when the player asked for
// the phase plan, else 1.
i32 trig_warn_phase_plan_violation();
void trig_announce_phase_complete(i32 i);
// Doctrine records of the phase with no message that are not met yet.
i32 trig_count_open_phase_triggers(i32 phase);
// When record i is met, its scoring trigger and that trigger's other
// alternates are removed.
void trig_clear_alternates(i32 i);

// The player's phase-message setting: whether a completed phase is
// announced. The shell copies it from the settings when a mission starts.
extern i32 phase_messages_on;

// How the phase plan puts up its modal popups: popup_show_modal, unless a
// test puts in its own to look at the request and answer it.
extern void (*phase_plan_show_modal)(const char* text);
