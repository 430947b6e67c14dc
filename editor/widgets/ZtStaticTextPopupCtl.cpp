/*
 * Lets the user pick one choice of a stepped parameter, by menu or by single steps. Both ways
 * count choices from 0, read the range afresh from the parameter, write through the processor so
 * that the host hears of it, then refresh the text and send a change message. The enabled flags
 * are sized once, in the constructor, and steer both the steps and the menu.
 */
#include "ZtStaticTextPopupCtl.h"

#include "ZtParameter.h"
#include "ZtProcessor.h"

ZtStaticTextPopupCtl::ZtStaticTextPopupCtl(BitmapFont* f, ZtProcessor* p, int index)
    : ZtStaticText(f), processor(p), paramIndex(index)
{
    if (ZtParameter* param = boundParameter())
        enabled.assign(static_cast<size_t>(juce::jmax(0, choicesOf(*param).range + 1)), true);
}

ZtParameter* ZtStaticTextPopupCtl::boundParameter() const
{
    return processor != nullptr ? processor->getParameter(paramIndex) : nullptr;
}

ZtStaticTextPopupCtl::Choices ZtStaticTextPopupCtl::choicesOf(const ZtParameter& param) const
{
    // The record's float range and value, truncated toward zero.
    Choices c;
    // A parameter from 1 to 4 that stands at 3 gives min 1, range 3 and current 2: four choices,
    // numbered 0 to 3.
    c.min = static_cast<int>(param.getMinValue());
    c.range = static_cast<int>(param.getMaxValue()) - c.min;
    c.current = static_cast<int>(param.getPlainValue()) - c.min;
    return c;
}

float ZtStaticTextPopupCtl::normalisedChoice(int c, int range)
{
    // Choice 2 of range 3 gives 0.667; the test avoids a division by zero for a single choice.
    return range > 0 ? static_cast<float>(c) / static_cast<float>(range) : 0.0f;
}

void ZtStaticTextPopupCtl::setChoiceEnabled(int choice, bool on)
{
    if (choice >= 0 && choice < static_cast<int>(enabled.size()))
        enabled[static_cast<size_t>(choice)] = on;
}

bool ZtStaticTextPopupCtl::isChoiceEnabled(int choice) const
{
    // A choice outside the flags counts as disabled; if no parameter was bound at construction,
    // the flags are empty and that holds for every choice.
    return choice >= 0 && choice < static_cast<int>(enabled.size()) && enabled[static_cast<size_t>(choice)];
}

void ZtStaticTextPopupCtl::updateText()
{
    if (ZtParameter* param = boundParameter())
        setText(param->getTextWithUnits(param->getValue()));
}

void ZtStaticTextPopupCtl::stepChoice(bool forward)
{
    ZtParameter* param = boundParameter();
    if (param == nullptr)
        return;
    const Choices choices = choicesOf(*param);
    const int n = choices.range + 1;
    int c = choices.current;
    // At most one lap: with every choice disabled nothing changes.
    bool found = false;
    // The last of the n tries lands on the starting choice again, so when it alone is enabled it
    // is set once more and the change message still goes out.
    for (int tries = 0; tries < n && !found; ++tries)
    {
        c += forward ? 1 : -1;
        if (c >= n)
            c = 0;
        else if (c < 0)
            c = n - 1;
        found = isChoiceEnabled(c);
    }
    if (!found)
        return;
    processor->setParamPlainValueNotifyingHost(paramIndex, static_cast<float>(choices.min + c));
    updateText();
    sendChangeMessage();
}

juce::PopupMenu ZtStaticTextPopupCtl::createChoiceMenu() const
{
    juce::PopupMenu menu;
    ZtParameter* param = boundParameter();
    if (param == nullptr)
        return menu;
    const Choices choices = choicesOf(*param);
    for (int i = 0; i <= choices.range; ++i)
    {
        const juce::String text = param->getTextWithUnits(normalisedChoice(i, choices.range));
        // The first choice without a text ends the menu.
        if (text.isEmpty())
            break;
        // Ids start at 1 because JUCE reports a dismissed menu as 0; choiceMenuFinished takes the
        // 1 off again.
        menu.addItem(i + 1, text, isChoiceEnabled(i), i == choices.current);
    }
    return menu;
}

void ZtStaticTextPopupCtl::choiceMenuFinished(int result)
{
    ZtParameter* param = boundParameter();
    if (result <= 0 || param == nullptr)
        return;
    processor->setParamValueNotifyingHost(paramIndex, normalisedChoice(result - 1, choicesOf(*param).range));
    updateText();
    sendChangeMessage();
}

void ZtStaticTextPopupCtl::mouseDown(const juce::MouseEvent&)
{
    ZtParameter* param = boundParameter();
    if (param == nullptr)
        return;
    juce::PopupMenu menu = createChoiceMenu();
    const auto options =
        juce::PopupMenu::Options().withTargetComponent(this).withItemThatMustBeVisible(choicesOf(*param).current + 1);
    // The menu runs asynchronously (no modal loops inside a host); the editor may
    // close while it is up.
    menu.showMenuAsync(options, [safe = juce::Component::SafePointer<ZtStaticTextPopupCtl>(this)](int result) {
        if (safe != nullptr)
            safe->choiceMenuFinished(result);
    });
}
