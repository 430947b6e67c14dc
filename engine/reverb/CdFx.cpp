// The top-level reverb effect and its damping curves.
#include "reverb/CdFx.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dsp/DelayLineSet.h"
#include "dsp/DspUtil.h"
#include "dsp/EqObjInterp.h"
#include "dsp/GainRamp.h"
#include "dsp/PeakMeter.h"
#include "dsp/Sse2.h"

#if CALDRINE_AVX_COPIES
#include <immintrin.h>
#endif
#include "framework/ZtLog.h"
#include "reverb/CdDiff.h"
#include "reverb/CdLateClassFx.h"
#include "reverb/CdLateFx.h"
#include "reverb/EarlyReflections.h"
#include "reverb/EnvelopeFollower.h"
#include "reverb/ReflectionPatternTable.h"

// Without SSE2 the two input-damping shelves run one after the other through
// EqObjInterp::Process.


namespace
{
constexpr double kInterpSeconds = 0.004;  // every ramp and crossfade of the effect
constexpr double kMaxDelaySeconds = 0.5;  // dry and wet pre-delays, early reflections

CdFx* AsCdFx(Fx* fx) { return static_cast<CdFx*>(fx); }
CdFx* AsCdFx(InterpFx* fx) { return static_cast<CdFx*>(fx); }

// Equal-power pair for a mix p: the first part cos((1 - p) pi/2), the other
// cos(p pi/2), with 1 - p formed in single precision.
void MixGains(float p, float* first, float* other)
{
    const float q = 1.0f - p;
    *first = (float) std::cos((double) q * kPi / 2.0);
    *other = (float) std::cos((1.0 - (double) q) * kPi / 2.0);
}

// The input damping: the low shelf, then the high shelf, in place on out. While
// both are steady (no ramp, no setting waiting) the two sections run in one loop,
// both channels in the two double lanes: each section's arithmetic is the steady
// section's of EqObjInterp::Process to the letter, frame by frame, so the result
// is bit for bit the same, but the two sections' feedback chains overlap instead
// of running one after the other.
// Both shelves steady with all their states zero: zero input then gives zero
// output and leaves the states zero, so the block need not run.
bool InputDampingQuiet(const EqObjInterp* lo, const EqObjInterp* hi)
{
    const EqObjInterp* eqs[2] = { lo, hi };
    for (const EqObjInterp* eq : eqs)
    {
        if (eq->remaining != 0 || eq->heldFlag != 0)
            return false;
        for (int i = 0; i < 2 * eq->numChannels; ++i)
            if (eq->stateA[i] != 0.0)
                return false;
    }
    return true;
}

#if CALDRINE_SSE2
// One steady shelf section on two lanes, as EqObjInterp's steady section:
// w = x - a1 s1 - a2 s2, y = b0 w + b1 s1 + b2 s2 in that order, then the state
// (w1, w2) moves on.
struct SectionLanes
{
    __m128d a1, a2, b0, b1, b2;
};

inline SectionLanes Broadcast(const EqCoeffs& c)
{
    return { _mm_set1_pd(c.a1), _mm_set1_pd(c.a2), _mm_set1_pd(c.b0), _mm_set1_pd(c.b1), _mm_set1_pd(c.b2) };
}

inline __attribute__((always_inline)) __m128d SectionStep(const SectionLanes& k, __m128d x, __m128d& s0, __m128d& s1)
{
    const __m128d w = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(k.a1, s0)), _mm_mul_pd(k.a2, s1));
    const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.b0, w), _mm_mul_pd(k.b1, s0)), _mm_mul_pd(k.b2, s1));
    s1 = s0;
    s0 = w;
    return y;
}

// A section's state per channel in stateA: (w1, w2) left, then right; lane 0 left.
inline void LoadStates(const double* st, __m128d* s0, __m128d* s1)
{
    *s0 = _mm_set_pd(st[2], st[0]);
    *s1 = _mm_set_pd(st[3], st[1]);
}

inline void StoreStates(double* st, __m128d s0, __m128d s1)
{
    _mm_storel_pd(st + 0, s0);
    _mm_storeh_pd(st + 2, s0);
    _mm_storel_pd(st + 1, s1);
    _mm_storeh_pd(st + 3, s1);
}

// The steady loop of both shelves.
inline __attribute__((always_inline)) void RunSteadyInputDamping(EqObjInterp* lo, EqObjInterp* hi, float** out,
                                                                 unsigned n)
{
    const SectionLanes lk = Broadcast(lo->coeffs), hk = Broadcast(hi->coeffs);
    __m128d ls0, ls1, hs0, hs1;
    LoadStates(lo->stateA, &ls0, &ls1);
    LoadStates(hi->stateA, &hs0, &hs1);
    float* l = out[0];
    float* r = out[1];
    for (unsigned j = 0; j < n; ++j)
    {
        const __m128d x = _mm_set_pd((double) r[j], (double) l[j]);
        const __m128d ly = SectionStep(lk, x, ls0, ls1);
        // The low shelf's output is rounded to float before the high shelf
        // takes it, as between two calls.
        const __m128 y = _mm_cvtpd_ps(SectionStep(hk, _mm_cvtps_pd(_mm_cvtpd_ps(ly)), hs0, hs1));
        _mm_store_ss(l + j, y);
        _mm_store_ss(r + j, _mm_shuffle_ps(y, y, 1));
    }
    StoreStates(lo->stateA, ls0, ls1);
    StoreStates(hi->stateA, hs0, hs1);
}

#if CALDRINE_AVX_COPIES
// The same two sections in four double lanes, one frame apart: lanes 0 and 1 run
// the low shelf on frame j (left, right) while lanes 2 and 3 run the high shelf
// on frame j - 1, whose input, the low shelf's output rounded to float, the
// previous step left. Per lane the steady section's operations in their order;
// the first frame's low shelf and the last frame's high shelf run alone.
CALDRINE_AVX_TARGET void RunSteadyInputDampingAvx(EqObjInterp* lo, EqObjInterp* hi, float** out, unsigned n)
{
    if (n == 0)
        return;
    const EqCoeffs& c = lo->coeffs;
    const EqCoeffs& d = hi->coeffs;
    const __m256d a1 = _mm256_set_pd(d.a1, d.a1, c.a1, c.a1), a2 = _mm256_set_pd(d.a2, d.a2, c.a2, c.a2);
    const __m256d b0 = _mm256_set_pd(d.b0, d.b0, c.b0, c.b0), b1 = _mm256_set_pd(d.b1, d.b1, c.b1, c.b1);
    const __m256d b2 = _mm256_set_pd(d.b2, d.b2, c.b2, c.b2);
    __m128d ls0, ls1, hs0, hs1;
    LoadStates(lo->stateA, &ls0, &ls1);
    LoadStates(hi->stateA, &hs0, &hs1);
    float* l = out[0];
    float* r = out[1];

    // Frame 0's low shelf alone; f: its output as floats in lanes 0 and 1, the
    // next high input.
    __m128 f = _mm_cvtpd_ps(SectionStep(Broadcast(c), _mm_set_pd((double) r[0], (double) l[0]), ls0, ls1));
    __m256d s0 = _mm256_insertf128_pd(_mm256_castpd128_pd256(ls0), hs0, 1);
    __m256d s1 = _mm256_insertf128_pd(_mm256_castpd128_pd256(ls1), hs1, 1);
    for (unsigned j = 1; j < n; ++j)
    {
        const __m128 in = _mm_unpacklo_ps(_mm_load_ss(l + j), _mm_load_ss(r + j));
        const __m256d x4 = _mm256_cvtps_pd(_mm_movelh_ps(in, f));
        const __m256d w = _mm256_sub_pd(_mm256_sub_pd(x4, _mm256_mul_pd(a1, s0)), _mm256_mul_pd(a2, s1));
        const __m256d y =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(b0, w), _mm256_mul_pd(b1, s0)), _mm256_mul_pd(b2, s1));
        s1 = s0;
        s0 = w;
        f = _mm256_cvtpd_ps(y);
        // Lanes 2 and 3: frame j - 1's output.
        _mm_store_ss(l + j - 1, _mm_movehl_ps(f, f));
        _mm_store_ss(r + j - 1, _mm_shuffle_ps(f, f, 3));
    }
    // The last frame's high shelf alone.
    ls0 = _mm256_castpd256_pd128(s0);
    ls1 = _mm256_castpd256_pd128(s1);
    hs0 = _mm256_extractf128_pd(s0, 1);
    hs1 = _mm256_extractf128_pd(s1, 1);
    const __m128 y = _mm_cvtpd_ps(SectionStep(Broadcast(d), _mm_cvtps_pd(f), hs0, hs1));
    _mm_store_ss(l + n - 1, y);
    _mm_store_ss(r + n - 1, _mm_shuffle_ps(y, y, 1));
    StoreStates(lo->stateA, ls0, ls1);
    StoreStates(hi->stateA, hs0, hs1);
}
#endif
#endif

void RunInputDamping(EqObjInterp* lo, EqObjInterp* hi, float** out, unsigned n)
{
#if CALDRINE_SSE2
    const bool steady = lo->remaining == 0 && hi->remaining == 0 && lo->heldFlag == 0 && hi->heldFlag == 0 &&
                        lo->numChannels == 2 && hi->numChannels == 2;
    if (steady)
    {
#if CALDRINE_AVX_COPIES
        if (AvxCopiesUsable())
        {
            RunSteadyInputDampingAvx(lo, hi, out, n);
            return;
        }
#endif
        RunSteadyInputDamping(lo, hi, out, n);
        return;
    }
#endif
    EqObjInterp::Process(lo, out, out, n);
    EqObjInterp::Process(hi, out, out, n);
}

// ---- change callbacks (audio thread, from Fx::Run, or at registration)

void SetEnable(FxParam*, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    fx->PostMsg(CdFx::BeginEnableFade);
    fx->PostMsg(CdFx::ApplyEnable);
}

void SetEnvEnable(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    if (!fx->enable)
    {
        // Nothing of the chain runs while disabled: a fade here would run it for
        // 4 ms and leave that audio frozen in the tanks for the next switch-on.
        const bool on = p->value != 0.0f;
        GainRamp::SetGain(fx->envOnRamp, on ? 1.0f : 0.0f, false);
        GainRamp::SetGain(fx->envOffRamp, on ? 0.0f : 1.0f, false);
        fx->envelopeOn = on ? 1 : 0;
        return;
    }
    fx->PostMsg(CdFx::BeginEnvFade);
    fx->PostMsg(CdFx::ApplyEnvEnable);
}

void SetReflType(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    const ReflectionPattern* pattern = ReflectionPatternTable[ReflectionPatternIndex(p->value)].pattern;
    if (fx->CanInterp() && fx->early->fadeLength > 0)
        RequestReflectionPattern(fx->early, pattern);
    else
        SetReflectionPattern(fx->early, pattern);
}

void SetReflSize(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    if (fx->CanInterp())
        SetReflectionSize(fx->early, p->value);
    else
        SetReflectionSizeNow(fx->early, p->value);
}

void SetCdEDampParam(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    if (LogLevel >= kLogDebug)
        LogDebug("CdFx", "SetCdEDampParam: param %s", p->name);
    DampSpec spec;
    spec.lowFrequency = fx->pEDampLoFreq.value;
    spec.low = fx->pEDampLoGain.value;
    spec.mid = fx->pEDampMidGain.value;
    spec.highFrequency = fx->pEDampHiFreq.value;
    spec.high = fx->pEDampHiGain.value;
    spec.decay = 0.0f;
    spec.size = 0.0f;
    EqSpec lo;
    EqSpec hi;
    fx->GetShelfSpecs(spec, &lo, &hi);
    const bool ramp = fx->CanInterp();
    EqObjInterp::SetSpec(fx->lowShelf, lo, ramp);
    EqObjInterp::SetSpec(fx->highShelf, hi, ramp);
}

void SetEnvThresh(FxParam* p, Fx* owner) { SetEnvelopeThreshold(AsCdFx(owner)->envelope, p->value); }
void SetEnvAttack(FxParam* p, Fx* owner) { SetEnvelopeAttack(AsCdFx(owner)->envelope, p->value); }
void SetEnvHold(FxParam* p, Fx* owner) { SetEnvelopeHold(AsCdFx(owner)->envelope, p->value); }
void SetEnvRelease(FxParam* p, Fx* owner) { SetEnvelopeRelease(AsCdFx(owner)->envelope, p->value); }

int DelayFrames(float sampleRate, float ms)
{
    // Single precision, truncated; the delay line clamps to its maximum.
    const float frames = sampleRate * ms / 1000.0f;
    return frames > 0.0f ? (int) frames : 0;
}

void SetDryDelay(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    DelayLineSet::SetDelay(fx->dryDelay, DelayFrames(fx->sampleRate, p->value), fx->CanInterp());
}

void SetWetDelay(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    DelayLineSet::SetDelay(fx->wetDelay, DelayFrames(fx->sampleRate, p->value), fx->CanInterp());
}

void SetWetMix(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    float wet;
    float dry;
    MixGains(p->value, &wet, &dry);
    GainRamp::SetGain(fx->wetGain, wet, fx->CanInterp());
    GainRamp::SetGain(fx->dryGain, dry, fx->CanInterp());
}

void SetLateMix(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    float lateG;
    float earlyG;
    MixGains(p->value, &lateG, &earlyG);
    GainRamp::SetGain(fx->lateGain, lateG, fx->CanInterp());
    GainRamp::SetGain(fx->earlyGain, earlyG, fx->CanInterp());
}

void SetOutputGain(FxParam* p, Fx* owner)
{
    CdFx* fx = AsCdFx(owner);
    const float gain = (float) std::pow(10.0, (double) p->value / 20.0);
    GainRamp::SetGain(fx->outputGain, gain, fx->CanInterp());
}

void SetDiffusion(FxParam* p, Fx* owner)
{
    // Hand-over to two child effects: each takes the value at its next run.
    CdFx* fx = AsCdFx(owner);
    fx->diffuser->diffusion.SetPending(p->value);
    fx->late->diffusion.SetPending(p->value);
}
}  // namespace

// ---------------------------------------------------------------- construction

CdFx::CdFx(float rate) : InterpFx(rate, "CdFx")
{
    late = new CdLateFx(rate);
    early = CreateEarlyReflections(rate, (float) kMaxDelaySeconds);
    diffuser = new CdDiff(rate);
    lowShelf = EqObjInterp::Create(kEqLowShelf);
    highShelf = EqObjInterp::Create(kEqHighShelf);
    const int maxDelay = (int) ((double) rate * kMaxDelaySeconds);
    wetDelay = DelayLineSet::Create(maxDelay);
    dryDelay = DelayLineSet::Create(maxDelay);
    earlyGain = GainRamp::Create();
    lateGain = GainRamp::Create();
    wetGain = GainRamp::Create();
    dryGain = GainRamp::Create();
    outputGain = GainRamp::Create();
    envelope = CreateEnvelopeFollower(rate);
    meter = PeakMeter::Create(2);
    bypassRamp = GainRamp::Create();
    effectRamp = GainRamp::Create();
    envOnRamp = GainRamp::Create();
    envOffRamp = GainRamp::Create();

    fixedBlock = true;
    blockSize = kWorkFrames;
    for (int i = 0; i < kNumWorkBuffers; ++i)
        work[i] = static_cast<float*>(malloc(sizeof(float) * kWorkFrames));

    // Registration order is the order pending values are applied in a block.
    pEnable.Init(this, "Enable", 0.0f, 1.0f, 1.0f, SetEnable, true);
    pReflType.Init(this, "Refl Type", 0.0f, 12.0f, 0.0f, SetReflType, true);
    pReflSize.Init(this, "Refl Size", 0.5f, 1.5f, 1.0f, SetReflSize, true);
    // The two corner frequencies do not design at registration: the first full
    // design comes with "EDamp hiGain", when all five values are final.
    pEDampLoFreq.Init(this, "EDamp loFreq", 20.0f, 640.0f, 200.0f, SetCdEDampParam, false);
    pEDampLoGain.Init(this, "EDamp loGain", -24.0f, 0.0f, 0.0f, SetCdEDampParam, true);
    pEDampMidGain.Init(this, "EDamp midGain", -24.0f, 0.0f, -6.0f, SetCdEDampParam, true);
    pEDampHiFreq.Init(this, "EDamp hiFreq", 640.0f, 20000.0f, 2000.0f, SetCdEDampParam, false);
    pEDampHiGain.Init(this, "EDamp hiGain", -24.0f, 0.0f, -12.0f, SetCdEDampParam, true);
    pEnvEnable.Init(this, "Env enable", 0.0f, 1.0f, 0.0f, SetEnvEnable, true);
    pEnvThresh.Init(this, "Env thresh", -72.0f, 0.0f, -36.0f, SetEnvThresh, true);
    pEnvAttack.Init(this, "Env attack", 1.0f, 2000.0f, 100.0f, SetEnvAttack, true);
    pEnvHold.Init(this, "Env hold", 1.0f, 2000.0f, 100.0f, SetEnvHold, true);
    pEnvRelease.Init(this, "Env release", 1.0f, 2000.0f, 100.0f, SetEnvRelease, true);
    pDryDelay.Init(this, "Dry delay", 0.0f, 500.0f, 0.0f, SetDryDelay, true);
    pWetDelay.Init(this, "Wet delay", 0.0f, 500.0f, 0.0f, SetWetDelay, true);
    pWetMix.Init(this, "Wet mix", 0.0f, 1.0f, 0.5f, SetWetMix, true);
    pLateMix.Init(this, "Late mix", 0.0f, 1.0f, 0.5f, SetLateMix, true);
    pOutputGain.Init(this, "Output gain", -18.0f, 18.0f, 0.0f, SetOutputGain, true);
    pDiffusion.Init(this, "Diffusion", 0.0f, 1.0f, 0.5f, SetDiffusion, true);

    Reset();
    // 4 ms in double precision.
    interpLength = (unsigned) ((double) rate * kInterpSeconds);
    interpRecip = interpLength != 0 ? 1.0f / (float) interpLength : 0.0f;
    SetInterpLength(interpLength);
}

CdFx::~CdFx()
{
    delete late;
    delete diffuser;
    FreeEarlyReflections(early);
    EqObjInterp::Free(lowShelf);
    EqObjInterp::Free(highShelf);
    DelayLineSet::Free(wetDelay);
    DelayLineSet::Free(dryDelay);
    GainRamp* ramps[] = { earlyGain,  lateGain,   wetGain,   dryGain,   outputGain,
                          bypassRamp, effectRamp, envOnRamp, envOffRamp };
    for (GainRamp* r : ramps)
        GainRamp::Free(r);
    FreeEnvelopeFollower(envelope);
    PeakMeter::Free(meter);
    for (int i = 0; i < kNumWorkBuffers; ++i)
        free(work[i]);
}

void CdFx::Clear()
{
    late->Reset();
    diffuser->Reset();
    ClearEarlyReflections(early);
    EqObjInterp::Clear(lowShelf);
    EqObjInterp::Clear(highShelf);
    DelayLineSet::Clear(wetDelay);
    DelayLineSet::Clear(dryDelay);
    ClearEnvelopeFollower(envelope);
    for (int c = 0; c < kPeakMeterMaxChannels; ++c)
        meter->peak[c] = 0.0f;
}

void CdFx::SetInterpLength(unsigned frames)
{
    SetReflectionFadeLength(early, (int32_t) frames);
    EqObjInterp::SetRampLength(lowShelf, frames);
    EqObjInterp::SetRampLength(highShelf, frames);
    DelayLineSet::SetRampLength(wetDelay, frames);
    DelayLineSet::SetRampLength(dryDelay, frames);
    GainRamp* ramps[] = { earlyGain,  lateGain,   wetGain,   dryGain,   outputGain,
                          bypassRamp, effectRamp, envOnRamp, envOffRamp };
    for (GainRamp* r : ramps)
        r->rampLength = frames;
}

Fx* CdFx::LateFx() const { return late; }

// ---------------------------------------------------------------- the switches

void CdFx::BeginEnableFade(InterpFx* base)
{
    CdFx* fx = AsCdFx(base);
    fx->StartInterp();
    const bool ramp = fx->CanInterp();
    if (fx->pEnable.value != 0.0f)
    {
        fx->enableDirection = 1;
        GainRamp::SetGain(fx->effectRamp, 1.0f, ramp);
        GainRamp::SetGain(fx->bypassRamp, 0.0f, ramp);
    }
    else
    {
        fx->enableDirection = 0;
        GainRamp::SetGain(fx->effectRamp, 0.0f, ramp);
        GainRamp::SetGain(fx->bypassRamp, 1.0f, ramp);
    }
}

void CdFx::ApplyEnable(InterpFx* base)
{
    CdFx* fx = AsCdFx(base);
    fx->enable = fx->pEnable.value != 0.0f ? 1 : 0;
    if (!fx->enable)
        fx->Clear();  // a later switch-on starts without an old tail
}

void CdFx::BeginEnvFade(InterpFx* base)
{
    CdFx* fx = AsCdFx(base);
    fx->StartInterp();
    const bool ramp = fx->CanInterp();
    const bool on = fx->pEnvEnable.value != 0.0f;
    GainRamp::SetGain(fx->envOnRamp, on ? 1.0f : 0.0f, ramp);
    GainRamp::SetGain(fx->envOffRamp, on ? 0.0f : 1.0f, ramp);
}

void CdFx::ApplyEnvEnable(InterpFx* base)
{
    CdFx* fx = AsCdFx(base);
    fx->envelopeOn = fx->pEnvEnable.value != 0.0f ? 1 : 0;
}

// ---------------------------------------------------------------- processing

// Dry delay from out into work 2/3, then the wet path in place on out: wet delay,
// input damping, early part (into work 0/1, diffused) side by side with the late
// reverb, summed into out.
void CdFx::RunWetPath(float** out, unsigned n, bool gainsLater)
{
    float* dry[2] = { work[2], work[3] };
    float* earlyBuf[2] = { work[0], work[1] };
    DelayLineSet::Process(dryDelay, out, dry, n);
    DelayLineSet::Process(wetDelay, out, out, n);
    // Long after the input fell silent every state of the wet path is exactly
    // zero; each part then skips the block (see QuietWatch) while its indices run
    // on. zero: the input damping's output is all zero (it is its input).
    const bool zero = skipSilence && ChannelsZero(out, 2, n) && InputDampingQuiet(lowShelf, highShelf);
    bool earlyZero = false;
    if (zero)
        earlyZero = ProcessZeroEarlyReflections(early, out, earlyBuf, (int) n);
    else
    {
        RunInputDamping(lowShelf, highShelf, out, n);
        ProcessEarlyReflections(early, out, earlyBuf, (int) n);
    }
    diffuser->zeroInput = earlyZero;
    diffuser->Run(earlyBuf, earlyBuf, n);
    if (!gainsLater)
        GainRamp::Process(earlyGain, earlyBuf, earlyBuf, n);
    late->zeroInput = zero;
    late->Run(out, out, n);
    if (gainsLater)
        return;
    GainRamp::Process(lateGain, out, out, n);
    AddChannels(out, earlyBuf, 2, n);
}

namespace
{
bool SteadyStereo(const GainRamp* r) { return r->remaining == 0 && r->numChannels == 2; }

// The steady gains and sums from the late signal to the output in one pass, per
// sample the products and sums of the passes it replaces in their order:
// ((late x lateGain + early x earlyGain) x wetGain + dry x dryGain) x outputGain.
// out holds the late signal and receives the output.
struct SteadyMix
{
    float early, late, wet, dry, output;
};

inline __attribute__((always_inline)) void MixSteadyIn(float* const* out, float* const* early, float* const* dry,
                                                       const SteadyMix& g, unsigned n)
{
    for (int c = 0; c < 2; ++c)
    {
        float* o = out[c];
        const float* e = early[c];
        const float* d = dry[c];
        unsigned j = 0;
#if CALDRINE_SSE2
        const __m128 eg = _mm_set1_ps(g.early), lg = _mm_set1_ps(g.late), wg = _mm_set1_ps(g.wet);
        const __m128 dg = _mm_set1_ps(g.dry), og = _mm_set1_ps(g.output);
        for (; j + 4 <= n; j += 4)
        {
            const __m128 wet = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(o + j), lg), _mm_mul_ps(_mm_loadu_ps(e + j), eg));
            const __m128 mix = _mm_add_ps(_mm_mul_ps(wet, wg), _mm_mul_ps(_mm_loadu_ps(d + j), dg));
            _mm_storeu_ps(o + j, _mm_mul_ps(mix, og));
        }
#endif
        for (; j < n; ++j)
        {
            const float wet = o[j] * g.late + e[j] * g.early;
            o[j] = (wet * g.wet + d[j] * g.dry) * g.output;
        }
    }
}

#if CALDRINE_AVX_COPIES
// The same in eight-float vectors, the rest of each channel as above.
CALDRINE_AVX_TARGET void MixSteadyAvx(float* const* out, float* const* early, float* const* dry, const SteadyMix& g,
                                      unsigned n)
{
    const unsigned wide = n & ~7u;
    const __m256 eg = _mm256_set1_ps(g.early), lg = _mm256_set1_ps(g.late), wg = _mm256_set1_ps(g.wet);
    const __m256 dg = _mm256_set1_ps(g.dry), og = _mm256_set1_ps(g.output);
    for (int c = 0; c < 2; ++c)
    {
        float* o = out[c];
        const float* e = early[c];
        const float* d = dry[c];
        for (unsigned j = 0; j < wide; j += 8)
        {
            const __m256 wet =
                _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(o + j), lg), _mm256_mul_ps(_mm256_loadu_ps(e + j), eg));
            const __m256 mix = _mm256_add_ps(_mm256_mul_ps(wet, wg), _mm256_mul_ps(_mm256_loadu_ps(d + j), dg));
            _mm256_storeu_ps(o + j, _mm256_mul_ps(mix, og));
        }
    }
    if (wide < n)
    {
        float* restOut[2] = { out[0] + wide, out[1] + wide };
        float* restEarly[2] = { early[0] + wide, early[1] + wide };
        float* restDry[2] = { dry[0] + wide, dry[1] + wide };
        MixSteadyIn(restOut, restEarly, restDry, g, n - wide);
    }
}
#endif

void MixSteady(float* const* out, float* const* early, float* const* dry, const SteadyMix& g, unsigned n)
{
#if CALDRINE_AVX_COPIES
    if (AvxCopiesUsable())
    {
        MixSteadyAvx(out, early, dry, g, n);
        return;
    }
#endif
    MixSteadyIn(out, early, dry, g, n);
}
}  // namespace

// out = in with every NaN or infinite sample as 0 (in may be out). One such
// sample from the host would otherwise stay in the delay lines and the late
// feedback and turn every later output frame into NaN. Tested on the bits, so
// the compiler can vectorise it.
static void CopyFiniteInput(float** out, float** in, unsigned n)
{
    for (int c = 0; c < 2; ++c)
    {
        const float* x = in[c];
        float* y = out[c];
        for (unsigned i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy(&bits, &x[i], sizeof bits);
            y[i] = (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : x[i];
        }
    }
}

static void MultiplyByGain(float** out, const float* gain, unsigned n)
{
    for (int c = 0; c < 2; ++c)
    {
        float* x = out[c];
        for (unsigned i = 0; i < n; ++i)
            x[i] *= gain[i];
    }
}

void CdFx::ProcessSteady(float** in, float** out, unsigned n)
{
    if (!enable)
    {
        CopyChannels(out, in, 2, n);
        return;
    }
    float* dry[2] = { work[2], work[3] };
    // The dry path and the gate's key are taken from this copy of the input,
    // before the wet path works in place on it.
    CopyFiniteInput(out, in, n);
    if (envelopeOn)
        ProcessEnvelopeFollower(envelope, out, work[6], (int) n);
    const bool fused = !envelopeOn && SteadyStereo(earlyGain) && SteadyStereo(lateGain) && SteadyStereo(wetGain) &&
                       SteadyStereo(dryGain) && SteadyStereo(outputGain);
    RunWetPath(out, n, fused);
    if (fused)
    {
        float* early[2] = { work[0], work[1] };
        MixSteady(out, early, dry, { earlyGain->gain, lateGain->gain, wetGain->gain, dryGain->gain, outputGain->gain },
                  n);
        UpdatePeakMeter(meter, out, n);
        return;
    }

    if (envelopeOn)
        MultiplyByGain(out, work[6], n);

    GainRamp::Process(wetGain, out, out, n);
    GainRamp::Process(dryGain, dry, dry, n);
    AddChannels(out, dry, 2, n);
    GainRamp::Process(outputGain, out, out, n);
    UpdatePeakMeter(meter, out, n);
}

void CdFx::ProcessInterp(float** in, float** out, unsigned n)
{
    float* bypass[2] = { work[4], work[5] };
    float* dry[2] = { work[2], work[3] };
    float* ungated[2] = { work[0], work[1] };

    CopyFiniteInput(out, in, n);
    // The plain input's share, taken before anything works in place.
    GainRamp::Process(bypassRamp, out, bypass, n);
    // Switching on: the effect is fed a rising input.
    if (enableDirection == 1)
        GainRamp::Process(effectRamp, out, out, n);
    ProcessEnvelopeFollower(envelope, out, work[6], (int) n);

    RunWetPath(out, n, false);

    // Gated and ungated wet signal, weighed by the envelope crossfade.
    GainRamp::Process(envOffRamp, out, ungated, n);
    MultiplyByGain(out, work[6], n);
    GainRamp::Process(envOnRamp, out, out, n);
    AddChannels(out, ungated, 2, n);

    GainRamp::Process(wetGain, out, out, n);
    GainRamp::Process(dryGain, dry, dry, n);
    AddChannels(out, dry, 2, n);
    GainRamp::Process(outputGain, out, out, n);

    // Switching off: the effect's output fades out.
    if (enableDirection == 0)
        GainRamp::Process(effectRamp, out, out, n);
    AddChannels(out, bypass, 2, n);
    UpdatePeakMeter(meter, out, n);
}

// ---------------------------------------------------------------- meters

// Message thread, under the processor's lock: reads and clears the peak words
// that the audio thread's UpdatePeakMeter raises meanwhile (one relaxed word
// each; a peak landing between the read and the reset is lost).
void CdFx::GetMeterLevels(float* left, float* right)
{
    if (numIn == 1)
    {
        float peak = 0.0f;
        for (int c = 0; c < meter->numChannels && c < kPeakMeterMaxChannels; ++c)
        {
            const float p = meter->peak[c];
            if (p > peak)
                peak = p;
            meter->peak[c] = 0.0f;
        }
        *left = PeakToDb(peak);
        *right = PeakToDb(peak);
        return;
    }
    const float l = meter->peak[0];
    const float r = meter->peak[1];
    meter->peak[0] = 0.0f;
    meter->peak[1] = 0.0f;
    *left = PeakToDb(l);
    *right = PeakToDb(r);
}

// Same hand-over as the peaks: the audio thread adds to the frame count.
bool CdFx::TakeMeterUpdate()
{
    const bool any = meter->framesMetered != 0;
    meter->framesMetered = 0;
    return any;
}

bool CdFx::GetEnvLevels(float* inputLevelDb, float* envLevelDb)
{
    return GetEnvelopeLevels(envelope, inputLevelDb, envLevelDb);
}

// ---------------------------------------------------------------- damping curves

void CdFx::GetShelfSpecs(const DampSpec& spec, EqSpec* lo, EqSpec* hi) const
{
    lo->sampleRate = sampleRate;
    lo->frequency = spec.lowFrequency;
    lo->q = 0.0f;
    lo->gain = spec.low - spec.mid;
    lo->overallGain = 1.0f;
    hi->sampleRate = sampleRate;
    hi->frequency = spec.highFrequency;
    hi->q = 0.0f;
    hi->gain = spec.high - spec.mid;
    hi->overallGain = (float) std::pow(10.0, (double) spec.mid / 20.0);
}

int CdFx::GetEDampResponse(const DampSpec& spec, float* db, const float* phasors, int count)
{
    if (db == nullptr || phasors == nullptr || count <= 0)
        return count > 0 ? count : 0;
    EqSpec lo;
    EqSpec hi;
    GetShelfSpecs(spec, &lo, &hi);
    const EqCoeffs loC = DesignEqSection(kEqLowShelf, lo);
    const EqCoeffs hiC = DesignEqSection(kEqHighShelf, hi);
    for (int i = 0; i < count; ++i)
    {
        const float* z = phasors + 2 * i;
        float v = 1.0f;
        v = (float) (v * EqSectionMagSq(loC, z[0], z[1]));
        v = (float) (v * EqSectionMagSq(hiC, z[0], z[1]));
        db[i] = v > 0.0f ? (float) (10.0 * std::log10((double) v)) : kSilenceDb;
    }
    return count;
}

void CdFx::GetLDampResponse(const DampSpec& spec, float* values, const float* phasors, int count)
{
    CdLateClassFx* core = late != nullptr ? late->activeCore : nullptr;
    if (core == nullptr || values == nullptr || phasors == nullptr)
        return;
    core->GetLDampResponse(spec, values, phasors, count);
}
