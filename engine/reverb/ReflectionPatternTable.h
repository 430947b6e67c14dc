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
