// Host parameters: one per parameter record of the effect wrapper, and the
// bypass switch that presents "Enable" to the host inverted.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/FxUIParam.h"

class ZtProcessor;

class ZtParameter : public juce::AudioProcessorParameter
{
public:
    // The record is the effect wrapper's; the processor owns this object's lock.
    ZtParameter(int index, FxUIParam* uiParam, ZtProcessor* processor);

    // Host-facing values are normalised 0..1 through the record's taper.
    float getValue() const override;
    // Any thread: takes the processor lock around the record write.
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    bool isAutomatable() const override;

    FxUIParam* getFxUIParam() const { return uiParam; }
    int getIndex() const { return index; }
    float getPlainValue() const { return uiParam->value; }
    float getMinValue() const { return uiParam->min; }
    float getMaxValue() const { return uiParam->max; }
    bool changesLatency() const { return (uiParam->flags & kFxLatencyChange) != 0; }
    float toNormalised(float plainValue) const { return uiParam->ValueToNormalized(plainValue); }

    // Normalises, sets through setValue (under the lock) and tells the host.
    void setPlainValueNotifyingHost(float plainValue);
    // Writes the record directly, without the lock: the caller is the only writer.
    void setPlainValue(float plainValue);
    juce::String getTextWithUnits(float normalisedValue) const;

protected:
    // The plain value a typed text stands for, clamped to the record's range.
    float plainValueForText(const juce::String& text) const;

    int index;
    FxUIParam* uiParam;
    ZtProcessor* processor;
};

// Outside JUCE's parameter list (JUCE gives it position -1); the host sees it as
// its bypass switch. Bypass on means "Enable" off.
class ZtBypassParameter : public ZtParameter
{
public:
    using ZtParameter::ZtParameter;

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
};
