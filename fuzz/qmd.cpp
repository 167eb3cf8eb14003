// Raw polygon-list reader: any bytes must be read or refused by their count
// and corner counts without reading past them; a list read is mirrored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/memory.h"
#include "render3d/qmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    PolygonList* list = mdl_parse_qmd(data, static_cast<u32>(size), "fuzz.qmd");
    if (!list) return 0;
    if (QMD_HEADER_SIZE + static_cast<u64>(list->count) * QMD_RECORD_SIZE > size) std::abort();
    mdl_mirror_polygons(list);
    plat_free_ptr(list);
    return 0;
}
