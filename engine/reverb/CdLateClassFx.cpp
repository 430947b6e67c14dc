/*
 * Converts the decay time, size and band scales into the two shelves that damp the tank, and holds
 * the oscillators' table data. A band's decay time becomes a gain per pass through
 * DecayToLoopGain, its ratio to the overall gain becomes decibels, and GetShelfSpecs turns those
 * into the designs UpdateDamping stores as targets. From there the running coefficients either
 * ramp by per-frame increments, which StepShelves adds and EndInterp clears, or jump at once. The
 * queries take a DampSpec and leave the running filters alone, while UpdateDamping changes them
 * and reads the live parameter values.
 */
#include "reverb/CdLateClassFx.h"

#include <cmath>

// 256 (value, delta) pairs to six decimals; the delta of the last entry wraps to
// the first value. The first quarter cycle is repeated after the end, so the
// cosine table is the same data read a quarter cycle on.
// clang-format off
const float kLateSineTable[kLateTableFloats] = {
    0.500000f, 0.012271f, 0.512271f, 0.012263f, 0.524534f, 0.012248f, 0.536782f, 0.012227f,
    0.549009f, 0.012196f, 0.561205f, 0.012160f, 0.573365f, 0.012116f, 0.585481f, 0.012064f,
    0.597545f, 0.012006f, 0.609551f, 0.011939f, 0.621490f, 0.011866f, 0.633356f, 0.011786f,
    0.645142f, 0.011699f, 0.656841f, 0.011604f, 0.668445f, 0.011503f, 0.679948f, 0.011394f,
    0.691342f, 0.011279f, 0.702621f, 0.011157f, 0.713778f, 0.011028f, 0.724806f, 0.010892f,
    0.735698f, 0.010751f, 0.746449f, 0.010602f, 0.757051f, 0.010448f, 0.767499f, 0.010286f,
    0.777785f, 0.010119f, 0.787904f, 0.009946f, 0.797850f, 0.009766f, 0.807616f, 0.009581f,
    0.817197f, 0.009389f, 0.826586f, 0.009193f, 0.835779f, 0.008991f, 0.844770f, 0.008783f,
    0.853553f, 0.008571f, 0.862124f, 0.008352f, 0.870476f, 0.008128f, 0.878604f, 0.007901f,
    0.886505f, 0.007668f, 0.894173f, 0.007431f, 0.901604f, 0.007188f, 0.908792f, 0.006943f,
    0.915735f, 0.006692f, 0.922427f, 0.006437f, 0.928864f, 0.006179f, 0.935043f, 0.005918f,
    0.940961f, 0.005651f, 0.946612f, 0.005383f, 0.951995f, 0.005110f, 0.957105f, 0.004835f,
    0.961940f, 0.004556f, 0.966496f, 0.004276f, 0.970772f, 0.003992f, 0.974764f, 0.003706f,
    0.978470f, 0.003418f, 0.981888f, 0.003128f, 0.985016f, 0.002835f, 0.987851f, 0.002542f,
    0.990393f, 0.002246f, 0.992639f, 0.001949f, 0.994588f, 0.001652f, 0.996240f, 0.001352f,
    0.997592f, 0.001053f, 0.998645f, 0.000753f, 0.999398f, 0.000451f, 0.999849f, 0.000151f,
    1.000000f, -0.000151f, 0.999849f, -0.000451f, 0.999398f, -0.000753f, 0.998645f, -0.001053f,
    0.997592f, -0.001352f, 0.996240f, -0.001652f, 0.994588f, -0.001949f, 0.992639f, -0.002246f,
    0.990393f, -0.002542f, 0.987851f, -0.002835f, 0.985016f, -0.003128f, 0.981888f, -0.003418f,
    0.978470f, -0.003706f, 0.974764f, -0.003992f, 0.970772f, -0.004276f, 0.966496f, -0.004556f,
    0.961940f, -0.004835f, 0.957105f, -0.005110f, 0.951995f, -0.005383f, 0.946612f, -0.005651f,
    0.940961f, -0.005918f, 0.935043f, -0.006179f, 0.928864f, -0.006437f, 0.922427f, -0.006692f,
    0.915735f, -0.006943f, 0.908792f, -0.007188f, 0.901604f, -0.007431f, 0.894173f, -0.007668f,
    0.886505f, -0.007901f, 0.878604f, -0.008128f, 0.870476f, -0.008352f, 0.862124f, -0.008571f,
    0.853553f, -0.008783f, 0.844770f, -0.008991f, 0.835779f, -0.009193f, 0.826586f, -0.009389f,
    0.817197f, -0.009581f, 0.807616f, -0.009766f, 0.797850f, -0.009946f, 0.787904f, -0.010119f,
    0.777785f, -0.010286f, 0.767499f, -0.010448f, 0.757051f, -0.010602f, 0.746449f, -0.010751f,
    0.735698f, -0.010892f, 0.724806f, -0.011028f, 0.713778f, -0.011157f, 0.702621f, -0.011279f,
    0.691342f, -0.011394f, 0.679948f, -0.011503f, 0.668445f, -0.011604f, 0.656841f, -0.011699f,
    0.645142f, -0.011786f, 0.633356f, -0.011866f, 0.621490f, -0.011939f, 0.609551f, -0.012006f,
    0.597545f, -0.012064f, 0.585481f, -0.012116f, 0.573365f, -0.012160f, 0.561205f, -0.012196f,
    0.549009f, -0.012227f, 0.536782f, -0.012248f, 0.524534f, -0.012263f, 0.512271f, -0.012271f,
    0.500000f, -0.012271f, 0.487729f, -0.012263f, 0.475466f, -0.012248f, 0.463218f, -0.012227f,
    0.450991f, -0.012196f, 0.438795f, -0.012160f, 0.426635f, -0.012116f, 0.414519f, -0.012064f,
    0.402455f, -0.012006f, 0.390449f, -0.011939f, 0.378510f, -0.011866f, 0.366644f, -0.011786f,
    0.354858f, -0.011699f, 0.343159f, -0.011604f, 0.331555f, -0.011503f, 0.320052f, -0.011394f,
    0.308658f, -0.011279f, 0.297379f, -0.011157f, 0.286222f, -0.011028f, 0.275194f, -0.010892f,
    0.264302f, -0.010751f, 0.253551f, -0.010602f, 0.242949f, -0.010448f, 0.232501f, -0.010286f,
    0.222215f, -0.010119f, 0.212096f, -0.009946f, 0.202150f, -0.009766f, 0.192384f, -0.009581f,
    0.182803f, -0.009389f, 0.173414f, -0.009193f, 0.164221f, -0.008991f, 0.155230f, -0.008783f,
    0.146447f, -0.008571f, 0.137876f, -0.008352f, 0.129524f, -0.008128f, 0.121396f, -0.007901f,
    0.113495f, -0.007668f, 0.105827f, -0.007431f, 0.098396f, -0.007188f, 0.091208f, -0.006943f,
    0.084265f, -0.006692f, 0.077573f, -0.006437f, 0.071136f, -0.006179f, 0.064957f, -0.005918f,
    0.059039f, -0.005651f, 0.053388f, -0.005383f, 0.048005f, -0.005110f, 0.042895f, -0.004835f,
    0.038060f, -0.004556f, 0.033504f, -0.004276f, 0.029228f, -0.003992f, 0.025236f, -0.003706f,
    0.021530f, -0.003418f, 0.018112f, -0.003128f, 0.014984f, -0.002835f, 0.012149f, -0.002542f,
    0.009607f, -0.002246f, 0.007361f, -0.001949f, 0.005412f, -0.001652f, 0.003760f, -0.001352f,
    0.002408f, -0.001053f, 0.001355f, -0.000753f, 0.000602f, -0.000451f, 0.000151f, -0.000151f,
    0.0f, 0.000151f, 0.000151f, 0.000451f, 0.000602f, 0.000753f, 0.001355f, 0.001053f,
    0.002408f, 0.001352f, 0.003760f, 0.001652f, 0.005412f, 0.001949f, 0.007361f, 0.002246f,
    0.009607f, 0.002542f, 0.012149f, 0.002835f, 0.014984f, 0.003128f, 0.018112f, 0.003418f,
    0.021530f, 0.003706f, 0.025236f, 0.003992f, 0.029228f, 0.004276f, 0.033504f, 0.004556f,
    0.038060f, 0.004835f, 0.042895f, 0.005110f, 0.048005f, 0.005383f, 0.053388f, 0.005651f,
    0.059039f, 0.005918f, 0.064957f, 0.006179f, 0.071136f, 0.006437f, 0.077573f, 0.006692f,
    0.084265f, 0.006943f, 0.091208f, 0.007188f, 0.098396f, 0.007431f, 0.105827f, 0.007668f,
    0.113495f, 0.007901f, 0.121396f, 0.008128f, 0.129524f, 0.008352f, 0.137876f, 0.008571f,
    0.146447f, 0.008783f, 0.155230f, 0.008991f, 0.164221f, 0.009193f, 0.173414f, 0.009389f,
    0.182803f, 0.009581f, 0.192384f, 0.009766f, 0.202150f, 0.009946f, 0.212096f, 0.010119f,
    0.222215f, 0.010286f, 0.232501f, 0.010448f, 0.242949f, 0.010602f, 0.253551f, 0.010751f,
    0.264302f, 0.010892f, 0.275194f, 0.011028f, 0.286222f, 0.011157f, 0.297379f, 0.011279f,
    0.308658f, 0.011394f, 0.320052f, 0.011503f, 0.331555f, 0.011604f, 0.343159f, 0.011699f,
    0.354858f, 0.011786f, 0.366644f, 0.011866f, 0.378510f, 0.011939f, 0.390449f, 0.012006f,
    0.402455f, 0.012064f, 0.414519f, 0.012116f, 0.426635f, 0.012160f, 0.438795f, 0.012196f,
    0.450991f, 0.012227f, 0.463218f, 0.012248f, 0.475466f, 0.012263f, 0.487729f, 0.012271f,
    0.500000f, 0.012271f, 0.512271f, 0.012263f, 0.524534f, 0.012248f, 0.536782f, 0.012227f,
    0.549009f, 0.012196f, 0.561205f, 0.012160f, 0.573365f, 0.012116f, 0.585481f, 0.012064f,
    0.597545f, 0.012006f, 0.609551f, 0.011939f, 0.621490f, 0.011866f, 0.633356f, 0.011786f,
    0.645142f, 0.011699f, 0.656841f, 0.011604f, 0.668445f, 0.011503f, 0.679948f, 0.011394f,
    0.691342f, 0.011279f, 0.702621f, 0.011157f, 0.713778f, 0.011028f, 0.724806f, 0.010892f,
    0.735698f, 0.010751f, 0.746449f, 0.010602f, 0.757051f, 0.010448f, 0.767499f, 0.010286f,
    0.777785f, 0.010119f, 0.787904f, 0.009946f, 0.797850f, 0.009766f, 0.807616f, 0.009581f,
    0.817197f, 0.009389f, 0.826586f, 0.009193f, 0.835779f, 0.008991f, 0.844770f, 0.008783f,
    0.853553f, 0.008571f, 0.862124f, 0.008352f, 0.870476f, 0.008128f, 0.878604f, 0.007901f,
    0.886505f, 0.007668f, 0.894173f, 0.007431f, 0.901604f, 0.007188f, 0.908792f, 0.006943f,
    0.915735f, 0.006692f, 0.922427f, 0.006437f, 0.928864f, 0.006179f, 0.935043f, 0.005918f,
    0.940961f, 0.005651f, 0.946612f, 0.005383f, 0.951995f, 0.005110f, 0.957105f, 0.004835f,
    0.961940f, 0.004556f, 0.966496f, 0.004276f, 0.970772f, 0.003992f, 0.974764f, 0.003706f,
    0.978470f, 0.003418f, 0.981888f, 0.003128f, 0.985016f, 0.002835f, 0.987851f, 0.002542f,
    0.990393f, 0.002246f, 0.992639f, 0.001949f, 0.994588f, 0.001652f, 0.996240f, 0.001352f,
    0.997592f, 0.001053f, 0.998645f, 0.000753f, 0.999398f, 0.000451f, 0.999849f, 0.000151f,
};
// clang-format on

const float* const kLateCosineTable = kLateSineTable + kLateQuarterFloats;


CdLateClassFx::CdLateClassFx(float rate, const char* fxName, int interpCapacity, const BreakpointPair* pairs,
                             int32_t numPairs)
    : InterpTabFx(rate, fxName, interpCapacity), CdLateParams()
{
    // Only the pointer is kept, so the pairs must outlive this object.
    decayTable.pairs = pairs;
    decayTable.count = numPairs;
    constructing = true;
}

CdLateClassFx::~CdLateClassFx() = default;

// Empty because the sound history lies in the ring buffer, which belongs to the derived class:
// CdLateCore::Clear zeroes that buffer and then calls ClearCrossings.
void CdLateClassFx::Clear() {}

// The callback run by the last registration reads all five records as well as decay and size, so
// hiScale must stay last, and decay and size need their real values beforehand or the shelves are
// designed from the blank 0.5. It also calls GetSizeScale, which is pure virtual here, so this
// cannot be called from this class's own constructor.
void CdLateClassFx::RegisterDampingParams()
{
    loFreq.Init(this, "loFreq", 20.0f, 1000.0f, 200.0f, UpdateDampingCallback, false);
    loScale.Init(this, "loScale", 0.25f, 4.0f, 1.0f, UpdateDampingCallback, false);
    midScale.Init(this, "midScale", 0.25f, 4.0f, 1.0f, UpdateDampingCallback, false);
    hiFreq.Init(this, "hiFreq", 1000.0f, 20000.0f, 2000.0f, UpdateDampingCallback, false);
    hiScale.Init(this, "hiScale", 0.25f, 4.0f, 1.0f, UpdateDampingCallback, true);
}

// Only the filter memories go to zero. Coefficients, targets and increments stay, so clearing in
// the middle of a ramp silences the tail without disturbing the ramp.
void CdLateClassFx::ClearCrossings()
{
    lowState2[0] = lowState2[1] = 0.0;
    lowState1[0] = lowState1[1] = 0.0;
    highState2[0] = highState2[1] = 0.0;
    highState1[0] = highState1[1] = 0.0;
}

void CdLateClassFx::EndInterp()
{
    // The current coefficients may end a rounding error away from their targets. This does not
    // build up from ramp to ramp, since UpdateDamping measures the next distance from the current
    // values.
    InterpTabFx::EndInterp();
    // StepShelves adds these on every call, so increments left over here would push the
    // coefficients past their targets in a later ramp that did not redesign the shelves.
    lowInc = { 0.0, 0.0, 0.0, 0.0, 0.0 };
    highInc = { 0.0, 0.0, 0.0, 0.0, 0.0 };
}

float CdLateClassFx::DecayToLoopGain(float decaySeconds, float sizeScale) const
{
    // The table holds for size 1. A larger tank takes longer per pass and needs a lower gain for
    // the same decay, hence the division: 4 s at size 2 looks up the gain for 2 s. sizeScale must
    // not be zero.
    float g = BreakpointTable::Lookup(&decayTable, decaySeconds / sizeScale);
    // Keeps the band ratios of BandScaleToDb finite and the loop below unity.
    if ((double) g < 0.01)
        g = 0.01f;
    if ((double) g > 0.99)
        g = 0.99f;
    return g;
}

// The inverse of DecayToLoopGain: the table answers in seconds at size 1, and the product restores
// the real time, so a gain listed for 2 s gives 4 s at size 2. Where the forward direction clamped
// the gain, the round trip returns the decay of the limit, not the time first asked for.
float CdLateClassFx::LoopGainToDecay(float loopGain, float sizeScale) const
{
    return BreakpointTable::ReverseLookup(&decayTable, loopGain) * sizeScale;
}

// Gives the level a band must gain or lose on each pass, relative to the overall loop gain, to
// reach its own decay time. With a band gain of 0.5 and an overall gain of 0.8 the ratio is 0.625,
// or about -4.1 dB.
float CdLateClassFx::BandScaleToDb(float bandScale, float decaySeconds, float sizeScale) const
{
    // Band decays are capped at 60 s, the longest the decay law is made for.
    float bandDecay = decaySeconds * bandScale;
    // The cap acts on the band's decay before the division by size: 40 s times 4 is 160 s, cut to
    // 60 s, which at size 2 looks up 30 s.
    if (bandDecay > 60.0f)
        bandDecay = 60.0f;
    // Both gains come back clamped to 0.01..0.99, so the divisor is never zero, the logarithm's
    // argument is positive and the result stays within about 40 dB either way.
    const double ratio =
        (double) DecayToLoopGain(bandDecay, sizeScale) / (double) DecayToLoopGain(decaySeconds, sizeScale);
    return (float) (20.0 * std::log10(ratio));
}

// Splits three band levels over two shelves in series. For low +2, mid -1 and high -6 dB the low
// shelf gets +3 dB, and the high shelf -5 dB with an overall gain of 0.891 (-1 dB). Together they
// give +3 - 1 = +2 below the low corner, -1 between the corners and -5 - 1 = -6 above the high
// one.
void CdLateClassFx::GetShelfSpecs(const DampSpec& spec, EqSpec* lowShelf, EqSpec* highShelf) const
{
    const float sizeScale = GetSizeScale(spec.size);
    const float loDb = BandScaleToDb(spec.low, spec.decay, sizeScale);
    const float midDb = BandScaleToDb(spec.mid, spec.decay, sizeScale);
    const float hiDb = BandScaleToDb(spec.high, spec.decay, sizeScale);
    // Low shelf: low band relative to mid; high shelf: high band relative to mid,
    // carrying the mid band's gain as its overall gain.
    *lowShelf = { sampleRate, spec.lowFrequency, 0.0f, loDb - midDb, 1.0f };
    *highShelf = { sampleRate, spec.highFrequency, 0.0f, hiDb - midDb, (float) std::pow(10.0, midDb / 20.0) };
}

// Uses the same split as GetShelfSpecs but takes the decibels straight from the scale factors, so
// decay and size have no effect on the curve. The three factors must be above zero for the
// logarithms. phasors holds two floats per point, values one.
void CdLateClassFx::GetLDampResponse(const DampSpec& spec, float* values, const float* phasors, int count) const
{
    // The three values are linear decay-time factors here, shown as the curve.
    const double midDb = 20.0 * std::log10((double) spec.mid);
    // With low 2 and mid 0.5 the shelf gets 6.02 + 6.02 = 12.04 dB, a factor of 4. The mid gain of
    // 0.5 carried by the high shelf brings the low end of the curve back to 2.
    const EqSpec lowSpec = { sampleRate, spec.lowFrequency, 0.0f,
                             (float) (20.0 * std::log10((double) spec.low) - midDb), 1.0f };
    const EqSpec highSpec = { sampleRate, spec.highFrequency, 0.0f,
                              (float) (20.0 * std::log10((double) spec.high) - midDb),
                              (float) std::pow(10.0, midDb / 20.0) };
    const EqCoeffs lo = DesignEqSection(kEqLowShelf, lowSpec);
    const EqCoeffs hi = DesignEqSection(kEqHighShelf, highSpec);
    for (int i = 0; i < count; ++i)
    {
        float v = 1.0f;
        // The squared magnitudes of sections in series multiply, so one square root after both
        // gives the linear magnitude of the pair.
        v = (float) (v * EqSectionMagSq(lo, phasors + 2 * i));
        v = (float) (v * EqSectionMagSq(hi, phasors + 2 * i));
        values[i] = std::sqrt(v);
    }
}

// Any one of the inputs can move both shelves, because every band level depends on decay and size
// and both shelves are relative to the mid band. Both are therefore redesigned on each call.
void CdLateClassFx::UpdateDamping()
{
    // The values are matched to DampSpec's fields by position and are all floats, so a changed
    // order would still compile and damp the wrong band.
    const DampSpec spec = { loFreq.value,  loScale.value, midScale.value, hiFreq.value,
                            hiScale.value, decay.value,   size.value };
    EqSpec lowSpec;
    EqSpec highSpec;
    GetShelfSpecs(spec, &lowSpec, &highSpec);
    lowTarget = DesignEqSection(kEqLowShelf, lowSpec);
    highTarget = DesignEqSection(kEqHighShelf, highSpec);
    if (CanInterp())
    {
        StartInterp();
        // The distance is taken from the current coefficients, not from the previous targets, so a
        // change during a ramp bends it without a jump. With r = 0.01, b0 going from 1.0 to 0.9
        // moves by -0.001 a frame and arrives after 100 frames. Double precision keeps the summed
        // rounding small.
        const double r = (double) interpRecip;
        lowInc = { (lowTarget.b0 - lowCur.b0) * r, (lowTarget.b1 - lowCur.b1) * r, (lowTarget.b2 - lowCur.b2) * r,
                   (lowTarget.a1 - lowCur.a1) * r, (lowTarget.a2 - lowCur.a2) * r };
        highInc = { (highTarget.b0 - highCur.b0) * r, (highTarget.b1 - highCur.b1) * r,
                    (highTarget.b2 - highCur.b2) * r, (highTarget.a1 - highCur.a1) * r,
                    (highTarget.a2 - highCur.a2) * r };
    }
    else
    {
        lowCur = lowTarget;
        highCur = highTarget;
        // Clears what an unfinished ramp may have left, so that a later StepShelves cannot move
        // the coefficients off the values just taken.
        lowInc = { 0.0, 0.0, 0.0, 0.0, 0.0 };
        highInc = { 0.0, 0.0, 0.0, 0.0, 0.0 };
    }
}

// Shared by all five damping records, so which one changed does not matter. The cast is unchecked:
// the owner must be a CdLateClassFx.
void CdLateClassFx::UpdateDampingCallback(FxParam*, Fx* owner) { static_cast<CdLateClassFx*>(owner)->UpdateDamping(); }
