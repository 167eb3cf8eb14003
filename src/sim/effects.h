#pragma once
// Effect processes: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

// Level of the full-screen white flash (1600 when a nuclear blast goes off).
extern i32 screen_flash;

i32 fx_state_animate_always(i32 row);
i32 fx_state_spawn_particles(i32 row);
i32 fx_state_smoke_puff(i32 row);
i32 fx_state_smoke_column(i32 row);
i32 fx_state_burning(i32 row);
i32 fx_state_anim_once_successor(i32 row);
i32 fx_state_anim_once_half(i32 row);
i32 fx_state_anim_once_quarter(i32 row);
i32 fx_state_particle_cloud(i32 row);
i32 fx_state_anim_fast(i32 row);
i32 fx_state_nuclear_explosion(i32 row);
i32 fx_state_rising_debris(i32 row);
i32 fx_advance_frame(i32 row);
i32 fx_state_loop_anim(i32 row);
i32 fx_step_script_anim(i32 row);
i32 fx_state_anim_successor_hold(i32 row);
i32 fx_state_linger_fade(i32 row);
i32 fx_state_anim_fast_fade(i32 row);
i32 fx_state_wreck_anim(i32 row);
i32 fx_state_anim_once(i32 row);
