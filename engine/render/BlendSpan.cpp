/*
 * Multiplies texels by a colour and blends them over target pixels, with red in the lowest byte
 * and alpha in the highest. The public run functions pick SSE2 code when it is built in and asked
 * for, and otherwise scalar loops specialised by the kind of tint. The vector code handles only
 * opaque targets; a group holding any other target goes pixel by pixel through tint and then over.
 * Both routes must round alike, so a change to the arithmetic in one has to be matched in the
 * other.
 */
#include "engine/render/BlendSpan.h"

#include "engine/render/Pixel.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

// Each channel is scaled on its own with rounding: 200 under a colour value of 128 gives 25600 /
// 255, so 100. Alpha is scaled too, which is how a quad's opacity takes effect.
uint32_t BlendSpan::tint(uint32_t t, Color4B c) {
    return packPixel(uint8_t(mul255(t & 0xFF, c.r)), uint8_t(mul255((t >> 8) & 0xFF, c.g)),
                     uint8_t(mul255((t >> 16) & 0xFF, c.b)), uint8_t(mul255(t >> 24, c.a)));
}

uint32_t BlendSpan::over(uint32_t dst, uint32_t src) {
    uint32_t sa = src >> 24;
    // These two exits skip arithmetic for empty and solid texels, and they leave sa between 1 and
    // 254 for the rest.
    if (sa == 0) return dst;
    if (sa == 255) return src;
    uint32_t da = dst >> 24;
    uint32_t inv = 255 - sa;
    if (da == 255) {
        // Two channels at once in 16-bit lanes; each lane stays below 65536.
        uint32_t rb = (src & 0xFF00FF) * sa + (dst & 0xFF00FF) * inv + 0x800080;
        // Division by 255 with rounding, done by shifts in both lanes. For source 200 at alpha 128
        // over 100 the sum is 25600 + 12700 + 128 = 38428; adding its upper byte, 150, and
        // shifting by 8 gives 150. The masks keep one lane's bits out of the other.
        rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
        uint32_t g = ((src >> 8) & 0xFF) * sa + ((dst >> 8) & 0xFF) * inv + 128;
        g = ((g + (g >> 8)) >> 8) & 0xFF;
        return rb | g << 8 | 0xFF000000u;
    }
    // Exact "over" for a target that is not opaque.
    uint32_t outA = sa + mul255(da, inv);
    // Straight alpha means the weighted colours are divided by the resulting alpha; outA is at
    // least sa, hence at least 1, so the divisor is not zero.
    uint32_t den = outA * 255;
    uint32_t out = outA << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        uint32_t num = s * sa * 255 + d * da * inv;
        out |= ((num + den / 2) / den) << shift;
    }
    return out;
}

namespace {

#if defined(__SSE2__)

// round(x / 255) in every 16-bit lane: (x + 128) * 257 >> 16, the same as mul255's formula for every
// x <= 65025.
inline __m128i div255(__m128i x) {
    // The high half must be the unsigned one, because sums such as 38428 exceed 32767 and would
    // count as negative in a signed multiply.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Two pixels widened to 16-bit lanes: tinted texels over opaque targets.
inline __m128i blendWide(__m128i texels, __m128i targets, __m128i color) {
    // Only the low 16 bits of each product are kept, which is enough as 255 * 255 = 65025 fits an
    // unsigned lane.
    const __m128i s = div255(_mm_mullo_epi16(texels, color));
    // Copies lane 3 of each pixel, its tinted alpha, over all four lanes of that pixel so that
    // every channel gets the same weight.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // The two weights add up to 255, so the sum stays within 65025, the range div255 needs. The
    // alpha lane's result is of no use and is overwritten by finish.
    return div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(targets, ia)));
}

// bytesMask picks the bytes that count: 0xFFFF for four pixels, 0x00FF for the lower two, whose
// unused upper half is zero and would otherwise fail the test.
inline bool allOpaque(__m128i d, int bytesMask) {
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    return (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), alpha)) & bytesMask) == bytesMask;
}

// Narrows the lanes back to bytes and sets alpha to 255, which holds because callers come here
// only with opaque targets.
inline __m128i finish(__m128i lo, __m128i hi) {
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u)));
}

// 4, 2 or 1 pixels; targets that are not all opaque take the exact scalar path.
inline void blend4(uint32_t* dst, __m128i tex, __m128i color, Color4B c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    // One target that is not opaque sends all four through the scalar path; the aligned array is
    // required by the aligned store.
    if (!allOpaque(d, 0xFFFF)) {
        alignas(16) uint32_t t[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(t), tex);
        for (int k = 0; k < 4; ++k)
            dst[k] = BlendSpan::over(dst[k], BlendSpan::tint(t[k], c));
        return;
    }
    const __m128i lo = blendWide(_mm_unpacklo_epi8(tex, zero), _mm_unpacklo_epi8(d, zero), color);
    const __m128i hi = blendWide(_mm_unpackhi_epi8(tex, zero), _mm_unpackhi_epi8(d, zero), color);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), finish(lo, hi));
}

inline void blend2(uint32_t* dst, __m128i tex, __m128i color, Color4B c) {
    // Loads and later stores just 8 bytes, so memory beyond the two pixels is not touched.
    const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
    if (!allOpaque(d, 0x00FF)) {
        dst[0] = BlendSpan::over(dst[0], BlendSpan::tint(uint32_t(_mm_cvtsi128_si32(tex)), c));
        dst[1] =
            BlendSpan::over(dst[1], BlendSpan::tint(uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(tex, 4))), c));
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = blendWide(_mm_unpacklo_epi8(tex, zero), _mm_unpacklo_epi8(d, zero), color);
    // The pair is packed into both halves and only the lower half is stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), finish(lo, lo));
}

inline void blend1(uint32_t* dst, uint32_t texel, __m128i color, Color4B c) {
    if ((*dst >> 24) != 255) {
        *dst = BlendSpan::over(*dst, BlendSpan::tint(texel, c));
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = blendWide(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(texel)), zero),
                                 _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*dst)), zero), color);
    *dst = uint32_t(_mm_cvtsi128_si32(finish(lo, lo)));
}

// Lane order follows the byte order of a widened pixel, twice over for two pixels.
inline __m128i colorLanes(Color4B c) {
    return _mm_setr_epi16(c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a);
}

inline __m128i load4(const uint32_t* tex, int step) {
    // Adjacent texels load in one go; other steps, negative ones included, must pick each texel
    // separately.
    if (step == 1) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex));
    return _mm_setr_epi32(int(tex[0]), int(tex[step]), int(tex[2 * step]), int(tex[3 * step]));
}

inline void rowSimd(uint32_t* dst, const uint32_t* tex, int step, int count, __m128i color, Color4B c) {
    if (count >= 4) {
        // Whole chunks of four, and a last chunk ending at the row's end that may overlap the one
        // before: its targets are read before that one is written, so the shared pixels get the
        // same value twice.
        const int last = count - 4;
        const __m128i lastTex = load4(tex + long(last) * step, step);
        const __m128i lastDst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + last));
        // With count 10, last is 6: the loop blends 0 to 3 and 4 to 7, leaving k at 8, and the
        // closing chunk covers 6 to 9. With count 4 the loop does not run and the closing chunk
        // does it all.
        int k = 0;
        for (; k < last; k += 4)
            blend4(dst + k, load4(tex + long(k) * step, step), color, c);
        k = std::min(k, count);
        // Here the targets are read again from dst, so work resumes at k, past what the loop has
        // written; starting at last would blend the shared pixels twice.
        if (!allOpaque(lastDst, 0xFFFF)) {
            for (; k < count; ++k)
                dst[k] = BlendSpan::over(dst[k], BlendSpan::tint(tex[long(k) * step], c));
            return;
        }
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo =
            blendWide(_mm_unpacklo_epi8(lastTex, zero), _mm_unpacklo_epi8(lastDst, zero), color);
        const __m128i hi =
            blendWide(_mm_unpackhi_epi8(lastTex, zero), _mm_unpackhi_epi8(lastDst, zero), color);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + last), finish(lo, hi));
        return;
    }
    // Rows of one to three pixels: three is a pair and a single, one is the single alone, and a
    // count of zero or less touches nothing.
    int k = 0;
    if (count >= 2) {
        blend2(dst, _mm_setr_epi32(int(tex[0]), int(tex[step]), 0, 0), color, c);
        k = 2;
    }
    if (k < count) blend1(dst + k, tex[long(k) * step], color, c);
}

#endif

// Without vectors (WebAssembly) the tint is most of a blended pixel, and most quads are drawn in
// white: then only their opacity applies, or nothing (mul255(x, 255) == x). The loops are made
// for each kind, so no pixel asks which.
enum class TintKind { NONE, ALPHA, FULL };

TintKind tintKindOf(Color4B c) {
    if (c.r != 255 || c.g != 255 || c.b != 255) return TintKind::FULL;
    return c.a == 255 ? TintKind::NONE : TintKind::ALPHA;
}

// The tint of a run's texels. A coloured quad is mostly pixel art of few texel values (a glyph,
// a letter's sprite): the last texel's tint is kept, and tint(0, c) == 0 starts it.
template <TintKind KIND> struct Tinter {
    Color4B c;
    uint32_t lastTexel = 0, lastTinted = 0;

    uint32_t operator()(uint32_t texel) {
        if constexpr (KIND == TintKind::NONE) {
            return texel;
        } else if constexpr (KIND == TintKind::ALPHA) {
            // A white tint leaves the colour bytes as they are, so just the top byte is scaled and
            // put back.
            return (texel & 0xFFFFFFu) | mul255(texel >> 24, c.a) << 24;
        } else {
            if (texel != lastTexel) {
                lastTexel = texel;
                lastTinted = BlendSpan::tint(texel, c);
            }
            return lastTinted;
        }
    }
};

template <TintKind KIND>
void scalarRows(uint32_t* dst, long dstStride, const uint32_t* tex, long texStride, int step, int width,
                int rows, Color4B c) {
    // One Tinter serves the whole block, so the remembered texel carries over from one row to the
    // next.
    Tinter<KIND> tint{c};
    for (int r = 0; r < rows; ++r, dst += dstStride, tex += texStride) {
        const uint32_t* t = tex;
        for (int k = 0; k < width; ++k, t += step)
            dst[k] = BlendSpan::over(dst[k], tint(*t));
    }
}

template <TintKind KIND>
void scalarIndexed(uint32_t* dst, const uint32_t* texRow, const int* columns, int count, Color4B c) {
    Tinter<KIND> tint{c};
    for (int k = 0; k < count; ++k)
        dst[k] = BlendSpan::over(dst[k], tint(texRow[columns[k]]));
}

} // namespace

void BlendSpan::strided(uint32_t* dst, const uint32_t* tex, int step, int count, Color4B c, bool simd) {
    // With a single row the strides do not matter, so zero will do.
    block(dst, 0, tex, 0, step, count, 1, c, simd);
}

void BlendSpan::block(uint32_t* dst, long dstStride, const uint32_t* tex, long texStride, int step, int width,
                      int rows, Color4B c, bool simd) {
#if defined(__SSE2__)
    if (simd) {
        const __m128i color = colorLanes(c);
        for (int r = 0; r < rows; ++r)
            rowSimd(dst + r * dstStride, tex + r * texStride, step, width, color, c);
        return;
    }
#endif
    (void)simd;
    // The kind is settled once per call, outside the pixel loops; builds without SSE2 come here
    // whatever `simd` says.
    switch (tintKindOf(c)) {
    case TintKind::NONE:
        return scalarRows<TintKind::NONE>(dst, dstStride, tex, texStride, step, width, rows, c);
    case TintKind::ALPHA:
        return scalarRows<TintKind::ALPHA>(dst, dstStride, tex, texStride, step, width, rows, c);
    case TintKind::FULL:
        return scalarRows<TintKind::FULL>(dst, dstStride, tex, texStride, step, width, rows, c);
    }
}

void BlendSpan::indexed(uint32_t* dst, const uint32_t* texRow, const int* columns, int count, Color4B c,
                        bool simd) {
#if defined(__SSE2__)
    if (simd) {
        const __m128i color = colorLanes(c);
        int k = 0;
        // Groups do not overlap here, unlike in rowSimd: seven pixels go as four, two and one, and
        // each column index is read only within count.
        for (; k + 4 <= count; k += 4) {
            const __m128i tex = _mm_setr_epi32(int(texRow[columns[k]]), int(texRow[columns[k + 1]]),
                                               int(texRow[columns[k + 2]]), int(texRow[columns[k + 3]]));
            blend4(dst + k, tex, color, c);
        }
        if (k + 2 <= count) {
            blend2(dst + k, _mm_setr_epi32(int(texRow[columns[k]]), int(texRow[columns[k + 1]]), 0, 0), color,
                   c);
            k += 2;
        }
        if (k < count) blend1(dst + k, texRow[columns[k]], color, c);
        return;
    }
#endif
    (void)simd;
    switch (tintKindOf(c)) {
    case TintKind::NONE:
        return scalarIndexed<TintKind::NONE>(dst, texRow, columns, count, c);
    case TintKind::ALPHA:
        return scalarIndexed<TintKind::ALPHA>(dst, texRow, columns, count, c);
    case TintKind::FULL:
        return scalarIndexed<TintKind::FULL>(dst, texRow, columns, count, c);
    }
}

void BlendSpan::constant(uint32_t* dst, uint32_t texel, int count, Color4B c, bool simd) {
    const uint32_t src = tint(texel, c);
    const uint32_t sa = src >> 24;
    // A tinted alpha of zero would leave every target as it is, so the run can be skipped.
    if (sa == 0 || count <= 0) return;
    int k = 0;
    // A solid source replaces the target whatever its alpha, so this is a plain fill without
    // reading dst.
    if (sa == 255) {
#if defined(__SSE2__)
        if (simd) {
            const __m128i four = _mm_set1_epi32(int(src));
            for (; k + 4 <= count; k += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), four);
        }
#endif
        for (; k < count; ++k)
            dst[k] = src;
        return;
    }
#if defined(__SSE2__)
    if (simd) {
        // Over an opaque target each lane is round((s * a + d * (255 - a)) / 255), as blendWide
        // has it, with s * a + 128 the same for every pixel.
        const __m128i zero = _mm_setzero_si128();
        // Holds the same colour twice, so one register serves both the lower and the upper pair of
        // targets.
        const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(int(src)), zero);
        const __m128i a = _mm_set1_epi16(int16_t(sa));
        const __m128i ia = _mm_set1_epi16(int16_t(255 - sa));
        // Adding the rounding term early is harmless: with the target's share the lane reaches at
        // most 65025 + 128 = 65153, below 65536.
        const __m128i lift = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_set1_epi16(128));
        const __m128i m257 = _mm_set1_epi16(257);
        for (; k + 4 <= count; k += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
            if (!allOpaque(d, 0xFFFF)) {
                for (int i = k; i < k + 4; ++i)
                    dst[i] = over(dst[i], src);
                // Only this group took the scalar path; the next one is tested afresh.
                continue;
            }
            const __m128i lo =
                _mm_mulhi_epu16(_mm_add_epi16(lift, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia)), m257);
            const __m128i hi =
                _mm_mulhi_epu16(_mm_add_epi16(lift, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia)), m257);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), finish(lo, hi));
        }
    }
#endif
    (void)simd;
    // Finishes the up to three pixels left by the vector loop, or does the whole run when that
    // loop was not used.
    for (; k < count; ++k)
        dst[k] = over(dst[k], src);
}

} // namespace engine
