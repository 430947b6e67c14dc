// Cost per frame of the ramped building blocks, steady and while changing, at
// 48 and 192 kHz. "rtf" is seconds of audio processed per second of CPU time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "SeededRandom.h"
#include "dsp/DelayLineSet.h"
#include "dsp/EqObjInterp.h"

namespace
{

constexpr unsigned kBlock = 256;          // frames per call, a typical host block
constexpr double kInterpSeconds = 0.004;  // the top-level effect's interpolation length

struct Stereo
{
    explicit Stereo(unsigned n) : l(n), r(n)
    {
        SeededRandom rng(12345);
        for (unsigned j = 0; j < n; ++j)
        {
            l[j] = rng.NextUnit() - 0.5f;
            r[j] = -l[j];
        }
        p[0] = l.data();
        p[1] = r.data();
    }
    std::vector<float> l, r;
    float* p[2];
};

void SetRtf(benchmark::State& state, double frames, double rate)
{
    state.counters["rtf"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
}

unsigned InterpFrames(double rate) { return (unsigned) (rate * kInterpSeconds); }

void BM_DelayLineSteady(benchmark::State& state)
{
    const double rate = (double) state.range(0);
    DelayLineSet* set = DelayLineSet::Create((int32_t) (rate * 0.5));
    DelayLineSet::SetDelay(set, (int32_t) (rate * 0.05), false);  // 50 ms pre-delay
    Stereo io(kBlock);
    double frames = 0.0;
    for (auto _ : state)
    {
        DelayLineSet::Process(set, io.p, io.p, kBlock);
        benchmark::ClobberMemory();
        frames += kBlock;
    }
    SetRtf(state, frames, rate);
    DelayLineSet::Free(set);
}

void BM_DelayLineCrossfade(benchmark::State& state)
{
    // Every call runs inside a crossfade: a new delay is asked for as soon as
    // the previous crossfade has ended.
    const double rate = (double) state.range(0);
    const unsigned len = InterpFrames(rate);
    DelayLineSet* set = DelayLineSet::Create((int32_t) (rate * 0.5));
    DelayLineSet::SetRampLength(set, len);
    DelayLineSet::SetDelay(set, (int32_t) (rate * 0.05), false);
    const unsigned n = 2 * len;  // one whole crossfade per call
    Stereo io(n);
    int32_t delays[2] = { (int32_t) (rate * 0.05), (int32_t) (rate * 0.08) };
    int which = 0;
    double frames = 0.0;
    for (auto _ : state)
    {
        which ^= 1;
        DelayLineSet::SetDelay(set, delays[which], true);
        DelayLineSet::Process(set, io.p, io.p, n);
        benchmark::ClobberMemory();
        frames += n;
    }
    SetRtf(state, frames, rate);
    DelayLineSet::Free(set);
}

void BM_EqSteady(benchmark::State& state)
{
    const double rate = (double) state.range(0);
    EqObjInterp* eq = EqObjInterp::Create(kEqLowShelf);
    EqObjInterp::SetSpec(eq, EqSpec { (float) rate, 200.0f, 0.0f, -12.0f, 1.0f }, false);
    Stereo io(kBlock);
    double frames = 0.0;
    for (auto _ : state)
    {
        EqObjInterp::Process(eq, io.p, io.p, kBlock);
        benchmark::ClobberMemory();
        frames += kBlock;
    }
    SetRtf(state, frames, rate);
    EqObjInterp::Free(eq);
}

// Every call runs one whole ramp: a coefficient ramp (small changes) or a
// crossfade (big ones), alternating between two settings.
void EqRamping(benchmark::State& state, float freqA, float freqB)
{
    const double rate = (double) state.range(0);
    const unsigned len = InterpFrames(rate);
    EqObjInterp* eq = EqObjInterp::Create(kEqLowShelf);
    EqObjInterp::SetRampLength(eq, len);
    EqObjInterp::SetSpec(eq, EqSpec { (float) rate, freqA, 0.0f, -12.0f, 1.0f }, false);
    const EqSpec specs[2] = { { (float) rate, freqA, 0.0f, -12.0f, 1.0f },
                              { (float) rate, freqB, 0.0f, -12.0f, 1.0f } };
    Stereo io(len);
    int which = 0;
    double frames = 0.0;
    for (auto _ : state)
    {
        which ^= 1;
        EqObjInterp::SetSpec(eq, specs[which], true);
        EqObjInterp::Process(eq, io.p, io.p, len);
        benchmark::ClobberMemory();
        frames += len;
    }
    SetRtf(state, frames, rate);
    EqObjInterp::Free(eq);
}

void BM_EqCoefficientRamp(benchmark::State& state) { EqRamping(state, 200.0f, 300.0f); }

void BM_EqCrossfade(benchmark::State& state) { EqRamping(state, 200.0f, 2000.0f); }

}  // namespace

BENCHMARK(BM_DelayLineSteady)->Arg(48000)->Arg(192000);
BENCHMARK(BM_DelayLineCrossfade)->Arg(48000)->Arg(192000);
BENCHMARK(BM_EqSteady)->Arg(48000)->Arg(192000);
BENCHMARK(BM_EqCoefficientRamp)->Arg(48000)->Arg(192000);
BENCHMARK(BM_EqCrossfade)->Arg(48000)->Arg(192000);
