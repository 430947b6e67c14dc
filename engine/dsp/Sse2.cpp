#include "dsp/Sse2.h"

#if CALDRINE_AVX_COPIES
#include <atomic>

namespace
{
bool DetectAvx()
{
    // Runs during static initialisation, possibly before libgcc's own.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;  // also checks the OS saves the YMM state
}

const bool kCpuHasAvx = DetectAvx();
std::atomic<bool> avxAllowed { true };
}  // namespace

bool AvxCopiesUsable() { return kCpuHasAvx && avxAllowed.load(std::memory_order_relaxed); }

void SetAvxCopiesAllowed(bool allowed) { avxAllowed.store(allowed, std::memory_order_relaxed); }
#endif
