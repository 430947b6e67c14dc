// Effect wrapper: play context, effect lifetime, timed block processing.
#include "framework/ZtfxC.h"

#include <cmath>
#include <cstdlib>

#include "PlatCounter.h"
#include "framework/Fx.h"
#include "framework/ZtLog.h"

// Owns one effect, its parameter records and its play context, and runs audio blocks through the
// effect while timing them. A derived class supplies CreateEffect; ProcessTimed then passes each
// block to RunEffect between two clock readings and feeds the statistics that the destructor logs.
// DeleteEffect drops the effect and the context together but keeps the parameter records, unbound.
// ProcessTimed reads the context's rate, so an effect must never be present without a context.
bool ZtfxContext::Equals(const ZtfxContext* other) const
{
    return other != nullptr && other->numIn == numIn && other->numSc == numSc && other->numOut == numOut &&
           other->sampRate == sampRate;
}

void ZtfxStats::Add(double v)
{
    // The first value seeds both bounds; otherwise the initial 0 would stay as the minimum of
    // positive values. Adding 256, then 128 gives min 128, max 256.
    if (count == 0)
    {
        min = v;
        max = v;
    }
    else
    {
        if (v < min)
            min = v;
        if (v > max)
            max = v;
    }
    sum += v;
    ++count;
}

bool ZtfxRateSupported(float sampRate)
{
    return std::isfinite(sampRate) && sampRate >= 8000.0f && sampRate <= 192000.0f;
}

static const ZtfxClock kPlatformClock = { PlatQueryCounter, PlatCounterFrequency };

// At least one record is allocated even for a zero or negative count, while numParams keeps the
// count as given, so GetParam then rejects every index.
ZtfxC::ZtfxC(int count) : numParams(count), params(new FxUIParam[count > 0 ? count : 1]), clock(kPlatformClock)
{
    if (LogLevel >= kLogInfo)
        LogInfo("ZtfxC", "ZtfxC constructor");
}

ZtfxC::~ZtfxC()
{
    if (LogLevel >= kLogInfo)
        LogInfo("ZtfxC", "~ZtfxC()");
    if (LogLevel >= kLogInfo)
        LogInfo("ZtfxC", "buffer lengths: count %d min %g max %g avg %g", bufferLengths.count, bufferLengths.min,
                bufferLengths.max, bufferLengths.Average());
    if (LogLevel >= kLogInfo)
        LogInfo("ZtfxC", "buffer times: count %d min %g max %g avg %g ms numOver %d", bufferTimes.count,
                bufferTimes.min * 1000.0, bufferTimes.max * 1000.0, bufferTimes.Average() * 1000.0, numOver);
    // Must precede the release of params, whose records DeleteEffect walks. It also nulls context,
    // which makes the delete below harmless.
    if (effect != nullptr)
        DeleteEffect();
    delete[] params;
    delete context;
}

void ZtfxC::SetClock(const ZtfxClock* c) { clock = c != nullptr ? *c : kPlatformClock; }

ZtfxContext* ZtfxC::NewContext() { return new ZtfxContext(); }

bool ZtfxC::ContextDiffers(const ZtfxContext* ctx)
{
    // A missing context on either side counts as a difference.
    if (context == nullptr || ctx == nullptr)
        return true;
    return !ctx->Equals(context);
}

bool ZtfxC::ContextSupported(const ZtfxContext* ctx)
{
    // Beyond the channel and upper rate limits, refuse rates that are not finite
    // or so low that ramps and allpasses of the reverb would get zero length.
    return ctx != nullptr && ctx->numIn <= 2 && ctx->numOut <= 2 && ZtfxRateSupported(ctx->sampRate);
}

void ZtfxC::DeleteEffect()
{
    if (LogLevel >= kLogInfo)
        LogInfo("ZtfxC", "DeleteEffect()");
    delete effect;
    effect = nullptr;
    for (int i = 0; i < numParams; ++i)
    {
        FxUIParam& p = params[i];
        // Only names flagged as owned are freed, so they must come from malloc; clearing the flag
        // afterwards prevents a second free.
        if ((p.flags & kFxOwnsName) && p.name != nullptr)
        {
            free(const_cast<char*>(p.name));
            p.name = nullptr;
        }
        p.flags &= ~kFxOwnsName;
        // The effect's parameters are gone: a value set before the next
        // CreateEffect stays in the record only.
        p.Unbind();
    }
    delete context;
    context = nullptr;
}

void ZtfxC::RunEffect(float** in, float** out, unsigned n) { effect->Run(in, out, n); }

void ZtfxC::ProcessTimed(float** in, float** out, unsigned n)
{
    DenormalGuard guard;
    const int64_t start = clock.counter();
    if (effect == nullptr)
        return;
    RunEffect(in, out, n);
    const int64_t end = clock.counter();
    const double elapsed = (double) (end - start) / (double) clock.frequency();
    bufferTimes.Add(elapsed);

    // An empty block has no duration to overrun.
    const float expected = (float) n / context->sampRate;
    // Both sides are in seconds: 480 frames at 48000 Hz allow 0.01, so a block taking 0.012 counts
    // as an overrun.
    if (n > 0 && elapsed > (double) expected)
    {
        if (LogLevel >= kLogDetailed)
            LogDetailed("ZtfxC", "overrun detected: %d samps took %g ms, expected < %g ms", (int) n, elapsed * 1000.0,
                        (double) ((float) n * 1000.0f / context->sampRate));
        ++numOver;
    }
    bufferLengths.Add((double) n);
}

void ZtfxC::Reset()
{
    if (LogLevel >= kLogInfo)
        LogInfo("ZtfxC", "Reset()");
    if (effect != nullptr)
        effect->Reset();
}

int ZtfxC::GetNumParams() { return numParams; }
int ZtfxC::GetStatusCode() { return -1; }
int ZtfxC::Dispatch(int, int, int, void*, float, int) { return 0; }
int ZtfxC::GetLatency() { return 0; }
bool ZtfxC::IsAvailable() { return true; }

void ZtfxC::SetNumSc(int sc)
{
    // Recording the count here too keeps ContextDiffers from reporting a change the effect already
    // has.
    if (context != nullptr)
        context->numSc = sc;
    if (effect != nullptr)
    {
        // Set before the notification, so SideChainChanged sees the new count.
        effect->numSc = sc;
        effect->SideChainChanged();
    }
}

FxUIParam* ZtfxC::GetParam(int index)
{
    if (index < 0 || index >= numParams)
        return nullptr;
    return &params[index];
}
