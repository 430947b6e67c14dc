/*
 * Clicks an item in a real pop-up menu and waits until the menu has gone. Choose first turns the
 * id into a row number using the caller's copy of the menu, then opens the menu with a click,
 * takes the showing desktop window that was not there before as the pop-up, and uses the row
 * number to pick the child to click. The copy and the pop-up must therefore list the same rows in
 * the same order.
 */
#include "MenuChoice.h"

#include <gtest/gtest.h>

// Last: X11's macros (KeyPress, None, ...) would rename JUCE's names above.
#include <X11/Xlib.h>

namespace menu_choice
{
namespace
{
// JUCE's pop-up menu takes no mouse release within 250 ms of opening.
constexpr int kMenuSettleMs = 300;

void WarpPointer(juce::Point<int> screen)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screen.x, screen.y);
    // Makes the server carry out the move before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
}

// The row of menu (in MenuItemIterator order, which is the order of the pop-up's
// rows) that holds id; -1 when none.
int RowOf(const juce::PopupMenu& menu, int id)
{
    int row = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); ++row)
        if (it.getItem().itemID == id)
            return row;
    return -1;
}

}  // namespace

void ParkPointer()
{
    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getTotalBounds(false);
    // The bottom right of the bounds lies just outside them: on a 1920 by 1080 screen it is (1920,
    // 1080), and the pointer goes to (1919, 1079).
    WarpPointer(screen.getBottomRight() - juce::Point<int>(1, 1));
}

std::set<juce::Component*> DesktopComponents()
{
    std::set<juce::Component*> all;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        all.insert(desktop.getComponent(i));
    return all;
}

void Choose(DesktopWindow& editorWindow, ZtPluginMenuBar& bar, int buttonRow, const juce::PopupMenu& menu, int id)
{
    const int row = RowOf(menu, id);
    ASSERT_GE(row, 0) << "no item " << id;
    const std::set<juce::Component*> before = DesktopComponents();
    ZtImageButton& button = bar.getButton(buttonRow);
    editorWindow.Click(button.getBounds().getCentre().toFloat() + bar.getPosition().toFloat());
    juce::Component* popup = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (juce::Component* c : DesktopComponents())
            if (before.count(c) == 0 && c->isShowing())
                popup = c;
        return popup != nullptr;
    })) << "the menu did not open";
    // Turns null if the pop-up is deleted during the wait below, so the test fails there instead
    // of using a dead pointer.
    juce::Component::SafePointer<juce::Component> alive(popup);
    PumpMessages(kMenuSettleMs);
    ASSERT_NE(alive.getComponent(), nullptr) << "the menu closed by itself";
    ASSERT_GT(popup->getNumChildComponents(), row);
    juce::Component& item = *popup->getChildComponent(row);
    const juce::Point<int> centre = popup->getLocalPoint(&item, item.getLocalBounds().getCentre());
    WarpPointer(popup->localPointToGlobal(centre));
    {
        DesktopWindow menuWindow(*popup, DesktopWindow::Adopt {});
        menuWindow.MoveMouse(centre.toFloat());
        PumpMessages(20);  // the row under the pointer lights up
        menuWindow.Click(centre.toFloat());
        EXPECT_TRUE(PumpUntil([&] { return menuWindow.IsGone(); })) << "the menu did not take the click";
    }
    ParkPointer();
}
}  // namespace menu_choice
