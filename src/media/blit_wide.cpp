#include "media/blit_wide.h"

#include "media/draw_target.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BLIT_WIDE_BUILT 1
#include <immintrin.h>
#else
#define BLIT_WIDE_BUILT 0
#endif

#if BLIT_WIDE_BUILT
#if defined(__GNUC__) && !defined(__clang__)
// GCC's unmasked 512-bit intrinsics start from a deliberately undefined
// vector, which its uninitialised-use warning takes for a read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define WIDE __attribute__((target("avx512f,avx512bw")))

bool blit_wide_supported() {
    __builtin_cpu_init();  // may run before the library's own start-up has
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

namespace {

// The first n of 32 lanes (n past 32: all of them).
inline __mmask32 first_lanes(i32 n) { return n >= 32 ? 0xFFFFFFFFu : n <= 0 ? 0u : (1u << n) - 1u; }

WIDE inline __m512i splat(i32 v) { return _mm512_set1_epi16(static_cast<short>(v)); }

}  // namespace

namespace {

enum RowKind { KEYED, DARKEN, LIGHTEN };

// The pixels src (lanes of a row, the rest ignored) written over the row at
// t: keyed, or moving the target's channels where src is not the key.
template <RowKind KIND>
WIDE inline void put_row(u16* t, __m512i src, __mmask32 lanes, __m512i key, __m512i amount) {
    if constexpr (KIND == KEYED) {
        const __m512i p = _mm512_and_si512(src, splat(0x7FFF));
        _mm512_mask_storeu_epi16(t, _mm512_mask_cmpneq_epi16_mask(lanes, p, key), p);
    } else {
        const __mmask32 drawn = _mm512_mask_cmpneq_epi16_mask(lanes, src, key);
        if (!drawn) return;
        const __m512i five = splat(31);
        const __m512i p = _mm512_maskz_loadu_epi16(drawn, t);
        __m512i r = _mm512_and_si512(_mm512_srli_epi16(p, 10), five);
        __m512i g = _mm512_and_si512(_mm512_srli_epi16(p, 5), five);
        __m512i b = _mm512_and_si512(p, five);
        if constexpr (KIND == LIGHTEN) {
            r = _mm512_min_epu16(_mm512_add_epi16(r, amount), five);
            g = _mm512_min_epu16(_mm512_add_epi16(g, amount), five);
            b = _mm512_min_epu16(_mm512_add_epi16(b, amount), five);
        } else {
            r = _mm512_subs_epu16(r, amount);
            g = _mm512_subs_epu16(g, amount);
            b = _mm512_subs_epu16(b, amount);
        }
        const __m512i out = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(r, 10), _mm512_slli_epi16(g, 5)), b);
        _mm512_mask_storeu_epi16(t, drawn, out);
    }
}

// A row of n pixels of s put over t, 32 lanes at a time.
template <RowKind KIND>
WIDE inline void put_rows(u16* t, const u16* s, i32 n, u16 key, i16 by) {
    const __m512i k = splat(key), amount = splat(by);
    for (i32 i = 0; i < n; i += 32) {
        const __mmask32 lanes = first_lanes(n - i);
        put_row<KIND>(t + i, _mm512_maskz_loadu_epi16(lanes, s + i), lanes, k, amount);
    }
}

template <RowKind KIND>
WIDE bool put_rect(const BlitWideRect& r, u16 key_value, i16 by) {
    const __m512i key = splat(key_value), amount = splat(by);
    const i32 span = r.x1 - r.x0;
    const i64 step_y = (static_cast<i64>(r.height) << r.shift) / r.h;
    i64 pos_y = static_cast<i64>(r.y0 - r.y) * step_y;
    u16* target = draw_target.image_pixels + static_cast<i64>(r.y0) * draw_target.width + r.x0;
    const i64 pitch = draw_target.width;
    if (r.w == r.width) {
        // One source pixel a column: the row maps straight across.
        const u16* source = r.pixels + (r.x0 - r.x);
        for (i32 row = r.y0; row < r.y1; ++row, pos_y += step_y, target += pitch)
            put_rows<KIND>(target, source + (pos_y >> r.shift) * r.width, span, key_value, by);
        return true;
    }
    // Each group of 32 drawn columns reads at most 64 source pixels from its
    // first one, gathered by one permute; a group that reaches further, or a
    // span past the groups below, leaves the blit to the caller.
    constexpr i32 GROUPS = 8;
    const i64 step_x = (static_cast<i64>(r.width) << r.shift) / r.w;
    const i64 start_x = static_cast<i64>(r.x0 - r.x) * step_x;
    const i32 groups = (span + 31) / 32;
    if (span <= 0 || groups > GROUPS || step_x > 0x7FFFFFFF / 64) return false;
    // Column i of a group starting at source position p (fixed point) is
    // (p >> shift) + ((frac(p) + i step) >> shift); within a reach of 64 the
    // second term fits 32 bits in every lane that is drawn.
    const __m512i step = _mm512_set1_epi32(static_cast<i32>(step_x));
    const __m512i first_half = _mm512_mullo_epi32(
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), step);
    const __m512i second_half = _mm512_add_epi32(first_half, _mm512_slli_epi32(step, 4));
    const __m128i shift = _mm_cvtsi32_si128(r.shift);
    const i64 fraction = (i64{1} << r.shift) - 1;
    __m512i index[GROUPS];
    i32 base[GROUPS], reach[GROUPS];
    for (i32 g = 0; g < groups; ++g) {
        const i64 p = start_x + 32 * g * step_x;
        const i32 n = span - 32 * g < 32 ? span - 32 * g : 32;
        base[g] = static_cast<i32>(p >> r.shift);
        const i64 frac = p & fraction;
        reach[g] = static_cast<i32>((frac + (n - 1) * step_x) >> r.shift) + 1;
        if (reach[g] > 64) return false;
        const __m512i f = _mm512_set1_epi32(static_cast<i32>(frac));
        const __m256i low = _mm512_cvtepi32_epi16(_mm512_srl_epi32(_mm512_add_epi32(f, first_half), shift));
        const __m256i high = _mm512_cvtepi32_epi16(_mm512_srl_epi32(_mm512_add_epi32(f, second_half), shift));
        index[g] = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
    }
    for (i32 row = r.y0; row < r.y1; ++row, pos_y += step_y, target += pitch) {
        const u16* from = r.pixels + (pos_y >> r.shift) * r.width;
        for (i32 g = 0; g < groups; ++g) {
            // Only the source pixels the group reads are loaded: never past
            // its last column, so never past the picture's row.
            const u16* at = from + base[g];
            const __m512i low = _mm512_maskz_loadu_epi16(first_lanes(reach[g]), at);
            const __m512i high =
                reach[g] > 32 ? _mm512_maskz_loadu_epi16(first_lanes(reach[g] - 32), at + 32) : _mm512_setzero_si512();
            put_row<KIND>(target + 32 * g, _mm512_permutex2var_epi16(low, index[g], high), first_lanes(span - 32 * g),
                          key, amount);
        }
    }
    return true;
}

}  // namespace

bool blit_wide_keyed_rect(const BlitWideRect& r, u16 key) { return put_rect<KEYED>(r, key, 0); }

bool blit_wide_shadow_rect(const BlitWideRect& r, u16 key, i16 by, bool lighten) {
    return lighten ? put_rect<LIGHTEN>(r, key, by) : put_rect<DARKEN>(r, key, by);
}

WIDE void blit_wide_keyed_row(u16* t, const u16* s, i32 n, u16 key) { put_rows<KEYED>(t, s, n, key, 0); }

WIDE void blit_wide_shadow_row(u16* t, const u16* s, i32 n, u16 key, i16 by, bool lighten) {
    if (lighten) put_rows<LIGHTEN>(t, s, n, key, by);
    else put_rows<DARKEN>(t, s, n, key, by);
}

bool blit_wide_plan(const i32* column, i32 count, BlitWideColumns* plan) {
    if (count <= 0 || count > 32 * BlitWideColumns::GROUPS) return false;
    plan->count = count;
    for (i32 g = 0; g * 32 < count; ++g) {
        const i32 first = g * 32;
        const i32 last = count - first < 32 ? count - 1 : first + 31;
        const i32 base = column[first];
        const i32 reach = column[last] - base + 1;
        if (reach < 1 || reach > 64) return false;
        plan->base[g] = base;
        plan->reach[g] = reach;
        for (i32 i = 0; i < 32; ++i)
            plan->offset[g][i] = static_cast<u16>(first + i <= last ? column[first + i] - base : 0);
    }
    return true;
}

WIDE void blit_wide_gather(u16* gathered, const u16* from, const BlitWideColumns& plan) {
    for (i32 g = 0; g * 32 < plan.count; ++g) {
        // Only the source pixels the group reads are loaded: never past its
        // last column, so never past the picture's row.
        const u16* at = from + plan.base[g];
        const i32 reach = plan.reach[g];
        const __m512i low = _mm512_maskz_loadu_epi16(first_lanes(reach), at);
        const __m512i high = reach > 32 ? _mm512_maskz_loadu_epi16(first_lanes(reach - 32), at + 32) : _mm512_setzero_si512();
        const __m512i index = _mm512_load_si512(plan.offset[g]);
        _mm512_storeu_si512(gathered + g * 32, _mm512_permutex2var_epi16(low, index, high));
    }
}

i32 blit_wide_on = blit_wide_supported() ? 1 : 0;

#else

bool blit_wide_supported() { return false; }
void blit_wide_keyed_row(u16*, const u16*, i32, u16) {}
void blit_wide_shadow_row(u16*, const u16*, i32, u16, i16, bool) {}
bool blit_wide_plan(const i32*, i32, BlitWideColumns*) { return false; }
void blit_wide_gather(u16*, const u16*, const BlitWideColumns&) {}
bool blit_wide_keyed_rect(const BlitWideRect&, u16) { return false; }
bool blit_wide_shadow_rect(const BlitWideRect&, u16, i16, bool) { return false; }
i32 blit_wide_on = 0;

#endif
