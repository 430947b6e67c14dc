#include "reverb/CdPlate.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "reverb/LateShelves.h"
#include "framework/ZtLog.h"


namespace
{
// (decay s at nominal size, gain of one pass through a half's feedback path)
const BreakpointPair kPlateDecayPairs[] = {
    { 1.07f, 0.0f }, { 1.57f, 0.2f }, { 2.11f, 0.3f }, { 2.79f, 0.4f }, { 3.6f, 0.5f },  { 4.75f, 0.6f },
    { 6.52f, 0.7f }, { 9.0f, 0.8f },  { 11.0f, 0.85f }, { 17.0f, 0.9f }, { 22.0f, 0.92f }, { 34.0f, 0.952f },
};
constexpr int32_t kPlateDecayPairCount = (int32_t) (sizeof(kPlateDecayPairs) / sizeof(kPlateDecayPairs[0]));

constexpr float kPlateInterpSeconds = 0.004f;
constexpr float kControlBlockSeconds = 0.002857143f;  // 1 / 350: the oscillators' control rate

// Delay lengths of the tank at 44100 Hz and scale 1, frames.
constexpr float kHalf1[] = { 1020.0f, 7618.0f, 10285.0f, 15797.0f };
constexpr float kHalf2[] = { 1369.0f, 7618.0f, 11554.0f, 16241.0f };

// Output taps: offset at 44100 Hz, half (1 or 2), sign, group (A or B).
struct PlateTap
{
    float offset;
    int half;
    float sign;
    bool groupA;
};
constexpr PlateTap kTapsLeft[7] = {
    { 1763.0f, 2, 1.0f, true },   { 5776.0f, 2, 1.0f, true },   { 10453.0f, 2, -1.0f, false },
    { 14511.0f, 2, 1.0f, false }, { 3969.0f, 1, -1.0f, true },  { 7895.0f, 1, -1.0f, false },
    { 11864.0f, 1, -1.0f, false },
};
constexpr PlateTap kTapsRight[7] = {
    { 1543.0f, 1, 1.0f, true },   { 6394.0f, 1, 1.0f, true },   { 9438.0f, 1, -1.0f, false },
    { 14246.0f, 1, 1.0f, false }, { 4497.0f, 2, -1.0f, true },  { 8114.0f, 2, -1.0f, false },
    { 11733.0f, 2, -1.0f, false },
};

inline int32_t Trunc(float n, float scaledRatio) { return (int32_t) (n * scaledRatio); }
}  // namespace

void ComputePlateLayout(float sampleRate, float scale, CdPlateLayout* out)
{
    const float c = sampleRate / 44100.0f;
    const int32_t b1 = 1 + (int32_t) (1340.0f * c);
    int32_t b2 = b1 + 1 + (int32_t) (23695.5 * (double) c);
    // The first half at the largest scale, computed exactly as the tank computes
    // it: in single precision its end can round up onto b2, and then the input
    // written at b2 would overwrite what the first half hands to the second.
    const int32_t longestFirstEnd = b1 + Trunc(kHalf1[3], kPlateMaxScale * c);
    if (longestFirstEnd >= b2)
        b2 = longestFirstEnd + 1;

    const int32_t e = (int32_t) (24.0f * c);
    const float sc = scale * c;
    out->rateRatio = c;
    out->firstBase = b1;
    out->secondBase = b2;
    out->excursion = e;
    out->input[0] = 0;
    out->input[1] = (int32_t) (210.0f * c);
    out->input[2] = (int32_t) (369.0f * c);
    out->input[3] = (int32_t) (930.0f * c);

    int32_t* halves[2] = { out->half1, out->half2 };
    const float* lengths[2] = { kHalf1, kHalf2 };
    const int32_t bases[2] = { b1, b2 };
    for (int h = 0; h < 2; ++h)
    {
        halves[h][0] = bases[h];
        halves[h][1] = bases[h] + Trunc(lengths[h][0], sc);
        halves[h][2] = bases[h] + e + 1;
        halves[h][3] = bases[h] + Trunc(lengths[h][1], sc);
        halves[h][4] = bases[h] + Trunc(lengths[h][2], sc);
        halves[h][5] = bases[h] + Trunc(lengths[h][3], sc);
    }
    for (int k = 0; k < 7; ++k)
    {
        out->tapLeft[k] = bases[kTapsLeft[k].half - 1] + Trunc(kTapsLeft[k].offset, sc);
        out->tapRight[k] = bases[kTapsRight[k].half - 1] + Trunc(kTapsRight[k].offset, sc);
    }
}

template <int32_t N>
CdPlate<N>::CdPlate(float rate, float* sharedBuffer)
    : CdLateClassFx(rate, "CdPlate", 8, kPlateDecayPairs, kPlateDecayPairCount)
{
    CdPlateLayout layout;
    ComputePlateLayout(rate, 1.0f, &layout);
    rateRatio = layout.rateRatio;
    firstBase = layout.firstBase;
    secondBase = layout.secondBase;
    buffer = sharedBuffer;
    if (buffer == nullptr)
    {
        buffer = static_cast<float*>(calloc((size_t) N, sizeof(float)));
        ownsBuffer = buffer != nullptr;
        // Without its tank the core stays silent rather than touching memory it
        // does not have.
        if (buffer == nullptr && LogLevel >= kLogError)
            LogError("CdPlate", "cannot allocate the delay buffer (%d floats)", (int) N);
    }
    osc.table = kLateSineTable;
    excursion = layout.excursion;
    memcpy(input, layout.input, sizeof(input));
    memcpy(half1, layout.half1, sizeof(half1));
    memcpy(half2, layout.half2, sizeof(half2));
    memcpy(tapLeft, layout.tapLeft, sizeof(tapLeft));
    memcpy(tapRight, layout.tapRight, sizeof(tapRight));

    SetInterpTime(kPlateInterpSeconds);
    fixedBlock = true;
    const unsigned block = (unsigned) (rate * kControlBlockSeconds);
    blockSize = block > 0 ? block : 1;

    pScale.Init(this, "scale", 0.5f, 1.5f, 1.0f, OnScale, true);
    size.Init(this, "size", 0.5f, 1.5f, 1.0f, OnSize, true);
    pFeedbackGain.Init(this, "feedbackGain", 0.0f, 0.999f, 0.7f, OnFeedbackGain, true);
    decay.Init(this, "decay", 0.5f, 30.0f, 2.5f, OnDecay, true);
    pLfoRate.Init(this, "lfoRate", 0.0f, 1.0f, 1.0f, OnLfoRate, true);
    RegisterDampingParams();
    diffusion.Init(this, "diffusion", 0.0f, 1.0f, 0.5f, OnDiffusion, true);

    Reset();
    constructing = false;
}

template <int32_t N>
CdPlate<N>::~CdPlate()
{
    if (ownsBuffer)
        free(buffer);
}

template <int32_t N>
void CdPlate<N>::BlockUpdate()
{
    osc.Advance(excursion);
}

template <int32_t N>
void CdPlate<N>::Clear()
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
enum PlateCell : int
{
    kIn0,
    kIn1,
    kIn2,
    kIn3,
    kB1,
    kM1,
    kMt1,
    kA1s,
    kA1e,
    kE1,
    kMod1A,
    kMod1B,
    kB2,
    kM2,
    kMt2,
    kA2s,
    kA2e,
    kE2,
    kMod2A,
    kMod2B,
    kTapL,
    kTapR = kTapL + 7,
    kPlateCells = kTapR + 7
};

}  // namespace

template <int32_t N>
template <bool Interp>
void CdPlate<N>::Render(float** in, float** out, unsigned n)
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
    // Positions relative to the write index; the oscillator moves only between
    // control blocks, so its reads stay put for the whole call.
    const int32_t d = osc.delay, d1 = osc.delayPlusOne;
    const float f = osc.frac, g = osc.oneMinusFrac;
    int32_t pos[kPlateCells];
    pos[kIn0] = 0;
    pos[kIn1] = input[1];
    pos[kIn2] = input[2];
    pos[kIn3] = input[3];
    pos[kB1] = half1[0];
    pos[kM1] = half1[1];
    pos[kMt1] = half1[2];
    pos[kA1s] = half1[3];
    pos[kA1e] = half1[4];
    pos[kE1] = half1[5];
    pos[kMod1A] = half1[0] + d;
    pos[kMod1B] = half1[0] + d1;
    pos[kB2] = half2[0];
    pos[kM2] = half2[1];
    pos[kMt2] = half2[2];
    pos[kA2s] = half2[3];
    pos[kA2e] = half2[4];
    pos[kE2] = half2[5];
    pos[kMod2A] = half2[0] + d;
    pos[kMod2B] = half2[0] + d1;
    for (int k = 0; k < 7; ++k)
    {
        pos[kTapL + k] = tapLeft[k];
        pos[kTapR + k] = tapRight[k];
    }

    // Steady: coefficients, gains and the shelves held locally (the buffer's
    // float stores would otherwise force them to be reloaded every frame).
    float k1 = inputDiff1.current, k2 = inputDiff2.current;
    float k3 = decayDiff1.current, k4 = decayDiff2.current;
    float G = loopGain.current;
    float A = tapGainA.current, B = tapGainB.current;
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
        ptrdiff_t o[kPlateCells];
        const unsigned run = LateRingRun<kMask>(w, pos, kPlateCells, o, n - j);
        float* const base = buffer + w;
        for (unsigned t = 0; t < run; ++t)
        {
            float* const b = base - t;
            if constexpr (Interp)
            {
                StepValues();
                k1 = inputDiff1.current;
                k2 = inputDiff2.current;
                k3 = decayDiff1.current;
                k4 = decayDiff2.current;
                G = loopGain.current;
                A = tapGainA.current;
                B = tapGainB.current;
            }

            // Mono tank input: the mean of both channels.
            b[o[kIn0]] = (float) ((double) (inL[j + t] + inR[j + t]) * 0.5);

            // Four input allpasses in series; the last output heads both halves.
            float x = b[o[kIn0]];
            float y = b[o[kIn1]] + k1 * x;
            b[o[kIn0]] = x - k1 * y;
            x = y;
            y = b[o[kIn2]] + k1 * x;
            b[o[kIn1]] = x - k1 * y;
            x = y;
            y = b[o[kIn3]] + k2 * x;
            b[o[kIn2]] = x - k2 * y;
            x = y;
            y = b[o[kB1]] + k2 * x;
            b[o[kIn3]] = x - k2 * y;
            b[o[kB1]] = y;
            b[o[kB2]] = y;

            // Steady: both crossings at once. The second reads the end of the
            // first half, which no step of the frame before it writes, so its
            // input is already there.
#if CALDRINE_SSE2
            float cross2 = 0.0f;
            if constexpr (!Interp)
            {
                float s1;
                RunLateShelvesPair<true>(lc, hc, lanes, G * b[o[kE2]], G * b[o[kE1]], &s1, &cross2);
                b[o[kB1]] += s1;
            }
            else
#endif
            // First crossing: the end of the second half, damped, into the first.
            {
                const float xin = G * b[o[kE2]];
                float s;
                if constexpr (Interp)
                    s = RunShelves<true>(lowState1, highState1, xin);
                else
                    s = RunLateShelves<true>(lc, hc, ls1, hs1, xin);
                b[o[kB1]] += s;
            }

            x = b[o[kB1]];
            y = b[o[kM1]] - k3 * x;
            b[o[kB1]] = x + k3 * y;
            b[o[kM1]] = y;
            if constexpr (Interp)
            {
                const float mix = modMix.current;
                b[o[kMt1]] = (b[o[kMod1A]] * g + b[o[kMod1B]] * f) * mix + (1.0f - mix) * b[o[kMt1]];
            }
            else
                b[o[kMt1]] = b[o[kMod1A]] * g + b[o[kMod1B]] * f;
            x = b[o[kA1s]];
            y = b[o[kA1e]] + k4 * x;
            b[o[kA1s]] = x - k4 * y;
            b[o[kA1e]] = y;

#if CALDRINE_SSE2
            if constexpr (!Interp)
                b[o[kB2]] += cross2;
            else
#endif
            // Second crossing: the end of the first half into the second.
            {
                const float xin = G * b[o[kE1]];
                float s;
                if constexpr (Interp)
                    s = RunShelves<true>(lowState2, highState2, xin);
                else
                    s = RunLateShelves<true>(lc, hc, ls2, hs2, xin);
                b[o[kB2]] += s;
            }

            x = b[o[kB2]];
            y = b[o[kM2]] - k3 * x;
            b[o[kB2]] = x + k3 * y;
            b[o[kM2]] = y;
            if constexpr (Interp)
            {
                const float mix = modMix.current;
                b[o[kMt2]] = (b[o[kMod2A]] * g + b[o[kMod2B]] * f) * mix + (1.0f - mix) * b[o[kMt2]];
            }
            else
                b[o[kMt2]] = b[o[kMod2A]] * g + b[o[kMod2B]] * f;
            x = b[o[kA2s]];
            y = b[o[kA2e]] + k4 * x;
            b[o[kA2s]] = x - k4 * y;
            b[o[kA2e]] = y;

            const ptrdiff_t* tl = o + kTapL;
            const ptrdiff_t* tr = o + kTapR;
            float l = 0.0f;
            l += A * b[tl[0]];
            l += A * b[tl[1]];
            l += -B * b[tl[2]];
            l += B * b[tl[3]];
            l += -A * b[tl[4]];
            l += -B * b[tl[5]];
            l += -B * b[tl[6]];
            float r = 0.0f;
            r += A * b[tr[0]];
            r += A * b[tr[1]];
            r += -B * b[tr[2]];
            r += B * b[tr[3]];
            r += -A * b[tr[4]];
            r += -B * b[tr[5]];
            r += -B * b[tr[6]];
            outL[j + t] = l;
            outR[j + t] = r;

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
void CdPlate<N>::ProcessInterp(float** in, float** out, unsigned n)
{
    Render<true>(in, out, n);
}

template <int32_t N>
void CdPlate<N>::ProcessSteady(float** in, float** out, unsigned n)
{
    Render<false>(in, out, n);
}

// ---- change callbacks

template <int32_t N>
void CdPlate<N>::SetLoopGainFromDecay()
{
    // The plate's own gain range (0 .. 0.999) limits the lookup, so a short decay
    // opens the loop completely.
    float gain = BreakpointTable::Lookup(&decayTable, decay.value / pScale.value);
    if (pFeedbackGain.min > gain)
        gain = pFeedbackGain.min;
    else if (pFeedbackGain.max < gain)
        gain = pFeedbackGain.max;
    if (gain != pFeedbackGain.value)
    {
        pFeedbackGain.value = gain;
        OnFeedbackGain(&pFeedbackGain, this);
    }
}

template <int32_t N>
void CdPlate<N>::OnScale(FxParam* p, Fx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    const float v = p->value;
    // Growing moves the outer group B first so that the tank's far segments make
    // room before the near ones follow; shrinking the other way round.
    if (v > fx->prevScale)
    {
        fx->PostMsg(FadeB);
        fx->PostMsg(SetB);
        fx->PostMsg(RestoreB);
        fx->PostMsg(FadeA);
        fx->PostMsg(SetA);
        fx->PostMsg(RestoreA);
    }
    else
    {
        fx->PostMsg(FadeA);
        fx->PostMsg(SetA);
        fx->PostMsg(RestoreA);
        fx->PostMsg(FadeB);
        fx->PostMsg(SetB);
        fx->PostMsg(RestoreB);
    }
    if (!fx->constructing)
    {
        fx->SetLoopGainFromDecay();
        fx->UpdateDamping();
    }
    fx->prevScale = v;
}

template <int32_t N>
void CdPlate<N>::OnSize(FxParam* p, Fx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    float s = fx->GetSizeScale(p->value);
    if (fx->pScale.min > s)
        s = fx->pScale.min;
    else if (fx->pScale.max < s)
        s = fx->pScale.max;
    if (s != fx->pScale.value)
    {
        fx->pScale.value = s;
        OnScale(&fx->pScale, fx);
    }
}

template <int32_t N>
void CdPlate<N>::OnFeedbackGain(FxParam* p, Fx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->SetTarget(&fx->loopGain, p->value);
    fx->StartInterp();
}

template <int32_t N>
void CdPlate<N>::OnDecay(FxParam*, Fx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->SetLoopGainFromDecay();
    fx->UpdateDamping();
}

template <int32_t N>
void CdPlate<N>::OnLfoRate(FxParam* p, Fx* owner)
{
    static_cast<CdPlate*>(owner)->osc.SetRate(p->value);
}

template <int32_t N>
void CdPlate<N>::OnDiffusion(FxParam* p, Fx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    const double x = p->value;
    fx->SetTarget(&fx->inputDiff1, (float) (0.75 * (0.8 + 0.4 * x)));
    fx->SetTarget(&fx->inputDiff2, (float) (0.625 * (0.75 + 0.5 * x)));
    fx->SetTarget(&fx->decayDiff1, (float) (0.7 * (0.8 + 0.4 * x)));
    fx->SetTarget(&fx->decayDiff2, (float) (0.5 * (0.5 + x)));
    fx->StartInterp();
}

// ---- the size change: each group moves while its taps are silent and its
// allpasses are plain delays; group B also while the loop is open.

template <int32_t N>
void CdPlate<N>::FadeA(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->saved[0] = fx->tapGainA.target;
    fx->saved[1] = fx->decayDiff1.target;
    fx->SetTarget(&fx->tapGainA, 0.0f);
    fx->SetTarget(&fx->decayDiff1, 0.0f);
    fx->SetTarget(&fx->modMix, 0.0f);
    fx->StartInterp();
}

template <int32_t N>
void CdPlate<N>::SetA(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    CdPlateLayout layout;
    ComputePlateLayout(fx->sampleRate, fx->pScale.value, &layout);
    fx->half1[1] = layout.half1[1];
    fx->half1[2] = layout.half1[2];
    fx->half2[1] = layout.half2[1];
    fx->half2[2] = layout.half2[2];
    for (int k = 0; k < 7; ++k)
    {
        if (kTapsLeft[k].groupA)
            fx->tapLeft[k] = layout.tapLeft[k];
        if (kTapsRight[k].groupA)
            fx->tapRight[k] = layout.tapRight[k];
    }
}

template <int32_t N>
void CdPlate<N>::RestoreA(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->SetTarget(&fx->tapGainA, fx->saved[0]);
    fx->SetTarget(&fx->decayDiff1, fx->saved[1]);
    fx->SetTarget(&fx->modMix, 1.0f);
    fx->StartInterp();
}

template <int32_t N>
void CdPlate<N>::FadeB(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->saved[0] = fx->tapGainB.target;
    fx->saved[1] = fx->decayDiff2.target;
    fx->saved[2] = fx->loopGain.target;
    fx->SetTarget(&fx->tapGainB, 0.0f);
    fx->SetTarget(&fx->decayDiff2, 0.0f);
    fx->SetTarget(&fx->loopGain, 0.0f);
    fx->StartInterp();
}

template <int32_t N>
void CdPlate<N>::SetB(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    CdPlateLayout layout;
    ComputePlateLayout(fx->sampleRate, fx->pScale.value, &layout);
    for (int k = 3; k < 6; ++k)
    {
        fx->half1[k] = layout.half1[k];
        fx->half2[k] = layout.half2[k];
    }
    for (int k = 0; k < 7; ++k)
    {
        if (!kTapsLeft[k].groupA)
            fx->tapLeft[k] = layout.tapLeft[k];
        if (!kTapsRight[k].groupA)
            fx->tapRight[k] = layout.tapRight[k];
    }
}

template <int32_t N>
void CdPlate<N>::RestoreB(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->SetTarget(&fx->tapGainB, fx->saved[0]);
    fx->SetTarget(&fx->decayDiff2, fx->saved[1]);
    fx->SetTarget(&fx->loopGain, fx->saved[2]);
    fx->StartInterp();
}

template class CdPlate<65536>;
template class CdPlate<262144>;
