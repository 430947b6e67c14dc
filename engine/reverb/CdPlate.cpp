#include "reverb/CdPlate.h"

#include <cstddef>
#include <cstring>

#include "reverb/LateShelves.h"

namespace
{
// (decay s at nominal size, gain of one pass through a half's feedback path)
// clang-format off
const BreakpointPair kPlateDecayPairs[] = {
    { 1.07f, 0.0f }, { 1.57f, 0.2f }, { 2.11f, 0.3f }, { 2.79f, 0.4f }, { 3.6f, 0.5f },  { 4.75f, 0.6f },
    { 6.52f, 0.7f }, { 9.0f, 0.8f },  { 11.0f, 0.85f }, { 17.0f, 0.9f }, { 22.0f, 0.92f }, { 34.0f, 0.952f },
};
// clang-format on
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
// clang-format off
constexpr PlateTap kTapsLeft[7] = {
    { 1763.0f, 2, 1.0f, true },   { 5776.0f, 2, 1.0f, true },   { 10453.0f, 2, -1.0f, false },
    { 14511.0f, 2, 1.0f, false }, { 3969.0f, 1, -1.0f, true },  { 7895.0f, 1, -1.0f, false },
    { 11864.0f, 1, -1.0f, false },
};
// clang-format on
// clang-format off
constexpr PlateTap kTapsRight[7] = {
    { 1543.0f, 1, 1.0f, true },   { 6394.0f, 1, 1.0f, true },   { 9438.0f, 1, -1.0f, false },
    { 14246.0f, 1, 1.0f, false }, { 4497.0f, 2, -1.0f, true },  { 8114.0f, 2, -1.0f, false },
    { 11733.0f, 2, -1.0f, false },
};
// clang-format on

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
    : Core(rate, "CdPlate", 8, kPlateDecayPairs, kPlateDecayPairCount, sharedBuffer)
{
    CdPlateLayout layout;
    ComputePlateLayout(rate, 1.0f, &layout);
    rateRatio = layout.rateRatio;
    firstBase = layout.firstBase;
    secondBase = layout.secondBase;
    osc.table = kLateSineTable;
    excursion = layout.excursion;
    memcpy(input, layout.input, sizeof(input));
    memcpy(half1, layout.half1, sizeof(half1));
    memcpy(half2, layout.half2, sizeof(half2));
    memcpy(tapLeft, layout.tapLeft, sizeof(tapLeft));
    memcpy(tapRight, layout.tapRight, sizeof(tapRight));
    UpdateTapRoom();

    this->SetInterpTime(kPlateInterpSeconds);
    this->fixedBlock = true;
    const unsigned block = (unsigned) (rate * kControlBlockSeconds);
    this->blockSize = block > 0 ? block : 1;

    pScale.Init(this, "scale", 0.5f, 1.5f, 1.0f, OnScale, true);
    this->size.Init(this, "size", 0.5f, 1.5f, 1.0f, OnSize, true);
    pFeedbackGain.Init(this, "feedbackGain", 0.0f, 0.999f, 0.7f, OnFeedbackGain, true);
    this->decay.Init(this, "decay", 0.5f, 30.0f, 2.5f, OnDecay, true);
    pLfoRate.Init(this, "lfoRate", 0.0f, 1.0f, 1.0f, OnLfoRate, true);
    this->RegisterDampingParams();
    this->diffusion.Init(this, "diffusion", 0.0f, 1.0f, 0.5f, OnDiffusion, true);

    this->Reset();
    this->constructing = false;
}

template <int32_t N>
void CdPlate<N>::BlockUpdate()
{
    osc.Advance(excursion);
}

// Cells a frame touches, in the order of the positions handed to RunFrames.
namespace
{
enum PlateCell : int
{
    kIn0,
    kIn1,
    kIn2,
    kIn3,
    kFirstHalf,  // the first half's cells, in the order of kHead .. kModB below
    kSecondHalf = kFirstHalf + 8,
    kTapL = kSecondHalf + 8,
    kTapR = kTapL + 7,
    kPlateCells = kTapR + 7
};

// One half's cells, from its first: its head, the modulated allpass's end, the
// modulation target, the plain allpass's start and end, the half's end, and the
// two modulation reads.
constexpr int kHead = 0;
constexpr int kModEnd = 1;
constexpr int kModTarget = 2;
constexpr int kApStart = 3;
constexpr int kApEnd = 4;
constexpr int kEnd = 5;
constexpr int kModA = 6;
constexpr int kModB = 7;

// The mono tank input: the mean of both channels.
CALDRINE_FRAME_STEP void WritePlateInput(float* b, const ptrdiff_t* o, float left, float right)
{
    b[o[kIn0]] = (float) ((double) (left + right) * 0.5);
}

// Four input allpasses in series; the last output heads both halves.
template <class Gains>
CALDRINE_FRAME_STEP void RunPlateInputDiffusers(float* b, const ptrdiff_t* o, const Gains& k)
{
    float x = b[o[kIn0]];
    float y = b[o[kIn1]] + k.k1 * x;
    b[o[kIn0]] = x - k.k1 * y;
    x = y;
    y = b[o[kIn2]] + k.k1 * x;
    b[o[kIn1]] = x - k.k1 * y;
    x = y;
    y = b[o[kIn3]] + k.k2 * x;
    b[o[kIn2]] = x - k.k2 * y;
    x = y;
    y = b[o[kFirstHalf + kHead]] + k.k2 * x;
    b[o[kIn3]] = x - k.k2 * y;
    b[o[kFirstHalf + kHead]] = y;
    b[o[kSecondHalf + kHead]] = y;
}

// One half of the tank after its crossing: the modulated allpass, the
// modulation of its line, then the plain allpass. h: the half's cells.
template <bool Interp, class Gains>
CALDRINE_FRAME_STEP void RunPlateHalf(float* b, const ptrdiff_t* h, float g, float f, const Gains& k, float mix)
{
    float x = b[h[kHead]];
    float y = b[h[kModEnd]] - k.k3 * x;
    b[h[kHead]] = x + k.k3 * y;
    b[h[kModEnd]] = y;
    WriteModulated<Interp>(b, h[kModA], h[kModB], h[kModTarget], g, f, mix);
    x = b[h[kApStart]];
    y = b[h[kApEnd]] + k.k4 * x;
    b[h[kApStart]] = x - k.k4 * y;
    b[h[kApEnd]] = y;
}

// A tap's weight: its group's gain with its sign.
CALDRINE_FRAME_STEP float PlateTapWeight(const PlateTap& tap, float A, float B)
{
    const float gain = tap.groupA ? A : B;
    return tap.sign < 0.0f ? -gain : gain;
}

// One output: its seven taps o in the table's order.
template <class Gains>
CALDRINE_FRAME_STEP float PlateTapSum(const PlateTap (&taps)[7], const float* b, const ptrdiff_t* o, const Gains& k)
{
    float s = 0.0f;
#pragma GCC unroll 7
    for (int t = 0; t < 7; ++t)
        s += PlateTapWeight(taps[t], k.A, k.B) * b[o[t]];
    return s;
}
}  // namespace

// Positions relative to the write index; the oscillator moves only between
// control blocks, so its reads stay put for a whole call.
template <int32_t N>
void CdPlate<N>::CellPositions(int32_t* pos) const
{
    pos[kIn0] = 0;
    pos[kIn1] = input[1];
    pos[kIn2] = input[2];
    pos[kIn3] = input[3];
    const int32_t* halves[2] = { half1, half2 };
    for (int h = 0; h < 2; ++h)
    {
        int32_t* p = pos + (h == 0 ? kFirstHalf : kSecondHalf);
        for (int c = kHead; c <= kEnd; ++c)
            p[c] = halves[h][c];
        p[kModA] = halves[h][0] + osc.delay;
        p[kModB] = halves[h][0] + osc.delayPlusOne;
    }
    for (int k = 0; k < 7; ++k)
    {
        pos[kTapL + k] = tapLeft[k];
        pos[kTapR + k] = tapRight[k];
    }
}

// The cells a steady frame writes: the input allpasses' and per half its head,
// the modulated allpass's end, the modulation target and the plain allpass.
template <int32_t N>
void CdPlate<N>::UpdateTapRoom()
{
    int32_t written[14];
    for (int k = 0; k < 4; ++k)
        written[k] = input[k];
    for (int k = 0; k < 5; ++k)
    {
        written[4 + k] = half1[k];
        written[9 + k] = half2[k];
    }
    tapRoom = Core::TapRoom(written, 14, tapRight, 7, Core::TapRoom(written, 14, tapLeft, 7, N));
}

template <int32_t N>
template <bool Interp>
CALDRINE_FRAME_STEP void CdPlate<N>::RenderFrames(float** in, float** out, unsigned n)
{
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];

    int32_t pos[kPlateCells];
    CellPositions(pos);
    const float f = osc.frac, g = osc.oneMinusFrac;
    FrameGains k = CurrentGains();
    typename Core::SteadyShelves shelves = this->BeginSteadyShelves();

    const auto frame = [&](float* b, const ptrdiff_t* o, unsigned i) CALDRINE_FRAME_LAMBDA {
        if constexpr (Interp)
        {
            this->StepValues();
            k = CurrentGains();
        }
        const float mix = Interp ? modMix.current : 1.0f;

        WritePlateInput(b, o, inL[i], inR[i]);
        RunPlateInputDiffusers(b, o, k);

        // Steady: both crossings at once. The second reads the end of the
        // first half, which no step of the frame before it writes, so its
        // input is already there.
#if CALDRINE_SSE2
        float cross2 = 0.0f;
        if constexpr (!Interp)
        {
            float s1;
            this->template DampBoth<true>(shelves, k.G * b[o[kSecondHalf + kEnd]], k.G * b[o[kFirstHalf + kEnd]], &s1,
                                          &cross2);
            b[o[kFirstHalf + kHead]] += s1;
        }
        else
#endif
            // First crossing: the end of the second half, damped, into the first.
            b[o[kFirstHalf + kHead]] += this->template Damp<Interp, true, 1>(shelves, k.G * b[o[kSecondHalf + kEnd]]);
        RunPlateHalf<Interp>(b, o + kFirstHalf, g, f, k, mix);

#if CALDRINE_SSE2
        if constexpr (!Interp)
            b[o[kSecondHalf + kHead]] += cross2;
        else
#endif
            // Second crossing: the end of the first half into the second.
            b[o[kSecondHalf + kHead]] += this->template Damp<Interp, true, 2>(shelves, k.G * b[o[kFirstHalf + kEnd]]);
        RunPlateHalf<Interp>(b, o + kSecondHalf, g, f, k, mix);

        if constexpr (Interp)
        {
            outL[i] = PlateTapSum(kTapsLeft, b, o + kTapL, k);
            outR[i] = PlateTapSum(kTapsRight, b, o + kTapR, k);
            this->StepShelves();
        }
    };
    if constexpr (Interp)
        this->template RunFrames<kPlateCells>(pos, kPlateCells, n, frame);
    else
    {
        // Steady gains: the taps of a whole run at once, after it.
        float wl[7], wr[7];
        for (int t = 0; t < 7; ++t)
        {
            wl[t] = PlateTapWeight(kTapsLeft[t], k.A, k.B);
            wr[t] = PlateTapWeight(kTapsRight[t], k.A, k.B);
        }
        const auto taps = [&](const float* base, const ptrdiff_t* o, unsigned j, unsigned run) CALDRINE_FRAME_LAMBDA {
            RunTapSums<7>(base, o + kTapL, wl, outL + j, run);
            RunTapSums<7>(base, o + kTapR, wr, outR + j, run);
        };
        this->template RunFrames<kPlateCells>(pos, kPlateCells, n, (unsigned) tapRoom, frame, taps);
        this->KeepSteadyShelves(shelves);
    }
}

template <int32_t N>
template <bool Interp>
void CdPlate<N>::Render(float** in, float** out, unsigned n)
{
#if CALDRINE_AVX_COPIES
    if constexpr (!Interp)
    {
        if (AvxCopiesUsable())
        {
            RenderSteadyAvx(in, out, n);
            return;
        }
    }
#endif
    RenderFrames<Interp>(in, out, n);
}

#if CALDRINE_AVX_COPIES
template <int32_t N>
void CdPlate<N>::RenderSteadyAvx(float** in, float** out, unsigned n)
{
    RenderFrames<false>(in, out, n);
}
#endif

// ---- change callbacks

template <int32_t N>
void CdPlate<N>::SetLoopGainFromDecay()
{
    // The plate's own gain range (0 .. 0.999) limits the lookup, so a short decay
    // opens the loop completely.
    float gain = BreakpointTable::Lookup(&this->decayTable, this->decay.value / pScale.value);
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
    fx->saved.tapGain = fx->tapGainA.target;
    fx->saved.decayDiff = fx->decayDiff1.target;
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
    fx->UpdateTapRoom();
}

template <int32_t N>
void CdPlate<N>::RestoreA(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->SetTarget(&fx->tapGainA, fx->saved.tapGain);
    fx->SetTarget(&fx->decayDiff1, fx->saved.decayDiff);
    fx->SetTarget(&fx->modMix, 1.0f);
    fx->StartInterp();
}

template <int32_t N>
void CdPlate<N>::FadeB(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->saved.tapGain = fx->tapGainB.target;
    fx->saved.decayDiff = fx->decayDiff2.target;
    fx->saved.loopGain = fx->loopGain.target;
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
    fx->UpdateTapRoom();
}

template <int32_t N>
void CdPlate<N>::RestoreB(InterpFx* owner)
{
    CdPlate* fx = static_cast<CdPlate*>(owner);
    fx->SetTarget(&fx->tapGainB, fx->saved.tapGain);
    fx->SetTarget(&fx->decayDiff2, fx->saved.decayDiff);
    fx->SetTarget(&fx->loopGain, fx->saved.loopGain);
    fx->StartInterp();
}

template class CdPlate<65536>;
template class CdPlate<262144>;
// The skeleton's entry points are compiled wherever a core is made, so both forms
// of Render are kept here for them even where this file inlines its own calls.
template void CdPlate<65536>::Render<false>(float**, float**, unsigned);
template void CdPlate<65536>::Render<true>(float**, float**, unsigned);
template void CdPlate<262144>::Render<false>(float**, float**, unsigned);
template void CdPlate<262144>::Render<true>(float**, float**, unsigned);
