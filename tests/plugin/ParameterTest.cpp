// What the host reads from and types into the host parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "ProcessorRig.h"
#include "reverb/ZtCDC.h"

namespace
{
// gtest builds a new fixture for each test, so each one starts with its own processor and nothing
// a test sets reaches the next. The helpers hand out raw pointers into p, valid only while p
// lives.
struct Fixture : ::testing::Test
{
    std::unique_ptr<Cd6Processor> p = MakeProcessor();
    juce::AudioProcessorParameter* bypass() { return p->getBypassParameter(); }
    ZtParameter* param(int i) { return p->getParameter(i); }
};
using Parameter = Fixture;
}  // namespace

TEST_F(Parameter, WhatTheHostSeesOfEachParameter)
{
    ASSERT_EQ(p->getParameters().size(), 27);
    for (int i = 0; i < 27; ++i)
    {
        ZtParameter* q = param(i);
        EXPECT_EQ(q->getParameterIndex(), i);
        EXPECT_EQ(q->getIndex(), i);
        const FxUIParam* r = q->getFxUIParam();
        const bool stepped = (r->flags & kFxWholeSteps) != 0;
        EXPECT_EQ(q->isDiscrete(), stepped) << r->name;
        // Both ends of a whole-step range count, hence the + 1: a range of 0 to 12 gives 12 - 0 +
        // 1 = 13 steps. Continuous parameters report 0x7fffffff, JUCE's own default for a
        // parameter without steps.
        EXPECT_EQ(q->getNumSteps(), stepped ? (int) (r->max - r->min + 1.0f) : 0x7fffffff) << r->name;
        // "Enable" is driven through the bypass switch instead.
        EXPECT_EQ(q->isAutomatable(), i != kCdEnable) << r->name;
        EXPECT_EQ(q->getName(128), juce::String(r->name));
    }
    EXPECT_EQ(param(kCdReflType)->getNumSteps(), 13);
    EXPECT_EQ(param(kCdEnable)->getNumSteps(), 2);
    // The argument is a length limit: four characters of the longer name are left.
    EXPECT_EQ(param(kCdReflSize)->getName(4), "Refl");
    EXPECT_EQ(param(kCdLateDecay)->getLabel(), "sec");
    EXPECT_EQ(param(kCdOutputGain)->getLabel(), "dB");
}

TEST_F(Parameter, BypassPresentsEnableInverted)
{
    ASSERT_NE(bypass(), nullptr);
    EXPECT_EQ(bypass()->getParameterIndex(), -1);  // outside JUCE's list
    // The switch gives its whole six-letter name even for a limit of 4, where the listed
    // parameters cut theirs.
    EXPECT_EQ(bypass()->getName(4), "Bypass");
    EXPECT_EQ(bypass()->getName(128), "Bypass");
    EXPECT_TRUE(bypass()->isAutomatable());
    EXPECT_TRUE(bypass()->isDiscrete());
    EXPECT_EQ(bypass()->getNumSteps(), 2);
    EXPECT_EQ(bypass()->getValue(), 0.0f);
    EXPECT_EQ(bypass()->getDefaultValue(), 0.0f);
    EXPECT_EQ(bypass()->getText(bypass()->getValue(), 128), "Off");
    EXPECT_EQ(bypass()->getText(1.0f, 128), "On");
    EXPECT_EQ(bypass()->getValueForText("On"), 1.0f);
    EXPECT_EQ(bypass()->getValueForText("on"), 1.0f);
    EXPECT_EQ(bypass()->getValueForText("Off"), 0.0f);
    // Writing the switch reaches the inverse value at once: bypass 1 leaves "Enable" at 0, which
    // its own text shows as Off.
    bypass()->setValue(1.0f);
    EXPECT_EQ(p->getParamPlainValue(kCdEnable), 0.0f);
    EXPECT_EQ(param(kCdEnable)->getText(param(kCdEnable)->getValue(), 128), "Off");
}

// Text typed into a host's value field, passed unchanged to the plug-in.
TEST_F(Parameter, TypedTextToValue)
{
    struct Row
    {
        const char* what;
        int index;
        const char* text;
        float plain;  // the value the text stands for
    };
    const Row rows[] = {
        { "a plain number", kCdOutputGain, "6", 6.0f },
        { "a leading plus is a sign, not garbage", kCdOutputGain, "+6", 6.0f },
        { "a plus after blanks", kCdOutputGain, "  +2.5 dB", 2.5f },
        { "a negative number", kCdOutputGain, "-6", -6.0f },
        { "units after the number", kCdOutputGain, "3 dB", 3.0f },
        { "above the range clamps", kCdOutputGain, "+40", 18.0f },
        { "no digits gives 0, clamped to the range", kCdReflSize, "big", 0.5f },
        { "a factor", kCdReflSize, "1.2", 1.2f },
        { "a plus on a unit with its own parser", kCdWetMix, "+25", 0.25f },
        { "percent", kCdWetMix, "25", 0.25f },
        { "seconds", kCdLateDecay, "2.5", 2.5f },
        { "kilohertz", kCdEDampHiFreq, "5k", 5000.0f },
        { "a choice by its name", kCdLateAlg, "Plate", 1.0f },
        { "a choice name in another case", kCdLateAlg, "pLaTe", 1.0f },
        { "the other choice", kCdLateAlg, "Hall", 0.0f },
        { "a choice by its number", kCdLateAlg, "1", 1.0f },
        { "a pattern by its number", kCdReflType, "6", 6.0f },
        { "on/off: On", kCdEnvEnable, "On", 1.0f },
        { "on/off: any case", kCdEnvEnable, "ON", 1.0f },
        { "on/off: anything else is off", kCdEnvEnable, "1", 0.0f },
    };
    for (const Row& row : rows)
    {
        ZtParameter* q = param(row.index);
        const float n = q->getValueForText(row.text);
        // The parsed result is normalised, so it goes back through the record's taper before the
        // comparison. The tolerance grows with the value but stops shrinking at 1e-4: 5000 allows
        // 0.5, while 0.25 still allows 1e-4.
        EXPECT_NEAR(q->getFxUIParam()->NormalizedToValue(n), row.plain, 1e-4f * std::max(1.0f, std::fabs(row.plain)))
            << row.what << ": \"" << row.text << "\"";
    }
}

// Every text a choice shows parses back to its own value.
TEST_F(Parameter, ChoiceTextsParseBack)
{
    for (int index : { (int) kCdReflType, (int) kCdLateAlg, (int) kCdEnable, (int) kCdEnvEnable })
    {
        ZtParameter* q = param(index);
        const FxUIParam* r = q->getFxUIParam();
        // Adding 1.0f to small whole numbers is exact in float, so the loop reaches max itself and
        // the last choice is tested too.
        for (float v = r->min; v <= r->max; v += 1.0f)
        {
            const float n = q->toNormalised(v);
            const juce::String text = q->getText(n, 128);
            EXPECT_FALSE(text.isEmpty()) << r->name << " " << v;
            // Exact equality is meant: the text has to lead to the same step, and so to the same
            // float that toNormalised gave.
            EXPECT_EQ(q->getValueForText(text), n) << r->name << " \"" << text << "\"";
            EXPECT_EQ(q->getValueForText(text.toUpperCase()), n) << r->name << " \"" << text << "\"";
        }
    }
}

TEST_F(Parameter, TextsWithAndWithoutUnits)
{
    ZtParameter* gain = param(kCdOutputGain);
    EXPECT_EQ(gain->getText(gain->toNormalised(6.0f), 128), "6.0");
    EXPECT_EQ(gain->getTextWithUnits(gain->toNormalised(6.0f)), "6.0 dB");
    // A limit of 2 cuts the finished text, "6.0" to "6.", instead of formatting the number anew.
    EXPECT_EQ(gain->getText(gain->toNormalised(6.0f), 2), "6.");
    ZtParameter* alg = param(kCdLateAlg);
    EXPECT_EQ(alg->getText(1.0f, 128), "Plate");
    // Formatting 1.0 as Plate stored nothing, so the processor's text still shows the current
    // value, Hall.
    EXPECT_EQ(p->getParamText(kCdLateAlg), "Hall");
}

TEST_F(Parameter, HostValuesGoThroughTheRecordsTaper)
{
    ZtParameter* decay = param(kCdLateDecay);
    // A straight line from 0.5 to 60 would put (0.5 + 60) / 2 = 30.25 at the middle, so 2.5 has to
    // come from the skew.
    decay->setValue(0.5f);
    EXPECT_NEAR(decay->getPlainValue(), 2.5f, 1e-4f);  // the skew puts 2.5 s at the middle
    decay->setValue(1.0f);
    EXPECT_EQ(decay->getPlainValue(), 60.0f);
    decay->setValue(0.0f);
    EXPECT_EQ(decay->getPlainValue(), 0.5f);
    ZtParameter* type = param(kCdReflType);
    // 5.4 / 12 = 0.45 falls between two steps; on a range of 0 to 12 it stands for 5.4, which is
    // stored as the whole value 5.
    type->setValue(5.4f / 12.0f);
    EXPECT_EQ(type->getPlainValue(), 5.0f);  // whole steps
}
