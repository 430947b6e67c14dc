// The log line formatter and the opening of the shared log.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "LogCapture.h"
#include "PlatFileOpen.h"
#include "framework/ZtLog.h"

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// Read anew on every FakeTid() call, so a test can write its next line "from another thread" just
// by assigning here, without starting one.
uint32_t gFakeTid = 0x1a2b;
// Fields run year, month, day, hour, minute, second, millisecond; the banner row prints them month
// first and zero-padded, as 12-18-2026 09:05:07.042.
PlatLocalTime FakeTime() { return { 2026, 12, 18, 9, 5, 7, 42 }; }
uint32_t FakeTid() { return gFakeTid; }
const LogEnvironment kFakeEnv = { FakeTime, FakeTid };

// Being a scope object, it withdraws the fake clock and thread id even when a failed ASSERT
// returns from the test early.
struct FakeEnvScope
{
    FakeEnvScope() { LogSetEnvironment(&kFakeEnv); }
    ~FakeEnvScope() { LogSetEnvironment(nullptr); }
};

// Both lines come from the same format and argument, so line1 and line2 can differ only through
// the thread id or what the log remembers of the line before.
struct DecorCase
{
    const char* what;
    // A sum of bits. The rows show 2 as the time, 4 the tag, 8 the line end, 32 a leading blank,
    // 64 the thread id, 128 the thread mark and 256 the removal of carriage returns. The default
    // 14 is 2 + 4 + 8.
    int decor;
    const char* fmt;
    const char* arg;  // for "%s" formats
    uint32_t tid2;    // thread of the second line (the first is always 0x1a2b)
    const char* line1;
    const char* line2;
};

// clang-format off
const DecorCase kDecorCases[] = {
    { "default: time, tag, line end", 14, "Reset()", nullptr, 0x1a2b, "09:05:07.042 Tag Reset()\n", "09:05:07.042 Tag Reset()\n" },
    { "no decoration: the message only", 0, "Reset()", nullptr, 0x1a2b, "Reset()", "Reset()" },
    { "banner form", 31, "Reset()", nullptr, 0x1a2b, "\n12-18-2026 09:05:07.042 Tag Reset()\n", "\n12-18-2026 09:05:07.042 Tag Reset()\n" },
    { "leading blank", 32 | 8, "x", nullptr, 0x1a2b, " x\n", " x\n" },
    { "thread id, eight hex digits", 64 | 8, "x", nullptr, 0xbeef, "00001a2b x\n", "0000beef x\n" },
    { "thread mark: same thread", 128, "x", nullptr, 0x1a2b, "!x", " x" },
    { "thread mark: other thread", 128, "x", nullptr, 0x77, "!x", "!x" },
    { "format ending in a line feed gets no second", 8, "x\n", nullptr, 0x1a2b, "x\n", "x\n" },
    { "argument ending in a line feed still gets one", 8, "%s", "x\n", 0x1a2b, "x\n\n", "x\n\n" },
    { "carriage returns removed, line feeds kept", 256 | 8, "%s", "a\r\nb\r", 0x1a2b, "a\nb\n", "a\nb\n" },
    { "carriage returns kept without bit 256", 8, "%s", "a\r", 0x1a2b, "a\r\n", "a\r\n" },
};
// clang-format on
}  // namespace

TEST(Log, DecorationsOverTwoLines)
{
    FakeEnvScope env;
    for (const DecorCase& c : kDecorCases)
    {
        LogCapture cap(5, c.decor);
        gFakeTid = 0x99;  // make the previous thread differ from the first line's
        LogAlways("Prev", "%s", "");
        // Drops the "Prev" line from the capture, so that the count of two below holds; the log
        // still remembers its thread, which is why the first line of the mark rows expects "!x".
        cap.ClearLines();
        gFakeTid = 0x1a2b;
        // Rows without an argument have no conversion in their format, so the 0 passed for them is
        // never printed.
        if (c.arg != nullptr)
            LogInfo("Tag", c.fmt, c.arg);
        else
            LogInfo("Tag", c.fmt, 0);
        gFakeTid = c.tid2;
        if (c.arg != nullptr)
            LogInfo("Tag", c.fmt, c.arg);
        else
            LogInfo("Tag", c.fmt, 0);
        // Must be an ASSERT: the two checks below index the lines.
        ASSERT_EQ(cap.Lines().size(), 2u) << c.what;
        EXPECT_EQ(cap.Lines()[0], c.line1) << c.what;
        EXPECT_EQ(cap.Lines()[1], c.line2) << c.what;
    }
}

// Everything before the line end may take 1023 characters. With tag "T" and its blank, 2 + 1021 =
// 1023 fits and the line feed makes 1024, while 2 + 1022 = 1024 is replaced by the too-large text,
// which brings its own line feed even with decoration 0.
TEST(Log, SizeBoundAtItsEdge)
{
    FakeEnvScope env;
    struct Case
    {
        const char* what;
        int decor;
        std::string tag;
        size_t msgLen;
        std::string expected;  // empty: the message itself (plus line end when asked)
    };
    // With its blank the tag takes 1011 characters. The too-large text needs 24 with its line feed
    // and would end at 1035, past the bound, so it is left out as well.
    const std::string longTag(1010, 't');
    const Case cases[] = {
        { "1023 characters fit with no decoration", 0, "T", 1023, "" },
        { "1024 do not", 0, "T", 1024, "*log message too large*\n" },
        { "tag leaves 1022: 1021 fit, line end makes 1024", 4 | 8, "T", 1021, "" },
        { "tag leaves 1022: 1022 do not", 4 | 8, "T", 1022, "T *log message too large*\n" },
        { "2000 characters", 14, "T", 2000, "09:05:07.042 T *log message too large*\n" },
        { "no room for the too-large text: decorations only", 4, longTag, 2000, longTag + " " },
    };
    for (const Case& c : cases)
    {
        LogCapture cap(5, c.decor);
        const std::string msg(c.msgLen, 'm');
        // Passed through "%s", so the bound is tested on the formatted result and not on the
        // length of the format.
        LogInfo(c.tag.c_str(), "%s", msg.c_str());
        ASSERT_EQ(cap.Lines().size(), 1u) << c.what;
        const std::string& line = cap.Lines()[0];
        if (c.expected.empty())
        {
            EXPECT_NE(line.find(msg), std::string::npos) << c.what;
            EXPECT_LE(line.size(), 1024u) << c.what;
            if (c.decor & 8)
            {
                EXPECT_EQ(line.back(), '\n') << c.what;
            }
        }
        else
        {
            EXPECT_EQ(line, c.expected) << c.what;
        }
    }
}

TEST(Log, NumbersIgnoreTheProcessLocale)
{
    // A host with a decimal-comma locale must still write "5.33333".
    const char* names[] = { "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE" };
    // setlocale returns null and changes nothing when a locale is not installed, so the skip below
    // has nothing to restore.
    const char* set = nullptr;
    for (const char* n : names)
        if ((set = setlocale(LC_ALL, n)) != nullptr)
            break;
    if (set == nullptr)
        GTEST_SKIP() << "no decimal-comma locale installed";
    LogCapture cap(5, 0);
    LogInfo("T", "%g", 5.333333);
    // The locale belongs to the whole process, so it is set back before the check and later tests
    // do not inherit the decimal comma.
    setlocale(LC_ALL, "C");
    EXPECT_EQ(cap.All(), "5.33333");
}

namespace
{
// Preferences and files of a log being opened, without the plug-in framework.
class FakeLogHost : public ZtLogHost
{
public:
    std::map<std::string, int> prefs;
    // Mutable because the getter is const. It lets a test prove that a preference was not even
    // asked for.
    mutable std::set<std::string> keysRead;
    mutable int trims = 0;
    std::string path;

    int GetIntPref(const char* key, int def) const override
    {
        keysRead.insert(key);
        auto it = prefs.find(key);
        return it == prefs.end() ? def : it->second;
    }
    std::string GetLogFilePath() const override { return path; }
    // Only counts the call and checks the limit of 1024 * 1024 bytes; the file stays as it is.
    void TrimLogFile(const std::string&, int64_t maxBytes) const override
    {
        EXPECT_EQ(maxBytes, 1048576);
        ++trims;
    }
};

// Reads through the platform layer, so a UTF-8 path names the same file on Windows.
std::string ReadFile(const std::string& path)
{
    std::string s;
    // A file that cannot be opened reads as empty, which the tests use to show that a closed log
    // wrote nothing.
    if (FILE* f = PlatOpenFile(path.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

// Saves the global settings when constructed, so declare it before anything changes them, and
// before the ZtLog, so that it is destroyed after it.
struct SettingsScope
{
    int level = LogLevel, decor = LogDecor, flush = LogFlushLevel;
    ~SettingsScope()
    {
        LogClose();
        LogLevel = level;
        LogDecor = decor;
        LogFlushLevel = flush;
    }
};
}  // namespace

TEST(Log, OpeningReadsThePreferences)
{
    FakeEnvScope env;
    struct Case
    {
        const char* what;
        std::map<std::string, int> prefs;
        int level, decor, flush;
        bool fileWritten;
    };
    // clang-format off
    const Case cases[] = {
        { "LogLevel absent: closed, nothing else read", {}, 0, 14, 2, false },
        { "LogLevel -2: closed", { { "LogLevel", -2 } }, 0, 14, 2, false },
        { "LogLevel 9 clamps to 5", { { "LogLevel", 9 } }, 5, 14, 2, true },
        { "decor unclamped, flush clamped", { { "LogLevel", 3 }, { "LogDecor", 4096 }, { "LogFlushLevel", 7 } }, 3, 4096, 5, true },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SettingsScope restore;
        // Known start values: the rows that stay closed expect exactly these back, 14 and 2.
        LogDecor = 14;
        LogFlushLevel = 2;
        FakeLogHost host;
        host.prefs = c.prefs;
        host.path = testing::TempDir() + "caldrine_log_open.txt";
        // Opening appends, so a file left by an earlier run would break the exact comparison
        // below.
        remove(host.path.c_str());
        {
            ZtLog log(host);
            EXPECT_EQ((int) LogLevel, c.level) << c.what;
            EXPECT_EQ((int) LogDecor, c.decor) << c.what;
            EXPECT_EQ((int) LogFlushLevel, c.flush) << c.what;
            EXPECT_EQ(host.keysRead.count("LogDecor"), c.fileWritten ? 1u : 0u) << c.what;
            EXPECT_EQ(host.trims, c.fileWritten ? 1 : 0) << c.what;
        }
        const std::string text = ReadFile(host.path);
        if (c.fileWritten)
        {
            // The banner keeps its full form whether LogDecor is 14 or 4096, and names the clamped
            // level: 5 for a preference of 9.
            EXPECT_EQ(text, "\n12-18-2026 09:05:07.042 ZtLog ============================== Log started at level " +
                                std::to_string(c.level) + "\n")
                << c.what;
        }
        else
        {
            EXPECT_TRUE(text.empty()) << c.what;
        }
        remove(host.path.c_str());
    }
}

TEST(Log, LinesGoToTheFileUntilClosed)
{
    FakeEnvScope env;
    SettingsScope restore;
    FakeLogHost host;
    // Tag and line end only, so the expected text below needs no time.
    host.prefs = { { "LogLevel", 4 }, { "LogDecor", 4 | 8 }, { "LogFlushLevel", 0 } };
    host.path = testing::TempDir() + "caldrine_log_lines.txt";
    remove(host.path.c_str());
    {
        ZtLog log(host);
        LogDebug("ZtfxC", "Reset()");
        LogError("ZtfxC", "bad %d", 7);
    }
    LogError("ZtfxC", "after close");  // no sink: goes nowhere
    {
        // Same path as before: two banners in the file prove that the second opening did not
        // truncate it.
        ZtLog again(host);  // appends a second banner
    }
    const std::string text = ReadFile(host.path);
    EXPECT_NE(text.find("ZtfxC Reset()\nZtfxC bad 7\n"), std::string::npos);
    EXPECT_EQ(text.find("after close"), std::string::npos);
    size_t banners = 0;
    // Resumes one character past each match, so no banner is counted twice.
    for (size_t at = text.find("Log started"); at != std::string::npos; at = text.find("Log started", at + 1))
        ++banners;
    EXPECT_EQ(banners, 2u);
    remove(host.path.c_str());
}

TEST(Log, OpensInAFolderWhoseNameIsNotAscii)
{
    // A user folder may be named in any script; the log's path is UTF-8 and must
    // open on Windows as well as here.
    FakeEnvScope env;
    SettingsScope restore;
    // The bytes are escaped so the name does not depend on the source encoding. A hex escape
    // swallows all hex digits after it; "\xbc" ends only because "r" is not one.
    const std::string folder = testing::TempDir() + "caldrine J\xc3\xbcrgen \xe6\x97\xa5\xe6\x9c\xac";
#if defined(_WIN32)
    // The result is ignored, so a folder left by an earlier run does no harm.
    _wmkdir(PlatWiden(folder.c_str()).data());
#else
    mkdir(folder.c_str(), 0700);
#endif
    FakeLogHost host;
    host.prefs = { { "LogLevel", 3 } };
    host.path = folder + "/Caldrine 6 Log.txt";
    {
        ZtLog log(host);
        LogError("ZtfxC", "written");
    }
    const std::string text = ReadFile(host.path);
    EXPECT_NE(text.find("Log started at level 3"), std::string::npos) << host.path;
    EXPECT_NE(text.find("ZtfxC written"), std::string::npos);
#if defined(_WIN32)
    // The file goes first, since a folder must be empty to be removed, and the inner block has
    // already ended the log's life.
    _wremove(PlatWiden(host.path.c_str()).data());
    _wrmdir(PlatWiden(folder.c_str()).data());
#else
    unlink(host.path.c_str());
    rmdir(folder.c_str());
#endif
}
