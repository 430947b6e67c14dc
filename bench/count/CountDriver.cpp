// The driver the instruction-count script runs under callgrind: seconds of
// seeded 48 kHz (or any rate) noise through the reverb's wrapper in host blocks
// of 512, in place, one setting per run. Only the wrapper's block entry
// (ZtfxC::ProcessTimed) is meant to be counted; the noise is made up front.
//
//   caldrine_count SETTING [RATE] [SECONDS] [sse2]
//   SETTING: nightclub-hall | plate | default | nightclub-plate
//   sse2: run the SSE2 forms even where the AVX-encoded copies could run
//
// Silence after the tail is measured by the benchmark (BM_SilentTailVsDense), not
// here: valgrind does not emulate flush-to-zero, so under it a tail never reaches
// exact zeros.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ReverbBench.h"
#include "dsp/Sse2.h"

namespace
{
struct Setting
{
    const char* name;
    float lateAlg;
    float reflType;
    double noiseSeconds;  // < 0: noise throughout
};

const Setting kSettings[] = {
    { "nightclub-hall", 0.0f, reverb_bench::kNightclub, -1.0 },
    { "plate", 1.0f, 0.0f, -1.0 },
    { "default", 0.0f, 0.0f, -1.0 },
    { "nightclub-plate", 1.0f, reverb_bench::kNightclub, -1.0 },
};

constexpr unsigned kBlock = 512;
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: caldrine_count SETTING [RATE] [SECONDS] [sse2]\n");
        return 2;
    }
    const Setting* setting = nullptr;
    for (const Setting& s : kSettings)
        if (std::strcmp(argv[1], s.name) == 0)
            setting = &s;
    if (setting == nullptr)
    {
        std::fprintf(stderr, "unknown setting \"%s\"\n", argv[1]);
        return 2;
    }
    const float rate = argc > 2 ? (float) std::atof(argv[2]) : 48000.0f;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
    const bool sse2 = argc > 4 && std::strcmp(argv[4], "sse2") == 0;
#if CALDRINE_AVX_COPIES
    SetAvxCopiesAllowed(!sse2);
#endif
    const size_t frames = (size_t) (seconds * (double) rate) / kBlock * kBlock;
    const size_t noiseFrames = setting->noiseSeconds < 0.0 ? frames : (size_t) (setting->noiseSeconds * (double) rate);

    std::vector<float> l(frames, 0.0f);
    std::vector<float> r(frames, 0.0f);
    std::vector<float> noise(noiseFrames < frames ? noiseFrames : frames);
    reverb_bench::FillNoise(noise, 1);
    std::copy(noise.begin(), noise.end(), l.begin());
    reverb_bench::FillNoise(noise, 2);
    std::copy(noise.begin(), noise.end(), r.begin());

    reverb_bench::Chain chain(rate, setting->lateAlg, setting->reflType);
    for (size_t pos = 0; pos < frames; pos += kBlock)
        chain.Block(l.data() + pos, r.data() + pos, kBlock);

    // Printed so the work cannot be optimised away, and as a quick sanity check.
    double energy = 0.0;
    for (size_t i = 0; i < frames; ++i)
        energy += (double) l[i] * l[i] + (double) r[i] * r[i];
    std::printf("%s %.0f Hz %zu frames energy %.6g%s\n", setting->name, (double) rate, frames, energy,
                sse2 ? " (SSE2 forms)" : "");
    return 0;
}
