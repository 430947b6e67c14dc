// FNV-1a over the bytes of float samples: the checksum the pinned renders use.
// Chain calls to cover several channels in order.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint64_t kFnv1aStart = 14695981039346656037ull;

inline uint64_t Fnv1a(uint64_t h, const float* x, size_t n)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(x);
    for (size_t i = 0; i < n * sizeof(float); ++i)
    {
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}
