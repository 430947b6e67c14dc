// The reverb itself: dry and wet pre-delays, input damping, early reflections
// with their diffuser side by side with the late reverb, the envelope gate,
// equal-power mixes, output gain and the output meter. Also the curves the
// damping and decay displays draw.
//
// Lifecycle: the constructor allocates everything; Clear, Reset and processing
// never allocate or lock (a switch posts two steps into a queue with room for
// four). Processing logs only at debug level, when an input damping value
// changes.
#pragma once
#include "framework/Fx.h"
#include "reverb/Damping.h"
#include <cstdint>

class CdLateFx;
class CdDiff;
struct EarlyReflections;
struct EqObjInterp;
struct EqSpec;
struct DelayLineSet;
struct GainRamp;
struct EnvelopeFollower;
struct PeakMeter;

class CdFx : public InterpFx
{
public:
    static constexpr int kWorkFrames = 1024;  // fixed-block size and work buffer length
    static constexpr int kNumWorkBuffers = 7;

    explicit CdFx(float sampleRate);
    ~CdFx() override;

    void Clear() override;
    void GetMeterLevels(float* left, float* right) override;
    void SetInterpLength(unsigned frames) override;
    void ProcessInterp(float** in, float** out, unsigned n) override;
    void ProcessSteady(float** in, float** out, unsigned n) override;

    // Meter readers (message thread, under the processor's lock).
    bool TakeMeterUpdate();  // frames metered since the last call; clears the count
    bool GetEnvLevels(float* inputLevelDb, float* envLevelDb);

    // Curves for the displays; they read only their arguments, constant tables
    // and the active late core's tables.
    int GetEDampResponse(const DampSpec& spec, float* db, const float* phasors, int count);
    void GetLDampResponse(const DampSpec& spec, float* values, const float* phasors, int count);
    void GetShelfSpecs(const DampSpec& spec, EqSpec* lowShelf, EqSpec* highShelf) const;

    // The late reverb as an effect (owner of "Late Alg" and the late records).
    Fx* LateFx() const;

    // Posted steps of the two switches.
    static void BeginEnableFade(InterpFx* fx);
    static void ApplyEnable(InterpFx* fx);
    static void BeginEnvFade(InterpFx* fx);
    static void ApplyEnvEnable(InterpFx* fx);

    uint8_t enable = 1;
    uint8_t envelopeOn = 0;
    uint8_t enableDirection = 0;  // 1: the last "Enable" change switched on
    CdLateFx* late = nullptr;
    EarlyReflections* early = nullptr;
    CdDiff* diffuser = nullptr;
    EqObjInterp* lowShelf = nullptr;
    EqObjInterp* highShelf = nullptr;
    DelayLineSet* wetDelay = nullptr;
    DelayLineSet* dryDelay = nullptr;
    GainRamp* earlyGain = nullptr;
    GainRamp* lateGain = nullptr;
    GainRamp* wetGain = nullptr;
    GainRamp* dryGain = nullptr;
    GainRamp* outputGain = nullptr;
    EnvelopeFollower* envelope = nullptr;
    PeakMeter* meter = nullptr;
    GainRamp* bypassRamp = nullptr;  // share of the plain input in the "Enable" fade
    GainRamp* effectRamp = nullptr;  // share of the effect
    GainRamp* envOnRamp = nullptr;   // share of the gated wet signal
    GainRamp* envOffRamp = nullptr;  // share of the ungated wet signal
    int32_t workLength = kWorkFrames;
    // Blocks whose wet path holds only exact zeros are skipped (same output);
    // tests turn it off to compare against every block computed.
    bool skipSilence = true;
    // 0,1 early part (later the ungated wet signal); 2,3 dry path; 4,5 bypass
    // share; 6 envelope gain.
    float* work[kNumWorkBuffers] = {};

    FxParam pEnable;
    FxParam pReflType;
    FxParam pReflSize;
    FxParam pEDampLoFreq;
    FxParam pEDampLoGain;
    FxParam pEDampMidGain;
    FxParam pEDampHiFreq;
    FxParam pEDampHiGain;
    FxParam pEnvEnable;
    FxParam pEnvThresh;
    FxParam pEnvAttack;
    FxParam pEnvHold;
    FxParam pEnvRelease;
    FxParam pDryDelay;
    FxParam pWetDelay;
    FxParam pWetMix;
    FxParam pLateMix;
    FxParam pOutputGain;
    FxParam pDiffusion;

private:
    // gainsLater: the early and late gains and their sum are left to the
    // caller's fused pass (see MixSteady in CdFx.cpp); early then holds the
    // ungained early signal in work[0], work[1].
    void RunWetPath(float** out, unsigned n, bool gainsLater);
};
