// The hall core of the late reverb: a true-stereo figure-eight tank of two rings
// (ring 1 fed by the right input, ring 2 by the left), each two allpasses, a
// delay, a nested allpass, a delay and a doubly nested allpass with a modulated
// innermost line; the damped end of each ring feeds the head of the other. Both
// rings live in one shared ring buffer with one write index. CdHall48 serves
// rates up to 48000 Hz (65536 floats), CdHall192 higher rates (262144 floats).
//
// Lifecycle: construction allocates the buffer when none is given (see
// CdLateCore); Reset, Clear and processing never allocate, lock or log.
#pragma once
#include <cstdint>

#include "dsp/Sse2.h"
#include "reverb/CdLateCore.h"

// Positions of the hall for one sample rate and scale, relative to the write index.
struct CdHallLayout
{
    float rateRatio;    // sample rate / 44100
    int32_t ring2Base;  // B1: head of ring 2
    int32_t excursion;  // largest modulation delay, frames
    // head, allpass 1 end, allpass 2 end, nested head, nested inner end, nested
    // outer end, doubly nested head, innermost end, middle end, outer end (the
    // ring's end), modulation source base, modulation target
    int32_t ring1[12];
    // as ring 1, with a delay after the doubly nested allpass: ... outer end,
    // ring end, modulation source base, modulation target
    int32_t ring2[13];
    int32_t tapRight[5];  // one per tap gain T0..T4
    int32_t tapLeft[5];
};

void ComputeHallLayout(float sampleRate, float scale, CdHallLayout* out);

// Tap gains T0..T4, shared by both outputs.
extern const float kHallTapGains[5];

template <int32_t N>
class CdHall : public CdLateCore<N, CdHall<N>>
{
    using Core = CdLateCore<N, CdHall<N>>;
    friend Core;

public:
    // buffer: N floats shared with the other core, or nullptr to own one.
    CdHall(float sampleRate, float* buffer);

    void BlockUpdate() override;

    float rateRatio;
    int32_t ring2Base;
    InterpValue loopGain = { 0.0f, 0.0f, 0.0f };
    CdLateOsc osc1;  // sine; modulates ring 1
    CdLateOsc osc2;  // cosine, a quarter cycle on; modulates ring 2
    InterpValue modMix = { 1.0f, 1.0f, 0.0f };
    int32_t excursion;
    // Targets held by the first resize step until the third brings them back.
    struct SavedTargets
    {
        float tapGain[5];
        float k1, k2, n1o, n1i, n2o, n2m, n2i;
        float loopGain;
    };
    SavedTargets saved = {};
    int32_t ring1[12];
    int32_t ring2[13];
    int32_t tapRight[5];
    int32_t tapLeft[5];
    InterpValue tapGain[5];
    InterpValue k1 = {}, k2 = {}, n1o = {}, n1i = {}, n2o = {}, n2m = {}, n2i = {};
    // Frames a steady run may last before a ring writes over a cell a tap has
    // still to read (see TapRoom): the taps are summed after each run.
    int32_t tapRoom = 1;
    int32_t oldTapRight[5] = {};
    int32_t oldTapLeft[5] = {};
    InterpValue oldTapGain[5] = {};
    FxParam pScale;
    FxParam pFeedbackGain;
    FxParam pLfoRate;

    // The three steps of a size change.
    static void CrossfadeTaps(InterpFx* fx);
    static void MoveRings(InterpFx* fx);
    static void RestoreRings(InterpFx* fx);

private:
    // The allpass coefficients, loop gain and tap gains a frame runs on.
    struct FrameGains
    {
        float c1, c2, a1o, a1i, bo, bm, bi, G;
        float t0, t1, t2, t3, t4;
    };
    FrameGains CurrentGains() const
    {
        return { k1.current,         k2.current,         n1o.current,       n1i.current,        n2o.current,
                 n2m.current,        n2i.current,        loopGain.current,  tapGain[0].current, tapGain[1].current,
                 tapGain[2].current, tapGain[3].current, tapGain[4].current };
    }
    void CellPositions(int32_t* pos) const;
    void UpdateTapRoom();

    // A block's frames. The steady form runs its AVX-encoded copy where the
    // processor has one (the same bits, see Sse2.h).
    template <bool Interp>
    void Render(float** in, float** out, unsigned n);
    // TapsAfterRun (steady only): the taps summed after each run rather than in
    // each frame; chosen when the room allows runs long enough to pay for it.
    template <bool Interp, bool TapsAfterRun>
    void RenderFrames(float** in, float** out, unsigned n);
    CALDRINE_FRAME_STEP void RenderSteady(float** in, float** out, unsigned n);
#if CALDRINE_AVX_COPIES
    CALDRINE_AVX_TARGET void RenderSteadyAvx(float** in, float** out, unsigned n);
#endif

    static void OnSize(FxParam* p, Fx* owner);
    static void OnScale(FxParam* p, Fx* owner);
    static void OnFeedbackGain(FxParam* p, Fx* owner);
    static void OnLfoRate(FxParam* p, Fx* owner);
    static void OnDecay(FxParam* p, Fx* owner);
    static void OnDiffusion(FxParam* p, Fx* owner);
};

extern template class CdHall<65536>;
extern template class CdHall<262144>;
using CdHall48 = CdHall<65536>;
using CdHall192 = CdHall<262144>;
