#pragma once
// Packs members into the archive the data-file layer reads. The game itself
// never writes an archive: tests and the demo generator do.
#include "host/types.h"

struct ArchiveMemberSource {
    const char* name; // as the game names it, e.g. "data\fonts\fontlook.bin"; 1 to 63 characters
    const void* data;
    u32 size;
};

// Bytes the archive of these members takes; 0 when they cannot be packed (a
// name empty, too long or given twice, or more than 4 GiB in all).
u32 plat_archive_image_size(const ArchiveMemberSource* members, i32 count);
// Lays the archive out in out; returns the bytes written, 0 when the members
// cannot be packed or capacity is too small.
u32 plat_build_archive_image(const ArchiveMemberSource* members, i32 count, u8* out, u32 capacity);
// Writes the archive file by name; 1 on success.
i32 plat_write_archive(const char* path, const ArchiveMemberSource* members, i32 count);
