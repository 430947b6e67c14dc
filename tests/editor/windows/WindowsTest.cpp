// The preset manager, Rename, Save As, About and preferences windows in real
// windows: clicks and keys arrive through each window's peer, results come back
// through the callbacks, and every window is saved as a PNG to look at.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "AboutDialog.h"
#include "EditorHarness.h"
#include "PresetMgrWindow.h"
#include "PresetSaving.h"
#include "RenameDialog.h"
#include "SaveAsDialog.h"
#include "WindowDriving.h"
#include "ZtPrefsDialog.h"
#include "ZtPrefsFile.h"
#include "presets/PresetRig.h"

namespace
{
// Neither 0 (cancelled) nor 1 (confirmed), so a wait can tell that no callback has come yet, and a
// check against 0 or 1 fails if none ever does.
constexpr int kPending = -1;

// Copies the names out in list order, so a whole order can be compared in one check and the result
// no longer depends on the records. Each pointer must be non-null.
std::vector<std::string> Names(const std::vector<PresetRecord*>& records)
{
    std::vector<std::string> names;
    for (const PresetRecord* r : records)
        names.push_back(r->name);
    return names;
}

// The records differ in nothing but their name, which is enough here because the tests tell
// records apart by name and position alone.
std::vector<PresetRecord*> MakeRecords(std::initializer_list<const char*> names)
{
    std::vector<PresetRecord*> records;
    for (const char* n : names)
        records.push_back(NewPresetRecord(n, "Caldrine 6", 615, 27));
    return records;
}
}  // namespace

// ---------------------------------------------------------------- layouts

TEST(WindowLayouts, ControlsSitAtTheirBoundsInTheirContent)
{
    // The About case captures this by reference and opens its window on it, so it has to outlive
    // the loop below.
    auto processor = MakePreparedProcessor();
    struct Part
    {
        const char* name;
        juce::Rectangle<int> bounds;  // in the content's coordinates
    };
    struct Case
    {
        const char* window;
        // A function rather than a window, so each window opens only when its turn comes, after
        // the loop has closed the one before.
        std::function<juce::Component*()> open;
        std::vector<Part> parts;
    };
    const Case cases[] = {
        { "Save As",
          [] { return SaveAsDialog::Launch(nullptr, {}); },
          { { "new label", { 16, 16, 96, 24 } },
            { "presetName", { 120, 16, 272, 24 } },
            { "cancelButton", { 24, 64, 104, 24 } },
            { "OK", { 288, 64, 104, 24 } } } },
        { "About",
          [&] { return AboutDialog::Launch(nullptr, *processor); },
          { { "product", { 32, 146, 300, 24 } },
            { "new label", { 32, 168, 300, 24 } },
            { "okButton", { 137, 232, 79, 24 } } } },
        { "Preset Manager",
          [] { return PresetMgrWindow::Launch(nullptr, MakeRecords({ "a" }), {}); },
          { { "PresetListEditor", { 16, 16, 320, 288 } },
            { "renameButton", { 16, 320, 72, 24 } },
            { "deleteButton", { 96, 320, 72, 24 } },
            { "upButton", { 176, 320, 72, 24 } },
            { "downButton", { 256, 320, 72, 24 } },
            { "cancelButton", { 16, 368, 72, 24 } },
            { "okButton", { 256, 368, 72, 24 } } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        // The cases return a plain Component; the cast gives access to the content component and
        // also checks that the result is a real top-level window class.
        auto* window = dynamic_cast<juce::ResizableWindow*>(c.open());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getName(), c.window);
        juce::Component& content = *window->getContentComponent();
        for (const Part& part : c.parts)
        {
            // The search runs depth first in child order and takes the first match, so a name that
            // occurs twice in a window is checked at its first place only.
            juce::Component* found = FindNamed(content, part.name);
            ASSERT_NE(found, nullptr) << part.name;
            // A part may sit deeper than directly in the content, and its own bounds are relative
            // to its parent. Converting from the parent makes the expected numbers hold whatever
            // the nesting.
            EXPECT_EQ(content.getLocalArea(found->getParentComponent(), found->getBounds()), part.bounds) << part.name;
        }
        EXPECT_TRUE(window->isAlwaysOnTop());
        // The pointer turns null when the window is deleted. That happens some time after
        // exitModalState, through the message loop, so the loop waits for it before the next
        // window opens.
        juce::Component::SafePointer<juce::Component> alive(window);
        window->exitModalState(0);
        EXPECT_TRUE(PumpUntil([&] { return alive == nullptr; }));
    }
}

// ---------------------------------------------------------------- Save As and Rename

TEST(SaveAsWindow, ResultsAndTheTypedName)
{
    using Act = std::function<void(DesktopWindow&, SaveAsDialog&)>;
    // Shared by the case with a name and the case with an empty one, which differ just in the text
    // typed before it.
    const Act pressReturn = [](DesktopWindow& d, SaveAsDialog&) {
        d.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
    };
    struct Case
    {
        const char* shows;
        const char* typed;
        Act act;
        bool confirmed;
    };
    // The last case fixes a rule for callers: the dialog does not refuse an empty name, so the
    // callback can get true together with "".
    const Case cases[] = {
        { "typing a name and Return give OK and that name", "Big Hall", pressReturn, true },
        { "clicking OK gives OK", "x", [](DesktopWindow& d, SaveAsDialog& w) { ClickNamed(d, w, "OK"); }, true },
        { "Cancel gives 0", "y", [](DesktopWindow& d, SaveAsDialog& w) { ClickNamed(d, w, "cancelButton"); }, false },
        { "the close button gives 0", "z", [](DesktopWindow& d, SaveAsDialog& w) { ClickCloseButton(d, w); }, false },
        { "an empty name is passed on", "", pressReturn, true },
    };
    bool saved = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        // The callback writes to these two by reference. They end with each round, which is why
        // the round waits for the callback before going on.
        int result = kPending;
        juce::String typed;
        SaveAsDialog* window = SaveAsDialog::Launch(nullptr, [&](bool confirmed, const juce::String& name) {
            result = confirmed ? 1 : 0;
            typed = name;
        });
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        EXPECT_EQ(window->getName(), "Save As");
        EXPECT_EQ(window->getContentComponent()->getWidth(), SaveAsPresetComponent::kWidth);
        EXPECT_EQ(window->getContentComponent()->getHeight(), SaveAsPresetComponent::kHeight);
        // Nothing is clicked first, so this also needs the name field to have the keyboard focus
        // on opening. The later comparison with the exact text needs the typing to leave nothing
        // else in the field.
        driver.TypeText(c.typed);
        // One picture is enough, so only the first round saves it, with "Big Hall" already typed.
        if (!saved)
        {
            SavePng(driver.Snapshot(), "window-save-as");
            saved = true;
        }
        c.act(driver, *window);
        // The key or click only starts the closing; the result comes through the message loop. The
        // assertion ends the test here, as the checks below mean nothing without a result.
        ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
        EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
        EXPECT_EQ(result, c.confirmed ? 1 : 0);
        // The name that comes with a cancel is left unchecked: callers are promised a name only
        // when confirmed is true.
        if (c.confirmed)
        {
            EXPECT_EQ(typed, c.typed);
        }
    }
}

TEST(SaveAsWindow, EscapeInTheNameFieldNeverConfirms)
{
    // The callback stores its bool in an int, so false becomes 0, true becomes 1, and -1 still
    // means that no callback came.
    int result = kPending;
    SaveAsDialog* window =
        SaveAsDialog::Launch(nullptr, [&](bool confirmed, const juce::String&) { result = confirmed; });
    DesktopWindow driver(*window, DesktopWindow::Adopt {});
    driver.TypeText("abc");
    driver.PressKey(juce::KeyPress(juce::KeyPress::escapeKey));
    PumpMessages(50);
    // Two outcomes of Escape are accepted: it closes the dialog as a cancel, or the window stays
    // open and Cancel has to end it. A window that vanished without calling back skips this branch
    // with the result still at -1 and fails the check below.
    if (!driver.IsGone() && result == kPending)
    {
        ClickNamed(driver, *window, "cancelButton");
        ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
    }
    EXPECT_EQ(result, 0);
}

// ---------------------------------------------------------------- closing with their opener

TEST(WindowsOpenedFromAComponent, CloseWithItUnseenAndLeaveItAloneOnceClosed)
{
    auto processor = MakePreparedProcessor();
    struct Case
    {
        const char* window;
        // Opens the window from opener; called notes a callback.
        std::function<juce::Component*(juce::Component* opener, bool& called)> open;
    };
    const Case cases[] = {
        { "Save As",
          [](juce::Component* o, bool& called) {
              return SaveAsDialog::Launch(o, [&called](bool, const juce::String&) { called = true; });
          } },
        { "Rename",
          [](juce::Component* o, bool& called) {
              return RenameDialog::Launch(o, "Name", [&called](bool, const juce::String&) { called = true; });
          } },
        { "About",
          [&](juce::Component* o, bool& called) {
              return AboutDialog::Launch(o, *processor, [&called](int) { called = true; });
          } },
        { "Preset Manager",
          [](juce::Component* o, bool& called) {
              return PresetMgrWindow::Launch(o, MakeRecords({ "a", "b" }),
                                             [&called](bool, std::vector<PresetRecord*>&) { called = true; });
          } },
        { "Preferences",
          [&](juce::Component* o, bool& called) {
              // The dialog is not taken from this call but looked up as the component that is
              // modal right after it, so it must be modal by the time the call returns.
              processor->showPreferences(false, o, [&called](bool) { called = true; });
              return ModalWindow<ZtPrefsDialog>();
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        // The opener goes while the window is open: the window goes with it at
        // once, and nothing hears of it (whatever OK would do does not happen).
        auto opener = std::make_unique<juce::Component>();
        // Declared outside both halves because the callbacks hold a reference to it, and a late
        // one could still arrive while messages are pumped.
        bool called = false;
        // A plain pointer could not be tested after the window is deleted; this one turns null by
        // itself.
        juce::Component::SafePointer<juce::Component> window(c.open(opener.get(), called));
        ASSERT_NE(window.getComponent(), nullptr);
        {
            // The driver has its own block so that it is gone before the second half opens another
            // window. The typed text gives the window some input to lose where it takes text.
            DesktopWindow driver(*window, DesktopWindow::Adopt {});
            driver.TypeText("typed");
            opener.reset();
            // No messages are pumped between the reset and this check, so the window must be
            // deleted within the opener's destruction and not by a message sent for later.
            EXPECT_EQ(window.getComponent(), nullptr);
        }
        // A callback posted during the destruction would arrive only now. Without this wait the
        // next check would pass even if one were on its way.
        PumpMessages(50);
        EXPECT_FALSE(called);
        // A leftover modal component would block input to other windows and would be what
        // ModalWindow finds in the next case.
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);

        // Closed by the user first: the opener's later end touches nothing of it.
        opener = std::make_unique<juce::Component>();
        // Cleared again because a failed EXPECT above does not stop the test, and an old true
        // would make the check of the second half pass wrongly.
        called = false;
        window = c.open(opener.get(), called);
        ASSERT_NE(window.getComponent(), nullptr);
        // This time the normal way out is taken, so the callback is expected, in contrast to the
        // first half where the window went with its opener.
        window->exitModalState(0);
        EXPECT_TRUE(PumpUntil([&] { return window == nullptr; }));
        EXPECT_TRUE(called);
        // The window is already deleted here, so any tie the opener still had to it would be
        // followed to freed memory at this point.
        opener.reset();
    }
}

TEST(RenameWindow, TypingReplacesTheSelectedName)
{
    int result = kPending;
    juce::String typed;
    RenameDialog* window = RenameDialog::Launch(nullptr, "Old Name", [&](bool confirmed, const juce::String& name) {
        result = confirmed;
        typed = name;
    });
    DesktopWindow driver(*window, DesktopWindow::Adopt {});
    EXPECT_EQ(window->getName(), "Rename");
    // The whole old name must be selected on opening: the typing below goes over the selection and
    // gives "New". Without the selection the old text would remain next to it.
    EXPECT_EQ(window->getNameContent()->getNameField().getHighlightedText(), "Old Name");
    SavePng(driver.Snapshot(), "window-rename");
    driver.TypeText("New");
    driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(typed, "New");
}

// ---------------------------------------------------------------- About

TEST(AboutWindow, ShowsTheProductAndClosesWithItsResults)
{
    auto processor = MakePreparedProcessor();
    struct Case
    {
        const char* shows;
        std::function<void(DesktopWindow&, AboutDialog&)> act;
        int result;
    };
    const Case cases[] = {
        { "Return closes with 1",
          [](DesktopWindow& d, AboutDialog&) { d.PressKey(juce::KeyPress(juce::KeyPress::returnKey)); }, 1 },
        { "OK closes with 1", [](DesktopWindow& d, AboutDialog& w) { ClickNamed(d, w, "okButton"); }, 1 },
        { "a click on the background closes with 0",
          [](DesktopWindow& d, AboutDialog& w) {
              // The point is in the content's coordinates and is converted because the window also
              // has a title bar. At (10, 260) it lies left of the OK button, which starts at x
              // 137, and below its bottom edge at 232 + 24 = 256, so it hits the background.
              juce::Component& content = *w.getContentComponent();
              d.Click(w.getLocalPoint(&content, juce::Point<float>(10.0f, 260.0f)));
          },
          0 },
        { "the close button closes with 0", [](DesktopWindow& d, AboutDialog& w) { ClickCloseButton(d, w); }, 0 },
        { "Escape closes with 0",
          [](DesktopWindow& d, AboutDialog&) { d.PressKey(juce::KeyPress(juce::KeyPress::escapeKey)); }, 0 },
    };
    bool saved = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        int result = kPending;
        AboutDialog* window = AboutDialog::Launch(nullptr, *processor, [&](int r) { result = r; });
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        auto* content = dynamic_cast<AboutComponent*>(window->getContentComponent());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(window->getName(), "About");
        EXPECT_EQ(content->getWidth(), AboutComponent::kWidth);
        // Only the start is compared, since more text follows. The space after 6.15 matters: a
        // longer number such as 6.151 would not match.
        EXPECT_TRUE(content->getProductText().startsWith("Caldrine 6 v6.15 ")) << content->getProductText();
        EXPECT_TRUE(content->getBuildDateText().startsWith("Build date: "));
        EXPECT_EQ(content->getLogo().getWidth(), 254);
        EXPECT_EQ(content->getLogo().getHeight(), 114);
        if (!saved)
        {
            SavePng(driver.Snapshot(), "window-about");
            saved = true;
        }
        // Every way out must report its own number: Return and OK give 1, while the background,
        // the close button and Escape all give 0.
        c.act(driver, *window);
        ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
    }
}

// ---------------------------------------------------------------- preset manager

TEST(PresetMgrWindowTest, ReorderDeleteRenameAndOK)
{
    // The flag alone could not tell a cancel from a callback that never came, which is what the
    // call count is for. The names are copied inside the callback, while the list it was given is
    // certain to exist.
    bool confirmed = false;
    std::vector<std::string> handedBack;
    int calls = 0;
    PresetMgrWindow* window = PresetMgrWindow::Launch(nullptr, MakeRecords({ "P0", "P1", "P2" }),
                                                      [&](bool ok, std::vector<PresetRecord*>& records) {
                                                          ++calls;
                                                          confirmed = ok;
                                                          handedBack = Names(records);
                                                      });
    DesktopWindow driver(*window, DesktopWindow::Adopt {});
    EXPECT_EQ(window->getName(), "Preset Manager");
    EXPECT_EQ(window->getContentComponent(), &window->getManager());
    EXPECT_EQ(window->getManager().getWidth(), PresetMgrComponent::kWidth);
    EXPECT_EQ(window->getManager().getHeight(), PresetMgrComponent::kHeight);
    PresetListEditor& list = window->getManager().getListEditor();

    // "Move Up" twice on row 2 takes that record to the top; the selection follows.
    driver.Click(RowCentre(*window, 2));
    // The buttons act on the selected row, so the test stops here if the click selected another
    // one.
    ASSERT_EQ(list.getSelectedRow(), 2);
    // The order goes from P0 P1 P2 to P0 P2 P1 and then to P2 P0 P1. The second click moves P2
    // again only because the selection went along with it from row 2 to row 1.
    ClickNamed(driver, *window, "upButton");
    ClickNamed(driver, *window, "upButton");
    EXPECT_EQ(Names(list.getRecords()), std::vector<std::string>({ "P2", "P0", "P1" }));
    EXPECT_EQ(list.getSelectedRow(), 0);
    ClickNamed(driver, *window, "upButton");  // the first row goes no higher
    EXPECT_EQ(Names(list.getRecords()), std::vector<std::string>({ "P2", "P0", "P1" }));
    // P2 is still selected in row 0 and changes places with P0, so the selection has to end on row
    // 1.
    ClickNamed(driver, *window, "downButton");
    EXPECT_EQ(Names(list.getRecords()), std::vector<std::string>({ "P0", "P2", "P1" }));
    EXPECT_EQ(list.getSelectedRow(), 1);
    SavePng(driver.Snapshot(), "window-preset-manager");

    // Deleting the last of three selects the new last row.
    driver.Click(RowCentre(*window, 2));
    // Row 2 holds P1 at this point. With two rows left, index 2 no longer exists and the selection
    // falls back to 1.
    ClickNamed(driver, *window, "deleteButton");
    EXPECT_EQ(Names(list.getRecords()), std::vector<std::string>({ "P0", "P2" }));
    EXPECT_EQ(list.getSelectedRow(), 1);
    // The Delete key deletes too; deleting the first keeps row 0 selected.
    driver.Click(RowCentre(*window, 0));
    // Row 0 is P0, so P2 moves up into its place and becomes the selected row without another
    // click.
    driver.PressKey(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(Names(list.getRecords()), std::vector<std::string>({ "P2" }));
    EXPECT_EQ(list.getSelectedRow(), 0);

    // A double click renames, through the Rename window.
    driver.DoubleClick(RowCentre(*window, 0));
    // The condition below assigns this on every try, so when the wait succeeds it already points
    // to the open Rename window. The wait allows for the window opening through the message loop.
    RenameDialog* rename = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (rename = ModalWindow<RenameDialog>()) != nullptr; }));
    {
        DesktopWindow renameDriver(*rename, DesktopWindow::Adopt {});
        renameDriver.TypeText("Renamed");
        renameDriver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
        // The manager's list is read only once the Rename window is gone, so its result has been
        // applied by then.
        EXPECT_TRUE(PumpUntil([&] { return renameDriver.IsGone(); }));
    }
    EXPECT_EQ(Names(list.getRecords()), std::vector<std::string>({ "Renamed" }));

    // The Rename window held the keyboard focus, so the manager is brought back to the front of
    // input before its button is clicked.
    ASSERT_TRUE(driver.Focus());
    ClickNamed(driver, *window, "okButton");
    ASSERT_TRUE(PumpUntil([&] { return calls == 1; }));
    EXPECT_TRUE(confirmed);
    // Of the three records, P1 and P0 were deleted and P2 was renamed, so one comparison covers
    // all the edits at once.
    EXPECT_EQ(handedBack, std::vector<std::string>({ "Renamed" }));
    EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
}

TEST(PresetMgrWindowTest, CancelTheCloseButtonAndEscapeHandBackNothing)
{
    using Act = std::function<void(DesktopWindow&, PresetMgrWindow&)>;
    const std::pair<const char*, Act> cases[] = {
        { "Cancel", [](DesktopWindow& d, PresetMgrWindow& w) { ClickNamed(d, w, "cancelButton"); } },
        { "the close button", [](DesktopWindow& d, PresetMgrWindow& w) { ClickCloseButton(d, w); } },
    };
    for (const auto& [shows, act] : cases)
    {
        SCOPED_TRACE(shows);
        // Fresh for each round, so a result from the previous way of closing cannot satisfy the
        // wait below.
        int result = kPending;
        PresetMgrWindow* window = PresetMgrWindow::Launch(
            nullptr, MakeRecords({ "A", "B" }), [&](bool ok, std::vector<PresetRecord*>&) { result = ok ? 1 : 0; });
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        act(driver, *window);
        ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
        EXPECT_EQ(result, 0);
    }
}

// Adds nothing to the preset file fixture; it gives the tests of the bank's edit window a suite
// name of their own.
class PresetMgrEditTest : public PresetFileTest
{
};

TEST_F(PresetMgrEditTest, OKSavesTheEditedListAndCancelLeavesTheFile)
{
    PresetInstance in;
    for (const char* name : { "keep", "drop" })
        ASSERT_TRUE(in.mgr->SaveAsUserPreset(name));
    // The full text is kept, not just the names, so that the check after Cancel notices any
    // rewriting that changes the file.
    const juce::String before = UserPresets().loadFileAsString();

    // Deletes the second row in the bank's window and leaves with button; the
    // result the bank's callback hears.
    auto deleteSecondAndLeave = [&](const char* button) {
        int done = kPending;
        in.bank->EditUserPresets(in.editor.get(), [&](bool ok) { done = ok; });
        auto* window = ModalWindow<PresetMgrWindow>();
        // An ASSERT cannot be used here because it returns nothing and this lambda returns an int.
        // Instead the early return hands back -1, which fails the caller's check for 0 or 1 as
        // well.
        EXPECT_NE(window, nullptr);
        if (window == nullptr)
            return done;
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        // Rows count from 0, so with "keep" and "drop" in the list this selects "drop".
        driver.Click(RowCentre(*window, 1));
        ClickNamed(driver, *window, "deleteButton");
        ClickNamed(driver, *window, button);
        EXPECT_TRUE(PumpUntil([&] { return done != kPending; }));
        return done;
    };

    // Cancel: file, list and index as they were.
    EXPECT_EQ(deleteSecondAndLeave("cancelButton"), 0);
    // The deletion was really made in the window, so this shows that edits stay in the window
    // until OK and do not reach the bank's own list.
    EXPECT_EQ(UserNames(*in.bank), std::vector<std::string>({ "keep", "drop" }));
    EXPECT_EQ(UserPresets().loadFileAsString(), before);

    // OK: the edited list replaces the user presets in the bank and the file.
    const int done = deleteSecondAndLeave("okButton");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(UserNames(*in.bank), std::vector<std::string>({ "keep" }));
    EXPECT_EQ(NamesInFile(UserPresets()), std::vector<std::string>({ "keep" }));
    // With "keep" now the last preset at 69, "drop" had been at 70, and an index left there would
    // point past the end.
    EXPECT_LE(in.bank->GetCurIndex(), 69);  // lowered to the last preset that is left
}

TEST_F(PresetMgrEditTest, ClosingTheEditorClosesTheWindowAndLosesNothingOnDisk)
{
    // Held by pointer so that the whole instance, editor included, can be destroyed in the middle
    // of the test.
    auto in = std::make_unique<PresetInstance>();
    ASSERT_TRUE(in->mgr->SaveAsUserPreset("only"));
    bool called = false;
    in->bank->EditUserPresets(in->editor.get(), [&](bool) { called = true; });
    juce::Component::SafePointer<PresetMgrWindow> window(ModalWindow<PresetMgrWindow>());
    ASSERT_NE(window.getComponent(), nullptr);
    in.reset();  // the host closes the editor
    // Checked before any messages are pumped: the window must go during the destruction itself,
    // because its callback belongs to a bank that no longer exists afterwards.
    EXPECT_EQ(window.getComponent(), nullptr);
    PumpMessages(50);
    EXPECT_FALSE(called);
    // Read after everything is destroyed, so it also covers writes that the shutdown itself might
    // make.
    EXPECT_EQ(NamesInFile(UserPresets()), std::vector<std::string>({ "only" }));
}

class SaveAsCommandTest : public PresetFileTest
{
};

TEST_F(SaveAsCommandTest, ASavedNameLandsInTheFileAndAFailedSaveIsShownToTheUser)
{
    PresetInstance in;
    int saved = kPending;
    // Returns nothing, which the assertions inside need. A failing one leaves only this lambda;
    // the flag is then still -1, so the caller's check of it fails too.
    auto saveAs = [&](const char* name) {
        // Reset for every run, or the second save would take the first one's result as its own and
        // not wait.
        saved = kPending;
        RunSaveAsUserPreset(*in.mgr, *in.editor, [&](bool ok) { saved = ok; });
        auto* window = ModalWindow<SaveAsDialog>();
        ASSERT_NE(window, nullptr);
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        driver.TypeText(name);
        driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
        // The flag reports whether the save worked, not whether the dialog was confirmed: Return
        // confirms both times, but the second run is expected to give 0.
        ASSERT_TRUE(PumpUntil([&] { return saved != kPending; }));
    };
    saveAs("First");
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(NamesInFile(UserPresets()), std::vector<std::string>({ "First" }));
    const juce::String before = UserPresets().loadFileAsString();

    const juce::File folder = UserPresets().getParentDirectory();
    // The folder is locked and not the file, because creating or replacing a file needs write
    // permission on its directory. Mode 0555 leaves reading possible, so the file can still be
    // compared later.
    chmod(folder.getFullPathName().toRawUTF8(), 0555);
    if (geteuid() == 0)  // root writes anywhere: a folder where the new file goes
        in.mgr->GetUserPresetStore().GetTempFile().createDirectory();
    saveAs("Second");
    EXPECT_EQ(saved, 0);
    // Looked up as soon as the failure has been reported, with no further wait, so the message
    // must already be open when the callback has run.
    auto* alert = ModalWindow<juce::AlertWindow>();
    ASSERT_NE(alert, nullptr) << "the user is not told";
    {
        DesktopWindow driver(*alert, DesktopWindow::Adopt {});
        SavePng(driver.Snapshot(), "window-presets-not-saved");
        driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
    }
    // Write permission returns before the test ends, since removing or creating anything in this
    // folder later needs it.
    chmod(folder.getFullPathName().toRawUTF8(), 0755);
    // A failed save must leave the earlier presets as they were: "First" is still there and the
    // file is neither emptied nor half written.
    EXPECT_EQ(UserPresets().loadFileAsString(), before);
}

// ---------------------------------------------------------------- preferences

namespace
{
// The keys that OK writes. One test wants all of them present after OK, another wants none of them
// after any other way out.
const char* const kPrefKeys[] = { "InterfaceScale", "KnobDragMode", "MeterUpdateMsec", "LogLevel", "LockMix" };

}  // namespace

// Runs the dialog against the preferences file of a real processor. The settings are cleared
// before and after each test, so no test depends on what another one or an earlier run left
// behind.
class PrefsDialogTest : public ::testing::Test
{
protected:
    // The member initialiser runs before the body, so the processor exists by the time prefs()
    // dereferences it.
    PrefsDialogTest() : processor(MakePreparedProcessor()) { prefs().clear(); }
    // Saving the cleared settings removes the test's values from the disk as well. This needs a
    // live processor, so a test that destroys it must put a new one in place before it ends.
    ~PrefsDialogTest() override
    {
        prefs().clear();
        prefs().saveIfNeeded();
    }
    juce::PropertiesFile& prefs() { return *processor->getPrefsFile(); }

    // The callback keeps a reference to result, so the caller's variable must live until the
    // dialog has closed. The dialog is found as the current modal component, and null comes back
    // if none of that class is open, hence the check after each call.
    ZtPrefsDialog* Open(bool showLogging, int& result)
    {
        processor->showPreferences(showLogging, nullptr, [&result](bool ok) { result = ok ? 1 : 0; });
        return ModalWindow<ZtPrefsDialog>();
    }

    std::unique_ptr<Cd6Processor> processor;
};

TEST_F(PrefsDialogTest, ItOffersThreeChoicesAndTheLockOrWithLoggingFour)
{
    int heights[2] = { 0, 0 };
    for (bool logging : { false, true })
    {
        int result = kPending;
        ZtPrefsDialog* window = Open(logging, result);
        ASSERT_NE(window, nullptr);
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        EXPECT_EQ(window->getName(), "Preferences");
        auto* panel = FindOfClass<juce::PropertyPanel>(*window);
        ASSERT_NE(panel, nullptr);
        int choices = 0, switches = 0;
        // A std::function because the lambda calls itself, which it can only do through a named
        // variable captured by reference. Each comparison adds 0 or 1 to its count.
        std::function<void(juce::Component&)> count = [&](juce::Component& c) {
            choices += dynamic_cast<juce::ChoicePropertyComponent*>(&c) != nullptr;
            switches += dynamic_cast<juce::BooleanPropertyComponent*>(&c) != nullptr;
            for (juce::Component* child : c.getChildren())
                count(*child);
        };
        count(*panel);
        EXPECT_EQ(choices, logging ? 4 : 3);
        EXPECT_EQ(switches, 1);
        juce::Component& content = *window->getContentComponent();
        EXPECT_EQ(content.getWidth(), ZtPrefsComponent::kWidth);
        // The height follows the rows that are shown: the panel's own total plus a fixed 48
        // pixels, with or without the logging row.
        EXPECT_EQ(content.getHeight(), panel->getTotalContentHeight() + 48);
        heights[logging ? 1 : 0] = content.getHeight();
        if (logging)
            SavePng(driver.Snapshot(), "window-preferences");
        // The dialog is closed in each round because its callback refers to this round's result,
        // and the next round looks for the dialog that is modal then.
        ClickNamed(driver, *window, "cancelButton");
        ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
    }
    EXPECT_GT(heights[1], heights[0]);
}

TEST_F(PrefsDialogTest, EveryLabelEndsClearOfItsControl)
{
    // The longest label, "Lock wet/dry mix and gain", ran up against its switch:
    // every label's text, measured in the font it is drawn with, ends well before
    // its control, and no pixel of it lies in the gap.
    constexpr int kMinGap = 16;  // pixels between the end of a label's text and its control
    // Opened with logging shown, so that all five labels are covered: four choices and the switch.
    int result = kPending;
    ZtPrefsDialog* window = Open(true, result);
    ASSERT_NE(window, nullptr);
    DesktopWindow driver(*window, DesktopWindow::Adopt {});
    // Taken from the window as a whole, which is why the gaps are converted to the window's
    // coordinates before their pixels are read.
    const juce::Image shot = driver.Snapshot();
    std::vector<juce::PropertyComponent*> rows;
    std::function<void(juce::Component&)> collect = [&](juce::Component& c) {
        if (auto* row = dynamic_cast<juce::PropertyComponent*>(&c))
            rows.push_back(row);
        for (juce::Component* child : c.getChildren())
            collect(*child);
    };
    collect(*window);
    // A wrong number of rows would make the loop check too little and still pass, or check none at
    // all.
    ASSERT_EQ(rows.size(), 5u);
    int controlX = -1;
    for (juce::PropertyComponent* row : rows)
    {
        SCOPED_TRACE(row->getName());
        ASSERT_GT(row->getNumChildComponents(), 0);
        // These bounds are relative to the row. The text's width and the control's left edge are
        // therefore measured from the same origin.
        const juce::Rectangle<int> control = row->getChildComponent(0)->getBounds();
        // One column for every row.
        if (controlX < 0)
            controlX = control.getX();
        EXPECT_EQ(control.getX(), controlX);
        // JUCE draws labels 10 pixels in, at 0.65 of the row height (at most 24).
        const juce::Font font(static_cast<float>(juce::jmin(row->getHeight(), 24)) * 0.65f);
        // For example, a label 150 pixels wide needs its control at x 176 or further right: 10 for
        // the indent, 150 for the text and 16 for the gap.
        EXPECT_LE(10.0f + font.getStringWidthFloat(row->getName()) + kMinGap, static_cast<float>(control.getX()));
        // The gap, in the window's pixels: the row's background only (the labels are light).
        const juce::Rectangle<int> gap =
            window->getLocalArea(row, juce::Rectangle<int>(control.getX() - kMinGap, 0, kMinGap, row->getHeight()));
        // The measured width alone would miss a label drawn in another font or place, so the drawn
        // pixels are counted too. Using window coordinates as image positions needs a snapshot
        // with one pixel per unit.
        int light = 0;
        for (int y = gap.getY(); y < gap.getBottom(); ++y)
            for (int x = gap.getX(); x < gap.getRight(); ++x)
                light += shot.getPixelAt(x, y).getBrightness() > 0.6f;
        EXPECT_EQ(light, 0) << "label pixels in the gap " << gap.toString();
    }
    // The controls keep room for their longest choice.
    EXPECT_GE(ZtPrefsComponent::kWidth - controlX, 160);
    ClickNamed(driver, *window, "cancelButton");
    ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
}

TEST_F(PrefsDialogTest, OKWritesTheFiveKeysWithTheirClampedValues)
{
    // Both values are out of range on purpose, one too low and one too high. Nothing is changed in
    // the dialog, so what OK writes shows the clamping: 5 becomes 20 and 7 becomes 3.
    prefs().setValue("MeterUpdateMsec", 5);
    prefs().setValue("KnobDragMode", 7);
    int result = kPending;
    ZtPrefsDialog* window = Open(false, result);
    ASSERT_NE(window, nullptr);
    DesktopWindow driver(*window, DesktopWindow::Adopt {});
    ClickNamed(driver, *window, "okButton");
    ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
    EXPECT_EQ(result, 1);
    // Presence is checked separately because a missing key reads as 0 or false. The value checks
    // for LogLevel and LockMix below would pass even if they had never been written.
    for (const char* key : kPrefKeys)
        EXPECT_TRUE(prefs().containsKey(key)) << key;
    EXPECT_EQ(prefs().getIntValue("InterfaceScale"), 100);
    EXPECT_EQ(prefs().getIntValue("KnobDragMode"), 3);
    EXPECT_EQ(prefs().getIntValue("MeterUpdateMsec"), 20);
    EXPECT_EQ(prefs().getIntValue("LogLevel"), 0);  // written though not shown
    EXPECT_FALSE(prefs().getBoolValue("LockMix"));
}

TEST_F(PrefsDialogTest, ChoicesMadeInTheDialogAreWhatOKWrites)
{
    int result = kPending;
    ZtPrefsDialog* window = Open(false, result);
    ASSERT_NE(window, nullptr);
    DesktopWindow driver(*window, DesktopWindow::Adopt {});
    // The scale choice's list: picking from its pop-up menu is JUCE's own; the
    // selection is made on the box, the switch and OK are clicked.
    auto* scale = FindOfClass<juce::ComboBox>(*window);
    ASSERT_NE(scale, nullptr);
    scale->setSelectedItemIndex(1);  // 125%
    // The toggle is searched for inside the switch's row and not in the whole window, so no other
    // toggle button can be found in its place.
    auto* lock = FindOfClass<juce::BooleanPropertyComponent>(*window);
    ASSERT_NE(lock, nullptr);
    auto* toggle = FindOfClass<juce::ToggleButton>(*lock);
    ASSERT_NE(toggle, nullptr);
    driver.Click(CentreOf(*window, *toggle));
    EXPECT_TRUE(toggle->getToggleState());
    ClickNamed(driver, *window, "okButton");
    ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
    EXPECT_EQ(prefs().getIntValue("InterfaceScale"), 125);
    // Asked of the processor instead of read by key, so this checks the setting as the rest of the
    // plug-in sees it.
    EXPECT_TRUE(processor->getLockMixSetting());
}

TEST_F(PrefsDialogTest, EveryOtherExitWritesNothing)
{
    using Act = std::function<void(DesktopWindow&, ZtPrefsDialog&)>;
    const std::pair<const char*, Act> cases[] = {
        { "Cancel", [](DesktopWindow& d, ZtPrefsDialog& w) { ClickNamed(d, w, "cancelButton"); } },
        { "the close button", [](DesktopWindow& d, ZtPrefsDialog& w) { ClickCloseButton(d, w); } },
        { "Escape", [](DesktopWindow& d, ZtPrefsDialog&) { d.PressKey(juce::KeyPress(juce::KeyPress::escapeKey)); } },
    };
    for (const auto& [shows, act] : cases)
    {
        SCOPED_TRACE(shows);
        int result = kPending;
        ZtPrefsDialog* window = Open(true, result);
        ASSERT_NE(window, nullptr);
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        // A choice is changed first, so that each exit has something to throw away and a dialog
        // left untouched cannot pass by chance.
        FindOfClass<juce::ComboBox>(*window)->setSelectedItemIndex(2);
        act(driver, *window);
        ASSERT_TRUE(PumpUntil([&] { return result != kPending; }));
        EXPECT_EQ(result, 0);
        // The fixture cleared the file and nothing here sets a key, so any key found was written
        // by the dialog. The settings are not cleared between rounds, so a key written in one
        // round shows in the later ones too.
        for (const char* key : kPrefKeys)
            EXPECT_FALSE(prefs().containsKey(key)) << key;
    }
}

TEST_F(PrefsDialogTest, AProcessorGoneBeforeOKIsNotWrittenTo)
{
    int result = kPending;
    ZtPrefsDialog* window = Open(false, result);
    ASSERT_NE(window, nullptr);
    DesktopWindow driver(*window, DesktopWindow::Adopt {});
    // The dialog was opened without an opener component, so none takes it down here and its OK
    // button can still be clicked. Until a new processor is made, prefs() must not be used.
    processor.reset();  // the host removes the plug-in while the dialog is open
    ClickNamed(driver, *window, "okButton");
    // Gives a callback that was wrongly posted time to arrive, as the check below expects the
    // result to remain untouched.
    PumpMessages(50);
    EXPECT_EQ(result, kPending);  // no callback into what is gone
    // The fixture's destructor clears the preferences through the processor and would otherwise
    // dereference null.
    processor = MakePreparedProcessor();
}
