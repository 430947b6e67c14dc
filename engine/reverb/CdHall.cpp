#include "reverb/CdHall.h"

#include <cstddef>
#include <cstring>

#include "reverb/LateShelves.h"

const float kHallTapGains[5] = { 0.875f, -0.375f, 0.375f, 0.156f, -0.375f };

namespace
{
// (decay s at nominal size, gain of one pass through a ring's feedback path)
// clang-format off
const BreakpointPair kHallDecayPairs[] = {
    { 1.08f, 0.0f },  { 1.29f, 0.1f },  { 1.67f, 0.2f },  { 2.19f, 0.3f },  { 2.48f, 0.4f },  { 3.13f, 0.5f },
    { 4.29f, 0.6f },  { 5.91f, 0.7f },  { 7.0f, 0.8f },   { 13.0f, 0.85f }, { 21.0f, 0.9f },  { 25.0f, 0.92f },
    { 33.0f, 0.94f }, { 49.0f, 0.96f }, { 60.0f, 0.97f }, { 82.0f, 0.98f }, { 180.0f, 0.99f },
};
// clang-format on
constexpr int32_t kHallDecayPairCount = (int32_t) (sizeof(kHallDecayPairs) / sizeof(kHallDecayPairs[0]));

constexpr float kHallInterpSeconds = 0.02f;
constexpr float kControlBlockSeconds = 0.002857143f;  // 1 / 350: the oscillators' control rate
constexpr int32_t kModSourceOffset = 3;               // frames from the innermost line's head to the modulation source

// Segment boundaries at 44100 Hz and scale 1, frames after each ring's head:
// allpass 1 end, allpass 2 end, nested head, nested inner end, nested outer end,
// doubly nested head, innermost end, middle end, outer end (, ring end).
constexpr float kRing1[9] = { 245.0f, 642.0f, 1645.0f, 4157.0f, 4834.0f, 6289.0f, 8602.0f, 9464.0f, 11332.0f };
constexpr float kRing2[10] = {
    286.0f, 759.0f, 1650.0f, 4063.0f, 5051.0f, 6279.0f, 8309.0f, 9313.0f, 11105.0f, 12870.0f
};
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
    : Core(rate, N == 65536 ? "CdHall48" : "CdHall192", 19, kHallDecayPairs, kHallDecayPairCount, sharedBuffer)
{
    CdHallLayout layout;
    ComputeHallLayout(rate, 1.0f, &layout);
    rateRatio = layout.rateRatio;
    ring2Base = layout.ring2Base;
    osc1.table = kLateSineTable;
    osc2.table = kLateCosineTable;
    excursion = layout.excursion;
    memcpy(ring1, layout.ring1, sizeof(ring1));
    memcpy(ring2, layout.ring2, sizeof(ring2));
    memcpy(tapRight, layout.tapRight, sizeof(tapRight));
    memcpy(tapLeft, layout.tapLeft, sizeof(tapLeft));
    UpdateTapRoom();
    for (int k = 0; k < 5; ++k)
        tapGain[k] = { kHallTapGains[k], kHallTapGains[k], 0.0f };

    this->SetInterpTime(kHallInterpSeconds);
    this->fixedBlock = true;
    const unsigned block = (unsigned) (rate * kControlBlockSeconds);
    this->blockSize = block > 0 ? block : 1;

    this->size.Init(this, "size", 0.5f, 1.5f, 1.0f, OnSize, true);
    pScale.Init(this, "scale", 0.5f, 1.5f, 1.0f, OnScale, true);
    pFeedbackGain.Init(this, "feedbackGain", 0.0f, 0.999f, 0.7f, OnFeedbackGain, true);
    pLfoRate.Init(this, "lfoRate", 0.0f, 1.0f, 1.0f, OnLfoRate, true);
    this->decay.Init(this, "decay", 0.5f, 60.0f, 2.5f, OnDecay, true);
    this->diffusion.Init(this, "diffusion", 0.0f, 1.0f, 0.5f, OnDiffusion, true);
    this->RegisterDampingParams();

    this->Reset();
    this->constructing = false;
}

template <int32_t N>
void CdHall<N>::BlockUpdate()
{
    osc1.Advance(excursion);
    osc2.Advance(excursion);
}

// Cells a frame touches, in the order of the positions handed to RunFrames.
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

// One ring of a frame, from its head through its modulation. o: the ring's
// boundaries; ma, mb: the modulation reads (weights g, f); mt: their target.
template <bool Interp, class Gains>
CALDRINE_FRAME_STEP void RunHallRing(float* b, const ptrdiff_t* o, ptrdiff_t ma, ptrdiff_t mb, ptrdiff_t mt, float g,
                                     float f, const Gains& k, float mix)
{
    // Allpass 1, its output straight into allpass 2.
    float x = b[o[0]];
    const float y = b[o[1]] - k.c1 * x;
    b[o[0]] = x + k.c1 * y;
    const float y2 = b[o[2]] - k.c2 * y;
    b[o[1]] = y + k.c2 * y2;
    b[o[2]] = y2;

    // Nested allpass: the inner one sits in the first part of the outer's line.
    x = b[o[3]];
    const float yo = b[o[5]] - k.a1o * x;
    b[o[5]] = yo;
    const float v = k.a1o * yo + x;
    const float z = b[o[4]] - k.a1i * v;
    b[o[4]] = z;
    b[o[3]] = k.a1i * z + v;

    // Doubly nested allpass.
    x = b[o[6]];
    const float y1 = b[o[9]] - k.bo * x;
    b[o[9]] = y1;
    const float u1 = k.bo * y1 + x;
    const float ym = b[o[8]] - k.bm * u1;
    b[o[8]] = ym;
    const float u2 = k.bm * ym + u1;
    const float y3 = b[o[7]] - k.bi * u2;
    b[o[7]] = y3;
    b[o[6]] = k.bi * y3 + u2;

    // Modulation of the innermost line.
    WriteModulated<Interp>(b, ma, mb, mt, g, f, mix);
}

// One output: the five taps o, weighted T0..T4 in that order.
template <class Gains>
CALDRINE_FRAME_STEP float HallTapSum(const float* b, const ptrdiff_t* o, const Gains& k)
{
    float s = 0.0f;
    s += k.t0 * b[o[0]];
    s += k.t1 * b[o[1]];
    s += k.t2 * b[o[2]];
    s += k.t3 * b[o[3]];
    s += k.t4 * b[o[4]];
    return s;
}
}  // namespace

// Positions relative to the write index; the oscillators move only between
// control blocks, so their reads stay put for a whole call.
template <int32_t N>
void CdHall<N>::CellPositions(int32_t* pos) const
{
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
}

// The cells a steady frame writes: both rings' boundaries 0..9 and their
// modulation targets.
template <int32_t N>
void CdHall<N>::UpdateTapRoom()
{
    int32_t written[22];
    for (int k = 0; k < 10; ++k)
    {
        written[k] = ring1[k];
        written[11 + k] = ring2[k];
    }
    written[10] = ring1[11];  // the modulation targets
    written[21] = ring2[12];
    tapRoom = Core::TapRoom(written, 22, tapLeft, 5, Core::TapRoom(written, 22, tapRight, 5, N));
}

template <int32_t N>
template <bool Interp, bool TapsAfterRun>
CALDRINE_FRAME_STEP void CdHall<N>::RenderFrames(float** in, float** out, unsigned n)
{
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];

    int32_t pos[kHallCells];
    CellPositions(pos);
    // Steady frames read no old taps: those sound only while a resize ramps.
    const int cells = Interp ? kHallCells : kOldTapR;
    const float f1 = osc1.frac, g1 = osc1.oneMinusFrac;
    const float f2 = osc2.frac, g2 = osc2.oneMinusFrac;
    FrameGains k = CurrentGains();
    typename Core::SteadyShelves shelves = this->BeginSteadyShelves();

    const auto frame = [&](float* b, const ptrdiff_t* off, unsigned i) CALDRINE_FRAME_LAMBDA {
        if constexpr (Interp)
        {
            this->StepValues();
            k = CurrentGains();
        }
        const float mix = Interp ? modMix.current : 1.0f;

#if CALDRINE_SSE2
        if constexpr (!Interp)
        {
            // Ring 2's head reads the end of ring 1, which ring 1 writes this
            // frame from cells no earlier step of the frame touches: computed
            // ahead here (the same value ring 1 stores below), both crossings
            // run together and both rings then start from their heads.
            const float y1 = b[off[kR1 + 9]] - k.bo * b[off[kR1 + 6]];
            float s1, s2;
            this->template DampBoth<false>(shelves, k.G * b[off[kR2 + 10]], k.G * y1, &s1, &s2);
            // First crossing: the damped end of ring 2 and the right input head ring 1.
            b[off[kR1]] = s1 + inR[i];
            // Second crossing: the end of ring 1 and the left input head ring 2.
            b[off[kR2]] = s2 + inL[i];
            RunHallRing<Interp>(b, off + kR1, off[kR1ModA], off[kR1ModB], off[kR1Target], g1, f1, k, mix);
            RunHallRing<Interp>(b, off + kR2, off[kR2ModA], off[kR2ModB], off[kR2Target], g2, f2, k, mix);
        }
        else
#endif
        {
            // First crossing: the damped end of ring 2 and the right input head ring 1.
            b[off[kR1]] = this->template Damp<Interp, false, 1>(shelves, k.G * b[off[kR2 + 10]]) + inR[i];
            RunHallRing<Interp>(b, off + kR1, off[kR1ModA], off[kR1ModB], off[kR1Target], g1, f1, k, mix);
            // Second crossing: the end of ring 1 (just written) and the left input head ring 2.
            b[off[kR2]] = this->template Damp<Interp, false, 2>(shelves, k.G * b[off[kR1 + 9]]) + inL[i];
            RunHallRing<Interp>(b, off + kR2, off[kR2ModA], off[kR2ModB], off[kR2Target], g2, f2, k, mix);
        }

        if constexpr (!TapsAfterRun)
        {
            float r = HallTapSum(b, off + kTapR, k);
            float l = HallTapSum(b, off + kTapL, k);
            if constexpr (Interp)
            {
                // During a resize the old tap positions fade out under the new ones.
                for (int t = 0; t < 5; ++t)
                    r += oldTapGain[t].current * b[off[kOldTapR + t]];
                for (int t = 0; t < 5; ++t)
                    l += oldTapGain[t].current * b[off[kOldTapL + t]];
            }
            outR[i] = r;
            outL[i] = l;
        }
        if constexpr (Interp)
            this->StepShelves();
    };
    static_assert(!(Interp && TapsAfterRun), "the gains move every frame while interpolating");
    if constexpr (!TapsAfterRun)
        this->template RunFrames<kHallCells>(pos, cells, n, frame);
    else
    {
        // Steady gains: the taps of a whole run at once, after it.
        const float tg[5] = { k.t0, k.t1, k.t2, k.t3, k.t4 };
        const auto taps = [&](const float* base, const ptrdiff_t* off, unsigned j, unsigned run) CALDRINE_FRAME_LAMBDA {
            RunTapSums<5>(base, off + kTapR, tg, outR + j, run);
            RunTapSums<5>(base, off + kTapL, tg, outL + j, run);
        };
        this->template RunFrames<kHallCells>(pos, cells, n, (unsigned) tapRoom, frame, taps);
    }
    if constexpr (!Interp)
        this->KeepSteadyShelves(shelves);
}

// Summing the taps after each run pays only for runs of some length: each run
// recomputes all the frame's cell offsets.
constexpr int32_t kMinTapRun = 32;

template <int32_t N>
CALDRINE_FRAME_STEP void CdHall<N>::RenderSteady(float** in, float** out, unsigned n)
{
    if (tapRoom >= kMinTapRun)
        RenderFrames<false, true>(in, out, n);
    else
        RenderFrames<false, false>(in, out, n);
}

template <int32_t N>
template <bool Interp>
void CdHall<N>::Render(float** in, float** out, unsigned n)
{
    if constexpr (Interp)
        RenderFrames<true, false>(in, out, n);
    else
    {
#if CALDRINE_AVX_COPIES
        if (AvxCopiesUsable())
        {
            RenderSteadyAvx(in, out, n);
            return;
        }
#endif
        RenderSteady(in, out, n);
    }
}

#if CALDRINE_AVX_COPIES
template <int32_t N>
void CdHall<N>::RenderSteadyAvx(float** in, float** out, unsigned n)
{
    RenderSteady(in, out, n);
}
#endif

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

    SavedTargets& s = fx->saved;
    for (int k = 0; k < 5; ++k)
        s.tapGain[k] = fx->tapGain[k].target;
    s.n2o = fx->n2o.target;
    s.n2m = fx->n2m.target;
    s.n2i = fx->n2i.target;
    s.loopGain = fx->loopGain.target;
    fx->SetTarget(&fx->n2o, 0.0f);
    fx->SetTarget(&fx->n2m, 0.0f);
    fx->SetTarget(&fx->n2i, 0.0f);
    fx->SetTarget(&fx->loopGain, 0.0f);
    fx->SetTarget(&fx->modMix, 0.0f);

    s.n1o = fx->n1o.target;
    s.n1i = fx->n1i.target;
    fx->SetTarget(&fx->n1o, 0.0f);
    fx->SetTarget(&fx->n1i, 0.0f);

    s.k1 = fx->k1.target;
    s.k2 = fx->k2.target;
    fx->SetTarget(&fx->k1, 0.0f);
    fx->SetTarget(&fx->k2, 0.0f);

    // New taps rise from silence to their gains (T3, T2, T4, T0, T1).
    const int order[5] = { 3, 2, 4, 0, 1 };
    for (int k = 0; k < 5; ++k)
    {
        InterpValue& t = fx->tapGain[order[k]];
        t.target = 0.0f;
        t.current = 0.0f;
        fx->SetTarget(&t, s.tapGain[order[k]]);
    }

    CdHallLayout layout;
    ComputeHallLayout(fx->sampleRate, fx->pScale.value, &layout);
    memcpy(fx->tapRight, layout.tapRight, sizeof(fx->tapRight));
    memcpy(fx->tapLeft, layout.tapLeft, sizeof(fx->tapLeft));
    fx->UpdateTapRoom();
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
    fx->UpdateTapRoom();
}

template <int32_t N>
void CdHall<N>::RestoreRings(InterpFx* owner)
{
    CdHall* fx = static_cast<CdHall*>(owner);
    const SavedTargets& s = fx->saved;
    fx->SetTarget(&fx->n2o, s.n2o);
    fx->SetTarget(&fx->n2m, s.n2m);
    fx->SetTarget(&fx->n2i, s.n2i);
    fx->SetTarget(&fx->loopGain, s.loopGain);
    fx->SetTarget(&fx->n1o, s.n1o);
    fx->SetTarget(&fx->n1i, s.n1i);
    fx->SetTarget(&fx->k1, s.k1);
    fx->SetTarget(&fx->k2, s.k2);
    fx->SetTarget(&fx->modMix, 1.0f);
    fx->StartInterp();
}

template class CdHall<65536>;
template class CdHall<262144>;
// The skeleton's entry points are compiled wherever a core is made, so both forms
// of Render are kept here for them even where this file inlines its own calls.
template void CdHall<65536>::Render<false>(float**, float**, unsigned);
template void CdHall<65536>::Render<true>(float**, float**, unsigned);
template void CdHall<262144>::Render<false>(float**, float**, unsigned);
template void CdHall<262144>::Render<true>(float**, float**, unsigned);
