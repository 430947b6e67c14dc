// The SSE control and status register (MXCSR): flush-to-zero and
// denormals-are-zero around every audio block.
#pragma once
#include <cstdint>

constexpr uint32_t kPlatFtzDaz = 0x8040;  // FTZ (bit 15) | DAZ (bit 6)

uint32_t PlatGetFpControl();
void PlatSetFpControl(uint32_t csr);
