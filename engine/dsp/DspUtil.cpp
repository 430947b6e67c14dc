/*
 * Stateless helpers over float buffers, plus a decibel conversion and a counter-based clock. The
 * multi-channel functions walk an array of channel pointers and hand one channel at a time to a
 * single-buffer routine. Adding picks a grouped or a scalar loop per channel, by length and by
 * whether the two ranges share memory.
 */
#include "dsp/DspUtil.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "PlatCounter.h"
#include "dsp/Sse2.h"

// The comparison is false for a NaN too, so that also reads as kSilenceDb; a peak of 0.5 gives
// about -6.02.
float PeakToDb(float peak) { return peak > 0.0f ? (float) (20.0 * std::log10((double) peak)) : kSilenceDb; }

double GetTimeSeconds()
{
    const int64_t frequency = PlatCounterFrequency();
    if (frequency <= 0)
        return 0.0;
    // Both counts become double before dividing, which keeps the fraction: 15 ticks at 10 per
    // second give 1.5.
    return (double) PlatQueryCounter() / (double) frequency;
}

void CopyFloats(float* dst, const float* src, unsigned n)
{
    // memmove copies backwards when src lies below dst, so overlaps are safe.
    if (n != 0 && dst != src)
        memmove(dst, src, (size_t) n * sizeof(float));
}

namespace
{

bool Overlap(const float* a, const float* b, unsigned n)
{
    const uintptr_t pa = (uintptr_t) a;
    const uintptr_t pb = (uintptr_t) b;
    const uintptr_t bytes = (uintptr_t) n * sizeof(float);
    // The ranges are half-open, so buffers that merely touch do not overlap: for n = 16, b = a +
    // 16 gives false.
    return pa < pb + bytes && pb < pa + bytes;
}

// Sixteen frames per step as four vector adds (the ranges do not overlap); each
// sum is the scalar one, so the grouping changes no bit.
void AddWide(float* __restrict dst, const float* __restrict src, unsigned n)
{
    unsigned j = 0;
#if CALDRINE_SSE2
    for (; j + 16 <= n; j += 16)
    {
        const __m128 a0 = _mm_add_ps(_mm_loadu_ps(dst + j), _mm_loadu_ps(src + j));
        const __m128 a1 = _mm_add_ps(_mm_loadu_ps(dst + j + 4), _mm_loadu_ps(src + j + 4));
        const __m128 a2 = _mm_add_ps(_mm_loadu_ps(dst + j + 8), _mm_loadu_ps(src + j + 8));
        const __m128 a3 = _mm_add_ps(_mm_loadu_ps(dst + j + 12), _mm_loadu_ps(src + j + 12));
        _mm_storeu_ps(dst + j, a0);
        _mm_storeu_ps(dst + j + 4, a1);
        _mm_storeu_ps(dst + j + 8, a2);
        _mm_storeu_ps(dst + j + 12, a3);
    }
#else
    for (; j + 16 <= n; j += 16)
        for (unsigned k = 0; k < 16; ++k)
            dst[j + k] += src[j + k];
#endif
    // Takes what the blocks of sixteen left: for n = 35, frames 32 to 34.
    for (; j < n; ++j)
        dst[j] += src[j];
}

// Strictly in frame order: correct for any overlap.
void AddNarrow(float* dst, const float* src, unsigned n)
{
    // With dst = src + 1, each sum feeds the next: 1, 1, 1 becomes 1, 2, 3 for n = 2, where
    // loading both frames first would give 1, 2, 2.
    for (unsigned j = 0; j < n; ++j)
        dst[j] += src[j];
}

}  // namespace

void AddChannels(float* const* dst, const float* const* src, int channels, unsigned n)
{
    for (int c = 0; c < channels; ++c)
    {
        // Identical pointers count as overlapping, so adding a buffer to itself takes the scalar
        // loop.
        if (n >= 16 && !Overlap(dst[c], src[c], n))
            AddWide(dst[c], src[c], n);
        else
            AddNarrow(dst[c], src[c], n);
    }
}

bool AllZero(const float* x, unsigned n)
{
    // The bits of every float ORed together: zero but for the sign bit exactly
    // when each float is +0 or -0.
    unsigned j = 0;
    uint32_t bits = 0;
#if CALDRINE_SSE2
    __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
    for (; j + 16 <= n; j += 16)
    {
        a0 = _mm_or_si128(a0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j)));
        a1 = _mm_or_si128(a1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j + 4)));
        a2 = _mm_or_si128(a2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j + 8)));
        a3 = _mm_or_si128(a3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j + 12)));
    }
    const __m128i a = _mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(a2, a3));
    const __m128i any = _mm_and_si128(a, _mm_set1_epi32(0x7fffffff));
    // A zero lane compares as all ones, so the 16 byte flags are all set only when all four lanes
    // are zero.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xffff)
        return false;
#endif
    for (; j < n; ++j)
    {
        uint32_t b;
        // Copying the bytes reads the float's bits without breaking the aliasing rules.
        memcpy(&b, x + j, sizeof b);
        bits |= b;
    }
    return (bits & 0x7fffffffu) == 0;
}

bool ChannelsZero(const float* const* x, int channels, unsigned n)
{
    // Stops at the first channel with a nonzero sample; no channels or no frames count as zero.
    for (int c = 0; c < channels; ++c)
        if (!AllZero(x[c], n))
            return false;
    return true;
}

void CopyChannels(float* const* dst, const float* const* src, int channels, unsigned n)
{
    for (int c = 0; c < channels; ++c)
        if (dst[c] != src[c])
            CopyFloats(dst[c], src[c], n);
}
