// The operating-system layer as the 32-bit Windows build sees it, run under
// wine: number texts identical to the other platforms' whatever the C
// runtime's locale, a re-entrant lock that excludes other threads, the
// counter, local time, thread ids, file commits, the file lock, exclusive
// creation and replacing rename, and the SSE control register.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <direct.h>
#include <string>
#include <thread>
#include <windows.h>

#include "PlatCLocale.h"
#include "PlatCounter.h"
#include "PlatCriticalSection.h"
#include "PlatFileCommit.h"
#include "PlatFileLock.h"
#include "PlatFileOpen.h"
#include "PlatFpControl.h"
#include "PlatLocalTime.h"
#include "PlatThread.h"

namespace
{
std::string Format(const char* fmt, double v)
{
    char buf[128];
    PlatFormatC(buf, sizeof buf, fmt, v);
    return buf;
}

struct FormatCase
{
    const char* what;
    const char* fmt;
    double value;
    const char* want;
};

// Each row is a place where the Windows C runtime's own printf would answer
// differently: exponent digits, exact decimal ties, or the locale's comma.
const FormatCase kFormatCases[] = {
    { "two exponent digits, small", "%g", 1e-5, "1e-05" },
    { "two exponent digits, large", "%g", -1234567.0, "-1.23457e+06" },
    { "exponent form", "%e", 0.25, "2.500000e-01" },
    { "tie 0.25 to even at one digit", "%.1f", 0.25, "0.2" },
    { "tie 2.5 to even at no digits", "%.0f", 2.5, "2" },
    { "tie 0.125 to even at two digits", "%.2f", 0.125, "0.12" },
    { "not a tie: 0.35 is below in binary", "%.1f", 0.35, "0.3" },
    { "normalised values as the host prints them", "%.9g", 0.664385617, "0.664385617" },
    { "width and precision", "%8.3f", -2.5, "  -2.500" },
    { "negative zero", "%.1f", -0.0, "-0.0" },
};

class CommaLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        // Windows' own names first; wine knows them as Windows does.
        for (const char* name : { "German_Germany.1252", "de-DE", "de_DE.UTF-8", "French_France.1252" })
            if (setlocale(LC_ALL, name) != nullptr)
            {
                active = true;
                break;
            }
        if (!active || localeconv()->decimal_point[0] != ',')
            GTEST_SKIP() << "no decimal-comma locale available";
    }
    void TearDown() override { setlocale(LC_ALL, "C"); }
    bool active = false;
};
}  // namespace

TEST(PlatFormatC, SameTextsAsTheOtherPlatforms)
{
    for (const FormatCase& c : kFormatCases)
        EXPECT_EQ(Format(c.fmt, c.value), c.want) << c.what;
}

TEST_F(CommaLocale, NumbersKeepThePointAndOtherTextItsCommas)
{
    for (const FormatCase& c : kFormatCases)
        EXPECT_EQ(Format(c.fmt, c.value), c.want) << c.what;
    char buf[128];
    PlatFormatC(buf, sizeof buf, "preset name = \"%s\", n = %d, v = %g", "a,b", 27, 2.5);
    EXPECT_STREQ(buf, "preset name = \"a,b\", n = 27, v = 2.5");
    char* end = nullptr;
    const char* text = "2.5 x";
    EXPECT_EQ(PlatStrtodC(text, &end), 2.5);
    EXPECT_EQ(end, text + 3);
}

TEST(PlatFormatC, TruncatesAndCountsAsC99)
{
    char small[6];
    EXPECT_EQ(PlatFormatC(small, sizeof small, "%s-%d", "abcdef", 12), 9);
    EXPECT_STREQ(small, "abcde");
    EXPECT_EQ(PlatFormatC(nullptr, 0, "%d", 12345), 5);
    char big[400];
    EXPECT_EQ(PlatFormatC(big, sizeof big, "%.0f", 1e300), 301);  // longer than any inner buffer
    EXPECT_EQ(std::strlen(big), 301u);
    EXPECT_EQ(std::strncmp(big, "1000000000000000052504760255204420248704", 40), 0);
    char mixed[128];
    // MinGW checks printf-style formats against the Windows runtime's dialect,
    // which lacks %zu; the formatter itself follows C99.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    PlatFormatC(mixed, sizeof mixed, "%5d|%-3s|%x|%lld|%zu|%%|%*.*f|%c", -42, "ab", 255u, -1234567890123LL, (size_t) 99,
                7, 2, 3.14159, 'Z');
#pragma GCC diagnostic pop
    EXPECT_STREQ(mixed, "  -42|ab |ff|-1234567890123|99|%|   3.14|Z");
}

TEST(PlatCriticalSection, ReentrantForItsOwnerExclusiveForOthers)
{
    PlatCriticalSection cs;
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter());  // the owner enters again
    std::atomic<int> other { -1 };
    std::thread([&] {
        other = cs.TryEnter() ? 1 : 0;
        if (other == 1)
            cs.Leave();
    }).join();
    EXPECT_EQ(other.load(), 0);
    cs.Leave();
    cs.Leave();
    std::thread([&] {
        other = cs.TryEnter() ? 1 : 0;
        if (other == 1)
            cs.Leave();
    }).join();
    EXPECT_EQ(other.load(), 1);
}

TEST(PlatCounter, MonotonicWithAPlausibleFrequency)
{
    const int64_t f = PlatCounterFrequency();
    EXPECT_GE(f, 1000000);  // at least microsecond resolution
    int64_t last = PlatQueryCounter();
    for (int i = 0; i < 1000; ++i)
    {
        const int64_t now = PlatQueryCounter();
        ASSERT_GE(now, last);
        last = now;
    }
    const int64_t start = PlatQueryCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double seconds = (double) (PlatQueryCounter() - start) / (double) f;
    EXPECT_GT(seconds, 0.015);
    EXPECT_LT(seconds, 5.0);
}

TEST(PlatLocalTimeAndThread, FieldsInRangeAndIdsPerThread)
{
    const PlatLocalTime t = PlatGetLocalTime();
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
    EXPECT_TRUE(t.minute >= 0 && t.minute <= 59);
    EXPECT_TRUE(t.second >= 0 && t.second <= 60);
    EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999);

    const uint32_t mine = PlatCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(PlatCurrentThreadId(), mine);
    uint32_t theirs = 0;
    std::thread([&] { theirs = PlatCurrentThreadId(); }).join();
    EXPECT_NE(theirs, mine);
}

TEST(PlatCommitFile, DataIsInTheFileAfterTheCommit)
{
    const std::string path = testing::TempDir() + "caldrine_commit.txt";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("line\n", f);
    PlatCommitFile(f);
    FILE* r = fopen(path.c_str(), "rb");  // a second handle sees what was committed
    ASSERT_NE(r, nullptr);
    char buf[16] = {};
    EXPECT_EQ(fread(buf, 1, sizeof buf, r), 5u);
    EXPECT_STREQ(buf, "line\n");
    fclose(r);
    fclose(f);
    PlatCommitFile(nullptr);  // no file: nothing happens
    remove(path.c_str());
}

namespace
{
std::string Contents(const std::string& path)
{
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb"))
    {
        char buf[64];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        fclose(f);
    }
    return text;
}

void Put(const std::string& path, const char* text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
}
}  // namespace

// The user preset file's lock: held by a handle (so a second one in the same
// process shows what another process meets), and a failure where the lock file
// cannot be opened rather than an unguarded success.
TEST(PlatFileLock, ExcludesAnotherHandleUntilReleasedAndFailsWhereItCannotOpen)
{
    const std::string path = testing::TempDir() + "caldrine_presets.lock";
    remove(path.c_str());
    PlatFileLock first;
    ASSERT_EQ(first.Lock(path.c_str(), 0), PlatFileLock::Result::kLocked);
    EXPECT_TRUE(first.IsLocked());
    PlatFileLock second;
    EXPECT_EQ(second.Lock(path.c_str(), 50), PlatFileLock::Result::kTimedOut);
    EXPECT_FALSE(second.IsLocked());
    first.Unlock();
    EXPECT_EQ(second.Lock(path.c_str(), 0), PlatFileLock::Result::kLocked);
    second.Unlock();
    remove(path.c_str());

    const std::string folder = testing::TempDir() + "caldrine_folder.lock";
    _mkdir(folder.c_str());
    PlatFileLock onFolder;
    EXPECT_EQ(onFolder.Lock(folder.c_str(), 0), PlatFileLock::Result::kCannotOpen);
    EXPECT_FALSE(onFolder.IsLocked());
    EXPECT_NE(onFolder.GetSystemError(), 0);
    _rmdir(folder.c_str());
}

TEST(PlatFileOpen, ANewNameIsTakenOnceAndARenameReplacesAFileButNeverAFolder)
{
    const std::string dir = testing::TempDir();
    const std::string temp = dir + "caldrine_export.1234.tmp";
    const std::string target = dir + "caldrine_export.txt";
    remove(temp.c_str());
    Put(target, "old");
    ASSERT_TRUE(PlatCreateNewFile(temp.c_str()));
    EXPECT_FALSE(PlatCreateNewFile(temp.c_str()));    // someone's file already
    EXPECT_FALSE(PlatCreateNewFile(target.c_str()));  // and left as it was
    EXPECT_EQ(Contents(target), "old");
    Put(temp, "new");
    ASSERT_TRUE(PlatReplaceFile(temp.c_str(), target.c_str()));
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(Contents(temp), "");  // moved, not copied

    const std::string folder = dir + "caldrine_export_folder";
    _mkdir(folder.c_str());
    Put(temp, "new");
    EXPECT_FALSE(PlatReplaceFile(temp.c_str(), folder.c_str()));
    EXPECT_EQ(Contents(temp), "new");
    _rmdir(folder.c_str());
    remove(temp.c_str());
    remove(target.c_str());
}

TEST(PlatFileOpen, TheReadOnlyAttributeIsTheOwnersMissingWriteBit)
{
    const std::string file = testing::TempDir() + "caldrine_mode.txt";
    Put(file, "presets");
    unsigned mode = 0;
    ASSERT_TRUE(PlatGetFileMode(file.c_str(), &mode));
    EXPECT_EQ(mode, 0666u);
    EXPECT_TRUE(PlatModeOwnerWritable(mode));

    ASSERT_TRUE(PlatSetFileMode(file.c_str(), 0444u));
    EXPECT_NE(GetFileAttributesW(PlatWiden(file.c_str()).data()) & FILE_ATTRIBUTE_READONLY, 0u);
    ASSERT_TRUE(PlatGetFileMode(file.c_str(), &mode));
    EXPECT_EQ(mode, 0444u);
    EXPECT_FALSE(PlatModeOwnerWritable(mode));

    ASSERT_TRUE(PlatSetFileMode(file.c_str(), 0600u));  // a private file's bits: writable again
    ASSERT_TRUE(PlatGetFileMode(file.c_str(), &mode));
    EXPECT_EQ(mode, 0666u);
    remove(file.c_str());
    EXPECT_FALSE(PlatGetFileMode(file.c_str(), &mode));
    EXPECT_FALSE(PlatGetFileMode(testing::TempDir().c_str(), &mode));  // a folder
}

TEST(PlatFpControl, FlushToZeroTakesEffectInSseArithmetic)
{
    const uint32_t saved = PlatGetFpControl();
    volatile float tiny = 1e-30f, scale = 1e-10f;
    PlatSetFpControl(saved & ~kPlatFtzDaz);
    const float denormal = tiny * scale;
    EXPECT_GT(denormal, 0.0f);
    EXPECT_LT(denormal, 1.17549435e-38f);
    PlatSetFpControl(saved | kPlatFtzDaz);
    EXPECT_EQ((PlatGetFpControl() & kPlatFtzDaz), kPlatFtzDaz);
    volatile float flushed = tiny * scale;
    EXPECT_EQ(flushed, 0.0f);
    volatile float in = denormal;
    volatile float doubled = in * 2.0f;  // denormals-are-zero on the input side
    EXPECT_EQ(doubled, 0.0f);
    PlatSetFpControl(saved);
    EXPECT_EQ(PlatGetFpControl(), saved);
}
