#include "reverb/CdHall.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "reverb/LateShelves.h"
#include "framework/ZtLog.h"


const float kHallTapGains[5] = { 0.875f, -0.375f, 0.375f, 0.156f, -0.375f };

namespace
{
// (decay s at nominal size, gain of one pass through a ring's feedback path)
const BreakpointPair kHallDecayPairs[] = {
    { 1.08f, 0.0f },  { 1.29f, 0.1f },  { 1.67f, 0.2f },  { 2.19f, 0.3f },  { 2.48f, 0.4f },  { 3.13f, 0.5f },
    { 4.29f, 0.6f },  { 5.91f, 0.7f },  { 7.0f, 0.8f },   { 13.0f, 0.85f }, { 21.0f, 0.9f },  { 25.0f, 0.92f },
    { 33.0f, 0.94f }, { 49.0f, 0.96f }, { 60.0f, 0.97f }, { 82.0f, 0.98f }, { 180.0f, 0.99f },
};
constexpr int32_t kHallDecayPairCount = (int32_t) (sizeof(kHallDecayPairs) / sizeof(kHallDecayPairs[0]));

constexpr float kHallInterpSeconds = 0.02f;
constexpr float kControlBlockSeconds = 0.002857143f;  // 1 / 350: the oscillators' control rate
constexpr int32_t kModSourceOffset = 3;  // frames from the innermost line's head to the modulation source

// Segment boundaries at 44100 Hz and scale 1, frames after each ring's head:
// allpass 1 end, allpass 2 end, nested head, nested inner end, nested outer end,
// doubly nested head, innermost end, middle end, outer end (, ring end).
constexpr float kRing1[9] = { 245.0f, 642.0f, 1645.0f, 4157.0f, 4834.0f, 6289.0f, 8602.0f, 9464.0f, 11332.0f };
constexpr float kRing2[10] = { 286.0f, 759.0f, 1650.0f, 4063.0f, 5051.0f, 6279.0f, 8309.0f, 9313.0f, 11105.0f, 12870.0f };
// Output taps per gain T0..T4: offset and ring (1 or 2).
constexpr float kTapRightOffset[5] = { 814.0f, 3142.0f, 5271.0f, 11332.0f, 5474.0f };
constexpr int kTapRightRing[5] = { 1, 1, 1, 1, 2 };
constexpr float kTapLeftOffset[5] = { 776.0f, 3259.0f, 5065.0f, 11232.0f, 4848.0f };
constexpr int kTapLeftRing[5] = { 2, 2, 2, 2, 1 };

inline int32_t Trunc(float n, float scaledRatio) { return (int32_t) (n * scaledRatio); }
}  // namespace

void ComputeHallLayout(float sampleRate, float scale, CdHallLayout* out)
{
    const float c = sampleRate / 44100.0f;
    // Ring 2 starts past ring 1 at the largest scale (11333 x 1.5 = 16999.5).
    const int32_t b1 = 1 + (int32_t) (16999.5 * (double) c);
    const int32_t e = (int32_t) (14.0f * c);
    const float sc = scale * c;
    out->rateRatio = c;
    out->ring2Base = b1;
    out->excursion = e;

    out->ring1[0] = 0;
    for (int k = 0; k < 9; ++k)
        out->ring1[k + 1] = Trunc(kRing1[k], sc);
    out->ring1[10] = out->ring1[6] + kModSourceOffset;
    out->ring1[11] = out->ring1[10] + e + 1;

    out->ring2[0] = b1;
    for (int k = 0; k < 10; ++k)
        out->ring2[k + 1] = b1 + Trunc(kRing2[k], sc);
    out->ring2[11] = out->ring2[6] + kModSourceOffset;
    out->ring2[12] = out->ring2[11] + e + 1;

    for (int k = 0; k < 5; ++k)
    {
        out->tapRight[k] = (kTapRightRing[k] == 2 ? b1 : 0) + Trunc(kTapRightOffset[k], sc);
        out->tapLeft[k] = (kTapLeftRing[k] == 2 ? b1 : 0) + Trunc(kTapLeftOffset[k], sc);
    }
}

template <int32_t N>
CdHall<N>::CdHall(float rate, float* sharedBuffer)
    : CdLateClassFx(rate, N == 65536 ? "CdHall48" : "CdHall192", 19, kHallDecayPairs, kHallDecayPairCount)
{
    CdHallLayout layout;
    ComputeHallLayout(rate, 1.0f, &layout);
    rateRatio = layout.rateRatio;
    ring2Base = layout.ring2Base;
    buffer = sharedBuffer;
    if (buffer == nullptr)
    {
        buffer = static_cast<float*>(calloc((size_t) N, sizeof(float)));
        ownsBuffer = buffer != nullptr;
        // Without its tank the core stays silent rather than touching memory it
        // does not have.
        if (buffer == nullptr && LogLevel >= kLogError)
            LogError(name, "cannot allocate the delay buffer (%d floats)", (int) N);
    }
    osc1.table = kLateSineTable;
    osc2.table = kLateCosineTable;
    excursion = layout.excursion;
    memcpy(ring1, layout.ring1, sizeof(ring1));
    memcpy(ring2, layout.ring2, sizeof(ring2));
    memcpy(tapRight, layout.tapRight, sizeof(tapRight));
    memcpy(tapLeft, layout.tapLeft, sizeof(tapLeft));
    for (int k = 0; k < 5; ++k)
        tapGain[k] = { kHallTapGains[k], kHallTapGains[k], 0.0f };

    SetInterpTime(kHallInterpSeconds);
    fixedBlock = true;
    const unsigned block = (unsigned) (rate * kControlBlockSeconds);
    blockSize = block > 0 ? block : 1;

    size.Init(this, "size", 0.5f, 1.5f, 1.0f, OnSize, true);
    pScale.Init(this, "scale", 0.5f, 1.5f, 1.0f, OnScale, true);
    pFeedbackGain.Init(this, "feedbackGain", 0.0f, 0.999f, 0.7f, OnFeedbackGain, true);
    pLfoRate.Init(this, "lfoRate", 0.0f, 1.0f, 1.0f, OnLfoRate, true);
    decay.Init(this, "decay", 0.5f, 60.0f, 2.5f, OnDecay, true);
    diffusion.Init(this, "diffusion", 0.0f, 1.0f, 0.5f, OnDiffusion, true);
    RegisterDampingParams();

    Reset();
    constructing = false;
}

template <int32_t N>
CdHall<N>::~CdHall()
{
    if (ownsBuffer)
        free(buffer);
}

template <int32_t N>
void CdHall<N>::BlockUpdate()
{
    osc1.Advance(excursion);
    osc2.Advance(excursion);
}

template <int32_t N>
void CdHall<N>::Clear()
{
    if (buffer != nullptr)
        memset(buffer, 0, sizeof(float) * (size_t) N);
    ClearCrossings();
}

// Cells a frame touches, as offsets from the frame's write position. Within a run
// of frames in which no cell's index wraps past the start of the buffer, every
// cell of frame t is base[off - t], so the loop needs neither a mask nor a branch.
namespace
{
enum HallCell : int
{
    // ring 1: the ring's boundaries 0..9, then the two modulation reads and the target
    kR1 = 0,
    kR1ModA = 10,
    kR1ModB = 11,
    kR1Target = 12,
    // ring 2: boundaries 0..10, modulation reads, target
    kR2 = 13,
    kR2ModA = 24,
    kR2ModB = 25,
    kR2Target = 26,
    kTapR = 27,
    kTapL = 32,
    kOldTapR = 37,
    kOldTapL = 42,
    kHallCells = 47
};

}  // namespace

template <int32_t N>
template <bool Interp>
void CdHall<N>::Render(float** in, float** out, unsigned n)
{
    float* outL = out[0];
    float* outR = out[1];
    if (buffer == nullptr)
    {
        memset(outL, 0, sizeof(float) * n);
        memset(outR, 0, sizeof(float) * n);
        return;
    }
    const float* inL = in[0];
    const float* inR = in[1];

    // Positions relative to the write index; the oscillators move only between
    // control blocks, so their reads stay put for the whole call.
    int32_t pos[kHallCells];
    for (int k = 0; k < 10; ++k)
        pos[kR1 + k] = ring1[k];
    pos[kR1ModA] = ring1[10] + osc1.delay;
    pos[kR1ModB] = ring1[10] + osc1.delayPlusOne;
    pos[kR1Target] = ring1[11];
    for (int k = 0; k < 11; ++k)
        pos[kR2 + k] = ring2[k];
    pos[kR2ModA] = ring2[11] + osc2.delay;
    pos[kR2ModB] = ring2[11] + osc2.delayPlusOne;
    pos[kR2Target] = ring2[12];
    for (int k = 0; k < 5; ++k)
    {
        pos[kTapR + k] = tapRight[k];
        pos[kTapL + k] = tapLeft[k];
        pos[kOldTapR + k] = oldTapRight[k];
        pos[kOldTapL + k] = oldTapLeft[k];
    }
    const int cells = Interp ? kHallCells : kOldTapR;

    const float f1 = osc1.frac, g1 = osc1.oneMinusFrac;
    const float f2 = osc2.frac, g2 = osc2.oneMinusFrac;

    // Steady: coefficients, gains and the shelves held locally (the buffer's
    // float stores would otherwise force them to be reloaded every frame).
    float c1 = k1.current, c2 = k2.current, a1o = n1o.current, a1i = n1i.current;
    float bo = n2o.current, bm = n2m.current, bi = n2i.current, G = loopGain.current;
    float t0 = tapGain[0].current, t1 = tapGain[1].current, t2 = tapGain[2].current, t3 = tapGain[3].current,
          t4 = tapGain[4].current;
    const EqCoeffs lc = lowCur, hc = highCur;
    ShelfStateCopy states = CopyShelfStates();
    double* const ls1 = states.ls1;
    double* const hs1 = states.hs1;
    double* const ls2 = states.ls2;
    double* const hs2 = states.hs2;
#if CALDRINE_SSE2
    LateShelfLanes lanes = LateShelfLanes::Load(ls1, ls2, hs1, hs2);
#endif

    int32_t w = writeIndex;
    unsigned j = 0;
    while (j < n)
    {
        ptrdiff_t off[kHallCells];
        const unsigned run = LateRingRun<kMask>(w, pos, cells, off, n - j);
        float* const base = buffer + w;
        for (unsigned t = 0; t < run; ++t)
        {
            float* const b = base - t;
            if constexpr (Interp)
            {
                StepValues();
                c1 = k1.current;
                c2 = k2.current;
                a1o = n1o.current;
                a1i = n1i.current;
                bo = n2o.current;
                bm = n2m.current;
                bi = n2i.current;
                G = loopGain.current;
                t0 = tapGain[0].current;
                t1 = tapGain[1].current;
                t2 = tapGain[2].current;
                t3 = tapGain[3].current;
                t4 = tapGain[4].current;
            }

            // One ring from its head through its modulation; o: the ring's
            // boundaries, then its modulation reads ma, mb (weights g, f) and target mt.
            auto runRing = [&](const ptrdiff_t* o, ptrdiff_t ma, ptrdiff_t mb, ptrdiff_t mt, float g, float f) {
                // Allpass 1, its output straight into allpass 2.
                float x = b[o[0]];
                const float y = b[o[1]] - c1 * x;
                b[o[0]] = x + c1 * y;
                const float y2 = b[o[2]] - c2 * y;
                b[o[1]] = y + c2 * y2;
                b[o[2]] = y2;

                // Nested allpass: the inner one sits in the first part of the outer's line.
                x = b[o[3]];
                const float yo = b[o[5]] - a1o * x;
                b[o[5]] = yo;
                const float v = a1o * yo + x;
                const float z = b[o[4]] - a1i * v;
                b[o[4]] = z;
                b[o[3]] = a1i * z + v;

                // Doubly nested allpass.
                x = b[o[6]];
                const float y1 = b[o[9]] - bo * x;
                b[o[9]] = y1;
                const float u1 = bo * y1 + x;
                const float ym = b[o[8]] - bm * u1;
                b[o[8]] = ym;
                const float u2 = bm * ym + u1;
                const float y3 = b[o[7]] - bi * u2;
                b[o[7]] = y3;
                b[o[6]] = bi * y3 + u2;

                // Modulation of the innermost line.
                const float mod = b[ma] * g + b[mb] * f;
                if constexpr (Interp)
                {
                    const float m = modMix.current;
                    b[mt] = mod * m + (1.0f - m) * b[mt];
                }
                else
                    b[mt] = mod;
            };

#if CALDRINE_SSE2
            if constexpr (!Interp)
            {
                // Ring 2's head reads the end of ring 1, which ring 1 writes this
                // frame from cells no earlier step of the frame touches: computed
                // ahead here (the same value ring 1 stores below), both crossings
                // run together and both rings then start from their heads.
                const float y1 = b[off[kR1 + 9]] - bo * b[off[kR1 + 6]];
                float s1, s2;
                RunLateShelvesPair<false>(lc, hc, lanes, G * b[off[kR2 + 10]], G * y1, &s1, &s2);
                // First crossing: the damped end of ring 2 and the right input head ring 1.
                b[off[kR1]] = s1 + inR[j + t];
                // Second crossing: the end of ring 1 and the left input head ring 2.
                b[off[kR2]] = s2 + inL[j + t];
                runRing(off + kR1, off[kR1ModA], off[kR1ModB], off[kR1Target], g1, f1);
                runRing(off + kR2, off[kR2ModA], off[kR2ModB], off[kR2Target], g2, f2);
            }
            else
#endif
            {
                // First crossing: the damped end of ring 2 and the right input head ring 1.
                {
                    const float xin = G * b[off[kR2 + 10]];
                    float s;
                    if constexpr (Interp)
                        s = RunShelves<false>(lowState1, highState1, xin);
                    else
                        s = RunLateShelves<false>(lc, hc, ls1, hs1, xin);
                    b[off[kR1]] = s + inR[j + t];
                }
                runRing(off + kR1, off[kR1ModA], off[kR1ModB], off[kR1Target], g1, f1);
                {
                    // Second crossing: the end of ring 1 (just written) and the left input head ring 2.
                    const float xin = G * b[off[kR1 + 9]];
                    float s;
                    if constexpr (Interp)
                        s = RunShelves<false>(lowState2, highState2, xin);
                    else
                        s = RunLateShelves<false>(lc, hc, ls2, hs2, xin);
                    b[off[kR2]] = s + inL[j + t];
                }
                runRing(off + kR2, off[kR2ModA], off[kR2ModB], off[kR2Target], g2, f2);
            }

            float r = 0.0f;
            r += t0 * b[off[kTapR + 0]];
            r += t1 * b[off[kTapR + 1]];
            r += t2 * b[off[kTapR + 2]];
            r += t3 * b[off[kTapR + 3]];
            r += t4 * b[off[kTapR + 4]];
            float l = 0.0f;
            l += t0 * b[off[kTapL + 0]];
            l += t1 * b[off[kTapL + 1]];
            l += t2 * b[off[kTapL + 2]];
            l += t3 * b[off[kTapL + 3]];
            l += t4 * b[off[kTapL + 4]];
            if constexpr (Interp)
            {
                // During a resize the old tap positions fade out under the new ones.
                for (int k = 0; k < 5; ++k)
                    r += oldTapGain[k].current * b[off[kOldTapR + k]];
                for (int k = 0; k < 5; ++k)
                    l += oldTapGain[k].current * b[off[kOldTapL + k]];
            }
            outR[j + t] = r;
            outL[j + t] = l;

            if constexpr (Interp)
                StepShelves();
        }
        j += run;
        w -= (int32_t) run;
        if (w < 0)
            w += N;
    }
    writeIndex = w;
    if constexpr (!Interp)
    {
#if CALDRINE_SSE2
        lanes.Store(ls1, ls2, hs1, hs2);
#endif
        KeepShelfStates(states);
    }
}

template <int32_t N>
void CdHall<N>::ProcessInterp(float** in, float** out, unsigned n)
{
    Render<true>(in, out, n);
}

template <int32_t N>
void CdHall<N>::ProcessSteady(float** in, float** out, unsigned n)
{
    Render<false>(in, out, n);
}

// ---- change callbacks

template <int32_t N>
void CdHall<N>::OnSize(FxParam* p, Fx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    // Hand-over to our own "scale" record: Fx::Run applies it later in this same
    // pass (it is registered after "size"), with its range and its resize.
    fx->pScale.SetPending(fx->GetSizeScale(p->value));
}

template <int32_t N>
void CdHall<N>::OnScale(FxParam*, Fx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    fx->PostMsg(CrossfadeTaps);
    fx->PostMsg(MoveRings);
    fx->PostMsg(RestoreRings);
    if (!fx->constructing)
        OnDecay(&fx->decay, fx);
}

template <int32_t N>
void CdHall<N>::OnFeedbackGain(FxParam* p, Fx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    // Never below 0.01: the hall's loop stays closed.
    fx->SetTarget(&fx->loopGain, p->value < 0.01f ? 0.01f : p->value);
    fx->StartInterp();
}

template <int32_t N>
void CdHall<N>::OnLfoRate(FxParam* p, Fx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    fx->osc1.SetRate(p->value);
    fx->osc2.SetRate(p->value);
}

template <int32_t N>
void CdHall<N>::OnDecay(FxParam*, Fx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    float gain = fx->DecayToLoopGain(fx->decay.value, fx->pScale.value);
    if (fx->pFeedbackGain.min > gain)
        gain = fx->pFeedbackGain.min;
    else if (fx->pFeedbackGain.max < gain)
        gain = fx->pFeedbackGain.max;
    if (gain != fx->pFeedbackGain.value)
    {
        fx->pFeedbackGain.value = gain;
        OnFeedbackGain(&fx->pFeedbackGain, fx);
    }
    fx->UpdateDamping();
}

template <int32_t N>
void CdHall<N>::OnDiffusion(FxParam* p, Fx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    const double x = p->value;
    const float inner = (float) (0.375 * (0.5 + x));
    const float outer = (float) (0.6 * (0.75 + 0.5 * x));
    fx->SetTarget(&fx->k1, inner);
    fx->SetTarget(&fx->k2, (float) (0.3125 * (0.5 + x)));
    fx->SetTarget(&fx->n1o, outer);
    fx->SetTarget(&fx->n1i, inner);
    fx->SetTarget(&fx->n2o, outer);
    fx->SetTarget(&fx->n2m, inner);
    fx->SetTarget(&fx->n2i, inner);
    fx->StartInterp();
}

// ---- the size change: the output crossfades from the old tap positions to the
// new ones while the rings turn into plain delays without feedback; then the
// rings move at once and their allpasses, loop and modulation come back.

template <int32_t N>
void CdHall<N>::CrossfadeTaps(InterpFx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    memcpy(fx->oldTapRight, fx->tapRight, sizeof(fx->oldTapRight));
    memcpy(fx->oldTapLeft, fx->tapLeft, sizeof(fx->oldTapLeft));
    for (int k = 0; k < 5; ++k)
    {
        fx->oldTapGain[k].target = fx->tapGain[k].current;
        fx->oldTapGain[k].current = fx->tapGain[k].current;
        fx->SetTarget(&fx->oldTapGain[k], 0.0f);
    }

    float* s = fx->saved;
    s[0] = fx->tapGain[3].target;
    s[1] = fx->n2o.target;
    s[2] = fx->n2m.target;
    s[3] = fx->n2i.target;
    s[4] = fx->loopGain.target;
    fx->SetTarget(&fx->n2o, 0.0f);
    fx->SetTarget(&fx->n2m, 0.0f);
    fx->SetTarget(&fx->n2i, 0.0f);
    fx->SetTarget(&fx->loopGain, 0.0f);
    fx->SetTarget(&fx->modMix, 0.0f);

    s[5] = fx->tapGain[2].target;
    s[6] = fx->tapGain[4].target;
    s[7] = fx->n1o.target;
    s[8] = fx->n1i.target;
    fx->SetTarget(&fx->n1o, 0.0f);
    fx->SetTarget(&fx->n1i, 0.0f);

    s[9] = fx->tapGain[0].target;
    s[10] = fx->k1.target;
    s[11] = fx->k2.target;
    s[12] = fx->tapGain[1].target;
    fx->SetTarget(&fx->k1, 0.0f);
    fx->SetTarget(&fx->k2, 0.0f);

    // New taps rise from silence to their gains (T3, T2, T4, T0, T1).
    const int order[5] = { 3, 2, 4, 0, 1 };
    const float gains[5] = { s[0], s[5], s[6], s[9], s[12] };
    for (int k = 0; k < 5; ++k)
    {
        InterpValue& t = fx->tapGain[order[k]];
        t.target = 0.0f;
        t.current = 0.0f;
        fx->SetTarget(&t, gains[k]);
    }

    CdHallLayout layout;
    ComputeHallLayout(fx->sampleRate, fx->pScale.value, &layout);
    memcpy(fx->tapRight, layout.tapRight, sizeof(fx->tapRight));
    memcpy(fx->tapLeft, layout.tapLeft, sizeof(fx->tapLeft));
    fx->StartInterp();
}

template <int32_t N>
void CdHall<N>::MoveRings(InterpFx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    CdHallLayout layout;
    ComputeHallLayout(fx->sampleRate, fx->pScale.value, &layout);
    memcpy(fx->ring1, layout.ring1, sizeof(fx->ring1));
    memcpy(fx->ring2, layout.ring2, sizeof(fx->ring2));
}

template <int32_t N>
void CdHall<N>::RestoreRings(InterpFx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    const float* s = fx->saved;
    fx->SetTarget(&fx->n2o, s[1]);
    fx->SetTarget(&fx->n2m, s[2]);
    fx->SetTarget(&fx->n2i, s[3]);
    fx->SetTarget(&fx->loopGain, s[4]);
    fx->SetTarget(&fx->n1o, s[7]);
    fx->SetTarget(&fx->n1i, s[8]);
    fx->SetTarget(&fx->k1, s[10]);
    fx->SetTarget(&fx->k2, s[11]);
    fx->SetTarget(&fx->modMix, 1.0f);
    fx->StartInterp();
}

template class CdHall<65536>;
template class CdHall<262144>;
