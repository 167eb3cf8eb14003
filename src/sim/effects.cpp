#include "sim/effects.h"

i32 screen_flash = 0;

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_animate_always(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_spawn_particles(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_smoke_puff(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_smoke_column(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_burning(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_anim_once_successor(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_anim_once_half(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_anim_once_quarter(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_particle_cloud(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_anim_fast(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_nuclear_explosion(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_rising_debris(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_advance_frame(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_loop_anim(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_step_script_anim(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_anim_successor_hold(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_linger_fade(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_anim_fast_fade(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_wreck_anim(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_anim_once(i32) { return 1; }
