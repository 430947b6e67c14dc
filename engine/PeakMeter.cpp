#include "PeakMeter.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
// Below this magnitude a sample is taken as silence and written as 0, so that
// nothing downstream (host meters, the next plug-in) sees denormal-range values.
constexpr double kSilenceFloor = 1e-10;
}

PeakMeter* PeakMeter::Create(int32_t numChannels)
{
    void* mem = calloc(1, sizeof(PeakMeter));
    if (mem == nullptr)
        return nullptr;
    PeakMeter* m = new (mem) PeakMeter;
    for (int c = 0; c < kPeakMeterMaxChannels; ++c)
        m->peak[c] = 0.0f;
    m->framesMetered = 0;
    m->numChannels = numChannels < 0 ? 0 : (numChannels > kPeakMeterMaxChannels ? kPeakMeterMaxChannels : numChannels);
    return m;
}

void PeakMeter::Free(PeakMeter* meter)
{
    if (meter == nullptr)
        return;
    meter->~PeakMeter();
    free(meter);
}

void UpdatePeakMeter(PeakMeter* meter, float* const* channels, unsigned n)
{
    const int numChannels = meter->numChannels < kPeakMeterMaxChannels ? meter->numChannels : kPeakMeterMaxChannels;
    for (int c = 0; c < numChannels; ++c)
    {
        float* x = channels[c];
        float peak = meter->peak[c].load();
        for (unsigned j = 0; j < n; ++j)
        {
            const float a = std::fabs(x[j]);
            if (a > peak)
                peak = a;
            if ((double) a < kSilenceFloor)
                x[j] = 0.0f;
        }
        // One store per block: the reader (message thread) sees whole values only.
        meter->peak[c].store(peak);
    }
    meter->framesMetered.store(meter->framesMetered.load() + (int32_t) n);
}
