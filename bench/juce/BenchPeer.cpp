// The whole reverb against juce::dsp::Reverb as a peer baseline: both run in the
// same benchmark, on the same input, stereo, in place, in the same host blocks,
// alternating one second of audio each, so load on the machine and clock changes
// fall on both alike. Counters:
//   rtf        seconds of audio per second of CPU, the reverb (higher is better)
//   rtf_peer   the same for juce::dsp::Reverb
//   ratio      rtf / rtf_peer (above 1: the reverb is the cheaper of the two)
#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ReverbBench.h"

namespace
{
using reverb_bench::FillNoise;
using reverb_bench::kNightclub;
using Product = reverb_bench::Chain;

// juce::dsp::Reverb with its default parameters, run the way a JUCE plug-in's
// processBlock runs it: denormals flushed for the block (the wrapper's own guard
// does the same for the reverb), the block replaced in place.
struct Peer
{
    Peer(double rate, unsigned maxBlock)
    {
        reverb.prepare({ rate, (juce::uint32) maxBlock, 2 });
        reverb.setParameters(juce::dsp::Reverb::Parameters());
        reverb.reset();
    }

    void Block(float* l, float* r, unsigned n)
    {
        juce::ScopedNoDenormals noDenormals;
        float* ptrs[2] = { l, r };
        juce::dsp::AudioBlock<float> block(ptrs, 2, (size_t) n);
        reverb.process(juce::dsp::ProcessContextReplacing<float>(block));
    }

    juce::dsp::Reverb reverb;
};

// Processor CPU time in seconds. The benchmark runs on one thread and neither
// processor starts one, so the process's time is this thread's.
double CpuSeconds() { return (double) std::clock() / (double) CLOCKS_PER_SEC; }

// One second of audio through each per iteration, fresh noise copied into the
// block before every call (both work in place).
template <typename Fx>
double RunSecond(Fx& fx, const std::vector<float>& srcL, const std::vector<float>& srcR, std::vector<float>& l,
                 std::vector<float>& r, size_t blocks)
{
    const unsigned n = (unsigned) l.size();
    const double t0 = CpuSeconds();
    for (size_t k = 0; k < blocks; ++k)
    {
        std::memcpy(l.data(), srcL.data(), n * sizeof(float));
        std::memcpy(r.data(), srcR.data(), n * sizeof(float));
        fx.Block(l.data(), r.data(), n);
    }
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
    return CpuSeconds() - t0;
}

void BM_ChainVsPeer(benchmark::State& state)
{
    const float rate = (float) state.range(0);
    const float alg = (float) state.range(1);
    const float refl = (float) state.range(2);
    const unsigned block = (unsigned) state.range(3);
    Product product(rate, alg, refl);
    Peer peer((double) rate, block);
    std::vector<float> srcL(block);
    std::vector<float> srcR(block);
    FillNoise(srcL, 1);
    FillNoise(srcR, 2);
    std::vector<float> l(block);
    std::vector<float> r(block);
    const size_t blocksPerSecond = (size_t) rate / block + 1;
    double productCpu = 0.0;
    double peerCpu = 0.0;
    for (auto _ : state)
    {
        productCpu += RunSecond(product, srcL, srcR, l, r, blocksPerSecond);
        peerCpu += RunSecond(peer, srcL, srcR, l, r, blocksPerSecond);
    }
    const double audio = (double) (blocksPerSecond * block) / rate * (double) state.iterations();
    const double rtf = productCpu > 0.0 ? audio / productCpu : 0.0;
    const double rtfPeer = peerCpu > 0.0 ? audio / peerCpu : 0.0;
    state.counters["rtf"] = rtf;
    state.counters["rtf_peer"] = rtfPeer;
    state.counters["ratio"] = rtfPeer > 0.0 ? rtf / rtfPeer : 0.0;
    state.SetLabel(std::string(alg == 0 ? "hall" : "plate") + (refl == 0 ? " Anechoic" : " Nightclub"));
}
BENCHMARK(BM_ChainVsPeer)
    ->ArgNames({ "rate", "plate", "refl", "block" })
    ->ArgsProduct({ { 44100, 48000, 96000, 192000 }, { 0, 1 }, { 0, (int64_t) kNightclub }, { 32, 512, 4096 } })
    ->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
