// Local time (GetLocalTime, or clock_gettime + localtime_r).
#include "PlatLocalTime.h"

#if defined(_WIN32)
#include <windows.h>
PlatLocalTime PlatGetLocalTime()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return { st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds };
}
#else
#include <time.h>
PlatLocalTime PlatGetLocalTime()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t;
    localtime_r(&ts.tv_sec, &t);
    // tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1; 250000000 ns
    // become 250 ms.
    return { t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, (int) (ts.tv_nsec / 1000000) };
}
#endif
