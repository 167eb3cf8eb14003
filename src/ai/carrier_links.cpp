/*
 * Closes the gap a departing unit leaves in its carrier's passenger list, then clears the unit's
 * own links.
 */
#include "ai/carrier_links.h"

#include "sim/command_classes.h"
#include "sim/objects.h"

void ai_leave_carrier(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    // Links hold row + 1, with 0 for none; the carrier link wins over the boarding one.
    const i32 carrier = obj_linked_row(o.carrier != 0 ? o.carrier : o.boarding_carrier);
    if (carrier >= 0) {
        ObjectRecord& c = object_table[carrier];
        const i32 count = obj_passenger_count(c);
        // Compacts in place, as kept never passes k: dropping 8 from 5, 8, 9 ends as 5, 9, 0.
        i32 kept = 0;
        for (i32 k = 0; k < count; ++k)
            if (c.passengers[k] != row) c.passengers[kept++] = c.passengers[k];
        for (i32 k = kept; k < count; ++k) c.passengers[k] = 0;
        c.passenger_count = static_cast<u8>(kept);
        if (kept > 0 && c.carry_state == CARRY_PASSES_CLICKS) {
            c.carry_state = 0;
            c.primary_command = CMD_TRANSPORT;
        }
    }
    // Reached even when no carrier row was found, so stale links go too.
    o.boarding_carrier = 0;
    o.carrier = 0;
}
