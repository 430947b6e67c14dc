// The product editor in a real window: the values it opens with, the host's
// automation reaching the controls and exactly the displays bound to them, the
// call sequences a user's gestures send to the host, the view-only time axis,
// the meter period, the mix lock, and opening and closing editors.
#include "EditorRig.h"

#include "Cd6ProcessorConfig.h"
#include "LogCapture.h"
#include "PresetRecord.h"
#include "ZtProcessor.h"
#include "displays/DisplayTestUtil.h"

namespace
{
// An event of whatever kind counts here, a begin or an end as much as a change. An empty list
// gives true, so the caller has to check on its own that something was sent, as ExpectOneGesture
// does.
bool HasOnly(const std::vector<HostRecorder::Event>& events, const std::vector<int>& indices)
{
    for (const auto& e : events)
        if (std::find(indices.begin(), indices.end(), e.index) == indices.end())
            return false;
    return true;
}

// A gesture's host calls: every begin before the first change, every end after
// the last, at least one change in between, nothing else.
void ExpectOneGesture(const HostRecorder& recorder, const std::vector<int>& indices)
{
    const auto events = recorder.Events();
    // A fatal check in a helper leaves the helper only. The calling test goes on with its next
    // line, so a test can report further failures after this one.
    ASSERT_FALSE(events.empty());
    // One index passes over the three phases, and each loop stops at the first event of another
    // kind. Begin 6, begin 7, change 6, change 7, end 6, end 7 brings i to 6, the full size. Begin
    // 6, change 6, end 6, begin 7 stops at 3 of 4, and the size check below fails.
    size_t i = 0;
    std::vector<int> begun;
    while (i < events.size() && events[i].kind == HostRecorder::Kind::gestureBegin)
        begun.push_back(events[i++].index);
    size_t changes = 0;
    while (i < events.size() && events[i].kind == HostRecorder::Kind::change)
    {
        ++changes;
        ++i;
    }
    std::vector<int> ended;
    while (i < events.size() && events[i].kind == HostRecorder::Kind::gestureEnd)
        ended.push_back(events[i++].index);
    EXPECT_EQ(i, events.size()) << "calls after the gesture's end";
    EXPECT_GT(changes, 0u);
    // Sorting makes the order within the begins and within the ends irrelevant, but duplicates
    // still matter: a parameter begun twice gives 9, 9 and doesn't equal the wanted 9.
    std::sort(begun.begin(), begun.end());
    std::sort(ended.begin(), ended.end());
    std::vector<int> wanted = indices;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(begun, wanted);
    EXPECT_EQ(ended, wanted);
    // Begins and ends are already matched, so this adds the changes: one for a parameter outside
    // the list fails. A listed parameter needs no change of its own, since one change in all
    // satisfies the count above.
    EXPECT_TRUE(HasOnly(events, indices));
}

// Reads a parameter in its own units, where getValue() gives the normalised one. After "4" is
// typed for Late Decay this returns about 4, while the knob is compared with the normalised value.
float Plain(const EditorInstance& rig, int index) { return rig.processor->getParamPlainValue(index); }
}  // namespace

// Builds the processor by hand instead of using EditorInstance, whose constructor already creates
// the editor. Here the values have to be in place before createEditor() runs.
TEST(Cd6Editor, OpensShowingTheCurrentValuesAndHandsAllOfThemToThePresetManager)
{
    // The host restored a state before it asked for the view.
    ScopedGuiImageFolder images(BuiltGuiImages());
    // Declared after the image folder and before the editor. Locals are destroyed in reverse, so
    // the editor goes first, while its processor and the folder setting still exist.
    auto processor = MakePreparedProcessor();
    const float* preset = Cd6PlugDescriptor.factoryPresets[7].values;
    // The preset table holds plain values and setValue() takes normalised ones, hence the
    // conversion for each parameter.
    for (int i = 0; i < processor->getNumParams(); ++i)
        processor->getParameter(i)->setValue(processor->getParameter(i)->toNormalised(preset[i]));
    // These two come after the loop, which would otherwise overwrite them with the preset's
    // values.
    processor->getParameter(16)->setValue(1.0f);  // envelope on
    processor->getParameter(0)->setValue(0.0f);   // bypassed

    std::unique_ptr<Cd6Editor> editor(static_cast<Cd6Editor*>(processor->createEditor()));
    for (int row = 0; row < Cd6Editor::kNumKnobs; ++row)
    {
        // A row is the editor's own numbering of its knobs and fields. The table leads from row to
        // parameter; findKnobRow(), used in the later tests, goes the other way.
        const int index = Cd6Editor::KnobLayoutTable[row].param;
        ZtParameter* p = processor->getParameter(index);
        EXPECT_FLOAT_EQ(static_cast<float>(editor->getKnob(row)->getValue()), p->getValue()) << "row " << row;
        EXPECT_EQ(editor->getValueField(row)->getText(), p->getTextWithUnits(p->getValue())) << "row " << row;
        // JUCE takes an explicit focus order of 0 to mean that none was set, so row 0 must get 1.
        EXPECT_EQ(editor->getValueField(row)->getExplicitFocusOrder(), row + 1);
    }
    EXPECT_EQ(editor->getReflTypePopup().getText(), processor->getParamText(1));
    EXPECT_EQ(editor->getLateAlgPopup().getText(), processor->getParamText(8));
    EXPECT_TRUE(editor->getEnvButton().getToggleState());
    // The button's sense is the reverse of the parameter's: parameter 0 at 0 means bypassed, and
    // then the button is on.
    EXPECT_TRUE(editor->getMenuBar().getButton(ZtPluginMenuBar::kBypassRow).getToggleState());
    EXPECT_FLOAT_EQ(editor->getThresholdSlider().getValue(), processor->getParameter(17)->getValue());

    const PresetRecord* set = editor->getPresetManager().GetCurSet();
    ASSERT_NE(set, nullptr);
    // The loop below reads 27 entries, so a set of another size has to end the test here.
    ASSERT_EQ(set->numparam, 27);
    for (int i = 0; i < 27; ++i)
        EXPECT_FLOAT_EQ(set->values[i], processor->getParamPlainValue(i)) << "parameter " << i;
    EXPECT_EQ(processor->getParamEditIFace(), &editor->getPresetManager());
    EXPECT_EQ(editor->getWidth(), 670);
    EXPECT_EQ(editor->getHeight(), 512);
    // The processor is told while the editor still exists; the unique_ptr deletes it only when the
    // test returns. The tests that build their own editor keep this order, and so does
    // EditorInstance's destructor.
    processor->editorBeingDeleted(editor.get());
}

// Automate() only sets the parameter. The editor picks the change up when timerCallback() runs,
// and the test calls that itself, so it can look at the state both before and after the tick.
TEST(Cd6Editor, HostAutomationMovesItsControlAndRepaintsExactlyTheBoundDisplaysAtTheNextTick)
{
    struct Case
    {
        int index;
        float value;  // normalised
        bool early, late, time, decay;
        const char* what;
    };
    // The flags name the displays that must redraw, and a false one must stay untouched. The last
    // two rows expect no redraw at all, so a tick that simply repainted everything would fail.
    const Case cases[] = {
        { 3, 0.8f, true, false, false, true, "EDamp LoFreq: input curve and decay surface" },
        { 12, 0.1f, false, true, false, true, "LDamp LoScale: late curve and decay surface" },
        { 9, 0.7f, false, false, true, true, "Late Decay: time response and decay surface" },
        { 23, 0.3f, false, false, true, false, "Wet Mix: time response only" },
        { 25, 0.3f, false, false, false, false, "Output Gain: no display" },
        { 17, 0.2f, false, false, false, false, "Env Thresh: no display" },
    };
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    RepaintProbe* early = RepaintProbe::Attach(ed.getEarlyDampDisplay());
    RepaintProbe* late = RepaintProbe::Attach(ed.getLateDampDisplay());
    RepaintProbe* time = RepaintProbe::Attach(ed.getTimeDisplay());
    RepaintProbe* decay = RepaintProbe::Attach(ed.getDecayDisplay());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // This tick uses up whatever the opening window or the previous case left pending. Without
        // it the counts taken below could include repaints that the case didn't cause.
        ed.timerCallback();
        early->count = late->count = time->count = decay->count = 0;
        rig.recorder->Clear();
        rig.Automate(c.index, c.value);
        // Counts only go up from zero, so a sum of 0 means that none of the four displays was
        // asked to redraw.
        EXPECT_EQ(early->count + late->count + time->count + decay->count, 0) << "before the tick";
        ed.timerCallback();
        // Only zero or more than zero matters, since a display may be invalidated several times
        // within one tick.
        EXPECT_EQ(early->count > 0, c.early);
        EXPECT_EQ(late->count > 0, c.late);
        EXPECT_EQ(time->count > 0, c.time);
        EXPECT_EQ(decay->count > 0, c.decay);
        // The row indexes the controls in the next lines, so a parameter without one has to stop
        // the test. A new case therefore needs a parameter that has a knob.
        const int row = Cd6Editor::findKnobRow(c.index);
        ASSERT_GE(row, 0);
        EXPECT_FLOAT_EQ(static_cast<float>(ed.getKnob(row)->getValue()), rig.Param(c.index).getValue());
        EXPECT_EQ(ed.getValueField(row)->getText(), rig.Param(c.index).getTextWithUnits(rig.Param(c.index).getValue()));
        // The tick has to move the knob and the field without going through the path of a user's
        // edit; otherwise the host would receive its own automation back as a new change.
        EXPECT_TRUE(rig.recorder->Events().empty()) << "the host was told back what it set";
    }
    // "Enable" from the host: the bypass button follows without a click.
    rig.Automate(0, 0.0f);
    ed.timerCallback();
    EXPECT_TRUE(ed.getMenuBar().getButton(ZtPluginMenuBar::kBypassRow).getToggleState());
    // The last case cleared the recorder and found it still empty at its end, so an event seen
    // here can only come from the bypass change.
    EXPECT_TRUE(rig.recorder->Events().empty());
}

// All blocks share one rig, and the values carry over from block to block: Late Decay is moved by
// the knob, then by the pad, then by typing. Each block clears the recorder just before it acts,
// so it judges its own calls only.
TEST(Cd6Editor, GesturesSendTheirParametersToTheHostInsideBeginAndEnd)
{
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    DesktopWindow& w = *rig.window;

    {
        SCOPED_TRACE("knob drag: Late Decay");
        const int row = Cd6Editor::findKnobRow(9);
        const juce::Point<float> c = ed.getKnob(row)->getBounds().getCentre().toFloat();
        rig.recorder->Clear();
        w.PressMouse(c);
        // Two moves inside one press check that the gesture stays open between them. A begin and
        // end around each move would break the order that ExpectOneGesture asks for.
        w.DragMouse(c.translated(0, -10));
        w.DragMouse(c.translated(0, -25));
        w.ReleaseMouse(c.translated(0, -25));
        ExpectOneGesture(*rig.recorder, { 9 });
        EXPECT_EQ(ed.getValueField(row)->getText(), rig.Param(9).getTextWithUnits(rig.Param(9).getValue()));
    }
    {
        SCOPED_TRACE("threshold slider");
        juce::Component& s = ed.getThresholdSlider();
        // The press point is worked out from the handle's current position, so it doesn't depend
        // on the threshold value the editor opens with.
        const juce::Point<float> h(static_cast<float>(s.getX() + s.getWidth() / 2),
                                   static_cast<float>(s.getY() + ed.getThresholdSlider().getHandleY() + 2));
        rig.recorder->Clear();
        w.PressMouse(h);
        w.DragMouse(h.translated(0, 20));
        w.ReleaseMouse(h.translated(0, 20));
        ExpectOneGesture(*rig.recorder, { 17 });
    }
    {
        SCOPED_TRACE("input damping curve: the high handle");
        CdEqEarlyResp& d = ed.getEarlyDampDisplay();
        // The handle position is relative to the display, so the display's own position is added.
        // The drag below is diagonal because the handle carries two parameters, and both 6 and 7
        // have to begin and end in the one gesture.
        const juce::Point<float> h = (d.getPosition() + d.getHandlePosition(2)).toFloat();
        rig.recorder->Clear();
        w.PressMouse(h);
        w.DragMouse(h.translated(-8, 6));
        w.DragMouse(h.translated(-15, 12));
        w.ReleaseMouse(h.translated(-15, 12));
        ExpectOneGesture(*rig.recorder, { 6, 7 });
    }
    {
        SCOPED_TRACE("XY pad");
        RvbCtlComp& pad = ed.getXyPad();
        // The handle sits where the current values put it, so the drag's direction is chosen from
        // there. At 50 pixels from the pad's left edge it goes 18 left and 14 up. At 10 pixels it
        // goes right and down instead, since there would be no room for 18 to the left.
        const juce::Point<float> h = (pad.getPosition() + pad.getHandleCentre()).toFloat();
        // Up and to the left of wherever the handle is: both axes move.
        const juce::Point<float> to = h.x > pad.getX() + 30 ? h.translated(-18, -14) : h.translated(18, 14);
        rig.recorder->Clear();
        w.PressMouse(h);
        w.DragMouse((h + to) / 2.0f);
        w.DragMouse(to);
        w.ReleaseMouse(to);
        // Lets two periods of the pad's timer pass, so that host calls made from that timer are in
        // the record before it is checked.
        PumpMessages(2 * RvbCtlComp::kTimerMs);
        ExpectOneGesture(*rig.recorder, { 2, 9, 10 });
    }
    {
        // A typed value is one gesture too; the knob follows at the next tick.
        SCOPED_TRACE("value field: Late Decay");
        const int row = Cd6Editor::findKnobRow(9);
        ZtEditText& field = *ed.getValueField(row);
        rig.recorder->Clear();
        w.Click(field.getBounds().getCentre().toFloat());
        ASSERT_TRUE(field.isEditing());
        // With everything selected the typed character replaces the text instead of joining what
        // the field already shows.
        field.selectAll();
        w.TypeText("4");
        w.PressKey(juce::KeyPress(juce::KeyPress::returnKey));
        // The value passes through the normalised range and back in float arithmetic, so it's
        // compared with a tolerance and not for equality.
        EXPECT_NEAR(Plain(rig, 9), 4.0f, 1e-4f);
        ExpectOneGesture(*rig.recorder, { 9 });
        ed.timerCallback();
        EXPECT_FLOAT_EQ(static_cast<float>(ed.getKnob(row)->getValue()), rig.Param(9).getValue());
    }
}

TEST(Cd6Editor, ATypedValueReachesTheHostAsOneGestureAndIsOneUndoStep)
{
    // Each way a field commits, as the user meets it: Return, Escape, Tab to the
    // next field, a click on the panel's background. A field left as it shows
    // (tabbed through, or clicked into and out of) tells the host nothing.
    struct Case
    {
        const char* what;
        const char* typed;  // nullptr: the field's text is left as it is
        std::function<void(EditorInstance&)> commit;
    };
    // Returns a commit action for one key. The inner lambda captures the code by value, as it runs
    // long after this call has returned.
    const auto key = [](int code) {
        return [code](EditorInstance& rig) { rig.window->PressKey(juce::KeyPress(code)); };
    };
    // The editor is 670 by 512, so this point lies in the bottom left corner, 4 pixels from the
    // left edge and 6 from the bottom. It has to stay clear of every control if the layout
    // changes.
    const auto background = [](EditorInstance& rig) { rig.window->Click({ 4.0f, 506.0f }); };
    const Case cases[] = {
        { "Return", "4", key(juce::KeyPress::returnKey) },
        { "Escape", "1.5", key(juce::KeyPress::escapeKey) },
        { "Tab", "6", key(juce::KeyPress::tabKey) },
        { "a click on the background", "0.8", background },
        { "Tab through an untouched field", nullptr, key(juce::KeyPress::tabKey) },
        { "a click into the field and out of it", nullptr, background },
    };
    constexpr int kDecay = 9;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh instance, so its undo history holds nothing but the steps taken
        // below and its values start from the first factory preset.
        EditorInstance rig;
        Cd6Editor& ed = *rig.editor;
        // An earlier edit the user can still take back.
        rig.processor->setParamPlainValueNotifyingHost(kDecay, 3.0f);
        // The tick brings the field's text up to 3.0 before it is clicked. The untouched cases
        // depend on that, because they must leave a field that already shows the current value.
        ed.timerCallback();
        const float earlier = rig.Param(kDecay).getValue();
        ZtEditText& field = *ed.getValueField(Cd6Editor::findKnobRow(kDecay));
        // The edit above notified the host itself, so its calls are dropped here.
        rig.recorder->Clear();

        rig.window->Click(field.getBounds().getCentre().toFloat());
        ASSERT_TRUE(field.isEditing());
        if (c.typed != nullptr)
        {
            field.selectAll();
            rig.window->TypeText(c.typed);
        }
        c.commit(rig);
        EXPECT_FALSE(field.isEditing());
        ed.timerCallback();

        if (c.typed == nullptr)
        {
            EXPECT_TRUE(rig.recorder->Events().empty()) << "the host heard of a value nobody changed";
            EXPECT_FLOAT_EQ(rig.Param(kDecay).getValue(), earlier);
            // No undo step was taken: Undo still takes back the earlier edit.
            rig.window->Click(ed.getMenuBar().getButton(ZtPluginMenuBar::kUndoRow).getBounds().getCentre().toFloat());
            // Undo has to lead back past the 3.0 set above to the value the editor opened with. If
            // leaving the field had recorded a step of its own, this one click would only have
            // undone that step and left 3.0.
            EXPECT_FLOAT_EQ(Plain(rig, kDecay), Cd6PlugDescriptor.factoryPresets[0].values[kDecay]);
            continue;
        }
        const float typed = juce::String(c.typed).getFloatValue();
        // The tolerance grows with the value: 0.0006 for 6 and 0.00008 for 0.8.
        EXPECT_NEAR(Plain(rig, kDecay), typed, 1e-4f * typed);
        // ExpectOneGesture accepts several changes between begin and end. A typed value must send
        // exactly one of each, which these three counts add.
        EXPECT_EQ(rig.recorder->Count(HostRecorder::Kind::gestureBegin), 1);
        EXPECT_EQ(rig.recorder->Count(HostRecorder::Kind::change), 1);
        EXPECT_EQ(rig.recorder->Count(HostRecorder::Kind::gestureEnd), 1);
        ExpectOneGesture(*rig.recorder, { kDecay });
        const auto events = rig.recorder->Events();
        // Guards the index below. With three events in the checked order, begin, change, end,
        // number 1 is the change.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_FLOAT_EQ(events[1].value, rig.Param(kDecay).getValue()) << "the host got the value taken";
        EXPECT_FLOAT_EQ(static_cast<float>(ed.getKnob(Cd6Editor::findKnobRow(kDecay))->getValue()),
                        rig.Param(kDecay).getValue());

        // One undo step: the menu bar's UNDO puts back the value before the typing.
        rig.window->Click(ed.getMenuBar().getButton(ZtPluginMenuBar::kUndoRow).getBounds().getCentre().toFloat());
        // For the first case the history is the opening value, then 3, then 4, and one undo must
        // land on 3. Landing on the opening value would mean that the typing had been merged with
        // the earlier edit.
        EXPECT_FLOAT_EQ(Plain(rig, kDecay), 3.0f);
        EXPECT_NEAR(rig.Param(kDecay).getValue(), earlier, 1e-6f);
    }
}

TEST(Cd6Editor, OnlyAValueFieldBeingEditedTakesTheKeyboardFocus)
{
    // Every component of the editor, the menu bar's included: a button that took
    // the focus would be pressed again by Return, and keep Space from the host.
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    const auto expectNoFocus = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(ed.getWantsKeyboardFocus());
        // Walks the component tree with an explicit stack: each component taken off has its
        // children pushed and checked. The editor is nobody's child in this walk, so it has its
        // own check above.
        std::vector<juce::Component*> pending { &ed };
        int fields = 0;
        while (!pending.empty())
        {
            juce::Component* c = pending.back();
            pending.pop_back();
            for (juce::Component* child : c->getChildren())
            {
                pending.push_back(child);
                if (auto* field = dynamic_cast<ZtEditText*>(child))
                {
                    ++fields;
                    EXPECT_EQ(field->getWantsKeyboardFocus(), field->isEditing());
                    // A field skips the two general checks, because one being edited may want the
                    // focus. Its own children were already pushed and are still checked.
                    continue;
                }
                EXPECT_FALSE(child->getWantsKeyboardFocus()) << typeid(*child).name();
                EXPECT_FALSE(child->getMouseClickGrabsKeyboardFocus()) << typeid(*child).name();
            }
        }
        // Makes sure that the walk reached the fields at all; if it found none, the checks on them
        // would pass without having run.
        EXPECT_EQ(fields, Cd6Editor::kNumKnobs);
    };
    expectNoFocus("as opened");

    // A click on each menu-bar button, then on a knob and the step buttons'
    // neighbours: the focus stays with no component.
    ZtPluginMenuBar& bar = ed.getMenuBar();
    for (const int row : { ZtPluginMenuBar::kUndoRow, ZtPluginMenuBar::kBRow, ZtPluginMenuBar::kARow,
                           ZtPluginMenuBar::kNextRow, ZtPluginMenuBar::kPrevRow })
    {
        rig.window->Click(EditorInstance::Centre(bar.getButton(row)));
        EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), nullptr) << "row " << row;
    }
    rig.window->Click(EditorInstance::Centre(*ed.getKnob(0)));
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), nullptr);

    ZtEditText& field = *ed.getValueField(0);
    rig.window->Click(field.getBounds().getCentre().toFloat());
    ASSERT_TRUE(field.isEditing());
    // The same walk now runs with one field open. That field must want the focus and all the
    // others must not, so the flag has to follow the editing state in both directions.
    expectNoFocus("a field being edited");
    rig.window->PressKey(juce::KeyPress(juce::KeyPress::returnKey));
    expectNoFocus("after Return");
}

TEST(Cd6Editor, AFieldLeftWithoutCommittingShowsItsValueAgain)
{
    // Typed and left by a click that commits nothing: the typed text is dropped,
    // the parameter keeps its value and the field shows its text.
    struct Case
    {
        const char* what;
        // A function of the editor and not a fixed point, since each case builds its own editor
        // and the position can only be read from that one.
        std::function<juce::Point<float>(Cd6Editor&)> where;
    };
    const Case cases[] = {
        { "a click on another value field",
          [](Cd6Editor& ed) {
              return ed.getValueField(Cd6Editor::findKnobRow(kCdLateSize))->getBounds().getCentre().toFloat();
          } },
        { "a click on a knob",
          [](Cd6Editor& ed) {
              return ed.getKnob(Cd6Editor::findKnobRow(kCdLateSize))->getBounds().getCentre().toFloat();
          } },
        { "a click on a menu-bar button",
          [](Cd6Editor& ed) { return EditorInstance::Centre(ed.getMenuBar().getButton(ZtPluginMenuBar::kARow)); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EditorInstance rig;
        Cd6Editor& ed = *rig.editor;
        ZtEditText& decay = *ed.getValueField(Cd6Editor::findKnobRow(kCdLateDecay));
        const float before = rig.Param(kCdLateDecay).getValue();
        // Taken before anything is typed. The final text is compared both with this and with a
        // fresh formatting of the parameter, so neither a stale text nor a changed value gets
        // through.
        const juce::String shown = decay.getText();
        rig.recorder->Clear();
        rig.window->DoubleClick(decay.getBounds().getCentre().toFloat());
        ASSERT_TRUE(decay.isEditing());
        rig.window->TypeText("9");
        // The field reads exactly "9", which shows that the typing replaced the old text. The
        // check for the old text further down would mean little if the field had never changed.
        EXPECT_EQ(decay.getText(), "9");
        rig.window->Click(c.where(ed));
        ed.timerCallback();
        EXPECT_FALSE(decay.isEditing());
        EXPECT_EQ(decay.getText(), shown);
        EXPECT_EQ(decay.getText(), rig.Param(kCdLateDecay).getTextWithUnits(rig.Param(kCdLateDecay).getValue()));
        EXPECT_FLOAT_EQ(rig.Param(kCdLateDecay).getValue(), before);
        // Only changes of Late Decay are counted, because the click that leaves the field may make
        // the clicked control send calls of its own.
        EXPECT_EQ(rig.recorder->Count(HostRecorder::Kind::change, kCdLateDecay), 0);
        // The loop variable is a reference into the array, so comparing addresses picks out the
        // first case, and the picture is saved once.
        if (&c == &cases[0])
            SavePng(rig.window->Snapshot(), "editor-field-left-uncommitted");
    }
}

TEST(Cd6Editor, DampingCurvesDrawAtTheFirstTickAfterTheHostPrepares)
{
    // Some hosts open the window before they prepare the plug-in: no rate yet.
    ScopedGuiImageFolder images(BuiltGuiImages());
    // MakeProcessor() leaves the sample rate at 0, as the check below confirms.
    // MakePreparedProcessor(), used elsewhere, would hide the situation tested here.
    auto processor = MakeProcessor();
    processor->getPrefsFile()->clear();
    ASSERT_EQ(processor->getSampleRate(), 0.0);
    std::unique_ptr<Cd6Editor> editor(static_cast<Cd6Editor*>(processor->createEditor()));
    {
        // The window lives in an inner scope, so it is gone before the processor is told of the
        // closing and before the editor it shows is deleted.
        DesktopWindow window(*editor);
        CdEqResp* displays[] = { &editor->getEarlyDampDisplay(), &editor->getLateDampDisplay() };
        const juce::Image before = window.Snapshot();
        SavePng(before, "cd6editor-damping-before-prepare");

        // Attached after the first snapshot, so the opening paint isn't counted and whatever is
        // counted follows from the preparing and the tick.
        RepaintProbe* probes[] = { RepaintProbe::Attach(*displays[0]), RepaintProbe::Attach(*displays[1]) };
        Prepare(*processor, 48000.0);
        editor->timerCallback();
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i == 0 ? "input damping" : "late damping");
            EXPECT_GT(probes[i]->count, 0) << "nothing asked the display to redraw";
            EXPECT_EQ(displays[i]->getGrid().sampleRate, 48000.0f);
            // At 48000 Hz the Nyquist limit is 24000 Hz, and every grid point has to lie below it
            // for the curve to span the whole plot.
            EXPECT_EQ(LogFreqGrid::CountBelowNyquist(displays[i]->getGrid()), CdEqResp::kGridPoints);
        }
        // Runs the message loop so that the requested repaints are carried out before the second
        // picture is taken.
        PumpMessages(50);
        const juce::Image after = window.Snapshot();
        SavePng(after, "cd6editor-damping-after-prepare");
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i == 0 ? "input damping" : "late damping");
            // Each grid point's column of the plot gets its fill (the handles hide
            // parts of the curve, never a whole column's fill), and the curve's
            // green appears where there was none.
            const juce::Rectangle<int> plot = displays[i]->getBounds().reduced(CdEqResp::kMargin);
            int columns = 0;
            for (int x = plot.getX(); x < plot.getRight(); ++x)
            {
                bool drawn = false;
                for (int y = plot.getY(); y < plot.getBottom() && !drawn; ++y)
                    drawn = after.getPixelAt(x, y) != before.getPixelAt(x, y);
                // Adds 1 for a column with at least one changed pixel. The inner loop stops at the
                // first one, so a column never counts twice.
                columns += drawn;
            }
            EXPECT_EQ(columns, CdEqResp::kPlotWidth);
            const auto green = IsNear(juce::Colour(CdEqResp::kCurveColour), 24);
            const juce::Rectangle<int> area = displays[i]->getBounds();
            // Measured against the earlier picture, so green that was there before the curve
            // doesn't help. Half the plot's width is enough, because the handles cover part of the
            // line.
            EXPECT_GT(CountMatching(after, green, area), CountMatching(before, green, area) + CdEqResp::kPlotWidth / 2);
        }
        // A later tick at the same rate asks for nothing more.
        probes[0]->count = probes[1]->count = 0;
        editor->timerCallback();
        EXPECT_EQ(probes[0]->count + probes[1]->count, 0);
    }
    processor->editorBeingDeleted(editor.get());
}

TEST(Cd6Editor, StepButtonsEnvelopeSwitchAndTimeAxis)
{
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    DesktopWindow& w = *rig.window;
    const float refl = Plain(rig, 1);
    const juce::Point<float> step = ed.getReflTypeStepButton().getBounds().getCentre().toFloat();
    w.Click(step);
    // This needs an opening choice that isn't the last one, since a step from there couldn't give
    // one more than before.
    EXPECT_FLOAT_EQ(Plain(rig, 1), refl + 1.0f);
    // Shift turns the step round, so the second click returns to the starting choice. The
    // modifiers are passed as a whole, which is why the left button has to be named too.
    w.Click(step, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ(Plain(rig, 1), refl);
    EXPECT_EQ(ed.getReflTypePopup().getText(), rig.processor->getParamText(1));

    // "Late Alg" has two choices: a step wraps.
    const float alg = Plain(rig, 8);
    w.Click(ed.getLateAlgStepButton().getBounds().getCentre().toFloat());
    w.Click(ed.getLateAlgStepButton().getBounds().getCentre().toFloat());
    EXPECT_FLOAT_EQ(Plain(rig, 8), alg);

    const float env = Plain(rig, 16);
    rig.recorder->Clear();
    w.Click(ed.getEnvButton().getBounds().getCentre().toFloat());
    // The expectation is only that the value changed, so it holds whether the envelope starts on
    // or off.
    EXPECT_NE(Plain(rig, 16), env);
    EXPECT_EQ(rig.recorder->Count(HostRecorder::Kind::change, 16), 1);

    // The time axis belongs to the view: no parameter and no state change.
    juce::MemoryBlock before;
    // The whole saved state is compared byte by byte, which would also reveal a time-axis setting
    // stored somewhere other than in a parameter.
    rig.processor->getStateInformation(before);
    rig.recorder->Clear();
    w.Click(ed.getTimeScaleButton().getBounds().getCentre().toFloat());
    EXPECT_TRUE(ed.getTimeDisplay().isLongTimeScale());
    EXPECT_EQ(ed.getTimeScaleLabel().getFrameIndex(), 1);
    w.Click(ed.getTimeScaleButton().getBounds().getCentre().toFloat());
    EXPECT_FALSE(ed.getTimeDisplay().isLongTimeScale());
    EXPECT_EQ(ed.getTimeScaleLabel().getFrameIndex(), 0);
    juce::MemoryBlock after;
    rig.processor->getStateInformation(after);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(rig.recorder->Events().empty());
    SavePng(w.Snapshot(), "cd6editor-after-clicks");
}

TEST(Cd6Editor, MeterPeriodKeepsItsRange)
{
    // Pairs of requested and resulting period in milliseconds: 10 is raised to 20, 1000 is lowered
    // to 500, and 120 lies inside the range and stays. Each is tried through the stored setting at
    // opening and again through the setter on the open editor.
    const std::pair<int, int> cases[] = { { 10, 20 }, { 1000, 500 }, { 120, 120 } };
    for (const auto& [preference, period] : cases)
    {
        ScopedGuiImageFolder images(BuiltGuiImages());
        auto processor = MakePreparedProcessor();
        processor->setMeterUpdateMsecSetting(preference);
        std::unique_ptr<Cd6Editor> editor(static_cast<Cd6Editor*>(processor->createEditor()));
        EXPECT_EQ(editor->getTimerInterval(), period) << "preference " << preference;
        editor->setMeterUpdateMsec(preference);
        EXPECT_EQ(editor->getTimerInterval(), period) << "preference " << preference;
        processor->editorBeingDeleted(editor.get());
        editor.reset();
        processor->getPrefsFile()->clear();
    }
}

TEST(Cd6Editor, MetersFollowTheAudioAndRepaintOnlyWhenTheirHoldersChange)
{
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    RepaintProbe* left = RepaintProbe::Attach(ed.getOutMeter(false));
    ed.timerCallback();
    PumpMessages(300);  // past the holders' valid period
    // The first tick after the wait may still repaint while expired holders settle. The count is
    // therefore cleared after it, and only the following tick has to be quiet.
    ed.timerCallback();
    left->count = 0;
    ed.timerCallback();
    EXPECT_EQ(left->count, 0) << "silence that stays silence repaints nothing";

    juce::AudioBuffer<float> block = Noise(512, 2, 7);
    juce::MidiBuffer midi;
    // The block is processed directly on the test's thread, so the new levels are there when the
    // next tick reads them and no audio device is needed.
    rig.processor->processBlock(block, midi);
    ed.timerCallback();
    EXPECT_GT(left->count, 0);
    EXPECT_GT(ed.getPeakText(false).getPeak(), -96.0f);
}

TEST(Cd6Editor, LockMixKeepsWetMixAndOutputGainWhenAPresetLoads)
{
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    const int target = 11;  // a factory preset whose mixes differ from the current ones
    const float* preset = ed.getPresetBank().GetPresetValues(target);
    // Picks a value well away from the preset's, so a lock that fails can't go unnoticed. A preset
    // mix of 0.7 gives 0.1 and one of 0.3 gives 0.9, at least 0.4 apart in either case; the gain
    // below differs by at least 6 in the same way.
    rig.processor->setParamPlainValueNotifyingHost(23, preset[23] > 0.5f ? 0.1f : 0.9f);
    rig.processor->setParamPlainValueNotifyingHost(25, preset[25] > -6.0f ? -12.0f : 0.0f);
    rig.processor->setParamPlainValueNotifyingHost(24, preset[24] > 0.5f ? 0.1f : 0.9f);
    ed.timerCallback();
    // Read back from the parameters, so the later comparison uses the values they really took and
    // not the ones requested.
    const float wet = Plain(rig, 23), gain = Plain(rig, 25);

    rig.processor->setLockMixSetting(true);
    // Menu item numbers start at 1, because a JUCE popup menu returns 0 when it's dismissed.
    // Preset 11 is therefore item 12.
    ed.getMenuBar().presetMenuCallback(target + 1);
    ed.timerCallback();
    EXPECT_FLOAT_EQ(Plain(rig, 23), wet);
    EXPECT_FLOAT_EQ(Plain(rig, 25), gain);
    EXPECT_FLOAT_EQ(Plain(rig, 24), preset[24]) << "Late Mix is not locked";
    // Late Mix and Late Decay show that the preset really was loaded; without them the two locked
    // values would also pass if the call had done nothing.
    EXPECT_FLOAT_EQ(Plain(rig, 9), preset[9]);

    // Read at every call: switched off, the next preset sets the mixes again.
    rig.processor->setLockMixSetting(false);
    ed.getMenuBar().presetMenuCallback(target + 1);
    EXPECT_FLOAT_EQ(Plain(rig, 23), preset[23]);
    EXPECT_FLOAT_EQ(Plain(rig, 25), preset[25]);
}

TEST(Cd6Editor, TwoEditorsOpenAndCloseWithoutLeavingAnythingBehind)
{
    {
        EditorInstance a;
        EditorInstance b;
        EXPECT_EQ(ZtEditor::getLiveEditorCount(), 2);
        a.editor->timerCallback();
        b.editor->timerCallback();
        EXPECT_EQ(a.processor->getParamEditIFace(), &a.editor->getPresetManager());
        EXPECT_EQ(b.processor->getParamEditIFace(), &b.editor->getPresetManager());
        // Closes the first editor by hand in the order the destructor uses: window, notice to the
        // processor, editor. The second instance stays open, so the live count must fall by
        // exactly one.
        a.window.reset();
        a.processor->editorBeingDeleted(a.editor.get());
        a.editor.reset();
        EXPECT_EQ(a.processor->getParamEditIFace(), nullptr);
        EXPECT_EQ(ZtEditor::getLiveEditorCount(), 1);
        // Reopened on the same instance while the other stays open.
        a.editor.reset(static_cast<Cd6Editor*>(a.processor->createEditor()));
        // Editor and window go back into the same members, so the instance's destructor closes the
        // reopened pair just like the first one.
        a.window = std::make_unique<DesktopWindow>(*a.editor);
        PumpMessages(100);
    }
    // Checked after the inner scope, when both instances are destroyed. The tooltip window is
    // shared between editors, so it may only be gone once the last one has closed.
    EXPECT_EQ(ZtEditor::getLiveEditorCount(), 0);
    EXPECT_EQ(ZtEditor::getSharedTooltipWindow(), nullptr);
}

TEST(Cd6Editor, AProcessorThatFailedAtStartUpOpensAnEmptyEditorSafely)
{
    struct FailingConfig : Cd6ProcessorConfig
    {
        // Returning null is what makes init() fail, and the check for zero parameters below
        // confirms that it did.
        ZtfxC* createCDC() override { return nullptr; }
    };
    ScopedGuiImageFolder images(BuiltGuiImages());
    LogCapture log;
    auto processor = std::make_unique<Cd6Processor>(new FailingConfig());
    processor->init();
    ASSERT_EQ(processor->getNumParams(), 0);
    std::unique_ptr<Cd6Editor> editor(static_cast<Cd6Editor*>(processor->createEditor()));
    {
        DesktopWindow w(*editor);
        // From here on the controls are used although no parameter stands behind them. Nothing is
        // compared afterwards: the test passes if the tick and each click return without a crash.
        editor->timerCallback();
        w.Click(editor->getKnob(0)->getBounds().getCentre().toFloat());
        w.Click(juce::Point<float>(20, 15));  // bypass
        w.Click(editor->getReflTypeStepButton().getBounds().getCentre().toFloat());
        w.Click(editor->getEnvButton().getBounds().getCentre().toFloat());
        editor->getMenuBar().presetMenuCallback(3);
        editor->getMenuBar().getButton(ZtPluginMenuBar::kBRow).triggerClick();
        // triggerClick() in JUCE only posts the click, so the message loop has to run for the
        // button's handler to be reached before the window closes.
        PumpMessages(150);
        SavePng(w.Snapshot(), "cd6editor-failed-processor");
    }
    processor->editorBeingDeleted(editor.get());
    editor.reset();
}
