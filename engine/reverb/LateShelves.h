// Inner-loop pieces shared by the late cores.
//
// The damping at one crossing: a low shelf then a high shelf, states
// in double precision, run on coefficients the caller holds (the cores keep them
// in registers for a whole block). SingleW rounds each section's internal value
// to single precision, as the plate does; the hall keeps it in double.
//
// The lane form runs both crossings of a core side by side, crossing 1 in lane 0
// and crossing 2 in lane 1, with per lane the same operations in the same order
// as the scalar form, so each lane's result is bit for bit the scalar one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "dsp/EqObjInterp.h"  // EqCoeffs
#include "dsp/Sse2.h"

// The named per-frame steps of the cores' inner loops are forced inline: the
// frame must compile to one loop body, as if written out in place, and the
// compiler's own limits would stop short of that for the larger steps.
#define CALDRINE_FRAME_STEP inline __attribute__((always_inline))
#define CALDRINE_FRAME_LAMBDA __attribute__((always_inline))

// The head of a modulated line: the two reads at the oscillator's delay d and
// d + 1, weighted g = 1 - f and f. While the core ramps, mix fades between that
// and what the cell already holds (the unmodulated line).
template <bool Interp>
CALDRINE_FRAME_STEP void WriteModulated(float* b, ptrdiff_t ma, ptrdiff_t mb, ptrdiff_t mt, float g, float f, float mix)
{
    const float mod = b[ma] * g + b[mb] * f;
    if constexpr (Interp)
        b[mt] = mod * mix + (1.0f - mix) * b[mt];
    else
        b[mt] = mod;
}

// A core's output taps over a run of frames: out[t] is the running sum from 0
// over the taps in their order of g[k] * b[o[k] - t] (frame t's cells at
// b[o - t]), exactly the frame-by-frame sum. The four cells a tap reads for four
// frames are adjacent, in reverse frame order: a vector's lanes are reversed once
// at its store. The caller makes sure no frame of the run overwrites a tapped
// cell after the frame that reads it.
template <int Taps>
CALDRINE_FRAME_STEP void RunTapSums(const float* b, const ptrdiff_t* o, const float* g, float* out, unsigned run)
{
    unsigned t = 0;
#if CALDRINE_SSE2
    __m128 gv[Taps];
#pragma GCC unroll 16
    for (int k = 0; k < Taps; ++k)
        gv[k] = _mm_set1_ps(g[k]);
    for (; t + 4 <= run; t += 4)
    {
        const ptrdiff_t first = -(ptrdiff_t) t - 3;  // the group's lowest cell, from each tap
        __m128 s = _mm_setzero_ps();
#pragma GCC unroll 16
        for (int k = 0; k < Taps; ++k)
            s = _mm_add_ps(s, _mm_mul_ps(gv[k], _mm_loadu_ps(b + (o[k] + first))));
        _mm_storeu_ps(out + t, _mm_shuffle_ps(s, s, _MM_SHUFFLE(0, 1, 2, 3)));
    }
#endif
    for (; t < run; ++t)
    {
        float s = 0.0f;
        for (int k = 0; k < Taps; ++k)
            s += g[k] * b[o[k] - (ptrdiff_t) t];
        out[t] = s;
    }
}

// The cores' ring buffers are written at an index that counts down by one per
// frame. For the next stretch of a block: each position's offset from the write
// index, and how many frames (at most left) run before any position wraps, so the
// inner loop needs no per-sample mask.
template <int32_t Mask>
inline unsigned LateRingRun(int32_t w, const int32_t* pos, int count, ptrdiff_t* off, unsigned left)
{
    int32_t room = w;  // frames before the lowest cell would wrap, less one
    for (int k = 0; k < count; ++k)
    {
        const int32_t idx = (w + pos[k]) & Mask;
        off[k] = (ptrdiff_t) idx - w;
        if (idx < room)
            room = idx;
    }
    return left < (unsigned) room + 1u ? left : (unsigned) room + 1u;
}

template <bool SingleW>
inline float RunLateShelves(const EqCoeffs& l, const EqCoeffs& h, double* lowState, double* highState, float x)
{
    double w = (double) x - l.a1 * lowState[0] - l.a2 * lowState[1];
    if (SingleW)
        w = (double) (float) w;
    const float lo = (float) (l.b0 * w + l.b1 * lowState[0] + l.b2 * lowState[1]);
    lowState[1] = lowState[0];
    lowState[0] = w;

    double v = (double) lo - h.a1 * highState[0] - h.a2 * highState[1];
    if (SingleW)
        v = (double) (float) v;
    const float hi = (float) (h.b0 * v + h.b1 * highState[0] + h.b2 * highState[1]);
    highState[1] = highState[0];
    highState[0] = v;
    return hi;
}

#if CALDRINE_SSE2
struct LateShelfLanes
{
    __m128d lo0, lo1, hi0, hi1;  // previous internal values per section, lanes (1, 2)

    static LateShelfLanes Load(const double* ls1, const double* ls2, const double* hs1, const double* hs2)
    {
        return { _mm_set_pd(ls2[0], ls1[0]), _mm_set_pd(ls2[1], ls1[1]), _mm_set_pd(hs2[0], hs1[0]),
                 _mm_set_pd(hs2[1], hs1[1]) };
    }
    void Store(double* ls1, double* ls2, double* hs1, double* hs2) const
    {
        _mm_storel_pd(&ls1[0], lo0);
        _mm_storeh_pd(&ls2[0], lo0);
        _mm_storel_pd(&ls1[1], lo1);
        _mm_storeh_pd(&ls2[1], lo1);
        _mm_storel_pd(&hs1[0], hi0);
        _mm_storeh_pd(&hs2[0], hi0);
        _mm_storel_pd(&hs1[1], hi1);
        _mm_storeh_pd(&hs2[1], hi1);
    }
};

template <bool SingleW>
inline __m128d LateRoundW(__m128d v)
{
    if constexpr (SingleW)
        return _mm_cvtps_pd(_mm_cvtpd_ps(v));
    else
        return v;
}

template <bool SingleW>
inline void RunLateShelvesPair(const EqCoeffs& l, const EqCoeffs& h, LateShelfLanes& st, float x1, float x2, float* s1,
                               float* s2)
{
    const __m128d x = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, x2, x1));
    const __m128d w = LateRoundW<SingleW>(
        _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(_mm_set1_pd(l.a1), st.lo0)), _mm_mul_pd(_mm_set1_pd(l.a2), st.lo1)));
    const __m128d lo = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(l.b0), w), _mm_mul_pd(_mm_set1_pd(l.b1), st.lo0)),
                                  _mm_mul_pd(_mm_set1_pd(l.b2), st.lo1));
    st.lo1 = st.lo0;
    st.lo0 = w;
    const __m128d lod = _mm_cvtps_pd(_mm_cvtpd_ps(lo));
    const __m128d v = LateRoundW<SingleW>(
        _mm_sub_pd(_mm_sub_pd(lod, _mm_mul_pd(_mm_set1_pd(h.a1), st.hi0)), _mm_mul_pd(_mm_set1_pd(h.a2), st.hi1)));
    const __m128d hi = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(h.b0), v), _mm_mul_pd(_mm_set1_pd(h.b1), st.hi0)),
                                  _mm_mul_pd(_mm_set1_pd(h.b2), st.hi1));
    st.hi1 = st.hi0;
    st.hi0 = v;
    const __m128 hf = _mm_cvtpd_ps(hi);
    *s1 = _mm_cvtss_f32(hf);
    *s2 = _mm_cvtss_f32(_mm_shuffle_ps(hf, hf, 1));
}
#endif
