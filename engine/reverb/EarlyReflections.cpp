#include "reverb/EarlyReflections.h"

#include <cstdlib>
#include <cstring>

#include "dsp/DspUtil.h"
#include "dsp/GainRamp.h"
#include "dsp/Sse2.h"

#if CALDRINE_AVX_COPIES
#include <immintrin.h>
#endif

// Without SSE2 the tap sums fall back to plain loops with the same arithmetic.

namespace
{

constexpr double kInitialFadeSeconds = 0.005;  // fade buffers at creation; the owner sets its own length later

void CopyPattern(ReflectionPattern* dst, const ReflectionPattern* src) { *dst = *src; }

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
            const int32_t d = (int32_t) ((double) exact + 0.5);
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

// Frames summed per pass of the tap loop, at most: eight vectors of four, so that
// eight independent addition chains hide the adder's latency (four on 32-bit x86,
// which has only eight vector registers); the AVX-encoded copy sums eight vectors
// of eight. The line keeps this many samples past its end as a copy of its start,
// so a pass reads its taps as straight runs without testing for the wrap.
constexpr int32_t kSumFrames = 64;
#if defined(__x86_64__) || defined(_M_X64)
constexpr int kPassVectors = 8;
#else
constexpr int kPassVectors = 4;
#endif
constexpr int32_t kPassFrames = 4 * kPassVectors;
static_assert(kPassFrames <= kSumFrames, "a pass reads at most kSumFrames past a tap");

// Stores n frames of x at w (n at most kSumFrames) and refreshes the copy past the
// end when the stores touched the line's start.
inline void WriteFrames(EarlyReflections* er, float* line, int32_t w, const float* x, int32_t n)
{
    const int32_t length = er->bufferLength;
    const int32_t first = length - w < n ? length - w : n;
    std::memcpy(line + w, x, sizeof(float) * (size_t) first);
    if (first < n)
        std::memcpy(line, x + first, sizeof(float) * (size_t) (n - first));
    if (w < kSumFrames || first < n)
        std::memcpy(line + length, line, sizeof(float) * (size_t) kSumFrames);
}

// Each frame's sum is formed exactly as one running sum over the taps in their
// order, starting from 0 (the frames only share the loop): the result does not
// depend on how frames are grouped or on the block boundaries.
//
// A pass stores its input frames before reading any tap, so a tap of delay 0
// returns the current input and out may be in. Storing up to kSumFrames - 1
// frames early is safe because the line is at least that much longer than the
// longest delay (see CreateEarlyReflections).
template <int kVectors>
inline void SumPass(const float* line, const int32_t* delays, const float* gains, int32_t taps, int32_t w, int32_t mask,
                    float* y)
{
#if CALDRINE_SSE2
    // The vector loops are unrolled in full so that the accumulators live in
    // registers: a tap then costs one load, one product and one sum per four
    // frames, plus its address and gain.
    __m128 acc[kVectors];
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v)
        acc[v] = _mm_setzero_ps();
    for (int32_t j = 0; j < taps; ++j)
    {
        const float* p = line + ((w - delays[j]) & mask);
        const __m128 g = _mm_set1_ps(gains[j]);
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v)
            acc[v] = _mm_add_ps(acc[v], _mm_mul_ps(_mm_loadu_ps(p + 4 * v), g));
    }
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v)
        _mm_storeu_ps(y + 4 * v, acc[v]);
#else
    float acc[4 * kVectors] = {};
    for (int32_t j = 0; j < taps; ++j)
    {
        const float* p = line + ((w - delays[j]) & mask);
        const float g = gains[j];
        for (int k = 0; k < 4 * kVectors; ++k)
            acc[k] += p[k] * g;
    }
    for (int k = 0; k < 4 * kVectors; ++k)
        y[k] = acc[k];
#endif
}

#if CALDRINE_AVX_COPIES
// The pass in eight-frame vectors: per lane the same product and the same
// running sum in tap order as SumPass. Eight vectors fill a pass, so a tap costs
// its address, one broadcast and one product and one sum per eight frames.
// Not forced inline: it may only be inlined into the AVX-encoded caller.
constexpr int kAvxPassVectors = 8;
constexpr int32_t kAvxPassFrames = 8 * kAvxPassVectors;
static_assert(kAvxPassFrames <= kSumFrames, "a pass reads at most kSumFrames past a tap");

template <int kVectors>
CALDRINE_AVX_TARGET inline void SumPassAvx(const float* line, const int32_t* delays, const float* gains, int32_t taps,
                                           int32_t w, int32_t mask, float* y)
{
    __m256 acc[kVectors];
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v)
        acc[v] = _mm256_setzero_ps();
    for (int32_t j = 0; j < taps; ++j)
    {
        const float* p = line + ((w - delays[j]) & mask);
        const __m256 g = _mm256_set1_ps(gains[j]);
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v)
            acc[v] = _mm256_add_ps(acc[v], _mm256_mul_ps(_mm256_loadu_ps(p + 8 * v), g));
    }
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v)
        _mm256_storeu_ps(y + 8 * v, acc[v]);
}
#endif

// Avx: the longest passes run SumPassAvx (only inside the AVX-encoded copy).
template <bool Avx>
inline __attribute__((always_inline)) void SumTapsWith(EarlyReflections* er, const float* const* in, float* const* out,
                                                       int frames)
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
        int i = 0;
#if CALDRINE_AVX_COPIES
        if constexpr (Avx)
        {
            for (; i + kAvxPassFrames <= frames; i += kAvxPassFrames)
            {
                WriteFrames(er, line, w, x + i, kAvxPassFrames);
                SumPassAvx<kAvxPassVectors>(line, delays, gains, taps, w, mask, y + i);
                w = (w + kAvxPassFrames) & mask;
            }
        }
#endif
        for (; i + kPassFrames <= frames; i += kPassFrames)
        {
            WriteFrames(er, line, w, x + i, kPassFrames);
            SumPass<kPassVectors>(line, delays, gains, taps, w, mask, y + i);
            w = (w + kPassFrames) & mask;
        }
        for (; i + 4 <= frames; i += 4)
        {
            WriteFrames(er, line, w, x + i, 4);
            SumPass<1>(line, delays, gains, taps, w, mask, y + i);
            w = (w + 4) & mask;
        }
        for (; i < frames; ++i)
        {
            WriteFrames(er, line, w, x + i, 1);
            float sum = 0.0f;
            for (int32_t j = 0; j < taps; ++j)
                sum += line[(w - delays[j]) & mask] * gains[j];
            y[i] = sum;
            w = (w + 1) & mask;
        }
    }
    er->writePos = (start + frames) & mask;
}

#if CALDRINE_AVX_COPIES
CALDRINE_AVX_TARGET void SumTapsAvx(EarlyReflections* er, const float* const* in, float* const* out, int frames)
{
    SumTapsWith<true>(er, in, out, frames);
}
#endif

void SumTaps(EarlyReflections* er, const float* const* in, float* const* out, int frames)
{
#if CALDRINE_AVX_COPIES
    if (AvxCopiesUsable())
    {
        SumTapsAvx(er, in, out, frames);
        return;
    }
#endif
    SumTapsWith<false>(er, in, out, frames);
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

}  // namespace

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
    er->fadeBufferLength = (int32_t) ((double) sampleRate * kInitialFadeSeconds);
    er->maxDelay = (int32_t) (sampleRate * maxTimeSeconds);
    // Room for a tap pass to store its frames before reading the longest tap.
    er->bufferLength = 1;
    while (er->bufferLength < er->maxDelay + kSumFrames)
        er->bufferLength *= 2;
    er->indexMask = er->bufferLength - 1;

    bool ok = true;
    for (int c = 0; c < 2; ++c)
    {
        er->tapCounts[c] = 0;
        er->delayLines[c] = static_cast<float*>(std::calloc((size_t) (er->bufferLength + kSumFrames), sizeof(float)));
        er->tapDelays[c] = static_cast<int32_t*>(std::calloc(kReflectionMaxTaps, sizeof(int32_t)));
        er->tapGains[c] = static_cast<float*>(std::calloc(kReflectionMaxTaps, sizeof(float)));
        er->fadeBuffers[c] = static_cast<float*>(
            std::calloc((size_t) (er->fadeBufferLength > 0 ? er->fadeBufferLength : 1), sizeof(float)));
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
        std::memset(er->delayLines[c], 0, sizeof(float) * (size_t) (er->bufferLength + kSumFrames));
    er->zeroFrames = er->bufferLength;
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
    er->inputFade->rampLength = (unsigned) samples;
    er->tapFade->rampLength = (unsigned) samples;
    if (samples > er->fadeBufferLength)
    {
        // Contents need not survive: a fade stage writes the buffer before reading it.
        for (int c = 0; c < 2; ++c)
        {
            std::free(er->fadeBuffers[c]);
            er->fadeBuffers[c] = static_cast<float*>(std::malloc(sizeof(float) * (size_t) samples));
        }
        er->fadeBufferLength = samples;
    }
}

// Taps, fade stages and the pattern change itself, for both entry points.
static void RunEarlyReflections(EarlyReflections* er, float* const* inputs, float* const* outputs, int frames);

void ProcessEarlyReflections(EarlyReflections* er, float* const* inputs, float* const* outputs, int frames)
{
    RunEarlyReflections(er, inputs, outputs, frames);
    er->zeroFrames = 0;
}

bool ProcessZeroEarlyReflections(EarlyReflections* er, float* const* inputs, float* const* outputs, int frames)
{
    // A line is zero once every cell has been stored over with a zero; the copy
    // past its end follows the cells it copies.
    if (er->changeState == 0 && er->pendingFlag == 0 && er->fadeRemaining == 0 && er->zeroFrames >= er->bufferLength)
    {
        for (int c = 0; c < 2; ++c)
            std::memset(outputs[c], 0, sizeof(float) * (size_t) frames);
        er->writePos = (er->writePos + frames) & er->indexMask;
        return true;
    }
    RunEarlyReflections(er, inputs, outputs, frames);
    const int32_t room = er->bufferLength - er->zeroFrames;
    er->zeroFrames += frames < room ? frames : room;
    return false;
}

static void RunEarlyReflections(EarlyReflections* er, float* const* inputs, float* const* outputs, int frames)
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
        GainRamp::Process(er->inputFade, in, er->fadeBuffers, (unsigned) m);
        SumTaps(er, in, out, m);
        GainRamp::Process(er->tapFade, out, out, (unsigned) m);
        AddChannels(out, er->fadeBuffers, 2, (unsigned) m);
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
