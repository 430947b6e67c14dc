// The reverb's effect wrapper, its parameter table and the decay profile.
#include "reverb/ZtCDC.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dsp/DspUtil.h"
#include "dsp/EqObjInterp.h"
#include "framework/ZtLog.h"
#include "reverb/CdFx.h"
#include "reverb/CdLateClassFx.h"
#include "reverb/CdLateFx.h"
#include "reverb/EarlyReflections.h"
#include "reverb/ReflectionPatternTable.h"

// ---------------------------------------------------------------- choice units

static void CopyText(const char* text, char* dst, int size)
{
    // Checked before the cast below, where a size of zero or less would wrap to a huge room.
    if (dst == nullptr || size <= 0)
        return;
    // One byte is kept back for the terminator. With size 4, "Plate" gets room 3, so dst receives
    // "Pla" and the terminator lands in dst[3], its last byte.
    const size_t room = (size_t) size - 1;
    size_t len = strlen(text);
    if (len > room)
        len = room;
    memcpy(dst, text, len);
    dst[len] = '\0';
}

void FormatReflType(const FxUIUnit*, float value, char* dst, int size)
{
    // ReflectionPatternIndex holds the value to the table's range, so the lookup needs no check of
    // its own: 3.7 shows entry 3, and 40 shows entry 12.
    CopyText(ReflectionPatternTable[ReflectionPatternIndex(value)].name, dst, size);
}

void FormatLateAlg(const FxUIUnit*, float value, char* dst, int size)
{
    // Values of 2 and up, of -1 and below, and NaN match neither branch and keep this initial
    // text. -0.5 shows "Hall" and 1.9 shows "Plate".
    const char* text = "";
    // Truncation toward zero: anything above -1 and below 1 is algorithm 0.
    if (value > -1.0f && value < 1.0f)
        text = "Hall";
    else if (value >= 1.0f && value < 2.0f)
        text = "Plate";
    CopyText(text, dst, size);
}

const FxUIUnit ReflTypeUnit = { nullptr, FormatReflType, nullptr, nullptr, "", "" };
const FxUIUnit LateAlgUnit = { nullptr, FormatLateAlg, nullptr, nullptr, "", "" };

// ---------------------------------------------------------------- parameter table

namespace
{
// Which object CreateEffect searches for a row's internalName: the CdFx itself or the late effect
// inside it.
enum TargetFx
{
    kTargetCdFx,
    kTargetLate
};

// One wrapper parameter and the effect parameter it drives. The link between them is text resolved
// at run time, so a misspelled internalName still compiles and shows up only as a logged error in
// CreateEffect.
struct CdParamRow
{
    const char* name;
    const FxUIUnit* unit;
    int flags;
    TargetFx owner;
    // Key for FindParam on the owner, independent of name: "Late Decay" is found as "decay".
    // Renaming a parameter inside the effect means changing this text too.
    const char* internalName;
};

// Index order is shared by the host parameters, the state chunk, the presets and
// the editor: never reorder.
const CdParamRow kCdParamTable[kCdNumParams] = {
    { "Enable", &OnOffUnit, kFxWholeSteps, kTargetCdFx, "Enable" },
    { "ReflType", &ReflTypeUnit, kFxWholeSteps, kTargetCdFx, "Refl Type" },
    { "ReflSize", &FactorUnit, 0, kTargetCdFx, "Refl Size" },
    { "EDamp LoFreq", &FreqUnit, kFxLogTaper, kTargetCdFx, "EDamp loFreq" },
    { "EDamp LoGain", &DecibelUnit, 0, kTargetCdFx, "EDamp loGain" },
    { "EDamp MidGain", &DecibelUnit, 0, kTargetCdFx, "EDamp midGain" },
    { "EDamp HiFreq", &FreqUnit, kFxLogTaper, kTargetCdFx, "EDamp hiFreq" },
    { "EDamp HiGain", &DecibelUnit, 0, kTargetCdFx, "EDamp hiGain" },
    { "Late Alg", &LateAlgUnit, kFxWholeSteps, kTargetLate, "type" },
    { "Late Decay", &SecondsUnit, kFxLogTaper, kTargetLate, "decay" },
    { "Late Size", &FactorUnit, 0, kTargetLate, "size" },
    { "LDamp LoFreq", &FreqUnit, kFxLogTaper, kTargetLate, "loFreq" },
    { "LDamp LoScale", &FactorUnit, kFxLogTaper, kTargetLate, "loScale" },
    { "LDamp MidScale", &FactorUnit, kFxLogTaper, kTargetLate, "midScale" },
    { "LDamp HiFreq", &FreqUnit, kFxLogTaper, kTargetLate, "hiFreq" },
    { "LDamp HiScale", &FactorUnit, kFxLogTaper, kTargetLate, "hiScale" },
    { "Env Enable", &OnOffUnit, kFxWholeSteps, kTargetCdFx, "Env enable" },
    { "Env Thresh", &DecibelUnit, 0, kTargetCdFx, "Env thresh" },
    { "Env Attack", &MsecUnit, kFxLogTaper, kTargetCdFx, "Env attack" },
    { "Env Hold", &MsecUnit, kFxLogTaper, kTargetCdFx, "Env hold" },
    { "Env Release", &MsecUnit, kFxLogTaper, kTargetCdFx, "Env release" },
    { "Dry Delay", &MsecUnit, 0, kTargetCdFx, "Dry delay" },
    { "Wet Delay", &MsecUnit, 0, kTargetCdFx, "Wet delay" },
    { "Wet Mix", &PercentUnit, 0, kTargetCdFx, "Wet mix" },
    { "Late Mix", &PercentUnit, 0, kTargetCdFx, "Late mix" },
    { "Output Gain", &DecibelUnit, 0, kTargetCdFx, "Output gain" },
    { "Diffusion", &PercentUnit, 0, kTargetCdFx, "Diffusion" },
};
}  // namespace

// ---------------------------------------------------------------- ZtCDC

ZtCDC::ZtCDC(int count) : ZtfxC(count) {}

ZtCDC::~ZtCDC()
{
    // The buffer comes from calloc or malloc, so it is released with free, not delete[].
    free(monoScratch);
    monoScratch = nullptr;
    monoScratchFrames = 0;
}

bool ZtCDC::ContextSupported(const ZtfxContext* ctx)
{
    // RunEffect passes the effect arrays of exactly two inputs and two outputs, so wider layouts
    // are refused here.
    return ctx != nullptr && ctx->numIn <= 2 && ctx->numOut <= 2 && ZtfxRateSupported(ctx->sampRate);
}

// The unchecked cast relies on CreateEffect storing nothing but a CdFx in effect. A null effect
// stays null through the cast, which is what callers test for.
CdFx* ZtCDC::GetCdFx() const { return static_cast<CdFx*>(effect); }

bool ZtCDC::CreateEffect(ZtfxContext* ctx)
{
    // Refusal comes before any change: a false return leaves the current effect and context in
    // place, and ctx is not taken over. Once accepted, ctx belongs to the wrapper, and a later
    // call with a different context deletes it.
    if (!ContextSupported(ctx))
        return false;
    // Normally called with no effect (the caller deletes it first); a second call
    // replaces the first effect rather than leaking it.
    delete effect;
    effect = nullptr;
    // A repeated call may pass the context already held. Deleting it then would leave ctx dangling
    // for the reads below.
    if (context != nullptr && context != ctx)
        delete context;
    context = ctx;

    CdFx* fx = new CdFx(ctx->sampRate);
    effect = fx;

    // The effect writes two outputs, so a mono host needs somewhere to put the second. Allocating
    // it here means blocks of up to kMonoScratchFrames cost RunEffect no allocation.
    if (ctx->numOut == 1)
    {
        free(monoScratch);
        monoScratch = static_cast<float*>(calloc(kMonoScratchFrames, sizeof(float)));
        // A failed allocation is recorded as capacity 0, so RunEffect tries again at its next
        // non-empty block.
        monoScratchFrames = monoScratch != nullptr ? kMonoScratchFrames : 0;
    }
    else
    {
        free(monoScratch);
        monoScratch = nullptr;
        monoScratchFrames = 0;
    }

    // The second bound covers a wrapper constructed with fewer records than the table has rows.
    for (int i = 0; i < kCdNumParams && i < numParams; ++i)
    {
        const CdParamRow& row = kCdParamTable[i];
        Fx* owner = row.owner == kTargetLate ? fx->LateFx() : static_cast<Fx*>(fx);
        // Targets are looked up in the effect just built, so the whole table is bound again each
        // time the effect is replaced.
        FxParam* target = owner != nullptr ? owner->FindParam(row.internalName) : nullptr;
        // A name that is not found is reported but does not end the loop: the record is
        // initialised with a null target and the remaining rows are still bound.
        if (target == nullptr && LogLevel >= kLogError)
            LogError("ZtCDC", "no effect parameter \"%s\" for \"%s\"", row.internalName, row.name);
        params[i].Init(row.name, row.unit, row.flags, target, nullptr, nullptr);
        // Set after Init, so the skew is the last value written to the record.
        if (i == kCdLateDecay)
            params[i].skew = kLateDecaySkew;
    }
    return true;
}

int ZtCDC::GetStatusCode() { return 0; }

void MixToMono(float* first, const float* second, unsigned n)
{
    // Averaging keeps two full-scale channels within full scale and leaves identical channels at
    // their level: 0.8 and 0.4 give 0.6.
    for (unsigned i = 0; i < n; ++i)
        first[i] = (first[i] + second[i]) * 0.5f;
}

void ZtCDC::RunEffect(float** in, float** out, unsigned n)
{
    const bool monoIn = context->numIn == 1;
    const bool monoOut = context->numOut == 1;

    if (monoOut && n > monoScratchFrames)
    {
        // A block longer than any before: the one allocation on the audio thread.
        free(monoScratch);
        // The old samples are not needed, because the scratch is rewritten in each block before it
        // is mixed. That is why this frees and allocates instead of using realloc.
        monoScratch = static_cast<float*>(malloc((size_t) n * sizeof(float)));
        monoScratchFrames = monoScratch != nullptr ? n : 0;
    }
    if (monoOut && monoScratch == nullptr)
    {
        // The effect needs a second output to run: pass the block through.
        if (out[0] != in[0])
            memmove(out[0], in[0], (size_t) n * sizeof(float));
        return;
    }

    // With one host output, the effect's right channel goes to the scratch and is folded into
    // out[0] after the run.
    float* fxOut[2] = { out[0], monoOut ? monoScratch : out[1] };
    float* fxIn[2] = { in[0], monoIn ? in[0] : in[1] };
    if (monoIn)
    {
        // In place, input 0 is output 0, which the effect scales before it reads
        // its second input (the switch-on fade of "Enable"): give the second
        // input its own copy, in the second output, which it then overwrites.
        if (fxOut[1] != in[0])
            memmove(fxOut[1], in[0], (size_t) n * sizeof(float));
        fxIn[1] = fxOut[1];
    }
    effect->Run(fxIn, fxOut, n);
    if (monoOut)
        MixToMono(out[0], monoScratch, n);
}

// The return value is 0 on every path, so a caller learns whether the levels are fresh from the
// record's updated field.
int ZtCDC::Dispatch(int request, int, int, void* data, float, int)
{
    if (request != kRequestPeakMeters || data == nullptr)
        return 0;
    RequestPeakMeters* meters = static_cast<RequestPeakMeters*>(data);
    CdFx* fx = GetCdFx();
    if (fx == nullptr)
    {
        meters->leftDb = kSilenceDb;
        meters->rightDb = kSilenceDb;
        meters->updated = 0;
        return 0;
    }
    // These are the same meters GetPeakLevels reads, and reading resets them. Two callers polling
    // both routes would each see only part of the peaks.
    fx->GetMeterLevels(&meters->leftDb, &meters->rightDb);
    meters->updated = fx->TakeMeterUpdate() ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------- display operations

static float ParamValue(ZtfxC* w, int index)
{
    FxUIParam* p = w->GetParam(index);
    // A missing record reads as 0, so the display code can fill its specs without checking each
    // index.
    return p != nullptr ? (float) p->value : 0.0f;
}

void ZtCDC::GetLDampSpec(DampSpec* out)
{
    if (out == nullptr)
        return;
    // Here low, mid and high are scale factors, while GetEDampSpec puts decibels in the same
    // fields. A spec must therefore go to the response function of its own kind.
    out->lowFrequency = ParamValue(this, kCdLDampLoFreq);
    out->low = ParamValue(this, kCdLDampLoScale);
    out->mid = ParamValue(this, kCdLDampMidScale);
    out->highFrequency = ParamValue(this, kCdLDampHiFreq);
    out->high = ParamValue(this, kCdLDampHiScale);
    out->decay = ParamValue(this, kCdLateDecay);
    out->size = ParamValue(this, kCdLateSize);
}

void ZtCDC::GetEDampSpec(DampSpec* out)
{
    if (out == nullptr)
        return;
    out->lowFrequency = ParamValue(this, kCdEDampLoFreq);
    out->low = ParamValue(this, kCdEDampLoGain);
    out->mid = ParamValue(this, kCdEDampMidGain);
    out->highFrequency = ParamValue(this, kCdEDampHiFreq);
    out->high = ParamValue(this, kCdEDampHiGain);
    // The input damping has no decay or size parameter. Zeroing the fields keeps the caller's spec
    // free of uninitialised values.
    out->decay = 0.0f;
    out->size = 0.0f;
}

void ZtCDC::GetLDampResponse(float* values, const float* phasors, int count)
{
    CdFx* fx = GetCdFx();
    if (fx == nullptr || values == nullptr || phasors == nullptr)
        return;
    DampSpec spec;
    GetLDampSpec(&spec);
    fx->GetLDampResponse(spec, values, phasors, count);
}

void ZtCDC::GetEDampResponse(float* values, const float* phasors, int count)
{
    CdFx* fx = GetCdFx();
    if (fx == nullptr || values == nullptr || phasors == nullptr)
        return;
    DampSpec spec;
    GetEDampSpec(&spec);
    fx->GetEDampResponse(spec, values, phasors, count);
}

int ZtCDC::GetReflectionTaps(float* times, float* gains)
{
    if (times == nullptr || gains == nullptr)
        return 0;
    // The pattern the effect plays for the same value.
    const int index = ReflectionPatternIndex(ParamValue(this, kCdReflType));
    // The leading :: selects the free function. Without it, the name would resolve to this
    // two-argument member and fail to compile.
    return ::GetReflectionTaps(ParamValue(this, kCdReflSize), index, times, gains);
}

bool ZtCDC::GetPeakLevels(float* left, float* right)
{
    CdFx* fx = GetCdFx();
    if (fx == nullptr)
    {
        if (left != nullptr)
            *left = kSilenceDb;
        if (right != nullptr)
            *right = kSilenceDb;
        return false;
    }
    // Both levels are read into locals even when the caller passes one null pointer, so a call for
    // a single channel still consumes both peaks.
    float l = kSilenceDb;
    float r = kSilenceDb;
    fx->GetMeterLevels(&l, &r);
    if (left != nullptr)
        *left = l;
    if (right != nullptr)
        *right = r;
    return fx->TakeMeterUpdate();
}

bool ZtCDC::GetEnvLevels(float* inputLevel, float* envLevel)
{
    CdFx* fx = GetCdFx();
    float in = kSilenceDb;
    float env = kSilenceDb;
    // Without an effect the call is skipped, so both outputs receive kSilenceDb and the result is
    // false.
    const bool valid = fx != nullptr && fx->GetEnvLevels(&in, &env);
    if (inputLevel != nullptr)
        *inputLevel = in;
    if (envLevel != nullptr)
        *envLevel = env;
    return valid;
}

void ZtCDC::GetDecayProfile(float* levels, float* times) { ComputeDecayProfile(this, levels, times); }

// Each row is about 2.15 times the one before, so three rows span a factor of ten: 20, 200, 2000,
// 20000.
const float DecayProfileFreqs[kDecayProfilePoints] = { 20, 43, 93, 200, 431, 928, 2000, 4309, 9283, 20000 };

void ComputeDecayProfile(ZtCDC* wrapper, float* levels, float* decays)
{
    if (wrapper == nullptr || levels == nullptr || decays == nullptr)
        return;
    CdFx* fx = wrapper->GetCdFx();
    const ZtfxContext* ctx = wrapper->GetContext();
    CdLateClassFx* core = fx != nullptr && fx->late != nullptr ? fx->late->activeCore : nullptr;
    // Returning here leaves both arrays as they were, so a caller that draws them must fill them
    // beforehand.
    if (fx == nullptr || ctx == nullptr || core == nullptr)
        return;

    DampSpec eSpec;
    DampSpec lSpec;
    wrapper->GetEDampSpec(&eSpec);
    wrapper->GetLDampSpec(&lSpec);

    EqSpec eLo;
    EqSpec eHi;
    fx->GetShelfSpecs(eSpec, &eLo, &eHi);
    const EqCoeffs eLoC = DesignEqSection(kEqLowShelf, eLo);
    const EqCoeffs eHiC = DesignEqSection(kEqHighShelf, eHi);

    EqSpec lLo;
    EqSpec lHi;
    // The late shelves come from the active core rather than from CdFx, so the profile follows the
    // algorithm that is running.
    core->GetShelfSpecs(lSpec, &lLo, &lHi);
    const EqCoeffs lLoC = DesignEqSection(kEqLowShelf, lLo);
    const EqCoeffs lHiC = DesignEqSection(kEqHighShelf, lHi);

    // The same size scale must go into DecayToLoopGain here and LoopGainToDecay below. With
    // different scales, the decay would not convert back to the value it came from.
    const float s = core->GetSizeScale(lSpec.size);
    const double g = core->DecayToLoopGain(lSpec.decay, s);
    const double outGain = core->GetOutputGain();
    const double rate = ctx->sampRate;

    for (int i = 0; i < kDecayProfilePoints; ++i)
    {
        const float w = (float) (2.0 * kPi * (double) DecayProfileFreqs[i] / rate);
        // zr and zi are the real and imaginary parts of e^(-jw), one sample of delay at this
        // frequency. At 48000 Hz, the 2000 Hz row has w of about 0.262.
        const float zr = (float) std::cos((double) w);
        const float zi = (float) -std::sin((double) w);
        const double e = EqSectionMagSq(eLoC, zr, zi) * EqSectionMagSq(eHiC, zr, zi);
        const double l = EqSectionMagSq(lLoC, zr, zi) * EqSectionMagSq(lHiC, zr, zi);
        // Power gain of one trip round the loop, hence g squared beside the squared magnitudes in
        // l. Successive passes add up as 1 + a + a*a + ..., which is 1 / (1 - a) for a below 1: an
        // a of 0.5 doubles the power, about +3 dB.
        const double a = g * g * l;
        // Steady state of a loop with gain g times the late damping per pass, fed
        // through the input damping.
        levels[i] = (float) (10.0 * std::log10(e * outGain / (1.0 - a)));
        // The root turns power back into the amplitude gain that LoopGainToDecay takes. Where the
        // late damping is flat at 1, this is g again; a shelf that cuts lowers it.
        decays[i] = (float) core->LoopGainToDecay((float) std::sqrt(a), s);
    }
}
