/*
 * Runs a stereo hall reverb on two delay rings that feed each other. The right input enters ring 1
 * and the left ring 2; the end of each ring, damped and scaled by the loop gain, goes into the
 * head of the other, and each output sums five taps spread over both rings. Inside a ring the
 * sound passes two allpasses, a nested allpass and a doubly nested one with a modulated line.
 * Parameter callbacks set targets that Render ramps towards. A change of scale goes through three
 * posted steps, in order: CrossfadeTaps, MoveRings, RestoreRings.
 */
#include "CdHall.h"

#include <cstdlib>
#include <cstring>

#include "ZtLog.h"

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
// Ring 2 has a tenth boundary: after its outer allpass ends at 11105 a plain delay runs on to
// 12870, while ring 1 ends with its outer allpass at 11332.
constexpr float kRing2[10] = { 286.0f, 759.0f, 1650.0f, 4063.0f, 5051.0f, 6279.0f, 8309.0f, 9313.0f, 11105.0f, 12870.0f };
// Output taps per gain T0..T4: offset and ring (1 or 2).
constexpr float kTapRightOffset[5] = { 814.0f, 3142.0f, 5271.0f, 11332.0f, 5474.0f };
// Each output takes four taps from the ring its own input enters and one from the other ring.
constexpr int kTapRightRing[5] = { 1, 1, 1, 1, 2 };
constexpr float kTapLeftOffset[5] = { 776.0f, 3259.0f, 5065.0f, 11232.0f, 4848.0f };
constexpr int kTapLeftRing[5] = { 2, 2, 2, 2, 1 };

inline int32_t Trunc(float n, float scaledRatio) { return (int32_t) (n * scaledRatio); }
}  // namespace

// Turns the 44100 Hz tables into frame offsets for a rate and scale. At 44100 Hz and scale 1, ring
// 2 starts at 17000 and ends at 29870, and the excursion is 14. Ring 2's start and the excursion
// follow only the rate, so a resize leaves both where they are.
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
    // The last two entries belong to the modulation: where it starts reading, and the slot it
    // overwrites, excursion + 1 frames further on. At 44100 Hz and scale 1 ring 1 has 6292 and
    // 6307.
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
        if (buffer == nullptr && LogLevel >= 2)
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
    // At 44100 Hz this gives blocks of about 126 frames. A rate too low for one whole frame still
    // gets a block of 1.
    const unsigned block = (unsigned) (rate * kControlBlockSeconds);
    blockSize = block > 0 ? block : 1;

    size.Init(this, "size", 0.5f, 1.5f, 1.0f, OnSize, true);
    pScale.Init(this, "scale", 0.5f, 1.5f, 1.0f, OnScale, true);
    pFeedbackGain.Init(this, "feedbackGain", 0.0f, 0.999f, 0.7f, OnFeedbackGain, true);
    pLfoRate.Init(this, "lfoRate", 0.0f, 1.0f, 1.0f, OnLfoRate, true);
    decay.Init(this, "decay", 0.5f, 60.0f, 2.5f, OnDecay, true);
    diffusion.Init(this, "diffusion", 0.0f, 1.0f, 0.5f, OnDiffusion, true);
    loFreq.Init(this, "loFreq", 20.0f, 1000.0f, 200.0f, UpdateDampingCallback, false);
    loScale.Init(this, "loScale", 0.25f, 4.0f, 1.0f, UpdateDampingCallback, false);
    midScale.Init(this, "midScale", 0.25f, 4.0f, 1.0f, UpdateDampingCallback, false);
    hiFreq.Init(this, "hiFreq", 1000.0f, 20000.0f, 2000.0f, UpdateDampingCallback, false);
    hiScale.Init(this, "hiScale", 0.25f, 4.0f, 1.0f, UpdateDampingCallback, true);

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

// Passes one frame through a ring, in place. Each stage reads a boundary slot, the end of its
// line, before writing to it, and the stored frames drift on from there as the write index falls.
// With the allpass coefficients and modMix at 0 the stores put back what was read, which makes the
// ring a plain delay; the size change relies on that.
template <int32_t N>
template <bool Interp>
void CdHall<N>::RunRing(const int32_t* ring, int32_t h, int32_t target, const CdLateOsc& osc)
{
    const float c1 = k1.current, c2 = k2.current;
    // Allpass 1, its output straight into allpass 2.
    float x = At(ring[0]);
    float y = At(ring[1]) - c1 * x;
    At(ring[0]) = x + c1 * y;
    const float y2 = At(ring[2]) - c2 * y;
    At(ring[1]) = y + c2 * y2;
    At(ring[2]) = y2;

    // Nested allpass: the inner one sits in the first part of the outer's line.
    {
        const float g = n1o.current, hh = n1i.current;
        const int32_t p = ring[3], r = ring[4], q = ring[5];
        x = At(p);
        const float yo = At(q) - g * x;
        At(q) = yo;
        // v is what enters the outer line. Before it is stored it goes through the inner allpass,
        // whose delay from p to r is the first part of the outer line from p to q.
        const float v = g * yo + x;
        const float z = At(r) - hh * v;
        At(r) = z;
        At(p) = hh * z + v;
    }

    // Doubly nested allpass.
    {
        const float go = n2o.current, gm = n2m.current, gi = n2i.current;
        const int32_t p = ring[6], inner = ring[7], middle = ring[8], q = ring[9];
        x = At(p);
        const float y1 = At(q) - go * x;
        At(q) = y1;
        // The same pattern one level deeper: u1 enters the outer line, u2 the middle one, and the
        // innermost allpass stores its input at p. All three lines start at p; they end at q,
        // middle and inner.
        const float u1 = go * y1 + x;
        const float ym = At(middle) - gm * u1;
        At(middle) = ym;
        const float u2 = gm * ym + u1;
        const float y3 = At(inner) - gi * u2;
        At(inner) = y3;
        At(p) = gi * y3 + u2;
    }

    // Modulation of the innermost line.
    const float mod = At(h + osc.delay) * osc.oneMinusFrac + At(h + osc.delayPlusOne) * osc.frac;
    if (Interp)
    {
        const float m = modMix.current;
        At(target) = mod * m + (1.0f - m) * At(target);
    }
    else
        At(target) = mod;
}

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
    const int32_t ring1End = ring1[9];
    const int32_t ring2End = ring2[10];
    const int32_t b1 = ring2[0];

    for (unsigned j = 0; j < n; ++j)
    {
        if (Interp)
            StepValues();
        const float G = loopGain.current;

        // First crossing: the damped end of ring 2 and the right input head ring 1.
        At(0) = RunShelves<false>(lowState1, highState1, G * At(ring2End)) + inR[j];
        RunRing<Interp>(ring1, ring1[10], ring1[11], osc1);
        // Second crossing: the end of ring 1 (just written) and the left input head ring 2.
        At(b1) = RunShelves<false>(lowState2, highState2, G * At(ring1End)) + inL[j];
        RunRing<Interp>(ring2, ring2[11], ring2[12], osc2);

        float r = 0.0f;
        float l = 0.0f;
        for (int k = 0; k < 5; ++k)
            r += tapGain[k].current * At(tapRight[k]);
        for (int k = 0; k < 5; ++k)
            l += tapGain[k].current * At(tapLeft[k]);
        if (Interp)
        {
            // During a resize the old tap positions fade out under the new ones.
            for (int k = 0; k < 5; ++k)
                r += oldTapGain[k].current * At(oldTapRight[k]);
            for (int k = 0; k < 5; ++k)
                l += oldTapGain[k].current * At(oldTapLeft[k]);
        }
        outR[j] = r;
        outL[j] = l;

        // The index counts down, so what was stored at one offset is found one offset higher in
        // the next frame.
        writeIndex = writeIndex - 1;
        if (writeIndex < 0)
            writeIndex += N;
        if (Interp)
            StepShelves();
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
    // The order matters: the old taps must fade and the feedback stop before the ring boundaries
    // jump, and the coefficients may return only after that.
    fx->PostMsg(CrossfadeTaps);
    fx->PostMsg(MoveRings);
    fx->PostMsg(RestoreRings);
    // A longer ring is passed less often per second, so the same decay time needs another loop
    // gain.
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
    // The decay time drives the feedback gain: the result is clamped to that parameter's range, 0
    // to 0.999, and stored as its value. At scale 1 the default of 2.5 s falls between the table's
    // 2.48 s (0.4) and 3.13 s (0.5).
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
    // 0.5 gives 0.375 for the inner coefficients, 0.6 for the outer ones and 0.3125 for k2; at 1
    // they are 0.5625, 0.75 and 0.46875. All stay below 1, which an allpass needs to be stable.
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
        // The old taps start from their current gain, not their target, so a fade that begins in
        // the middle of a ramp makes no jump.
        fx->oldTapGain[k].target = fx->tapGain[k].current;
        fx->oldTapGain[k].current = fx->tapGain[k].current;
        fx->SetTarget(&fx->oldTapGain[k], 0.0f);
    }

    // Targets are saved rather than current values, so RestoreRings returns to where a running
    // ramp was heading. modMix is not saved, as its resting value is 1.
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

    // Only the taps move here; ring1 and ring2 keep their old boundaries until MoveRings, after
    // the feedback and coefficients have faded out.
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
    // Slots 0, 5, 6, 9 and 12 are left out: they hold the tap gains, which CrossfadeTaps has
    // already set rising again.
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

// The method bodies are in this file, so another buffer size needs its own line here. At 192000 Hz
// and scale 1.5 ring 2 ends near offset 158060, which is too far for 65536 frames but fits in
// 262144.
template class CdHall<65536>;
template class CdHall<262144>;
