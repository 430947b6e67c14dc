// Finding and clicking the parts of the plug-in's own windows (dialogs, the
// preset manager) the way a user does: by their component names, through the
// window's peer (DesktopWindow).
#pragma once
#include <gtest/gtest.h>

#include "EditorHarness.h"
#include "PresetMgrWindow.h"

inline juce::Component* FindNamed(juce::Component& root, const juce::String& name)
{
    if (root.getName() == name)
        return &root;
    for (juce::Component* child : root.getChildren())
        if (juce::Component* found = FindNamed(*child, name))
            return found;
    return nullptr;
}

template <typename T>
T* FindOfClass(juce::Component& root)
{
    if (auto* t = dynamic_cast<T*>(&root))
        return t;
    for (juce::Component* child : root.getChildren())
        if (T* found = FindOfClass<T>(*child))
            return found;
    return nullptr;
}

// The centre of part, in window's coordinates (the driver's).
inline juce::Point<float> CentreOf(juce::Component& window, juce::Component& part)
{
    return window.getLocalPoint(&part, part.getLocalBounds().getCentre()).toFloat();
}

inline void ClickNamed(DesktopWindow& driver, juce::Component& window, const juce::String& name)
{
    juce::Component* part = FindNamed(window, name);
    ASSERT_NE(part, nullptr) << name;
    driver.Click(CentreOf(window, *part));
}

inline void ClickCloseButton(DesktopWindow& driver, juce::DocumentWindow& window)
{
    juce::Button* close = window.getCloseButton();
    ASSERT_NE(close, nullptr);
    driver.Click(CentreOf(window, *close));
}

// The window now in its modal state, of class T.
template <typename T>
T* ModalWindow()
{
    return dynamic_cast<T*>(juce::Component::getCurrentlyModalComponent());
}

// The centre of a row of the preset manager's list, in the window's coordinates.
inline juce::Point<float> RowCentre(PresetMgrWindow& window, int row)
{
    juce::ListBox& list = window.getManager().getListEditor().getListBox();
    return window.getLocalPoint(&list, list.getRowPosition(row, true).getCentre()).toFloat();
}
