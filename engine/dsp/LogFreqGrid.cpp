/*
 * Counts and fills points spaced by a constant frequency ratio; the phasor loop reaches each point
 * by multiplying the previous angle, so single-precision rounding accumulates along the grid.
 */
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
    // With 20 Hz to 20 kHz, 300 points and 44100 Hz, below is about 304.2, so the cap returns 300.
    const int count = (int) std::lround(below);  // halves away from zero
    return count < grid->numPoints ? count : grid->numPoints;
}

void FillLogFreqPhasors(float* out, int count, float sampleRate, float lowFrequency, float highFrequency)
{
    if (count <= 0)
        return;
    const float ratio = std::pow(highFrequency / lowFrequency, 1.0f / (float) count);
    float w = lowFrequency * kTwoPiF / sampleRate;  // radians per sample
    for (int i = 0; i < count; ++i)
    {
        out[2 * i] = std::cos(-w);
        out[2 * i + 1] = std::sin(-w);
        w = w * ratio;
    }
}
