// Number text in the "C" locale whatever the process locale: hosts often run
// with a decimal-comma locale, which would corrupt value texts and preset files.
#pragma once
#include <cstdarg>
#include <cstddef>

int PlatFormatC(char* dst, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int PlatFormatCV(char* dst, size_t size, const char* fmt, va_list args);
double PlatStrtodC(const char* text, char** end);
