#include "ai/carrier_links.h"

#include "sim/objects.h"

// stand-in: the unit simply leaves its carrier's passenger list.
void ai_leave_carrier(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return;
    ObjectRecord& o = object_table[row];
    i32 carrier = (o.boarding_carrier > 0 ? o.boarding_carrier : o.carrier) - 1;
    if (carrier >= 0 && carrier < OBJ_TABLE_ROWS) {
        ObjectRecord& c = object_table[carrier];
        i32 count = obj_passenger_count(c);
        i32 kept = 0;
        for (i32 k = 0; k < count; ++k)
            if (c.passengers[k] != row) c.passengers[kept++] = c.passengers[k];
        for (i32 k = kept; k < count; ++k) c.passengers[k] = 0;
        c.passenger_count = static_cast<u8>(kept);
    }
    o.boarding_carrier = 0;
    o.carrier = 0;
}
