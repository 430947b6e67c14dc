// Parameter records: tapers, steps, skew, soft takeover, unit texts and parsers.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "LogCapture.h"
#include "framework/Fx.h"
#include "framework/FxUIParam.h"

namespace
{
// Runs small tables of ranges, positions and texts through parameter records. A range becomes a
// Bound, which ties a record to an effect-side parameter and collects what its callback receives,
// so one SetValue can be checked at the record, at the target's dirty and pending fields, in the
// callback list and in the captured log. The unit tables go through one shared check, used under
// the default locale and again under a decimal-comma one.
struct Range
{
    const char* name;
    float min, max, def;
    int flags;
    float skew;
};

const Range kReflType = { "ReflType", 0, 12, 0, kFxWholeSteps, 1 };
const Range kEnable = { "Enable", 0, 1, 1, kFxWholeSteps, 1 };
const Range kLoFreq = { "EDamp LoFreq", 20, 640, 200, kFxLogTaper, 1 };
const Range kHiScale = { "LDamp HiScale", 0.25f, 4, 1, kFxLogTaper, 1 };
const Range kGain = { "Output Gain", -18, 18, 0, 0, 1 };
// The skew is an exponent on the position ahead of the log taper: 0.5 to the power 1.572713 is
// about 0.336, and 0.5 * 120^0.336 is about 2.5, so the default sits at the middle of the control.
const Range kDecay = { "Late Decay", 0.5f, 60, 2.5f, kFxLogTaper, 1.572713f };
const Range kAttack = { "Env Attack", 1, 2000, 10, 0, 1 };

// A record bound to an effect-side parameter, as the reverb's wrapper binds them.
struct Bound
{
    // The record gets the address of target and the callback gets this, so a Bound has to stay
    // where it was built; a copy would still report to the first one.
    explicit Bound(const Range& r, const FxUIUnit* unit = &DecibelUnit, int extraFlags = 0)
    {
        target.Init(nullptr, r.name, r.min, r.max, r.def, nullptr, false);
        rec.Init(r.name, unit, r.flags | extraFlags, &target, &Bound::Changed, this);
        rec.skew = r.skew;
    }
    static void Changed(FxUIParam*, void* data, float v) { static_cast<Bound*>(data)->calls.push_back(v); }
    FxParam target;
    FxUIParam rec;
    std::vector<float> calls;
};
}  // namespace

TEST(FxUIParam, ConversionsAndRoundTrips)
{
    struct Case
    {
        const char* what;
        const Range* range;
        float position;
        float value;
        float tol;
        bool roundTrip;  // value -> position gives the position back
    };
    // Log midpoints are geometric means: sqrt(20 * 640) is 113.137 and sqrt(0.25 * 4) is 1. A
    // position that is rounded or limited cannot come back: 0.54 * 12 is 6.48, which becomes step
    // 6, whose position is 0.5.
    const Case cases[] = {
        { "steps: 0.5 -> 6", &kReflType, 0.5f, 6, 0, true },
        { "steps: 0.54 -> 6", &kReflType, 0.54f, 6, 0, false },
        { "steps: 0.55 -> 7", &kReflType, 0.55f, 7, 0, false },
        { "on/off: 0.49 -> 0", &kEnable, 0.49f, 0, 0, false },
        { "on/off: halves round away from zero", &kEnable, 0.5f, 1, 0, false },
        { "log taper midpoint", &kLoFreq, 0.5f, 113.137f, 1e-3f, true },
        { "log taper 200 Hz", &kLoFreq, 0.66439f, 200, 1e-2f, true },
        { "log taper symmetric range", &kHiScale, 0.5f, 1, 1e-6f, true },
        { "linear midpoint", &kGain, 0.5f, 0, 0, true },
        { "skewed log: 0.5 -> 2.5 s", &kDecay, 0.5f, 2.5f, 5e-3f, true },
        { "skewed log: 0.25 -> 0.859 s", &kDecay, 0.25f, 0.859f, 1e-3f, true },
        { "skewed log: 0.75 -> 10.51 s", &kDecay, 0.75f, 10.51f, 1e-2f, true },
        { "ends: 0 -> min", &kDecay, 0.0f, 0.5f, 1e-6f, true },
        { "ends: 1 -> max", &kDecay, 1.0f, 60, 1e-4f, true },
        { "positions are limited", &kGain, 1.5f, 18, 0, false },
    };
    for (const Case& c : cases)
    {
        Bound b(*c.range);
        EXPECT_NEAR(b.rec.NormalizedToValue(c.position), c.value, c.tol) << c.what;
        if (c.roundTrip)
        {
            EXPECT_NEAR(b.rec.ValueToNormalized(b.rec.NormalizedToValue(c.position)), c.position, 2e-6f) << c.what;
        }
    }
    Bound decay(kDecay);
    EXPECT_NEAR(decay.rec.ValueToNormalized(2.5f), 0.5f, 5e-4f);
    // The log of 0.1 / 0.5 is negative and a fractional power of it would be NaN, so the value has
    // to be limited before the skew is undone.
    EXPECT_EQ(decay.rec.ValueToNormalized(0.1f), 0.0f);  // below the range, also with a skew
    EXPECT_EQ(decay.rec.ValueToNormalized(100.0f), 1.0f);
    Bound steps(kReflType);
    EXPECT_EQ(steps.rec.ValueToNormalized(6.0f), 0.5f);
}

TEST(FxUIParam, SetValueClampsHandsOverAndLogs)
{
    LogCapture cap(4, 0);
    Bound b(kAttack, &MsecUnit);
    b.rec.SetValue(5000.0f);
    EXPECT_EQ((float) b.rec.value, 2000.0f);
    EXPECT_EQ(b.target.dirty.load(), 1);
    EXPECT_EQ(b.target.pending.load(), 2000.0f);
    EXPECT_EQ(b.calls, (std::vector<float> { 2000.0f }));
    EXPECT_EQ(cap.Lines().back(), "Env Attack 2000 ms\n");

    // Cleared by hand, as if the effect had taken the value, so a later 1 could only come from a
    // new hand-over.
    b.target.dirty = 0;
    cap.ClearLines();
    b.rec.SetValue(2000.0f);  // unchanged: no callback, no hand-over, still a debug line
    EXPECT_EQ(b.target.dirty.load(), 0);
    EXPECT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(cap.Lines().size(), 1u);

    b.rec.SetValue(-std::numeric_limits<float>::infinity());
    EXPECT_EQ((float) b.rec.value, 1.0f);
}

TEST(FxUIParam, NaNKeepsTheValueAndIsReportedOnce)
{
    // Level 2 keeps out the debug line that SetValue writes at level 4, so the single line counted
    // below is the NaN report.
    LogCapture cap(2, 0);
    Bound b(kGain);
    b.rec.SetValue(3.0f);
    b.target.dirty = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    b.rec.SetValue(nan);
    b.rec.SetValue(nan);
    b.rec.SetNormalized(nan);
    EXPECT_EQ((float) b.rec.value, 3.0f);
    EXPECT_EQ(b.target.dirty.load(), 0);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_NE(cap.Lines()[0].find("Output Gain"), std::string::npos);
}

TEST(FxUIParam, UnboundRecordKeepsItsValue)
{
    Bound b(kGain);
    b.rec.Unbind();
    b.rec.SetValue(6.0f);
    EXPECT_EQ((float) b.rec.value, 6.0f);
    EXPECT_EQ(b.target.dirty.load(), 0);
}

TEST(FxUIParam, SoftTakeoverWaitsForThePosition)
{
    Bound b(kGain, &DecibelUnit, kFxSoftTakeover);
    EXPECT_EQ(b.rec.pickup, 0);
    b.rec.value = b.rec.NormalizedToValue(0.8f);
    struct Step
    {
        float position;
        bool taken;
    };
    // The steps share one record, so their order matters. 0.2 and 0.5 are too far from 0.8 and are
    // ignored; 0.797 is close enough to take hold without crossing it, and after that even the
    // jump to 0.1 is followed.
    const Step steps[] = { { 0.2f, false }, { 0.5f, false }, { 0.797f, true }, { 0.1f, true }, { 0.9f, true } };
    for (const Step& s : steps)
    {
        const float before = b.rec.value;
        b.rec.SetNormalized(s.position);
        if (s.taken)
        {
            EXPECT_NEAR(b.rec.GetNormalized(), s.position, 1e-5f) << s.position;
        }
        else
        {
            EXPECT_EQ((float) b.rec.value, before) << s.position;
        }
    }
    EXPECT_EQ(b.rec.pickup, 3);
}

namespace
{
std::string Full(const FxUIUnit& unit, float v)
{
    char text[kFxTextSize];
    FormatValueWithUnits(&unit, v, text);
    return text;
}
std::string Bare(const FxUIUnit& unit, float v)
{
    char text[kFxTextSize];
    FormatValue(&unit, v, text);
    return text;
}

struct FormatCase
{
    const FxUIUnit* unit;
    float value;
    const char* bare;
    // The two texts can differ in the number as well as the unit: 2000 Hz is "2000" bare and "2.00
    // kHz" in full. The decimals follow the value before rounding, so 9999 reads "10.00 kHz" but
    // 10000 reads "10.0 kHz".
    const char* full;
};
// clang-format off
const FormatCase kFormatCases[] = {
    { &SecondsUnit, 2.5f, "2.5", "2.5 sec" },
    { &PercentUnit, 0.5f, "50", "50 %" },
    { &FreqUnit, 2000, "2000", "2.00 kHz" },
    { &FreqUnit, 999, "999", "999 Hz" },
    { &FreqUnit, 1000, "1000", "1.00 kHz" },
    { &FreqUnit, 9999, "9999", "10.00 kHz" },
    { &FreqUnit, 10000, "10000", "10.0 kHz" },
    { &DecibelUnit, -6, "-6.0", "-6.0 dB" },
    { &FactorUnit, 1, "1.00", "1.00x" },
    { &OnOffUnit, 1, "On", "On" },
    { &OnOffUnit, 0.49f, "Off", "Off" },
    { &MsecUnit, 150, "150", "150 ms" },
};
// clang-format on

struct ParseCase
{
    const FxUIUnit* unit;
    const char* text;
    // In the record's own scale, so "50" percent is 0.5. A bare frequency is read by its size: "2"
    // and "15" count as kHz, "20" as Hz. A text without a number gives 0.
    float value;
};
// clang-format off
const ParseCase kParseCases[] = {
    { &FreqUnit, "1.5 kHz", 1500 },
    { &FreqUnit, "2k", 2000 },
    { &FreqUnit, "2", 2000 },
    { &FreqUnit, "15", 15000 },
    { &FreqUnit, "20", 20 },
    { &FreqUnit, "Hz", 0 },
    { &MsecUnit, "2 s", 2000 },
    { &MsecUnit, "1.5s", 1500 },
    { &MsecUnit, "150 ms", 150 },
    { &PercentUnit, "50", 0.5f },
    { &PercentUnit, "-20", -0.2f },
    { &OnOffUnit, "on", 1 },
    { &OnOffUnit, "ON", 1 },
    { &OnOffUnit, "1", 0 },
    { &OnOffUnit, "Off", 0 },
};
// clang-format on

void CheckTextTables()
{
    for (const FormatCase& c : kFormatCases)
    {
        EXPECT_EQ(Bare(*c.unit, c.value), c.bare) << c.full;
        EXPECT_EQ(Full(*c.unit, c.value), c.full) << c.full;
    }
    for (const ParseCase& c : kParseCases)
        EXPECT_FLOAT_EQ(c.unit->parseFn(c.unit, c.text), c.value) << c.text;
}
}  // namespace

TEST(FxUIUnit, FormatsAndParses) { CheckTextTables(); }

TEST(FxUIUnit, SameTextsUnderADecimalCommaLocale)
{
    const char* names[] = { "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE" };
    const char* set = nullptr;
    for (const char* n : names)
        if ((set = setlocale(LC_ALL, n)) != nullptr)
            break;
    if (set == nullptr)
        GTEST_SKIP() << "no decimal-comma locale installed";
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");  // the locale really is in force
    CheckTextTables();
    float v = 0;
    EXPECT_TRUE(ScanFloat("2.75", v));
    EXPECT_EQ(v, 2.75f);
    // The locale is process-wide and later tests would inherit it. The checks above are EXPECTs,
    // which do not return early, so this line is reached even when one fails.
    setlocale(LC_ALL, "C");
}

TEST(TextScanner, ScanFloatGrammar)
{
    struct Case
    {
        const char* text;
        bool ok;
        float value;
        const char* rest;  // what is left after the scan
    };
    // What is consumed and what is converted can differ: "--5" and "1..5" are used up to the end
    // but give 0 and 1, and "1e" is used up yet fails. "abc" has nothing to take, so the pointer
    // stays put.
    const Case cases[] = {
        { "  -12.5e+1 dB", true, -125, " dB" },
        { "1e", false, 0, "" },
        { ".5", true, 0.5f, "" },
        { "--5", true, 0, "" },
        { "1..5", true, 1, "" },
        { "abc", false, 0, "abc" },
        { "\t\r\n7x", true, 7, "x" },
        { "3.", true, 3, "" },
    };
    for (const Case& c : cases)
    {
        TextScanner s;
        const char* pos = c.text;
        float v = 0;
        EXPECT_EQ(s.ScanFloat(pos, v), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_STREQ(pos, c.rest) << c.text;
    }
    TextScanner strict(128, TextScanner::kNeedSeparator);
    const char* pos = "5x";
    float v = 0;
    EXPECT_FALSE(strict.ScanFloat(pos, v));

    TextScanner words;
    const char* text = "preset \"Big Hall\" 27";
    // Each call moves text on: ScanUntil stops before the blank, ScanWhile takes it, ScanOneOf
    // takes the opening quote, and the last ScanUntil can then read through the blank inside the
    // name.
    EXPECT_STREQ(words.ScanUntil(text, " "), "preset");
    EXPECT_STREQ(words.ScanWhile(text, " "), " ");
    EXPECT_STREQ(words.ScanOneOf(text, "\""), "\"");
    EXPECT_STREQ(words.ScanUntil(text, "\""), "Big Hall");
    const std::string longWord(300, 'w');
    const char* lp = longWord.c_str();
    EXPECT_EQ(strlen(words.ScanUntil(lp, " ")), 127u);  // kept: capacity - 1
    EXPECT_EQ(*lp, 0);                                  // consumed: all of it
}
