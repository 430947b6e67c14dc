// Local wall-clock time with milliseconds, for log line decorations.
#pragma once

struct PlatLocalTime
{
    int year;   // e.g. 2026
    int month;  // 1..12
    int day;    // 1..31
    int hour;   // 0..23
    int minute;
    int second;
    int millisecond;
};

PlatLocalTime PlatGetLocalTime();
