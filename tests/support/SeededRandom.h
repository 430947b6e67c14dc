// The one seeded generator of the tests and benchmarks: a 32-bit linear
// congruential generator, the same sequence for a seed on every platform,
// compiler and library. Header only, so the benchmarks use it without the test
// framework. (FillNoise in DecayMeasure.h keeps its own xorshift sequence: the
// pinned late-core checksums were taken on it.)
#pragma once
#include <cstdint>

class SeededRandom
{
public:
    explicit SeededRandom(uint32_t seed) : state(seed) {}

    uint32_t NextU32()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // The top 24 bits, 0 .. 2^24 - 1.
    uint32_t Next24() { return NextU32() >> 8; }
    // Uniform in [0, 1), 24 bits.
    float NextUnit() { return (float) Next24() / 16777216.0f; }
    // Uniform in [-1, 1), 24 bits.
    float NextUniform() { return (float) Next24() * (2.0f / 16777216.0f) - 1.0f; }
    // The whole state as a signed fraction in [-1, 1).
    float NextSigned() { return (float) (int32_t) NextU32() / 2147483648.0f; }

    uint32_t state;
};
