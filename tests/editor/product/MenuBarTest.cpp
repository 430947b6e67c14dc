// The menu bar on a real editor: the preset menu's ids, texts, ticks and enabled
// flags (walked without showing it), A/B and undo, bypass in step with the host's
// switch, the asynchronous menus putting their buttons back, the name label.
#include "EditorRig.h"

#include "LogCapture.h"
#include "MenuChoice.h"
#include "PresetRecord.h"
#include "SaveAsDialog.h"
#include "widgets/WidgetRig.h"
#include "windows/WindowDriving.h"

namespace
{
struct Item
{
    int id;
    juce::String text;
    bool enabled;
    bool ticked;
};

// Lists one level of the menu, in row order. A sub-menu counts as one row and its own items are
// left out; they are reached by passing the result of SubMenu back in. JUCE's iterator also yields
// separators, so the sizes checked below leave no room for one.
std::vector<Item> Items(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& i = it.getItem();
        items.push_back({ i.itemID, i.text, i.isEnabled, i.isTicked });
    }
    return items;
}

// Returns a copy of the sub-menu, independent of the menu it was found in. When no row has that
// text, or the row has no sub-menu, the test is marked failed and an empty menu comes back, so the
// caller goes on with zero items.
juce::PopupMenu SubMenu(const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == name && it.getItem().subMenu != nullptr)
            return *it.getItem().subMenu;
    ADD_FAILURE() << "no sub-menu " << name;
    return {};
}

// Gives the id of the ticked item, 0 when none is ticked. With ids 3 and 5 both ticked, the first
// sets 3 and the second turns it into -1, which later ticks leave at -1; so comparing with one id
// also proves that no other item of this level is ticked.
int TickedId(const juce::PopupMenu& menu)
{
    int ticked = 0;
    for (const Item& i : Items(menu))
        if (i.ticked)
            ticked = ticked == 0 ? i.id : -1;  // -1: more than one
    return ticked;
}

// A missing id returns false but also fails the test, so a check that expects a disabled item
// cannot pass because the item is not there. Sub-menu items are not searched.
bool Enabled(const juce::PopupMenu& menu, int id)
{
    for (const Item& i : Items(menu))
        if (i.id == id)
            return i.enabled;
    ADD_FAILURE() << "no item " << id;
    return false;
}

// The table holds whole pixels, so an odd size rounds down: a row 15 wide is clicked 7 pixels from
// its left edge. The result goes to the window as it stands, with no offset of the menu bar added.
juce::Point<float> RowCentre(int row)
{
    const ZtPluginMenuBar::LayoutRow& r = ZtPluginMenuBar::MenuBarLayoutTable[row];
    return { static_cast<float>(r.x + r.width / 2), static_cast<float>(r.y + r.height / 2) };
}
}  // namespace

TEST(MenuBar, PresetMenuListsPresetsByIdWithTicksAndTheFiveCommands)
{
    EditorInstance rig(false);
    ZtPluginMenuBar& bar = rig.editor->getMenuBar();
    ZtPresetMgr& bank = rig.editor->getPresetBank();
    const int numFactory = Cd6PlugDescriptor.numFactoryPresets;
    // The numbers written out below, 69 items and the second user preset at id 71, hold for
    // exactly this many factory presets, so a different count stops the test here.
    ASSERT_EQ(numFactory, 69);

    juce::PopupMenu menu = bar.createPresetMenu();
    const std::vector<Item> top = Items(menu);
    ASSERT_EQ(top.size(), 7u);
    EXPECT_EQ(top[0].text, "Factory");
    EXPECT_EQ(top[1].text, "User");
    const std::pair<int, const char*> commands[] = { { 1000, "Save As..." },
                                                     { 1001, "Save" },
                                                     { 1002, "Import..." },
                                                     { 1003, "Export..." },
                                                     { 1004, "User Preset Manager" } };
    for (int c = 0; c < 5; ++c)
    {
        EXPECT_EQ(top[static_cast<size_t>(c + 2)].id, commands[c].first);
        EXPECT_EQ(top[static_cast<size_t>(c + 2)].text, commands[c].second);
        EXPECT_FALSE(top[static_cast<size_t>(c + 2)].ticked);
    }
    const std::vector<Item> factory = Items(SubMenu(menu, "Factory"));
    ASSERT_EQ(factory.size(), 69u);
    for (int i = 0; i < numFactory; ++i)
    {
        // Ids start at 1 because JUCE reports 0 for a menu closed without a choice: the preset at
        // index 0 has id 1, the one at index 68 has id 69.
        EXPECT_EQ(factory[static_cast<size_t>(i)].id, i + 1);
        EXPECT_EQ(factory[static_cast<size_t>(i)].text, juce::String(Cd6PlugDescriptor.factoryPresets[i].name));
    }

    // One step of a sequence and what the menu shows after it. The steps run in table order on the
    // same editor, each on the result of the one before, so they cannot be reordered or run alone.
    // For the two ticked fields 0 means that nothing is ticked in that sub-menu.
    struct State
    {
        const char* what;
        std::function<void()> step;
        int tickedFactory, tickedUser;
        bool save, manager;
        int userItems;
    };
    const State states[] = {
        { "a new editor", [] {}, bank.GetCurIndex() + 1, 0, false, false, 0 },
        { "factory preset 5 chosen", [&] { bar.presetMenuCallback(5); }, 5, 0, false, false, 0 },
        { "saved as a user preset", [&] { rig.editor->getPresetManager().SaveAsUserPreset("Mine"); }, 0, numFactory + 1,
          false, true, 1 },
        { "a value changed: the name shows *",
          [&] {
              rig.processor->setParamPlainValueNotifyingHost(9, 7.0f);
              rig.editor->timerCallback();
          },
          0, 0, true, true, 1 },
        { "a second user preset, chosen by id",
          [&] {
              // Saving makes "Mine 2" current at id 71; choosing id 70 then goes back to "Mine",
              // so the expected tick differs from the one the save alone would leave.
              rig.editor->getPresetManager().SaveAsUserPreset("Mine 2");
              bar.presetMenuCallback(numFactory + 1);
          },
          0, numFactory + 1, false, true, 2 },
    };
    for (const State& s : states)
    {
        SCOPED_TRACE(s.what);
        s.step();
        bank.UpdateCurName();
        // Ticks and enabled flags are fixed when the menu is built, so the menu from before the
        // step would still show the old state.
        menu = bar.createPresetMenu();
        EXPECT_EQ(TickedId(SubMenu(menu, "Factory")), s.tickedFactory);
        EXPECT_EQ(TickedId(SubMenu(menu, "User")), s.tickedUser);
        EXPECT_EQ(Items(SubMenu(menu, "User")).size(), static_cast<size_t>(s.userItems));
        EXPECT_EQ(Enabled(menu, 1001), s.save);
        EXPECT_EQ(Enabled(menu, 1004), s.manager);
        EXPECT_TRUE(Enabled(menu, 1000));
    }
    // The user items follow the factory ones: the second one is id 71, index 70.
    bar.presetMenuCallback(numFactory + 2);
    EXPECT_EQ(bank.GetCurIndex(), numFactory + 1);
    EXPECT_STREQ(rig.editor->getPresetManager().GetCurSetName(), "Mine 2");

    // Dismissed: nothing changes.
    LogCapture log(3);
    bar.presetMenuCallback(0);
    EXPECT_TRUE(log.Contains("presetMenuCallback 0"));
    EXPECT_EQ(bank.GetCurIndex(), numFactory + 1);
}

TEST(MenuBar, PresetsBeyondTheIdRangeAreLeftOutAndLoggedWhileTheCommandsKeepTheirIds)
{
    EditorInstance rig(false);
    ZtPresetMgr& bank = rig.editor->getPresetBank();
    const int numFactory = bank.GetNumFactoryPresets();
    const int extra = 1004 - numFactory;  // 1004 presets: ids up to 999 fit, five do not
    for (int i = 0; i < extra; ++i)
        bank.AddUserPreset(NewPresetRecord(("U" + std::to_string(i)).c_str(), Cd6PlugDescriptor.name, 615, 27), false);
    LogCapture log(3);
    const juce::PopupMenu menu = rig.editor->getMenuBar().createPresetMenu();
    const std::vector<Item> user = Items(SubMenu(menu, "User"));
    // With 69 factory presets the user items start at id 70, so 930 of them fit up to id 999. The
    // names count from U0, which makes the last one listed U929; U930 to U934 are the five left
    // out.
    ASSERT_EQ(user.size(), static_cast<size_t>(999 - numFactory));
    EXPECT_EQ(user.back().id, 999);
    EXPECT_EQ(user.back().text, "U" + juce::String(999 - numFactory - 1));
    const std::vector<Item> top = Items(menu);
    // The commands own the ids from 1000 up. A preset listed under 1000 would be taken for "Save
    // As...", which is why the list has to end at 999.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(top[static_cast<size_t>(c + 2)].id, 1000 + c);
    EXPECT_TRUE(log.Contains("5 presets beyond id 999 are not listed")) << log.All();
}

TEST(MenuBar, AAndBSwitchSetsUndoRestoresAndCopyFillsTheOtherSet)
{
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    ZtPluginMenuBar& bar = ed.getMenuBar();
    DesktopWindow& w = *rig.window;
    ZtImageButton& a = bar.getButton(ZtPluginMenuBar::kARow);
    ZtImageButton& b = bar.getButton(ZtPluginMenuBar::kBRow);
    const float start = rig.processor->getParamPlainValue(9);

    rig.processor->setParamPlainValueNotifyingHost(9, 6.0f);  // a knob edit on set A
    // Called by hand so that the editor has taken note of the 6.0 before the click, whether or not
    // its real timer has fired.
    ed.timerCallback();
    w.Click(RowCentre(ZtPluginMenuBar::kARow));  // A is active already: nothing applied
    EXPECT_TRUE(a.getToggleState());
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(9), 6.0f);

    w.Click(RowCentre(ZtPluginMenuBar::kBRow));
    EXPECT_TRUE(b.getToggleState());
    EXPECT_FALSE(a.getToggleState());
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(9), start) << "set B is the one the editor opened with";
    w.Click(RowCentre(ZtPluginMenuBar::kBRow));
    EXPECT_TRUE(b.getToggleState()) << "B stays on while active";

    w.Click(RowCentre(ZtPluginMenuBar::kARow));
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(9), 6.0f);
    EXPECT_TRUE(a.getToggleState());
    EXPECT_FALSE(b.getToggleState());

    // Undo takes set A back to before its last edit.
    rig.processor->setParamPlainValueNotifyingHost(9, 9.0f);
    ed.timerCallback();
    w.Click(RowCentre(ZtPluginMenuBar::kUndoRow));
    // One undo goes back one edit, from 9.0 to 6.0, and not to the value the editor opened with.
    // The button itself springs back, unlike A and B, which stay on to show the active set.
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(9), 6.0f);
    EXPECT_FALSE(bar.getButton(ZtPluginMenuBar::kUndoRow).getToggleState());

    // Copy: B becomes A's copy.
    w.Click(RowCentre(ZtPluginMenuBar::kCopyRow));
    EXPECT_FALSE(bar.getButton(ZtPluginMenuBar::kCopyRow).getToggleState());
    // The values on the controls are A's, so the copy can be seen by switching to B: before it, B
    // would have given the opening value here.
    w.Click(RowCentre(ZtPluginMenuBar::kBRow));
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(9), 6.0f);

    // Next and previous step the first bank with wrap.
    ZtPresetMgr& bank = ed.getPresetBank();
    bar.presetMenuCallback(1);
    // Id 1 is index 0, so stepping back from it wraps to the last factory preset, index 68, and
    // the next step wraps forward to 0 again.
    w.Click(RowCentre(ZtPluginMenuBar::kPrevRow));
    EXPECT_EQ(bank.GetCurIndex(), bank.GetNumFactoryPresets() - 1);
    w.Click(RowCentre(ZtPluginMenuBar::kNextRow));
    EXPECT_EQ(bank.GetCurIndex(), 0);
    EXPECT_FALSE(bar.getButton(ZtPluginMenuBar::kNextRow).getToggleState());
    // The poll echoing the applied values back does not mark the preset modified.
    ed.timerCallback();
    bar.timerCallback();
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(9), bank.GetPresetValues(0)[9]);
    EXPECT_EQ(bar.getNameLabel().getText(), juce::String(Cd6PlugDescriptor.factoryPresets[0].name));
    EXPECT_EQ(ed.getValueField(Cd6Editor::findKnobRow(9))->getText(),
              rig.Param(9).getTextWithUnits(rig.Param(9).getValue()));
    SavePng(w.Snapshot(), "menubar-after-ab");
}

TEST(MenuBar, UndoInANewEditorChangesNothingUntilAnEdit)
{
    // The values a new editor opens on, as a host brings them about: a project's
    // state loaded, the host's own parameter writes, or edits made in an editor
    // the user has closed since.
    constexpr int kDecay = 9, kDiffusion = 26;
    // The first editor is open while the edits are made and is destroyed when the lambda returns.
    // JUCE expects editorBeingDeleted before that, so that the processor no longer refers to the
    // editor.
    const auto knobEdits = [](Cd6Processor& p) {
        std::unique_ptr<juce::AudioProcessorEditor> earlier(p.createEditor());
        p.setParamPlainValueNotifyingHost(kDecay, 7.5f);
        p.setParamPlainValueNotifyingHost(kDiffusion, 0.9f);
        p.editorBeingDeleted(earlier.get());
    };
    const auto stateLoad = [](Cd6Processor& p) {
        auto donor = MakePreparedProcessor();
        const float* preset = Cd6PlugDescriptor.factoryPresets[12].values;
        for (int i = 0; i < donor->getNumParams(); ++i)
            donor->getParameter(i)->setValue(donor->getParameter(i)->toNormalised(preset[i]));
        donor->getParameter(kDecay)->setValue(0.8f);
        juce::MemoryBlock chunk;
        donor->getStateInformation(chunk);
        p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    };
    // setValue takes a normalised value from 0 to 1 and does not notify the host, as with a change
    // the host itself makes. The 0.2 for Decay is therefore not seconds.
    const auto hostWrites = [](Cd6Processor& p) {
        p.getParameter(kDecay)->setValue(0.2f);
        p.getParameter(kDiffusion)->setValue(0.95f);
        p.getParameter(kCdWetMix)->setValue(0.1f);
    };
    const std::pair<const char*, std::function<void(Cd6Processor&)>> cases[] = {
        { "edits in an editor closed since", knobEdits },
        { "a state load", stateLoad },
        { "the host's parameter writes", hostWrites },
    };
    for (const auto& [what, bringAbout] : cases)
    {
        SCOPED_TRACE(what);
        ScopedGuiImageFolder images(BuiltGuiImages());
        // The processor and editor are made by hand rather than through EditorInstance, because
        // the values have to be in place before the editor is created.
        auto processor = MakePreparedProcessor();
        processor->getPrefsFile()->clear();
        getUserPresetFile(Cd6PlugDescriptor.name).deleteFile();
        bringAbout(*processor);
        // The normalised values serve the exact check that nothing moved; the plain ones serve the
        // check after a real undo, which allows for float rounding.
        std::vector<float> loaded, loadedPlain;
        for (int i = 0; i < processor->getNumParams(); ++i)
        {
            loaded.push_back(processor->getParamValue(i));
            loadedPlain.push_back(processor->getParamPlainValue(i));
        }
        // If Decay started at factory preset 0's value, an undo that wrongly applied that preset
        // could go unnoticed.
        ASSERT_NE(loadedPlain[kDecay], Cd6PlugDescriptor.factoryPresets[0].values[kDecay]);

        std::unique_ptr<Cd6Editor> editor(static_cast<Cd6Editor*>(processor->createEditor()));
        {
            DesktopWindow w(*editor);
            HostRecorder recorder(*processor);
            w.Click(RowCentre(ZtPluginMenuBar::kUndoRow));
            editor->timerCallback();
            for (int i = 0; i < processor->getNumParams(); ++i)
                EXPECT_EQ(processor->getParamValue(i), loaded[static_cast<size_t>(i)]) << "parameter " << i;
            // Equal values alone would not show an undo that wrote the same numbers back; the
            // absence of change notices does.
            EXPECT_EQ(recorder.Count(HostRecorder::Kind::change), 0);
            EXPECT_EQ(recorder.Count(HostRecorder::Kind::bypass), 0);

            // An edit, then UNDO: back to the values the editor opened on.
            const int row = Cd6Editor::findKnobRow(kDecay);
            const juce::Point<float> c = editor->getKnob(row)->getBounds().getCentre().toFloat();
            w.PressMouse(c);
            w.DragMouse(c.translated(0, 20));
            w.ReleaseMouse(c.translated(0, 20));
            editor->timerCallback();
            // Without this, a drag that missed the knob would leave the opening values in place
            // and the undo check would pass for nothing.
            ASSERT_NE(processor->getParamValue(kDecay), loaded[kDecay]);
            w.Click(RowCentre(ZtPluginMenuBar::kUndoRow));
            editor->timerCallback();
            for (int i = 0; i < processor->getNumParams(); ++i)
                EXPECT_FLOAT_EQ(processor->getParamPlainValue(i), loadedPlain[static_cast<size_t>(i)])
                    << "parameter " << i;
            EXPECT_FLOAT_EQ(static_cast<float>(editor->getKnob(row)->getValue()), processor->getParamValue(kDecay));
        }
        processor->editorBeingDeleted(editor.get());
        editor.reset();
        getUserPresetFile(Cd6PlugDescriptor.name).deleteFile();
    }
}

TEST(MenuBar, BypassButtonAndAppliedPresetsMoveTheHostsBypassSwitch)
{
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    DesktopWindow& w = *rig.window;
    juce::AudioProcessorParameter* hostBypass = rig.processor->getBypassParameter();
    ASSERT_NE(hostBypass, nullptr);

    // Parameter 0 is "Enable", the reverse of the host's switch: bypassing sets it to 0 and the
    // host's parameter to 1.
    w.Click(RowCentre(ZtPluginMenuBar::kBypassRow));
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(0), 0.0f);
    EXPECT_FLOAT_EQ(hostBypass->getValue(), 1.0f);
    EXPECT_EQ(rig.recorder->Count(HostRecorder::Kind::bypass), 1);
    EXPECT_TRUE(ed.getMenuBar().getButton(ZtPluginMenuBar::kBypassRow).getToggleState());

    // A preset carries "Enable" 1: the host's switch comes back off with it.
    rig.recorder->Clear();
    ed.getMenuBar().presetMenuCallback(2);
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(0), 1.0f);
    EXPECT_FLOAT_EQ(hostBypass->getValue(), 0.0f);
    EXPECT_GE(rig.recorder->Count(HostRecorder::Kind::bypass), 1);
    ed.timerCallback();
    EXPECT_FALSE(ed.getMenuBar().getButton(ZtPluginMenuBar::kBypassRow).getToggleState());

    // A/B and undo apply whole sets through the same path.
    w.Click(RowCentre(ZtPluginMenuBar::kBypassRow));
    ed.timerCallback();
    rig.recorder->Clear();
    // Bypass was switched on in set A. Set B still has the "Enable" of 1 the editor opened with,
    // so going to B takes the host out of bypass.
    w.Click(RowCentre(ZtPluginMenuBar::kBRow));
    EXPECT_FLOAT_EQ(hostBypass->getValue(), 0.0f);
    EXPECT_GE(rig.recorder->Count(HostRecorder::Kind::bypass), 1);
}

TEST(MenuBar, AsynchronousMenusPutTheirButtonsBackWhenTheyClose)
{
    const int rows[] = { ZtPluginMenuBar::kPresetRow, ZtPluginMenuBar::kToolsRow };
    for (int row : rows)
    {
        SCOPED_TRACE(row == ZtPluginMenuBar::kPresetRow ? "preset menu" : "tools menu");
        EditorInstance rig;
        ZtImageButton& button = rig.editor->getMenuBar().getButton(row);
        LogCapture log(3);
        rig.window->PressMouse(RowCentre(row));
        EXPECT_TRUE(button.getToggleState()) << "down while the menu is open";
        // The menu may open on a later turn of the message loop, so the call is repeated until
        // JUCE reports that there was a menu to dismiss.
        ASSERT_TRUE(PumpUntil([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 3000));
        rig.window->ReleaseMouse(RowCentre(row));
        EXPECT_TRUE(PumpUntil([&] { return !button.getToggleState(); }, 3000));
        if (row == ZtPluginMenuBar::kPresetRow)
        {
            EXPECT_TRUE(log.Contains("presetMenuCallback 0"));
        }
    }
}

TEST(MenuBar, ToolsMenuOffersTheManualOnlyWhenItIsInstalled)
{
    EditorInstance rig(false);
    const std::vector<Item> items = Items(rig.editor->getMenuBar().createToolsMenu());
    ASSERT_EQ(items.size(), 2u) << "no manual in the test's common data folder";
    EXPECT_EQ(items[0].id, 1);
    EXPECT_EQ(items[0].text, "About");
    EXPECT_EQ(items[1].id, 5);
    EXPECT_EQ(items[1].text, "Preferences");
}

TEST(MenuBar, ExportThenImportAppendsASecondCopyOfEveryUserPreset)
{
    EditorInstance rig(false);
    ZtPluginPresetMgr& mgr = rig.editor->getPresetManager();
    ASSERT_TRUE(mgr.SaveAsUserPreset("One"));
    ASSERT_TRUE(mgr.SaveAsUserPreset("Two"));
    const juce::File file = juce::File::createTempFile(".txt");
    rig.editor->getMenuBar().exportFile(file);
    // createTempFile hands out an unused name and makes no file, so its existence proves that the
    // export wrote it.
    ASSERT_TRUE(file.existsAsFile());
    rig.editor->getMenuBar().importFile(file);
    // Import appends in file order and neither replaces nor renames a preset whose name is taken,
    // so each name is there twice.
    EXPECT_EQ(rig.editor->getPresetBank().GetUserPresetNames(), juce::StringArray({ "One", "Two", "One", "Two" }));
    // An unreadable file adds nothing, and the user is told.
    rig.editor->getMenuBar().importFile(file.getSiblingFile("missing.txt"));
    EXPECT_EQ(rig.editor->getPresetBank().GetNumUserPresets(), 4);
    auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "No presets imported");
    alert->exitModalState(0);  // dismissed; JUCE deletes it
    EXPECT_TRUE(PumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 3000));
    file.deleteFile();
}

TEST(MenuBar, NameLabelShowsTheActiveSetsNameAtTheNextTick)
{
    EditorInstance rig;
    ZtPluginMenuBar& bar = rig.editor->getMenuBar();
    bar.presetMenuCallback(4);
    LogCapture log(3);
    bar.timerCallback();
    EXPECT_EQ(bar.getNameLabel().getText(), juce::String(Cd6PlugDescriptor.factoryPresets[3].name));
    rig.processor->setParamPlainValueNotifyingHost(9, 8.5f);
    // The order matters: the editor's tick first notices the changed value, then the bar's tick
    // puts the starred name on the label.
    rig.editor->timerCallback();
    bar.timerCallback();
    EXPECT_TRUE(bar.getNameLabel().getText().endsWith("*"));
    EXPECT_TRUE(log.Contains("preset name changing from")) << log.All();
    SavePng(rig.window->Snapshot(), "menubar-modified-name");
}

TEST(MenuBar, ALongPresetNameShowsItsStartAndEndsInDots)
{
    // Saved through the menu and the Save As window, the new preset is current
    // and its name is the label's. In the generator's test-mode images every
    // glyph names itself, so the pixels tell which letters are drawn where.
    const juce::String name = "My extremely long preset name for the big hall";
    // 174 pixels: 166 of them for the start (one letter fewer than fits) and the dots.
    const juce::String shown = "My extremely long preset name for ...";
    for (const bool testMode : { false, true })
    {
        SCOPED_TRACE(testMode ? "test-mode images" : "the real images");
        menu_choice::ParkPointer();
        EditorInstance rig(true, testMode ? BuiltTestModeGuiImages() : BuiltGuiImages());
        ZtPluginMenuBar& bar = rig.editor->getMenuBar();
        menu_choice::Choose(*rig.window, bar, ZtPluginMenuBar::kPresetRow, bar.createPresetMenu(),
                            ZtPluginMenuBar::kSaveAsId);
        juce::Component::SafePointer<SaveAsDialog> saveAs;
        ASSERT_TRUE(PumpUntil([&] { return (saveAs = ModalWindow<SaveAsDialog>()) != nullptr; }));
        {
            DesktopWindow driver(*saveAs, DesktopWindow::Adopt {});
            driver.TypeText(name);
            driver.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
            ASSERT_TRUE(PumpUntil([&] { return driver.IsGone(); }));
        }
        ZtStaticText& label = bar.getNameLabel();
        ASSERT_TRUE(PumpUntil([&] { return label.getText() == name; })) << label.getText();
        EXPECT_EQ(label.getShownText(), shown);
        const juce::Image shot = rig.window->Snapshot();
        const juce::Rectangle<int> box = label.getBounds() + bar.getPosition();
        if (!testMode)
        {
            SavePng(shot.getClippedImage(box.expanded(40, 6)), "menubar-long-name");
            continue;
        }
        // Glyph by glyph from the left: the first glyph starts inside the label,
        // the last of the dots ends inside it.
        const BitmapFont& font = *label.getFont();
        const char* text = shown.toRawUTF8();
        // The middle line of the text, which is centred in the label's height. In a label 20 high
        // with a font 10 high, the text starts 5 below the top and the line read lies another 5
        // down.
        const int row = box.getY() + (box.getHeight() - font.getHeight()) / 2 + font.getHeight() / 2;
        int x = box.getX() + (box.getWidth() - font.getTextWidth(text)) / 2;
        EXPECT_GE(x, box.getX());
        // In test-mode images a pixel is read as a number: bare panel gives this value, a letter
        // gives kBlueGlyphBase plus the glyph's index in the font.
        const int background = artgen::kPanel * kFileStride;
        EXPECT_EQ(IndexAt(shot, x - 1, row), background) << "nothing before the name";
        for (const char* c = text; *c != 0; ++c)
        {
            // A blank is not looked up, but it still moves x on below.
            if (*c != ' ')
            {
                EXPECT_EQ(IndexAt(shot, x + 1, row), kBlueGlyphBase + font.getGlyphIndex(*c))
                    << "'" << *c << "' at x " << x;
            }
            x += font.getCharWidth(*c);  // the spacing of -1 included
        }
        // x now stands just behind the last dot, so it may equal the right edge but not pass it.
        EXPECT_LE(x, box.getRight());
        EXPECT_EQ(IndexAt(shot, x + 1, row), background) << "nothing after the dots";
    }
}
