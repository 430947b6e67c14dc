// Whether the SSE2 paths of the engine are compiled: every x86 target of the
// product has SSE2 (the 32-bit build passes -msse2); elsewhere each user falls
// back to plain loops with the same arithmetic in the same order.
//
//   #if CALDRINE_SSE2 ... #endif
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define CALDRINE_SSE2 1
#include <emmintrin.h>
#else
#define CALDRINE_SSE2 0
#endif
