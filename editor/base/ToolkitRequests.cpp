// The only file of the editor that sees the toolkit's X declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ToolkitRequests.h"

#include <juce_gui_basics/juce_gui_basics.h>

void FlushToolkitRequests()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        if (::Display* display = windowSystem->getDisplay())
            juce::X11Symbols::getInstance()->xSync(display, False);
    }
#endif
}
