// The user preset file under everything a host, a disk or another instance does:
// several instances in one process and in two processes, a folder that cannot be
// written, a save interrupted at every byte, and damaged files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "LogCapture.h"
#include "PresetRig.h"
#include "UserPresetFile.h"

namespace
{
constexpr int kDecay = 9;
constexpr int kFactoryCount = 69;

// Writes the first failAfter bytes for real, then fails, as a full disk does.
class FailingWriter : public PresetFileWriter
{
public:
    explicit FailingWriter(size_t bytes) : failAfter(bytes) {}
    bool WriteWhole(const juce::File& file, const char* data, size_t size) override
    {
        DiskPresetFileWriter disk;
        if (size <= failAfter)
            return disk.WriteWhole(file, data, size);
        disk.WriteWhole(file, data, failAfter);
        return false;
    }

private:
    size_t failAfter;
};

std::string Bytes(const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

void WriteBytes(const juce::File& f, const std::string& bytes)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithData(bytes.data(), bytes.size());
}

// A current preset's header and 27 values ("Default"'s), as the writer puts them.
std::string Record(const std::string& name, int numparam = 27, const std::string& plug = "Caldrine 6")
{
    std::string text = "preset name = \"" + name + "\", plug = " + plug +
                       ", version = 615, numparam = " + std::to_string(numparam) + "\n";
    for (int i = 0; i < numparam; ++i)
    {
        text += juce::String(i < 27 ? Cd6PlugDescriptor.factoryPresets[0].values[i] : 9.0f).toStdString();
        text += (i % 6 == 5 || i == numparam - 1) ? "\n" : " ";
    }
    return text;
}
}  // namespace

class UserPresetFileTest : public PresetFileTest
{
};

TEST_F(UserPresetFileTest, ASaveInOneInstanceAppearsInTheOtherAndNoSaveIsLost)
{
    PresetInstance a;
    PresetInstance b;
    ASSERT_TRUE(a.mgr->SaveAsUserPreset("from A"));
    EXPECT_TRUE(PumpUntil([&] { return b.bank->GetNumUserPresets() == 1; }));
    EXPECT_EQ(UserNames(*b.bank), std::vector<std::string>({ "from A" }));

    // Two saves before any delivery: each re-reads the file under its lock, and
    // each listener re-reads because the file is not the one it last saw.
    ASSERT_TRUE(b.mgr->SaveAsUserPreset("from B"));
    ASSERT_TRUE(a.mgr->SaveAsUserPreset("again A"));
    const std::vector<std::string> all = { "from A", "from B", "again A" };
    EXPECT_TRUE(PumpUntil([&] { return UserNames(*a.bank) == all && UserNames(*b.bank) == all; }));
    EXPECT_EQ(NamesInFile(UserPresets()), all);
    // The saving instance shows its own new preset as current.
    EXPECT_EQ(a.Name(), "again A");
    EXPECT_EQ(a.bank->GetCurIndex(), kFactoryCount + 2);
}

TEST_F(UserPresetFileTest, SaveOverwritesThePresetTheUserSeesAfterAnotherInstanceReordered)
{
    PresetInstance a;
    ASSERT_TRUE(a.mgr->SaveAsUserPreset("P0"));
    ASSERT_TRUE(a.mgr->SaveAsUserPreset("P1"));
    PresetInstance b;
    b.mgr->SelectPreset(kFactoryCount + 1);  // "P1"
    b.Knob(kDecay, 4.0f);
    b.mgr->UpdateAllNames();
    ASSERT_EQ(b.Name(), "P1*");
    ASSERT_TRUE(b.mgr->CanOverwrite());

    // A's preset manager window reorders the list to P1, P0.
    ASSERT_TRUE(a.mgr->CommitUserPresetChange([&] {
        std::vector<PresetRecord*> list = a.bank->GetUserList();
        std::swap(list[0], list[1]);
        a.bank->GetUserList() = list;
    }));
    ASSERT_TRUE(PumpUntil([&] { return UserNames(*b.bank) == std::vector<std::string>({ "P1", "P0" }); }));
    EXPECT_EQ(b.bank->GetCurIndex(), kFactoryCount);  // P1, found again by name
    ASSERT_TRUE(b.mgr->OverwriteUserPreset());
    b.mgr->ReloadUserPresets();
    EXPECT_NEAR(b.bank->GetPreset(kFactoryCount)->values[kDecay], 4.0f, 1e-4f);      // P1 changed
    EXPECT_NEAR(b.bank->GetPreset(kFactoryCount + 1)->values[kDecay], 2.5f, 1e-4f);  // P0 not

    // A deletes P1: once B has re-read, "Save" is no longer offered.
    b.Knob(kDecay, 3.0f);
    ASSERT_TRUE(a.mgr->CommitUserPresetChange([&] {
        std::vector<PresetRecord*>& list = a.bank->GetUserList();
        FreePresetRecord(list[0]);
        list.erase(list.begin());
    }));
    ASSERT_TRUE(PumpUntil([&] { return b.bank->GetNumUserPresets() == 1; }));
    EXPECT_FALSE(b.mgr->CanOverwrite());
}

TEST_F(UserPresetFileTest, ASaveRacingADeleteInAnotherProcessKeepsTheValues)
{
    PresetInstance a;
    ASSERT_TRUE(a.mgr->SaveAsUserPreset("P0"));
    PresetInstance b;
    b.mgr->SelectPreset(kFactoryCount);
    b.Knob(kDecay, 4.0f);
    // A deletes P0; B hears nothing of it (another host process) and saves.
    ASSERT_TRUE(a.mgr->CommitUserPresetChange([&] { a.bank->ClearUserList(); }));
    ASSERT_TRUE(b.mgr->OverwriteUserPreset());
    std::vector<std::string> names = NamesInFile(UserPresets());
    EXPECT_EQ(names, std::vector<std::string>({ "P0" }));
    EXPECT_NEAR(b.bank->GetPreset(kFactoryCount)->values[kDecay], 4.0f, 1e-4f);
}

// The child half of the two-process test: saves presets into the parent's folder.
TEST(PresetFileChild, SavesPresetsIntoTheParentsFolder)
{
    const char* home = std::getenv("CALDRINE_PRESET_CHILD_HOME");
    const char* tag = std::getenv("CALDRINE_PRESET_CHILD_TAG");
    const char* count = std::getenv("CALDRINE_PRESET_CHILD_COUNT");
    if (home == nullptr || tag == nullptr || count == nullptr)
        GTEST_SKIP() << "run by TwoProcessesEachSavingKeepEveryPreset";
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    PresetInstance in;
    const int n = std::atoi(count);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_TRUE(in.mgr->SaveAsUserPreset((std::string(tag) + " " + std::to_string(i)).c_str()));
        PumpMessages(1);
    }
}

TEST_F(UserPresetFileTest, TwoProcessesEachSavingKeepEveryPreset)
{
    constexpr int kPerProcess = 25;
    constexpr int kTimeoutMs = 120000;
    const juce::File exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    setenv("CALDRINE_PRESET_CHILD_HOME", std::getenv("HOME"), 1);
    setenv("CALDRINE_PRESET_CHILD_COUNT", std::to_string(kPerProcess).c_str(), 1);
    juce::ChildProcess children[2];
    const char* tags[2] = { "first", "second" };
    for (int c = 0; c < 2; ++c)
    {
        setenv("CALDRINE_PRESET_CHILD_TAG", tags[c], 1);
        ASSERT_TRUE(children[c].start(juce::StringArray { exe.getFullPathName(), "--gtest_filter=PresetFileChild.*" }));
    }
    unsetenv("CALDRINE_PRESET_CHILD_TAG");
    unsetenv("CALDRINE_PRESET_CHILD_COUNT");
    unsetenv("CALDRINE_PRESET_CHILD_HOME");
    for (auto& child : children)
    {
        const juce::String output = child.readAllProcessOutput();
        ASSERT_TRUE(child.waitForProcessToFinish(kTimeoutMs)) << "a child did not finish";
        EXPECT_EQ(child.getExitCode(), 0u) << output;
    }

    bool parsed = false;
    const std::vector<std::string> names = NamesInFile(UserPresets(), &parsed);
    EXPECT_TRUE(parsed);
    ASSERT_EQ(names.size(), static_cast<size_t>(2 * kPerProcess));
    for (const char* tag : tags)
        for (int i = 0; i < kPerProcess; ++i)
        {
            const std::string name = std::string(tag) + " " + std::to_string(i);
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
        }
}

TEST_F(UserPresetFileTest, AFolderThatCannotBeWrittenFailsLoudlyAndLosesNothing)
{
    PresetInstance in;
    ASSERT_TRUE(in.mgr->SaveAsUserPreset("kept"));
    const std::string before = Bytes(UserPresets());
    const juce::File folder = UserPresets().getParentDirectory();
    ASSERT_EQ(chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
    // Root writes anywhere: a folder where the new file would go stops it too.
    if (geteuid() == 0)
    {
        ASSERT_TRUE(in.mgr->GetUserPresetStore().GetTempFile().createDirectory());
    }

    LogCapture log(2);
    EXPECT_FALSE(in.mgr->SaveAsUserPreset("new"));
    EXPECT_TRUE(log.Contains("cannot write preset file")) << log.All();
    EXPECT_EQ(Bytes(UserPresets()), before);
    // The editor lists what the file holds, and shows the preset it showed before.
    EXPECT_EQ(UserNames(*in.bank), std::vector<std::string>({ "kept" }));
    EXPECT_EQ(in.Name(), "kept");

    chmod(folder.getFullPathName().toRawUTF8(), 0755);
    in.mgr->GetUserPresetStore().GetTempFile().deleteRecursively();
    EXPECT_TRUE(in.mgr->SaveAsUserPreset("new"));  // once the folder is writable, the save goes in
    EXPECT_EQ(NamesInFile(UserPresets()), std::vector<std::string>({ "kept", "new" }));
}

TEST_F(UserPresetFileTest, ASaveInterruptedAtAnyByteLeavesTheOldOrTheNewList)
{
    PresetInstance in;
    ASSERT_TRUE(in.mgr->SaveAsUserPreset("one"));
    ASSERT_TRUE(in.mgr->SaveAsUserPreset("two"));
    const std::string before = Bytes(UserPresets());
    const std::vector<std::string> oldList = { "one", "two" };

    LogCapture quiet(0);
    // The new file is the old one plus a record of the same size as each of them.
    const size_t newSize = before.size() + before.size() / 2;
    for (size_t k = 0; k < newSize; ++k)
    {
        in.mgr->GetUserPresetStore().SetWriter(std::make_unique<FailingWriter>(k));
        ASSERT_FALSE(in.mgr->SaveUserPresets()) << k;
        in.bank->ClearUserList();
        in.mgr->ReloadUserPresets();
        ASSERT_EQ(UserNames(*in.bank), oldList) << "interrupted after " << k << " bytes";
        ASSERT_EQ(Bytes(UserPresets()), before) << k;
        EXPECT_FALSE(in.mgr->GetUserPresetStore().GetTempFile().exists()) << k;
        // The next try adds a third preset as long as each of the two.
        PresetRecord* third = nullptr;
        CopyPresetRecord(in.bank->GetUserList()[0], &third);
        RenamePreset(third, "six");
        in.bank->AddUserPreset(third, false);
    }
    in.mgr->GetUserPresetStore().SetWriter(nullptr);
    ASSERT_TRUE(in.mgr->SaveUserPresets());
    EXPECT_EQ(NamesInFile(UserPresets()), std::vector<std::string>({ "one", "two", "six" }));
}

TEST_F(UserPresetFileTest, DamagedFilesLoadWhatTheyCanAndTheNextSaveKeepsABackup)
{
    const std::string a = Record("A");
    const std::string b = Record("B");
    std::string crlf;
    for (char c : a + b)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case
    {
        const char* shows;
        std::string file;
        std::vector<std::string> loaded;
        bool readError;
        const char* logged;  // a text the log must hold, or ""
    };
    const Case cases[] = {
        { "a record cut short drops it and the rest", a + b.substr(0, b.size() / 2), { "A" }, true, "unexpected EOF" },
        { "a missing closing quote",
          a + "preset name = \"B, plug = Caldrine 6, version = 615, numparam = 27\n" + b.substr(b.find('\n') + 1),
          { "A" },
          true,
          "unterminated string" },
        { "too few values are completed from the default preset",
          Record("short", 20) + a,
          { "short", "A" },
          false,
          "has 20 values instead of 27" },
        { "extra values are dropped", Record("long", 30) + a, { "long", "A" }, false, "has 30 values instead of 27" },
        { "CR LF line ends", crlf, { "A", "B" }, false, "" },
        { "a byte-order mark", "\xEF\xBB\xBF" + a + b, { "A", "B" }, false, "" },
        { "a name that is not UTF-8 is kept byte for byte",
          Record("caf\xE9 \xFF") + a,
          { "caf\xE9 \xFF", "A" },
          false,
          "" },
        { "a 10,000-character line", a + std::string(10000, 'x') + "\n" + b, { "A" }, true, "unknown command" },
        { "a preset of the previous generation is converted",
          Record("old five", 20, "Caldrine 5") + a,
          { "old five", "A" },
          false,
          "" },
        { "a preset of an unknown plug is dropped", Record("other", 27, "Elsewhere") + a, { "A" }, false, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        RemoveUserPresetFiles();
        WriteBytes(UserPresets(), c.file);
        LogCapture log(3);
        PresetInstance in;
        EXPECT_EQ(UserNames(*in.bank), c.loaded);
        for (const PresetRecord* r : in.bank->GetUserList())
            EXPECT_EQ(r->numparam, 27);
        EXPECT_EQ(log.Contains("error reading preset file"), c.readError) << log.All();
        if (c.logged[0] != 0)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        }

        ASSERT_TRUE(in.mgr->SaveAsUserPreset("added"));
        const juce::File backup = in.mgr->GetUserPresetStore().GetBackupFile();
        EXPECT_EQ(backup.existsAsFile(), c.readError);
        if (c.readError)
        {
            EXPECT_EQ(Bytes(backup), c.file);  // the unread rest survives
            EXPECT_TRUE(log.Contains(backup.getFullPathName().toStdString())) << log.All();
        }
        std::vector<std::string> expected = c.loaded;
        expected.push_back("added");
        bool parsed = false;
        EXPECT_EQ(NamesInFile(UserPresets(), &parsed), expected);
        EXPECT_TRUE(parsed);
    }

    // A short preset's missing values are the default preset's; extra ones go.
    RemoveUserPresetFiles();
    WriteBytes(UserPresets(), Record("short", 20) + Record("old five", 20, "Caldrine 5"));
    LogCapture quiet(0);
    PresetInstance in;
    const PresetRecord* shortOne = in.bank->GetPreset(kFactoryCount);
    const PresetRecord* fromV5 = in.bank->GetPreset(kFactoryCount + 1);
    for (int i = 20; i < 27; ++i)
    {
        EXPECT_EQ(shortOne->values[i], Cd6PlugDescriptor.factoryPresets[0].values[i]) << i;
        EXPECT_EQ(fromV5->values[i], 0.0f) << i;  // the converter's zeros
    }
}
