// The archive layout: count, directory, then the members in the order given.
// Names are stored in upper case with their hash, as lookups expect.
#include "platform/archive_writer.h"

#include <cstring>

#include "platform/files.h"
#include "platform/memory.h"

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The loop stops at the end of the shorter name, so the last comparison is true only when both
// ended together: "ab" and "ABC" differ, "ab" and "AB" match.
bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (upper(*a) != upper(*b)) return false;
    return *a == *b;
}

bool names_ok(const ArchiveMemberSource* members, i32 count) {
    if (count < 0 || (count > 0 && !members)) return false;
    for (i32 i = 0; i < count; ++i) {
        const char* n = members[i].name;
        // One byte stays for the NUL, so the reader never meets a name without one.
        if (!n || !n[0] || std::strlen(n) >= static_cast<size_t>(ARCHIVE_NAME_SIZE)) return false;
        if (members[i].size && !members[i].data) return false;
        // Names at lower indexes have already passed the null check above, so they can be compared
        // directly.
        for (i32 k = 0; k < i; ++k)
            if (same_name(n, members[k].name)) return false;
    }
    return true;
}

} // namespace

u32 plat_archive_image_size(const ArchiveMemberSource* members, i32 count) {
    if (!names_ok(members, count)) return 0;
    // Summed in 64 bits so that large members cannot wrap the total. With no members it is still
    // 4, so 0 always means refusal.
    u64 total = 4 + static_cast<u64>(count) * ARCHIVE_ENTRY_SIZE;
    for (i32 i = 0; i < count; ++i)
        total += members[i].size;
    return total > 0xFFFFFFFFu ? 0 : static_cast<u32>(total);
}

u32 plat_build_archive_image(const ArchiveMemberSource* members, i32 count, u8* out, u32 capacity) {
    const u32 total = plat_archive_image_size(members, count);
    if (!total || !out || capacity < total) return 0;
    const u32 ucount = static_cast<u32>(count);
    out[0] = static_cast<u8>(ucount);
    out[1] = static_cast<u8>(ucount >> 8);
    out[2] = static_cast<u8>(ucount >> 16);
    out[3] = static_cast<u8>(ucount >> 24);
    // Cannot wrap, as the size check has bounded the whole image to 32 bits. Members of 10 and 20
    // bytes land at this offset and 10 past it.
    u32 at = 4 + ucount * ARCHIVE_ENTRY_SIZE;
    for (i32 i = 0; i < count; ++i) {
        ArchiveEntry e;
        // The name loop copies no NUL; this zeroing supplies it.
        std::memset(&e, 0, sizeof e);
        for (size_t k = 0; members[i].name[k]; ++k)
            e.name[k] = upper(members[i].name[k]);
        // Taken from the upper-case copy, so it must follow the loop.
        e.hash = plat_hash_archive_name(e.name);
        e.offset = at;
        e.size = members[i].size;
        plat_encode_archive_entry(&e, out + 4 + static_cast<u32>(i) * ARCHIVE_ENTRY_SIZE);
        if (e.size) std::memcpy(out + at, members[i].data, e.size);
        at += e.size;
    }
    return total;
}

i32 plat_write_archive(const char* path, const ArchiveMemberSource* members, i32 count) {
    const u32 total = plat_archive_image_size(members, count);
    // plat_alloc takes a signed size, which makes the limit here tighter than the image's own.
    if (!total || total > 0x7FFFFFFFu) return 0;
    void* image = plat_alloc(static_cast<i32>(total));
    const u32 built = plat_build_archive_image(members, count, static_cast<u8*>(image), total);
    // A null image makes the build return 0, and then nothing is written. A short write also
    // counts as failure.
    const i32 ok = built == total && plat_write_file(path, image, total) == total;
    plat_free(&image);
    return ok;
}
