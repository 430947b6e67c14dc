// Cost of the whole reverb as a host runs it: through the wrapper, in place, in
// host blocks, with the "Default" factory values. Counters:
//   rtf                 seconds of audio per second of CPU (higher is better)
//   worst_over_median   the slowest block against the median block
//   silent_over_dense   cost of a decayed, silent tail against dense noise
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ReverbBench.h"

namespace
{
using reverb_bench::FillNoise;
using reverb_bench::kNightclub;
using Bench = reverb_bench::Chain;

// One second of audio per iteration, fresh noise copied in each block (the
// wrapper works in place).
void BM_Chain(benchmark::State& state)
{
    const float rate = (float) state.range(0);
    const float alg = (float) state.range(1);
    const float refl = (float) state.range(2);
    const unsigned block = (unsigned) state.range(3);
    Bench b(rate, alg, refl);
    std::vector<float> srcL(block);
    std::vector<float> srcR(block);
    FillNoise(srcL, 1);
    FillNoise(srcR, 2);
    std::vector<float> l(block);
    std::vector<float> r(block);
    const size_t blocksPerSecond = (size_t) rate / block + 1;
    for (auto _ : state)
    {
        for (size_t k = 0; k < blocksPerSecond; ++k)
        {
            std::memcpy(l.data(), srcL.data(), block * sizeof(float));
            std::memcpy(r.data(), srcR.data(), block * sizeof(float));
            b.Block(l.data(), r.data(), block);
        }
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
    }
    const double audioSeconds = (double) (blocksPerSecond * block) / rate;
    state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::string(alg == 0 ? "hall" : "plate") + (refl == 0 ? " Anechoic" : " Nightclub"));
}
BENCHMARK(BM_Chain)
    ->ArgNames({ "rate", "plate", "refl", "block" })
    ->ArgsProduct({ { 44100, 48000, 96000, 192000 }, { 0, 1 }, { 0, 4 }, { 32, 512, 4096 } })
    ->Unit(benchmark::kMillisecond);

// 60 s of dense noise at 48 kHz, "Nightclub" into the hall, blocks of 512: the
// slowest block against the median one (what an overrun margin has to cover).
void BM_WorstBlock(benchmark::State& state)
{
    const float rate = 48000.0f;
    const unsigned block = 512;
    const size_t blocks = (size_t) (60.0f * rate) / block;
    std::vector<float> srcL(block * 64);
    std::vector<float> srcR(block * 64);
    FillNoise(srcL, 3);
    FillNoise(srcR, 4);
    std::vector<float> l(block);
    std::vector<float> r(block);
    std::vector<double> times(blocks);
    double total = 0.0;
    for (auto _ : state)
    {
        Bench b(rate, 0.0f, kNightclub);
        for (size_t k = 0; k < blocks; ++k)
        {
            const size_t at = (k % 64) * block;
            std::memcpy(l.data(), srcL.data() + at, block * sizeof(float));
            std::memcpy(r.data(), srcR.data() + at, block * sizeof(float));
            const auto t0 = std::chrono::steady_clock::now();
            b.Block(l.data(), r.data(), block);
            const auto t1 = std::chrono::steady_clock::now();
            times[k] = std::chrono::duration<double>(t1 - t0).count();
        }
        benchmark::DoNotOptimize(l.data());
    }
    for (double t : times)
        total += t;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double worst = sorted.back();
    state.counters["median_us"] = median * 1e6;
    state.counters["p999_us"] = sorted[(size_t) ((double) sorted.size() * 0.999)] * 1e6;
    state.counters["worst_us"] = worst * 1e6;
    state.counters["worst_over_median"] = median > 0.0 ? worst / median : 0.0;
    state.counters["rtf_last_run"] = total > 0.0 ? (double) (blocks * block) / rate / total : 0.0;
}
BENCHMARK(BM_WorstBlock)->Iterations(1)->Unit(benchmark::kMillisecond);

// A tail that has decayed to exact silence against dense noise, same settings
// ("Nightclub" into the hall at 48 kHz, blocks of 512).
void BM_SilentTailVsDense(benchmark::State& state)
{
    const float rate = 48000.0f;
    const unsigned block = 512;
    const size_t blocks = (size_t) (10.0f * rate) / block;
    std::vector<float> l(block);
    std::vector<float> r(block);
    std::vector<float> noiseL(block);
    std::vector<float> noiseR(block);
    FillNoise(noiseL, 5);
    FillNoise(noiseR, 6);
    double dense = 0.0;
    double silent = 0.0;
    for (auto _ : state)
    {
        Bench b(rate, 0.0f, kNightclub);
        auto t0 = std::chrono::steady_clock::now();
        for (size_t k = 0; k < blocks; ++k)
        {
            std::memcpy(l.data(), noiseL.data(), block * sizeof(float));
            std::memcpy(r.data(), noiseR.data(), block * sizeof(float));
            b.Block(l.data(), r.data(), block);
        }
        auto t1 = std::chrono::steady_clock::now();
        dense += std::chrono::duration<double>(t1 - t0).count();
        // Let the tail die out to exact zeros (not timed: the hall's lowest modes
        // take minutes to get there), then time silence.
        for (size_t k = 0; k < (size_t) (300.0f * rate) / block; ++k)
        {
            std::fill(l.begin(), l.end(), 0.0f);
            std::fill(r.begin(), r.end(), 0.0f);
            b.Block(l.data(), r.data(), block);
        }
        t0 = std::chrono::steady_clock::now();
        for (size_t k = 0; k < blocks; ++k)
        {
            std::fill(l.begin(), l.end(), 0.0f);
            std::fill(r.begin(), r.end(), 0.0f);
            b.Block(l.data(), r.data(), block);
        }
        t1 = std::chrono::steady_clock::now();
        silent += std::chrono::duration<double>(t1 - t0).count();
        benchmark::DoNotOptimize(l.data());
    }
    const double audio = (double) (blocks * block) / rate * (double) state.iterations();
    state.counters["rtf_dense"] = dense > 0.0 ? audio / dense : 0.0;
    state.counters["rtf_silent"] = silent > 0.0 ? audio / silent : 0.0;
    state.counters["silent_over_dense"] = dense > 0.0 ? silent / dense : 0.0;
}
BENCHMARK(BM_SilentTailVsDense)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
