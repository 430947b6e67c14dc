// MXCSR access through the SSE intrinsics (same on every x86 target).
#include "PlatFpControl.h"
#include <xmmintrin.h>

uint32_t PlatGetFpControl() { return _mm_getcsr(); }
void PlatSetFpControl(uint32_t csr) { _mm_setcsr(csr); }
