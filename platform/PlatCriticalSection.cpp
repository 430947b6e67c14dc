// Re-entrant critical section (Windows CRITICAL_SECTION, or a recursive mutex).
#include "PlatCriticalSection.h"

#if defined(_WIN32)
PlatCriticalSection::PlatCriticalSection() { InitializeCriticalSection(&cs); }
// No thread may still hold or wait for the section here.
PlatCriticalSection::~PlatCriticalSection() { DeleteCriticalSection(&cs); }
void PlatCriticalSection::Enter() { EnterCriticalSection(&cs); }
void PlatCriticalSection::Leave() { LeaveCriticalSection(&cs); }
// Returns at once instead of waiting. A true result counts as an Enter, also when the thread
// already owns the section, and needs its own Leave.
bool PlatCriticalSection::TryEnter() { return TryEnterCriticalSection(&cs) != 0; }
#else
PlatCriticalSection::PlatCriticalSection() = default;
PlatCriticalSection::~PlatCriticalSection() = default;
void PlatCriticalSection::Enter() { mutex.lock(); }
void PlatCriticalSection::Leave() { mutex.unlock(); }
bool PlatCriticalSection::TryEnter() { return mutex.try_lock(); }
#endif
