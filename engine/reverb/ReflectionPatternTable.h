// The 13 fixed reflection patterns of the early-reflection engine, indexed by the
// "Refl Type" value. Constant data: readable from any thread without a lock.
#pragma once
#include <cstdint>

// Taps of one pattern, left channel first. Times in seconds (ascending within a
// channel), gains linear and signed.
struct ReflectionPattern
{
    int32_t leftCount;
    const float* leftTimes;
    const float* leftGains;
    int32_t rightCount;
    const float* rightTimes;
    const float* rightGains;
};

struct ReflectionPatternEntry
{
    const char* name;  // the text the "ReflType" parameter shows
    const ReflectionPattern* pattern;
};

constexpr int kReflectionPatternCount = 13;

extern const ReflectionPatternEntry ReflectionPatternTable[kReflectionPatternCount];

// The entry a "Refl Type" value selects: truncated toward zero and held to
// 0 .. kReflectionPatternCount - 1. The comparisons come before the conversion,
// so a value outside int's range never reaches the cast (NaN selects 0).
inline int ReflectionPatternIndex(float value)
{
    if (value >= (float) (kReflectionPatternCount - 1))
        return kReflectionPatternCount - 1;
    if (value > 0.0f)
        return (int) value;
    return 0;
}
