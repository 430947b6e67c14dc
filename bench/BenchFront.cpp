// Cost of the reverb's front end per block, as a real-time factor: seconds of
// stereo audio processed per second of CPU. Benchmarks only report; they never fail.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "SeededRandom.h"
#include "framework/Fx.h"
#include "reverb/CdDiff.h"
#include "reverb/EarlyReflections.h"
#include "reverb/EnvelopeFollower.h"
#include "reverb/ReflectionPatternTable.h"

namespace
{

constexpr int kBlock = 512;  // frames per host block

struct StereoNoise
{
    std::vector<float> left, right;
    // The seed fixes the sequence, so runs at either rate get identical input. Left and right take
    // alternate draws from one generator, which keeps the two channels from being copies of each
    // other.
    explicit StereoNoise(int n, uint32_t seed = 1u) : left(n), right(n)
    {
        SeededRandom rng(seed);
        for (int i = 0; i < n; ++i)
        {
            left[i] = 0.25f * rng.NextSigned();
            right[i] = 0.25f * rng.NextSigned();
        }
    }
};

// Call after the timing loop, when iterations() holds the final count, and only where each
// iteration processes exactly kBlock frames. kIsRate divides the audio seconds by the measured
// time: 1000 iterations at 48 kHz are 512000 / 48000 = 10.67 s of audio, so 0.1 s of CPU gives
// about 107.
void ReportRealTimeFactor(benchmark::State& state, double rate)
{
    state.counters["rtf"] =
        benchmark::Counter((double) state.iterations() * kBlock / rate, benchmark::Counter::kIsRate);
}

// Matches the whole name, case included. A name not in the table yields the first entry instead of
// null, so the run still goes ahead, with that pattern.
const ReflectionPattern* PatternNamed(const char* name)
{
    for (const ReflectionPatternEntry& e : ReflectionPatternTable)
        if (std::strcmp(e.name, name) == 0)
            return e.pattern;
    return ReflectionPatternTable[0].pattern;
}

void BM_EarlyReflections(benchmark::State& state, const char* pattern)
{
    const float rate = (float) state.range(0);
    EarlyReflections* er = CreateEarlyReflections(rate, 0.5f);
    // 4 ms in frames: 192 at 48 kHz, 768 at 192 kHz.
    SetReflectionFadeLength(er, (int32_t) (rate * 0.004));
    SetReflectionPattern(er, PatternNamed(pattern));
    StereoNoise in(kBlock);
    std::vector<float> l(kBlock), r(kBlock);
    float* src[2] = { in.left.data(), in.right.data() };
    float* dst[2] = { l.data(), r.data() };
    DenormalGuard guard;
    for (auto _ : state)
    {
        ProcessEarlyReflections(er, src, dst, kBlock);
        // Lets the buffer's address escape, so that the clobber below forces the block's writes to
        // count as observed.
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
    }
    ReportRealTimeFactor(state, rate);
    FreeEarlyReflections(er);
}

void BM_EnvelopeFollower(benchmark::State& state)
{
    const float rate = (float) state.range(0);
    EnvelopeFollower* f = CreateEnvelopeFollower(rate);
    SetEnvelopeThreshold(f, -18.0f);
    SetEnvelopeAttack(f, 10.0f);
    SetEnvelopeHold(f, 50.0f);
    SetEnvelopeRelease(f, 100.0f);
    StereoNoise in(kBlock);
    // One gain per frame, shared by both input channels.
    std::vector<float> gain(kBlock);
    float* src[2] = { in.left.data(), in.right.data() };
    DenormalGuard guard;
    for (auto _ : state)
    {
        ProcessEnvelopeFollower(f, src, gain.data(), kBlock);
        benchmark::DoNotOptimize(gain.data());
        benchmark::ClobberMemory();
    }
    ReportRealTimeFactor(state, rate);
    FreeEnvelopeFollower(f);
}

void BM_Diffuser(benchmark::State& state)
{
    const float rate = (float) state.range(0);
    CdDiff diff(rate);
    StereoNoise in(kBlock);
    std::vector<float> l(kBlock), r(kBlock);
    float* src[2] = { in.left.data(), in.right.data() };
    float* dst[2] = { l.data(), r.data() };
    DenormalGuard guard;
    for (auto _ : state)
    {
        diff.Run(src, dst, kBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
    }
    ReportRealTimeFactor(state, rate);
}

}  // namespace

// The second argument only labels the result; the quoted string is what reaches PatternNamed. Arg
// supplies the sample rate read through range(0).
BENCHMARK_CAPTURE(BM_EarlyReflections, Anechoic, "Anechoic")->Arg(48000)->Arg(192000);
BENCHMARK_CAPTURE(BM_EarlyReflections, Nightclub, "Nightclub")->Arg(48000)->Arg(192000);
BENCHMARK(BM_EnvelopeFollower)->Arg(48000)->Arg(192000);
BENCHMARK(BM_Diffuser)->Arg(48000)->Arg(192000);
