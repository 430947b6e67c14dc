// C-locale printf and strtod (_vsnprintf_l/_strtod_l, or uselocale/strtod_l).
#include "PlatCLocale.h"
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <locale.h>
static _locale_t CLocale()
{
    static _locale_t loc = _create_locale(LC_ALL, "C");
    return loc;
}
int PlatFormatCV(char* dst, size_t size, const char* fmt, va_list args)
{
    if (size == 0)
        return -1;
    va_list again;
    va_copy(again, args);  // before the first use consumes args
    int n = _vsnprintf_l(dst, size, fmt, CLocale(), args);
    dst[size - 1] = 0;
    if (n < 0)  // the Windows form returns -1 on truncation; report as C99 would
        n = _vscprintf_l(fmt, CLocale(), again);
    va_end(again);
    return n;
}
double PlatStrtodC(const char* text, char** end) { return _strtod_l(text, end, CLocale()); }
#else
#include <locale.h>
static locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t) 0);
    return loc;
}
int PlatFormatCV(char* dst, size_t size, const char* fmt, va_list args)
{
    // uselocale only swaps a thread-local pointer: no allocation, no lock.
    locale_t old = uselocale(CLocale());
    int n = vsnprintf(dst, size, fmt, args);
    uselocale(old);
    return n;
}
double PlatStrtodC(const char* text, char** end) { return strtod_l(text, end, CLocale()); }
#endif

int PlatFormatC(char* dst, size_t size, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = PlatFormatCV(dst, size, fmt, args);
    va_end(args);
    return n;
}
