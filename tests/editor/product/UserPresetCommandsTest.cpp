// The user preset commands as a user meets them on a real editor: the preset
// menu's Save As, Save, Import and User Preset Manager, the windows' fields and
// buttons, a second host process saving meanwhile, and disks that refuse the
// write. Every case checks the records the file holds afterwards and what the
// preset menu and the name label show.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "EditorRig.h"
#include "LogCapture.h"
#include "PresetMgrWindow.h"
#include "RenameDialog.h"
#include "SaveAsDialog.h"
#include "UserPresetFile.h"
#include "ZtPluginMenuBar.h"
#include "ZtPluginPresetMgr.h"
#include "ZtPresetMgr.h"
#include "presets/PresetRig.h"
#include "windows/WindowDriving.h"

namespace
{
constexpr int kDecay = 9;  // "Late Decay", seconds
// User presets follow the factory ones, and a menu id is the index plus one: the first user preset
// has index 69 and id 70.
constexpr int kFactoryCount = 69;

// A disk with no room left: not a byte of the new file goes in.
class FullDisk : public PresetFileWriter
{
public:
    bool WriteWhole(const juce::File&, const char*, size_t) override { return false; }
};

// The records of a preset file as "name decay", decay to two decimals.
std::vector<std::string> Records(const juce::File& file)
{
    // Reads the file itself and not the editor's bank, so it shows what a save really put there.
    // The records have to be freed here, after the names and values have been copied out. A read
    // error fails the test, but whatever is in the list is still returned.
    PresetList list;
    juce::String error;
    EXPECT_TRUE(UserPresetFile::ReadFile(file, list, error)) << error;
    std::vector<std::string> records;
    for (const PresetRecord* r = list.head; r != nullptr; r = r->next)
    {
        char decay[32];
        // Decay is the tenth value, so a record needs at least ten; a shorter one shows as -1.00
        // instead of reading past its end.
        snprintf(decay, sizeof decay, " %.2f", r->numparam > kDecay ? static_cast<double>(r->values[kDecay]) : -1.0);
        records.push_back(r->name + std::string(decay));
    }
    FreePresetList(list);
    return records;
}

// Cuts at the last blank, so a name with blanks of its own stays whole: "New 0 1.00" becomes "New
// 0".
std::vector<std::string> NamesOf(const std::vector<std::string>& records)
{
    std::vector<std::string> names;
    for (const std::string& r : records)
        names.push_back(r.substr(0, r.rfind(' ')));
    return names;
}

// The preset menu as it would be shown now: the "User" items, the ticked one and
// whether "Save" is offered.
struct MenuView
{
    std::vector<std::string> user;
    // Empty when no user preset is ticked. Two presets may have the same name, which is why the
    // row is kept beside it.
    std::string ticked;
    int tickedRow = -1;  // in the "User" sub-menu
    bool save = false;
};

// A second host process that tells this one nothing: the child half of
// UserPresetFileTest's two-process test, on this test's folder. It deletes the
// first preset named doomed (when given), saves count presets "<tag> <i>" and
// exits.
void RunOtherProcess(const char* tag, int count, const char* doomed = nullptr)
{
    // Runs this same test program again with a filter that picks the child's tests. The settings
    // go through the environment, which the child inherits when it starts.
    const juce::File exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    setenv("CALDRINE_PRESET_CHILD_HOME", std::getenv("HOME"), 1);
    setenv("CALDRINE_PRESET_CHILD_TAG", tag, 1);
    setenv("CALDRINE_PRESET_CHILD_COUNT", std::to_string(count).c_str(), 1);
    if (doomed != nullptr)
        setenv("CALDRINE_PRESET_CHILD_DELETE", doomed, 1);
    juce::ChildProcess child;
    const bool started = child.start(juce::StringArray { exe.getFullPathName(), "--gtest_filter=PresetFileChild.*" });
    // The child has its copy of the environment by now. The variables are taken back at once,
    // before any check can leave the function, so that a preset name to delete does not carry over
    // into the next run.
    for (const char* name : { "CALDRINE_PRESET_CHILD_HOME", "CALDRINE_PRESET_CHILD_TAG", "CALDRINE_PRESET_CHILD_COUNT",
                              "CALDRINE_PRESET_CHILD_DELETE" })
        unsetenv(name);
    ASSERT_TRUE(started);
    // Reading to the end comes before waiting: a child whose output pipe fills up would block and
    // not finish.
    const juce::String output = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(60000)) << "the other process did not finish";
    EXPECT_EQ(child.getExitCode(), 0u) << output;
}

// It saves one preset, "<tag> 0".
void SaveInAnotherProcess(const char* tag) { RunOtherProcess(tag, 1); }

// The permission bits of a file (the file a link leads to).
unsigned ModeOf(const juce::File& file)
{
    // The mask drops the file type: a regular file's 0100600 becomes 0600. When stat fails the
    // result is 0, which matches none of the modes the tests expect.
    struct stat st;
    return stat(file.getFullPathName().toRawUTF8(), &st) == 0 ? static_cast<unsigned>(st.st_mode) & 07777u : 0u;
}

// The names of the temporary files in a folder.
std::vector<std::string> TempFilesIn(const juce::File& folder)
{
    std::vector<std::string> names;
    // Looks in the folder itself and not below it. The link test relies on this, as one of the two
    // folders it checks lies inside the other.
    for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*.tmp"))
        names.push_back(f.getFileName().toStdString());
    return names;
}

// One step in the preset manager window: a click on a row, then on a button;
// with a name, the Rename window that opens gets it.
struct ManagerEdit
{
    // Counted at the moment of the click, after the edits before it: once row 0 is deleted, the
    // preset that was in row 1 is in row 0.
    int row;
    const char* button;
    const char* newName = nullptr;
};
}  // namespace

// Drives the commands through the menu bar's callback with the menu's own ids and then works the
// windows they open. The rig is held by pointer so that one test can run many cases, each on a
// fresh editor. Helpers that return a value check with EXPECT, since gtest's ASSERT needs a void
// function; an ASSERT in a void helper leaves just that helper, and the test goes on.
class UserPresetCommands : public PresetFileTest
{
protected:
    // A new editor on a new instance, with no user preset file.
    void Restart()
    {
        // The order matters: the old editor goes first, then the files, and the new editor is made
        // when there is nothing left for it to read.
        rig.reset();
        RemoveUserPresetFiles();
        rig = std::make_unique<EditorInstance>(false);
    }

    // The host closes the editor and opens it again on the same instance.
    void ReopenEditor()
    {
        rig->processor->editorBeingDeleted(rig->editor.get());
        // The processor stays, and with it the parameter values. createEditor runs before reset
        // deletes the old editor, so for a moment both exist; the call above has already told the
        // processor that the old one is going.
        rig->editor.reset(static_cast<Cd6Editor*>(rig->processor->createEditor()));
    }

    ZtPluginMenuBar& Bar() { return rig->editor->getMenuBar(); }
    ZtPluginPresetMgr& Mgr() { return rig->editor->getPresetManager(); }
    ZtPresetMgr& Bank() { return rig->editor->getPresetBank(); }
    void Choose(int id) { Bar().presetMenuCallback(id); }

    // Building the menu is more than a look: it is also when the editor notices that another
    // process has changed the file and reads it again. Where a test calls this, before or after
    // Save, is therefore part of the case.
    MenuView Menu()
    {
        MenuView view;
        const juce::PopupMenu menu = Bar().createPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.itemID == ZtPluginMenuBar::kSaveId)
                view.save = item.isEnabled;
            if (item.text != "User" || item.subMenu == nullptr)
                continue;
            for (juce::PopupMenu::MenuItemIterator user(*item.subMenu); user.next();)
            {
                view.user.push_back(user.getItem().text.toStdString());
                if (user.getItem().isTicked)
                {
                    view.ticked = user.getItem().text.toStdString();
                    view.tickedRow = static_cast<int>(view.user.size()) - 1;
                }
            }
        }
        return view;
    }

    // The label at the menu bar's next tick.
    std::string Label()
    {
        Bar().timerCallback();
        return Bar().getNameLabel().getText().toStdString();
    }

    // A knob turned by the user, seen by the editor's next tick.
    void Knob(float decay)
    {
        rig->processor->setParamPlainValueNotifyingHost(kDecay, decay);
        rig->editor->timerCallback();
    }
    float Decay() const { return rig->processor->getParamPlainValue(kDecay); }

    // "Save As..." from the preset menu, the name pasted into the window's field,
    // then Return.
    void SaveAs(const juce::String& name)
    {
        Choose(ZtPluginMenuBar::kSaveAsId);
        auto* window = ModalWindow<SaveAsDialog>();
        ASSERT_NE(window, nullptr);
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        // JUCE's paste ends in this same call, so line breaks and tabs meet the field as they
        // would from the clipboard.
        window->getNameContent()->getNameField().insertTextAtCaret(name);
        driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
    }

    // "User Preset Manager" from the preset menu: the window, its rows as shown,
    // the edits, then OK.
    std::vector<std::string> EditInManager(const std::vector<ManagerEdit>& edits,
                                           const std::function<void()>& whileOpen = {})
    {
        std::vector<std::string> rows;
        Choose(ZtPluginMenuBar::kUserPresetManagerId);
        auto* window = ModalWindow<PresetMgrWindow>();
        EXPECT_NE(window, nullptr);
        if (window == nullptr)
            return rows;
        // The rows are read before whileOpen runs, so the result is what the window listed on
        // opening, even if another process saves while it is open.
        for (const PresetRecord* r : window->getManager().getListEditor().getRecords())
            rows.push_back(r->name);
        if (whileOpen)
            whileOpen();
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        for (const ManagerEdit& edit : edits)
        {
            driver.Click(RowCentre(*window, edit.row));
            ClickNamed(driver, *window, edit.button);
            if (edit.newName == nullptr)
                continue;
            RenameDialog* rename = nullptr;
            EXPECT_TRUE(PumpUntil([&] { return (rename = ModalWindow<RenameDialog>()) != nullptr; }));
            if (rename == nullptr)
                return rows;
            DesktopWindow renameDriver(*rename, DesktopWindow::Adopt {});
            rename->getNameContent()->getNameField().insertTextAtCaret(edit.newName);  // replaces the selected name
            renameDriver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
            EXPECT_TRUE(PumpUntil([&] { return renameDriver.IsGone(); }));
            EXPECT_TRUE(driver.Focus());
        }
        ClickNamed(driver, *window, "okButton");
        EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
        return rows;
    }

    // The "Presets not saved" alert when it is up: dismissed, and true.
    bool DismissSaveAlert()
    {
        // Looks for an alert that is already up and does not wait for one, so callers ask after
        // the command has finished. An alert with another title fails the test but is still
        // dismissed and gives true.
        auto* alert = ModalWindow<juce::AlertWindow>();
        if (alert == nullptr)
            return false;
        EXPECT_EQ(alert->getName(), "Presets not saved");
        DesktopWindow driver(*alert, DesktopWindow::Adopt {});
        driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
        return true;
    }

    // The alert on the screen, if any, as "<title>. <message>", dismissed; "" when
    // there is none.
    std::string TakeAlert()
    {
        auto* alert = ModalWindow<juce::AlertWindow>();
        if (alert == nullptr)
            return {};
        const std::string text = alert->getDescription().toStdString();
        DesktopWindow driver(*alert, DesktopWindow::Adopt {});
        driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
        return text;
    }

    // Saves the presets name by name, each with its own decay (1, 1.5, 2, ...).
    void SavePresets(std::initializer_list<const char*> names)
    {
        // The knob is turned before each save, so P0, P1 and P2 get 1.00, 1.50 and 2.00 in the
        // file, which lets a later check tell whose values a record holds. The preset saved last
        // is the current one afterwards.
        float decay = 1.0f;
        for (const char* name : names)
        {
            Knob(decay);
            SaveAs(name);
            ASSERT_FALSE(DismissSaveAlert()) << name;
            decay += 0.5f;
        }
    }

    std::unique_ptr<EditorInstance> rig = std::make_unique<EditorInstance>(false);
};

TEST_F(UserPresetCommands, SaveAfterSaveAsOverwritesThePresetUnderTheNameTheFileGivesBack)
{
    std::string cjk30;
    std::string cjk20;
    for (int i = 0; i < 30; ++i)
    {
        cjk30 += "\xE9\x9F\xB3";  // three bytes each
        if (i < 20)
            cjk20 += "\xE9\x9F\xB3";
    }
    // pasted goes into the window's field; stored is what the file gives back, and the label, the
    // menu and later saves have to use that form. The CJK case is cut between characters: 20 of
    // three bytes take 60 of the 62 bytes, and a 21st would need 63.
    struct Case
    {
        const char* shows;
        std::string pasted;
        std::string stored;
    };
    const Case cases[] = {
        { "a double quote is stored as an apostrophe", "Say \"hi\"", "Say 'hi'" },
        { "a pasted line break arrives as a blank", "two\nlines", "two lines" },
        { "a tab is stored as a blank", "a\tb", "a b" },
        { "150 ASCII characters are cut to the header line's 62", std::string(150, 'a'), std::string(62, 'a') },
        { "30 CJK characters are cut to the 20 that fit", cjk30, cjk20 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        Restart();
        SaveAs(juce::String::fromUTF8(c.pasted.c_str()));
        EXPECT_FALSE(DismissSaveAlert());
        EXPECT_EQ(Label(), c.stored);
        MenuView menu = Menu();
        EXPECT_EQ(menu.user, std::vector<std::string>({ c.stored }));
        EXPECT_EQ(menu.ticked, c.stored);

        Knob(4.0f);
        EXPECT_EQ(Label(), c.stored + "*");
        ASSERT_TRUE(Menu().save);
        Choose(ZtPluginMenuBar::kSaveId);
        EXPECT_FALSE(DismissSaveAlert());
        // Save has to replace the record. Looking it up by the pasted name would miss the stored
        // one, and a second record or the old decay would show here.
        EXPECT_EQ(Records(UserPresets()), std::vector<std::string>({ c.stored + " 4.00" }));
        EXPECT_EQ(Label(), c.stored);
        menu = Menu();
        EXPECT_EQ(menu.user, std::vector<std::string>({ c.stored }));
        EXPECT_EQ(menu.ticked, c.stored);

        ReopenEditor();
        EXPECT_EQ(Menu().user, std::vector<std::string>({ c.stored }));
        EXPECT_EQ(Label(), c.stored);
    }
}

TEST_F(UserPresetCommands, SaveWritesThePresetTheLabelShowsAfterTheManagersEdits)
{
    struct Case
    {
        const char* shows;
        std::vector<ManagerEdit> edits;
        std::string labelAfterOK;
        bool saveOffered;
        std::vector<std::string> fileAfterSave;
        std::string labelAfterSave;
    };
    // Moving P2 to the top takes two clicks on different rows: P0 P1 P2 becomes P0 P2 P1 by the
    // click on row 2, then P2 P0 P1 by the click on row 1.
    const Case cases[] = {
        { "P1 moved above P0", { { 1, "upButton" } }, "P1*", true, { "P1 4.00", "P0 1.00", "P2 2.00" }, "P1" },
        { "P2 moved to the top",
          { { 2, "upButton" }, { 1, "upButton" } },
          "P1*",
          true,
          { "P2 2.00", "P0 1.00", "P1 4.00" },
          "P1" },
        { "P0 above it deleted", { { 0, "deleteButton" } }, "P1*", true, { "P1 4.00", "P2 2.00" }, "P1" },
        { "P1 renamed", { { 1, "renameButton", "Q" } }, "Q*", true, { "P0 1.00", "Q 4.00", "P2 2.00" }, "Q" },
        { "P1 itself deleted: no longer current, Save not offered",
          { { 1, "deleteButton" } },
          "P1*",
          false,
          { "P0 1.00", "P2 2.00" },
          "P1*" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        Restart();
        SavePresets({ "P0", "P1", "P2" });
        Choose(kFactoryCount + 2);  // P1: ids are index + 1
        // P1 was saved with 1.5, so this leaves it modified and unsaved while the manager works on
        // the list. In the file the 4.00 must end up in P1's record wherever that has moved to.
        Knob(4.0f);
        ASSERT_EQ(Label(), "P1*");

        EditInManager(c.edits);
        EXPECT_FALSE(DismissSaveAlert());
        EXPECT_EQ(Label(), c.labelAfterOK);
        const MenuView menu = Menu();
        EXPECT_EQ(menu.save, c.saveOffered);
        EXPECT_EQ(menu.ticked, "");
        // With P1 deleted there is no record to overwrite, so the file keeps the two others and
        // the label its star.
        if (menu.save)
            Choose(ZtPluginMenuBar::kSaveId);
        EXPECT_FALSE(DismissSaveAlert());

        EXPECT_EQ(Records(UserPresets()), c.fileAfterSave);
        EXPECT_EQ(Label(), c.labelAfterSave);
        EXPECT_EQ(Menu().user, NamesOf(c.fileAfterSave));
        EXPECT_NEAR(Decay(), 4.0f, 1e-4f);
    }
}

TEST_F(UserPresetCommands, ThePresetMenuListsWhatAnotherProcessSavedAndReadsNothingWhenUnchanged)
{
    SavePresets({ "P0" });
    // A preset only this editor holds: a re-read of the unchanged file would drop it.
    Bank().AddUserPreset(NewPresetRecord("unsaved", Cd6PlugDescriptor.name, 615, 27), false);
    EXPECT_EQ(Menu().user, std::vector<std::string>({ "P0", "unsaved" }));

    SaveInAnotherProcess("New");
    // Now the file has changed, so building the menu reads it again: "unsaved" was not in the file
    // and goes, "New 0" comes in, and P0 stays current.
    EXPECT_EQ(Menu().user, std::vector<std::string>({ "P0", "New 0" }));
    EXPECT_EQ(Label(), "P0");
}

TEST_F(UserPresetCommands, TheManagersOKKeepsAPresetAnotherProcessSaved)
{
    struct Case
    {
        const char* shows;
        bool savedWhileOpen;
        std::vector<ManagerEdit> edits;
        std::vector<std::string> rows;  // what the window lists when it opens
        std::vector<std::string> file;
        std::string label;
    };
    const Case cases[] = {
        { "saved before the window opens, OK with no edits",
          false,
          {},
          { "P0", "P1", "New 0" },
          { "P0", "P1", "New 0" },
          "P1" },
        { "saved while it is open, OK with no edits", true, {}, { "P0", "P1" }, { "P0", "P1", "New 0" }, "P1" },
        { "saved while it is open, P1 moved up",
          true,
          { { 1, "upButton" } },
          { "P0", "P1" },
          { "P1", "P0", "New 0" },
          "P1" },
        { "saved while it is open, P0 deleted and P1 renamed",
          true,
          { { 0, "deleteButton" }, { 0, "renameButton", "R" } },
          { "P0", "P1" },
          { "R", "New 0" },
          "R" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        Restart();
        SavePresets({ "P0", "P1" });
        if (!c.savedWhileOpen)
            SaveInAnotherProcess("New");
        // Runs between the opening of the window and its edits, so the manager works on a list
        // that does not know "New 0".
        const std::vector<std::string> rows = EditInManager(c.edits, [&] {
            if (c.savedWhileOpen)
                SaveInAnotherProcess("New");
        });
        EXPECT_EQ(rows, c.rows);
        EXPECT_FALSE(DismissSaveAlert());
        // OK has to apply the edits to what the file holds now. Writing the window's own list of
        // two rows would wipe out "New 0", which the other process added.
        EXPECT_EQ(NamesOf(Records(UserPresets())), c.file);
        EXPECT_EQ(Menu().user, c.file);
        EXPECT_EQ(Label(), c.label);
    }
}

TEST_F(UserPresetCommands, AFailedWriteListsWhatTheFileHoldsAndTheNextSaveLosesNothing)
{
    const juce::File imported = juce::File::createTempFile(".txt");
    {
        PresetRecord* record = NewPresetRecord("Imported", Cd6PlugDescriptor.name, 615, 27);
        FILE* f = fopen(imported.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE(f, nullptr);
        WritePreset(f, record);
        fclose(f);
        FreePresetRecord(record);
    }
    struct Command
    {
        const char* what;
        std::function<void()> run;
    };
    const Command commands[] = {
        { "Save As", [&] { SaveAs("Ghost"); } },
        { "Save", [&] { Choose(ZtPluginMenuBar::kSaveId); } },
        { "the manager's OK after a delete",
          [&] {
              EditInManager({ { 0, "deleteButton" } });
          } },
        { "Import", [&] { Bar().importFile(imported); } },
    };
    const juce::File folder = UserPresets().getParentDirectory();
    for (const bool readOnlyFolder : { false, true })
        for (const Command& command : commands)
        {
            SCOPED_TRACE(std::string(command.what) + (readOnlyFolder ? ", folder read-only" : ", disk full"));
            Restart();
            SavePresets({ "P0" });
            Knob(3.0f);
            ASSERT_EQ(Label(), "P0*");

            if (readOnlyFolder)
            {
                ASSERT_EQ(chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
                if (geteuid() == 0)  // root writes anywhere: a folder where the new file would go stops it
                {
                    ASSERT_TRUE(Mgr().GetUserPresetStore().GetTempFile().createDirectory());
                }
            }
            else
            {
                Mgr().GetUserPresetStore().SetWriter(std::make_unique<FullDisk>());
            }
            command.run();
            EXPECT_TRUE(DismissSaveAlert()) << "the user is not told";
            // P0 still has the decay it was saved with, 1.00 and not 3.00: a failed write leaves
            // the old file whole. The menu must follow the file too, so neither "Ghost" nor
            // "Imported" is listed and the deleted P0 is back.
            EXPECT_EQ(Records(UserPresets()), std::vector<std::string>({ "P0 1.00" }));
            const MenuView menu = Menu();
            EXPECT_EQ(menu.user, std::vector<std::string>({ "P0" }));
            EXPECT_TRUE(menu.save);
            EXPECT_EQ(Label(), "P0*");
            EXPECT_NEAR(Decay(), 3.0f, 1e-4f);  // the values stay on the controls

            // Both kinds of failure are undone without asking which one was set. The folder's mode
            // comes first, since an ordinary user can remove nothing from a folder without write
            // permission.
            chmod(folder.getFullPathName().toRawUTF8(), 0755);
            Mgr().GetUserPresetStore().GetTempFile().deleteRecursively();
            Mgr().GetUserPresetStore().SetWriter(nullptr);
            SaveAs("After");
            EXPECT_FALSE(DismissSaveAlert());
            EXPECT_EQ(Records(UserPresets()), std::vector<std::string>({ "P0 1.00", "After 3.00" }));
            EXPECT_EQ(Menu().user, std::vector<std::string>({ "P0", "After" }));
            EXPECT_EQ(Label(), "After");
        }
    imported.deleteFile();
}

TEST_F(UserPresetCommands, SaveOnTheSecondOfTwoEqualNamesWritesThatOne)
{
    struct Case
    {
        const char* shows;
        std::function<void()> deleteP;
        bool menuFirst;  // the preset menu is opened (and checks the file) before "Save"
    };
    const Case cases[] = {
        { "another editor in this process deletes P",
          [&] {
              // A second bank in the same process, changing the file through its own manager. The
              // list holds plain pointers, so the record is freed and its entry erased in one
              // step, leaving no entry that points to freed memory.
              PresetInstance other;
              ASSERT_TRUE(other.mgr->CommitUserPresetChange([&] {
                  FreePresetRecord(other.bank->GetUserList().front());
                  other.bank->GetUserList().erase(other.bank->GetUserList().begin());
              }));
              // This editor hears of it and reads the file again.
              EXPECT_TRUE(PumpUntil([&] { return Bank().GetNumUserPresets() == 2; }));
          },
          true },
        { "another process deletes P, then the menu is opened", [&] { RunOtherProcess("none", 0, "P"); }, true },
        { "another process deletes P, Save finds it out", [&] { RunOtherProcess("none", 0, "P"); }, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        Restart();
        SavePresets({ "P", "X", "X" });  // decays 1, 1.5, 2
        // P, X and X have the indexes 69, 70 and 71. Once P is gone the second X is at 70, so the
        // old index points past the end, while the name alone would find the first X. Save has to
        // get it right against both.
        Choose(kFactoryCount + 3);       // the second X: ids are index + 1
        Knob(4.0f);
        ASSERT_EQ(Label(), "X*");

        c.deleteP();
        if (c.menuFirst)
        {
            const MenuView menu = Menu();
            EXPECT_EQ(menu.user, std::vector<std::string>({ "X", "X" }));
            EXPECT_TRUE(menu.save);
        }
        Choose(ZtPluginMenuBar::kSaveId);
        EXPECT_FALSE(DismissSaveAlert());

        EXPECT_EQ(Records(UserPresets()), std::vector<std::string>({ "X 1.50", "X 4.00" }));
        EXPECT_EQ(Label(), "X");
        const MenuView menu = Menu();
        EXPECT_EQ(menu.user, std::vector<std::string>({ "X", "X" }));
        EXPECT_EQ(menu.tickedRow, 1);
        EXPECT_FALSE(menu.save);
    }
}

TEST_F(UserPresetCommands, ALinkedPresetFileStaysLinkedThroughSaveAsAndSave)
{
    const juce::File folder = UserPresets().getParentDirectory();
    const juce::File synced = folder.getChildFile("synced");
    const juce::File target = synced.getChildFile("Caldrine 6 Presets.txt");
    struct Case
    {
        const char* shows;
        std::string link;  // the link's text
        bool targetThere;  // the linked-to file exists (holding "Synced", mode 0600)
    };
    const Case cases[] = {
        { "a link by its full path", target.getFullPathName().toStdString(), true },
        { "a relative link", "synced/Caldrine 6 Presets.txt", true },
        { "a link to a file not made yet", target.getFullPathName().toStdString(), false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        Restart();
        synced.deleteRecursively();
        ASSERT_TRUE(synced.createDirectory());
        if (c.targetThere)
        {
            WriteBytes(target, Record("Synced"));
            // Narrower than a newly made file would usually be, so a save that replaced the target
            // without carrying its mode over would show.
            ASSERT_EQ(chmod(target.getFullPathName().toRawUTF8(), 0600), 0);
        }
        // symlink fails when the path exists, so this relies on Restart having removed the preset
        // file. In the third case the link leads nowhere yet, and the first save has to create the
        // target.
        ASSERT_EQ(symlink(c.link.c_str(), UserPresets().getFullPathName().toRawUTF8()), 0);
        ReopenEditor();  // reads the file through the link
        const std::vector<std::string> before =
            c.targetThere ? std::vector<std::string>({ "Synced" }) : std::vector<std::string>();
        EXPECT_EQ(Menu().user, before);

        Knob(3.0f);
        SaveAs("A");
        EXPECT_FALSE(DismissSaveAlert());
        Knob(4.0f);
        Choose(ZtPluginMenuBar::kSaveId);
        EXPECT_FALSE(DismissSaveAlert());

        // Renaming a new file over the link would have replaced it with a plain file; the save has
        // to write to where the link leads and leave its text, full or relative, alone.
        EXPECT_TRUE(UserPresets().isSymbolicLink());
        EXPECT_EQ(UserPresets().getNativeLinkedTarget().toStdString(), c.link);
        // "Synced" must come through both saves with the 2.50 it was written with, followed by one
        // "A" holding the second save's 4.00 and not the 3.00 of the first.
        std::vector<std::string> records =
            c.targetThere ? std::vector<std::string>({ "Synced 2.50" }) : std::vector<std::string>();
        records.push_back("A 4.00");
        EXPECT_EQ(Records(target), records);
        if (c.targetThere)
        {
            EXPECT_EQ(ModeOf(target), 0600u);
        }
        // The lock stays beside the link; no temporary file is left on either side.
        EXPECT_TRUE(Mgr().GetUserPresetStore().GetLockFile().existsAsFile());
        EXPECT_EQ(Mgr().GetUserPresetStore().GetLockFile().getParentDirectory(), folder);
        EXPECT_FALSE(synced.getChildFile("Caldrine 6 Presets.txt.lock").exists());
        EXPECT_EQ(TempFilesIn(folder), std::vector<std::string>());
        EXPECT_EQ(TempFilesIn(synced), std::vector<std::string>());
        EXPECT_EQ(Label(), "A");
        EXPECT_EQ(Menu().user, NamesOf(records));
    }
    rig.reset();
    RemoveUserPresetFiles();
    synced.deleteRecursively();
}

TEST_F(UserPresetCommands, ASaveKeepsTheFilesPermissionsAndLeavesAReadOnlyFileAsItIs)
{
    struct Case
    {
        const char* shows;
        unsigned mode;
        bool damaged;  // a record cut short after P0: the save keeps a backup first
        bool saved;
    };
    // The owner's write bit decides. In 0464 the group may write and the owner may not, and the
    // file still counts as read-only, as 0444 does; 0664 and 0640 both have it set.
    const Case cases[] = {
        { "a private file", 0600, false, true },
        { "a file its group may write", 0664, false, true },
        { "a file its group may read", 0640, false, true },
        { "a damaged private file, and its backup", 0600, true, true },
        { "a file made read-only", 0444, false, false },
        { "a file only its group may write", 0464, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        Restart();
        SavePresets({ "P0" });
        Knob(3.0f);
        ASSERT_EQ(Label(), "P0*");
        if (c.damaged)
        {
            WriteBytes(UserPresets(), Bytes(UserPresets()) + "preset name = \"cut");
        }
        ASSERT_EQ(chmod(UserPresets().getFullPathName().toRawUTF8(), c.mode), 0);
        const std::string before = Bytes(UserPresets());
        const juce::File backup = Mgr().GetUserPresetStore().GetBackupFile();

        LogCapture log(2);
        Choose(ZtPluginMenuBar::kSaveId);
        EXPECT_EQ(DismissSaveAlert(), !c.saved);
        EXPECT_EQ(ModeOf(UserPresets()), c.mode);
        if (c.saved)
        {
            EXPECT_EQ(Records(UserPresets()), std::vector<std::string>({ "P0 3.00" }));
            EXPECT_EQ(Label(), "P0");
            // A backup is made just for the damaged file, whose cut record the save drops. It has
            // the same mode, or a private file's contents would be open to others through its
            // copy.
            EXPECT_EQ(backup.existsAsFile(), c.damaged);
            if (c.damaged)
            {
                EXPECT_EQ(ModeOf(backup), c.mode);
            }
            // And a new preset keeps them too.
            SaveAs("P1");
            EXPECT_FALSE(DismissSaveAlert());
            EXPECT_EQ(ModeOf(UserPresets()), c.mode);
        }
        else
        {
            char text[64];
            snprintf(text, sizeof text, "is read-only (mode %03o); it is not replaced", c.mode);
            EXPECT_TRUE(log.Contains(UserPresets().getFullPathName().toStdString() + " " + text)) << log.All();
            // A rename needs write permission on the folder, not on the file, so the file's mode
            // alone would not stop a replacement; the unchanged bytes show that the store left it.
            EXPECT_EQ(Bytes(UserPresets()), before);
            const MenuView menu = Menu();
            EXPECT_EQ(menu.user, std::vector<std::string>({ "P0" }));
            EXPECT_TRUE(menu.save);
            EXPECT_EQ(Label(), "P0*");
            EXPECT_NEAR(Decay(), 3.0f, 1e-4f);
        }
        EXPECT_EQ(TempFilesIn(UserPresets().getParentDirectory()), std::vector<std::string>());
        chmod(UserPresets().getFullPathName().toRawUTF8(), 0644);
    }
}

TEST_F(UserPresetCommands, AnImportThatReadsOnlyPartOfItsFileSaysHowManyPresetsCameIn)
{
    struct Case
    {
        const char* shows;
        std::string file;
        std::vector<std::string> imported;
        // Just the beginning of the text: the file's path follows it and is checked by itself,
        // because it depends on the test's folder.
        std::string alert;  // "" for none
    };
    const std::string partly = "Presets partly imported. ";
    const std::string none = "No presets imported. No preset could be read from\n";
    // The count in the alert is of the presets that came in before the first record that could not
    // be used. A record cut short after two good ones gives "2 presets were"; another product's
    // record after one good one gives "1 preset was".
    const Case cases[] = {
        { "a whole file", Record("I1") + Record("I2"), { "I1", "I2" }, "" },
        { "a file that stops at a damaged record",
          Record("I1") + Record("I2") + "preset name = \"cut",
          { "I1", "I2" },
          partly + "2 presets were imported from\n" },
        { "a preset of another product after one of ours",
          Record("I1") + Record("other", 27, "Elsewhere"),
          { "I1" },
          partly + "1 preset was imported from\n" },
        { "a file that is not a preset file", "<html><body>Caldrine</body></html>\n", {}, none },
        { "an empty file", "", {}, none },
        { "a file of comments only", "; presets\n\n", {}, none },
    };
    const juce::File file = UserPresets().getSiblingFile("import.txt");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        Restart();
        SavePresets({ "P0" });
        const std::string before = Bytes(UserPresets());
        WriteBytes(file, c.file);

        Bar().importFile(file);  // the file chooser's result
        const std::string alert = TakeAlert();
        if (c.alert.empty())
        {
            EXPECT_EQ(alert, "");
        }
        else
        {
            EXPECT_EQ(alert.substr(0, c.alert.size()), c.alert);
            EXPECT_NE(alert.find(file.getFullPathName().toStdString()), std::string::npos) << alert;
            if (!c.imported.empty())
            {
                EXPECT_NE(alert.find("The rest of the file could not be read."), std::string::npos) << alert;
            }
        }
        // Imported presets come after the user's own, in file order, and importing does not change
        // the current preset.
        std::vector<std::string> names = { "P0" };
        names.insert(names.end(), c.imported.begin(), c.imported.end());
        EXPECT_EQ(NamesOf(Records(UserPresets())), names);
        EXPECT_EQ(Menu().user, names);
        EXPECT_EQ(Label(), "P0");
        if (c.imported.empty())
        {
            EXPECT_EQ(Bytes(UserPresets()), before);  // not written at all
        }
    }
    file.deleteFile();
}
