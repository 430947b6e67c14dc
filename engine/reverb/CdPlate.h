// The plate core of the late reverb: four input diffusers into a figure-eight
// tank of two halves (modulated allpass, delay, allpass, delay each), every
// delay of both halves and all taps living in one shared ring buffer with one
// write index. CdPlate48 serves rates up to 48000 Hz (65536 floats), CdPlate192
// higher rates (262144 floats); they differ only in the buffer size.
//
// Lifecycle: construction allocates the buffer when none is given (see
// CdLateCore); Reset, Clear and processing never allocate, lock or log, except
// that a size change posts six steps, which grows the message queue on the
// audio thread the first time.
#pragma once
#include <cstdint>

#include "dsp/Sse2.h"
#include "reverb/CdLateCore.h"

// Positions of the plate for one sample rate and scale, relative to the write
// index. A segment [P, Q) delays by Q - P frames.
struct CdPlateLayout
{
    float rateRatio;     // sample rate / 44100
    int32_t firstBase;   // B1: head of the first half
    int32_t secondBase;  // B2: head of the second half
    int32_t excursion;   // largest modulation delay, frames
    int32_t input[4];    // starts of the four input allpasses; the last ends at B1
    // Per half: head, modulated allpass end, modulation target, allpass start,
    // allpass end, end of the half.
    int32_t half1[6];
    int32_t half2[6];
    int32_t tapLeft[7];  // in the order of the output sums
    int32_t tapRight[7];
};

// Scale is the size factor of the tank (0.5 .. 1.5). The second half's head
// sits just past the longest first half; where rounding of the single-precision
// delay lengths would put the end of the first half on that head, it moves on by
// the frames needed to keep the halves apart.
void ComputePlateLayout(float sampleRate, float scale, CdPlateLayout* out);

// Largest scale the layout leaves room for.
constexpr float kPlateMaxScale = 1.5f;

template <int32_t N>
class CdPlate : public CdLateCore<N, CdPlate<N>>
{
    using Core = CdLateCore<N, CdPlate<N>>;
    friend Core;

public:
    // buffer: N floats shared with the other core, or nullptr to own one.
    CdPlate(float sampleRate, float* buffer);

    void BlockUpdate() override;

    float rateRatio;
    int32_t firstBase;
    int32_t secondBase;
    float prevScale = 1.0f;  // the scale of the last resize
    InterpValue loopGain = { 0.0f, 0.0f, 0.0f };
    InterpValue inputDiff1 = { 0.0f, 0.0f, 0.0f };
    InterpValue inputDiff2 = { 0.0f, 0.0f, 0.0f };
    InterpValue decayDiff1 = { 0.0f, 0.0f, 0.0f };
    InterpValue decayDiff2 = { 0.0f, 0.0f, 0.0f };
    InterpValue tapGainA = { 0.5f, 0.5f, 0.0f };
    InterpValue tapGainB = { 0.5f, 0.5f, 0.0f };
    CdLateOsc osc;
    InterpValue modMix = { 1.0f, 1.0f, 0.0f };  // weight of the modulated copy
    int32_t excursion;
    // Targets held by a fade step until its restore step: the group's tap gain
    // and decay diffusion, and (group B only) the loop gain.
    struct SavedTargets
    {
        float tapGain;
        float decayDiff;
        float loopGain;
    };
    SavedTargets saved = { 0.0f, 0.0f, 0.0f };
    int32_t input[4];
    int32_t half1[6];
    int32_t half2[6];
    int32_t tapLeft[7];
    int32_t tapRight[7];
    // Frames a steady run may last before the tank writes over a cell a tap has
    // still to read (see TapRoom): the taps are summed after each run.
    int32_t tapRoom = 1;
    FxParam pScale;
    FxParam pFeedbackGain;
    FxParam pLfoRate;

    // The six steps of a size change (posted in an order that depends on its direction).
    static void FadeA(InterpFx* fx);
    static void SetA(InterpFx* fx);
    static void RestoreA(InterpFx* fx);
    static void FadeB(InterpFx* fx);
    static void SetB(InterpFx* fx);
    static void RestoreB(InterpFx* fx);

private:
    // The diffusion coefficients, loop gain and tap group gains a frame runs on.
    struct FrameGains
    {
        float k1, k2, k3, k4, G, A, B;
    };
    FrameGains CurrentGains() const
    {
        return { inputDiff1.current, inputDiff2.current, decayDiff1.current, decayDiff2.current,
                 loopGain.current,   tapGainA.current,   tapGainB.current };
    }
    void CellPositions(int32_t* pos) const;
    void UpdateTapRoom();

    // A block's frames. The steady form runs its AVX-encoded copy where the
    // processor has one (the same bits, see Sse2.h).
    template <bool Interp>
    void Render(float** in, float** out, unsigned n);
    template <bool Interp>
    void RenderFrames(float** in, float** out, unsigned n);
#if CALDRINE_AVX_COPIES
    CALDRINE_AVX_TARGET void RenderSteadyAvx(float** in, float** out, unsigned n);
#endif
    void SetLoopGainFromDecay();

    static void OnScale(FxParam* p, Fx* owner);
    static void OnSize(FxParam* p, Fx* owner);
    static void OnFeedbackGain(FxParam* p, Fx* owner);
    static void OnDecay(FxParam* p, Fx* owner);
    static void OnLfoRate(FxParam* p, Fx* owner);
    static void OnDiffusion(FxParam* p, Fx* owner);
};

extern template class CdPlate<65536>;
extern template class CdPlate<262144>;
using CdPlate48 = CdPlate<65536>;
using CdPlate192 = CdPlate<262144>;
