// The stereo diffuser behind the early reflections: two allpass stages in series
// per channel, all four sharing one ring, with coefficients that follow
// "Diffusion" and ramp over 30 ms while audio runs.
//
// Lifecycle: the constructor allocates the ring; Clear, Reset and processing never
// allocate, lock or log.
#pragma once
#include "dsp/QuietWatch.h"
#include "dsp/Sse2.h"
#include "framework/Fx.h"
#include <cstdint>

class CdDiff : public InterpTabFx
{
public:
    static constexpr int kRingSize = 8192;  // floats; holds the longest chain up to 192 kHz
    static constexpr int kRingMask = kRingSize - 1;

    explicit CdDiff(float sampleRate);
    ~CdDiff() override;

    void Clear() override;
    void ProcessInterp(float** in, float** out, unsigned n) override;
    void ProcessSteady(float** in, float** out, unsigned n) override;

    float scale;         // sample rate / 44100: the delays were tuned at 44100 Hz
    float* ring;         // kRingSize floats shared by both chains
    int32_t writeIndex;  // runs down by one per frame, wrapping from -1 to kRingMask
    int32_t leftBase;    // first ring position after the right chain's span
    InterpValue coeff1;  // allpass coefficient of the first stages
    InterpValue coeff2;  // allpass coefficient of the second stages
    int32_t rightIn;
    int32_t rightTap1;
    int32_t rightTap2;
    int32_t leftIn;
    int32_t leftTap1;
    int32_t leftTap2;
    FxParam diffusion;  // "Diffusion", 0..1
    // Set by the owner before each Run: the block's input is all zero. With the
    // ring known to hold only zeros the block is then skipped.
    bool zeroInput = false;
    QuietWatch quiet;

private:
    // Forced inline: the steady form also compiles into its AVX-encoded copy.
    template <bool Interp>
    inline __attribute__((always_inline)) void Render(float** in, float** out, unsigned n);
#if CALDRINE_AVX_COPIES
    CALDRINE_AVX_TARGET void RenderSteadyAvx(float** in, float** out, unsigned n);  // Render<false>, AVX-encoded
#endif
};
