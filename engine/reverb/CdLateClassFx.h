// Common base of the late-reverb cores (plate and hall, each at two rate classes):
// the eight shared late parameters, the decay law that turns a decay time into
// the gain of one pass through the tank, and the late damping, a low and a high
// shelf applied where each half of the tank feeds the other.
//
// Lifecycle: construction may allocate (through the framework); UpdateDamping,
// EndInterp and the queries never allocate, lock or log.
#pragma once
#include <cstdint>

#include "dsp/BreakpointTable.h"
#include "dsp/EqObjInterp.h"
#include "dsp/QuietWatch.h"
#include "framework/Fx.h"
#include "reverb/Damping.h"
#include "reverb/LateShelves.h"

// The eight late parameters, shared by the cores and the late reverb. Each
// record starts blank (0.5, range 0..1, no name); the owner registers it.
struct CdLateParams
{
    FxParam decay;      // s
    FxParam size;       // factor, 1 = nominal
    FxParam loFreq;     // Hz
    FxParam loScale;    // factor on the decay time below loFreq
    FxParam midScale;   // between the corners
    FxParam hiFreq;     // Hz
    FxParam hiScale;    // above hiFreq
    FxParam diffusion;  // 0..1
};

// Sine and cosine tables of the modulation oscillators: 256 (value, delta)
// pairs, value 0.5 + 0.5 sin (or cos) of k / 256 of a cycle, delta the step to
// the next value, both to six decimals. The cosine table points into the sine
// table's data, a quarter cycle on.
constexpr int kLateQuarterFloats = 128;
constexpr int kLateTableFloats = 512 + kLateQuarterFloats;
extern const float kLateSineTable[kLateTableFloats];
extern const float* const kLateCosineTable;

// One modulation oscillator, advanced once per control block, and the delay it
// currently asks for: d whole frames plus the fraction f.
struct CdLateOsc
{
    float value = 0.0f;             // last table value, 0..1
    float rate = 1.0f;              // Hz
    float controlRate = 350.0f;     // control blocks per second
    float increment = 0.73142856f;  // table steps per control block: 256 rate / 350
    float phase = 0.0f;             // 0..256
    const float* table = nullptr;
    int32_t tableSize = 256;
    float tableSizeF = 256.0f;
    float frac = 0.0f;          // f
    float oneMinusFrac = 1.0f;  // 1 - f
    int32_t delay = 0;          // d
    int32_t delayPlusOne = 1;   // d + 1

    void SetRate(float r)
    {
        rate = r;
        increment = (float) (256.0 * r / 350.0);
    }

    // excursion: the largest modulation delay in frames.
    void Advance(int32_t excursion)
    {
        phase += increment;
        if (phase >= 256.0f)
            phase -= 256.0f;
        const int32_t k = (int32_t) phase;
        value = (phase - (float) k) * table[2 * k + 1] + table[2 * k];
        const float m = (float) excursion * value;
        delay = (int32_t) m;
        frac = m - (float) delay;
        oneMinusFrac = 1.0f - frac;
        delayPlusOne = delay + 1;
    }
};

class CdLateClassFx : public InterpTabFx, public CdLateParams
{
public:
    // pairs/numPairs: the core's constant decay table, (seconds, loop gain) ascending.
    CdLateClassFx(float sampleRate, const char* name, int interpCapacity, const BreakpointPair* pairs,
                  int32_t numPairs);
    ~CdLateClassFx() override;

    void Clear() override;
    // Ends a ramp without snapping the shelf coefficients to their targets: the
    // per-frame increments have brought them there apart from rounding.
    void EndInterp() override;

    // Queries of the decay law and the damping curve. They read only the decay
    // table, the sample rate and their arguments, so the editor and the decay
    // profile may call them under the processor's lock while audio runs.
    virtual float GetSizeScale(float size) const = 0;
    virtual float BandScaleToDb(float bandScale, float decaySeconds, float sizeScale) const;
    virtual float DecayToLoopGain(float decaySeconds, float sizeScale) const;
    virtual float LoopGainToDecay(float loopGain, float sizeScale) const;
    virtual float GetOutputGain() const = 0;
    // values: count linear magnitudes; phasors: count (cos w, -sin w) pairs.
    virtual void GetLDampResponse(const DampSpec& spec, float* values, const float* phasors, int count) const;
    virtual void GetShelfSpecs(const DampSpec& spec, EqSpec* lowShelf, EqSpec* highShelf) const;

    // Redesigns both shelves from the current parameter values; ramps to them
    // while the core can interpolate, else takes them at once. Audio thread
    // (parameter callbacks) only.
    void UpdateDamping();
    static void UpdateDampingCallback(FxParam* p, Fx* owner);

    // Shelf pair on one crossing: x is the tank sample times the loop gain.
    // SingleW: the plate keeps each section's internal value in single precision,
    // the hall in double.
    template <bool SingleW>
    float RunShelves(double* lowState, double* highState, float x) const
    {
        return RunLateShelves<SingleW>(lowCur, highCur, lowState, highState, x);
    }

    // One frame of the coefficient ramp (during ProcessInterp).
    void StepShelves()
    {
        lowCur.b0 += lowInc.b0;
        lowCur.b1 += lowInc.b1;
        lowCur.b2 += lowInc.b2;
        lowCur.a1 += lowInc.a1;
        lowCur.a2 += lowInc.a2;
        highCur.b0 += highInc.b0;
        highCur.b1 += highInc.b1;
        highCur.b2 += highInc.b2;
        highCur.a1 += highInc.a1;
        highCur.a2 += highInc.a2;
    }

    // Zeroes the eight crossing states (the cores' Clear, with the tank).
    void ClearCrossings();
    // Registers the five damping records (same ranges and order in every core);
    // only the last applies its callback, which designs the shelves once for all.
    void RegisterDampingParams();

    // A block's working copy of both crossings' shelf states: the cores keep them
    // in locals so their stores into the ring buffer cannot force reloads.
    struct ShelfStateCopy
    {
        double ls1[2], hs1[2], ls2[2], hs2[2];
    };
    ShelfStateCopy CopyShelfStates() const
    {
        return { { lowState1[0], lowState1[1] },
                 { highState1[0], highState1[1] },
                 { lowState2[0], lowState2[1] },
                 { highState2[0], highState2[1] } };
    }
    void KeepShelfStates(const ShelfStateCopy& c)
    {
        for (int i = 0; i < 2; ++i)
        {
            lowState1[i] = c.ls1[i];
            highState1[i] = c.hs1[i];
            lowState2[i] = c.ls2[i];
            highState2[i] = c.hs2[i];
        }
    }

    BreakpointTable decayTable;
    // Previous internal values (w1, w2) of each section at each crossing. The
    // first crossing feeds the first half of the tank, the second the second.
    double lowState2[2] = { 0.0, 0.0 };
    double lowState1[2] = { 0.0, 0.0 };
    double highState2[2] = { 0.0, 0.0 };
    double highState1[2] = { 0.0, 0.0 };
    EqCoeffs lowCur = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    EqCoeffs lowTarget = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    EqCoeffs lowInc = { 0.0, 0.0, 0.0, 0.0, 0.0 };
    EqCoeffs highCur = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    EqCoeffs highTarget = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    EqCoeffs highInc = { 0.0, 0.0, 0.0, 0.0, 0.0 };
    // Set by the late reverb before each Run: the block's input is all zero. With
    // the tank and the crossings known to hold only zeros the block is skipped.
    bool zeroInput = false;
    QuietWatch quiet;
    // Set until the concrete core has registered every parameter: before that a
    // size change must not look up the loop gain (its records are not there yet).
    bool constructing = true;
};
