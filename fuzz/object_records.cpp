// The placement and object record readers on arbitrary bytes, as a saved game
// or a ".lod" file could hold them: every image reads, and what it reads
// writes back to an image that reads the same again.
#include <cstdlib>
#include <cstring>

#include "sim/objects.h"
#include "sim/resource_defs.h"

namespace {

bool same_object(const ObjectRecord& a, const ObjectRecord& b) {
    u8 ia[OBJECT_RECORD_SIZE];
    u8 ib[OBJECT_RECORD_SIZE];
    obj_encode_object(a, ia);
    obj_encode_object(b, ib);
    return std::memcmp(ia, ib, sizeof ia) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    // A few definitions for the link slots to point into.
    resource_def_count = 3;

    if (size >= static_cast<size_t>(PLACEMENT_RECORD_SIZE)) {
        PlacementRecord p{};
        obj_decode_placement(data, p);
        u8 image[PLACEMENT_RECORD_SIZE];
        obj_encode_placement(p, image);
        if (std::memcmp(image, data, sizeof image) != 0) std::abort();
    }
    if (size >= static_cast<size_t>(OBJECT_RECORD_SIZE)) {
        ObjectRecord o{};
        obj_decode_object(data, o);
        u8 image[OBJECT_RECORD_SIZE];
        obj_encode_object(o, image);
        ObjectRecord again{};
        obj_decode_object(image, again);
        if (!same_object(o, again)) std::abort();
    }
    return 0;
}
