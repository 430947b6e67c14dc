// A two-channel gain that moves to a new value along a linear ramp.
//
// Lifecycle: Create allocates (malloc); SetGain, Process and Apply never allocate,
// lock or log. One thread at a time (the audio thread once running).
#pragma once
#include <cstdint>

struct GainRamp
{
    static constexpr uint32_t kDefaultRampLength = 128;  // frames, until the owner sets its own

    int32_t numChannels;  // 2
    float gain;           // linear; the gain reached so far
    float step;           // per frame
    float target;         // linear
    uint32_t rampLength;  // frames per ramp: the owner's interpolation length
    uint32_t remaining;   // frames left in the running ramp; 0 when steady

    // Gain 1, steady. nullptr when memory runs out.
    static GainRamp* Create();
    static void Free(GainRamp* ramp);  // nothing when null

    // ramp: the owner's CanInterp. With ramp set, a ramp length and a target that
    // differs from the gain, ramps over rampLength frames; otherwise the gain is
    // the target at once and any running ramp stops there.
    static void SetGain(GainRamp* ramp, float target, bool rampFlag);

    // out = in x gain along the ramp; in and out: two channel pointers; in place allowed.
    static void Process(GainRamp* ramp, float* const* in, float* const* out, unsigned n);
    // out = in x the current gain, ignoring any ramp.
    static void Apply(GainRamp* ramp, float* const* in, float* const* out, unsigned n);
};
