// High-resolution performance counter (QueryPerformanceCounter, or CLOCK_MONOTONIC in ns).
#include "PlatCounter.h"

#if defined(_WIN32)
#include <windows.h>
int64_t PlatQueryCounter()
{
    // QuadPart is the whole signed 64-bit count; divide differences by PlatCounterFrequency to get
    // seconds.
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return v.QuadPart;
}
int64_t PlatCounterFrequency()
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}
#else
#include <time.h>
int64_t PlatQueryCounter()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying, so a 32-bit time_t cannot overflow: 2 s and 5 ns give
    // 2000000005.
    return (int64_t) ts.tv_sec * 1000000000 + ts.tv_nsec;
}
int64_t PlatCounterFrequency() { return 1000000000; }
#endif
