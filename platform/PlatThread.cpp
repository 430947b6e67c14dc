// Current thread id (GetCurrentThreadId, or the kernel's tid).
#include "PlatThread.h"

#if defined(_WIN32)
#include <windows.h>
uint32_t PlatCurrentThreadId() { return (uint32_t) GetCurrentThreadId(); }
#else
#include <sys/syscall.h>
#include <unistd.h>
uint32_t PlatCurrentThreadId()
{
    static thread_local uint32_t tid = (uint32_t) syscall(SYS_gettid);
    return tid;
}
#endif
