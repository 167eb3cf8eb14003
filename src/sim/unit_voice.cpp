/*
 * Gathers a unit's army, definition, response and position for a voice line; a row without a
 * definition stays silent.
 */
#include "sim/unit_voice.h"

#include "media/sound_fx.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

void snd_play_unit_voice(i32 row, i32 category) {
    const ResourceDef* d = def_of_row(row);
    if (!d) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    snd_play_voice_line(o.army, o.def, d->response, p.x, p.y, category);
}
