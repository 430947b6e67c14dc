#include "WidgetRig.h"

#include "GuiImageFiles.h"
#include "ProductInfo.h"
#include "ZtProcessor.h"
#include "ZtSlider.h"

namespace
{
constexpr int kDialFrameWidth = 44;
constexpr int kDialFrameHeight = 36;
constexpr int kDialFrames = 131;
constexpr int kMeterWidth = 11;
constexpr int kOutputMeterHeight = 169;
constexpr int kEnvMeterHeight = 73;
constexpr int kHandleSize = 14;
constexpr int kStripFrameSize = 10;

void Save(const juce::Image& image, const juce::File& file)
{
    if (!WritePng(image, file))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
}

// Frames one above the other, frame i in IndexColour(base + i).
void WriteVerticalStrip(const juce::File& file, int width, int height, int frames, int base)
{
    juce::Image image = Canvas(width, height * frames);
    {
        juce::Graphics g(image);
        for (int i = 0; i < frames; ++i)
        {
            g.setColour(IndexColour(base + i));
            g.fillRect(0, i * height, width, height);
        }
    }
    Save(image, file);
}

// 95 glyph cells of the display widths, glyph i in IndexColour(base + i).
void WriteFont(const juce::File& file, int base)
{
    int total = 0;
    for (int w : kDisplayFontGlyphWidths)
        total += w;
    juce::Image image = Canvas(total, kFontHeight);
    {
        juce::Graphics g(image);
        int x = 0;
        for (int i = 0; i < kDisplayFontGlyphCount; ++i)
        {
            g.setColour(IndexColour(base + i));
            g.fillRect(x, 0, kDisplayFontGlyphWidths[i], kFontHeight);
            x += kDisplayFontGlyphWidths[i];
        }
    }
    Save(image, file);
}

// Row r counted from the bottom in IndexColour(kMeterRowBase + r).
void WriteMeter(const juce::File& file, int height)
{
    juce::Image image = Canvas(kMeterWidth, height);
    {
        juce::Graphics g(image);
        for (int r = 0; r < height; ++r)
        {
            g.setColour(IndexColour(kMeterRowBase + r));
            g.fillRect(0, height - 1 - r, kMeterWidth, 1);
        }
    }
    Save(image, file);
}
}  // namespace

int DecodeIndex(juce::Colour c)
{
    if (c.getAlpha() != 0xff)
        return -1;
    const int low = c.getRed();
    const int high = c.getGreen() - 0x40;
    if (high < 0 || high > 0x0f || c.getBlue() != 0xff - low)
        return -1;
    return (high << 8) | low;
}

juce::String StripFile(int frames) { return "strip" + juce::String(frames) + ".png"; }

WidgetImages::WidgetImages()
{
    const juce::File& dir = Folder();
    WriteVerticalStrip(dir.getChildFile(GuiImageFiles::kDial), kDialFrameWidth, kDialFrameHeight, kDialFrames,
                       kDialBase);
    WriteVerticalStrip(dir.getChildFile(GuiImageFiles::kMeterSliderHandle), kHandleSize, kHandleSize, 1,
                       kHandleIndex);
    for (int frames : {2, 3, 4, 8})
        WriteVerticalStrip(dir.getChildFile(StripFile(frames)), kStripFrameSize, kStripFrameSize, frames,
                           kStripBase);
    WriteFont(dir.getChildFile(GuiImageFiles::kFontBlue), kBlueGlyphBase);
    WriteFont(dir.getChildFile(GuiImageFiles::kFontBlueNeg), kBlueNegGlyphBase);
    WriteFont(dir.getChildFile(GuiImageFiles::kFontRed), kRedGlyphBase);
    WriteMeter(dir.getChildFile(GuiImageFiles::kOutputMeter), kOutputMeterHeight);
    WriteMeter(dir.getChildFile(GuiImageFiles::kDynMeterGreen), kEnvMeterHeight);
    WriteMeter(dir.getChildFile(GuiImageFiles::kDynMeterBlue), kEnvMeterHeight);
}

WidgetRig::WidgetRig()
    : processor(MakePreparedProcessor()),
      guiFolder(images.Folder()),
      blue(getGuiImageFile(GuiImageFiles::kFontBlue)),
      blueNeg(getGuiImageFile(GuiImageFiles::kFontBlueNeg)),
      red(getGuiImageFile(GuiImageFiles::kFontRed)),
      dial(getGuiImageFile(GuiImageFiles::kDial), 1, kDialFrames),
      handle(getGuiImageFile(GuiImageFiles::kMeterSliderHandle), 1, 1),
      strip2(getGuiImageFile(StripFile(2)), 1, 2),
      strip3(getGuiImageFile(StripFile(3)), 1, 3),
      strip4(getGuiImageFile(StripFile(4)), 1, 4),
      strip8(getGuiImageFile(StripFile(8)), 1, 8)
{
}

WidgetHost::WidgetHost(ZtProcessor& p, int width, int height) : ZtEditor(p), processor(p)
{
    setSize(width, height);
}

void WidgetHost::beginGesture(int index)
{
    if (index < 0)
        return;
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
    meterEvents.push_back("changed " + juce::String(slider->getValue(), 3).toStdString());
    processor.setParamValueNotifyingHost(slider->getParameterIndex(), slider->getValue());
}

void WidgetHost::meterSliderDragEnded(ZtMeterSlider*)
{
    meterEvents.push_back("ended");
    processor.endParamGestures();
}
