// The product configuration's shared services, folders and product strings.
// The concurrency test is meant for the thread-sanitizer build.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Cd6ProcessorConfig.h"
#include "JuceLogHost.h"
#include "ProductInfo.h"
#include "framework/ZtLog.h"

namespace
{
// A null value removes the variable, which is how TearDown puts back one that was not set before.
void SetEnv(const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// A preferences file that exists only in memory (never saved).
std::unique_ptr<juce::PropertiesFile> MemoryPrefs(const juce::File& dir)
{
    juce::PropertiesFile::Options options;
    // A negative delay keeps JUCE from starting its save timer when a value changes.
    options.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile>(dir.getChildFile("unsaved Prefs.xml"), options);
}

// Points JUCE's user application-data folder into a fresh temporary HOME and
// restores the environment and the log settings afterwards.
class TempSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused path; the next statement makes the directory.
        root = juce::File::createTempFile("caldrine-services");
        ASSERT_TRUE(root.createDirectory());
        // JUCE places user application data under HOME (~/.config on Linux);
        // XDG_CONFIG_HOME is pointed there too for anything that reads it.
        for (EnvVar& v : env)
        {
            // The old text is copied into a std::string below, since a later setenv may change the
            // storage that getenv points to.
            const char* old = getenv(v.name);
            v.had = old != nullptr;
            if (v.had)
                v.old = old;
        }
        SetEnv("HOME", root.getFullPathName().toRawUTF8());
        SetEnv("XDG_CONFIG_HOME", root.getChildFile(".config").getFullPathName().toRawUTF8());
        // Where the folder does not follow HOME (Windows), the tests would touch
        // the user's real settings: they are skipped there.
        if (juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory) != root.getChildFile(".config"))
            GTEST_SKIP() << "the user application-data folder cannot be redirected here";
        savedLevel = LogLevel;
        savedDecor = LogDecor;
        savedFlush = LogFlushLevel;
    }

    void TearDown() override
    {
        // These settings are process-wide, so a level left over from one test would change what
        // later tests log.
        LogLevel = savedLevel;
        LogDecor = savedDecor;
        LogFlushLevel = savedFlush;
        for (const EnvVar& v : env)
        {
            SetEnv(v.name, v.had ? v.old.c_str() : nullptr);
        }
        root.deleteRecursively();
    }

    juce::File root;
    // One environment variable as it was before the test. When had is false, old means nothing and
    // the variable is removed again, which keeps "unset" apart from "set to an empty string".
    struct EnvVar
    {
        const char* name;
        bool had;
        std::string old;
    };
    EnvVar env[2] = { { "HOME", false, {} }, { "XDG_CONFIG_HOME", false, {} } };
    int savedLevel = 0;
    int savedDecor = 0;
    int savedFlush = 0;
};

// Instances come and go on several host threads at once; each holds both
// services for a moment. Run under the thread sanitizer this also shows that
// creation and deletion are ordered by the services' locks.
TEST_F(TempSettings, ServicesAcquiredFromManyThreadsEndAtNullAndZero)
{
    auto prefs = MemoryPrefs(root);  // no "LogLevel": the log stays closed
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    std::atomic<int> failures { 0 };
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            ready.fetch_add(1);
            // Start gate: no thread enters its rounds until all eight have counted themselves.
            // Without it an early thread could finish its 300 rounds before the last one starts,
            // and the locks would see little contention.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i)
            {
                // Every round makes its own config, so the threads share the static pointers and
                // counts but no instance.
                Cd6ProcessorConfig config;
                // The counts are only tested to be at least 1, because other threads take and drop
                // references at unknown moments: with eight threads a count may read from 1 to 8
                // here.
                ZtLog* log = config.acquireLog(prefs.get());
                ZtPresetChangeMgr* mgr = config.acquirePresetChangeMgr();
                // While this instance holds them, both are the shared ones.
                if (log == nullptr || mgr == nullptr || Cd6ProcessorConfig::getSharedLog() != log ||
                    Cd6ProcessorConfig::getSharedPresetChangeMgr() != mgr || Cd6ProcessorConfig::getLogRefCount() < 1 ||
                    Cd6ProcessorConfig::getPresetChangeMgrRefCount() < 1)
                    failures.fetch_add(1);
                config.releasePresetChangeMgr();
                config.releaseLog();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // The joins put all thread work before these reads, so the counts are final: 2400 acquires and
    // 2400 releases of each service must leave zero and null.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Cd6ProcessorConfig::getSharedLog(), nullptr);
    EXPECT_EQ(Cd6ProcessorConfig::getLogRefCount(), 0);
    EXPECT_EQ(Cd6ProcessorConfig::getSharedPresetChangeMgr(), nullptr);
    EXPECT_EQ(Cd6ProcessorConfig::getPresetChangeMgrRefCount(), 0);
}

TEST_F(TempSettings, SecondInstanceSharesAndTheLastReleaseClosesTheLog)
{
    const juce::File folder = getAppDataFolder("Zentravo", "Caldrine 6");
    // getAppDataFolder only works out a path, as the folder test below checks, so the directory is
    // made here before the log is opened in it.
    ASSERT_TRUE(folder.createDirectory());
    const juce::File logFile = folder.getChildFile("Caldrine 6 log.txt");
    auto prefs = MemoryPrefs(root);
    prefs->setValue("LogLevel", 3);

    Cd6ProcessorConfig first, second;
    ZtLog* log = first.acquireLog(prefs.get());
    ZtPresetChangeMgr* mgr = first.acquirePresetChangeMgr();
    EXPECT_EQ(second.acquireLog(prefs.get()), log);
    EXPECT_EQ(second.acquirePresetChangeMgr(), mgr);
    EXPECT_EQ(Cd6ProcessorConfig::getLogRefCount(), 2);

    // The first instance goes: both services stay.
    first.releasePresetChangeMgr();
    // The count falls from 2 to 1, so the pointers compared next must be unchanged.
    first.releaseLog();
    EXPECT_EQ(Cd6ProcessorConfig::getSharedLog(), log);
    EXPECT_EQ(Cd6ProcessorConfig::getSharedPresetChangeMgr(), mgr);
    if (LogLevel >= kLogInfo)
        LogInfo("SharedServicesTest", "while shared");

    // The second goes: both are deleted and the file is closed.
    second.releasePresetChangeMgr();
    second.releaseLog();
    EXPECT_EQ(Cd6ProcessorConfig::getSharedLog(), nullptr);
    EXPECT_EQ(Cd6ProcessorConfig::getSharedPresetChangeMgr(), nullptr);
    if (LogLevel >= kLogInfo)
        LogInfo("SharedServicesTest", "after the last release");

    // Read after the last release, when closing the log has brought its text to the file.
    const juce::String text = logFile.loadFileAsString();
    // Equal first and last positions mean the text occurs at most once, so the second acquire
    // wrote no second start line. Both are -1 when it is missing, hence the contains check that
    // follows.
    EXPECT_EQ(text.indexOf("Log started at level 3"), text.lastIndexOf("Log started at level 3"));
    EXPECT_TRUE(text.contains("Log started at level 3"));
    EXPECT_TRUE(text.contains("while shared"));
    EXPECT_FALSE(text.contains("after the last release"));

    // A later instance creates the log again and reads the preferences again.
    prefs->setValue("LogLevel", 4);
    Cd6ProcessorConfig third;
    // Compared with null rather than with the earlier pointer, since a new log may be given the
    // old one's address.
    EXPECT_NE(third.acquireLog(prefs.get()), nullptr);
    third.releaseLog();
    EXPECT_TRUE(logFile.loadFileAsString().contains("Log started at level 4"));
}

TEST_F(TempSettings, LogHostReadsPreferencesAndTrimsToALineStart)
{
    auto prefs = MemoryPrefs(root);
    prefs->setValue("LogDecor", 31);
    const juce::File logFile = root.getChildFile("trim log.txt");
    const JuceLogHost host(prefs.get(), logFile);
    // 31 is stored and 14 is the fallback, so the result shows which of the two was used.
    EXPECT_EQ(host.GetIntPref("LogDecor", 14), 31);
    EXPECT_EQ(host.GetIntPref("LogFlushLevel", 2), 2);
    EXPECT_EQ(JuceLogHost(nullptr, logFile).GetIntPref("LogDecor", 14), 14);
    EXPECT_EQ(host.GetLogFilePath(), logFile.getFullPathName().toStdString());

    const std::string line = std::string(99, 'x') + "\n";  // 100 bytes a line
    std::string big;
    // The integer division gives 31457 lines, or 3145700 bytes. The file must be larger than
    // kLogTrimBytes, or nothing would be cut.
    for (int i = 0; i < 3 * 1048576 / 100; ++i)
        big += line;
    ASSERT_TRUE(logFile.replaceWithData(big.data(), big.size()));
    host.TrimLogFile(host.GetLogFilePath(), kLogTrimBytes);
    const juce::String kept = logFile.loadFileAsString();
    EXPECT_LE(kept.length(), static_cast<int>(kLogTrimBytes));
    // The cut moves forward to the next line break and keeps it, so at most 99 bytes of a 100-byte
    // line are lost. The text is ASCII, so characters and bytes count the same.
    EXPECT_GT(kept.length(), static_cast<int>(kLogTrimBytes) - 100);
    EXPECT_TRUE(kept.startsWith("\n"));
}

TEST_F(TempSettings, FilesLieInTheProductFoldersAndNothingIsCreated)
{
    Cd6ProcessorConfig config;
    const juce::File settings = getAppDataFolder("Zentravo", "Caldrine 6");
    EXPECT_EQ(settings.getFullPathName(), root.getChildFile(".config/Zentravo/Caldrine 6").getFullPathName());
    EXPECT_EQ(getUserPresetFile("Caldrine 6"), settings.getChildFile("Caldrine 6 Presets.txt"));

    // This folder does not follow HOME, so only paths are compared.
    const juce::File common =
        juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory).getChildFile("Zentravo");
    EXPECT_EQ(getCommonDataFolder("Zentravo"), common);
    EXPECT_EQ(getGuiImageFile("knob.png"),
              common.getChildFile("Caldrine 6").getChildFile("gui").getChildFile("knob.png"));
    EXPECT_EQ(config.getUserManualFile(), common.getChildFile("Caldrine 6").getChildFile("Halcyra 6 Manual.pdf"));
    // The root was new and empty, so a .config folder here would mean that one of the path
    // functions had created it.
    EXPECT_FALSE(root.getChildFile(".config").exists());
}

// Five formats have a name of their own; the other four rows must give "unknown", not an empty
// string.
TEST(ProductStrings, WrapperNames)
{
    using P = juce::AudioProcessor;
    // clang-format off
    const std::pair<P::WrapperType, const char*> rows[] = {
        {P::wrapperType_VST, "VST"},           {P::wrapperType_VST3, "VST3"},
        {P::wrapperType_AudioUnit, "AU"},      {P::wrapperType_AAX, "AAX"},
        {P::wrapperType_Standalone, "Standalone"}, {P::wrapperType_Undefined, "unknown"},
        {P::wrapperType_AudioUnitv3, "unknown"},   {P::wrapperType_Unity, "unknown"},
        {P::wrapperType_LV2, "unknown"},
    };
    // clang-format on
    for (const auto& [type, name] : rows)
        EXPECT_EQ(getWrapperTypeName(type), juce::String(name)) << name;
}

TEST(ProductStrings, ProductStringNamesThisBuild)
{
    const std::string expectedTail = std::string(sizeof(void*) == 8 ? " 64-bit " : " 32-bit ");
    const std::string vst3 = getProductString(juce::AudioProcessor::wrapperType_VST3).toStdString();
    // rfind with start 0 can match only at the beginning, so this is a prefix test that leaves the
    // processor name open.
    EXPECT_EQ(vst3.rfind("Caldrine 6 v6.15 VST3" + expectedTail, 0), 0u) << vst3;
#if defined(__x86_64__)
    EXPECT_EQ(vst3, "Caldrine 6 v6.15 VST3 64-bit x64");
#elif defined(__i386__)
    EXPECT_EQ(vst3, "Caldrine 6 v6.15 VST3 32-bit x86");
#endif
    const std::string other = getProductString(juce::AudioProcessor::wrapperType_Unity).toStdString();
    EXPECT_EQ(other.rfind("Caldrine 6 v6.15 unknown ", 0), 0u) << other;
    EXPECT_LE(vst3.size(), 127u);
}

TEST(ProductStrings, BuildDateHasTheCompilerForm)
{
    // regex_match needs the whole string to fit. Days below ten are padded with a space, as in
    // __DATE__, so the first day character may be a blank.
    const std::string date = getBuildDateString().toStdString();
    EXPECT_TRUE(
        std::regex_match(date, std::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
        << date;
}
}  // namespace
