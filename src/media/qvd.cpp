// Packed video frames: the palette codec with its CO2 code set, the tile
// codec with its LZ unpacker, and reading the records from the file.
#include "media/qvd.h"

#include <bit>
#include <cstring>

#include "platform/files.h"
#include "platform/memory.h"

// Works forward through a file one record at a time: the header first, then each record's head,
// whose size says how much data to decode or step over. Codes in both codecs can skip pixels or
// plane bytes, so the image, and for tiles the slot's index plane, must survive from one frame to
// the next. A head has to be read before its data, since it leaves the file at that data and, for
// the palette codec, loads the shared video_palette. A tile frame unpacks its palettes and updates
// its plane first, then redraws its pixels from the two.
static_assert(std::endian::native == std::endian::little, "tile palettes are read as little-endian words in place");

u16 video_palette[VIDEO_PALETTE_COLOURS];
u8* video_tile_planes[2];
u32 video_tile_plane_sizes[2];

namespace {

// Built from single bytes, so p needs no alignment: bytes 0x34, 0x12 give 0x1234.
u32 get_u16(const u8* p) { return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8; }
u32 get_u32(const u8* p) { return get_u16(p) | get_u16(p + 2) << 16; }
void put_u32(u8* p, u32 v) {
    for (i32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// Back-copies were made for a copy that moves two pixels a step, reading
// both before writing them, then the odd last pixel alone. From two pixels
// back or more that is a plain forward copy; from one pixel back each step
// repeats the pixel written last and keeps the old one beside it.
void copy_pixels_back(u16* pixels, u64 pos, u32 offset, u32 count) {
    u16* d = pixels + pos;
    const u16* s = d - offset;
    // The source ends at or before d here, so nothing written is read again and one block move
    // gives the same pixels.
    if (offset >= count) {
        std::memmove(d, s, count * sizeof(u16));
        return;
    }
    u32 i = 0;
    for (; i + 1 < count; i += 2) {
        // Both reads must come before both writes. With offset 1, a pixel P before pos and A B C D
        // E from pos on, a count of 5 gives P A A C C; a copy of one pixel at a time would give P
        // five times.
        const u16 a = s[i], b = s[i + 1];
        d[i] = a;
        d[i + 1] = b;
    }
    if (i < count) d[i] = s[i];
}

// Neither this nor literal_pixels checks bounds; the decoders call fits before either.
void fill_pixels(u16* pixels, u64 pos, u32 count, u16 colour) {
    for (u32 i = 0; i < count; ++i) pixels[pos + i] = colour;
}

// An index is a whole byte, so palette must hold 256 colours.
void literal_pixels(u16* pixels, u64 pos, const u8* indexes, u32 count, const u16* palette) {
    for (u32 i = 0; i < count; ++i) pixels[pos + i] = palette[indexes[i]];
}

// Whether count pixels from pos stay in the picture; nothing happens to a
// count of 0, wherever pos is.
bool fits(u64 pos, u32 count, u64 pixel_count) { return count == 0 || pos + count <= pixel_count; }

// The readable span of the stream: an archive member's own, else the file.
bool stream_span(FILE* file, i64* start, i64* end) {
    for (const ArchiveOpenSlot& s : archive_open_table)
        if (s.stream == file) {
            *start = s.member_offset;
            *end = static_cast<i64>(s.member_offset) + s.member_size;
            return true;
        }
    // A loose file is measured by seeking to its end. The position is put back because
    // vid_read_packed_record_head calls this in mid-file and then reads from where it stood.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || size < 0) return false;
    *start = 0;
    *end = size;
    return true;
}

bool read_exactly(FILE* file, void* out, u32 n) { return std::fread(out, 1, n, file) == n; }

// Each slot's tile palette block is kept between frames (a fresh block of
// this size per frame costs more than decoding it); the unpacker clears what
// it does not write, so skipped bytes read as they would in a new block.
u16* tile_palette_blocks[2];
u32 tile_palette_block_sizes[2];

u16* palette_block(i32 slot, u32 bytes) {
    // The block only grows, and its old contents are not carried over: the caller fills the part
    // it asked for. It may be larger than bytes, so readers must keep to the size they requested.
    if (bytes > tile_palette_block_sizes[slot]) {
        plat_free_ptr(tile_palette_blocks[slot]);
        tile_palette_blocks[slot] = static_cast<u16*>(plat_alloc(static_cast<i32>(bytes)));
        tile_palette_block_sizes[slot] = bytes;
    }
    return tile_palette_blocks[slot];
}

// Colours of the pixels x..x_end-1 of a row: the plane's high nibble is the
// even pixel.
void tile_row(u16* out, const u8* row, u32 x, u32 x_end, const u16* colours) {
    // An odd start is the low nibble of a byte whose high nibble belongs to the tile on the left.
    // For x 3 to x_end 6, pixel 3 is the low nibble of row[1], and 4 and 5 are the two halves of
    // row[2]. The caller ensures x < x_end.
    if (x & 1) {
        out[x] = colours[row[x >> 1] & 15];
        ++x;
    }
    for (; x + 1 < x_end; x += 2) {
        const u32 b = row[x >> 1];
        out[x] = colours[b >> 4];
        out[x + 1] = colours[b & 15];
    }
    if (x < x_end) out[x] = colours[row[x >> 1] >> 4];
}

} // namespace

// --- Header ----------------------------------------------------------------

void vid_encode_packed_header(const PackedVideoHeader* in, u8 out[VIDEO_HEADER_SIZE]) {
    // Masking both parts keeps an oversized width out of the flag bits and leaves bits 27..29
    // zero.
    put_u32(out, (static_cast<u32>(in->width) & VIDEO_WIDTH_MASK) | (in->flags & VIDEO_HEADER_FLAGS));
    put_u32(out + 4, static_cast<u32>(in->height));
}

i32 vid_decode_packed_header(const u8 in[VIDEO_HEADER_SIZE], PackedVideoHeader* out) {
    const u32 word = get_u32(in);
    const u32 width = word & VIDEO_WIDTH_MASK;
    const u32 height = get_u32(in + 4);
    out->flags = word & VIDEO_HEADER_FLAGS;
    // The sides are compared while still unsigned, so a value with its top bit set counts as too
    // large rather than turning negative; it becomes 0 and the header is refused.
    out->width = static_cast<i32>(width <= VIDEO_PACKED_MAX_SIDE ? width : 0);
    out->height = static_cast<i32>(height <= VIDEO_PACKED_MAX_SIDE ? height : 0);
    return out->width > 0 && out->height > 0;
}

// --- Tile planes -------------------------------------------------------------

void vid_free_tile_plane(i32 slot) {
    // The palette block goes with the plane, and both sizes return to 0 so that the next tile
    // frame allocates afresh.
    if (slot < 0 || slot > 1) return;
    plat_free_ptr(video_tile_planes[slot]);
    video_tile_plane_sizes[slot] = 0;
    plat_free_ptr(tile_palette_blocks[slot]);
    tile_palette_block_sizes[slot] = 0;
}

// --- Palette codec -----------------------------------------------------------

i32 vid_unpack_palette_frame(const u8* data, u32 size, u16* pixels, i32 pixel_count, const u16* palette) {
    // The tag is also valid in the plain code set: 'C' is 67 and 'O' is 79, a run of 67 pixels of
    // colour 79. It must be tested before any code is read.
    if (size >= 3 && std::memcmp(data, "CO2", 3) == 0)
        return vid_unpack_co2_frame(data, size, pixels, pixel_count, palette);
    const u64 n = pixel_count > 0 ? static_cast<u64>(pixel_count) : 0;
    u64 pos = 0;
    u32 at = 0;
    while (at < size) {
        const u32 b = data[at];
        if (b == 255) {
            // at is below size inside the loop, so size - at is at least 1 and the unsigned
            // subtraction cannot wrap.
            if (size - at < 2) return 0;
            const u32 k = data[at + 1];
            at += 2;
            if (k == 0) return 1;
            // Skipped pixels keep what the previous frame left there. pos may pass the end of the
            // picture without an error; the next code that writes a pixel then fails in fits.
            pos += k;
        } else if (b == 254) {
            if (size - at < 4) return 0;
            const u32 count = data[at + 1], offset = get_u16(data + at + 2);
            at += 4;
            // offset counts pixels back from pos, so one greater than pos would start before the
            // picture. With a count of 0 the offset is not looked at.
            if (!fits(pos, count, n) || (count && offset > pos)) return 0;
            if (count) copy_pixels_back(pixels, pos, offset, count);
            pos += count;
        } else if (b >= 128) {
            const u32 count = b - 128;
            // The subtraction takes off the code byte, leaving the index bytes available; codes
            // 128..253 carry 0 to 125 of them.
            if (size - at - 1 < count || !fits(pos, count, n)) return 0;
            literal_pixels(pixels, pos, data + at + 1, count, palette);
            at += 1 + count;
            pos += count;
        } else {
            if (size - at < 2 || !fits(pos, b, n)) return 0;
            fill_pixels(pixels, pos, b, palette[data[at + 1]]);
            at += 2;
            pos += b;
        }
    }
    return 1;
}

i32 vid_unpack_co2_frame(const u8* data, u32 size, u16* pixels, i32 pixel_count, const u16* palette) {
    const u64 n = pixel_count > 0 ? static_cast<u64>(pixel_count) : 0;
    u64 pos = 0;
    // Decoding starts after the three tag bytes.
    u32 at = 3;
    while (at < size) {
        const u32 b = data[at];
        const u32 left = size - at;
        if (b == 255) {
            if (left < 3) return 0;
            // Skips, literals and runs have 16-bit counts in this set, so one code covers up to
            // 65535 pixels; the back-copy keeps its 8-bit count.
            const u32 k = get_u16(data + at + 1);
            at += 3;
            if (k == 0) return 1;
            pos += k;
        } else if (b == 254) {
            if (left < 4) return 0;
            const u32 count = data[at + 1], offset = get_u16(data + at + 2);
            at += 4;
            if (!fits(pos, count, n) || (count && offset > pos)) return 0;
            if (count) copy_pixels_back(pixels, pos, offset, count);
            pos += count;
        } else if (b == 128) {
            if (left < 3) return 0;
            const u32 count = get_u16(data + at + 1);
            if (left - 3 < count || !fits(pos, count, n)) return 0;
            literal_pixels(pixels, pos, data + at + 3, count, palette);
            at += 3 + count;
            pos += count;
        } else if (b == 1) {
            if (left < 4) return 0;
            const u32 count = get_u16(data + at + 1);
            if (!fits(pos, count, n)) return 0;
            fill_pixels(pixels, pos, count, palette[data[at + 3]]);
            at += 4;
            pos += count;
        } else {
            return 1;  // any other code ends the frame
        }
    }
    return 1;
}

// --- Tile codec --------------------------------------------------------------

namespace {

// The unpacker; with fresh set the destination holds nothing yet and the
// bytes the codes skip are cleared, as in a new block (the caller clears
// what they never reach: pos ends where the codes stopped).
u32 lz_unpack(const u8* source, u32 source_size, u8* destination, u32 limit, u32 capacity, bool fresh, u64& pos) {
    // limit decides which operations happen, capacity only which bytes are stored. pos therefore
    // advances by full counts even past capacity, or later operations would be judged differently.
    if (capacity > limit) capacity = limit;
    pos = 0;
    u32 at = 0;
    while (at < source_size) {
        const u32 b = source[at];
        const u32 left = source_size - at;
        if (b >= 128) {
            if (b == 128) {
                // 128 followed by 0 ends the stream, and both bytes count as consumed. Followed by
                // anything else, only the 128 is passed.
                if (left >= 2 && source[at + 1] == 0) return at + 2;
                ++at;  // a literal of no bytes
                continue;
            }
            const u32 count = b - 128;
            if (pos + count > limit) {
                ++at;  // passed over: its data is read as codes
                continue;
            }
            if (left - 1 < count) return at;  // cut short
            // Bytes beyond capacity are dropped, but all count source bytes are still consumed
            // below.
            for (u32 i = 0; i < count && pos + i < capacity; ++i) destination[pos + i] = source[at + 1 + i];
            pos += count;
            at += 1 + count;
        } else if (b == 126) {
            if (left < 3) return at;
            const u32 count = get_u16(source + at + 1);
            if (pos + count <= limit) {
                const u64 end = pos + count < capacity ? pos + count : capacity;
                // Without fresh, skipped bytes keep their earlier values, which is how an index
                // plane carries over from the previous frame.
                if (fresh && pos < end) std::memset(destination + pos, 0, end - pos);
                pos += count;
            }
            at += 3;
        } else if (b == 127) {
            if (left < 4) return at;
            const u8 value = source[at + 1];
            const u32 count = get_u16(source + at + 2);
            if (count && pos + count <= limit) {
                const u64 end = pos + count < capacity ? pos + count : capacity;
                if (end > pos) std::memset(destination + pos, value, end - pos);
                pos += count;
            }
            at += 4;
        } else {
            if (left < 4) return at;
            // The offset has its high byte first, unlike the counts. With b at most 125 it reaches
            // 125 * 256 + 255 = 32255.
            const u32 offset = b << 8 | source[at + 1];
            const u32 count = get_u16(source + at + 2);
            if (count && pos + count <= limit && offset <= pos) {
                const u64 end = pos + count < capacity ? pos + count : capacity;
                if (offset >= count) {
                    if (end > pos) std::memmove(destination + pos, destination + pos - offset, end - pos);
                } else if (offset) {
                    // The codes mean one byte at a time, so a short offset
                    // repeats its pattern; copying whole periods from the
                    // pattern's start gives the same bytes.
                    const u64 from = pos - offset;
                    for (u64 i = pos; i < end;) {
                        // The finished stretch grows with each pass, so the copies lengthen, and n
                        // never exceeds i - from, so memcpy's ranges do not overlap. An offset of
                        // 3 and a count of 10 copy 3, 6 and then 1 bytes.
                        const u64 n = end - i < i - from ? end - i : i - from;
                        std::memcpy(destination + i, destination + from, n);
                        i += n;
                    }
                }
                pos += count;
            }
            at += 4;
        }
    }
    return at;
}

} // namespace

u32 vid_lz_unpack(const u8* source, u32 source_size, u8* destination, u32 limit, u32 capacity) {
    u64 pos = 0;
    return lz_unpack(source, source_size, destination, limit, capacity, false, pos);
}

i32 vid_unpack_tile_frame(const u8* data, u32 size, u16* pixels, i32 width, i32 height, i32 slot) {
    if (slot < 0 || slot > 1 || size < VIDEO_TILE_HEADER_SIZE || width <= 0 || height <= 0) return 0;
    const u32 w = get_u16(data), h = get_u16(data + 2), tile = get_u16(data + 4), colours = get_u16(data + 6);
    const u32 palette_bytes = get_u32(data + 8), plane_bytes = get_u32(data + 12), plane_at = get_u32(data + 16);
    const u32 packed_size = size - VIDEO_TILE_HEADER_SIZE;
    // plane_at is measured from the end of the header and splits the data: packed palettes before
    // it, the packed plane from it on. Checking it against packed_size keeps both parts inside
    // data.
    if (tile == 0 || w > static_cast<u32>(width) || h > static_cast<u32>(height) || plane_at > packed_size ||
        plane_bytes > VIDEO_PACKED_MAX_BLOCK)
        return 0;
    const u8* packed_palette = data + VIDEO_TILE_HEADER_SIZE;
    const u8* packed_plane = packed_palette + plane_at;

    // Rounded up so that a partial tile at the right or bottom edge counts: w 20 with tile 16
    // gives 2 tiles, the second 4 pixels wide. A w of 0 gives none.
    const u32 tiles_per_row = (tile + w - 1) / tile;
    const u32 tile_rows = (h + tile - 1) / tile;
    const u64 tiles = static_cast<u64>(tiles_per_row) * tile_rows;
    // Keep only the part of the palette block a pixel can reach.
    const u64 reach = w && h ? ((tiles - 1) * colours + 16) * 2 : 0;
    // Tile palettes start colours entries apart but a nibble can pick any of 16, so the last needs
    // 16 in full. With 300 tiles and colours 4, reach is (299 * 4 + 16) * 2 = 2424 bytes.
    const u64 palette_room = palette_bytes < reach ? palette_bytes : reach;
    if (palette_room > VIDEO_PACKED_MAX_BLOCK) return 0;

    // The plane holds at least what this frame's pixels read, so a file whose
    // planes grow, or whose N is short of its picture, reads only our bytes.
    const u32 row_bytes = w / 2;
    // The last row needs bytes up to its last pixel, not just row_bytes. For w 5 and h 3, rows
    // start 2 bytes apart and the reach is 2 * 2 + 2 + 1 = 7.
    const u64 plane_reach = w && h ? static_cast<u64>(row_bytes) * (h - 1) + (w - 1) / 2 + 1 : 0;
    const u64 plane_room = plane_bytes > plane_reach ? plane_bytes : plane_reach;
    if (plane_room > video_tile_plane_sizes[slot]) {
        u8* grown = static_cast<u8*>(plat_alloc(static_cast<i32>(plane_room)));
        // The old plane must be copied before it is freed, since this frame's codes may skip bytes
        // and rely on them. The new pointer and size are set after the free, which resets the
        // size.
        if (video_tile_planes[slot]) std::memcpy(grown, video_tile_planes[slot], video_tile_plane_sizes[slot]);
        vid_free_tile_plane(slot);
        video_tile_planes[slot] = grown;
        video_tile_plane_sizes[slot] = static_cast<u32>(plane_room);
    }
    u8* plane = video_tile_planes[slot];

    // Fetched only after the plane has grown: vid_free_tile_plane also releases this slot's
    // palette block, so an earlier pointer would dangle.
    u16* palette = palette_room ? palette_block(slot, static_cast<u32>(palette_room)) : nullptr;
    if (palette) {
        u64 end = 0;
        // The full palette_bytes is the limit, though only palette_room bytes are stored, so the
        // codes act as they would on the whole block.
        lz_unpack(packed_palette, plane_at, reinterpret_cast<u8*>(palette), palette_bytes,
                  static_cast<u32>(palette_room), true, end);
        // The block is reused, so whatever the codes did not reach would still hold an earlier
        // frame's colours.
        if (end < palette_room) std::memset(reinterpret_cast<u8*>(palette) + end, 0, palette_room - end);
    }
    if (plane) vid_lz_unpack(packed_plane, packed_size - plane_at, plane, plane_bytes, plane_bytes);

    const u64 entries = palette_room / 2;
    i32 ok = 1;
    for (u32 ty = 0; ty < tile_rows && ok; ++ty) {
        const u32 y_end = (ty + 1) * tile < h ? (ty + 1) * tile : h;
        for (u32 y = ty * tile; y < y_end && ok; ++y) {
            const u8* row = plane + static_cast<u64>(row_bytes) * y;
            u16* out = pixels + static_cast<u64>(w) * y;
            for (u32 tx = 0; tx < tiles_per_row; ++tx) {
                const u64 base = (static_cast<u64>(ty) * tiles_per_row + tx) * colours;
                const u32 x_end = (tx + 1) * tile < w ? (tx + 1) * tile : w;
                // When all 16 colours a nibble can name lie inside the block, the tile needs no
                // check per pixel. In the 2424-byte example the last base is 1196, and 1196 + 16
                // just meets the 1212 entries. Only a palette block shorter than reach leads to
                // the checked loop.
                if (base + 16 <= entries) {
                    tile_row(out, row, tx * tile, x_end, palette + base);
                    continue;
                }
                for (u32 x = tx * tile; x < x_end; ++x) {
                    const u64 index = base + ((row[x >> 1] >> (x & 1 ? 0 : 4)) & 15);
                    // The frame fails at the first pixel that names a missing colour; pixels
                    // already drawn stay. With no palette block entries is 0, so palette is never
                    // read.
                    if (index >= entries) {
                        ok = 0;
                        break;
                    }
                    out[x] = palette[index];
                }
                if (!ok) break;
            }
        }
    }
    return ok;
}

// --- Records -----------------------------------------------------------------

i32 vid_read_packed_header(FILE* file, PackedVideoHeader* out) {
    i64 start = 0, end = 0;
    u8 bytes[VIDEO_HEADER_SIZE];
    // On success the file is left just after the header, at the first record's head.
    if (!file || !stream_span(file, &start, &end) || std::fseek(file, static_cast<long>(start), SEEK_SET) != 0 ||
        end - start < VIDEO_HEADER_SIZE || !read_exactly(file, bytes, VIDEO_HEADER_SIZE))
        return 0;
    return vid_decode_packed_header(bytes, out);
}

i32 vid_read_packed_record_head(FILE* file, u32 flags, u32* size) {
    i64 start = 0, end = 0;
    if (!file || !stream_span(file, &start, &end)) return 0;
    // The size is the last four bytes of the head in both codecs: at byte 0 for tiles, and at byte
    // 512, after the palette, otherwise.
    const u32 head_size = flags & VIDEO_TILE_CODEC ? 4 : VIDEO_PALETTE_BYTES + 4;
    u8 head[VIDEO_PALETTE_BYTES + 4];
    const long here = std::ftell(file);
    // At the end of an archive member end - here is 0, so this stops the video even though the
    // archive file itself goes on.
    if (here < 0 || end - here < head_size || !read_exactly(file, head, head_size)) return 0;
    const u32 s = get_u32(head + head_size - 4);
    if (s > VIDEO_PACKED_MAX_BLOCK || end - here - head_size < static_cast<i64>(s)) return 0;
    // The palette is stored only once the size has passed, so a refused head leaves video_palette
    // as it was.
    if (!(flags & VIDEO_TILE_CODEC))
        for (i32 i = 0; i < VIDEO_PALETTE_COLOURS; ++i) video_palette[i] = static_cast<u16>(get_u16(head + 2 * i));
    *size = s;
    return 1;
}

i32 vid_decode_packed_record(FILE* file, u32 flags, u32 size, Image* image, i32 slot) {
    if (!file || !image || !image->pixels || size > VIDEO_PACKED_MAX_BLOCK) return 0;
    u8* data = size ? static_cast<u8*>(plat_alloc(static_cast<i32>(size))) : nullptr;
    // The whole record is read before decoding, so even a malformed frame leaves the file at the
    // next head. A size of 0 reads nothing: the palette codec takes it as a frame without changes,
    // the tile codec refuses it for lack of a header.
    i32 ok = !size || read_exactly(file, data, size);
    if (ok) {
        ok = flags & VIDEO_TILE_CODEC
                 ? vid_unpack_tile_frame(data, size, image->pixels, image->width, image->height, slot)
                 : vid_unpack_palette_frame(data, size, image->pixels, image->width * image->height, video_palette);
    }
    plat_free_ptr(data);
    return ok;
}

// The skip is relative, so the file must stand right after the record's head, which has already
// checked that size fits in what remains.
i32 vid_skip_packed_record(FILE* file, u32 size) { return file && std::fseek(file, static_cast<long>(size), SEEK_CUR) == 0; }

i32 vid_next_packed_frame(FILE* file, u32 flags, i32 show, Image* image, i32 slot) {
    u32 size = 0;
    if (!vid_read_packed_record_head(file, flags, &size)) return 0;
    // A skipped record leaves the image and the index plane untouched, so the next one decodes
    // over an older frame; VIDEO_EVERY_FRAME overrides show for videos whose codes cannot allow
    // that.
    if (show || flags & VIDEO_EVERY_FRAME) return vid_decode_packed_record(file, flags, size, image, slot);
    return vid_skip_packed_record(file, size);
}
