// Shared set-up of the widget tests: the generator's test-mode images (every
// frame and glyph cell names its file and index, so a snapshot tells which one
// was drawn where) plus a few fixtures, the fonts and strips cut from them, a
// processor, and a host component that wires knobs and the meter slider to the
// processor's gestures the way the product editor does.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ArtFiles.h"
#include "BitmapFont.h"
#include "EditorHarness.h"
#include "ImageStrip.h"
#include "TestImages.h"
#include "ZtEditor.h"
#include "ZtMeterSlider.h"

// What a pixel names. The editor's own images come from the generator's test
// mode, whose colours name the file and the frame (or glyph): a pixel of file f,
// frame i decodes to f * kFileStride + i, with f the generator's file id. The few
// fixtures the product has no image for (strips of 3 and 8 frames, a meter whose
// every row names its height) decode to kFixtureBase + index.
constexpr int kFileStride = 256;
constexpr int kDialBase = artgen::kDial * kFileStride;            // 131 knob frames
constexpr int kSelectBase = artgen::kSelectButton * kFileStride;  // 2 frames
constexpr int kEnableBase = artgen::kEnableButton * kFileStride;  // 4 frames
constexpr int kBlueGlyphBase = artgen::kFontBlue * kFileStride;   // 95 glyphs
constexpr int kBlueNegGlyphBase = artgen::kFontBlueNeg * kFileStride;
constexpr int kRedGlyphBase = artgen::kFontRed * kFileStride;
constexpr int kHandleIndex = artgen::kMeterSlider * kFileStride;     // the threshold handle
constexpr int kOutputMeterLit = artgen::kOutputMeter * kFileStride;  // lit output bar
constexpr int kEnvInputMeterLit = artgen::kEnvInputMeter * kFileStride;
constexpr int kEnvLevelMeterLit = artgen::kEnvLevelMeter * kFileStride;
constexpr int kFixtureBase = 100000;
constexpr int kStripBase = kFixtureBase;            // 3 and 8-frame strips: + frame
constexpr int kMeterRowBase = kFixtureBase + 1000;  // row r from the image's bottom: + r
constexpr int kFontHeight = 14;

// The index a pixel names, -1 for a pixel no image drew (transparent, the white
// canvas, the caret, a blended edge).
int DecodeIndex(juce::Colour c);

// The fixture strips, named for their frame counts, and the row-coded meter.
juce::String StripFile(int frames);
constexpr const char* kRowMeterFile = "rows169.png";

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
    ImageStrip strip2;  // the choice step button
    ImageStrip strip3;  // fixture
    ImageStrip strip4;  // the envelope switch
    ImageStrip strip8;  // fixture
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
