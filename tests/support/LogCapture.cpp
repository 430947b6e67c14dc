/*
 * Diverts the global log into memory for the object's lifetime: the constructor registers Sink
 * with this object as its data, and the destructor detaches it before the settings go back.
 */
#include "LogCapture.h"

LogCapture::LogCapture(int level, int decor) : savedLevel(LogLevel), savedDecor(LogDecor), savedFlush(LogFlushLevel)
{
    LogLevel = level;
    LogDecor = decor;
    LogSetSink(&LogCapture::Sink, this);
}

LogCapture::~LogCapture()
{
    LogSetSink(nullptr, nullptr);
    LogLevel = savedLevel;
    LogDecor = savedDecor;
    LogFlushLevel = savedFlush;
}

void LogCapture::Sink(void* data, int, const char* line) { static_cast<LogCapture*>(data)->lines.emplace_back(line); }

std::string LogCapture::All() const
{
    std::string all;
    for (const auto& l : lines)
        all += l;
    return all;
}

// Searches the joined text, so a match may span two lines.
bool LogCapture::Contains(const std::string& text) const { return All().find(text) != std::string::npos; }
