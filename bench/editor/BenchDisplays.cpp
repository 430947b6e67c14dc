// Per display and sample rate: "Lock" times the part of a paint that holds the
// processor lock (the reads of the effect), "Paint" a whole paint into an image
// of the display's size. The XY pad's paint takes no lock; its writes go through
// the host parameters, which hold the lock for one record write each.
//
// "AutomationBeside" sets "Late Decay" from a second thread, the way host
// automation does on the audio thread, while the decay display paints (or, for
// the baseline, the message thread sleeps), and reports how long the writes took.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Cd6TimeResp.h"
#include "CdEqEarlyResp.h"
#include "CdEqLateResp.h"
#include "EarlyReflections.h"
#include "EdrComp.h"
#include "PluginTestHome.h"
#include "ProcessorRig.h"
#include "ProductInfo.h"
#include "RvbCtlComp.h"
#include "ZtCDC.h"

namespace
{
std::unique_ptr<Cd6Processor> Processor(const benchmark::State& state)
{
    auto p = MakeProcessor();
    Prepare(*p, (double) state.range(0));
    // A long hall, so that the decay rows reach the 5 s cut.
    p->setParamPlainValue(kCdLateDecay, 6.0f);
    p->setParamPlainValue(kCdReflType, 1.0f);
    return p;
}

void Label(benchmark::State& state) { state.SetLabel(std::to_string(state.range(0) / 1000) + " kHz"); }

// A whole paint, the locked read included.
template <typename Display, int width, int height>
void BM_Paint(benchmark::State& state)
{
    auto processor = Processor(state);
    Display display(processor.get());
    display.setSize(width, height);
    juce::Image image(juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        display.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(width / 2, height / 2));
    }
    Label(state);
}

// The damping curves hold the lock for the whole response computation.
template <typename Display>
void BM_DampLock(benchmark::State& state)
{
    auto processor = Processor(state);
    Display display(processor.get());
    for (auto _ : state)
    {
        display.computeResponse();
        benchmark::DoNotOptimize(display.getResponse()[CdEqResp::kGridPoints - 1]);
    }
    Label(state);
}

void BM_DecayLock(benchmark::State& state)
{
    auto processor = Processor(state);
    EdrComp display(processor.get());
    for (auto _ : state)
    {
        display.updateData();
        benchmark::DoNotOptimize(display.getProfile()[kDecaySurfaceRows - 1].decaySeconds);
    }
    Label(state);
}

void BM_TimeRespLock(benchmark::State& state)
{
    auto processor = Processor(state);
    Cd6TimeResp display(processor.get());
    float times[kReflectionMaxTapsOut];
    float gains[kReflectionMaxTapsOut];
    for (auto _ : state)
        benchmark::DoNotOptimize(display.readReflectionTaps(times, gains));
    Label(state);
}

// Runs body in the benchmark loop while a second thread writes "Late Decay" every
// 50 us through the host parameter, as the VST3 layer applies automation on the
// audio thread, and reports how long the writes took on average and at most.
template <typename Body>
void WithAutomation(benchmark::State& state, Cd6Processor& processor, Body body)
{
    juce::AudioProcessorParameter* decay = processor.getParameter(kCdLateDecay);
    std::atomic<bool> stop{false};
    long long worstNs = 0;
    long long totalNs = 0;
    long long writes = 0;
    std::thread automation(
        [&]
        {
            float v = 0.3f;
            while (!stop.load(std::memory_order_relaxed))
            {
                v = v > 0.7f ? 0.3f : v + 0.001f;
                const auto t0 = std::chrono::steady_clock::now();
                decay->setValue(v);  // takes the processor lock
                const auto ns =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
                totalNs += ns;
                worstNs = std::max<long long>(worstNs, ns);
                ++writes;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    for (auto _ : state)
        body();
    stop = true;
    automation.join();  // orders the writer's totals before the reads below
    state.counters["write_worst_us"] = (double) worstNs / 1000.0;
    state.counters["write_mean_us"] = writes > 0 ? (double) totalNs / (double) writes / 1000.0 : 0.0;
    Label(state);
}

// The baseline: the same writes while the message thread only sleeps, so the
// worst case shows what the machine's scheduling alone costs.
void BM_AutomationBesideIdle(benchmark::State& state)
{
    auto processor = Processor(state);
    WithAutomation(state, *processor, [] { std::this_thread::sleep_for(std::chrono::microseconds(500)); });
}

void BM_AutomationBesideDecayPaint(benchmark::State& state)
{
    auto processor = Processor(state);
    EdrComp display(processor.get());
    display.setSize(278, 153);
    juce::Image image(juce::Image::ARGB, 278, 153, true);
    WithAutomation(state, *processor,
                   [&]
                   {
                       juce::Graphics g(image);
                       display.paintEntireComponent(g, false);
                   });
}

void Rates(benchmark::internal::Benchmark* b) { b->Arg(48000)->Arg(192000)->Unit(benchmark::kMicrosecond); }
}  // namespace

BENCHMARK_TEMPLATE(BM_DampLock, CdEqEarlyResp)->Apply(Rates);
BENCHMARK_TEMPLATE(BM_DampLock, CdEqLateResp)->Apply(Rates);
BENCHMARK(BM_DecayLock)->Apply(Rates);
BENCHMARK(BM_TimeRespLock)->Apply(Rates);
// The sizes the editor gives each display.
BENCHMARK_TEMPLATE(BM_Paint, CdEqEarlyResp, 116, 84)->Apply(Rates);
BENCHMARK_TEMPLATE(BM_Paint, CdEqLateResp, 116, 84)->Apply(Rates);
BENCHMARK_TEMPLATE(BM_Paint, EdrComp, 278, 153)->Apply(Rates);
BENCHMARK_TEMPLATE(BM_Paint, Cd6TimeResp, 310, 64)->Apply(Rates);
BENCHMARK_TEMPLATE(BM_Paint, RvbCtlComp, 76, 76)->Apply(Rates);
BENCHMARK(BM_AutomationBesideIdle)->Apply(Rates);
BENCHMARK(BM_AutomationBesideDecayPaint)->Apply(Rates);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    PluginTestHome home;  // the processor's settings go to a temporary folder
    setGuiImageFolderOverride(juce::File(CALDRINE_BENCH_GUI_IMAGES));
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
