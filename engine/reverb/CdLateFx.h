// The late reverb: owns a hall and a plate core of the sample rate's class and
// the delay buffer both run in, hands the shared late parameters on to the
// active core by name, and switches cores while audio runs by fading its output
// over to its own input, resetting the new core and fading that one in.
//
// Lifecycle: construction allocates the cores, the shared buffer, two ramps and
// the scratch buffers; Reset, Clear and processing never allocate, lock or log
// (a type change posts three steps into a queue that already has room).
#pragma once
#include <cstdint>

#include "framework/Fx.h"
#include "reverb/CdLateClassFx.h"

struct GainRamp;

class CdLateFx : public InterpFx, public CdLateParams
{
public:
    // Rates up to this build the 48 class (65536 shared floats), above it the 192 class.
    static constexpr float kClass48MaxRate = 48000.0f;
    static constexpr int32_t kBufferFloats48 = 65536;
    static constexpr int32_t kBufferFloats192 = 262144;

    explicit CdLateFx(float sampleRate);
    ~CdLateFx() override;

    void Clear() override;
    void SetInterpLength(unsigned frames) override;
    void ProcessInterp(float** in, float** out, unsigned n) override;
    void ProcessSteady(float** in, float** out, unsigned n) override;

    // The active core's damping curve; nothing when no core is active.
    void GetLDampResponse(const DampSpec& spec, float* values, const float* phasors, int count) const;

    static void ForwardLateParam(FxParam* p, Fx* owner);
    static void SetLateType(FxParam* p, Fx* owner);

    // The three steps of a type change.
    static void BeginFadeOut(InterpFx* fx);
    static void SwitchCore(InterpFx* fx);
    static void BeginFadeIn(InterpFx* fx);

    bool preGain = false;  // the core ramp scales the core's input (fade-in), else its output
    // Read under the processor's lock by the displays and the decay profile;
    // written only on the audio thread by the switch step.
    CdLateClassFx* activeCore = nullptr;
    CdLateClassFx* hallCore = nullptr;
    CdLateClassFx* plateCore = nullptr;
    float* sharedBuffer = nullptr;
    int32_t sharedFloats = 0;
    GainRamp* passRamp = nullptr;  // own input added to the output during a change
    GainRamp* coreRamp = nullptr;  // the active core's signal during a change
    int32_t scratchCapacity = 0;
    float* scratch[2] = { nullptr, nullptr };
    FxParam type;  // 0 hall, 1 plate
    // Set by the owner before each Run: the block's input is all zero (handed on
    // to the active core while no change runs).
    bool zeroInput = false;
};
