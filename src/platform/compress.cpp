#include "platform/compress.h"

#include <cstring>
#include <vector>

#include "platform/timers.h"

namespace {
constexpr i32 TIMER_COMPRESSION = 20;
constexpr u8 COMMAND_RUN = 0x80;
constexpr i32 MAX_RUN = 255;
constexpr i32 MIN_MATCH = 5;
// A match this long is good enough; looking further costs more than it saves.
constexpr i32 GOOD_MATCH = 200;
// A match that stops at a differing byte scores this much lower than one that
// stopped at a limit and might be continued.
constexpr i32 MISMATCH_PENALTY = 2;

struct Match {
    i32 length;
    i32 position;
};

// Candidate sources start at multiples of 4. A match needs its first five
// bytes equal, so candidates are kept in chains by a hash of those bytes, each
// chain in rising position order: walking one visits, in the same order, every
// word that a scan from position 0 would have found worth measuring.
class Candidates {
public:
    Candidates(const u8* src, i32 n) : src_(src), n_(n) {
        i32 bits = 8;
        while (bits < 16 && (1 << bits) < n / 4) ++bits;
        shift_ = 32 - bits;
        first_.assign(std::size_t{1} << bits, -1);
        last_.assign(first_.size(), -1);
        next_.assign(static_cast<std::size_t>(n / 4 + 1), -1);
    }

    // Adds every word that starts early enough to be a source for pos: its
    // first five bytes must end more than 5 bytes before pos.
    void admit_before(i32 pos) {
        for (; added_ + 9 < pos; added_ += 4) {
            const std::size_t h = hash(added_);
            const i32 slot = added_ / 4;
            if (last_[h] < 0)
                first_[h] = slot;
            else
                next_[static_cast<std::size_t>(last_[h])] = slot;
            last_[h] = slot;
        }
    }

    // Same rule as measuring every word from position 0 upward: the first
    // match of five or more bytes is taken, and each later one replaces it only
    // while it scores strictly better; the first that does not ends the search.
    Match find(i32 pos) const {
        Match best{0, 0};
        if (pos + MIN_MATCH > n_) return best;
        i32 best_penalty = 0;
        const i32 source_end = pos - 5;
        for (i32 slot = first_[hash(pos)]; slot >= 0; slot = next_[static_cast<std::size_t>(slot)]) {
            const i32 c = slot * 4;
            i32 count = 0;
            i32 penalty = 0;
            while (count < MAX_RUN && c + count < source_end && pos + count < n_) {
                if (src_[c + count] != src_[pos + count]) {
                    penalty = MISMATCH_PENALTY;
                    break;
                }
                ++count;
            }
            if (count < MIN_MATCH) continue;
            if (count - penalty <= best.length - best_penalty) break;
            best = Match{count, c};
            best_penalty = penalty;
            if (best.length >= GOOD_MATCH) break;
        }
        return best;
    }

private:
    std::size_t hash(i32 at) const {
        u32 word;
        std::memcpy(&word, src_ + at, sizeof word);
        const u32 h = (word ^ (static_cast<u32>(src_[at + 4]) << 5)) * 2654435761u;
        return h >> shift_;
    }

    const u8* src_;
    i32 n_;
    i32 shift_ = 0;
    i32 added_ = 0;
    std::vector<i32> first_;
    std::vector<i32> last_;
    std::vector<i32> next_;
};

struct Writer {
    u8* out;
    i32 size;
    void byte(i32 b) { out[size++] = static_cast<u8>(b); }
    void run(const u8* bytes, i32 count) {
        byte(COMMAND_RUN);
        byte(count);
        std::memcpy(out + size, bytes, static_cast<std::size_t>(count));
        size += count;
    }
};
}  // namespace

i32 plat_compress(const void* source, void* destination, i32 n) {
    if (n > PLAT_COMPRESS_MAX_BLOCK) return -1;
    plat_timer_start(TIMER_COMPRESSION, "Compression");
    const auto* src = static_cast<const u8*>(source);
    Writer w{static_cast<u8*>(destination), 0};
    i32 pos = 0;
    i32 lit = 0;  // bytes just before pos still waiting for a literal run
    Candidates candidates(src, n > 0 ? n : 0);
    while (pos < n) {
        candidates.admit_before(pos);
        const Match m = pos > 5 ? candidates.find(pos) : Match{0, 0};
        if (m.length > 0) {
            if (lit > 0) w.run(src + pos - lit, lit);
            lit = 0;
            w.byte((m.position >> 16) & 0x7F);
            w.byte((m.position >> 8) & 0xFF);
            w.byte(m.position & 0xFF);
            w.byte(m.length);
            pos += m.length;
            continue;
        }
        if (lit == MAX_RUN) {
            w.run(src + pos - lit, lit);
            lit = 0;
        }
        ++pos;
        ++lit;
    }
    if (lit > 0) w.run(src + pos - lit, lit);
    w.byte(COMMAND_RUN);
    w.byte(0);
    plat_timer_stop(TIMER_COMPRESSION);
    return w.size;
}

i32 plat_decompress(const void* source, i32 source_length, void* destination, i32 capacity) {
    if (!source || source_length < 0 || capacity < 0 || (!destination && capacity > 0)) return -1;
    const auto* in = static_cast<const u8*>(source);
    auto* out = static_cast<u8*>(destination);
    i32 at = 0;
    i32 produced = 0;
    // Every command moves `at` forward, so the loop ends with the source.
    while (at < source_length) {
        const u8 first = in[at++];
        if (first == COMMAND_RUN) {
            if (at >= source_length) return -1;
            const i32 count = in[at++];
            if (count == 0) return produced;
            if (count > source_length - at || count > capacity - produced) return -1;
            std::memcpy(out + produced, in + at, static_cast<std::size_t>(count));
            at += count;
            produced += count;
            continue;
        }
        if (first > 0x7F || source_length - at < 3) return -1;
        const i32 position = (first << 16) | (in[at] << 8) | in[at + 1];
        const i32 length = in[at + 2];
        at += 3;
        if (length < MIN_MATCH || position % 4 != 0) return -1;
        if (position + length > produced || length > capacity - produced) return -1;
        std::memcpy(out + produced, out + position, static_cast<std::size_t>(length));
        produced += length;
    }
    return -1;
}
