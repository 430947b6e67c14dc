// What the display tests share: a stand-in for the editor around one display (an
// opaque backdrop with the display as its only child), pixel searches on test-mode
// images, and golden images compared with a tolerance.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "Cd6Processor.h"
#include "EditorHarness.h"

// The editor's part around a display: a plain colour, or the panel's pixels at
// the display's place in the editor, so that a snapshot shows it as a user sees it.
class DisplayBackdrop : public juce::Component
{
public:
    // Plain: the backdrop's colour everywhere.
    DisplayBackdrop(juce::Component& display, juce::Colour colour);
    // The panel image (from the current image folder) cut at place.
    DisplayBackdrop(juce::Component& display, juce::Rectangle<int> place);
    ~DisplayBackdrop() override;

    void paint(juce::Graphics& g) override;

private:
    juce::Component& display;
    juce::Colour colour;
    juce::Image panel;
    juce::Rectangle<int> place;
};

// The plain backdrop of the golden images: darker than every colour the displays draw.
inline const juce::Colour kGoldenBackdrop{0xff202428};

// A display of the given size on the plain backdrop in its own window on the
// desktop, set up by setUp and then painted once (so that it has drawn its
// handles where it hit-tests them).
template <typename Display>
struct ShownDisplay
{
    ShownDisplay(Cd6Processor& p, int width, int height, const std::function<void(Display&)>& setUp = {})
        : display(&p)
    {
        display.setSize(width, height);
        if (setUp)
            setUp(display);
        backdrop.setSize(width, height);
        window = std::make_unique<DesktopWindow>(backdrop);
        Snapshot();
    }
    juce::Image Snapshot() { return shot = window->Snapshot(); }

    Display display;
    DisplayBackdrop backdrop{display, kGoldenBackdrop};
    std::unique_ptr<DesktopWindow> window;
    juce::Image shot;
};

// The display drawn from the product's artwork on the panel around its place in
// the editor, saved as "<name>-panel.png" for a person to look at.
template <typename Display>
void SavePanelView(Cd6Processor& p, juce::Rectangle<int> place, const juce::String& name,
                   const std::function<void(Display&)>& setUp = {})
{
    ScopedGuiImageFolder art(BuiltGuiImages());
    Display display(&p);
    display.setSize(place.getWidth(), place.getHeight());
    if (setUp)
        setUp(display);
    DisplayBackdrop panel(display, place);
    SavePng(RenderComponent(panel), name + "-panel");
}

// Bounds of the pixels of image inside area for which match holds (empty when none).
juce::Rectangle<int> MatchingBounds(const juce::Image& image, const std::function<bool(juce::Colour)>& match,
                                    juce::Rectangle<int> area = {});
int CountMatching(const juce::Image& image, const std::function<bool(juce::Colour)>& match,
                  juce::Rectangle<int> area = {});
// A pixel of a test-mode image: file is an artgen file id, frame -1 any frame.
std::function<bool(juce::Colour)> IsTestModePixel(int file, int frame = -1);
std::function<bool(juce::Colour)> IsColour(juce::Colour c);
// Every channel within tolerance of c's.
std::function<bool(juce::Colour)> IsNear(juce::Colour c, int tolerance);

// Compares image with the golden "tests/editor/displays/golden/<name>.png": a pixel
// differs when a channel moves by more than a small step (anti-aliasing), and a
// few differing pixels are tolerated. The image is saved under the build tree;
// with CALDRINE_UPDATE_GOLDENS=1 it replaces the golden instead (give the reason
// in the commit message).
void ExpectMatchesGolden(const juce::Image& image, const juce::String& name);
