// The reverb's effect wrapper: builds CdFx for a play context and binds the 27
// parameter records in the index order of CdParamIndex.h, which the host
// parameters, the state chunk, the presets and the editor all share. Also the
// decay profile the decay display draws.
//
// Real-time: RunEffect allocates only on the mono-output path, when a block is
// longer than every block before it (the second effect output grows).
#pragma once
#include "framework/ZtfxC.h"
#include "reverb/CdFx.h"
#include "reverb/CdParamIndex.h"

class CdFx;

// Dispatch request: the output peak meters.
constexpr int kRequestPeakMeters = 101;

struct RequestPeakMeters
{
    float leftDb;  // output level since the last read, dB (kSilenceDb for silence)
    float rightDb;
    int updated;  // 1 when frames were metered since the last read, else 0
};

// Exponent on the "Late Decay" knob position: puts 2.5 s at the middle.
constexpr float kLateDecaySkew = 1.572713f;

// Capacity of the second effect output with one host output, in frames.
constexpr unsigned kMonoScratchFrames = 1024;

class ZtCDC : public ZtfxC
{
public:
    explicit ZtCDC(int numParams = kCdNumParams);
    ~ZtCDC() override;

    bool ContextSupported(const ZtfxContext* ctx) override;
    bool CreateEffect(ZtfxContext* ctx) override;
    int GetStatusCode() override;
    // Request 101 fills a RequestPeakMeters record at data; every other request does nothing.
    int Dispatch(int request, int arg1, int arg2, void* data, float arg3, int arg4) override;

    // The running reverb, or nullptr.
    CdFx* GetCdFx() const;

    // Display operations: message thread, under the processor's lock. They read
    // the records and the effect's meter words, which the audio thread writes
    // meanwhile; a lost update only affects what a meter shows.
    void GetLDampSpec(DampSpec* out);
    void GetEDampSpec(DampSpec* out);
    // Linear magnitudes of the late damping; nothing written without an active core.
    void GetLDampResponse(float* values, const float* phasors, int count);
    // Input damping in dB; nothing written without an effect.
    void GetEDampResponse(float* values, const float* phasors, int count);
    // Taps of the current "ReflType" at the current "ReflSize"; times and gains
    // each hold kReflectionMaxTapsOut.
    int GetReflectionTaps(float* times, float* gains);
    // Output peaks in dB since the last read (then reset), and whether frames were metered.
    bool GetPeakLevels(float* left, float* right);
    bool GetEnvLevels(float* inputLevel, float* envLevel);
    void GetDecayProfile(float* levels, float* times);

    float* monoScratch = nullptr;
    unsigned monoScratchFrames = 0;

protected:
    void RunEffect(float** in, float** out, unsigned n) override;
};

constexpr int kDecayProfilePoints = 10;
// Rows of the decay display, in Hz: roughly evenly spaced in log frequency.
extern const float DecayProfileFreqs[kDecayProfilePoints];

// Steady-state level (dB) and decay time (s) of the reverb at each of the
// DecayProfileFreqs, from the wrapper's current parameter values. Nothing is
// written without an effect or an active late core.
void ComputeDecayProfile(ZtCDC* wrapper, float* levels, float* decays);

// first[i] = (first[i] + second[i]) * 0.5
void MixToMono(float* first, const float* second, unsigned n);
