#include "EarlyReflections.h"

#include <cstdlib>
#include <cstring>

#include "DspUtil.h"
#include "GainRamp.h"

namespace
{

constexpr double kInitialFadeSeconds = 0.005;  // fade buffers at creation; the owner sets its own length later

void CopyPattern(ReflectionPattern* dst, const ReflectionPattern* src)
{
    *dst = *src;
}

void ComputeTaps(EarlyReflections* er)
{
    const int32_t counts[2] = { er->current.leftCount, er->current.rightCount };
    const float* times[2] = { er->current.leftTimes, er->current.rightTimes };
    const float* gains[2] = { er->current.leftGains, er->current.rightGains };
    for (int c = 0; c < 2; ++c)
    {
        const int32_t n = counts[c] < er->maxTaps ? counts[c] : er->maxTaps;
        er->tapCounts[c] = n;
        for (int32_t j = 0; j < n; ++j)
        {
            // Single-precision product, rounded to the nearest sample in double.
            const float exact = times[c][j] * er->sampleRate * er->currentSize;
            const int32_t d = (int32_t)((double)exact + 0.5);
            if (d < er->maxDelay)
            {
                er->tapDelays[c][j] = d;
                er->tapGains[c][j] = gains[c][j];
            }
            else
            {
                // Beyond the line's reach: kept in place but silent, so the tap
                // count (and what displays show) does not depend on the size.
                er->tapDelays[c][j] = er->maxDelay - 1;
                er->tapGains[c][j] = 0.0f;
            }
        }
    }
}

// Writes each input sample into its line before reading the taps, so a tap of
// delay 0 returns the current input and out may be in.
void SumTaps(EarlyReflections* er, const float* const* in, float* const* out, int frames)
{
    const int32_t mask = er->indexMask;
    const int32_t start = er->writePos;
    for (int c = 0; c < 2; ++c)
    {
        float* line = er->delayLines[c];
        const int32_t* delays = er->tapDelays[c];
        const float* gains = er->tapGains[c];
        const int32_t taps = er->tapCounts[c];
        const float* x = in[c];
        float* y = out[c];
        int32_t w = start;
        for (int i = 0; i < frames; ++i)
        {
            line[w] = x[i];
            float sum = 0.0f;
            int32_t j = 0;
            // Unrolled by four with one running sum: the same order of additions as
            // the plain loop, so results do not depend on the tap count's remainder.
            for (; j + 4 <= taps; j += 4)
            {
                sum += line[(w - delays[j]) & mask] * gains[j];
                sum += line[(w - delays[j + 1]) & mask] * gains[j + 1];
                sum += line[(w - delays[j + 2]) & mask] * gains[j + 2];
                sum += line[(w - delays[j + 3]) & mask] * gains[j + 3];
            }
            for (; j < taps; ++j)
                sum += line[(w - delays[j]) & mask] * gains[j];
            y[i] = sum;
            w = (w + 1) & mask;
        }
    }
    er->writePos = (start + frames) & mask;
}

void StartChange(EarlyReflections* er)
{
    CopyPattern(&er->current, &er->pending);
    er->currentSize = er->pendingSize;
    er->pendingFlag = 0;
    if (er->fadeLength <= 0)
    {
        // The fade length went to 0 after the request: with no stage to run, a
        // change started now would never finish, so it applies at once.
        ComputeTaps(er);
        return;
    }
    // The taps keep the old pattern until the first stage has faded them out.
    GainRamp::SetGain(er->tapFade, 1.0f, false);
    GainRamp::SetGain(er->tapFade, 0.0f, true);
    GainRamp::SetGain(er->inputFade, 0.0f, false);
    GainRamp::SetGain(er->inputFade, 1.0f, true);
    er->fadeRemaining = er->fadeLength;
    er->changeState = 1;
}

} // namespace

int GetReflectionTaps(float size, int patternIndex, float* timesOut, float* gainsOut)
{
    if (patternIndex < 0)
        patternIndex = 0;
    if (patternIndex >= kReflectionPatternCount)
        patternIndex = kReflectionPatternCount - 1;
    const ReflectionPattern* p = ReflectionPatternTable[patternIndex].pattern;

    int n = 0;
    for (int32_t j = 0; j < p->leftCount && n < kReflectionMaxTapsOut; ++j, ++n)
    {
        timesOut[n] = p->leftTimes[j] * size;
        gainsOut[n] = p->leftGains[j];
    }
    for (int32_t j = 0; j < p->rightCount && n < kReflectionMaxTapsOut; ++j, ++n)
    {
        timesOut[n] = p->rightTimes[j] * size;
        gainsOut[n] = p->rightGains[j];
    }
    return n;
}

EarlyReflections* CreateEarlyReflections(float sampleRate, float maxTimeSeconds)
{
    EarlyReflections* er = static_cast<EarlyReflections*>(std::calloc(1, sizeof(EarlyReflections)));
    if (er == nullptr)
        return nullptr;
    er->numChannels = 2;
    er->maxTaps = kReflectionMaxTaps;
    er->sampleRate = sampleRate;
    er->fadeBufferLength = (int32_t)((double)sampleRate * kInitialFadeSeconds);
    er->maxDelay = (int32_t)(sampleRate * maxTimeSeconds);
    er->bufferLength = 1;
    while (er->bufferLength < er->maxDelay)
        er->bufferLength *= 2;
    er->indexMask = er->bufferLength - 1;

    bool ok = true;
    for (int c = 0; c < 2; ++c)
    {
        er->tapCounts[c] = 0;
        er->delayLines[c] = static_cast<float*>(std::calloc((size_t)er->bufferLength, sizeof(float)));
        er->tapDelays[c] = static_cast<int32_t*>(std::calloc(kReflectionMaxTaps, sizeof(int32_t)));
        er->tapGains[c] = static_cast<float*>(std::calloc(kReflectionMaxTaps, sizeof(float)));
        er->fadeBuffers[c] = static_cast<float*>(std::calloc((size_t)(er->fadeBufferLength > 0 ? er->fadeBufferLength : 1), sizeof(float)));
        ok = ok && er->delayLines[c] && er->tapDelays[c] && er->tapGains[c] && er->fadeBuffers[c];
    }
    er->currentSize = 1.0f;
    er->pendingSize = 1.0f;
    ComputeTaps(er);

    er->inputFade = GainRamp::Create();
    er->tapFade = GainRamp::Create();
    if (!ok || er->inputFade == nullptr || er->tapFade == nullptr)
    {
        FreeEarlyReflections(er);
        return nullptr;
    }
    SetReflectionFadeLength(er, er->fadeBufferLength);
    er->changeState = 0;
    return er;
}

void FreeEarlyReflections(EarlyReflections* er)
{
    if (er == nullptr)
        return;
    GainRamp::Free(er->inputFade);
    GainRamp::Free(er->tapFade);
    for (int c = 0; c < 2; ++c)
    {
        std::free(er->delayLines[c]);
        std::free(er->tapDelays[c]);
        std::free(er->tapGains[c]);
        std::free(er->fadeBuffers[c]);
    }
    std::free(er);
}

void ClearEarlyReflections(EarlyReflections* er)
{
    for (int c = 0; c < 2; ++c)
        std::memset(er->delayLines[c], 0, sizeof(float) * (size_t)er->bufferLength);
}

void SetReflectionPattern(EarlyReflections* er, const ReflectionPattern* pattern)
{
    CopyPattern(&er->pending, pattern);
    CopyPattern(&er->current, pattern);
    ComputeTaps(er);
}

void RequestReflectionPattern(EarlyReflections* er, const ReflectionPattern* pattern)
{
    if (er->fadeLength > 0)
    {
        CopyPattern(&er->pending, pattern);
        er->pendingFlag = 1;
    }
    else
    {
        SetReflectionPattern(er, pattern);
    }
}

void SetReflectionSize(EarlyReflections* er, float size)
{
    er->pendingSize = size;
    if (er->fadeLength != 0)
    {
        er->pendingFlag = 1;
    }
    else
    {
        er->currentSize = size;
        ComputeTaps(er);
    }
}

void SetReflectionSizeNow(EarlyReflections* er, float size)
{
    er->pendingSize = size;
    er->currentSize = size;
    ComputeTaps(er);
}

void SetReflectionFadeLength(EarlyReflections* er, int32_t samples)
{
    er->fadeLength = samples;
    er->inputFade->rampLength = (unsigned)samples;
    er->tapFade->rampLength = (unsigned)samples;
    if (samples > er->fadeBufferLength)
    {
        // Contents need not survive: a fade stage writes the buffer before reading it.
        for (int c = 0; c < 2; ++c)
        {
            std::free(er->fadeBuffers[c]);
            er->fadeBuffers[c] = static_cast<float*>(std::malloc(sizeof(float) * (size_t)samples));
        }
        er->fadeBufferLength = samples;
    }
}

void ProcessEarlyReflections(EarlyReflections* er, float* const* inputs, float* const* outputs, int frames)
{
    if (er->changeState == 0 && er->pendingFlag != 0)
        StartChange(er);

    if (er->fadeRemaining == 0)
    {
        SumTaps(er, inputs, outputs, frames);
        return;
    }

    float* in[2] = { inputs[0], inputs[1] };
    float* out[2] = { outputs[0], outputs[1] };
    int left = frames;
    while (left > 0)
    {
        const int m = er->fadeRemaining < left ? er->fadeRemaining : left;
        // The faded input is taken before the taps write the outputs, which may be
        // the inputs.
        GainRamp::Process(er->inputFade, in, er->fadeBuffers, (unsigned)m);
        SumTaps(er, in, out, m);
        GainRamp::Process(er->tapFade, out, out, (unsigned)m);
        AddChannels(out, er->fadeBuffers, 2, (unsigned)m);
        for (int c = 0; c < 2; ++c)
        {
            in[c] += m;
            out[c] += m;
        }
        left -= m;
        er->fadeRemaining -= m;

        if (er->fadeRemaining == 0)
        {
            if (er->changeState == 1)
            {
                // Midpoint: only the plain input sounds, so the taps can change now.
                ComputeTaps(er);
                GainRamp::SetGain(er->tapFade, 0.0f, false);
                GainRamp::SetGain(er->tapFade, 1.0f, true);
                GainRamp::SetGain(er->inputFade, 1.0f, false);
                GainRamp::SetGain(er->inputFade, 0.0f, true);
                er->fadeRemaining = er->fadeLength;
                er->changeState = 2;
            }
            else
            {
                er->changeState = 0;
                SumTaps(er, in, out, left);
                left = 0;
            }
        }
    }
}
