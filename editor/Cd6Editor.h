// The product's editor: the fixed 670 x 512 panel with every control of the
// reverb, drawn from image strips and bitmap fonts. It binds each control to a
// parameter index, turns gestures into processor calls, and keeps the controls in
// step by polling the parameters and the effect's meters on one timer.
//
// While it exists it owns the instance's preset bank and preset manager, so A/B
// sets, undo and preset tracking exist only while the window is open.
//
// Message thread only. The only lock taken is the processor lock, around the
// meter reads (the audio thread writes the meters).
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

#include "BitmapFont.h"
#include "Cd6TimeResp.h"
#include "CdEqEarlyResp.h"
#include "CdEqLateResp.h"
#include "EdrComp.h"
#include "ImageStrip.h"
#include "RvbCtlComp.h"
#include "ZtBackgroundImageComponent.h"
#include "ZtEditText.h"
#include "ZtEditor.h"
#include "ZtImageButton.h"
#include "ZtImageStripComponent.h"
#include "ZtLookAndFeel.h"
#include "ZtMeterBar.h"
#include "ZtMeterSlider.h"
#include "ZtMeterVal.h"
#include "ZtPeakText.h"
#include "ZtPluginMenuBar.h"
#include "ZtPluginPresetMgr.h"
#include "ZtPresetMgr.h"
#include "ZtSlider.h"
#include "ZtStaticTextPopupCtl.h"
#include "reverb/ZtCDC.h"  // parameter indices

class Cd6Processor;

class Cd6Editor : public ZtEditor,
                  public juce::Slider::Listener,
                  public juce::Timer,
                  public juce::Button::Listener,
                  public juce::ChangeListener,
                  public ZtMeterSlider::Listener
{
public:
    // One knob: its parameter and its rectangle; the value field sits below it.
    struct KnobRow
    {
        int32_t param;
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
    };
    static constexpr int kNumKnobs = 23;
    static const KnobRow KnobLayoutTable[kNumKnobs];
    static constexpr int kValueFieldOffsetY = 36;  // pixels below the knob's top
    static constexpr int kValueFieldHeight = 14;

    // The fixed rectangles of the other controls, in layout order.
    enum Control
    {
        kReflTypePopup = 0,
        kReflTypeStepButton,
        kLateAlgPopup,
        kLateAlgStepButton,
        kEnvButton,
        kOutMeterL,
        kOutMeterR,
        kPeakTextL,
        kPeakTextR,
        kPeakReset,
        kEnvInputMeter,
        kEnvLevelMeter,
        kThresholdSlider,
        kEarlyDampDisplay,
        kLateDampDisplay,
        kTimeScaleButton,
        kTimeScaleLabel,
        kTimeDisplay,
        kDecayDisplay,
        kXyPad,
        kMenuBar,
        kBackground,
        kControlCount
    };
    static const juce::Rectangle<int> ControlRects[kControlCount];

    explicit Cd6Editor(Cd6Processor& processor);
    ~Cd6Editor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // ---- ZtEditor
    void applyPresetValue(int index, float plainValue) override;
    void setKnobDragMode(int mode) override;
    void setMeterUpdateMsec(int msec) override;
    void resetPeaks(int id) override;
    void backgroundClicked() override;

    // ---- listeners
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void timerCallback() override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void meterSliderValueChanged(ZtMeterSlider* slider) override;
    void meterSliderDragStarted(ZtMeterSlider* slider) override;
    void meterSliderDragEnded(ZtMeterSlider* slider) override;

    // The single place where a value reaches the controls.
    void parameterChanged(int index);
    void pollParameters();
    void updateMeters();
    void updateValueText(int row);
    void setupKnob(ZtImageKnob& knob);
    static int findKnobRow(int index);

    // ---- for tests and tools
    ZtImageKnob* getKnob(int row) const { return knobs[row]; }
    ZtEditText* getValueField(int row) const { return valueFields[row]; }
    ZtMeterSlider& getThresholdSlider() const { return *thresholdSlider; }
    ZtImageButton& getEnvButton() { return envButton; }
    ZtImageButton& getReflTypeStepButton() { return reflTypeStepButton; }
    ZtImageButton& getLateAlgStepButton() { return lateAlgStepButton; }
    ZtImageButton& getTimeScaleButton() { return timeScaleButton; }
    ZtImageStripComponent& getTimeScaleLabel() { return timeScaleLabel; }
    ZtStaticTextPopupCtl& getReflTypePopup() { return reflTypePopup; }
    ZtStaticTextPopupCtl& getLateAlgPopup() { return lateAlgPopup; }
    CdEqEarlyResp& getEarlyDampDisplay() const { return *earlyDampDisplay; }
    CdEqLateResp& getLateDampDisplay() const { return *lateDampDisplay; }
    Cd6TimeResp& getTimeDisplay() const { return *timeDisplay; }
    EdrComp& getDecayDisplay() const { return *decayDisplay; }
    RvbCtlComp& getXyPad() const { return *xyPad; }
    ZtPluginMenuBar& getMenuBar() { return menuBar; }
    ZtPluginPresetMgr& getPresetManager() { return presetManager; }
    ZtPresetMgr& getPresetBank() { return presetBank; }
    ZtPeakText& getPeakText(bool right) { return right ? peakTextR : peakTextL; }
    ZtMeterBar& getOutMeter(bool right) { return right ? outMeterR : outMeterL; }
    ZtBackgroundImageComponent& getBackground() { return background; }

private:
    bool lockMixOn() const;

    Cd6Processor* processor;  // the same processor as ZtEditor holds
    ImageStrip dialStrip;
    ImageStrip selectButtonStrip;
    ImageStrip enableButtonStrip;
    BitmapFont blueFont;
    BitmapFont blueNegFont;
    BitmapFont redFont;
    ImageStrip meterSliderStrip;
    ImageStrip timeFactorStrip;
    ImageStrip timeScaleStrip;
    ZtImageStripComponent timeScaleLabel;
    juce::OwnedArray<ZtImageKnob> knobs;
    juce::OwnedArray<ZtEditText> valueFields;
    std::unique_ptr<ZtMeterSlider> thresholdSlider;
    ZtImageButton envButton;
    ZtStaticTextPopupCtl reflTypePopup;
    ZtImageButton reflTypeStepButton;
    ZtStaticTextPopupCtl lateAlgPopup;
    ZtImageButton lateAlgStepButton;
    ZtValidMeterVal outLevelL, outLevelR;
    ZtPeakIndMeterVal outPeakL, outPeakR;
    ZtValidMeterVal envInputLevel;
    ZtValidMeterVal envLevel;
    ZtPeakText peakTextL, peakTextR;
    ZtMeterBar outMeterL, outMeterR;
    ZtMeterBar envInputMeter;
    ZtMeterBar envLevelMeter;
    ZtPeakResetCtl peakReset;
    std::unique_ptr<CdEqEarlyResp> earlyDampDisplay;
    std::unique_ptr<CdEqLateResp> lateDampDisplay;
    ZtImageButton timeScaleButton;
    std::unique_ptr<Cd6TimeResp> timeDisplay;
    std::unique_ptr<EdrComp> decayDisplay;
    std::unique_ptr<RvbCtlComp> xyPad;
    std::vector<float> paramCache;  // last normalised value taken over; -1 forces the first poll
    ZtPresetMgr presetBank;
    ZtPluginPresetMgr presetManager;
    ZtPluginMenuBar menuBar;
    ZtBackgroundImageComponent background;
    ZtLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Cd6Editor)
};
