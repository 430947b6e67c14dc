// Cost of the late reverb: each core alone at 48 and 192 kHz, the late reverb
// through a hall/plate switch, and the shared-buffer clear the switch does.
// Counters:
//   rtf  seconds of audio per second of CPU (higher is better); for the clear,
//        the 4 ms fade it runs behind per second spent clearing
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ReverbBench.h"
#include "reverb/CdHall.h"
#include "reverb/CdLateFx.h"
#include "reverb/CdPlate.h"

namespace
{
constexpr unsigned kBlock = 256;  // host block, frames

using reverb_bench::FillNoise;

template <class Core>
void BM_LateCore(benchmark::State& state)
{
    const float rate = (float) state.range(0);
    Core core(rate, nullptr);
    std::vector<float> l(kBlock), r(kBlock), ol(kBlock), orr(kBlock);
    FillNoise(l, 1);
    FillNoise(r, 2);
    float* in[2] = { l.data(), r.data() };
    float* out[2] = { ol.data(), orr.data() };
    DenormalGuard guard;
    // Past the first fill of the tank, so the loop carries signal everywhere.
    for (int i = 0; i < 400; ++i)
        core.Run(in, out, kBlock);
    for (auto _ : state)
    {
        core.Run(in, out, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    state.counters["rtf"] =
        benchmark::Counter((double) kBlock / rate * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.SetItemsProcessed((int64_t) state.iterations() * kBlock);
}

// One iteration is a whole switch: fade-out, core reset with its buffer clear,
// fade-in, on noise.
void BM_LateSwitch(benchmark::State& state)
{
    const float rate = (float) state.range(0);
    CdLateFx fx(rate);
    const unsigned frames = 2 * fx.interpLength;
    std::vector<float> l(frames), r(frames);
    FillNoise(l, 3);
    FillNoise(r, 4);
    float* io[2] = { l.data(), r.data() };
    DenormalGuard guard;
    float* warm[2] = { l.data(), r.data() };
    for (int i = 0; i < 100; ++i)
        fx.Run(warm, warm, frames);
    float type = 1.0f;
    for (auto _ : state)
    {
        fx.type.SetPending(type);
        type = 1.0f - type;
        for (unsigned pos = 0; pos < frames; pos += 64)
        {
            float* p[2] = { io[0] + pos, io[1] + pos };
            fx.Run(p, p, frames - pos < 64 ? frames - pos : 64);
        }
        benchmark::DoNotOptimize(l.data());
    }
    state.counters["rtf"] =
        benchmark::Counter((double) frames / rate * (double) state.iterations(), benchmark::Counter::kIsRate);
}

// The clear of the shared buffer: 256 KiB for the 48 class, 1 MiB above.
template <class Core>
void BM_SharedBufferClear(benchmark::State& state)
{
    Core core(state.range(0), nullptr);
    for (auto _ : state)
    {
        core.Clear();
        benchmark::ClobberMemory();
    }
    state.counters["rtf"] = benchmark::Counter(0.004 * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed((int64_t) state.iterations() * Core::kBufferSize * (int64_t) sizeof(float));
}
}  // namespace

BENCHMARK_TEMPLATE(BM_LateCore, CdPlate48)->Arg(48000);
BENCHMARK_TEMPLATE(BM_LateCore, CdPlate192)->Arg(192000);
BENCHMARK_TEMPLATE(BM_LateCore, CdHall48)->Arg(48000);
BENCHMARK_TEMPLATE(BM_LateCore, CdHall192)->Arg(192000);
BENCHMARK(BM_LateSwitch)->Arg(48000)->Arg(192000);
BENCHMARK_TEMPLATE(BM_SharedBufferClear, CdPlate48)->Arg(48000);
BENCHMARK_TEMPLATE(BM_SharedBufferClear, CdPlate192)->Arg(192000);
