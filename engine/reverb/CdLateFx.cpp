/*
 * Wraps two interchangeable reverb cores behind one effect. Parameter changes arrive in static
 * callbacks: the late parameters go straight to the running core, while a type change queues
 * fade-out, switch and fade-in. Steady blocks go directly through the active core; blocks inside a
 * fade take the core through scratch memory and mix in the ramped input. Both cores work in the
 * same delay memory, so only the active one may run, and it must be reset when it takes over.
 */
#include "reverb/CdLateFx.h"

#include <cstdlib>

#include "dsp/DspUtil.h"
#include "dsp/GainRamp.h"
#include "framework/ZtLog.h"
#include "reverb/CdHall.h"
#include "reverb/CdPlate.h"

namespace
{
constexpr float kTypeFadeSeconds = 0.004f;  // each half of a type change
constexpr double kScratchSeconds = 0.004;   // the longest piece ProcessInterp receives

// The shared records in the order the switch hands them to a new core.
FxParam* SharedRecord(CdLateFx* fx, int k)
{
    // The eight entries match the loop bound in SwitchCore. The type parameter is absent because
    // it selects a core and is not forwarded to one.
    FxParam* records[8] = { &fx->decay,    &fx->size,   &fx->loFreq,  &fx->loScale,
                            &fx->midScale, &fx->hiFreq, &fx->hiScale, &fx->diffusion };
    return records[k];
}
}  // namespace

CdLateFx::CdLateFx(float rate) : InterpFx(rate, "CdLateFx"), CdLateParams()
{
    preGain = false;
    activeCore = nullptr;
    // The limit is inclusive: 48000 Hz still gets 65536 floats, 96000 Hz gets 262144.
    const bool class48 = rate <= kClass48MaxRate;
    sharedFloats = class48 ? kBufferFloats48 : kBufferFloats192;
    sharedBuffer = static_cast<float*>(calloc((size_t) sharedFloats, sizeof(float)));
    // Without the shared buffer each core falls back to a buffer of its own
    // (and stays silent if that fails too).
    if (sharedBuffer == nullptr && LogLevel >= kLogError)
        LogError("CdLateFx", "cannot allocate the shared delay buffer (%d floats)", (int) sharedFloats);
    if (class48)
    {
        hallCore = new CdHall48(rate, sharedBuffer);
        plateCore = new CdPlate48(rate, sharedBuffer);
    }
    else
    {
        hallCore = new CdHall192(rate, sharedBuffer);
        plateCore = new CdPlate192(rate, sharedBuffer);
    }
    passRamp = GainRamp::Create();
    coreRamp = GainRamp::Create();

    // Truncates to whole frames, so 44100 Hz gives 176. The allocation asks for at least one float
    // because malloc of zero bytes may return null.
    const int32_t frames = (int32_t) ((double) rate * kScratchSeconds);
    for (int c = 0; c < 2; ++c)
        scratch[c] = static_cast<float*>(malloc(sizeof(float) * (size_t) (frames > 0 ? frames : 1)));
    scratchCapacity = frames;

    // The names are the keys ForwardLateParam looks up in the core, so they must match the names
    // registered there. These eight come before type because its switch step reads their values.
    decay.Init(this, "decay", 0.5f, 60.0f, 2.5f, ForwardLateParam, false);
    size.Init(this, "size", 0.5f, 1.5f, 1.0f, ForwardLateParam, false);
    loFreq.Init(this, "loFreq", 20.0f, 640.0f, 200.0f, ForwardLateParam, false);
    loScale.Init(this, "loScale", 0.25f, 4.0f, 1.0f, ForwardLateParam, false);
    midScale.Init(this, "midScale", 0.25f, 4.0f, 1.0f, ForwardLateParam, false);
    hiFreq.Init(this, "hiFreq", 640.0f, 20000.0f, 2000.0f, ForwardLateParam, false);
    hiScale.Init(this, "hiScale", 0.25f, 4.0f, 1.0f, ForwardLateParam, false);
    diffusion.Init(this, "diffusion", 0.0f, 1.0f, 0.5f, ForwardLateParam, false);
    // Nothing runs yet, so the three switch steps act at once: the hall is active.
    type.Init(this, "type", 0.0f, 1.0f, 0.0f, SetLateType, true);

    Reset();
    SetInterpTime(kTypeFadeSeconds);
    // Gives both ramps the current length and enlarges the scratch buffers if that length exceeds
    // them.
    SetInterpLength(interpLength);
}

CdLateFx::~CdLateFx()
{
    // The cores go before the buffer they were built on. activeCore only aliases one of them and
    // is not deleted.
    delete hallCore;
    delete plateCore;
    free(sharedBuffer);
    GainRamp::Free(passRamp);
    GainRamp::Free(coreRamp);
    free(scratch[0]);
    free(scratch[1]);
}

// The idle core needs no clearing here, since SwitchCore resets a core before it runs.
void CdLateFx::Clear()
{
    if (activeCore != nullptr)
        activeCore->Reset();
}

void CdLateFx::SetInterpLength(unsigned frames)
{
    if (passRamp != nullptr)
        passRamp->rampLength = frames;
    if (coreRamp != nullptr)
        coreRamp->rampLength = frames;
    // Old contents are not kept. A failed allocation leaves a null pointer, which ProcessInterp
    // checks before using the core.
    if ((int64_t) frames > (int64_t) scratchCapacity)
    {
        scratchCapacity = (int32_t) frames;
        for (int c = 0; c < 2; ++c)
        {
            free(scratch[c]);
            scratch[c] = static_cast<float*>(malloc(sizeof(float) * (size_t) frames));
        }
    }
}

void CdLateFx::ProcessInterp(float** in, float** out, unsigned n)
{
    // The core renders into scratch, not out, because the input is read again for the pass ramp.
    float* core[2] = { scratch[0], scratch[1] };
    const bool haveCore = activeCore != nullptr && core[0] != nullptr && core[1] != nullptr;
    if (haveCore)
    {
        activeCore->zeroInput = false;
        // Fading out scales the output, so the old tail is silent at the switch; fading in scales
        // the input, so the reset core fills gradually.
        if (preGain)
        {
            GainRamp::Process(coreRamp, in, core, n);
            activeCore->Run(core, core, n);
        }
        else
        {
            activeCore->Run(in, core, n);
            GainRamp::Process(coreRamp, core, core, n);
        }
    }
    GainRamp::Process(passRamp, in, out, n);
    if (haveCore)
        AddChannels(out, core, 2, n);
}

void CdLateFx::ProcessSteady(float** in, float** out, unsigned n)
{
    if (activeCore != nullptr)
    {
        activeCore->zeroInput = zeroInput;
        activeCore->Run(in, out, n);
    }
}

void CdLateFx::GetLDampResponse(const DampSpec& spec, float* values, const float* phasors, int count) const
{
    if (activeCore != nullptr)
        activeCore->GetLDampResponse(spec, values, phasors, count);
}

void CdLateFx::ForwardLateParam(FxParam* p, Fx* owner)
{
    CdLateFx* fx = static_cast<CdLateFx*>(owner);
    if (fx->activeCore == nullptr)
        return;
    // A name the active core does not know is skipped.
    FxParam* target = fx->activeCore->FindParam(p->name);
    // Same hand-over as from the host: pending value, then the dirty flag with a
    // full-barrier exchange; the core's own Run takes it over.
    if (target != nullptr)
        target->SetPending(p->value);
}

void CdLateFx::SetLateType(FxParam*, Fx* owner)
{
    CdLateFx* fx = static_cast<CdLateFx*>(owner);
    fx->PostMsg(BeginFadeOut);
    fx->PostMsg(SwitchCore);
    fx->PostMsg(BeginFadeIn);
}

void CdLateFx::BeginFadeOut(InterpFx* owner)
{
    CdLateFx* fx = static_cast<CdLateFx*>(owner);
    fx->StartInterp();
    fx->preGain = false;
    GainRamp::SetGain(fx->coreRamp, 1.0f, false);
    GainRamp::SetGain(fx->coreRamp, 0.0f, fx->CanInterp());
    GainRamp::SetGain(fx->passRamp, 0.0f, false);
    GainRamp::SetGain(fx->passRamp, 1.0f, fx->CanInterp());
}

void CdLateFx::SwitchCore(InterpFx* owner)
{
    CdLateFx* fx = static_cast<CdLateFx*>(owner);
    // The cast truncates, so 0.9 still selects the hall. The value is read when the step runs, not
    // when it was posted.
    const int t = (int) fx->type.value;
    if (t == 0)
        fx->activeCore = fx->hallCore;
    else if (t == 1)
        fx->activeCore = fx->plateCore;
    if (fx->activeCore == nullptr)
        return;
    // The reset clears the shared buffer of whatever the other core left in it.
    fx->activeCore->Reset();
    // The idle core received no changes while the other was active, so all eight current values
    // are sent again.
    for (int k = 0; k < 8; ++k)
        ForwardLateParam(SharedRecord(fx, k), fx);
}

void CdLateFx::BeginFadeIn(InterpFx* owner)
{
    CdLateFx* fx = static_cast<CdLateFx*>(owner);
    fx->StartInterp();
    fx->preGain = true;
    // Starts from the gains the fade-out ended on, core 0 and input 1, so nothing jumps. It ends
    // with the input at 0, which matches ProcessSteady's core-only output.
    GainRamp::SetGain(fx->coreRamp, 0.0f, false);
    GainRamp::SetGain(fx->coreRamp, 1.0f, fx->CanInterp());
    GainRamp::SetGain(fx->passRamp, 1.0f, false);
    GainRamp::SetGain(fx->passRamp, 0.0f, fx->CanInterp());
}
