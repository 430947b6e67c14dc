// Captures log lines in memory for the duration of a test, with a fixed clock and
// thread id, and restores the global log settings afterwards.
#pragma once
#include <string>
#include <vector>

#include "framework/ZtLog.h"

class LogCapture
{
public:
    // level: LogLevel while capturing; decor: LogDecor while capturing.
    explicit LogCapture(int level = 5, int decor = 0);
    ~LogCapture();

    const std::vector<std::string>& Lines() const { return lines; }
    std::string All() const;
    bool Contains(const std::string& text) const;
    void ClearLines() { lines.clear(); }

    static void Sink(void* data, int level, const char* line);

private:
    std::vector<std::string> lines;
    int savedLevel;
    int savedDecor;
    int savedFlush;
};
