// The choice field on the processor's two choice parameters: stepping with wrap,
// the menu's items, ticks and results (walked without showing it), the change
// message, and the menu shown by a real click, also when the field goes away
// while it is up.
#include <gtest/gtest.h>

#include "WidgetRig.h"
#include "ZtParameter.h"
#include "ZtProcessor.h"
#include "ZtStaticTextPopupCtl.h"

namespace
{
// Binds the choice field to a parameter of a real processor and compares the parameter's value,
// the field's text and what HostRecorder heard. The first tests call stepChoice, createChoiceMenu
// and choiceMenuFinished directly and need no window. The later fixture puts a field on a desktop
// window, clicks it and sends key presses to the menu. Change messages and the shown menu come
// through the message loop, so the tests pump it before they look for them.
constexpr int kReflType = 1;  // choices 0 to 12
constexpr int kLateAlg = 8;   // choices 0 and 1

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class ChoiceFieldTest : public ::testing::Test
{
protected:
    float Plain(int index) const { return rig.processor->getParameter(index)->getPlainValue(); }
    // This write reaches the host too, so a HostRecorder that is to hear the field alone has to be
    // created after it.
    void SetPlain(int index, float v) { rig.processor->getParameter(index)->setPlainValueNotifyingHost(v); }
    // The expected text comes from the parameter's own formatting of its current normalised value,
    // so the tests hold no copies of the choice names.
    juce::String TextOf(int index) const
    {
        ZtParameter* p = rig.processor->getParameter(index);
        return p->getTextWithUnits(p->getValue());
    }

    WidgetRig rig;
};
}  // namespace

TEST_F(ChoiceFieldTest, StepsToTheNeighbourChoiceAndWraps)
{
    struct Row
    {
        const char* shows;
        int index;
        int from;
        bool forward;
        int to;
    };
    const Row rows[] = {
        {"Late Alg forward from the last wraps to 0", kLateAlg, 1, true, 0},
        {"Late Alg back from 0 wraps to 1", kLateAlg, 0, false, 1},
        {"ReflType back from 0 wraps to 12", kReflType, 0, false, 12},
        {"ReflType forward from 12 wraps to 0", kReflType, 12, true, 0},
        {"ReflType forward from 5", kReflType, 5, true, 6},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shows);
        ZtStaticTextPopupCtl field(&rig.blue, rig.processor.get(), row.index);
        ChangeCounter changes;
        field.addChangeListener(&changes);
        // Written before the recorder exists, so the single change counted below belongs to the
        // step.
        SetPlain(row.index, static_cast<float>(row.from));
        HostRecorder host(*rig.processor);
        field.stepChoice(row.forward);
        EXPECT_FLOAT_EQ(Plain(row.index), static_cast<float>(row.to));
        EXPECT_EQ(field.getText(), TextOf(row.index));
        // The host is told, outside any gesture.
        EXPECT_EQ(host.Count(HostRecorder::Kind::change, row.index), 1);
        EXPECT_EQ(host.Count(HostRecorder::Kind::gestureBegin), 0);
        // The change message is asynchronous.
        EXPECT_EQ(changes.count, 0);
        EXPECT_TRUE(PumpUntil([&] { return changes.count == 1; }, 2000));
        // The counter is declared after the field and dies before it, so it has to be taken off
        // the broadcaster's list first.
        field.removeChangeListener(&changes);
    }
}

TEST_F(ChoiceFieldTest, SteppingSkipsDisabledChoicesAndStopsWhenNoneIsLeft)
{
    ZtStaticTextPopupCtl field(&rig.blue, rig.processor.get(), kReflType);
    SetPlain(kReflType, 3.0f);
    // From 3, with 4 and 5 off, one step forward has to pass both and land on 6.
    field.setChoiceEnabled(4, false);
    field.setChoiceEnabled(5, false);
    field.stepChoice(true);
    EXPECT_FLOAT_EQ(Plain(kReflType), 6.0f);
    // Even the current choice 6 is off now, so the search has to end after finding nothing instead
    // of circling, and must write no value.
    for (int c = 0; c < 13; ++c)
        field.setChoiceEnabled(c, false);
    HostRecorder host(*rig.processor);
    field.stepChoice(true);
    field.stepChoice(false);
    EXPECT_FLOAT_EQ(Plain(kReflType), 6.0f);
    EXPECT_TRUE(host.Events().empty());
}

TEST_F(ChoiceFieldTest, MenuListsEveryChoiceWithTheCurrentOneTicked)
{
    ZtStaticTextPopupCtl field(&rig.blue, rig.processor.get(), kReflType);
    SetPlain(kReflType, 7.0f);
    field.setChoiceEnabled(2, false);
    ZtParameter* param = rig.processor->getParameter(kReflType);
    int count = 0;
    const juce::PopupMenu menu = field.createChoiceMenu();  // the iterator keeps a reference
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        const int choice = count++;
        SCOPED_TRACE(choice);
        // Item IDs start at 1 because JUCE keeps 0 for a menu closed without a choice: choice 0
        // has ID 1, choice 12 has ID 13.
        EXPECT_EQ(item.itemID, choice + 1);
        // Thirteen choices spread evenly over 0 to 1 lie 1/12 apart, so choice 3 is asked for as
        // 0.25.
        EXPECT_EQ(item.text, param->getTextWithUnits(static_cast<float>(choice) / 12.0f));
        EXPECT_FALSE(item.text.isEmpty());
        EXPECT_EQ(item.isTicked, choice == 7);
        // A disabled choice stays in the list, so the IDs of the items after it do not shift.
        EXPECT_EQ(item.isEnabled, choice != 2);
    }
    EXPECT_EQ(count, 13);

    int lateItems = 0;
    ZtStaticTextPopupCtl late(&rig.blue, rig.processor.get(), kLateAlg);
    const juce::PopupMenu lateMenu = late.createChoiceMenu();
    for (juce::PopupMenu::MenuItemIterator it(lateMenu); it.next();)
        ++lateItems;
    EXPECT_EQ(lateItems, 2);

    // Without a parameter there is no menu, no step, no text.
    ZtStaticTextPopupCtl unbound(&rig.blue, rig.processor.get(), 99);
    EXPECT_EQ(unbound.createChoiceMenu().getNumItems(), 0);
    unbound.stepChoice(true);
    unbound.updateText();
    EXPECT_TRUE(unbound.getText().isEmpty());
}

TEST_F(ChoiceFieldTest, AChosenItemWritesItsNormalisedValue)
{
    ZtStaticTextPopupCtl field(&rig.blue, rig.processor.get(), kReflType);
    ChangeCounter changes;
    field.addChangeListener(&changes);
    HostRecorder host(*rig.processor);
    // The argument is an item ID, not a choice: 4 - 1 = 3, and 3 / 12 is the 0.25 expected below.
    field.choiceMenuFinished(4);  // choice 3 of 0..12
    EXPECT_FLOAT_EQ(rig.processor->getParameter(kReflType)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(Plain(kReflType), 3.0f);
    EXPECT_EQ(field.getText(), TextOf(kReflType));
    // One entry in the whole list, for parameter 1, also shows that no gesture begin or end went
    // with the change.
    EXPECT_EQ(host.Describe(), std::vector<std::string>{"change 1 0.25"});
    EXPECT_TRUE(PumpUntil([&] { return changes.count == 1; }, 2000));

    // Dismissed: nothing.
    host.Clear();
    // 0 is the result JUCE gives for a menu closed without a choice.
    field.choiceMenuFinished(0);
    // A change message posted by mistake would arrive only now; without this wait the count would
    // still be 1 and hide it.
    PumpMessages(30);
    EXPECT_TRUE(host.Events().empty());
    EXPECT_EQ(changes.count, 1);
    field.removeChangeListener(&changes);
}

namespace
{
// The top-level window of the menu a click opened, if one is up.
juce::Component* OpenMenuWindow(const juce::Component& besides)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        juce::Component* c = desktop.getComponent(i);
        // The first visible desktop component that is neither the given one nor a tooltip is taken
        // for the menu, so a test using this must keep no other window open.
        if (c != &besides && c->isShowing() && dynamic_cast<juce::TooltipWindow*>(c) == nullptr)
            return c;
    }
    return nullptr;
}

// A "Late Alg" field on a window, its value at choice 0.
class ChoiceMenuTest : public ChoiceFieldTest
{
protected:
    ChoiceMenuTest()
        : host(*rig.processor), field(std::make_unique<ZtStaticTextPopupCtl>(&rig.blue, rig.processor.get(), kLateAlg))
    {
        field->setBounds(20, 20, 64, 20);
        field->updateText();
        host.addAndMakeVisible(*field);
        SetPlain(kLateAlg, 0.0f);
    }
    // Clicks the field, waits for its menu and moves the highlight to the second
    // item with the keys; returns the menu's window.
    juce::Component* OpenMenuAtSecondItem(DesktopWindow& window)
    {
        // The point lies inside the field, which covers x 20 to 84 and y 20 to 40.
        window.Click({40.0f, 30.0f});
        juce::Component* menu = nullptr;
        // The condition also stores the window it finds in menu. On a timeout the caller gets null
        // and has to check for it before using the menu.
        if (!PumpUntil([&] { return (menu = OpenMenuWindow(host)) != nullptr; }, 3000))
            return nullptr;
        menu->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
        menu->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
        return menu;
    }

    // Declared before the field, so the field is destroyed first, while its parent component still
    // exists.
    WidgetHost host;
    // Held by pointer so that a test can delete the field while its host and the window live on.
    std::unique_ptr<ZtStaticTextPopupCtl> field;
};
}  // namespace

TEST_F(ChoiceMenuTest, AClickShowsTheMenuWithoutBlockingAndItsChoiceIsTaken)
{
    DesktopWindow window(host);
    juce::Component* menu = OpenMenuAtSecondItem(window);
    ASSERT_NE(menu, nullptr);
    SavePng(RenderComponent(*menu), "widgets-choice-menu");
    menu->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    // The menu's result comes back through the message loop, so the test waits for the value to
    // leave 0.
    ASSERT_TRUE(PumpUntil([&] { return Plain(kLateAlg) != 0.0f; }, 3000));
    EXPECT_FLOAT_EQ(Plain(kLateAlg), 1.0f);
    EXPECT_EQ(field->getText(), TextOf(kLateAlg));
}

TEST_F(ChoiceMenuTest, AMenuOutlivingItsFieldChangesNothing)
{
    DesktopWindow window(host);
    ASSERT_NE(OpenMenuAtSecondItem(window), nullptr);
    field.reset();  // the editor closes while the menu is up
    // The menu may have closed together with its field, and both outcomes are accepted. If it is
    // still up, Return picks the second item, and that result must not touch the deleted field.
    if (juce::Component* still = OpenMenuWindow(host))
        still->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    PumpMessages(200);
    // Closes a menu that is still open, so that its window cannot be mistaken for the menu of a
    // later test.
    juce::PopupMenu::dismissAllActiveMenus();
    PumpMessages(50);
    EXPECT_FLOAT_EQ(Plain(kLateAlg), 0.0f);
}
