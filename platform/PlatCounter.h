// High-resolution performance counter: block timing, overrun detection, meter hold.
#pragma once
#include <cstdint>

int64_t PlatQueryCounter();      // ticks since an arbitrary origin, monotonic
int64_t PlatCounterFrequency();  // ticks per second
