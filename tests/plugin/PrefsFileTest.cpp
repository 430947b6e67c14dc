// The preferences file: what each stored text reads as, damaged files, where the
// file and its lock live.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "PluginTestHome.h"
#include "ProcessorRig.h"
#include "ZtPrefsFile.h"

namespace
{
juce::String PrefsXml(const juce::String& key, const juce::String& value)
{
    juce::XmlElement root("PROPERTIES");
    auto* e = root.createNewChildElement("VALUE");
    e->setAttribute("name", key);
    e->setAttribute("val", value);
    return root.toString();
}

struct PrefsFixture : ::testing::Test
{
    void SetUp() override
    {
        PluginTestHome::SettingsFolder().deleteRecursively();
    }
    void TearDown() override { PluginTestHome::SettingsFolder().deleteRecursively(); }

    void Store(const juce::String& text)
    {
        const juce::File f = PluginTestHome::PrefsFile();
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE(f.replaceWithText(text));
    }
};
using Prefs = PrefsFixture;
}  // namespace

// Stored text -> the value each reader gives. A key whose text is not a number
// reads as JUCE reads it (0), then the key's range applies.
TEST_F(Prefs, StoredTextReadsAsValue)
{
    struct Row
    {
        const char* key;
        const char* stored;  // nullptr: the key is missing
        int expected;
    };
    const Row rows[] = {
        { "InterfaceScale", nullptr, 100 }, { "InterfaceScale", "", 100 },     { "InterfaceScale", "huge", 100 },
        { "InterfaceScale", "-5", 100 },    { "InterfaceScale", "0", 100 },    { "InterfaceScale", "125", 125 },
        { "InterfaceScale", "300", 300 },   // no upper limit
        { "KnobDragMode", nullptr, 2 },     { "KnobDragMode", "", 0 },         { "KnobDragMode", "x", 0 },
        { "KnobDragMode", "-1", 0 },        { "KnobDragMode", "3", 3 },        { "KnobDragMode", "7", 3 },
        { "MeterUpdateMsec", nullptr, 50 }, { "MeterUpdateMsec", "", 20 },     { "MeterUpdateMsec", "5", 20 },
        { "MeterUpdateMsec", "20", 20 },    { "MeterUpdateMsec", "25", 25 },   { "MeterUpdateMsec", "500", 500 },
        { "MeterUpdateMsec", "1000", 500 }, { "LogLevel", nullptr, 0 },        { "LogLevel", "garbage", 0 },
        { "LogLevel", "-1", 0 },            { "LogLevel", "3", 3 },            { "LogLevel", "5", 5 },
        { "LogLevel", "9", 5 },             { "ShowValuePopups", nullptr, 1 }, { "ShowValuePopups", "0", 0 },
        { "ShowValuePopups", "1", 1 },      { "LockMix", nullptr, 0 },         { "LockMix", "1", 1 },
        { "LockMix", "0", 0 },
        // The bool keys as a person writes them; numbers as the system writes them.
        { "ShowValuePopups", "true", 1 },   { "ShowValuePopups", "FALSE", 0 }, { "ShowValuePopups", " True ", 1 },
        { "ShowValuePopups", "2", 1 },      { "ShowValuePopups", "no", 0 },    { "LockMix", "true", 1 },
        { "LockMix", "True", 1 },           { "LockMix", "false", 0 },         { "LockMix", "-1", 1 },
    };
    const std::map<juce::String, std::function<int(Cd6Processor&)>> readers = {
        { "InterfaceScale", [](Cd6Processor& p) { return p.getInterfaceScaleSetting(); } },
        { "KnobDragMode", [](Cd6Processor& p) { return p.getKnobDragModeSetting(); } },
        { "MeterUpdateMsec", [](Cd6Processor& p) { return p.getMeterUpdateMsecSetting(); } },
        { "LogLevel", [](Cd6Processor& p) { return p.getLogLevelSetting(); } },
        { "ShowValuePopups", [](Cd6Processor& p) { return p.getShowValuePopupsSetting() ? 1 : 0; } },
        { "LockMix", [](Cd6Processor& p) { return p.getLockMixSetting() ? 1 : 0; } },
    };
    for (const Row& row : rows)
    {
        // An unrelated key makes a valid file in which the key is missing.
        Store(row.stored != nullptr ? PrefsXml(row.key, row.stored) : PrefsXml("Other", "1"));
        auto p = MakeProcessor();
        EXPECT_EQ(readers.at(row.key)(*p), row.expected)
            << row.key << " = " << (row.stored != nullptr ? "\"" + std::string(row.stored) + "\"" : "missing");
    }
}

TEST_F(Prefs, FreshAccountStartsWithAnEmptyFileAndDefaults)
{
    ASSERT_FALSE(PluginTestHome::SettingsFolder().exists());
    auto p = MakeProcessor();
    const juce::File f = PluginTestHome::PrefsFile();
    EXPECT_TRUE(f.existsAsFile());
    EXPECT_EQ(f.getSize(), 0);
    EXPECT_EQ(p->getInterfaceScaleSetting(), 100);
    EXPECT_EQ(p->getKnobDragModeSetting(), 2);
    EXPECT_EQ(p->getMeterUpdateMsecSetting(), 50);
    EXPECT_EQ(p->getLogLevelSetting(), 0);
    EXPECT_TRUE(p->getShowValuePopupsSetting());
    EXPECT_FALSE(p->getLockMixSetting());
    EXPECT_EQ(p->getInterfaceScales(), juce::Array<int>({ 100, 125, 150, 200 }));
}

TEST_F(Prefs, SettersStoreUnclampedAndDestructionWritesThem)
{
    {
        auto p = MakeProcessor();
        p->setKnobDragModeSetting(7);
        p->setMeterUpdateMsecSetting(1000);
        p->setInterfaceScaleSetting(150);
        p->setLockMixSetting(true);
        EXPECT_EQ(p->getKnobDragModeSetting(), 3);  // the range is the reader's
    }
    std::unique_ptr<juce::XmlElement> xml = juce::parseXML(PluginTestHome::PrefsFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
    std::map<juce::String, juce::String> stored;
    for (auto* e : xml->getChildWithTagNameIterator("VALUE"))
        stored[e->getStringAttribute("name")] = e->getStringAttribute("val");
    EXPECT_EQ(stored["KnobDragMode"], "7");
    EXPECT_EQ(stored["MeterUpdateMsec"], "1000");
    EXPECT_EQ(stored["InterfaceScale"], "150");
    EXPECT_EQ(stored["LockMix"], "1");
}

TEST_F(Prefs, GarbageGivesDefaultsAndTheNextSaveWritesValidXml)
{
    Store("<PROPERTIES><VALUE name=\"KnobDragMode\" val=\"1\"");  // cut short
    {
        auto p = MakeProcessor();
        EXPECT_EQ(p->getKnobDragModeSetting(), 2);
        EXPECT_EQ(p->getMeterUpdateMsecSetting(), 50);
        p->setMeterUpdateMsecSetting(100);
    }
    std::unique_ptr<juce::XmlElement> xml = juce::parseXML(PluginTestHome::PrefsFile());
    ASSERT_NE(xml, nullptr) << PluginTestHome::PrefsFile().loadFileAsString();
    auto p = MakeProcessor();
    EXPECT_EQ(p->getMeterUpdateMsecSetting(), 100);
}

// Each instance keeps the copy it read at its own start-up.
TEST_F(Prefs, InstancesKeepTheirOwnCopy)
{
    auto first = MakeProcessor();
    {
        auto second = MakeProcessor();
        second->setKnobDragModeSetting(0);
    }
    EXPECT_EQ(first->getKnobDragModeSetting(), 2);
    EXPECT_EQ(MakeProcessor()->getKnobDragModeSetting(), 0);
}

// The inter-process lock outlives JUCE's reads and saves of the preferences file:
// it sits on a sibling file, which JUCE never closes or replaces.
TEST_F(Prefs, LockSurvivesSavingThePreferences)
{
    const juce::File prefs = PluginTestHome::PrefsFile();
    prefs.getParentDirectory().createDirectory();
    prefs.create();
    const juce::File lockFile = ZtPrefs::PrefsLockFileFor(prefs);
    EXPECT_EQ(lockFile.getParentDirectory(), prefs.getParentDirectory());
    EXPECT_NE(lockFile, prefs);

    // Whether another process could take a write lock on path right now.
    auto lockedByUs = [](const juce::File& path) {
        const pid_t child = fork();
        if (child == 0)
        {
            const int fd = open(path.getFullPathName().toRawUTF8(), O_RDWR);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            const bool taken = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0;
            _exit(taken ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    };

    juce::InterProcessLock lock(lockFile.getFullPathName());
    ZtPrefsFile file(prefs, &lock);
    {
        const juce::InterProcessLock::ScopedLockType held(lock);
        ASSERT_TRUE(held.isLocked());
        // JUCE's save takes the same (re-entrant) lock, writes a new file and
        // replaces the old one; a lock on the preferences file itself would be gone.
        file.setValue("KnobDragMode", 1);
        ASSERT_TRUE(file.saveIfNeededLocked());
        EXPECT_TRUE(file.reload());
        EXPECT_TRUE(lockedByUs(lockFile));
    }
    EXPECT_FALSE(lockedByUs(lockFile));
}

// Every instance of the process on one file shares one mutex.
TEST(PrefsMutex, OnePerFile)
{
    const juce::File a("/tmp/a/Caldrine 6 Prefs.xml");
    const juce::File b("/tmp/b/Caldrine 6 Prefs.xml");
    EXPECT_EQ(&ZtPrefsFile::MutexFor(a), &ZtPrefsFile::MutexFor(juce::File("/tmp/a/Caldrine 6 Prefs.xml")));
    EXPECT_NE(&ZtPrefsFile::MutexFor(a), &ZtPrefsFile::MutexFor(b));
}
