// Whether the SSE2 paths of the engine are compiled: every x86 target of the
// product has SSE2 (the 32-bit build passes -msse2); elsewhere each user falls
// back to plain loops with the same arithmetic in the same order.
//
//   #if CALDRINE_SSE2 ... #endif
//
// On x86-64 the hottest loops also have an AVX-encoded copy, chosen per block
// when the processor and the operating system support AVX. Its scalar and
// packed operations are the SSE2 ones in the same order, so its samples are the
// same bits: only the encoding changes (three-operand forms spare the register
// copies the two-operand forms need). AVX adds no fused multiply-add, and
// -ffp-contract=off keeps the compiler from forming one.
//
//   #if CALDRINE_AVX_COPIES
//   CALDRINE_AVX_TARGET void RenderAvx(...);   // the loop, inlined in AVX encoding
//   if (AvxCopiesUsable()) ...
//   #endif
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define CALDRINE_SSE2 1
#include <emmintrin.h>
#else
#define CALDRINE_SSE2 0
#endif

#if CALDRINE_SSE2 && defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define CALDRINE_AVX_COPIES 1
#define CALDRINE_AVX_TARGET __attribute__((target("avx")))

// True when the processor and the operating system run AVX and the copies are
// allowed. Reads one relaxed word: cheap enough once per block.
bool AvxCopiesUsable();

// Any thread, between renders (tests: run the SSE2 forms on an AVX machine).
// The audio thread reads it at its next block.
void SetAvxCopiesAllowed(bool allowed);
#else
#define CALDRINE_AVX_COPIES 0
#endif
