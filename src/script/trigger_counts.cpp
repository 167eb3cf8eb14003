#include "script/trigger_counts.h"

// stand-in: nothing is counted.
i32 trig_count_units_in_rect(i32, i32, i32, i32, i32, i32) { return 0; }
// stand-in: nothing is counted.
i32 trig_count_units_in_rect_by_type(i32, i32, i32, i32, i32, i32) { return 0; }
// stand-in: nothing is counted.
i32 trig_count_side_in_rect(i32, i32, i32, i32, i32) { return 0; }
// stand-in: nothing is counted.
i32 trig_count_side_near_object(i32, i32, i32) { return 0; }
// stand-in: nothing is counted.
i32 trig_count_flags_owned(i32, i32, i32, i32) { return 0; }
