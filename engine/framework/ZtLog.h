// The process-wide diagnostic log.
//
// Call sites test the level before calling an entry point, so a suppressed line
// costs one comparison:   if (LogLevel >= kLogInfo) LogInfo("ZtfxC", "Reset()");
// The entry points themselves never test the level.
#pragma once
#include "PlatLocalTime.h"
#include "framework/Relaxed.h"
#include <cstdarg>
#include <cstdint>
#include <string>

// Levels of the entry points below. A line is written when its level is at
// most LogLevel; a LogLevel of kLogAlways writes only the LogAlways lines.
enum LogLevels : int
{
    kLogAlways = 0,
    kLogCritical = 1,
    kLogError = 2,
    kLogInfo = 3,
    kLogDebug = 4,
    kLogDetailed = 5,
};

// Settings (read without a lock from every thread).
extern Relaxed<int> LogLevel;       // kLogAlways .. kLogDetailed; initially kLogInfo
extern Relaxed<int> LogDecor;       // decoration bits; initially 14
extern Relaxed<int> LogFlushLevel;  // lines at or below this level are committed to disk; initially kLogError

enum LogDecorBits
{
    kLogDate = 0x01,
    kLogTime = 0x02,
    kLogTag = 0x04,
    kLogLineEnd = 0x08,
    kLogLeadingBreak = 0x10,
    kLogLeadingBlank = 0x20,
    kLogThreadId = 0x40,
    kLogThreadMark = 0x80,
    kLogStripCR = 0x100,
};

constexpr int kLogLineMax = 1024;  // decorations, message and line end together

#define ZT_LOG_PRINTF(a, b) __attribute__((format(printf, a, b)))
void LogAlways(const char* tag, const char* fmt, ...) ZT_LOG_PRINTF(2, 3);
void LogCritical(const char* tag, const char* fmt, ...) ZT_LOG_PRINTF(2, 3);
void LogError(const char* tag, const char* fmt, ...) ZT_LOG_PRINTF(2, 3);
void LogInfo(const char* tag, const char* fmt, ...) ZT_LOG_PRINTF(2, 3);
void LogDebug(const char* tag, const char* fmt, ...) ZT_LOG_PRINTF(2, 3);
void LogDetailed(const char* tag, const char* fmt, ...) ZT_LOG_PRINTF(2, 3);

void LogMessageV(const char* tag, int level, const char* fmt, va_list args);
void LogOutput(int level, const char* line);

typedef void (*LogSinkFn)(void* sinkData, int level, const char* line);
void LogFileSink(void* sinkData, int level, const char* line);

// Closes the log file (if open) and removes the sink; later lines go nowhere.
void LogClose();

// Installs a sink other than the file (diagnostic capture, tests). nullptr removes it.
void LogSetSink(LogSinkFn fn, void* sinkData);

// Where the clock and the thread id come from (tests inject fixed ones).
struct LogEnvironment
{
    PlatLocalTime (*localTime)();
    uint32_t (*threadId)();
};
void LogSetEnvironment(const LogEnvironment* env);  // nullptr restores the platform's

// What opening the log needs from outside the engine: the preferences, the log
// file's location and the host framework's file trim. The plug-in implements it
// over its preferences file and folders.
class ZtLogHost
{
public:
    virtual ~ZtLogHost() = default;
    virtual int GetIntPref(const char* key, int defaultValue) const = 0;
    virtual std::string GetLogFilePath() const = 0;
    // Cut the file to its tail of at most maxBytes, starting at a line break.
    virtual void TrimLogFile(const std::string& path, int64_t maxBytes) const = 0;
};

constexpr int64_t kLogTrimBytes = 1048576;

// Its lifetime marks when the log is open: construction reads the settings, trims
// and opens the file and writes the banner; destruction closes it.
class ZtLog
{
public:
    explicit ZtLog(const ZtLogHost& host);
    ~ZtLog();
    ZtLog(const ZtLog&) = delete;
    ZtLog& operator=(const ZtLog&) = delete;
};
