// The reverb's wrapper seen from the processor and the editor: its parameter
// table, contexts, choice texts, mono adaptation, meters and display operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ReverbRig.h"
#include "reverb/CdFx.h"
#include "reverb/EarlyReflections.h"
#include "reverb/ZtCDC.h"

using rig::Reverb;
using rig::Signal;

namespace
{
// One expected record, holding the fields of FxUIParam that the table test compares. Comparison is
// exact, so each literal has to be the very float the record carries.
struct TableRow
{
    const char* name;
    int flags;
    float min;
    float max;
    // Compared with both def and the current value, because binding a record to a new effect
    // copies that effect's default into it.
    float effectDefault;
};

// Index order, names, flags, ranges and the effect's own defaults, as the host
// parameters, the state chunk and the presets rely on them.
const TableRow kExpectedTable[kCdNumParams] = {
    { "Enable", 4, 0, 1, 1 },
    { "ReflType", 4, 0, 12, 0 },
    { "ReflSize", 0, 0.5f, 1.5f, 1 },
    { "EDamp LoFreq", 1, 20, 640, 200 },
    { "EDamp LoGain", 0, -24, 0, 0 },
    { "EDamp MidGain", 0, -24, 0, -6 },
    { "EDamp HiFreq", 1, 640, 20000, 2000 },
    { "EDamp HiGain", 0, -24, 0, -12 },
    { "Late Alg", 4, 0, 1, 0 },
    { "Late Decay", 1, 0.5f, 60, 2.5f },
    { "Late Size", 0, 0.5f, 1.5f, 1 },
    { "LDamp LoFreq", 1, 20, 640, 200 },
    { "LDamp LoScale", 1, 0.25f, 4, 1 },
    { "LDamp MidScale", 1, 0.25f, 4, 1 },
    { "LDamp HiFreq", 1, 640, 20000, 2000 },
    { "LDamp HiScale", 1, 0.25f, 4, 1 },
    { "Env Enable", 4, 0, 1, 0 },
    { "Env Thresh", 0, -72, 0, -36 },
    { "Env Attack", 1, 1, 2000, 100 },
    { "Env Hold", 1, 1, 2000, 100 },
    { "Env Release", 1, 1, 2000, 100 },
    { "Dry Delay", 0, 0, 500, 0 },
    { "Wet Delay", 0, 0, 500, 0 },
    { "Wet Mix", 0, 0, 1, 0.5f },
    { "Late Mix", 0, 0, 1, 0.5f },
    { "Output Gain", 0, -18, 18, 0 },
    { "Diffusion", 0, 0, 1, 0.5f },
};

// Formats value with the unit of one record. The value goes straight to the formatter and never
// through the record, so inputs outside the range, such as 40 or -3 for a pattern index, test how
// the formatter itself handles them.
std::string ValueText(int index, float value)
{
    Reverb r(48000.0f);
    char text[kFxTextSize];
    FormatValueWithUnits(r.wrapper.GetParam(index)->unit, value, text);
    return text;
}
}  // namespace

TEST(ZtCDCTable, CreateEffectBindsTheTwentySevenRecordsInIndexOrder)
{
    // With false as the last argument the records keep the effect's own defaults. The rig as built
    // elsewhere shows others: DampSpecsFollowTheRecords finds an early mid gain of 0, not the -6
    // in this table.
    Reverb r(44100.0f, 1, 2, false);
    ASSERT_TRUE(r.created);
    // Fatal on a mismatch, since the loop below reads kCdNumParams records.
    ASSERT_EQ(r.wrapper.GetNumParams(), kCdNumParams);
    for (int i = 0; i < kCdNumParams; ++i)
    {
        const FxUIParam* p = r.wrapper.GetParam(i);
        const TableRow& row = kExpectedTable[i];
        SCOPED_TRACE(row.name);
        // Fatal, because the lines after it read through p.
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, row.name);
        EXPECT_EQ(p->flags, row.flags);
        EXPECT_EQ(p->min, row.min);
        EXPECT_EQ(p->max, row.max);
        EXPECT_EQ(p->def, row.effectDefault);
        EXPECT_EQ((float) p->value, row.effectDefault);
        EXPECT_NE(p->target, nullptr) << "unbound record";
        // Only the decay record has a bent taper; a skew of 1 leaves the others as they are.
        EXPECT_EQ(p->skew, i == kCdLateDecay ? 1.572713f : 1.0f);
    }
    EXPECT_EQ(r.wrapper.GetStatusCode(), 0);
    EXPECT_EQ(r.wrapper.GetLatency(), 0);
}

// The expected points lie on 0.5 x 120^(n^1.572713), where 120 is 60 / 0.5, the ratio of the
// range's ends. At n = 0.5 the inner power is about 0.336 and 120^0.336 is about 5, which gives
// 2.5 s; at n = 0.25 it is about 0.113, which gives 0.859 s. Changing the range or the skew moves
// all of them.
TEST(ZtCDCTable, LateDecayPutsTwoAndAHalfSecondsAtTheMiddle)
{
    Reverb r(48000.0f);
    const FxUIParam* decay = r.wrapper.GetParam(kCdLateDecay);
    EXPECT_NEAR(decay->NormalizedToValue(0.5f), 2.5f, 1e-4f);
    EXPECT_NEAR(decay->ValueToNormalized(2.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(decay->NormalizedToValue(0.25f), 0.859f, 1e-3f);
    EXPECT_NEAR(decay->NormalizedToValue(0.75f), 10.51f, 1e-2f);
}

// Follows one record through delete and create: it must outlive the effect, accept values while
// unbound, and then point at the new effect.
TEST(ZtCDCTable, RecordsAreBoundAgainAfterRecreation)
{
    Reverb r(48000.0f);
    r.Set(kCdWetMix, 0.25f);
    r.wrapper.DeleteEffect();
    // A value set while no effect exists stays in the record.
    r.Set(kCdWetMix, 0.3f);
    EXPECT_FLOAT_EQ((float) r.wrapper.GetParam(kCdWetMix)->value, 0.3f);
    ZtfxContext* ctx = r.wrapper.NewContext();
    // Only the rate is changed; the channel counts stay as NewContext set them.
    ctx->sampRate = 96000.0f;
    ASSERT_TRUE(r.wrapper.CreateEffect(ctx));
    // Re-binding copies the new effect's defaults; the processor restores its values.
    EXPECT_FLOAT_EQ((float) r.wrapper.GetParam(kCdWetMix)->value, 0.5f);
    EXPECT_NE(r.wrapper.GetParam(kCdWetMix)->target, nullptr);
    // On success the wrapper keeps the very context it was given, so the caller must not delete it
    // here.
    EXPECT_EQ(r.wrapper.GetContext(), ctx);
}

// ContextSupported and CreateEffect must agree on every row, so a host can ask first and rely on
// the answer.
TEST(ZtCDCContext, SupportedContexts)
{
    struct Case
    {
        const char* what;
        float rate;
        int numIn;
        // Does not take part in the decision: a count of 5 is still accepted.
        int numSc;
        int numOut;
        bool supported;
    };
    // The limits are inclusive at 192000 Hz and 8000 Hz. Floats near 192000 are 1/64 apart, so
    // 192000.02f is stored as 192000.015625, the very next value, and must already fail. NaN
    // compares false with everything, so a check that only looks for rates that are too low or too
    // high would let it in.
    const Case cases[] = {
        { "mono in, stereo out at 44.1 kHz", 44100.0f, 1, 0, 2, true },
        { "stereo at the top rate", 192000.0f, 2, 0, 2, true },
        { "mono in and out, side chain ignored", 48000.0f, 1, 5, 1, true },
        { "lowest rate", 8000.0f, 2, 0, 2, true },
        { "three outputs", 48000.0f, 2, 0, 3, false },
        { "three inputs", 48000.0f, 3, 0, 2, false },
        { "above 192 kHz", 200000.0f, 2, 0, 2, false },
        { "just above 192 kHz", 192000.02f, 2, 0, 2, false },
        { "below 8 kHz", 7999.0f, 2, 0, 2, false },
        { "NaN rate", std::numeric_limits<float>::quiet_NaN(), 2, 0, 2, false },
        { "infinite rate", std::numeric_limits<float>::infinity(), 2, 0, 2, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh wrapper for each row, so a null effect after a refusal cannot be confused with
        // the state left by an earlier row.
        ZtCDC w;
        ZtfxContext* ctx = w.NewContext();
        ctx->sampRate = c.rate;
        ctx->numIn = c.numIn;
        ctx->numSc = c.numSc;
        ctx->numOut = c.numOut;
        EXPECT_EQ(w.ContextSupported(ctx), c.supported);
        // Ownership of ctx depends on this result: the wrapper holds it after success, while after
        // a refusal the test has to delete it.
        const bool created = w.CreateEffect(ctx);
        EXPECT_EQ(created, c.supported);
        if (created)
        {
            EXPECT_NE(w.effect, nullptr);
            EXPECT_EQ(w.GetContext(), ctx);
        }
        else
        {
            EXPECT_EQ(w.effect, nullptr);
            EXPECT_EQ(w.GetContext(), nullptr);
            delete ctx;  // still the caller's
        }
    }
}

TEST(ZtCDCText, ChoiceTexts)
{
    struct Case
    {
        const char* what;
        int index;
        float value;
        const char* text;
    };
    // The two choice formatters treat a bad index differently: the late algorithm gives an empty
    // text, while the pattern index is held to the ends of its table. Both drop the fraction
    // first, so 11.7 reads entry 11 and 0.99 reads entry 0.
    const Case cases[] = {
        { "hall", kCdLateAlg, 0.0f, "Hall" },
        { "plate", kCdLateAlg, 1.0f, "Plate" },
        { "late algorithm out of range is empty", kCdLateAlg, 2.0f, "" },
        { "late algorithm truncates", kCdLateAlg, 0.99f, "Hall" },
        { "first pattern", kCdReflType, 0.0f, "Anechoic" },
        { "a middle pattern", kCdReflType, 4.0f, "Nightclub" },
        { "pattern index truncates", kCdReflType, 11.7f, "Echo" },
        { "last pattern", kCdReflType, 12.0f, "Ping-pong" },
        { "pattern index above the table is the last", kCdReflType, 40.0f, "Ping-pong" },
        { "pattern index below the table is the first", kCdReflType, -3.0f, "Anechoic" },
        { "on", kCdEnable, 1.0f, "On" },
        { "decay in seconds", kCdLateDecay, 2.5f, "2.5 sec" },
        { "mix as percent", kCdWetMix, 0.5f, "50 %" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ValueText(c.index, c.value), c.text);
    }
}

TEST(ZtCDCText, ChoiceTextsRespectTheDestinationSize)
{
    // Room for three characters and the terminator, so "Ping-pong" must come out as "Pin".
    char text[4];
    // Filled with a non-zero character so that a missing terminator shows up instead of being
    // hidden by a zero already there.
    std::memset(text, 'x', sizeof text);
    FormatReflType(&ReflTypeUnit, 12.0f, text, sizeof text);
    EXPECT_STREQ(text, "Pin");
    // A size of 1 holds the terminator and nothing else.
    FormatLateAlg(&LateAlgUnit, 1.0f, text, 1);
    EXPECT_STREQ(text, "");
    // The call before left a terminator here; a visible character is needed to prove that size 0
    // writes not even that.
    text[0] = 'x';
    FormatLateAlg(&LateAlgUnit, 1.0f, text, 0);  // no room: nothing written
    EXPECT_EQ(text[0], 'x');
}

// Two instances with the same input and settings, differing only in output count, so the stereo
// one supplies the expected values for the mix.
TEST(ZtCDCMono, MonoOutputIsTheAverageOfTheEffectsTwoOutputs)
{
    // A long block grows the second effect output past its first 1024 frames.
    const size_t frames = 2048;
    Signal in = rig::Noise(frames, 7);
    Reverb mono(48000.0f, 2, 1);
    Reverb stereo(48000.0f, 2, 2);
    for (Reverb* r : { &mono, &stereo })
        r->Set({ { kCdReflType, 4 }, { kCdWetMix, 0.8f } });
    // Process works in place, so each instance gets its own copy and in stays available for the
    // last check.
    Signal m = in;
    Signal s = in;
    mono.Process(m, { 2048 });
    stereo.Process(s, { 2048 });
    EXPECT_EQ(mono.wrapper.monoScratchFrames, 2048u);
    // Exact comparison works because both instances compute the same two channels and halving a
    // normal float adds no rounding.
    for (size_t i = 0; i < frames; ++i)
        ASSERT_EQ(m.ch[0][i], (s.ch[0][i] + s.ch[1][i]) * 0.5f) << "frame " << i;
    EXPECT_TRUE(rig::BitEqual(m.ch[1], in.ch[1])) << "the host's second channel is not an output";
}

TEST(ZtCDCMono, MonoInputFeedsBothChannelsOfTheEffect)
{
    // In place, as a host runs a mono track: input 0 is output 0. The result must
    // match a stereo instance fed the same signal on both channels, also across
    // the switch-on fade of "Enable", where the effect scales output 0 before it
    // reads its second input.
    const float rate = 48000.0f;
    const size_t frames = 24000;
    Signal src = rig::Noise(frames, 11, 0.5f, 1);
    Reverb mono(rate, 1, 2);
    Reverb stereo(rate, 2, 2);
    Signal m(2, frames);
    Signal s(2, frames);
    m.ch[0] = src.ch[0];
    m.ch[1].assign(frames, 123.0f);  // whatever the host leaves in the second output
    s.ch[0] = src.ch[0];
    s.ch[1] = src.ch[0];
    // Switched off before the first block, so the opening 4096 frames pass the input through with
    // no fade in them.
    for (Reverb* r : { &mono, &stereo })
        r->Set(kCdEnable, 0);
    mono.Process(m, 0, 4096, { 512 });
    stereo.Process(s, 0, 4096, { 512 });
    // While off, both outputs carry input 0. For channel 1 this also proves that the 123 left in
    // the buffer was overwritten.
    EXPECT_TRUE(std::equal(m.ch[0].begin(), m.ch[0].begin() + 4096, src.ch[0].begin()));
    EXPECT_TRUE(std::equal(m.ch[1].begin(), m.ch[1].begin() + 4096, src.ch[0].begin()));
    // Switched on at a block boundary, 8 blocks of 512 in, so the fade falls in the first block of
    // the next call for both instances.
    for (Reverb* r : { &mono, &stereo })
        r->Set(kCdEnable, 1);
    mono.Process(m, 4096, frames - 4096, { 512 });
    stereo.Process(s, 4096, frames - 4096, { 512 });
    // A result of -1 means that no frame differs.
    EXPECT_EQ(rig::FirstDifference(m.ch[0], s.ch[0]), -1);
    EXPECT_EQ(rig::FirstDifference(m.ch[1], s.ch[1]), -1);
}

TEST(ZtCDCMeters, PeakLevelsAndTheDispatchRequest)
{
    Reverb r(48000.0f);
    r.Set(kCdWetMix, 0.0f);  // dry only: the output peak is the input's
    Signal buf(2, 512);
    // Different sizes on the two channels reveal a left and right swap, and the negative sample
    // shows that the peak is taken from the magnitude: about -6.02 dB and -12.04 dB.
    buf.ch[0][100] = 0.5f;
    buf.ch[1][200] = -0.25f;
    r.Process(buf);
    float l = 0;
    float rr = 0;
    // Reading takes the peak away, so the order of the calls matters: the first read after a block
    // returns true, the next one does not.
    EXPECT_TRUE(r.wrapper.GetPeakLevels(&l, &rr));
    EXPECT_NEAR(l, 20.0f * std::log10(0.5f), 1e-4f);
    EXPECT_NEAR(rr, 20.0f * std::log10(0.25f), 1e-4f);
    // Read again with no block between: silence, not updated.
    EXPECT_FALSE(r.wrapper.GetPeakLevels(&l, &rr));
    EXPECT_EQ(l, -144.0f);
    EXPECT_EQ(rr, -144.0f);

    // The buffer still holds the same two samples, since the dry path returned them unchanged, so
    // the same peaks are expected through Dispatch.
    r.Process(buf);
    // -1 is neither of the two answers, so the checks on updated prove that the field was written.
    RequestPeakMeters req { 0.0f, 0.0f, -1 };
    EXPECT_EQ(r.wrapper.Dispatch(kRequestPeakMeters, 0, 0, &req, 0.0f, 0), 0);
    EXPECT_NEAR(req.leftDb, 20.0f * std::log10(0.5f), 1e-4f);
    EXPECT_EQ(req.updated, 1);
    EXPECT_EQ(r.wrapper.Dispatch(kRequestPeakMeters, 0, 0, &req, 0.0f, 0), 0);
    EXPECT_EQ(req.leftDb, -144.0f);
    EXPECT_EQ(req.rightDb, -144.0f);
    EXPECT_EQ(req.updated, 0);
    // Other requests do nothing, a null record is not touched.
    RequestPeakMeters untouched { 1.0f, 2.0f, 3 };
    EXPECT_EQ(r.wrapper.Dispatch(100, 0, 0, &untouched, 0.0f, 0), 0);
    EXPECT_EQ(untouched.updated, 3);
    EXPECT_EQ(r.wrapper.Dispatch(kRequestPeakMeters, 0, 0, nullptr, 0.0f, 0), 0);
}

TEST(ZtCDCMeters, EnvelopeLevels)
{
    Reverb r(48000.0f);
    float in = 0;
    float env = 0;
    r.Set(kCdEnvEnable, 1);
    // Enabling the gate alone provides no reading; a block has to be processed first.
    EXPECT_FALSE(r.wrapper.GetEnvLevels(&in, &env)) << "nothing processed yet";
    EXPECT_EQ(in, -144.0f);
    EXPECT_EQ(env, -144.0f);
    // A tenth of a second with its single sample near the start, so the whole block runs before
    // the levels are read.
    Signal buf = rig::Impulse(4800, 10, 0.5f);
    r.Process(buf);
    EXPECT_TRUE(r.wrapper.GetEnvLevels(&in, &env));
    EXPECT_NEAR(in, 20.0f * std::log10(0.5f), 1e-4f);
    EXPECT_GT(env, -20.0f);  // attack 1 ms: the gate opened
    EXPECT_FALSE(r.wrapper.GetEnvLevels(&in, &env));
    EXPECT_EQ(in, -144.0f);
}

// With no effect (before CreateEffect, or after DeleteEffect) every display
// operation answers silence or leaves its output alone instead of reaching
// for a missing effect.
static void CheckDisplaysWithoutEffect(ZtCDC& w)
{
    // 1 dB is not a possible silent answer, so finding -144 proves that the outputs were written.
    float l = 1.0f;
    float r = 1.0f;
    EXPECT_FALSE(w.GetPeakLevels(&l, &r));
    EXPECT_EQ(l, -144.0f);
    EXPECT_EQ(r, -144.0f);
    l = r = 1.0f;
    EXPECT_FALSE(w.GetEnvLevels(&l, &r));
    EXPECT_EQ(l, -144.0f);
    EXPECT_EQ(r, -144.0f);

    // Two floats for each of the 8 points. The 7s in values must survive, because the response
    // calls write nothing without an effect.
    std::vector<float> phasors(2 * 8, 0.5f);
    std::vector<float> values(8, 7.0f);
    w.GetEDampResponse(values.data(), phasors.data(), 8);
    w.GetLDampResponse(values.data(), phasors.data(), 8);
    EXPECT_EQ(values, std::vector<float>(8, 7.0f));

    float levels[kDecayProfilePoints];
    float times[kDecayProfilePoints];
    std::fill(levels, levels + kDecayProfilePoints, 3.0f);
    std::fill(times, times + kDecayProfilePoints, 3.0f);
    w.GetDecayProfile(levels, times);
    // The same profile is asked for through the member, through the free function and with a null
    // wrapper; none of them may touch the arrays.
    ComputeDecayProfile(&w, levels, times);
    ComputeDecayProfile(nullptr, levels, times);
    EXPECT_EQ(levels[0], 3.0f);
    EXPECT_EQ(times[9], 3.0f);

    RequestPeakMeters req { 1.0f, 1.0f, 1 };
    EXPECT_EQ(w.Dispatch(kRequestPeakMeters, 0, 0, &req, 0.0f, 0), 0);
    EXPECT_EQ(req.leftDb, -144.0f);
    EXPECT_EQ(req.rightDb, -144.0f);
    EXPECT_EQ(req.updated, 0);
    EXPECT_EQ(w.Dispatch(kRequestPeakMeters, 0, 0, nullptr, 0.0f, 0), 0);

    // The reflection taps need only the records.
    float tapTimes[kReflectionMaxTapsOut];
    float tapGains[kReflectionMaxTapsOut];
    // Two taps is the answer for pattern 0, which is still in the record after DeleteEffect.
    EXPECT_EQ(w.GetReflectionTaps(tapTimes, tapGains), 2);

    // Processing without an effect leaves the buffers alone.
    Signal buf = rig::Noise(64, 3);
    const Signal before = buf;
    // Passed as inputs and outputs alike, so the call runs in place and any write would change
    // buf.
    float* ptrs[2] = { buf.ch[0].data(), buf.ch[1].data() };
    w.ProcessTimed(ptrs, ptrs, 64);
    EXPECT_TRUE(rig::BitEqual(buf.ch[0], before.ch[0]));
    EXPECT_TRUE(rig::BitEqual(buf.ch[1], before.ch[1]));
}

// With no effect (before CreateEffect, or after DeleteEffect) every display
// operation answers silence or leaves its output alone instead of reaching for
// a missing effect.
TEST(ZtCDCNoEffect, DisplayOperationsAnswerWithoutAnEffect)
{
    {
        SCOPED_TRACE("before CreateEffect");
        ZtCDC w;
        CheckDisplaysWithoutEffect(w);
    }
    {
        SCOPED_TRACE("after DeleteEffect");
        // A block is processed before the deletion so that levels are waiting to be read; they
        // must not be reported once the effect is gone.
        Reverb r(48000.0f);
        Signal buf = rig::Noise(512, 5);
        r.Process(buf);
        r.wrapper.DeleteEffect();
        CheckDisplaysWithoutEffect(r.wrapper);
    }
}

TEST(ZtCDCDisplay, DampSpecsFollowTheRecords)
{
    Reverb r(48000.0f);
    DampSpec e;
    r.wrapper.GetEDampSpec(&e);
    const float expectE[7] = { 200, 0, 0, 2000, 0, 0, 0 };
    // Reads the spec as seven floats in a row from lowFrequency, so the order of the fields in
    // DampSpec is part of what is checked. The last two, decay and size, stay 0 for the early
    // damping.
    const float* gotE = &e.lowFrequency;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(gotE[i], expectE[i]) << "field " << i;

    // Seven different values, so two fields exchanged by mistake cannot pass.
    r.Set({ { kCdLDampLoFreq, 150 },
            { kCdLDampLoScale, 2 },
            { kCdLDampMidScale, 1.5f },
            { kCdLDampHiFreq, 5000 },
            { kCdLDampHiScale, 0.5f },
            { kCdLateDecay, 4 },
            { kCdLateSize, 1.2f } });
    DampSpec l;
    r.wrapper.GetLDampSpec(&l);
    const float expectL[7] = { 150, 2, 1.5f, 5000, 0.5f, 4, 1.2f };
    const float* gotL = &l.lowFrequency;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(gotL[i], expectL[i]) << "field " << i;
}

TEST(ZtCDCDisplay, ReflectionTapsFollowTypeAndSize)
{
    Reverb r(48000.0f);
    // The number of taps depends on the pattern, 2 for one and 119 for another, so the arrays have
    // to be as large as the largest.
    float times[kReflectionMaxTapsOut];
    float gains[kReflectionMaxTapsOut];
    ASSERT_EQ(r.wrapper.GetReflectionTaps(times, gains), 2);
    EXPECT_EQ(times[0], 0.0f);
    EXPECT_EQ(gains[0], 1.0f);
    // No block is processed between setting and asking: the taps follow the records at once.
    r.Set({ { kCdReflType, 4 }, { kCdReflSize, 1 } });
    EXPECT_EQ(r.wrapper.GetReflectionTaps(times, gains), 119);
    r.Set({ { kCdReflType, 11 }, { kCdReflSize, 1.5f } });
    ASSERT_EQ(r.wrapper.GetReflectionTaps(times, gains), 2);
    EXPECT_NEAR(times[0], 0.225f, 1e-6f);
}
