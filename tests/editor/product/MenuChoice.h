// Choosing an item of the menu bar's preset or tools menu as a user does: a
// click on the menu button opens JUCE's pop-up menu in a window of its own, and
// a click on the item's row in that window chooses it. The clicks arrive through
// the windows' peers like the harness's others. The pop-up menu also follows the
// real pointer (it polls the X pointer while it is open), so the pointer is put
// on the item too, and back in the screen's corner afterwards.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

#include "EditorHarness.h"
#include "ZtPluginMenuBar.h"

namespace menu_choice
{
// Puts the X pointer in the screen's corner, out of every window, where the test
// main leaves it.
void ParkPointer();

std::set<juce::Component*> DesktopComponents();

// Clicks the menu bar's button of buttonRow in editorWindow (the editor's
// window), then the item id of the menu it opens (menu: that menu as the bar
// builds it). Fails the test when the pop-up does not show or take the click.
void Choose(DesktopWindow& editorWindow, ZtPluginMenuBar& bar, int buttonRow, const juce::PopupMenu& menu, int id);
}  // namespace menu_choice
