// Maps between a range of values and 0..1, linearly or logarithmically: the axes
// of the damping and time-response displays. Neither direction clamps, so values
// outside the range map outside 0..1 and back (the drawing clips them).
#pragma once
#include <cmath>

struct RangeMap
{
    float minimum = 0.0f;      // value at 0
    float maximum = 1.0f;      // value at 1
    bool logarithmic = false;  // minimum and maximum positive
    bool inverted = false;     // 0 and 1 swap ends

    RangeMap() = default;
    RangeMap(float minimumValue, float maximumValue, bool isLogarithmic)
        : minimum(minimumValue), maximum(maximumValue), logarithmic(isLogarithmic)
    {
    }

    void setInverted(bool isInverted) { inverted = isInverted; }

    // The logarithms are taken in double precision: a pixel position of a
    // frequency near the top of a three-decade axis would otherwise move.
    float toValue(float normalised) const
    {
        const double n = inverted ? 1.0 - (double) normalised : (double) normalised;
        if (logarithmic)
            return (float) ((double) minimum * std::exp(std::log((double) maximum / (double) minimum) * n));
        return (float) ((double) minimum + ((double) maximum - (double) minimum) * n);
    }

    float toNormalised(float value) const
    {
        double n;
        if (logarithmic)
            n = std::log((double) value / (double) minimum) / std::log((double) maximum / (double) minimum);
        else
            n = ((double) value - (double) minimum) / ((double) maximum - (double) minimum);
        return (float) (inverted ? 1.0 - n : n);
    }
};
