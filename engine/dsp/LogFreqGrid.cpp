#include "dsp/LogFreqGrid.h"

#include <cmath>

namespace
{
constexpr float kTwoPiF = 6.28318530717958647692f;
}

int LogFreqGrid::CountBelowNyquist(const LogFreqGrid* grid)
{
    const double below = std::log(((double) grid->sampleRate * 0.5) / (double) grid->lowFrequency) /
                         std::log((double) grid->highFrequency / (double) grid->lowFrequency) *
                         (double) grid->numPoints;
    // No rate yet (a display opened before the host prepared) gives minus infinity,
    // a rate below twice the lowest frequency a negative count: nothing is drawn.
    // Only a count inside the grid is rounded, so no infinity or NaN reaches lround.
    if (!(below > 0.0))
        return 0;
    if (below >= (double) grid->numPoints)
        return grid->numPoints;
    return (int) std::lround(below);  // halves away from zero
}

void FillLogFreqPhasors(float* out, int count, float sampleRate, float lowFrequency, float highFrequency)
{
    if (count <= 0)
        return;
    if (!(sampleRate > 0.0f))
    {
        // No rate yet: the angle would be infinite and every phasor NaN. The
        // points get z^-1 at 0 Hz, a finite value the displays never draw (no
        // point counts as below half of no rate).
        for (int i = 0; i < count; ++i)
        {
            out[2 * i] = 1.0f;
            out[2 * i + 1] = 0.0f;
        }
        return;
    }
    const float ratio = std::pow(highFrequency / lowFrequency, 1.0f / (float) count);
    float w = lowFrequency * kTwoPiF / sampleRate;  // radians per sample
    for (int i = 0; i < count; ++i)
    {
        out[2 * i] = std::cos(-w);
        out[2 * i + 1] = std::sin(-w);
        w = w * ratio;
    }
}
