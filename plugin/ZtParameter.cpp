// Host parameters over the effect wrapper's parameter records.
#include "ZtParameter.h"

#include <cmath>
#include <cstring>

#include "PlatCriticalSection.h"
#include "ZtProcessor.h"
#include "framework/ZtLog.h"

namespace
{
constexpr int kNameMax = 127;  // record names and unit texts handed to the host

// Reads null as an empty text, then applies two limits: kNameMax first, and the caller's when it
// is above zero and shorter than what is left. Both count characters of the decoded string, not
// UTF-8 bytes, so a multi-byte character is never split.
juce::String CutTo(const char* text, int maximumStringLength)
{
    juce::String s = juce::String::fromUTF8(text != nullptr ? text : "").substring(0, kNameMax);
    if (maximumStringLength > 0 && maximumStringLength < s.length())
        s = s.substring(0, maximumStringLength);
    return s;
}

// A choice is a whole-step parameter whose unit can write a name for a value but has no parser of
// its own; plainValueForText then finds the value by formatting every step and comparing.
bool IsChoice(const FxUIParam* p)
{
    return (p->flags & kFxWholeSteps) != 0 && p->unit != nullptr && p->unit->parseFn == nullptr &&
           p->unit->valueTextFn != nullptr;
}
}  // namespace

ZtParameter::ZtParameter(int i, FxUIParam* record, ZtProcessor* owner) : index(i), uiParam(record), processor(owner) {}

float ZtParameter::getValue() const
{
    const float v = uiParam->GetNormalized();
    // The host is promised 0..1, so a result outside that range is clamped here.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void ZtParameter::setValue(float newValue)
{
    // Host automation (audio thread), state loads (host threads) and the editor
    // (message thread) all write here: the processor lock serialises the writers
    // of a record. The record hands the value to the running effect through its
    // atomic pending flag, so block processing never waits for this lock.
    PlatScopedLock hold(processor->getLock());
    uiParam->SetNormalized(newValue);
}

float ZtParameter::getDefaultValue() const { return uiParam->ValueToNormalized(uiParam->def); }

juce::String ZtParameter::getName(int maximumStringLength) const { return CutTo(uiParam->name, maximumStringLength); }

juce::String ZtParameter::getLabel() const
{
    const FxUIUnit* unit = uiParam->unit;
    if (unit == nullptr)
        return {};
    if (unit->unitsTextFn != nullptr)
    {
        // Starts empty, so a function that writes nothing gives an empty label. The label is asked
        // for with the current value and may therefore change with it.
        char text[kFxTextSize] = "";
        unit->unitsTextFn(unit, uiParam->value, text, kFxTextSize);
        return CutTo(text, 0);
    }
    return CutTo(unit->unitsText, 0);
}

int ZtParameter::getNumSteps() const
{
    // Both ends count: a range of 0 to 3 gives 3 - 0 + 1 = 4 steps.
    if (uiParam->flags & kFxWholeSteps)
        return (int) (uiParam->max - uiParam->min + 1.0f);
    if (processor->wrapperType == juce::AudioProcessor::wrapperType_AAX)
        return 2048;
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool ZtParameter::isDiscrete() const { return (uiParam->flags & kFxWholeSteps) != 0; }

juce::String ZtParameter::getText(float normalisedValue, int maximumStringLength) const
{
    char text[kFxTextSize] = "";
    // Formats the value passed in, not the record's current one: hosts ask for the text of
    // positions the parameter is not at. Without a unit the text stays empty.
    if (uiParam->unit != nullptr)
        FormatValue(uiParam->unit, uiParam->NormalizedToValue(normalisedValue), text);
    juce::String s = juce::String::fromUTF8(text);
    if (maximumStringLength > 0 && maximumStringLength < s.length())
        s = s.substring(0, maximumStringLength);
    return s;
}

float ZtParameter::plainValueForText(const juce::String& typed) const
{
    // This local string owns the bytes that text, number and pos point into, so it must outlive
    // the parsing below.
    const std::string utf8 = typed.toStdString();
    const char* text = utf8.c_str();

    // Hosts pass what the user typed; "+6" means 6, not "no number".
    const char* number = text;
    while (*number == ' ' || *number == '\t')
        ++number;
    if (*number == '+')
        ++number;

    float plain = 0.0f;
    const FxUIUnit* unit = uiParam->unit;
    // A unit's own parser decides alone; the name search and the plain number scan serve only
    // units without one.
    if (unit != nullptr && unit->parseFn != nullptr)
    {
        plain = unit->parseFn(unit, number);
    }
    else
    {
        bool found = false;
        if (IsChoice(uiParam))
        {
            // A choice parses its own names first ("Plate" must not read as Hall),
            // in any letter case; a number still selects by position.
            const juce::String wanted = typed.trim();
            // Tries every step in order and stops at the first match; with a range of 0 to 2 it
            // formats 0, 1 and 2.
            for (float v = uiParam->min; v <= uiParam->max && !found; v += 1.0f)
            {
                char name[kFxTextSize] = "";
                FormatValue(unit, v, name);
                // A step without a name is skipped, otherwise blank input would select it.
                if (name[0] != 0 && wanted.equalsIgnoreCase(juce::String::fromUTF8(name)))
                {
                    plain = v;
                    found = true;
                }
            }
        }
        // Reached by non-choices and by choices whose names did not match. When no number can be
        // scanned, plain stays 0 and the clamp below moves it into range: with a minimum of 20 the
        // result is 20.
        if (!found)
        {
            TextScanner scanner;
            const char* pos = number;
            scanner.ScanUntil(pos, "+-0123456789.");
            if (*pos == '+')
                ++pos;
            float v = 0.0f;
            if (scanner.ScanFloat(pos, v))
                plain = v;
        }
    }
    // This test is needed beside the clamps: comparisons with NaN are false, so both would let it
    // through.
    if (std::isnan(plain))
        plain = uiParam->min;
    if (plain < uiParam->min)
        plain = uiParam->min;
    if (plain > uiParam->max)
        plain = uiParam->max;
    return plain;
}

float ZtParameter::getValueForText(const juce::String& text) const
{
    return uiParam->ValueToNormalized(plainValueForText(text));
}

bool ZtParameter::isAutomatable() const { return processor->isParamAutomatable(this); }

void ZtParameter::setPlainValueNotifyingHost(float plainValue)
{
    const float n = toNormalised(plainValue);
    // setValue takes and releases the processor lock itself, so the listeners are called without
    // it.
    setValue(n);
    sendValueChangedMessageToListeners(n);
    processor->keepBypassInStep(this);
}

void ZtParameter::setPlainValue(float plainValue)
{
    uiParam->SetValue(plainValue);
    // Sends the value read back from the record rather than the argument, so listeners hear what
    // was really stored.
    sendValueChangedMessageToListeners(getValue());
    processor->keepBypassInStep(this);
}

juce::String ZtParameter::getTextWithUnits(float normalisedValue) const
{
    char text[kFxTextSize] = "";
    if (uiParam->unit != nullptr)
        FormatValueWithUnits(uiParam->unit, uiParam->NormalizedToValue(normalisedValue), text);
    return juce::String::fromUTF8(text);
}

// ---------------------------------------------------------------- bypass

float ZtBypassParameter::getValue() const { return uiParam->GetNormalized() == 0.0f ? 1.0f : 0.0f; }

void ZtBypassParameter::setValue(float newValue)
{
    // Returns before the record is touched, so getValue goes on reporting the earlier state.
    if (processor->wrapperType == juce::AudioProcessor::wrapperType_AAX &&
        juce::PluginHostType().isInAAXAudioSuite(*processor))
    {
        if (LogLevel >= kLogInfo)
            LogInfo("ZtProcessor", "ignoring ZtBypassParameter::setValue %f in AAX AudioSuite", (double) newValue);
        return;
    }
    if (LogLevel >= kLogInfo)
        LogInfo("ZtProcessor", "ZtBypassParameter::setValue %f", (double) newValue);
    // Only exactly 0 means not bypassed: 0 writes Enable 1, while 0.3 or 1 writes Enable 0.
    // getText draws the line at the same place.
    const float enable = newValue == 0.0f ? 1.0f : 0.0f;
    PlatScopedLock hold(processor->getLock());
    uiParam->SetNormalized(enable);
}

float ZtBypassParameter::getDefaultValue() const
{
    // Inverted like getValue: an Enable default of 1 is reported as bypass 0.
    return uiParam->ValueToNormalized(uiParam->def) == 0.0f ? 1.0f : 0.0f;
}

juce::String ZtBypassParameter::getName(int) const { return "Bypass"; }

juce::String ZtBypassParameter::getText(float normalisedValue, int) const
{
    return normalisedValue != 0.0f ? "On" : "Off";
}
