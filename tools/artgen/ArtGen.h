// caldrine-artgen: draws every image the editor loads, the About window's logo
// and a preview of the whole editor, all with JUCE's software renderer and the
// generator's own pixel fonts.
#pragma once

#include "ArtFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace artgen
{
// The real image of a file of the list (ArtFileId), or its test-mode image.
juce::Image drawArtFile(int fileId);
juce::Image drawTestModeFile(int fileId);

// Writes every file of the list into `folder`, creating it. False (and a line on
// stderr) when a file cannot be written.
bool writeArtFiles(const juce::File& folder, bool testMode);

constexpr int kLogoWidth = 254;
constexpr int kLogoHeight = 114;
juce::Image drawLogo();

// The editor as it looks with every control on its place: a frame of each image
// drawn where the editor puts it, and sample texts in the display fonts.
juce::Image drawPreview();

juce::MemoryBlock encodePng(const juce::Image& image);
bool writePng(const juce::Image& image, const juce::File& file);

// The images of each file, by the module that draws them.
juce::Image drawDial();
juce::Image drawSelectButton();
juce::Image drawEnableButton();
juce::Image drawMeterSliderHandle();
juce::Image drawDisplayHandle(int fileId);
juce::Image drawRedHandle();
juce::Image drawMenuBarButton(int fileId);
juce::Image drawDisplayFont(int fileId);
juce::Image drawTimeFactor();
juce::Image drawTimeScale();
juce::Image drawEdrLabels();
juce::Image drawMeterImage(int fileId);

// A text the panel writes and the rectangle its pixels lie in (an engraved
// text's shadow included), in the panel's pixels.
struct PanelLabel
{
    juce::String text;
    juce::Rectangle<int> box;
};
// The editor's background; every text it writes is noted in labels when given,
// in drawing order.
juce::Image drawPanel(std::vector<PanelLabel>* labels = nullptr);
}  // namespace artgen
