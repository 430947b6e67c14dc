#include "Cd6Editor.h"

#include "Cd6Processor.h"
#include "GuiImageFiles.h"
#include "ProductInfo.h"
#include "ZtParameter.h"
#include "ZtPrefsFile.h"
#include "framework/ZtLog.h"
#include "reverb/ZtCDC.h"

namespace
{
constexpr char kTag[] = "Cd6Editor";

constexpr float kMeterFloorDb = -96.0f;        // output and envelope input meters at rest
constexpr float kEnvLevelResetDb = 0.0f;       // the envelope gain starts fully open
constexpr float kPeakFallDbPerSecond = 24.0f;  // output peak line after its hold
constexpr int kDefaultKnobDragMode = 2;        // vertical drag
// Limits of the timer period. The timer also polls the parameters, so at 500 ms a change made by
// the host can take half a second to show on the panel.
constexpr int kMinMeterMsec = 20;
constexpr int kMaxMeterMsec = 500;
constexpr int kDefaultMeterMsec = 50;
constexpr float kNotTakenOver = -1.0f;  // paramCache entry before the first poll

juce::File Gui(const char* name) { return getGuiImageFile(name); }

// The parameters whose change redraws the time-response display: the reflection
// pattern and size, the decay, the envelope and its times, both delays and the mixes.
bool DrivesTimeDisplay(int index)
{
    switch (index)
    {
    case kCdReflType:
    case kCdReflSize:
    case kCdLateDecay:
    case kCdEnvEnable:
    case kCdEnvAttack:
    case kCdEnvHold:
    case kCdEnvRelease:
    case kCdDryDelay:
    case kCdWetDelay:
    case kCdWetMix:
    case kCdLateMix: return true;
    default: return false;
    }
}

// Input damping, late algorithm, decay, size and late damping shape the decay surface.
bool DrivesDecayDisplay(int index) { return index >= kCdEDampLoFreq && index <= kCdLDampHiScale; }
}  // namespace

// Columns are parameter, x, y, width and height. The row number is also the index into knobs and
// valueFields and sets the tab order, so moving a row changes the order in which Tab visits the
// fields. The value field comes from the same row: the first knob has its top at 190, so its field
// starts at 190 + 36 = 226 and, being 14 high, ends at 240.
const Cd6Editor::KnobRow Cd6Editor::KnobLayoutTable[kNumKnobs] = {
    { kCdEnvThresh, 464, 190, 44, 36 },    { kCdEnvHold, 516, 190, 44, 36 },
    { kCdEnvAttack, 464, 258, 44, 36 },    { kCdEnvRelease, 516, 258, 44, 36 },
    { kCdDryDelay, 120, 342, 44, 36 },     { kCdReflSize, 180, 342, 44, 36 },
    { kCdDiffusion, 232, 342, 44, 36 },    { kCdEDampLoFreq, 292, 342, 44, 36 },
    { kCdEDampLoGain, 344, 342, 44, 36 },  { kCdEDampMidGain, 404, 342, 44, 36 },
    { kCdEDampHiFreq, 464, 342, 44, 36 },  { kCdEDampHiGain, 516, 342, 44, 36 },
    { kCdWetDelay, 120, 436, 44, 36 },     { kCdLateSize, 180, 436, 44, 36 },
    { kCdLateDecay, 232, 436, 44, 36 },    { kCdLDampLoFreq, 292, 436, 44, 36 },
    { kCdLDampLoScale, 344, 436, 44, 36 }, { kCdLDampMidScale, 404, 436, 44, 36 },
    { kCdLDampHiFreq, 464, 436, 44, 36 },  { kCdLDampHiScale, 516, 436, 44, 36 },
    { kCdLateMix, 597, 289, 44, 36 },      { kCdWetMix, 597, 359, 44, 36 },
    { kCdOutputGain, 597, 436, 44, 36 },
};

// Matched by position alone with the Control enum and with the pointer array in resized(), so an
// entry added or moved here has to change in all three. The peak reset area runs from 586 to 586 +
// 65 = 651, which is the right edge of the second readout (627 + 24), so it spans both readouts
// and the gap between them.
const juce::Rectangle<int> Cd6Editor::ControlRects[kControlCount] = {
    { 15, 372, 64, 20 },     // reflTypePopup
    { 81, 367, 32, 32 },     // reflTypeStepButton
    { 15, 466, 64, 20 },     // lateAlgPopup
    { 81, 461, 32, 32 },     // lateAlgStepButton
    { 456, 38, 58, 32 },     // envButton
    { 592, 99, 11, 169 },    // outMeterL
    { 635, 99, 11, 169 },    // outMeterR
    { 586, 81, 24, 15 },     // peakTextL
    { 627, 81, 24, 15 },     // peakTextR
    { 586, 81, 65, 15 },     // peakReset, over both readouts
    { 477, 99, 11, 73 },     // envInputMeter
    { 524, 99, 11, 73 },     // envLevelMeter
    { 463, 93, 14, 87 },     // thresholdSlider
    { 28, 139, 116, 84 },    // earlyDampDisplay
    { 28, 228, 116, 84 },    // lateDampDisplay
    { 395, 50, 35, 8 },      // timeScaleButton
    { 113, 130, 321, 6 },    // timeScaleLabel
    { 121, 61, 310, 64 },    // timeDisplay
    { 152, 150, 278, 153 },  // decayDisplay
    { 33, 55, 76, 76 },      // xyPad
    { 0, 0, 670, 30 },       // menuBar
    { 0, 0, 670, 512 },      // background
};

Cd6Editor::Cd6Editor(Cd6Processor& p)
    : ZtEditor(p), processor(&p), dialStrip(Gui(GuiImageFiles::kDial), 1, 131),
      selectButtonStrip(Gui(GuiImageFiles::kSelectButton), 1, 2),
      enableButtonStrip(Gui(GuiImageFiles::kEnableButton), 1, 4), blueFont(Gui(GuiImageFiles::kFontBlue)),
      blueNegFont(Gui(GuiImageFiles::kFontBlueNeg)), redFont(Gui(GuiImageFiles::kFontRed)),
      meterSliderStrip(Gui(GuiImageFiles::kMeterSliderHandle), 1, 1),
      timeFactorStrip(Gui(GuiImageFiles::kTimeResponseFactor), 1, 2),
      timeScaleStrip(Gui(GuiImageFiles::kTimeResponseScale), 1, 2), envButton({}),
      reflTypePopup(&blueFont, &p, kCdReflType), reflTypeStepButton({}), lateAlgPopup(&blueFont, &p, kCdLateAlg),
      lateAlgStepButton({}), outLevelL(kMeterFloorDb), outLevelR(kMeterFloorDb),
      outPeakL(kMeterFloorDb, false, kPeakFallDbPerSecond), outPeakR(kMeterFloorDb, false, kPeakFallDbPerSecond),
      envInputLevel(kMeterFloorDb), envLevel(kEnvLevelResetDb, true), peakTextL(&blueFont, &redFont),
      peakTextR(&blueFont, &redFont), outMeterL(kOutputMeterBarConfig, &outLevelL, &outPeakL),
      outMeterR(kOutputMeterBarConfig, &outLevelR, &outPeakR),
      envInputMeter(kEnvInputMeterBarConfig, &envInputLevel, nullptr),
      envLevelMeter(kEnvLevelMeterBarConfig, &envLevel, nullptr), peakReset(this, 0), timeScaleButton({}),
      presetBank(Cd6PlugDescriptor.name, Cd6PlugDescriptor.product != nullptr ? Cd6PlugDescriptor.product->version : 0,
                 Cd6PlugDescriptor.factoryPresets, Cd6PlugDescriptor.numFactoryPresets, Cd6PlugDescriptor.numParams),
      presetManager(this), menuBar(&presetManager, this, &blueFont), background(this)
{
    // A processor whose start-up failed has no parameters: the cache is empty and
    // every read below goes through the guarded getters.
    paramCache.assign(static_cast<size_t>(juce::jmax(0, processor->getNumParams())), kNotTakenOver);
    setWantsKeyboardFocus(false);

    for (int row = 0; row < kNumKnobs; ++row)
    {
        const int index = KnobLayoutTable[row].param;
        auto* knob = new ZtImageKnob({}, processor, index);
        setupKnob(*knob);
        knobs.add(knob);

        auto* field = new ZtEditText(&blueFont, &blueNegFont);
        field->setExplicitFocusOrder(row + 1);
        field->setParameter(processor, index);
        if (ZtParameter* param = processor->getParameter(index))
            field->setText(param->getTextWithUnits(param->getValue()));
        addAndMakeVisible(field);
        valueFields.add(field);
    }
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);

    addAndMakeVisible(reflTypePopup);
    reflTypePopup.updateText();
    reflTypePopup.addChangeListener(this);
    addAndMakeVisible(reflTypeStepButton);
    reflTypeStepButton.setImageStrip(&selectButtonStrip, false);
    reflTypeStepButton.addListener(this);
    addAndMakeVisible(lateAlgPopup);
    lateAlgPopup.updateText();
    lateAlgPopup.addChangeListener(this);
    addAndMakeVisible(lateAlgStepButton);
    lateAlgStepButton.setImageStrip(&selectButtonStrip, false);
    lateAlgStepButton.addListener(this);

    addAndMakeVisible(envButton);
    envButton.setImageStrip(&enableButtonStrip, false);
    envButton.setClickingTogglesState(true);
    envButton.addListener(this);

    addAndMakeVisible(timeScaleButton);
    timeScaleButton.setImageStrip(&timeFactorStrip, true);
    timeScaleButton.setClickingTogglesState(true);
    timeScaleButton.addListener(this);

    addAndMakeVisible(timeScaleLabel);
    timeScaleLabel.setStrip(&timeScaleStrip);
    timeScaleLabel.setFrameIndex(0);

    background.setImage(ImageStrip::LoadImageFile(Gui(GuiImageFiles::kPanel)));
    addAndMakeVisible(background);
    background.toBack();

    addAndMakeVisible(outMeterL);
    addAndMakeVisible(outMeterR);
    addAndMakeVisible(peakTextL);
    addAndMakeVisible(peakTextR);
    addAndMakeVisible(peakReset);  // over both readouts: it takes their clicks
    addAndMakeVisible(envInputMeter);
    addAndMakeVisible(envLevelMeter);

    thresholdSlider = std::make_unique<ZtMeterSlider>(processor);
    thresholdSlider->setImageStrip(&meterSliderStrip);
    addAndMakeVisible(*thresholdSlider);
    thresholdSlider->addListener(this);

    earlyDampDisplay = std::make_unique<CdEqEarlyResp>(processor);
    lateDampDisplay = std::make_unique<CdEqLateResp>(processor);
    addAndMakeVisible(*earlyDampDisplay);
    addAndMakeVisible(*lateDampDisplay);

    timeDisplay = std::make_unique<Cd6TimeResp>(processor);
    timeDisplay->setTimeScale(false);
    addAndMakeVisible(*timeDisplay);
    decayDisplay = std::make_unique<EdrComp>(processor);
    addAndMakeVisible(*decayDisplay);
    xyPad = std::make_unique<RvbCtlComp>(processor);
    addAndMakeVisible(*xyPad);

    addAndMakeVisible(menuBar);
    menuBar.centreNameLabelHorizontally();
    menuBar.centreNameLabelVertically();
    // No button, knob or display takes the keyboard focus: a key would press a
    // button clicked before (Return) or be kept from the host (Space).
    keepKeyboardFocusForTextEntries();

    setDefaultSize();

    setKnobDragMode(processor->getPrefsFile() != nullptr ? processor->getKnobDragModeSetting() : kDefaultKnobDragMode);
    int scale = processor->getPrefsFile() != nullptr ? processor->getInterfaceScaleSetting() : 0;
    if (scale <= 0)
        scale = 100;
    // As the preferences path: a hand-edited scale above the largest offered one
    // would outgrow what the window system allocates.
    const juce::Array<int> offered = processor->getInterfaceScales();
    if (!offered.isEmpty())
        scale = juce::jmin(scale, offered.getLast());
    setInterfaceScale(scale);

    presetManager.AddBank(&presetBank);
    presetManager.ReloadUserPresets();

    blueFont.setSpacing(-1);
    redFont.setSpacing(-1);
    applyStoredSize();

    for (int row = 0; row < kNumKnobs; ++row)
        updateValueText(row);

    // Every parameter differs from the -1 cache: all controls and the preset
    // manager take over the current values before the window first shows.
    timerCallback();
    // The undo copies start as what that first read gave the sets: a host opens a
    // new editor on whatever the user set before, and Undo in it must not put
    // every parameter back to the factory preset the sets were built from.
    presetManager.SaveUndoAll();
    setMeterUpdateMsec(processor->getPrefsFile() != nullptr ? processor->getMeterUpdateMsecSetting()
                                                            : kDefaultMeterMsec);
}

Cd6Editor::~Cd6Editor()
{
    // The Timer base class is destroyed only after the editor's members, so the timer has to stop
    // here, before the controls its callback uses are gone.
    stopTimer();
    // The look-and-feel is destroyed first (last member): JUCE asserts on one still
    // in use by a control, so every control lets go of it here.
    for (auto* knob : knobs)
        knob->setLookAndFeel(nullptr);
    for (auto* child : getChildren())
        child->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
    // With an empty cache, parameterChanged and pollParameters find every index out of range and
    // leave the controls alone, should a call still arrive during teardown.
    paramCache.clear();
    thresholdSlider->removeListener(this);
}

void Cd6Editor::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xffffffff)); }

// Places everything from the two fixed tables, without regard to the current width and height. The
// first loop runs to knobs.size() and not to kNumKnobs because a resize can come before the rows
// have been made.
void Cd6Editor::resized()
{
    for (int row = 0; row < knobs.size(); ++row)
    {
        const KnobRow& r = KnobLayoutTable[row];
        knobs[row]->setBounds(r.x, r.y, r.width, r.height);
        valueFields[row]->setBounds(r.x, r.y + kValueFieldOffsetY, r.width, kValueFieldHeight);
    }
    // Same order as the Control enum and ControlRects; the loop below pairs them by index.
    juce::Component* controls[kControlCount] = { &reflTypePopup,
                                                 &reflTypeStepButton,
                                                 &lateAlgPopup,
                                                 &lateAlgStepButton,
                                                 &envButton,
                                                 &outMeterL,
                                                 &outMeterR,
                                                 &peakTextL,
                                                 &peakTextR,
                                                 &peakReset,
                                                 &envInputMeter,
                                                 &envLevelMeter,
                                                 thresholdSlider.get(),
                                                 earlyDampDisplay.get(),
                                                 lateDampDisplay.get(),
                                                 &timeScaleButton,
                                                 &timeScaleLabel,
                                                 timeDisplay.get(),
                                                 decayDisplay.get(),
                                                 xyPad.get(),
                                                 &menuBar,
                                                 &background };
    for (int i = 0; i < kControlCount; ++i)
    {
        if (controls[i] == nullptr)
            continue;  // a display not made yet (resized runs during construction)
        controls[i]->setBounds(ControlRects[i]);
        if (i == kTimeScaleButton)
            timeScaleButton.setToggleState(false, juce::dontSendNotification);
    }
}

// ---------------------------------------------------------------- ZtEditor hooks

bool Cd6Editor::lockMixOn() const { return processor->getPrefsFile() != nullptr && processor->getLockMixSetting(); }

// The path by which preset values reach the processor. With the mix lock on, wet mix and output
// gain are dropped before the base class sees them, so a preset change leaves both as they are;
// without a preferences file the lock counts as off. Nothing here updates paramCache, so the knobs
// and displays follow through the poll.
void Cd6Editor::applyPresetValue(int index, float plainValue)
{
    // Read at every call: the preferences dialog may have changed it meanwhile.
    if ((index == kCdWetMix || index == kCdOutputGain) && lockMixOn())
        return;
    // The parameter's host path keeps the host's bypass switch in step with "Enable".
    ZtEditor::applyPresetValue(index, plainValue);
    // The bypass button shows "Enable" at once: a click and a preset within one
    // meter tick would leave "Enable" where the cache has it, and the poll would
    // never put the button back.
    if (index == kCdEnable)
        if (ZtParameter* param = processor->getParameter(index))
            menuBar.setBypassState(param->getValue() == 0.0f);
}

// Mode 0 is circular drag, 1 horizontal and 3 both directions. Every other number, 2 included,
// keeps the vertical style set at the start, so an unknown value from the preferences still gives
// working knobs.
void Cd6Editor::setKnobDragMode(int mode)
{
    juce::Slider::SliderStyle style = juce::Slider::RotaryVerticalDrag;
    if (mode == 0)
        style = juce::Slider::Rotary;
    else if (mode == 1)
        style = juce::Slider::RotaryHorizontalDrag;
    else if (mode == 3)
        style = juce::Slider::RotaryHorizontalVerticalDrag;
    for (auto* knob : knobs)
        if (knob->getSliderStyle() != style)
            knob->setSliderStyle(style);
}

// Calling startTimer on a running timer restarts it with the new period, so this also serves for
// changes while the window is open. A request for 5 ms gives 20, one for 1000 ms gives 500.
void Cd6Editor::setMeterUpdateMsec(int msec) { startTimer(juce::jlimit(kMinMeterMsec, kMaxMeterMsec, msec)); }

// The id is ignored: one click clears the readouts of both channels. The peak lines in the bars
// belong to outPeakL and outPeakR and are not touched.
void Cd6Editor::resetPeaks(int)
{
    peakTextL.resetPeak();
    peakTextR.resetPeak();
}

void Cd6Editor::backgroundClicked()
{
    // The field being edited, whether or not it holds the toolkit's focus now.
    for (auto* field : valueFields)
        if (field->isEditing())
        {
            field->commitText();
            field->endEditing();
        }
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr)
        focused->giveAwayKeyboardFocus();
}

// ---------------------------------------------------------------- gestures

void Cd6Editor::setupKnob(ZtImageKnob& knob)
{
    addAndMakeVisible(knob);
    knob.addListener(this);
    knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // Interval 0 makes the knob continuous. Its range is the normalised 0 to 1 of the parameters,
    // which is why slider values go to the processor and parameter values come back without
    // conversion.
    knob.setRange(0.0, 1.0, 0.0);
    knob.setKnobStrip(&dialStrip);
    knob.setLookAndFeel(&lookAndFeel);
}

// The unchecked cast relies on this listener being registered only with sliders derived from
// ZtSlider, as setupKnob does for the knobs. The index is added to the gesture first and the
// gesture begun after, so that the host sees the whole drag as one edit; sliderDragEnded closes it
// without naming an index.
void Cd6Editor::sliderDragStarted(juce::Slider* slider)
{
    const int index = static_cast<ZtSlider*>(slider)->getParameterIndex();
    if (index < 0)
        return;
    processor->addGestureParam(index);
    processor->beginParamGestures();
}

// The value is written first because parameterChanged takes no value and reads the parameter back.
// That call also stores the result in paramCache, so the text follows the drag at once and the
// next poll finds nothing left to do.
void Cd6Editor::sliderValueChanged(juce::Slider* slider)
{
    const int index = static_cast<ZtSlider*>(slider)->getParameterIndex();
    processor->setParamValueNotifyingHost(index, static_cast<float>(slider->getValue()));
    parameterChanged(index);
}

void Cd6Editor::sliderDragEnded(juce::Slider*) { processor->endParamGestures(); }

void Cd6Editor::meterSliderDragStarted(ZtMeterSlider* slider)
{
    const int index = slider->getParameterIndex();
    if (index < 0)
        return;
    processor->addGestureParam(index);
    processor->beginParamGestures();
}

void Cd6Editor::meterSliderValueChanged(ZtMeterSlider* slider)
{
    const int index = slider->getParameterIndex();
    // An inverted slider counts from its other end: position 0.25 is sent as 0.75.
    const float value = slider->isInverted() ? 1.0f - slider->getPosition() : slider->getPosition();
    processor->setParamValueNotifyingHost(index, value);
    parameterChanged(index);
}

void Cd6Editor::meterSliderDragEnded(ZtMeterSlider*) { processor->endParamGestures(); }

void Cd6Editor::buttonClicked(juce::Button* button)
{
    if (button == &reflTypeStepButton || button == &lateAlgStepButton)
    {
        // A plain click steps forward through the choices, a Shift click steps back.
        const bool forward = !juce::ModifierKeys::getCurrentModifiers().isShiftDown();
        ZtStaticTextPopupCtl& popup = button == &reflTypeStepButton ? reflTypePopup : lateAlgPopup;
        popup.stepChoice(forward);
        parameterChanged(popup.getParameterIndex());
    }
    else if (button == &envButton)
    {
        // The toggle state is already the new one here, so it is sent as it stands, as 1 or 0.
        processor->setParamValueNotifyingHost(kCdEnvEnable, envButton.getToggleState() ? 1.0f : 0.0f);
        parameterChanged(kCdEnvEnable);
    }
    else if (button == &timeScaleButton)
    {
        // The axis belongs to the view: no parameter, nothing in the state chunk.
        const bool isLong = timeScaleButton.getToggleState();
        timeDisplay->setTimeScale(isLong);
        timeDisplay->repaint();
        const int frame = isLong ? 1 : 0;
        if (timeScaleLabel.getFrameIndex() != frame)
        {
            timeScaleLabel.setFrameIndex(frame);
            timeScaleLabel.repaint();
        }
    }
}

void Cd6Editor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // A pop-up wrote its parameter itself; after a step button the index is
    // handled twice, which changes nothing.
    if (source == &reflTypePopup)
        parameterChanged(kCdReflType);
    else if (source == &lateAlgPopup)
        parameterChanged(kCdLateAlg);
}

// ---------------------------------------------------------------- keeping in step

int Cd6Editor::findKnobRow(int index)
{
    // Gives the row for a parameter, or -1 if it has no knob: kCdEnvHold gives 1, kCdReflType
    // gives -1. Callers must check for -1 before indexing knobs.
    for (int row = 0; row < kNumKnobs; ++row)
        if (KnobLayoutTable[row].param == index)
            return row;
    return -1;
}

void Cd6Editor::updateValueText(int row)
{
    if (row < 0 || row >= knobs.size())
        return;
    // A field being edited keeps what the user typed; it shows the parameter's
    // text again when the edit ends.
    if (valueFields[row]->isEditing())
        return;
    if (ZtParameter* param = processor->getParameter(KnobLayoutTable[row].param))
        valueFields[row]->setText(param->getTextWithUnits(static_cast<float>(knobs[row]->getValue())));
}

// Call this after the parameter has been written, since the value is read from the processor here.
// An index without a parameter or outside the cache is ignored, which covers a processor that has
// no parameters.
void Cd6Editor::parameterChanged(int index)
{
    ZtParameter* param = processor->getParameter(index);
    if (param == nullptr || index < 0 || index >= static_cast<int>(paramCache.size()))
        return;
    const float value = param->getValue();
    const float plain = param->getPlainValue();
    // Recording the value is what stops the poll from reporting this change again. The cache holds
    // the normalised value, while the log and editParamChanged get the plain one.
    paramCache[static_cast<size_t>(index)] = value;
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "parameterChanged: %d paramVal %f", index, static_cast<double>(plain));
    processor->editParamChanged(index, plain);

    if (index == kCdEnable)
        menuBar.setBypassState(value == 0.0f);
    // No notification argument is passed here, unlike for the knobs below, so the comparison keeps
    // a slider that already holds the value from being set again. There is no early return,
    // because the same parameter may also have a knob row.
    if (index == thresholdSlider->getParameterIndex() && value != thresholdSlider->getValue())
        thresholdSlider->setValue(value);
    const int row = findKnobRow(index);
    if (row >= 0)
    {
        // With a notification the knob would call sliderValueChanged, which writes the parameter
        // to the host again and comes back here.
        knobs[row]->setValue(value, juce::dontSendNotification);
        updateValueText(row);
    }
    if (index == kCdReflType)
        reflTypePopup.updateText();
    else if (index == kCdLateAlg)
        lateAlgPopup.updateText();
    else if (index == kCdEnvEnable)
        envButton.setToggleState(value != 0.0f, juce::dontSendNotification);

    // These tests are independent, as one parameter can affect several displays: kCdLateDecay
    // redraws both the time and the decay display. JUCE's repaint only marks the area, so several
    // changes within one poll do not each cause a drawing.
    if (earlyDampDisplay->isBoundParameter(index))
        earlyDampDisplay->repaint();
    if (lateDampDisplay->isBoundParameter(index))
        lateDampDisplay->repaint();
    if (DrivesTimeDisplay(index))
        timeDisplay->repaint();
    if (DrivesDecayDisplay(index))
        decayDisplay->repaint();
}

// Finds changes that did not come through a control. If the host moves a parameter from 0.5 to
// 0.6, the next tick sees 0.6 against a cached 0.5 and calls parameterChanged, which stores 0.6,
// so the tick after that does nothing. An exact float comparison is enough because the cache holds
// a value as read, not one calculated from it.
void Cd6Editor::pollParameters()
{
    // The count is asked again after each index.
    for (int index = 0; index < processor->getNumParams(); ++index)
        if (index < static_cast<int>(paramCache.size()) &&
            processor->getParamValue(index) != paramCache[static_cast<size_t>(index)])
            parameterChanged(index);
}

void Cd6Editor::updateMeters()
{
    // The cast gives null if there is no wrapper or it is of another type; the meters then keep
    // their last values.
    auto* wrapper = dynamic_cast<ZtCDC*>(processor->getEffectWrapper());
    if (wrapper == nullptr)
        return;
    // The readings go into locals so that the lock covers only the two reads. Updating the meters
    // and text happens after its release, which keeps the time the audio thread might have to wait
    // short.
    float left = 0.0f, right = 0.0f, input = 0.0f, env = 0.0f;
    bool peaksValid = false, envValid = false;
    {
        // The audio thread writes the meters; reading them also clears their counters.
        PlatScopedLock hold(processor->getLock());
        peaksValid = wrapper->GetPeakLevels(&left, &right);
        envValid = wrapper->GetEnvLevels(&input, &env);
    }
    // The meter values are called on every tick, with the flag saying whether there was a new
    // reading. The peak readouts are called only for a valid one and otherwise keep their text.
    outLevelL.setValue(left, peaksValid);
    outPeakL.setValue(left, peaksValid);
    outLevelR.setValue(right, peaksValid);
    outPeakR.setValue(right, peaksValid);
    if (peaksValid)
    {
        peakTextL.showPeak(left);
        peakTextR.showPeak(right);
    }
    envInputLevel.setValue(input, envValid);
    envLevel.setValue(env, envValid);
}

void Cd6Editor::timerCallback()
{
    pollParameters();
    // A window opened before the host prepared drew its damping curves with no
    // rate; once the rate is known (or changes) they redraw without waiting for
    // a damping parameter to move.
    earlyDampDisplay->followSampleRate();
    lateDampDisplay->followSampleRate();
    updateMeters();
    struct Bar
    {
        ZtMeterBar& bar;
        ZtMeterVal& value;
        ZtMeterVal* peak;
    };
    const Bar bars[] = { { outMeterL, outLevelL, &outPeakL },
                         { outMeterR, outLevelR, &outPeakR },
                         { envInputMeter, envInputLevel, nullptr },
                         { envLevelMeter, envLevel, nullptr } };
    for (const Bar& b : bars)
    {
        bool changed = b.value.takeChanged();
        if (!changed && b.peak != nullptr)
            changed = b.peak->takeChanged();
        if (changed)
            b.bar.repaint();
    }
}
