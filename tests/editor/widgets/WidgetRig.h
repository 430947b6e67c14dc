// Shared set-up of the widget tests: a folder of index-coloured images under the
// editor's real file names (every frame, glyph cell and meter row names its
// index, so a snapshot tells which one was drawn where), the fonts and strips cut
// from it, a processor, and a host component that wires knobs and the meter
// slider to the processor's gestures the way the product editor does.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BitmapFont.h"
#include "EditorHarness.h"
#include "ImageStrip.h"
#include "TestImages.h"
#include "ZtEditor.h"
#include "ZtMeterSlider.h"

// Index colours: each file of the rig draws in its own block of indices, so a
// pixel also tells which image it came from.
constexpr int kDialBase = 0;             // 131 knob frames
constexpr int kStripBase = 200;          // 2, 3, 4 and 8-frame test strips: 200 + frame
constexpr int kBlueGlyphBase = 300;      // 95 glyphs
constexpr int kBlueNegGlyphBase = 400;   // 95 glyphs
constexpr int kRedGlyphBase = 500;       // 95 glyphs
constexpr int kMeterRowBase = 1000;      // row r from the image's bottom: kMeterRowBase + r
constexpr int kHandleIndex = 700;        // the meter slider handle
constexpr int kFontHeight = 14;

// The index a rig pixel names, -1 for a pixel no rig image drew (transparent, the
// white canvas, the caret).
int DecodeIndex(juce::Colour c);

// The test strips, named for their frame counts.
juce::String StripFile(int frames);

class WidgetImages
{
public:
    WidgetImages();

    const juce::File& Folder() const { return folder.Folder(); }

private:
    TempImageFolder folder;
};

// Images, fonts and strips of the rig, with getGuiImageFile pointed at them.
class WidgetRig
{
public:
    WidgetRig();

    std::unique_ptr<Cd6Processor> processor;
    WidgetImages images;
    ScopedGuiImageFolder guiFolder;
    BitmapFont blue;
    BitmapFont blueNeg;
    BitmapFont red;
    ImageStrip dial;
    ImageStrip handle;
    ImageStrip strip2;
    ImageStrip strip3;
    ImageStrip strip4;
    ImageStrip strip8;
};

// A plain white window body holding widgets, keyboard focus container like the
// editor, turning knob drags and meter-slider drags into the processor's
// gestures and value writes as the product editor does.
class WidgetHost : public ZtEditor, public juce::Slider::Listener, public ZtMeterSlider::Listener
{
public:
    explicit WidgetHost(ZtProcessor& processor, int width = 300, int height = 200);

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void meterSliderValueChanged(ZtMeterSlider* slider) override;
    void meterSliderDragStarted(ZtMeterSlider* slider) override;
    void meterSliderDragEnded(ZtMeterSlider* slider) override;
    void resetPeaks(int id) override { resetIds.push_back(id); }
    void backgroundClicked() override { ++backgroundClicks; }

    // "started", "changed 0.25", "ended": what the meter slider told its listener.
    std::vector<std::string> meterEvents;
    std::vector<int> resetIds;
    int backgroundClicks = 0;

private:
    void beginGesture(int index);
    ZtProcessor& processor;
};

// The index drawn at (x, y) of image, -1 when none.
inline int IndexAt(const juce::Image& image, int x, int y) { return DecodeIndex(image.getPixelAt(x, y)); }
