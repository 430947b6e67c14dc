/*
 * Builds the images, fonts and processor that widget tests draw with, and turns pixels and widget
 * callbacks into values a test can check. Constructing the rig fills an image folder with copied
 * test-mode images and generated fixtures, then loads fonts and strips from it. DecodeIndex goes
 * the other way, from a drawn colour back to the index it names. The host component forwards
 * slider callbacks to the processor as a begin, value, end sequence and logs those of the meter
 * slider.
 */
#include "WidgetRig.h"

#include "GuiImageFiles.h"
#include "ProductInfo.h"
#include "ZtProcessor.h"
#include "ZtSlider.h"

#include "ArtTestMode.h"

namespace
{
constexpr int kStripFrameSize = 10;
constexpr int kMeterWidth = 11;
constexpr int kRowMeterHeight = 169;

void Save(const juce::Image& image, const juce::File& file)
{
    if (!WritePng(image, file))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
}

// Frames one above the other, frame i in IndexColour(i).
void WriteVerticalStrip(const juce::File& file, int frames)
{
    juce::Image image = Canvas(kStripFrameSize, kStripFrameSize * frames);
    {
        // The inner scope destroys the Graphics before the image is saved, so drawing is finished
        // by then.
        juce::Graphics g(image);
        for (int i = 0; i < frames; ++i)
        {
            g.setColour(IndexColour(i));
            g.fillRect(0, i * kStripFrameSize, kStripFrameSize, kStripFrameSize);
        }
    }
    Save(image, file);
}

// Row r counted from the bottom in IndexColour(1000 + r).
void WriteRowMeter(const juce::File& file)
{
    juce::Image image = Canvas(kMeterWidth, kRowMeterHeight);
    {
        juce::Graphics g(image);
        for (int r = 0; r < kRowMeterHeight; ++r)
        {
            // The base is subtracted because DecodeFixture adds it back: row 5 is painted as 1005
            // and decodes to 101005.
            g.setColour(IndexColour(kMeterRowBase - kFixtureBase + r));
            // Image y grows downward, so row 0 lands at y = 168 and row 168 at y = 0.
            g.fillRect(0, kRowMeterHeight - 1 - r, kMeterWidth, 1);
        }
    }
    Save(image, file);
}

// Red holds the low byte, green the high four bits plus 0x40, and blue must be the complement of
// red, which rejects most unrelated colours. Index 1005 is 0x3ED: red 0xED, green 0x43, blue 0x12.
int DecodeFixture(juce::Colour c)
{
    if (c.getAlpha() != 0xff)
        return -1;
    const int low = c.getRed();
    const int high = c.getGreen() - 0x40;
    if (high < 0 || high > 0x0f || c.getBlue() != 0xff - low)
        return -1;
    return kFixtureBase + ((high << 8) | low);
}
}  // namespace

int DecodeIndex(juce::Colour c)
{
    if (artgen::isTestModeColour(c))
        return artgen::decodeFileId(c) * kFileStride + artgen::decodeFrameIndex(c);
    return DecodeFixture(c);
}

juce::String StripFile(int frames) { return "strip" + juce::String(frames) + ".png"; }

WidgetImages::WidgetImages()
{
    const juce::File& dir = Folder();
    const juce::File testMode = BuiltTestModeGuiImages();
    for (const GuiImageFiles::Entry& entry : GuiImageFiles::kAll)
        if (!testMode.getChildFile(entry.file).copyFileTo(dir.getChildFile(entry.file)))
            ADD_FAILURE() << "no test-mode image " << entry.file << " in " << testMode.getFullPathName();
    for (int frames : { 3, 8 })
        WriteVerticalStrip(dir.getChildFile(StripFile(frames)), frames);
    WriteRowMeter(dir.getChildFile(kRowMeterFile));
}

// Members initialise in their declaration order: the images must exist and guiFolder must be set
// before getGuiImageFile supplies the paths for fonts and strips.
WidgetRig::WidgetRig()
    : processor(MakePreparedProcessor()), guiFolder(images.Folder()), blue(getGuiImageFile(GuiImageFiles::kFontBlue)),
      blueNeg(getGuiImageFile(GuiImageFiles::kFontBlueNeg)), red(getGuiImageFile(GuiImageFiles::kFontRed)),
      dial(getGuiImageFile(GuiImageFiles::kDial), 1, 131),
      handle(getGuiImageFile(GuiImageFiles::kMeterSliderHandle), 1, 1),
      strip2(getGuiImageFile(GuiImageFiles::kSelectButton), 1, 2), strip3(getGuiImageFile(StripFile(3)), 1, 3),
      strip4(getGuiImageFile(GuiImageFiles::kEnableButton), 1, 4), strip8(getGuiImageFile(StripFile(8)), 1, 8)
{
}

WidgetHost::WidgetHost(ZtProcessor& p, int width, int height) : ZtEditor(p), processor(p) { setSize(width, height); }

void WidgetHost::beginGesture(int index)
{
    // A negative index means no parameter is attached, so no gesture opens.
    if (index < 0)
        return;
    // The parameter is registered first so that the begin call has it to act on.
    processor.addGestureParam(index);
    processor.beginParamGestures();
}

void WidgetHost::sliderDragStarted(juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<ZtSlider*>(slider))
        beginGesture(knob->getParameterIndex());
}

void WidgetHost::sliderValueChanged(juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<ZtSlider*>(slider); knob != nullptr && knob->getParameterIndex() >= 0)
        processor.setParamValueNotifyingHost(knob->getParameterIndex(), static_cast<float>(knob->getValue()));
}

void WidgetHost::sliderDragEnded(juce::Slider*) { processor.endParamGestures(); }

void WidgetHost::meterSliderDragStarted(ZtMeterSlider* slider)
{
    meterEvents.push_back("started");
    beginGesture(slider->getParameterIndex());
}

void WidgetHost::meterSliderValueChanged(ZtMeterSlider* slider)
{
    // Logged with three decimals, so 0.5 reads "changed 0.500".
    meterEvents.push_back("changed " + juce::String(slider->getValue(), 3).toStdString());
    processor.setParamValueNotifyingHost(slider->getParameterIndex(), slider->getValue());
}

void WidgetHost::meterSliderDragEnded(ZtMeterSlider*)
{
    meterEvents.push_back("ended");
    processor.endParamGestures();
}
