// C-locale printf and strtod (MinGW's C99 formatter per conversion and _strtod_l, or uselocale/strtod_l).
#include "PlatCLocale.h"
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <locale.h>

// msvcrt's printf family prints at least three exponent digits ("1e+006") and
// rounds exact decimal ties away from zero ("%.1f" of 0.25 gives "0.3"), so
// value texts and preset files would differ from the other platforms'.
// MinGW's own C99 formatter prints what they print, but takes its decimal
// point from the C runtime's current locale. So each conversion is formatted
// on its own with MinGW's formatter, and a floating-point one gets its decimal
// point put back to '.'.
namespace
{
struct Sink
{
    char* dst;
    size_t size;
    size_t len;  // characters the whole text needs, as C99 counts them

    void Put(const char* s, size_t n)
    {
        if (len + 1 < size)
        {
            size_t room = size - 1 - len;
            memcpy(dst + len, s, n < room ? n : room);
        }
        len += n;
    }
};

// Formats one conversion (conv holds exactly one) into the sink.
template <typename T>
void PutOne(Sink& out, const char* conv, T value, bool floating)
{
    char small[128];
    int n = __mingw_snprintf(small, sizeof small, conv, value);
    if (n < 0)
        return;
    char* text = small;
    if ((size_t) n >= sizeof small)  // e.g. "%f" of 1e300: rare, worth an allocation
    {
        text = (char*) malloc((size_t) n + 1);
        if (text == nullptr)
            return;
        __mingw_snprintf(text, (size_t) n + 1, conv, value);
    }
    size_t len = (size_t) n;
    if (floating)
    {
        const char* point = localeconv()->decimal_point;
        size_t pointLen = point != nullptr ? strlen(point) : 0;
        if (pointLen > 0 && strcmp(point, ".") != 0)
            if (char* at = strstr(text, point))
            {
                *at = '.';
                memmove(at + 1, at + pointLen, len - (size_t) (at - text) - pointLen + 1);
                len -= pointLen - 1;
            }
    }
    out.Put(text, len);
    if (text != small)
        free(text);
}
}  // namespace

int PlatFormatCV(char* dst, size_t size, const char* fmt, va_list args)
{
    Sink out { dst, size, 0 };
    va_list ap;
    va_copy(ap, args);
    const char* p = fmt;
    while (*p != 0)
    {
        if (*p != '%')
        {
            const char* next = strchr(p, '%');
            size_t n = next != nullptr ? (size_t) (next - p) : strlen(p);
            out.Put(p, n);
            p += n;
            continue;
        }
        if (p[1] == '%')
        {
            out.Put("%", 1);
            p += 2;
            continue;
        }
        // One conversion: % flags width .precision length type, with any '*'
        // replaced by its argument so the piece can be formatted alone.
        char conv[64];
        size_t k = 0;
        auto add = [&](const char* s, size_t n) {
            if (k + n < sizeof conv)
            {
                memcpy(conv + k, s, n);
                k += n;
            }
        };
        add(p++, 1);
        while (*p != 0 && strchr("-+ #0'", *p) != nullptr)
            add(p++, 1);
        if (*p == '*')
        {
            char num[16];
            add(num, (size_t) __mingw_snprintf(num, sizeof num, "%d", va_arg(ap, int)));
            ++p;
        }
        while (*p >= '0' && *p <= '9')
            add(p++, 1);
        if (*p == '.')
        {
            ++p;
            if (*p == '*')
            {
                int precision = va_arg(ap, int);
                if (precision >= 0)  // a negative precision counts as none
                {
                    char num[16];
                    add(".", 1);
                    add(num, (size_t) __mingw_snprintf(num, sizeof num, "%d", precision));
                }
                ++p;
            }
            else
            {
                add(".", 1);
                while (*p >= '0' && *p <= '9')
                    add(p++, 1);
            }
        }
        enum
        {
            kInt,
            kLong,
            kLongLong,
            kSize,
            kIntMax,
            kPtrDiff,
            kLongDouble
        } length = kInt;
        if (p[0] == 'h')
            p += p[1] == 'h' ? 2 : 1;  // promoted to int anyway
        else if (p[0] == 'l' && p[1] == 'l')
            length = kLongLong, p += 2;
        else if (p[0] == 'l')
            length = kLong, ++p;
        else if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
            length = kLongLong, p += 3;
        else if (p[0] == 'I' && p[1] == '3' && p[2] == '2')
            p += 3;
        else if (p[0] == 'z' || p[0] == 'I')
            length = kSize, ++p;
        else if (p[0] == 'j')
            length = kIntMax, ++p;
        else if (p[0] == 't')
            length = kPtrDiff, ++p;
        else if (p[0] == 'L')
            length = kLongDouble, ++p;
        const char type = *p;
        if (type == 0)
            break;
        ++p;
        // The length modifier goes into the piece in the standard spelling.
        switch (length)
        {
        case kLong: add("l", 1); break;
        case kLongLong: add("ll", 2); break;
        case kSize: add("z", 1); break;
        case kIntMax: add("j", 1); break;
        case kPtrDiff: add("t", 1); break;
        case kLongDouble: add("L", 1); break;
        default: break;
        }
        add(&type, 1);
        conv[k] = 0;
        switch (type)
        {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            switch (length)
            {
            case kLong: PutOne(out, conv, va_arg(ap, long), false); break;
            case kLongLong: PutOne(out, conv, va_arg(ap, long long), false); break;
            case kSize: PutOne(out, conv, va_arg(ap, size_t), false); break;
            case kIntMax: PutOne(out, conv, va_arg(ap, intmax_t), false); break;
            case kPtrDiff: PutOne(out, conv, va_arg(ap, ptrdiff_t), false); break;
            default: PutOne(out, conv, va_arg(ap, int), false); break;
            }
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == kLongDouble)
                PutOne(out, conv, va_arg(ap, long double), true);
            else
                PutOne(out, conv, va_arg(ap, double), true);
            break;
        case 'c': PutOne(out, conv, va_arg(ap, int), false); break;
        case 's': PutOne(out, conv, va_arg(ap, const char*), false); break;
        case 'p': PutOne(out, conv, va_arg(ap, void*), false); break;
        case 'n': *va_arg(ap, int*) = (int) out.len; break;
        default: out.Put(conv, k); break;  // not a conversion: kept as written
        }
    }
    va_end(ap);
    if (size > 0)
        dst[out.len < size ? out.len : size - 1] = 0;
    return (int) out.len;
}

static _locale_t CLocale()
{
    static _locale_t loc = _create_locale(LC_ALL, "C");
    return loc;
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
