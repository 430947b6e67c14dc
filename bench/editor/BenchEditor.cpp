// The editor's own cost.
//
//   EditorFullRepaint/100, /200   one full software repaint of the 670 x 512 editor
//                                 (every control, display and meter) at that scale
//   EditorOpenIdle                the message thread's CPU while the editor is open
//                                 in a window, its meters running at the default
//                                 period and an audio thread playing noise in real
//                                 time; cpu_percent is of one core
//
// Run with an X display (xvfb-run -a). --idle_seconds=S sets how long each
// EditorOpenIdle iteration watches (default 2).
#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <thread>

#include "Cd6Editor.h"
#include "Cd6Processor.h"
#include "PluginTestHome.h"
#include "ProductInfo.h"
#include "XDisplaySetup.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
double idleSeconds = 2.0;

std::unique_ptr<Cd6Processor> MakeProcessor()
{
    std::unique_ptr<Cd6Processor> p(static_cast<Cd6Processor*>(createPluginFilter()));
    p->setRateAndBufferSizeDetails(kRate, kBlock);
    p->prepareToPlay(kRate, kBlock);
    return p;
}

double ThreadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void EditorFullRepaint(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    auto processor = MakeProcessor();
    std::unique_ptr<Cd6Editor> editor(static_cast<Cd6Editor*>(processor->createEditor()));
    for (auto _ : state)
    {
        juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), true, scale);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    state.counters["repaints_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    processor->editorBeingDeleted(editor.get());
}
BENCHMARK(EditorFullRepaint)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void EditorOpenIdle(benchmark::State& state)
{
    auto processor = MakeProcessor();
    std::unique_ptr<Cd6Editor> editor(static_cast<Cd6Editor*>(processor->createEditor()));
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);

    // The audio thread: one block of noise every block period, as a host plays.
    std::atomic<bool> playing { true };
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        std::mt19937 random(17);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        const auto period = std::chrono::microseconds(static_cast<int>(1e6 * kBlock / kRate));
        auto next = std::chrono::steady_clock::now();
        while (playing.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample(c, i, noise(random));
            processor->processBlock(buffer, midi);
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);  // mapped, first paints done

    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const double c0 = ThreadCpuSeconds();
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(static_cast<int>(idleSeconds * 1000.0));
        cpu += ThreadCpuSeconds() - c0;
        wall += (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
    }
    playing.store(false);
    audio.join();
    state.counters["cpu_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["meter_period_ms"] = editor->getTimerInterval();
    editor->removeFromDesktop();
    processor->editorBeingDeleted(editor.get());
}
BENCHMARK(EditorOpenIdle)->Iterations(2)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--idle_seconds=", 15) == 0)
        {
            idleSeconds = std::atof(argv[i] + 15);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (!PrepareDisplayForJuce())
    {
        std::fprintf(stderr, "caldrine_bench_editor: needs an X display (xvfb-run -a)\n");
        return 1;
    }
    PluginTestHome home;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        setGuiImageFolderOverride(juce::File(CALDRINE_BENCH_GUI_IMAGES));
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return result;
}
