// One of each widget on the real panel, in a real window, drawn with the real
// artwork at the places the product editor gives them: the picture to look at
// when judging the widgets together (editor-test-output/widgets-bench-window.png).
#include <gtest/gtest.h>

#include "GuiImageFiles.h"
#include "ProductInfo.h"
#include "WidgetRig.h"
#include "ZtBackgroundImageComponent.h"
#include "ZtEditText.h"
#include "ZtImageButton.h"
#include "ZtImageStripComponent.h"
#include "ZtLookAndFeel.h"
#include "ZtMeterBar.h"
#include "ZtMeterVal.h"
#include "ZtParameter.h"
#include "ZtPeakText.h"
#include "ZtProcessor.h"
#include "ZtSlider.h"
#include "ZtStaticText.h"
#include "ZtStaticTextPopupCtl.h"

namespace
{
// Builds one of each editor widget on the panel image, photographs the window, saves the picture
// and checks that the widgets changed the panel's pixels. Bench owns all of it: image strips and
// fonts feed the widgets, meter values feed the bars, and the processor supplies the parameters.
// Artwork is looked up by name while Bench is being constructed, so the image folder must be set
// before that. Everything sits in the host's coordinates, which are also the panel's pixel
// coordinates, and this is what makes the later comparison possible.
juce::File Gui(const char* name) { return getGuiImageFile(name); }

// The holders' clock stands still: a slow run (a sanitizer build) must not let the
// readings expire between setting them and the snapshot.
ZtMeterClock StillClock()
{
    return [] { return 1.0; };
}

// Widgets hold pointers to strips, fonts and meter values that are members beside them. C++ builds
// members in declaration order and destroys them in reverse, so whatever is pointed to has to stay
// declared above its user.
struct Bench
{
    // The processor is only referred to, so it must outlive the bench.
    explicit Bench(ZtProcessor& p)
        : host(p, 670, 512), dial(Gui(GuiImageFiles::kDial), 1, 131),
          selectStrip(Gui(GuiImageFiles::kSelectButton), 1, 2), enableStrip(Gui(GuiImageFiles::kEnableButton), 1, 4),
          handleStrip(Gui(GuiImageFiles::kMeterSliderHandle), 1, 1),
          factorStrip(Gui(GuiImageFiles::kTimeResponseFactor), 1, 2),
          scaleStrip(Gui(GuiImageFiles::kTimeResponseScale), 1, 2), blue(Gui(GuiImageFiles::kFontBlue)),
          blueNeg(Gui(GuiImageFiles::kFontBlueNeg)), red(Gui(GuiImageFiles::kFontRed)), background(&host),
          knob("", &p, 25), field(&blue, &blueNeg), wetField(&blue, &blueNeg), choice(&blue, &p, 1), stepButton(""),
          envButton(""), timeButton(""), presetName(&blue), outLevel(-96.0f, false, StillClock()),
          outPeak(-96.0f, false, 24.0f, StillClock()), envInput(-96.0f, false, StillClock()),
          envLevel(0.0f, true, StillClock()), outMeter(kOutputMeterBarConfig, &outLevel, &outPeak),
          envInputMeter(kEnvInputMeterBarConfig, &envInput, nullptr),
          envLevelMeter(kEnvLevelMeterBarConfig, &envLevel, nullptr), peakText(&blue, &red), overText(&blue, &red),
          peakReset(&host, 0), slider(&p)
    {
        blue.setSpacing(-1);  // as the editor sets its blue and red fonts
        red.setSpacing(-1);
        background.setImage(ImageStrip::LoadImageFile(Gui(GuiImageFiles::kPanel)));
        // Added first because JUCE draws later children in front; added last, the panel would
        // cover the widgets.
        host.addAndMakeVisible(background);
        background.setBounds(0, 0, 670, 512);

        knob.setRange(0.0, 1.0, 0.0);
        knob.setKnobStrip(&dial);
        knob.setLookAndFeel(&lookAndFeel);
        // Read in after the range and strip are set, so the knob shows parameter 25 on its final
        // scale.
        knob.updateFromParameter();
        place(knob, 597, 436, 44, 36);
        // The same parameter as the knob, shown directly beneath it: the knob ends at 436 + 36 =
        // 472, where this field begins.
        field.setParameter(&p, 25);
        place(field, 597, 472, 44, 14);
        // This is the field the test clicks and edits, so it has a parameter of its own.
        wetField.setParameter(&p, 23);
        place(wetField, 597, 395, 44, 14);

        choice.updateText();
        place(choice, 15, 372, 64, 20);
        stepButton.setImageStrip(&selectStrip, false);
        place(stepButton, 81, 367, 32, 32);
        envButton.setImageStrip(&enableStrip, false);
        // Sets the picture only: without a notification no click or state listener runs.
        envButton.setToggleState(true, juce::dontSendNotification);
        place(envButton, 456, 38, 58, 32);
        timeButton.setImageStrip(&factorStrip, true);
        place(timeButton, 395, 50, 35, 8);
        timeLabel.setStrip(&scaleStrip);
        place(timeLabel, 113, 130, 321, 6);
        presetName.setText("Default");
        place(presetName, 187, 6, 174, 18);

        // The readings go into the meter values, not the bars, which were given pointers to them
        // at construction.
        outLevel.setValue(-9.0f, true);
        outPeak.setValue(-4.0f, true);
        envInput.setValue(-20.0f, true);
        envLevel.setValue(-9.0f, true);
        place(outMeter, 592, 99, 11, 169);
        place(envInputMeter, 477, 99, 11, 73);
        place(envLevelMeter, 524, 99, 11, 73);
        // One readout gets a peak below zero and the other one above it, so both cases are in the
        // picture.
        peakText.showPeak(-4.04f);
        place(peakText, 586, 81, 24, 15);
        overText.showPeak(1.2f);
        place(overText, 627, 81, 24, 15);
        // Spans both readouts: it starts at the first one's 586 and ends at 586 + 65 = 651, the
        // same as 627 + 24. Being placed after them, it lies in front.
        place(peakReset, 586, 81, 65, 15);

        slider.setImageStrip(&handleStrip);
        slider.setValue(0.6f);
        place(slider, 463, 93, 14, 87);
    }
    // JUCE wants a look-and-feel detached before it is destroyed. It is also declared above the
    // knob, so it outlives it.
    ~Bench() { knob.setLookAndFeel(nullptr); }

    // The host does not take ownership; the widgets remain members of the bench. The order of
    // calls is also the stacking order, back to front.
    void place(juce::Component& c, int x, int y, int w, int h)
    {
        host.addAndMakeVisible(c);
        c.setBounds(x, y, w, h);
    }

    // Declared first and so destroyed last, after its children have removed themselves from it.
    WidgetHost host;
    ImageStrip dial, selectStrip, enableStrip, handleStrip, factorStrip, scaleStrip;
    BitmapFont blue, blueNeg, red;
    ZtLookAndFeel lookAndFeel;
    ZtBackgroundImageComponent background;
    ZtImageKnob knob;
    ZtEditText field;
    ZtEditText wetField;
    ZtStaticTextPopupCtl choice;
    ZtImageButton stepButton;
    ZtImageButton envButton;
    ZtImageButton timeButton;
    ZtImageStripComponent timeLabel;
    ZtStaticText presetName;
    ZtValidMeterVal outLevel;
    ZtPeakIndMeterVal outPeak;
    ZtValidMeterVal envInput;
    ZtValidMeterVal envLevel;
    ZtMeterBar outMeter;
    ZtMeterBar envInputMeter;
    ZtMeterBar envLevelMeter;
    ZtPeakText peakText;
    ZtPeakText overText;
    ZtPeakResetCtl peakReset;
    ZtMeterSlider slider;
};
}  // namespace

TEST(BenchWindowTest, OneOfEachWidgetOnThePanelWithTheRealArtwork)
{
    const juce::File folder = BuiltGuiImages();
    // Stops at once when the artwork is absent, since the pixel comparison below would have no
    // panel to compare with.
    ASSERT_TRUE(folder.getChildFile(GuiImageFiles::kPanel).existsAsFile()) << folder.getFullPathName();
    // Must come before the bench, whose constructor resolves the image names, and stay in scope
    // until the panel is loaded again below.
    ScopedGuiImageFolder images(folder);
    auto processor = MakePreparedProcessor();
    Bench bench(*processor);
    // Declared after the bench, so the window is gone before the host component it shows.
    DesktopWindow window(bench.host);

    // A value field being edited, with part of its text selected.
    window.Click(bench.wetField.getBounds().getCentre().toFloat());
    ASSERT_TRUE(bench.wetField.isEditing());
    bench.wetField.setSelection(0, 2);
    // Gives the message loop time to handle the focus change and repaints before the picture is
    // taken.
    PumpMessages(30);
    const juce::Image shot = window.Snapshot();
    const juce::File png = SavePng(shot, "widgets-bench-window");
    EXPECT_TRUE(png.existsAsFile());

    // Every widget drew something of its own over the panel.
    const juce::Image panel = ImageStrip::LoadImageFile(getGuiImageFile(GuiImageFiles::kPanel));
    // A single differing pixel is enough. Bounds are relative to the host, so this works only for
    // its direct children, with the panel at 0, 0.
    const auto differsFromPanel = [&](const juce::Component& c) {
        const juce::Rectangle<int> r = c.getBounds();
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (shot.getPixelAt(x, y) != panel.getPixelAt(x, y))
                    return true;
        return false;
    };
    // The background and the reset area are absent because neither is expected to differ from the
    // panel.
    const juce::Component* drawn[] = { &bench.knob,      &bench.field,         &bench.choice,        &bench.stepButton,
                                       &bench.envButton, &bench.timeButton,    &bench.timeLabel,     &bench.presetName,
                                       &bench.outMeter,  &bench.envInputMeter, &bench.envLevelMeter, &bench.peakText,
                                       &bench.overText,  &bench.slider,        &bench.wetField };
    for (const juce::Component* c : drawn)
        EXPECT_TRUE(differsFromPanel(*c)) << "nothing drawn at " << c->getBounds().toString();
    // The reset area draws nothing of its own: outside the readouts it shows the panel.
    EXPECT_EQ(shot.getPixelAt(617, 82), panel.getPixelAt(617, 82));
}
