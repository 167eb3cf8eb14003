// Writing packed videos: the codes, a greedy frame coder for each codec and
// the records around them.
#include "media/qvd_writer.h"

#include <algorithm>

namespace {

// Low byte first; bits above the lower 16 are dropped, so 300 becomes 44, 1.
void put_u16(std::vector<u8>* out, u32 v) {
    out->push_back(static_cast<u8>(v));
    out->push_back(static_cast<u8>(v >> 8));
}
void put_u32(std::vector<u8>* out, u32 v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// A null counts means nobody wants the statistics; which selects the field through a pointer to
// member.
void tally(PackedCodeCounts* counts, i32 PackedCodeCounts::*which) {
    if (counts) ++(counts->*which);
}

// The limits of one code set.
struct CodeSet {
    u32 max_skip, max_run, max_literal;
    void (*skip)(std::vector<u8>*, u32);
    void (*copy)(std::vector<u8>*, u32, u32);
    void (*literal)(std::vector<u8>*, const u8*, u32);
    void (*run)(std::vector<u8>*, u32, u8);
    void (*end)(std::vector<u8>*);
};
// Both code sets store a copy's count in one byte, so this limit stands outside CodeSet.
constexpr u32 MAX_COPY = 255;
constexpr u32 MAX_COPY_OFFSET = 65535;
const CodeSet PALETTE_CODES = {255,
                               127,
                               125,
                               vid_put_palette_skip,
                               vid_put_palette_copy,
                               vid_put_palette_literal,
                               vid_put_palette_run,
                               vid_put_palette_end};
const CodeSet CO2_CODES = {65535, 65535, 65535, vid_put_co2_skip, vid_put_co2_copy,
                           vid_put_co2_literal, vid_put_co2_run, vid_put_co2_end};

// For each position, how many elements from it on satisfy same(i) in a row.
template <typename Same> std::vector<u32> spans(u32 n, Same same) {
    // The extra entry at n stays 0, which lets the backward scan read out[i + 1] at the last
    // element. Elements that test yes, yes, no, yes give 2, 1, 0, 1, 0.
    std::vector<u32> out(n + 1, 0);
    for (u32 i = n; i-- > 0;) out[i] = same(i) ? out[i + 1] + 1 : 0;
    return out;
}

// What the decoder's back-copy from offset pixels back puts at pos + j (see
// the decoder: from one pixel back the odd pixels of each two-pixel step keep
// the old pixel beside them).
u16 copied_pixel(const u16* previous, const u16* picture, u32 pos, u32 offset, u32 j) {
    // With pos 10 and offset 1, j = 0 gives picture[9], j = 1 gives previous[10] and j = 2 gives
    // picture[11]. Reading picture in place of decoded pixels holds only while the earlier j have
    // matched, so the caller stops at the first mismatch.
    if (offset == 1 && (j & 1)) return previous[pos + j - 1];
    return picture[pos + j - offset];
}

constexpr u32 LZ_MAX_LITERAL = 127;
constexpr u32 LZ_MAX_COUNT = 65535;
// A copy's lead byte is the high byte of its offset, and the other LZ codes lead with 126 and up,
// so that byte may not pass 125.
constexpr u32 LZ_MAX_OFFSET = 125 * 256 + 255;
// A copy and a fill each take four bytes, so five is the shortest length that saves one.
constexpr u32 LZ_MIN_MATCH = 5;
// Bounds the search at one position; long chains of equal hashes would otherwise make repetitive
// blocks slow to pack.
constexpr i32 LZ_CHAIN = 32;

// Reads three bytes, so callers first check that three remain. Bytes 1, 2, 3 give 0x100 ^ 0x20 ^ 3
// = 0x123. Different bytes can share a value, which only wastes a try because matches are compared
// byte by byte.
u32 lz_hash(const u8* p) { return (static_cast<u32>(p[0]) << 8 ^ static_cast<u32>(p[1]) << 4 ^ p[2]) & 0xFFFF; }

} // namespace

// --- Single codes ------------------------------------------------------------

void vid_put_palette_end(std::vector<u8>* out) { out->insert(out->end(), {255, 0}); }
void vid_put_palette_skip(std::vector<u8>* out, u32 pixels) {
    // Zero is raised to 1 because 255, 0 is the end code.
    out->insert(out->end(), {255, static_cast<u8>(std::clamp(pixels, 1u, 255u))});
}
void vid_put_palette_copy(std::vector<u8>* out, u32 count, u32 offset) {
    out->insert(out->end(), {254, static_cast<u8>(std::min(count, MAX_COPY))});
    put_u16(out, std::min(offset, MAX_COPY_OFFSET));
}
void vid_put_palette_literal(std::vector<u8>* out, const u8* indexes, u32 count) {
    // The cap keeps the lead byte at 128 + 125 = 253 or below, clear of 254 for copies and 255 for
    // skips and the end.
    count = std::min(count, 125u);
    out->push_back(static_cast<u8>(128 + count));
    out->insert(out->end(), indexes, indexes + count);
}
void vid_put_palette_run(std::vector<u8>* out, u32 count, u8 index) {
    // A run's count is its lead byte, so it must stay below 128, where the literals begin.
    out->insert(out->end(), {static_cast<u8>(std::min(count, 127u)), index});
}

void vid_put_co2_tag(std::vector<u8>* out) { out->insert(out->end(), {'C', 'O', '2'}); }
void vid_put_co2_end(std::vector<u8>* out) { out->insert(out->end(), {255, 0, 0}); }
void vid_put_co2_skip(std::vector<u8>* out, u32 pixels) {
    out->push_back(255);
    // A count of 0 would spell the end code here too. A skip of 300 gives 255, 44, 1.
    put_u16(out, std::clamp(pixels, 1u, 65535u));
}
void vid_put_co2_copy(std::vector<u8>* out, u32 count, u32 offset) {
    out->insert(out->end(), {254, static_cast<u8>(std::min(count, MAX_COPY))});
    put_u16(out, std::min(offset, MAX_COPY_OFFSET));
}
void vid_put_co2_literal(std::vector<u8>* out, const u8* indexes, u32 count) {
    count = std::min(count, 65535u);
    out->push_back(128);
    put_u16(out, count);
    out->insert(out->end(), indexes, indexes + count);
}
void vid_put_co2_run(std::vector<u8>* out, u32 count, u8 index) {
    out->push_back(1);
    put_u16(out, std::min(count, 65535u));
    out->push_back(index);
}

void vid_put_lz_end(std::vector<u8>* out) { out->insert(out->end(), {128, 0}); }
void vid_put_lz_literal(std::vector<u8>* out, const u8* bytes, u32 count) {
    // A count of 0 would give lead byte 128, which belongs to the end code, so it becomes 1; bytes
    // must therefore hold at least one byte.
    count = std::clamp(count, 1u, LZ_MAX_LITERAL);
    out->push_back(static_cast<u8>(128 + count));
    out->insert(out->end(), bytes, bytes + count);
}
void vid_put_lz_skip(std::vector<u8>* out, u32 count) {
    out->push_back(126);
    put_u16(out, std::min(count, LZ_MAX_COUNT));
}
void vid_put_lz_fill(std::vector<u8>* out, u8 value, u32 count) {
    out->insert(out->end(), {127, value});
    put_u16(out, std::min(count, LZ_MAX_COUNT));
}
void vid_put_lz_copy(std::vector<u8>* out, u32 offset, u32 count) {
    offset = std::min(offset, LZ_MAX_OFFSET);
    // The offset goes high byte first because that byte is also the lead, while the count after it
    // is low byte first: offset 300 gives 1, 44.
    out->insert(out->end(), {static_cast<u8>(offset >> 8), static_cast<u8>(offset)});
    put_u16(out, std::min(count, LZ_MAX_COUNT));
}

// --- Palette codec -------------------------------------------------------------

i32 vid_make_frame_palette(const u16* picture, i32 count, u16 palette[VIDEO_PALETTE_COLOURS]) {
    std::vector<bool> seen(65536, false);
    i32 used = 0;
    std::fill(palette, palette + VIDEO_PALETTE_COLOURS, 0);
    for (i32 i = 0; i < count; ++i) {
        if (seen[picture[i]]) continue;
        // One colour too many gives up with the palette already full, so the contents count only
        // when the result is not 0. An empty picture also returns 0.
        if (used == VIDEO_PALETTE_COLOURS) return 0;
        seen[picture[i]] = true;
        palette[used++] = picture[i];
    }
    return used;
}

i32 vid_encode_palette_frame(const u16* previous, const u16* picture, i32 width, i32 height, const u16* palette,
                             i32 co2, std::vector<u8>* out, PackedCodeCounts* counts) {
    const CodeSet& set = co2 ? CO2_CODES : PALETTE_CODES;
    const u32 n = static_cast<u32>(std::max(0, width) * std::max(0, height));
    std::vector<i32> index_of(65536, -1);
    // Walking down lets the lowest index win among duplicates: if black is colour 3, the zero
    // padding behind it does not take over its index.
    for (i32 i = VIDEO_PALETTE_COLOURS; i-- > 0;) index_of[palette[i]] = i;
    // The whole picture is checked before the first byte is written, so a failure leaves out and
    // counts untouched.
    for (u32 i = 0; i < n; ++i)
        if (index_of[picture[i]] < 0) return 0;

    const std::vector<u32> unchanged = spans(n, [&](u32 i) { return picture[i] == previous[i]; });
    // Entry i counts equal neighbouring pairs, one less than the pixels of that colour: three
    // equal pixels give 2, hence the + 1 where the run is taken.
    const std::vector<u32> same_colour = spans(n, [&](u32 i) { return i + 1 < n && picture[i] == picture[i + 1]; });
    const u32 w = static_cast<u32>(std::max(1, width));
    // One and two pixels back, then above right, straight above and above left. At width 1 the
    // third is 0 and the search passes over it.
    const u32 offsets[] = {1, 2, w - 1, w, w + 1};

    if (co2) vid_put_co2_tag(out);
    std::vector<u8> literal;
    // Pending literals must go out before another code is written, or the decoder would place them
    // after it. With the palette set 300 of them become 125, 125 and 50.
    const auto flush = [&] {
        for (u32 at = 0; at < literal.size(); at += set.max_literal) {
            set.literal(out, literal.data() + at, std::min<u32>(set.max_literal, literal.size() - at));
            tally(counts, &PackedCodeCounts::literals);
        }
        literal.clear();
    };
    u32 pos = 0;
    while (pos < n) {
        const u32 still = unchanged[pos];
        if (pos + still == n) break;  // the rest is already on screen
        // A single unchanged pixel is coded like a changed one, since a skip would cost two or
        // three bytes and break up a literal.
        if (still >= 2) {
            flush();
            // A longer stretch goes on in the next turn: with a limit of 255, 300 unchanged pixels
            // become skips of 255 and 45.
            const u32 k = std::min(still, set.max_skip);
            set.skip(out, k);
            tally(counts, &PackedCodeCounts::skips);
            pos += k;
            continue;
        }
        const u32 run = std::min(same_colour[pos] + 1, set.max_run);
        u32 best = 0, best_offset = 0;
        for (u32 d : offsets) {
            // A source before the first pixel is refused, which rules out the row above while pos
            // is still in the top row.
            if (d == 0 || d > pos || d > MAX_COPY_OFFSET) continue;
            u32 len = 0;
            // The length may exceed d: the copy then reads pixels it has itself just produced, so
            // a short pattern can repeat.
            while (len < MAX_COPY && pos + len < n && copied_pixel(previous, picture, pos, d, len) == picture[pos + len])
                ++len;
            // Only a longer match replaces the best, so on equal lengths the earlier entry of
            // offsets stays.
            if (len > best) best = len, best_offset = d;
        }
        // A tie goes to the copy, but a copy of 4 loses to a run of 6.
        if (best >= 3 && best >= run) {
            flush();
            set.copy(out, best, best_offset);
            tally(counts, &PackedCodeCounts::copies);
            pos += best;
        } else if (run >= 2) {
            flush();
            set.run(out, run, static_cast<u8>(index_of[picture[pos]]));
            tally(counts, &PackedCodeCounts::runs);
            pos += run;
        } else {
            literal.push_back(static_cast<u8>(index_of[picture[pos]]));
            ++pos;
        }
    }
    // Literals can still be pending when the loop ends, and they must precede the end code. A
    // picture equal to the previous one is just the end code, after the tag if co2 is set.
    flush();
    set.end(out);
    return 1;
}

// --- Tile codec -----------------------------------------------------------------

void vid_lz_pack(const u8* previous, const u8* block, u32 size, std::vector<u8>* out, PackedCodeCounts* counts) {
    const std::vector<u32> unchanged =
        spans(size, [&](u32 i) { return block[i] == (previous ? previous[i] : 0); });
    const std::vector<u32> same_byte = spans(size, [&](u32 i) { return i + 1 < size && block[i] == block[i + 1]; });
    // head holds the newest position for each hash and chain links a position to the next older
    // one with the same hash; -1 ends the list.
    std::vector<i32> head(65536, -1), chain(size, -1);
    u32 hashed = 0;  // positions below this are in the chains
    const auto hash_up_to = [&](u32 end) {
        // The last two positions never enter the chains because the hash needs three bytes.
        for (; hashed < end && hashed + 3 <= size; ++hashed) {
            const u32 h = lz_hash(block + hashed);
            chain[hashed] = head[h];
            head[h] = static_cast<i32>(hashed);
        }
    };
    std::vector<u8> literal;
    const auto flush = [&] {
        for (u32 at = 0; at < literal.size(); at += LZ_MAX_LITERAL) {
            vid_put_lz_literal(out, literal.data() + at, std::min<u32>(LZ_MAX_LITERAL, literal.size() - at));
            tally(counts, &PackedCodeCounts::literals);
        }
        literal.clear();
    };
    u32 pos = 0;
    while (pos < size) {
        // Positions covered by the last skip, copy or fill are added too, so later matches can
        // start inside them. Stopping short of pos keeps each offset at 1 or more.
        hash_up_to(pos);
        const u32 still = unchanged[pos];
        if (pos + still == size) break;
        // A skip takes three bytes, so four unchanged bytes are the fewest that gain by it.
        if (still >= 4) {
            flush();
            const u32 k = std::min(still, LZ_MAX_COUNT);
            vid_put_lz_skip(out, k);
            tally(counts, &PackedCodeCounts::skips);
            pos += k;
            continue;
        }
        const u32 run = std::min(same_byte[pos] + 1, LZ_MAX_COUNT);
        u32 best = 0, best_offset = 0;
        if (pos + 3 <= size) {
            i32 candidate = head[lz_hash(block + pos)];
            for (i32 tries = 0; candidate >= 0 && tries < LZ_CHAIN; ++tries, candidate = chain[candidate]) {
                const u32 offset = pos - static_cast<u32>(candidate);
                // Candidates come newest first, so offsets only grow along the chain and the older
                // ones are out of reach too.
                if (offset > LZ_MAX_OFFSET) break;
                u32 len = 0;
                // The source may overlap the output: in abababab the match at position 2 has
                // offset 2 and length 6.
                const u32 most = std::min(LZ_MAX_COUNT, size - pos);
                while (len < most && block[pos + len] == block[pos + len - offset]) ++len;
                if (len > best) best = len, best_offset = offset;
            }
        }
        if (best >= LZ_MIN_MATCH && best >= run) {
            flush();
            vid_put_lz_copy(out, best_offset, best);
            tally(counts, &PackedCodeCounts::copies);
            pos += best;
        } else if (run >= LZ_MIN_MATCH) {
            flush();
            vid_put_lz_fill(out, block[pos], run);
            tally(counts, &PackedCodeCounts::runs);
            pos += run;
        } else {
            literal.push_back(block[pos]);
            ++pos;
        }
    }
    flush();
    vid_put_lz_end(out);
}

i32 vid_encode_tile_frame(const u16* picture, i32 width, i32 height, i32 tile, std::vector<u8>* plane,
                          std::vector<u8>* out, PackedCodeCounts* counts) {
    // Width, height and tile size are each written as 16 bits.
    if (width <= 0 || height <= 0 || (width & 1) || width > 65535 || height > 65535 || tile < 1 || tile > 65535)
        return 0;
    const u32 w = static_cast<u32>(width), h = static_cast<u32>(height), t = static_cast<u32>(tile);
    // Rounded up so that partial tiles at the right and bottom edges count: width 100 with tile 32
    // gives 131 / 32 = 4 tiles.
    const u32 tiles_per_row = (t + w - 1) / t, tile_rows = (h + t - 1) / t;
    constexpr u32 COLOURS = 16;
    std::vector<u16> palette(static_cast<size_t>(tiles_per_row) * tile_rows * COLOURS, 0);
    std::vector<u8> indexes(static_cast<size_t>(w / 2) * h, 0);
    for (u32 ty = 0; ty < tile_rows; ++ty)
        for (u32 tx = 0; tx < tiles_per_row; ++tx) {
            u16* own = palette.data() + (static_cast<size_t>(ty) * tiles_per_row + tx) * COLOURS;
            u32 used = 0;
            for (u32 y = ty * t; y < std::min(h, (ty + 1) * t); ++y)
                for (u32 x = tx * t; x < std::min(w, (tx + 1) * t); ++x) {
                    const u16 c = picture[y * w + x];
                    u32 i = 0;
                    while (i < used && own[i] != c) ++i;
                    if (i == used) {
                        // Returns before plane, out or counts is touched, so the caller's state
                        // still matches the decoder's.
                        if (used == COLOURS) return 0;
                        own[used++] = c;
                    }
                    u8& byte = indexes[y * (w / 2) + x / 2];
                    // The even pixel takes the high four bits and the odd one the low four, each
                    // keeping its neighbour's half: indexes 3 and 10 give 0x3A.
                    byte = static_cast<u8>(x & 1 ? (byte & 0xF0) | i : (byte & 0x0F) | i << 4);
                }
        }
    std::vector<u8> palette_bytes;
    for (u16 c : palette) put_u16(&palette_bytes, c);
    std::vector<u8> packed_palette, packed_plane;
    vid_lz_pack(nullptr, palette_bytes.data(), static_cast<u32>(palette_bytes.size()), &packed_palette, counts);
    // The palettes are packed against zeros in every frame, the indexes against the last plane. A
    // plane of another size, such as the empty one at the start, counts as zeros.
    const u8* before = plane->size() == indexes.size() ? plane->data() : nullptr;
    vid_lz_pack(before, indexes.data(), static_cast<u32>(indexes.size()), &packed_plane, counts);
    *plane = indexes;

    put_u16(out, w);
    put_u16(out, h);
    put_u16(out, t);
    put_u16(out, COLOURS);
    // Both unpacked sizes come first, then the packed size of the palettes, which tells where the
    // packed plane begins. The plane's own packed size is not stored; its end code closes it.
    put_u32(out, static_cast<u32>(palette_bytes.size()));
    put_u32(out, static_cast<u32>(indexes.size()));
    put_u32(out, static_cast<u32>(packed_palette.size()));
    out->insert(out->end(), packed_palette.begin(), packed_palette.end());
    out->insert(out->end(), packed_plane.begin(), packed_plane.end());
    return 1;
}

// --- Records and whole videos ------------------------------------------------------

void vid_put_packed_header(std::vector<u8>* out, i32 width, i32 height, u32 flags) {
    const PackedVideoHeader header = {flags, width, height};
    u8 bytes[VIDEO_HEADER_SIZE];
    vid_encode_packed_header(&header, bytes);
    out->insert(out->end(), bytes, bytes + VIDEO_HEADER_SIZE);
}

void vid_put_palette_record(std::vector<u8>* out, const u16 palette[VIDEO_PALETTE_COLOURS],
                            const std::vector<u8>& frame) {
    for (i32 i = 0; i < VIDEO_PALETTE_COLOURS; ++i) put_u16(out, palette[i]);
    // The layouts differ only by the palette in front, so the length and the data are written by
    // the tile form.
    vid_put_tile_record(out, frame);
}

void vid_put_tile_record(std::vector<u8>* out, const std::vector<u8>& frame) {
    // The length in front counts the frame's bytes only, without these four or a palette.
    put_u32(out, static_cast<u32>(frame.size()));
    out->insert(out->end(), frame.begin(), frame.end());
}

void vid_writer_begin(PackedVideoWriter* writer, i32 width, i32 height, u32 flags, i32 tile, i32 co2) {
    *writer = PackedVideoWriter{};
    writer->flags = flags & VIDEO_HEADER_FLAGS;
    writer->width = width;
    writer->height = height;
    writer->tile = tile;
    writer->co2 = co2;
    // The player's image starts cleared, and so does the first tile plane.
    writer->previous.assign(static_cast<size_t>(std::max(0, width) * std::max(0, height)), 0);
    // The header gets the masked flags, the same ones that later choose the codec in
    // vid_writer_add_frame.
    vid_put_packed_header(&writer->bytes, width, height, writer->flags);
}

i32 vid_writer_add_frame(PackedVideoWriter* writer, const u16* picture) {
    // The frame is built apart from writer->bytes, so a picture that fails leaves no partial
    // record there.
    std::vector<u8> frame;
    const i32 n = writer->width * writer->height;
    if (writer->flags & VIDEO_TILE_CODEC) {
        if (!vid_encode_tile_frame(picture, writer->width, writer->height, writer->tile, &writer->plane, &frame,
                                   &writer->counts))
            return 0;
        vid_put_tile_record(&writer->bytes, frame);
    } else {
        u16 palette[VIDEO_PALETTE_COLOURS];
        if (!vid_make_frame_palette(picture, n, palette) ||
            !vid_encode_palette_frame(writer->previous.data(), picture, writer->width, writer->height, palette,
                                      writer->co2, &frame, &writer->counts))
            return 0;
        vid_put_palette_record(&writer->bytes, palette, frame);
    }
    // Reached only on success: after a refused picture the next one is coded against the last one
    // accepted, which is what the decoder will hold.
    writer->previous.assign(picture, picture + n);
    return 1;
}
