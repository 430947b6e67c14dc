// The windows the editor opens from its menu bar (Save As, the user preset
// manager and its Rename, Preferences, About) when the host closes the editor:
// each is opened with clicks through the menus, something is typed or changed in
// it, then the editor is deleted as the host's close does. Nothing of ours may
// stay on the screen, nothing the window's OK would do may happen, and another
// instance's windows stay as they are.
#include "AboutDialog.h"
#include "EditorRig.h"
#include "MenuChoice.h"
#include "PresetMgrWindow.h"
#include "RenameDialog.h"
#include "SaveAsDialog.h"
#include "ZtPrefsDialog.h"
#include "presets/PresetRig.h"
#include "windows/WindowDriving.h"

namespace
{
// The user presets the file holds.
std::vector<std::string> UserPresetsOnDisk() { return NamesInFile(getUserPresetFile(Cd6PlugDescriptor.name)); }

// What JUCE's VST3 layer does when the host closes the view.
void CloseEditor(EditorInstance& rig)
{
    rig.window.reset();
    rig.processor->editorBeingDeleted(rig.editor.get());
    rig.editor.reset();
}

// Top-level windows still on the desktop, by name.
std::vector<std::string> DesktopWindows()
{
    std::vector<std::string> names;
    for (juce::Component* c : menu_choice::DesktopComponents())
        names.push_back(c->getName().toStdString() + (c->isShowing() ? "" : " (hidden)"));
    return names;
}

void ChoosePresetMenuItem(EditorInstance& rig, int id)
{
    ZtPluginMenuBar& bar = rig.editor->getMenuBar();
    menu_choice::Choose(*rig.window, bar, ZtPluginMenuBar::kPresetRow, bar.createPresetMenu(), id);
}

void ChooseToolsMenuItem(EditorInstance& rig, int id)
{
    ZtPluginMenuBar& bar = rig.editor->getMenuBar();
    menu_choice::Choose(*rig.window, bar, ZtPluginMenuBar::kToolsRow, bar.createToolsMenu(), id);
}

// Opens Save As through the preset menu and types name into it.
juce::Component* OpenSaveAs(EditorInstance& rig, const char* name)
{
    ChoosePresetMenuItem(rig, ZtPluginMenuBar::kSaveAsId);
    SaveAsDialog* window = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (window = ModalWindow<SaveAsDialog>()) != nullptr; }));
    if (window != nullptr)
        DesktopWindow(*window, DesktopWindow::Adopt {}).TypeText(name);
    return window;
}

// Opens the user preset manager through the preset menu, selects the first row
// and clicks button.
PresetMgrWindow* OpenManagerAndPress(EditorInstance& rig, const char* button)
{
    ChoosePresetMenuItem(rig, ZtPluginMenuBar::kUserPresetManagerId);
    PresetMgrWindow* window = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (window = ModalWindow<PresetMgrWindow>()) != nullptr; }));
    if (window != nullptr)
    {
        DesktopWindow driver(*window, DesktopWindow::Adopt {});
        driver.Click(RowCentre(*window, 0));
        ClickNamed(driver, *window, button);
    }
    return window;
}
}  // namespace

class EditorWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override { menu_choice::ParkPointer(); }
    void TearDown() override { CloseLeftovers(); }

    // A window that failed to close would block every click of the cases after
    // it: each case starts on a clear desktop.
    static void CloseLeftovers()
    {
        while (juce::Component* modal = juce::Component::getCurrentlyModalComponent())
            delete modal;
    }
};

TEST_F(EditorWindowsTest, EveryWindowOpenedFromTheMenuBarClosesWithTheEditorAsItsCancelWould)
{
    struct Case
    {
        const char* window;
        // Opens the window through the menus and starts an edit in it; returns
        // the windows it opened.
        std::function<std::vector<juce::Component*>(EditorInstance&)> open;
    };
    const Case cases[] = {
        { "Save As, a name typed", [](EditorInstance& rig) { return std::vector { OpenSaveAs(rig, "Unsaved") }; } },
        { "the user preset manager, a row deleted",
          [](EditorInstance& rig) {
              PresetMgrWindow* window = OpenManagerAndPress(rig, "deleteButton");
              if (window == nullptr)
                  return std::vector<juce::Component*> {};
              EXPECT_EQ(window->getManager().getListEditor().getRecords().size(), 1u);
              return std::vector<juce::Component*> { window };
          } },
        { "Rename from the preset manager, a name typed",
          [](EditorInstance& rig) {
              PresetMgrWindow* window = OpenManagerAndPress(rig, "renameButton");
              if (window == nullptr)
                  return std::vector<juce::Component*> {};
              RenameDialog* rename = nullptr;
              EXPECT_TRUE(PumpUntil([&] { return (rename = ModalWindow<RenameDialog>()) != nullptr; }));
              if (rename == nullptr)
                  return std::vector<juce::Component*> { window };
              DesktopWindow(*rename, DesktopWindow::Adopt {}).TypeText("Renamed");
              return std::vector<juce::Component*> { window, rename };
          } },
        { "Preferences, a choice changed",
          [](EditorInstance& rig) {
              ChooseToolsMenuItem(rig, ZtPluginMenuBar::kPreferencesId);
              ZtPrefsDialog* window = nullptr;
              EXPECT_TRUE(PumpUntil([&] { return (window = ModalWindow<ZtPrefsDialog>()) != nullptr; }));
              if (window == nullptr)
                  return std::vector<juce::Component*> {};
              FindOfClass<juce::ComboBox>(*window)->setSelectedItemIndex(2);
              return std::vector<juce::Component*> { window };
          } },
        { "About",
          [](EditorInstance& rig) {
              ChooseToolsMenuItem(rig, ZtPluginMenuBar::kAboutId);
              juce::Component* window = nullptr;
              EXPECT_TRUE(PumpUntil([&] { return (window = ModalWindow<AboutDialog>()) != nullptr; }));
              return std::vector<juce::Component*> { window };
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        EditorInstance rig;
        for (const char* name : { "First", "Second" })
            ASSERT_TRUE(rig.editor->getPresetManager().SaveAsUserPreset(name));
        const juce::String presetsBefore = getUserPresetFile(Cd6PlugDescriptor.name).loadFileAsString();
        const std::vector<juce::Component*> opened = c.open(rig);
        ASSERT_FALSE(opened.empty());
        std::vector<juce::Component::SafePointer<juce::Component>> windows;
        for (juce::Component* w : opened)
        {
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isShowing());
            windows.emplace_back(w);
        }

        CloseEditor(rig);
        for (const auto& w : windows)
            EXPECT_EQ(w.getComponent(), nullptr) << "a window outlived the editor";
        EXPECT_TRUE(PumpUntil([] { return juce::Desktop::getInstance().getNumComponents() == 0; }))
            << ::testing::PrintToString(DesktopWindows());
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
        // As after Cancel: no preset saved, renamed or deleted, no preference written.
        EXPECT_EQ(getUserPresetFile(Cd6PlugDescriptor.name).loadFileAsString(), presetsBefore);
        EXPECT_FALSE(rig.processor->getPrefsFile()->containsKey("MeterUpdateMsec"));
        CloseLeftovers();
    }
}

TEST_F(EditorWindowsTest, ClosingOneEditorLeavesTheWindowsOfAnotherOpen)
{
    auto first = std::make_unique<EditorInstance>();
    EditorInstance second;
    ASSERT_TRUE(second.window->Focus());
    juce::Component::SafePointer<juce::Component> keeps(OpenSaveAs(second, "Kept"));
    ASSERT_NE(keeps.getComponent(), nullptr);
    // A window of the first editor's own. While the second's is modal, clicks on
    // the first editor are blocked: its menu command is run directly.
    first->editor->getMenuBar().toolsMenuCallback(ZtPluginMenuBar::kAboutId);
    juce::Component::SafePointer<juce::Component> goes(ModalWindow<AboutDialog>());
    ASSERT_NE(goes.getComponent(), nullptr);

    CloseEditor(*first);
    EXPECT_EQ(goes.getComponent(), nullptr);
    first.reset();
    ASSERT_NE(keeps.getComponent(), nullptr) << "the other editor's window closed";
    EXPECT_TRUE(keeps->isShowing());
    // Its OK still does what it says.
    auto* saveAs = dynamic_cast<SaveAsDialog*>(keeps.getComponent());
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->getNameContent()->getPresetName(), "Kept");
    {
        DesktopWindow driver(*saveAs, DesktopWindow::Adopt {});
        ClickNamed(driver, *saveAs, "OK");
        EXPECT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
    }
    EXPECT_EQ(UserPresetsOnDisk(), std::vector<std::string>({ "Kept" }));
    EXPECT_TRUE(PumpUntil([&] { return second.editor->getMenuBar().getNameLabel().getText() == "Kept"; }));
}
