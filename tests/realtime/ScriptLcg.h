// The automation scripts' random numbers: a small linear congruential
// generator, the same sequence on every platform and standard library.
#pragma once
#include <cstdint>

struct ScriptLcg
{
    explicit ScriptLcg(uint32_t seed) : x(seed) {}
    // 24 random bits.
    uint32_t Next()
    {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    }
    // In [0, 1).
    float Unit() { return (float) Next() / 16777216.0f; }
    uint32_t x;
};
