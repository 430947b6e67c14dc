// Log core (settings, formatter, file sink) and the shared log object.
#include "framework/ZtLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "PlatCLocale.h"
#include "PlatFileCommit.h"
#include "PlatFileOpen.h"
#include "PlatThread.h"

// Builds each log line in a stack buffer and passes it to one replaceable sink. The entry points
// forward to LogMessageV, which adds the decorations, formats the message and calls LogOutput;
// that calls the sink and commits the file for lines severe enough. A ZtLog object reads the
// settings and installs the file sink, and until some sink is set, lines are dropped.
Relaxed<int> LogLevel = kLogInfo;
// 14 is kLogTime (2) + kLogTag (4) + kLogLineEnd (8).
Relaxed<int> LogDecor = 14;
Relaxed<int> LogFlushLevel = kLogError;

namespace
{
// The sink is installed and removed under the shared log's static lock while other
// threads may be formatting: the pointers are atomics so a reader sees either the
// old or the new sink, never a torn one.
std::atomic<LogSinkFn> gSink { nullptr };
std::atomic<void*> gSinkData { nullptr };
// Held apart from gSinkData so that LogOutput can commit, and LogClose can close, the file the
// ZtLog constructor opened, whatever sink is installed.
std::atomic<FILE*> gLogFile { nullptr };

// Thread of the previous line: a hint for the thread-change mark, not a guarantee.
Relaxed<uint32_t> gPrevThread = 0;

PlatLocalTime PlatformTime() { return PlatGetLocalTime(); }
const LogEnvironment kPlatformEnv = { PlatformTime, PlatCurrentThreadId };
// Never null, since LogSetEnvironment swaps null for the platform's, so LogMessageV uses it
// untested.
std::atomic<const LogEnvironment*> gEnv { &kPlatformEnv };

const char kTooLarge[] = "*log message too large*\n";
constexpr int kTooLargeLen = sizeof(kTooLarge) - 1;  // 24

// Appends text cut to the room that is left; returns the new write position.
int AppendCut(char* line, int pos, const char* text)
{
    // Stops at kLogLineMax, which leaves the buffer's one extra byte for the terminator.
    while (*text != 0 && pos < kLogLineMax)
        line[pos++] = *text++;
    return pos;
}
}  // namespace

void LogMessageV(const char* tag, int level, const char* fmt, va_list args)
{
    // Without a sink, the clock, thread id and formatting are all skipped.
    if (gSink.load(std::memory_order_acquire) == nullptr)
        return;

    const LogEnvironment* env = gEnv.load(std::memory_order_acquire);
    const uint32_t tid = env->threadId();
    const int decor = LogDecor;

    char line[kLogLineMax + 1];
    int pos = 0;
    if (decor & kLogLeadingBreak)
        line[pos++] = '\n';
    if (decor & kLogLeadingBlank)
        line[pos++] = ' ';

    if (decor & (kLogDate | kLogTime))
    {
        // One clock reading serves both date and time, so they cannot fall on different sides of
        // midnight.
        const PlatLocalTime t = env->localTime();
        char piece[64];
        if (decor & kLogDate)
        {
            snprintf(piece, sizeof piece, "%02d-%02d-%04d ", t.month, t.day, t.year);
            pos = AppendCut(line, pos, piece);
        }
        if (decor & kLogTime)
        {
            snprintf(piece, sizeof piece, "%02d:%02d:%02d.%03d ", t.hour, t.minute, t.second, t.millisecond);
            pos = AppendCut(line, pos, piece);
        }
    }
    if (decor & kLogThreadId)
    {
        char piece[16];
        snprintf(piece, sizeof piece, "%08x ", tid);
        pos = AppendCut(line, pos, piece);
    }
    if ((decor & kLogThreadMark) && pos < kLogLineMax)
        line[pos++] = (tid != gPrevThread) ? '!' : ' ';
    if (decor & kLogTag)
    {
        pos = AppendCut(line, pos, tag != nullptr ? tag : "");
        if (pos < kLogLineMax)
            line[pos++] = ' ';
    }
    // Updated even when the mark is off, so switching it on later compares with the real previous
    // line.
    gPrevThread = tid;

    // The room includes the formatter's terminator, so the message may have room - 1 characters.
    // With 20 characters of decoration, room is 1004: a message of 1003 ends at 1023, the line end
    // makes 1024, and the zero goes into the last byte.
    const int room = kLogLineMax - pos;
    int n = -1;
    if (room > 0)
    {
        va_list copy;
        // Formatting uses up a va_list, so it works on a copy and args stays valid for the caller.
        va_copy(copy, args);
        n = PlatFormatCV(line + pos, (size_t) room, fmt, copy);
        va_end(copy);
    }
    if (n < 0 || n > room - 1)
    {
        // The notice overwrites any partly formatted message and brings its own line break. If it
        // does not fit, only the decorations remain.
        if (room > kTooLargeLen)
        {
            memcpy(line + pos, kTooLarge, kTooLargeLen);
            pos += kTooLargeLen;
        }
    }
    else
    {
        pos += n;
        // Looks at the format, not the finished text, so a message whose break comes from a "%s"
        // argument gets a second one.
        const size_t fl = strlen(fmt);
        if ((decor & kLogLineEnd) && (fl == 0 || fmt[fl - 1] != '\n'))
            line[pos++] = '\n';
    }
    line[pos] = 0;

    if (decor & kLogStripCR)
    {
        // Compacts in place; w never passes r, so no unread character is overwritten.
        int w = 0;
        for (int r = 0; r < pos; ++r)
            if (line[r] != '\r')
                line[w++] = line[r];
        line[w] = 0;
    }

    LogOutput(level, line);
}

void LogOutput(int level, const char* line)
{
    // Loaded again because the sink may have been removed while the line was being formatted.
    LogSinkFn sink = gSink.load(std::memory_order_acquire);
    if (sink == nullptr)
        return;
    sink(gSinkData.load(std::memory_order_acquire), level, line);
    FILE* f = gLogFile.load(std::memory_order_acquire);
    // Lower levels are more severe: with the initial kLogError, error, critical and always lines
    // are committed, while info lines are left to the stream's buffering.
    if (sink == LogFileSink && f != nullptr && level <= LogFlushLevel)
        PlatCommitFile(f);
}

void LogFileSink(void* sinkData, int /*level: the file takes every line*/, const char* line)
{
    // One write of the whole line: the stream's own lock keeps lines from
    // different threads whole.
    FILE* f = static_cast<FILE*>(sinkData);
    if (f != nullptr)
        fwrite(line, 1, strlen(line), f);
}

#define ZT_LOG_ENTRY(fnName, level)                    \
    void fnName(const char* tag, const char* fmt, ...) \
    {                                                  \
        va_list args;                                  \
        va_start(args, fmt);                           \
        LogMessageV(tag, level, fmt, args);            \
        va_end(args);                                  \
    }

ZT_LOG_ENTRY(LogAlways, kLogAlways)
ZT_LOG_ENTRY(LogCritical, kLogCritical)
ZT_LOG_ENTRY(LogError, kLogError)
ZT_LOG_ENTRY(LogInfo, kLogInfo)
ZT_LOG_ENTRY(LogDebug, kLogDebug)
ZT_LOG_ENTRY(LogDetailed, kLogDetailed)

void LogSetSink(LogSinkFn fn, void* sinkData)
{
    // The sink is taken out before its data changes, and the new function is stored last, so a
    // reader that acquires it also sees the data stored before it.
    gSink.store(nullptr, std::memory_order_release);
    gSinkData.store(sinkData, std::memory_order_release);
    gSink.store(fn, std::memory_order_release);
}

void LogSetEnvironment(const LogEnvironment* env)
{
    // Only the pointer is kept, so the environment must outlive its use by the log.
    gEnv.store(env != nullptr ? env : &kPlatformEnv, std::memory_order_release);
}

void LogClose()
{
    // The exchange hands the file to one caller, so a repeated LogClose finds null and does not
    // close it twice. The sink is removed before fclose so that later lines no longer reach the
    // stream.
    FILE* f = gLogFile.exchange(nullptr, std::memory_order_acq_rel);
    gSink.store(nullptr, std::memory_order_release);
    gSinkData.store(nullptr, std::memory_order_release);
    if (f != nullptr)
        fclose(f);
}

static int ClampLevel(int v) { return v < kLogAlways ? kLogAlways : (v > kLogDetailed ? kLogDetailed : v); }

ZtLog::ZtLog(const ZtLogHost& host)
{
    const int level = host.GetIntPref("LogLevel", 0);
    LogLevel = ClampLevel(level);
    if (level <= kLogAlways)
        return;
    LogDecor = host.GetIntPref("LogDecor", LogDecor);
    LogFlushLevel = ClampLevel(host.GetIntPref("LogFlushLevel", LogFlushLevel));

    const std::string path = host.GetLogFilePath();
    host.TrimLogFile(path, kLogTrimBytes);
    // The path is UTF-8 (a user folder may hold any character): opened through the
    // platform layer, which widens it for Windows. Text mode: CR LF on Windows, LF here.
    FILE* f = PlatOpenFile(path.c_str(), "a");
    if (f == nullptr)
        return;
    gLogFile.store(f, std::memory_order_release);
    LogSetSink(LogFileSink, f);

    const int savedDecor = LogDecor;
    LogDecor = kLogLeadingBreak | kLogDate | kLogTime | kLogTag | kLogLineEnd;  // 31
    LogAlways("ZtLog", "============================== Log started at level %d", (int) LogLevel);
    LogDecor = savedDecor;
}

ZtLog::~ZtLog() { LogClose(); }
