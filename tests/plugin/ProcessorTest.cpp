// The processor as the VST3 layer drives it: start-up values, the state chunk,
// preparation and effect re-creation, layouts, block processing, edit reporting,
// gestures and the bypass switch.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "FactoryPresets.h"
#include "LogCapture.h"
#include "PluginTestHome.h"
#include "ProcessorRig.h"
#include "reverb/CdTail.h"
#include "reverb/ZtCDC.h"

namespace
{
constexpr int kParams = 27;
// The chunk is one 4-byte float per parameter in index order and nothing else: 4 * 27 = 108 bytes.
constexpr int kChunk = 4 * kParams;

std::vector<float> ChunkValues(const juce::MemoryBlock& block)
{
    // The division drops an incomplete float at the end, so the copy below never reads past the
    // block. Copying bytes also avoids any demand on the block's alignment.
    std::vector<float> v(block.getSize() / 4);
    std::memcpy(v.data(), block.getData(), v.size() * 4);  // little-endian host
    return v;
}

// The inverse of ChunkValues: it lets a test change single floats of a saved state and load the
// result.
juce::MemoryBlock ChunkOf(const std::vector<float>& values)
{
    juce::MemoryBlock block(values.size() * 4);
    std::memcpy(block.getData(), values.data(), values.size() * 4);
    return block;
}

// A snapshot of all parameters in index order, taken before and after an operation to show what it
// changed. The values are normalised, the same form the state chunk stores.
std::vector<float> Normalised(Cd6Processor& p)
{
    std::vector<float> v;
    for (int i = 0; i < p.getNumParams(); ++i)
        v.push_back(p.getParamValue(i));
    return v;
}

// True for equal floats or direct neighbours. A normalised value that is turned into a plain one
// and back can lose its last bit, which exact equality would report as a change. NaN on either
// side gives false.
bool WithinOneStep(float a, float b) { return a == b || std::nextafter(a, b) == b; }
}  // namespace

TEST(Processor, StartsWithFactoryPresetZeroAsValuesAndDefaults)
{
    auto p = MakeProcessor();
    ASSERT_EQ(p->getNumParams(), kParams);
    juce::MemoryBlock state;
    p->getStateInformation(state);
    ASSERT_EQ((int) state.getSize(), kChunk);
    const std::vector<float> saved = ChunkValues(state);
    for (int i = 0; i < kParams; ++i)
    {
        // Three places must agree on preset 0: the saved chunk and the host default hold it
        // normalised, the record holds it plain and limited to its range. The expected numbers go
        // through the record's own conversion, so they can be compared exactly.
        FxUIParam* record = p->getFxUIParam(i);
        const float factory = Cd6FactoryPresets[0].values[i];
        EXPECT_EQ(saved[i], record->ValueToNormalized(factory)) << record->name;
        EXPECT_EQ(record->value, std::min(record->max, std::max(record->min, factory))) << record->name;
        EXPECT_EQ(p->getParameter(i)->getDefaultValue(), record->ValueToNormalized(factory)) << record->name;
    }
}

TEST(Processor, AnswersForProgramsMidiTailAndLatency)
{
    auto p = MakeProcessor();
    EXPECT_EQ(p->getName(), "Caldrine 6");
    EXPECT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getCurrentProgram(), 0);
    // The state is saved before and after the two program calls; equal chunks prove that neither
    // selecting nor renaming the single program touches a parameter.
    const juce::MemoryBlock before = [&] {
        juce::MemoryBlock b;
        p->getStateInformation(b);
        return b;
    }();
    p->setCurrentProgram(0);
    p->changeProgramName(0, "Other");
    // The index is not checked against the number of programs: -1 and 99 get the same name as 0.
    for (int index : { -1, 0, 1, 99 })
        EXPECT_EQ(p->getProgramName(index), "Default") << index;
    juce::MemoryBlock after;
    p->getStateInformation(after);
    EXPECT_EQ(before, after);
    // Nothing has been set yet, so the live values are still those of preset 0 and the helper's
    // result for that preset must match exactly.
    EXPECT_EQ(p->getTailLengthSeconds(), (double) ComputeTailSeconds(Cd6FactoryPresets[0].values));
    // setValue takes a normalised number, so 20 s goes through the record's taper first. The tail
    // must then exceed 20 * 1.5 = 30 s.
    p->getParameter(kCdLateDecay)->setValue(p->getFxUIParam(kCdLateDecay)->ValueToNormalized(20.0f));
    EXPECT_GT(p->getTailLengthSeconds(), 20.0 * 1.5) << "follows the settings";
    EXPECT_FALSE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_EQ(p->getLatencySamples(), 0);
    EXPECT_TRUE(p->hasEditor());
    EXPECT_EQ(p->getAlternateDisplayNames(), juce::StringArray({ "CD6", "Caldrn6" }));
}

// Chunks of a wrong size change nothing and say so; 108 bytes set every value.
TEST(Processor, StateChunkSizes)
{
    struct Row
    {
        int size;
        bool applies;
    };
    const Row rows[] = {
        { 0, false },    // an empty chunk
        { 107, false },  // one byte short
        { 108, true },   // 27 floats
        { 109, false },  // one byte more
        { 139, false },  // the host's stream with JUCE's trailer still on it
    };
    for (const Row& row : rows)
    {
        auto p = MakeProcessor();
        const std::vector<float> before = Normalised(*p);
        // At least one byte is allocated, so that data() points at real storage even in the row of
        // size 0.
        std::vector<unsigned char> data((size_t) std::max(row.size, 1), 0);
        // Only whole floats are filled: size 107 gets 26 of them (104 bytes) and three zero bytes
        // at the end, size 139 gets 34. Each refused chunk that holds floats thus carries
        // plausible values, and its size is the one reason to refuse it.
        for (int i = 0; i + 4 <= row.size; i += 4)
        {
            const float v = 0.25f;
            std::memcpy(&data[(size_t) i], &v, 4);
        }
        // The capture is made right before the load, so the lines searched below belong to this
        // row.
        LogCapture log(3);
        p->setStateInformation(data.data(), row.size);
        const std::vector<float> after = Normalised(*p);
        if (row.applies)
        {
            for (int i = 0; i < kParams; ++i)
            {
                FxUIParam* record = p->getFxUIParam(i);
                // The comparison is made on plain values because a whole-step parameter cannot
                // hold 0.25: a switch has just 0 and 1. The record's conversion gives the step
                // that 0.25 falls on.
                EXPECT_EQ(record->value, record->NormalizedToValue(0.25f)) << row.size << " " << record->name;
            }
            EXPECT_FALSE(log.Contains("unexpected state size"));
        }
        else
        {
            // Exact equality, not WithinOneStep: a refused chunk must not even send the old values
            // through a conversion.
            EXPECT_EQ(after, before) << row.size;
            EXPECT_TRUE(log.Contains("setRawStateInformation: unexpected state size " + std::to_string(row.size)))
                << log.All();
        }
    }
}

// The floats of a chunk of the right size: damaged ones never poison the reverb.
TEST(Processor, StateChunkFloatsAreCheckedAndClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        float stored;
        float expectNormalised;  // negative: the value before the load is kept
    };
    // clang-format off
    const Row rows[] = {
        { "NaN keeps the current value", nan, -1.0f },
        { "+infinity clamps to the maximum", inf, 1.0f },
        { "-infinity clamps to the minimum", -inf, 0.0f },
        { "-1 clamps to the minimum", -1.0f, 0.0f },
        { "2 clamps to the maximum", 2.0f, 1.0f },
        { "0.5 is taken as it is", 0.5f, 0.5f },
    };
    // clang-format on
    const int index = kCdWetMix;  // a linear 0..1 parameter: normalised equals plain
    for (const Row& row : rows)
    {
        auto p = MakeProcessor();
        // 0.3 is none of the results expected in the other rows (0, 1 and 0.5), so a kept value
        // cannot be mistaken for a clamped or loaded one.
        p->setParamValue(index, 0.3f);
        juce::MemoryBlock state;
        p->getStateInformation(state);
        std::vector<float> values = ChunkValues(state);
        // One float is replaced in an otherwise good chunk, so the load has to judge each value by
        // itself instead of refusing the whole state.
        values[(size_t) index] = row.stored;
        const juce::MemoryBlock damaged = ChunkOf(values);
        LogCapture log(2);
        p->setStateInformation(damaged.getData(), (int) damaged.getSize());
        // A negative number can serve as the mark for "kept" because normalised values start at 0.
        // The result is then 0.3 from above.
        const float expected = row.expectNormalised < 0.0f ? 0.3f : row.expectNormalised;
        EXPECT_EQ(p->getParamValue(index), expected) << row.what;
        EXPECT_FALSE(std::isnan(p->getFxUIParam(index)->value)) << row.what;
        if (std::isnan(row.stored))
        {
            EXPECT_TRUE(log.Contains("not a number")) << row.what << ": " << log.All();
        }
        // The other values came back as they were.
        for (int i = 0; i < kParams; ++i)
        {
            if (i == index)
                continue;
            // The neighbours are loaded even when one float is bad. They pass through the plain
            // value on the way, hence the tolerance of one float step.
            EXPECT_TRUE(WithinOneStep(p->getParamValue(i), values[(size_t) i])) << row.what << " " << i;
        }
    }
}

TEST(Processor, PreparingTwiceForTheSameContextKeepsTheReverbTail)
{
    // Both processors get the same preparation and the same impulse; only a is prepared a second
    // time. b is the reference for what the tail sounds like undisturbed.
    auto a = MakeProcessor();
    auto b = MakeProcessor();
    Prepare(*a, 48000.0);
    Prepare(*b, 48000.0);
    // 4800 frames are 0.1 s at 48 kHz. The impulse is in the reverb when the second preparation
    // comes.
    const juce::AudioBuffer<float> impulse = Impulse(4800);
    RunThrough(*a, impulse);
    RunThrough(*b, impulse);
    ZtfxC* wrapper = a->getEffectWrapper();
    // The address stands for the identity of the effect: it is compared below and never followed.
    const Fx* effect = wrapper->effect;
    a->prepareToPlay(48000.0, 512);  // the host activates after setting up processing
    EXPECT_EQ(wrapper->effect, effect) << "the effect was re-created";
    // With silence going in, whatever comes out was already inside the effect.
    juce::AudioBuffer<float> silence(2, 4800);
    silence.clear();
    const juce::AudioBuffer<float> tailA = RunThrough(*a, silence);
    const juce::AudioBuffer<float> tailB = RunThrough(*b, silence);
    // Without this check two cleared reverbs would also pass the comparison below, since both
    // would give zeros.
    EXPECT_GT(tailA.getMagnitude(0, 4800), 1e-4f) << "the tail was cleared";
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ(tailA.getSample(ch, i), tailB.getSample(ch, i)) << ch << " " << i;
}

// A new rate re-creates the effect and keeps every value the host or the user set.
TEST(Processor, NewRateRecreatesTheEffectAndKeepsEveryValue)
{
    auto p = MakeProcessor();
    // The fixed seed makes every run use the same values.
    juce::Random rng(7);
    for (int i = 0; i < kParams; ++i)
        p->setParamValue(i, rng.nextFloat());
    // The snapshot is read back after setting, so whole-step parameters are already on their steps
    // and the comparison does not see that rounding as a change.
    const std::vector<float> before = Normalised(*p);
    const float defaultBefore = p->getParameter(kCdEDampMidGain)->getDefaultValue();
    // One processor goes through all four rates, and each result is compared with the first
    // snapshot, not with the previous rate. Small losses therefore may not add up from one
    // re-creation to the next.
    for (double rate : { 44100.0, 96000.0, 192000.0, 22050.0 })
    {
        Prepare(*p, rate);
        EXPECT_EQ(p->getEffectWrapper()->GetContext()->sampRate, (float) rate);
        const std::vector<float> after = Normalised(*p);
        for (int i = 0; i < kParams; ++i)
            EXPECT_TRUE(WithinOneStep(after[(size_t) i], before[(size_t) i]))
                << rate << " " << p->getParamName(i) << ": " << before[(size_t) i] << " -> " << after[(size_t) i];
        // The defaults are the factory ones again, not the effect's own.
        EXPECT_EQ(p->getParameter(kCdEDampMidGain)->getDefaultValue(), defaultBefore);
    }
}

TEST(Processor, RatesAboveTheLimitAreRefusedWithTheOldEffectRunning)
{
    auto p = MakeProcessor();
    // The highest rate that is accepted is set first, so the next whole number, 192001, marks the
    // limit from the other side.
    Prepare(*p, 192000.0);
    ZtfxC* wrapper = p->getEffectWrapper();
    ASSERT_EQ(wrapper->GetContext()->sampRate, 192000.0f);
    const Fx* effect = wrapper->effect;
    for (double rate : { 192001.0, 384000.0 })
    {
        LogCapture log(2);
        Prepare(*p, rate);
        EXPECT_TRUE(log.Contains("context not supported after InitContext!")) << rate;
        // The refusal must leave the old effect in place: same object, same rate in its context.
        EXPECT_EQ(wrapper->effect, effect) << rate;
        EXPECT_EQ(wrapper->GetContext()->sampRate, 192000.0f) << rate;
    }
    // The kept effect must also still work, so an impulse is sent through after the refusals.
    const juce::AudioBuffer<float> out = RunThrough(*p, Impulse(1024));
    EXPECT_GT(out.getMagnitude(0, 1024), 0.0f);
}

TEST(Processor, BadPlayParametersChangeNothing)
{
    auto p = MakeProcessor();
    // A valid preparation comes first. Its 44100 differs from the 48000 in the second row, so a
    // rate taken over despite the block size of 0 would show.
    Prepare(*p, 44100.0);
    const Fx* effect = p->getEffectWrapper()->effect;
    for (auto [rate, block] : { std::pair<double, int> { 0.0, 512 }, { 48000.0, 0 } })
    {
        LogCapture log(1);
        // prepareToPlay is called directly, not through Prepare, so the layout and the rate
        // details stay as they were and the two arguments alone are tested.
        p->prepareToPlay(rate, block);
        EXPECT_TRUE(log.Contains("bad play parameters")) << rate << " " << block;
        EXPECT_EQ(p->getEffectWrapper()->effect, effect);
        EXPECT_EQ(p->getEffectWrapper()->GetContext()->sampRate, 44100.0f);
    }
}

TEST(Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Row
    {
        const char* what;
        Set in, out;
        bool accepted;
    };
    const Row rows[] = {
        { "mono in, stereo out", Set::mono(), Set::stereo(), true },
        { "stereo in, stereo out", Set::stereo(), Set::stereo(), true },
        { "mono in, mono out", Set::mono(), Set::mono(), false },
        { "stereo in, mono out", Set::stereo(), Set::mono(), false },
        { "5.1 in, stereo out", Set::create5point1(), Set::stereo(), false },
        { "stereo in, 5.1 out", Set::stereo(), Set::create5point1(), false },
        { "no input, stereo out", Set::disabled(), Set::stereo(), false },
    };
    auto p = MakeProcessor();
    // The check only asks and applies no layout, so one processor can answer for all rows.
    for (const Row& row : rows)
        EXPECT_EQ(p->checkBusesLayoutSupported(Layout(row.in, row.out)), row.accepted) << row.what;
}

// With a mono input the host leaves the second channel as it was: the processor
// clears it before the effect runs, so nothing of it reaches the output.
TEST(Processor, MonoInputClearsTheSecondChannelFirst)
{
    // Both paths are covered: with "Enable" at 0 the input is passed on, with 1 the reverb
    // calculates from both channels.
    for (float enable : { 0.0f, 1.0f })
    {
        auto p = MakeProcessor();
        p->setParamValue(kCdEnable, enable);
        Prepare(*p, 48000.0, 256, 1);
        // The rest of the test means something only if the mono layout was really taken.
        ASSERT_EQ(p->getTotalNumInputChannels(), 1);
        const juce::AudioBuffer<float> in = Noise(256, 1, 3);
        // JUCE passes one buffer for input and output. It needs two channels for the stereo output
        // although the host fills just the first.
        juce::AudioBuffer<float> buf(2, 256);
        buf.copyFrom(0, 0, in, 0, 0, 256);
        // NaN survives arithmetic, so even a small share of the uncleared channel in a sum would
        // make the output not finite. An ordinary number could hide in the reverb sound.
        for (int i = 0; i < 256; ++i)
            buf.setSample(1, i, std::numeric_limits<float>::quiet_NaN());
        juce::MidiBuffer midi;
        p->processBlock(buf, midi);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE(std::isfinite(buf.getSample(0, i))) << enable << " " << i;
            ASSERT_TRUE(std::isfinite(buf.getSample(1, i))) << enable << " " << i;
            if (enable == 0.0f)
            {
                // Disabled: both outputs are the mono input.
                ASSERT_EQ(buf.getSample(0, i), in.getSample(0, i)) << i;
                ASSERT_EQ(buf.getSample(1, i), in.getSample(0, i)) << i;
            }
        }
    }
}

TEST(Processor, SilenceInGivesExactZerosOut)
{
    auto p = MakeProcessor();
    Prepare(*p, 48000.0);
    // One second of silence. The output must be exactly 0, so no noise, offset or tiny remainder
    // is allowed. ASSERT stops at the first bad sample instead of reporting up to 96000 of them.
    juce::AudioBuffer<float> silence(2, 48000);
    silence.clear();
    const juce::AudioBuffer<float> out = RunThrough(*p, silence);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; ++i)
            ASSERT_EQ(out.getSample(ch, i), 0.0f) << ch << " " << i;
}

TEST(Processor, SingleNotifyingSetIsOneEditOfItsOwn)
{
    auto p = MakeProcessor();
    RecordingEditIFace edits;
    p->setParamEditIFace(&edits);
    RecordingListener host;
    p->getParameter(kCdLateDecay)->addListener(&host);
    // Outside a gesture each notifying set opens and closes its own edit. One call takes a
    // normalised value, the other a plain one.
    p->setParamValueNotifyingHost(kCdLateDecay, 0.75f);
    p->setParamPlainValueNotifyingHost(kCdWetMix, 0.25f);
    EXPECT_EQ(edits.events,
              (std::vector<std::string> { "begin", "changed 9 editor", "end", "begin", "changed 23 editor", "end" }));
    ASSERT_EQ(edits.values.size(), 2u);
    // The edit interface gets plain values, while the JUCE listener below hears the normalised
    // 0.75. For the wet mix the two forms are the same number.
    EXPECT_EQ(edits.values[0], p->getParamPlainValue(kCdLateDecay));
    EXPECT_EQ(edits.values[1], 0.25f);
    EXPECT_EQ(host.values, (std::vector<float> { 0.75f }));
    // Writes that come from the host are not reported back.
    edits.events.clear();
    // These three writes change values without notifying: the host's own route and the two setters
    // without "NotifyingHost" in their names.
    p->getParameter(kCdLateDecay)->setValue(0.5f);
    p->setParamValue(kCdWetMix, 0.5f);
    p->setParamPlainValue(kCdWetMix, 0.75f);
    EXPECT_TRUE(edits.events.empty());
    // Both recorders are declared after p and so are destroyed before it. They are taken off here
    // to leave no pointer to a dead object in the processor.
    p->getParameter(kCdLateDecay)->removeListener(&host);
    p->setParamEditIFace(nullptr);
}

TEST(Processor, GestureIsOneEditAndEachParameterBeginsOnce)
{
    auto p = MakeProcessor();
    RecordingEditIFace edits;
    p->setParamEditIFace(&edits);
    RecordingListener reflSize, lateSize;
    p->getParameter(kCdReflSize)->addListener(&reflSize);
    p->getParameter(kCdLateSize)->addListener(&lateSize);

    // An XY drag moves two parameters; a control listed twice must not begin twice.
    p->addGestureParam(kCdReflSize);
    // Parameters are first collected in a list; the gesture starts with beginParamGestures.
    p->addGestureParam(kCdLateSize);
    p->addGestureParam(kCdReflSize);
    p->beginParamGestures();
    for (float v : { 0.1f, 0.2f, 0.3f })
    {
        // Inside the gesture a notifying set reports just its change. The begin and end that a
        // single set would add belong to the gesture as a whole.
        p->setParamValueNotifyingHost(kCdReflSize, v);
        p->setParamValueNotifyingHost(kCdLateSize, v);
    }
    p->endParamGestures();

    // One begin, three rounds of two changes and one end: 1 + 3 * 2 + 1 = 8 events, in the order
    // of the calls.
    std::vector<std::string> expected { "begin" };
    for (int i = 0; i < 3; ++i)
    {
        expected.push_back("changed 2 editor");
        expected.push_back("changed 10 editor");
    }
    expected.push_back("end");
    EXPECT_EQ(edits.events, expected);
    // Counted per parameter, as the host hears it: the parameter added twice still begins and ends
    // once.
    EXPECT_EQ(reflSize.begins, 1);
    EXPECT_EQ(reflSize.ends, 1);
    EXPECT_EQ(lateSize.begins, 1);
    EXPECT_EQ(lateSize.ends, 1);

    // The list was emptied: a new gesture starts from nothing.
    p->beginParamGestures();
    p->endParamGestures();
    // The count is still 1 from the first gesture, so the empty one began nothing for this
    // parameter.
    EXPECT_EQ(reflSize.begins, 1);
    p->getParameter(kCdReflSize)->removeListener(&reflSize);
    p->getParameter(kCdLateSize)->removeListener(&lateSize);
    p->setParamEditIFace(nullptr);
}

// Every write of "Enable" that the plug-in itself makes moves the host's bypass
// switch; the host hears bypass 1 for "Enable" 0 and 0 for "Enable" 1.
TEST(Processor, BypassFollowsEveryPluginWriteOfEnable)
{
    struct Row
    {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*write)(Cd6Processor& p, bool on);
    };
    // clang-format off
    const Row rows[] = {
        { "setParamValueNotifyingHost", [](Cd6Processor& p, bool on) { p.setParamValueNotifyingHost(0, on ? 1.0f : 0.0f); } },
        { "setParamPlainValueNotifyingHost", [](Cd6Processor& p, bool on) { p.setParamPlainValueNotifyingHost(0, on ? 1.0f : 0.0f); } },
        { "setParamPlainValue", [](Cd6Processor& p, bool on) { p.setParamPlainValue(0, on ? 1.0f : 0.0f); } },
        { "a preset value applied to the parameter",
          [](Cd6Processor& p, bool on) { p.getParameter(0)->setPlainValueNotifyingHost(on ? 1.0f : 0.0f); } },
    };
    // clang-format on
    for (const Row& row : rows)
    {
        // Each row starts with a new processor, whose "Enable" is on. The first write, off, is
        // therefore a real change.
        auto p = MakeProcessor();
        auto* bypass = p->getBypassParameter();
        ASSERT_NE(bypass, nullptr);
        RecordingListener host;
        bypass->addListener(&host);
        row.write(*p, false);
        EXPECT_EQ(bypass->getValue(), 1.0f) << row.what;
        EXPECT_EQ(p->getParamPlainValue(0), 0.0f) << row.what;
        row.write(*p, true);
        EXPECT_EQ(bypass->getValue(), 0.0f) << row.what;
        // The list is compared as a whole: a missing, repeated or uninverted notification for
        // either write fails the row.
        EXPECT_EQ(host.values, (std::vector<float> { 1.0f, 0.0f })) << row.what;
        bypass->removeListener(&host);
    }
}

TEST(Processor, HostWritesOfEnableAndBypassAreNotReportedBack)
{
    auto p = MakeProcessor();
    auto* bypass = p->getBypassParameter();
    RecordingListener host;
    bypass->addListener(&host);
    // The switch has to follow such a write when it is read, although no listener is called.
    p->getParameter(kCdEnable)->setValue(0.0f);  // automation or a state load
    EXPECT_EQ(bypass->getValue(), 1.0f);
    juce::MemoryBlock state;
    p->getStateInformation(state);
    // "Enable" is turned on between saving and loading, so the 0 found afterwards can only come
    // from the loaded state.
    p->setParamValue(kCdEnable, 1.0f);
    p->setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(p->getParamPlainValue(kCdEnable), 0.0f);
    // Host bypass: any value but exactly 0 turns "Enable" off.
    for (auto [value, enable] :
         { std::pair<float, float> { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.3f, 0.0f }, { 0.0f, 1.0f } })
    {
        // The values run from 0 to 1, 0.3 and back to 0, so the switch is seen turning "Enable"
        // off and on again.
        bypass->setValue(value);
        EXPECT_EQ(p->getParamPlainValue(kCdEnable), enable) << value;
    }
    // This covers all writes above: the parameter, the state load and the switch itself.
    EXPECT_TRUE(host.values.empty());
    bypass->removeListener(&host);
}

// Host automation on the audio thread while the message thread writes values,
// saves and loads state: every value stays a value of its range, the output stays
// finite, and the thread sanitizer sees the hand-overs ordered.
TEST(Processor, ParameterChangesFromTwoThreadsWhileProcessing)
{
    auto p = MakeProcessor();
    Prepare(*p, 48000.0, 128);
    std::atomic<bool> stop { false };
    // The audio thread just clears this flag when a sample is bad; the check is made once, after
    // the join.
    std::atomic<bool> finite { true };
    std::thread audio([&] {
        // Each thread has its own generator, so the test adds no shared data beyond the two
        // atomics and the processor.
        juce::Random rng(11);
        juce::AudioBuffer<float> buf(2, 128);
        juce::MidiBuffer midi;
        // 400 blocks of 128 frames are 51200 frames, a little over one second of audio at 48 kHz.
        for (int block = 0; block < 400; ++block)
        {
            // What JUCE's VST3 layer does before a block: the host's changes first.
            p->getParameter(rng.nextInt(kParams))->setValue(rng.nextFloat());
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    buf.setSample(ch, i, rng.nextFloat() * 2.0f - 1.0f);
            p->processBlock(buf, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    if (!std::isfinite(buf.getSample(ch, i)))
                        finite = false;
        }
        stop = true;
    });
    juce::Random rng(13);
    int rounds = 0;
    // The loop lasts as long as the audio thread works, but at least 50 rounds, so every writing
    // route is used even if that thread finishes early.
    while (!stop || rounds < 50)
    {
        const int i = rng.nextInt(kParams);
        p->setParamValueNotifyingHost(i, rng.nextFloat());
        p->getBypassParameter()->setValue(rng.nextBool() ? 1.0f : 0.0f);
        juce::MemoryBlock state;
        p->getStateInformation(state);
        // The state was saved a moment ago, but the audio thread may have changed a parameter
        // since. The load can then overwrite that change, so the test asks for valid values, not
        // for particular ones.
        p->setStateInformation(state.getData(), (int) state.getSize());
        ++rounds;
    }
    // After the join nothing else writes, so the records can be read directly below.
    audio.join();
    EXPECT_TRUE(finite);
    for (int i = 0; i < kParams; ++i)
    {
        const FxUIParam* r = p->getFxUIParam(i);
        // NaN fails this check as well, because both comparisons are false for it.
        EXPECT_TRUE(r->value >= r->min && r->value <= r->max) << r->name << " " << r->value;
    }
}

// With logging on in the preferences, the start-up lines name the platform,
// build type and word size this module was built for.
TEST(Processor, StartUpSaysWhatItWasBuiltFor)
{
    const juce::File prefs = PluginTestHome::PrefsFile();
    const juce::File logFile = PluginTestHome::SettingsFolder().getChildFile("Caldrine 6 log.txt");
    prefs.getParentDirectory().createDirectory();
    // The file has to exist before the processor is made, because each instance reads the
    // preferences at its own start-up.
    ASSERT_TRUE(prefs.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                      "  <VALUE name=\"LogLevel\" val=\"3\"/>\n</PROPERTIES>\n"));
    // An older log is removed, so that the text examined comes from this start alone.
    logFile.deleteFile();
    MakeProcessor().reset();  // the last release closes the log file
    const juce::String text = logFile.loadFileAsString();
    // Both files go before the checks: later tests in this process use the same settings folder
    // and would otherwise start with logging on.
    prefs.deleteFile();
    logFile.deleteFile();
    // Pointers of 8 bytes give "64-bit". Together with the refusal of "32-bit" below, this ties
    // the test to a 64-bit build.
    const juce::String wordSize = juce::String((int) (sizeof(void*) * 8)) + "-bit";
    EXPECT_TRUE(text.contains("product: Caldrine 6 v6.15")) << text;
    EXPECT_TRUE(text.contains("platform Linux, host ")) << text;
    EXPECT_TRUE(text.contains("build date: ")) << text;
    EXPECT_TRUE(text.contains(", config: ") && text.contains(wordSize)) << text;
    EXPECT_FALSE(text.contains("Windows")) << text;
    EXPECT_FALSE(text.contains("32-bit")) << text;
    EXPECT_FALSE(text.contains("\r")) << "lines end with a line feed only";
}
