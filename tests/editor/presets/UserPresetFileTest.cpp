// The user preset file under everything a host, a disk or another instance does:
// several instances in one process and in two processes, a folder that cannot be
// written, a lock that cannot be taken, a save interrupted at every byte, damaged
// files, and the menu bar's commands that write it or export it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>

#include "LogCapture.h"
#include "PresetMgrWindow.h"
#include "PresetRig.h"
#include "SaveAsDialog.h"
#include "UserPresetFile.h"
#include "product/EditorRig.h"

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

// The child half of the two-process tests: another host process with an editor
// open on the parent's home folder. It saves count presets "<tag> <i>", each
// expected to be saved or, with CALDRINE_PRESET_CHILD_SAVES=0, refused. With
// CALDRINE_PRESET_CHILD_HANDSHAKE=<path> it opens its editor (reading the file),
// creates <path>.read and saves only once <path>.go exists. With
// CALDRINE_PRESET_CHILD_DELETE=<name> it first deletes the first preset of that
// name, as its user preset manager's OK does.
TEST(PresetFileChild, SavesPresetsIntoTheParentsFolder)
{
    const char* home = std::getenv("CALDRINE_PRESET_CHILD_HOME");
    const char* tag = std::getenv("CALDRINE_PRESET_CHILD_TAG");
    const char* count = std::getenv("CALDRINE_PRESET_CHILD_COUNT");
    if (home == nullptr || tag == nullptr || count == nullptr)
        GTEST_SKIP() << "run by the two-process tests of UserPresetFileTest";
    const char* saves = std::getenv("CALDRINE_PRESET_CHILD_SAVES");
    const bool expectSaved = saves == nullptr || std::string(saves) != "0";
    const char* handshake = std::getenv("CALDRINE_PRESET_CHILD_HANDSHAKE");
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    PresetInstance in;
    if (handshake != nullptr)
    {
        ASSERT_TRUE(juce::File(juce::String(handshake) + ".read").create().wasOk());
        const juce::File go(juce::String(handshake) + ".go");
        ASSERT_TRUE(PumpUntil([&] { return go.exists(); }, 60000)) << "the parent never said go";
    }
    if (const char* doomed = std::getenv("CALDRINE_PRESET_CHILD_DELETE"))
    {
        EXPECT_TRUE(in.mgr->CommitUserPresetChange([&] {
            std::vector<PresetRecord*>& list = in.bank->GetUserList();
            const auto at = std::find_if(list.begin(), list.end(),
                                         [&](const PresetRecord* r) { return std::string(r->name) == doomed; });
            ASSERT_NE(at, list.end()) << doomed;
            FreePresetRecord(*at);
            list.erase(at);
        }));
    }
    const int n = std::atoi(count);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(in.mgr->SaveAsUserPreset((std::string(tag) + " " + std::to_string(i)).c_str()), expectSaved);
        PumpMessages(1);
    }
}

namespace
{
struct ChildRun
{
    const char* tag;
    int count;
    bool saves = true;          // each save is expected to succeed
    juce::String handshake {};  // see PresetFileChild; empty: none
};

// This test binary started again as another host process running the child half.
std::unique_ptr<juce::ChildProcess> StartChild(const ChildRun& run)
{
    const juce::File exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    setenv("CALDRINE_PRESET_CHILD_HOME", std::getenv("HOME"), 1);
    setenv("CALDRINE_PRESET_CHILD_TAG", run.tag, 1);
    setenv("CALDRINE_PRESET_CHILD_COUNT", std::to_string(run.count).c_str(), 1);
    setenv("CALDRINE_PRESET_CHILD_SAVES", run.saves ? "1" : "0", 1);
    if (run.handshake.isNotEmpty())
        setenv("CALDRINE_PRESET_CHILD_HANDSHAKE", run.handshake.toRawUTF8(), 1);
    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start(juce::StringArray { exe.getFullPathName(), "--gtest_filter=PresetFileChild.*" }))
        child.reset();
    for (const char* name : { "CALDRINE_PRESET_CHILD_HOME", "CALDRINE_PRESET_CHILD_TAG", "CALDRINE_PRESET_CHILD_COUNT",
                              "CALDRINE_PRESET_CHILD_SAVES", "CALDRINE_PRESET_CHILD_HANDSHAKE" })
        unsetenv(name);
    return child;
}

// Waits for the child and expects every one of its checks to have held.
void ExpectChildPassed(juce::ChildProcess& child)
{
    constexpr int kTimeoutMs = 120000;
    const juce::String output = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(kTimeoutMs)) << "a child did not finish";
    EXPECT_EQ(child.getExitCode(), 0u) << output;
}
}  // namespace

TEST_F(UserPresetFileTest, TwoProcessesEachSavingKeepEveryPreset)
{
    constexpr int kPerProcess = 25;
    const char* tags[2] = { "first", "second" };
    std::unique_ptr<juce::ChildProcess> children[2];
    for (int c = 0; c < 2; ++c)
    {
        children[c] = StartChild({ tags[c], kPerProcess });
        ASSERT_NE(children[c], nullptr);
    }
    for (auto& child : children)
        ExpectChildPassed(*child);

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
    // backedUp: the file as it was is kept as the backup at the first save, since
    // that save drops or changes some of its records.
    struct Case
    {
        const char* shows;
        std::string file;
        std::vector<std::string> loaded;
        bool readError;
        bool backedUp;
        const char* logged;  // a text the log must hold, or ""
    };
    const Case cases[] = {
        { "a record cut short drops it and the rest",
          a + b.substr(0, b.size() / 2),
          { "A" },
          true,
          true,
          "unexpected EOF" },
        { "a missing closing quote",
          a + "preset name = \"B, plug = Caldrine 6, version = 615, numparam = 27\n" + b.substr(b.find('\n') + 1),
          { "A" },
          true,
          true,
          "unterminated string" },
        { "too few values are completed from the default preset",
          Record("short", 20) + a,
          { "short", "A" },
          false,
          true,
          "has 20 values instead of 27" },
        { "extra values are dropped",
          Record("long", 30) + a,
          { "long", "A" },
          false,
          true,
          "has 30 values instead of 27" },
        { "CR LF line ends", crlf, { "A", "B" }, false, false, "" },
        { "a byte-order mark", "\xEF\xBB\xBF" + a + b, { "A", "B" }, false, false, "" },
        { "a name that is not UTF-8 is kept byte for byte",
          Record("caf\xE9 \xFF") + a,
          { "caf\xE9 \xFF", "A" },
          false,
          false,
          "" },
        { "a 10,000-character line", a + std::string(10000, 'x') + "\n" + b, { "A" }, true, true, "unknown command" },
        { "a preset of the previous generation is converted",
          Record("old five", 20, "Caldrine 5") + a,
          { "old five", "A" },
          false,
          false,
          "" },
        { "a preset of another product is dropped",
          Record("other", 27, "Elsewhere") + a,
          { "A" },
          false,
          true,
          "preset \"other\" of plug \"Elsewhere\" belongs to no bank" },
        { "a plug name with a trailing blank matches no bank",
          a + Record("blank", 27, "Caldrine 6 "),
          { "A" },
          false,
          true,
          "preset \"blank\" of plug \"Caldrine 6 \" belongs to no bank" },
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
        EXPECT_EQ(backup.existsAsFile(), c.backedUp);
        if (c.backedUp)
        {
            EXPECT_EQ(Bytes(backup), c.file);  // what the save drops or changes survives
            EXPECT_TRUE(log.Contains("was not read whole")) << log.All();
            EXPECT_TRUE(log.Contains(backup.getFullPathName().toStdString())) << log.All();
        }
        std::vector<std::string> expected = c.loaded;
        expected.push_back("added");
        bool parsed = false;
        EXPECT_EQ(NamesInFile(UserPresets(), &parsed), expected);
        EXPECT_TRUE(parsed);
        // The file the save wrote reads whole: the next save keeps the backup.
        ASSERT_TRUE(in.mgr->SaveAsUserPreset("again"));
        EXPECT_EQ(backup.existsAsFile(), c.backedUp);
        if (c.backedUp)
        {
            EXPECT_EQ(Bytes(backup), c.file);
        }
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

TEST_F(UserPresetFileTest, ADamagedFilesBackupSurvivesTheSavesOfEveryInstanceAndProcessThatReadIt)
{
    // "A", then a header without its closing quote: a read stops after "A", and
    // B's values and the whole of "C" are what only the backup can keep.
    const std::string damaged = Record("A") + "preset name = \"B, plug = Caldrine 6, version = 615, numparam = 27\n" +
                                Record("B").substr(Record("B").find('\n') + 1) + Record("C");
    WriteBytes(UserPresets(), damaged);
    LogCapture log(2);
    // Two editors in this host and one in another host process read the damaged file.
    PresetInstance a;
    PresetInstance b;
    ASSERT_EQ(UserNames(*a.bank), std::vector<std::string>({ "A" }));
    ASSERT_EQ(UserNames(*b.bank), std::vector<std::string>({ "A" }));
    const juce::File handshake = UserPresets().getSiblingFile("child");
    std::unique_ptr<juce::ChildProcess> child = StartChild({ "child", 1, true, handshake.getFullPathName() });
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return handshake.withFileExtension("read").exists(); }, 60000));

    // The first save keeps the damaged file as it was.
    ASSERT_TRUE(a.mgr->SaveAsUserPreset("from A"));
    const juce::File backup = a.mgr->GetUserPresetStore().GetBackupFile();
    EXPECT_EQ(Bytes(backup), damaged);
    // The other process's save, the other editor's and a later one of the first
    // find a file that reads whole: none of them touches the backup.
    ASSERT_TRUE(handshake.withFileExtension("go").create().wasOk());
    ExpectChildPassed(*child);
    EXPECT_TRUE(b.mgr->SaveAsUserPreset("from B"));
    EXPECT_TRUE(a.mgr->SaveAsUserPreset("again A"));

    EXPECT_EQ(Bytes(backup), damaged) << "the records after the damage are lost";
    bool parsed = false;
    EXPECT_EQ(NamesInFile(UserPresets(), &parsed),
              std::vector<std::string>({ "A", "from A", "child 0", "from B", "again A" }));
    EXPECT_TRUE(parsed);
    const std::vector<std::string>& lines = log.Lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("was not read whole") != std::string::npos; }),
        1)
        << log.All();
}

TEST_F(UserPresetFileTest, ASaveWhoseLockCannotBeTakenIsRefusedInThisAndAnotherProcess)
{
    PresetInstance in;
    ASSERT_TRUE(in.mgr->SaveAsUserPreset("kept"));
    const std::string before = Bytes(UserPresets());
    UserPresetFile& store = in.mgr->GetUserPresetStore();
    // A folder where the lock file goes: it opens for writing to no one, the root
    // user the tests run as included (file permissions would not stop root).
    ASSERT_TRUE(store.GetLockFile().deleteFile());
    ASSERT_TRUE(store.GetLockFile().createDirectory());

    LogCapture log(2);
    EXPECT_FALSE(in.mgr->SaveAsUserPreset("refused here"));
    EXPECT_TRUE(log.Contains("cannot lock " + store.GetLockFile().getFullPathName().toStdString() +
                             ": the lock file cannot be opened"))
        << log.All();
    // Another host process is refused just the same, so no two write unguarded.
    std::unique_ptr<juce::ChildProcess> child = StartChild({ "refused there", 3, false });
    ASSERT_NE(child, nullptr);
    ExpectChildPassed(*child);
    EXPECT_EQ(Bytes(UserPresets()), before);
    EXPECT_FALSE(store.GetTempFile().exists());

    // Once the lock can be taken again, saves go in.
    ASSERT_TRUE(store.GetLockFile().deleteRecursively());
    EXPECT_TRUE(in.mgr->SaveAsUserPreset("after"));
    EXPECT_EQ(NamesInFile(UserPresets()), std::vector<std::string>({ "kept", "after" }));
}

// ---------------------------------------------------------------- the menu bar's commands

namespace
{
template <typename T>
T* Modal()
{
    return dynamic_cast<T*>(juce::Component::getCurrentlyModalComponent());
}

// Dismisses the save-failure alert as the user does; false when there is none
// (the alert is on the screen as soon as the command returns).
bool DismissTheAlert()
{
    if (!PumpUntil([] { return Modal<juce::AlertWindow>() != nullptr; }, 300))
        return false;
    DesktopWindow driver(*Modal<juce::AlertWindow>(), DesktopWindow::Adopt {});
    driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
    return PumpUntil([&] { return driver.IsGone(); });
}

// What a folder holds: each name with its bytes ("<folder>" for a folder).
std::map<std::string, std::string> Listing(const juce::File& folder)
{
    std::map<std::string, std::string> files;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false))
        files[f.getFileName().toStdString()] = f.isDirectory() ? "<folder>" : Bytes(f);
    return files;
}
}  // namespace

class PresetFileCommandTest : public PresetFileTest
{
};

TEST_F(PresetFileCommandTest, EveryCommandThatCannotTakeTheLockTellsTheUserAndWritesNothing)
{
    EditorInstance rig(false);
    ZtPluginMenuBar& bar = rig.editor->getMenuBar();
    ZtPluginPresetMgr& mgr = rig.editor->getPresetManager();
    ASSERT_TRUE(mgr.SaveAsUserPreset("kept"));
    rig.processor->setParamPlainValueNotifyingHost(kDecay, 4.0f);  // "kept*": "Save" has work to do
    const std::string before = Bytes(UserPresets());
    UserPresetFile& store = mgr.GetUserPresetStore();
    // A folder in the lock file's place: no one, root included, opens it for writing.
    ASSERT_TRUE(store.GetLockFile().deleteFile());
    ASSERT_TRUE(store.GetLockFile().createDirectory());

    struct Command
    {
        const char* name;
        std::function<void()> run;
    };
    const Command commands[] = {
        { "Save", [&] { bar.presetMenuCallback(ZtPluginMenuBar::kSaveId); } },
        { "User Preset Manager, OK",
          [&] {
              bar.presetMenuCallback(ZtPluginMenuBar::kUserPresetManagerId);
              auto* window = Modal<PresetMgrWindow>();
              ASSERT_NE(window, nullptr);
              DesktopWindow driver(*window, DesktopWindow::Adopt {});
              for (juce::Component* c : window->getManager().getChildren())
                  if (c->getName() == "okButton")
                      driver.Click(window->getLocalPoint(c, c->getLocalBounds().getCentre()).toFloat());
              EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
          } },
        { "Save As...",
          [&] {
              bar.presetMenuCallback(ZtPluginMenuBar::kSaveAsId);
              auto* window = Modal<SaveAsDialog>();
              ASSERT_NE(window, nullptr);
              DesktopWindow driver(*window, DesktopWindow::Adopt {});
              driver.TypeText("new");
              driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
          } },
    };
    for (const Command& command : commands)
    {
        SCOPED_TRACE(command.name);
        LogCapture log(2);
        command.run();
        EXPECT_TRUE(DismissTheAlert()) << "the user is not told";
        EXPECT_TRUE(log.Contains("cannot lock " + store.GetLockFile().getFullPathName().toStdString() +
                                 ": the lock file cannot be opened"))
            << log.All();
        EXPECT_EQ(Bytes(UserPresets()), before);
        EXPECT_FALSE(store.GetTempFile().exists());
    }
}

TEST_F(PresetFileCommandTest, ExportWritesThroughANameOfItsOwnAndNeverOverTheUserPresetFile)
{
    EditorInstance rig(false);
    ZtPluginPresetMgr& mgr = rig.editor->getPresetManager();
    ASSERT_TRUE(mgr.SaveAsUserPreset("mine"));
    // Another host process saves a preset; nothing tells this one.
    std::unique_ptr<juce::ChildProcess> child = StartChild({ "elsewhere", 1 });
    ASSERT_NE(child, nullptr);
    ExpectChildPassed(*child);
    const std::vector<std::string> inFile = { "mine", "elsewhere 0" };
    ASSERT_EQ(NamesInFile(UserPresets()), inFile);

    // A damaged file's backup: it may hold the only copy of what that file lost.
    const juce::File backup = mgr.GetUserPresetStore().GetBackupFile();
    const std::string backupBytes = Record("lost") + "preset name = \"cut";
    WriteBytes(backup, backupBytes);
    const juce::File folder = UserPresets().getSiblingFile("exports");
    const std::string usersOld = Record("old");
    const std::map<std::string, std::string> usersFiles = { { "list.txt", usersOld }, { "list.txt.tmp", "notes" } };
    struct Case
    {
        const char* shows;
        std::map<std::string, std::string> before;  // the folder's files
        std::function<juce::File()> target;
        size_t failAfter;  // bytes the writer writes before the disk is full
        bool exported;
    };
    const Case cases[] = {
        { "a new file", {}, [&] { return folder.getChildFile("new.txt"); }, SIZE_MAX, true },
        { "over a file of the user's, beside the user's own <name>.tmp", usersFiles,
          [&] { return folder.getChildFile("list.txt"); }, SIZE_MAX, true },
        { "a disk that fills part way", usersFiles, [&] { return folder.getChildFile("list.txt"); }, 10, false },
        { "a file of the user's made read-only", usersFiles,
          [&] {
              const juce::File f = folder.getChildFile("list.txt");
              chmod(f.getFullPathName().toRawUTF8(), 0444);
              return f;
          },
          SIZE_MAX, false },
        { "a folder of that name", usersFiles,
          [&] {
              folder.getChildFile("sub").createDirectory();
              return folder.getChildFile("sub");
          },
          SIZE_MAX, false },
        { "the user preset file", {}, [&] { return UserPresets(); }, SIZE_MAX, false },
        { "the user preset file by a link to it",
          {},
          [&] {
              const juce::File link = folder.getChildFile("link.txt");
              UserPresets().createSymbolicLink(link, true);
              return link;
          },
          SIZE_MAX,
          false },
        { "the user preset file's backup", {}, [&] { return backup; }, SIZE_MAX, false },
        { "the backup by a link to it",
          {},
          [&] {
              const juce::File link = folder.getChildFile("backup link.txt");
              backup.createSymbolicLink(link, true);
              return link;
          },
          SIZE_MAX,
          false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        folder.deleteRecursively();
        folder.createDirectory();
        for (const auto& [name, bytes] : c.before)
            WriteBytes(folder.getChildFile(name), bytes);
        const juce::File target = c.target();
        std::map<std::string, std::string> expected = Listing(folder);
        if (c.failAfter != SIZE_MAX)
            mgr.GetUserPresetStore().SetWriter(std::make_unique<FailingWriter>(c.failAfter));
        LogCapture log(2);
        const std::vector<std::string> shown = UserNames(rig.editor->getPresetBank());

        rig.editor->getMenuBar().exportFile(target);  // the file chooser's result
        mgr.GetUserPresetStore().SetWriter(nullptr);

        EXPECT_EQ(DismissTheAlert(), !c.exported);
        if (c.exported)
        {
            EXPECT_EQ(NamesInFile(target), shown);  // the list this editor shows
            expected[target.getFileName().toStdString()] = Bytes(target);
        }
        else
        {
            EXPECT_TRUE(log.Contains("cannot write preset file") || log.Contains("export to") ||
                        log.Contains("is read-only"))
                << log.All();
        }
        // Nothing else of the folder's changed, and no temporary file is left.
        EXPECT_EQ(Listing(folder), expected);
        EXPECT_EQ(NamesInFile(UserPresets()), inFile);
        EXPECT_EQ(Bytes(backup), backupBytes);
        EXPECT_FALSE(backup.isSymbolicLink());
    }
    folder.deleteRecursively();
}
