// The calling thread's operating-system id, shown as eight hex digits in log lines.
#pragma once
#include <cstdint>

uint32_t PlatCurrentThreadId();
