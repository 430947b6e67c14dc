// The logarithmic frequency grid of the response displays and its unit phasors.
// Read-only after set-up.
#pragma once
#include <cstdint>

struct LogFreqGrid
{
    float sampleRate;     // Hz
    float lowFrequency;   // Hz
    float highFrequency;  // Hz
    int32_t numPoints;

    // How many grid points lie below half the sample rate (rounded, 0 to
    // numPoints; 0 while the rate is 0): the displays draw only those.
    static int CountBelowNyquist(const LogFreqGrid* grid);
    static int CountBelowNyquist(const LogFreqGrid& grid) { return CountBelowNyquist(&grid); }
};

// Writes count unit phasors as pairs (cos w, -sin w), i.e. z^-1 on the unit
// circle, into out (2 x count floats), at the frequencies
// lowFrequency x ratio^i with ratio = (highFrequency / lowFrequency)^(1 / count):
// the first point is lowFrequency, the last one ratio step below highFrequency.
// Single precision throughout, as the displays' curves are drawn from it. A rate
// that is not positive (none known yet) gives the 0 Hz phasor (1, 0) everywhere.
void FillLogFreqPhasors(float* out, int count, float sampleRate, float lowFrequency, float highFrequency);
