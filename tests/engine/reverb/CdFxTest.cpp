// What a listener hears from the whole reverb, driven through its wrapper as a
// host drives it: bypass, the early path, mixes and gains, ramps, the envelope
// gate, block-size independence, silence and tails, stability at the extremes,
// and the curves the displays draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DecayMeasure.h"
#include "ReverbRig.h"
#include "dsp/DspUtil.h"
#include "reverb/CdFx.h"
#include "reverb/ZtCDC.h"

using rig::Reverb;
using rig::Setting;
using rig::Signal;

namespace
{
// The bypass and early-path tests run at each of these rates. 44100 Hz is the one at which the
// diffuser's 759 samples need no scaling; the others show whether a delay follows the rate.
const float kRates[] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f };

// Settings that leave only the early reflections audible: no late part, no dry
// part, flat input damping, and a diffuser that is a pure delay.
// clang-format off
const std::vector<Setting> kEarlyOnly = {
    { kCdDiffusion, 0 }, { kCdLateMix, 0 }, { kCdWetMix, 1 }, { kCdEDampLoGain, 0 },
    { kCdEDampMidGain, 0 }, { kCdEDampHiGain, 0 }, { kCdDryDelay, 0 }, { kCdWetDelay, 0 },
};
// clang-format on

// The diffuser's delay with zero diffusion: its allpass chain spans 759 samples at 44.1 kHz.
size_t DiffuserDelay(float rate)
{
    // The product is cut down to a whole frame, not rounded, to agree with the diffuser's own
    // delays: 192000 Hz gives 759 * 4.3537 = 3304.49, so 3304, and 48000 Hz gives 826.1, so 826.
    // One frame of difference here would move the peak that the early-path tests look for.
    const float scale = rate / 44100.0f;
    return (size_t) (759.0f * scale);
}

size_t PeakIndex(const std::vector<float>& x)
{
    // The strict comparison keeps the first of several equal peaks, so a repeated echo of the same
    // height does not move the result. An empty vector gives 0, which is then not a valid index.
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    return best;
}

// The reverb's output never carries values below 1e-10 in magnitude.
void ExpectNoTinyValues(const Signal& s)
{
    // Exact zero passes, because silence is allowed; what fails is a non-zero value too small to
    // hear. The check stops at the first such value, since a tail that decays through this range
    // could otherwise report a huge number of frames.
    for (size_t c = 0; c < s.ch.size(); ++c)
        for (size_t i = 0; i < s.Frames(); ++i)
        {
            const float v = s.ch[c][i];
            if (v != 0.0f && std::fabs((double) v) < 1e-10)
            {
                ADD_FAILURE() << "channel " << c << " frame " << i << " holds " << v;
                return;
            }
        }
}

Signal Constant(size_t frames, float v)
{
    // Both channels get the same level, so at any frame the output divided by v is the gain of the
    // path under test.
    Signal s(2, frames);
    for (auto& c : s.ch)
        c.assign(frames, v);
    return s;
}

// Unit phasors (cos w, -sin w) of a logarithmic grid from lo to hi Hz.
std::vector<float> Phasors(float rate, float lo, float hi, int count)
{
    // The result holds count pairs, cosine first, so point i sits at 2 * i and 2 * i + 1. The
    // count must be at least 2, because the exponent divides by count - 1.
    std::vector<float> z(2 * count);
    for (int i = 0; i < count; ++i)
    {
        // Equal steps of i multiply the frequency by a constant factor. From 20 to 20000 Hz in 96
        // points that factor is about 1.075; point 0 is 20 Hz, point 95 is 20000 Hz and point 48
        // is about 656 Hz. The work is done in double and narrowed only when stored.
        const double f = lo * std::pow((double) hi / lo, (double) i / (count - 1));
        const double w = 2.0 * kPi * f / rate;
        z[2 * i] = (float) std::cos(w);
        z[2 * i + 1] = (float) -std::sin(w);
    }
    return z;
}
}  // namespace

// ---------------------------------------------------------------- bypass

TEST(CdFxBypass, DisabledOutputIsTheInputBitForBit)
{
    for (float rate : kRates)
        for (int numIn : { 1, 2 })
        {
            SCOPED_TRACE(std::to_string((int) rate) + " Hz, inputs " + std::to_string(numIn));
            Reverb r(rate, numIn, 2);
            // An active reflection pattern and a fully wet mix make the effect's output differ
            // strongly from its input, so anything that leaks past the bypass breaks the bitwise
            // comparison.
            r.Set({ { kCdEnable, 0 }, { kCdReflType, 4 }, { kCdWetMix, 1 } });
            const Signal in = rig::Noise(9000, 21, 1.0f, 2);
            Signal buf = in;
            r.Process(buf, { 333 });
            EXPECT_TRUE(rig::BitEqual(buf.ch[0], in.ch[0]));
            // With one input both outputs carry it.
            EXPECT_TRUE(rig::BitEqual(buf.ch[1], numIn == 1 ? in.ch[0] : in.ch[1]));
            // Both start at 0 and not at the floor, so the check for -144 below also proves that
            // the call writes a level even when it returns false.
            float l = 0;
            float rr = 0;
            EXPECT_FALSE(r.wrapper.GetPeakLevels(&l, &rr)) << "the meter moved while disabled";
            EXPECT_EQ(l, -144.0f);
        }
}

// ---------------------------------------------------------------- the early path

TEST(CdFxEarly, ImpulseComesOutWholeAfterTheDiffuser)
{
    struct Case
    {
        const char* what;
        float pattern;
        float size;
    };
    const Case cases[] = {
        { "anechoic: the diffuser's delay only", 0, 1.0f },
        { "echo adds 150 ms", 11, 1.0f },
        { "echo at size 1.5", 11, 1.5f },
        { "echo at size 0.5", 11, 0.5f },
    };
    for (float rate : kRates)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string((int) rate) + " Hz");
            // A new instance per case keeps the previous case's echo out of the delay lines, and
            // settings made before the first run apply at once instead of ramping into the
            // impulse.
            Reverb r(rate);
            r.Set(kEarlyOnly);
            r.Set({ { kCdReflType, c.pattern }, { kCdReflSize, c.size } });
            // The two delays are turned into whole frames separately, as two stages in series. The
            // diffuser's part is truncated and the echo's is rounded: at 48000 Hz and size 1.5
            // this is 826 + 10800 = 11626 frames, and at 44100 Hz and size 0.5 the echo's 3307.5
            // becomes 3308.
            size_t delay = DiffuserDelay(rate);
            if (c.pattern == 11)
                delay += (size_t) ((double) (0.15f * rate * c.size) + 0.5);
            // The impulse starts at frame 100, not 0, so output that comes too early by up to that
            // much still lies inside the buffer. The 2000 frames after the expected peak catch
            // late echoes.
            const size_t at = 100;
            Signal buf = rig::Impulse(at + delay + 2000, at);
            r.Process(buf);
            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_EQ(PeakIndex(buf.ch[ch]), at + delay) << "channel " << ch;
                EXPECT_NEAR(buf.ch[ch][at + delay], 1.0f, 1e-5f) << "channel " << ch;
                // The absolute values are summed over every other frame, so many small leftovers
                // count together even when each would pass alone. It also shows that the impulse
                // is not spread over neighbouring frames, as a fractional delay would do.
                double rest = 0;
                for (size_t i = 0; i < buf.Frames(); ++i)
                    if (i != at + delay)
                        rest += std::fabs(buf.ch[ch][i]);
                EXPECT_LT(rest, 1e-5) << "channel " << ch;
            }
        }
}

// ---------------------------------------------------------------- mixes and gains

TEST(CdFxMix, DryPathIsTheInputDelayedByDryDelay)
{
    struct Case
    {
        float rate;
        float dryMs;
    };
    // The cases cover no delay, a long one of 500 ms, and 3.3 ms at 96000 Hz, which is 316.8
    // frames and so tests how a fraction is handled.
    const Case cases[] = { { 44100, 0 }, { 48000, 10 }, { 48000, 500 }, { 96000, 3.3f }, { 192000, 250 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string((int) c.rate) + " Hz, dry delay " + std::to_string(c.dryMs) + " ms");
        Reverb r(c.rate);
        r.Set({ { kCdWetMix, 0 }, { kCdDryDelay, c.dryMs }, { kCdReflType, 4 } });
        // Truncation is the rule here: 316.8 frames count as 316. Rounding to 317 would compare
        // each noise sample with its neighbour and fail by far more than the tolerance.
        const size_t d = (size_t) (c.rate * c.dryMs / 1000.0f);
        // The signal outlasts the delay by 4000 frames, so even the 500 ms case has delayed noise
        // to compare after the leading silence.
        const Signal in = rig::Noise(d + 4000, 5, 0.5f);
        Signal buf = in;
        r.Process(buf);
        for (int ch = 0; ch < 2; ++ch)
        {
            // The wet part is still there at cos(pi/2), about 6e-17: below any float step of the dry part.
            float worst = 0;
            for (size_t i = 0; i < buf.Frames(); ++i)
            {
                // Before frame d the delay line has received nothing that could come out yet, so
                // silence is expected there and reading in.ch at i - d is avoided, which would
                // wrap around as an unsigned index.
                const float expect = i >= d ? in.ch[ch][i - d] : 0.0f;
                worst = std::max(worst, std::fabs(buf.ch[ch][i] - expect));
            }
            EXPECT_LT(worst, 1e-6f) << "channel " << ch;
        }
    }
}

TEST(CdFxMix, EqualPowerAndOutputGain)
{
    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
        float dryGain;    // at frame 0
        float earlyGain;  // after the diffuser's delay
    };
    // clang-format off
    const Case cases[] = {
        { "wet mix 0.5: both parts at cos(pi/4)", { { kCdWetMix, 0.5f } }, 0.70710677f, 0.70710677f },
        { "wet mix 0: dry alone", { { kCdWetMix, 0.0f } }, 1.0f, 0.0f },
        { "wet mix 1: wet alone", { { kCdWetMix, 1.0f } }, 0.0f, 1.0f },
        { "output gain +6 dB", { { kCdWetMix, 0.0f }, { kCdOutputGain, 6 } }, 1.99526231f, 0.0f },
        { "output gain -18 dB on both", { { kCdWetMix, 0.5f }, { kCdOutputGain, -18 } }, 0.70710677f * 0.12589254f,
          0.70710677f * 0.12589254f },
    };
    // clang-format on
    const float rate = 48000.0f;
    // With an impulse at frame 0 the dry part lands on frame 0 and the early part on frame d, so
    // one buffer shows both gains without overlap.
    const size_t d = DiffuserDelay(rate);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reverb r(rate);
        // The order matters: kEarlyOnly sets the wet mix to 1 and the case's own settings must
        // come after it to replace that value. Swapped, each case would measure a fully wet
        // signal.
        r.Set(kEarlyOnly);
        r.Set(c.settings);
        Signal buf = rig::Impulse(d + 500, 0);
        r.Process(buf);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR(buf.ch[ch][0], c.dryGain, 1e-6f);
            EXPECT_NEAR(buf.ch[ch][d], c.earlyGain, 1e-5f);
        }
    }
}

// ---------------------------------------------------------------- ramps

// A step of a gain, a mix or "Enable" during play is a linear ramp over 4 ms. A
// constant input with the wet path held back by its 500 ms pre-delay shows the
// gain of the dry path alone.
TEST(CdFxRamp, StepsAreLinearRampsOfFourMilliseconds)
{
    struct Case
    {
        const char* what;
        std::vector<Setting> before;
        Setting change;
        float from;
        float to;
    };
    // This is 10^(-18/20), the linear gain of the -18 dB used in the two switching cases.
    const float minus18 = 0.12589254f;
    // clang-format off
    const Case cases[] = {
        { "output gain 0 to +6 dB", { { kCdWetMix, 0 } }, { kCdOutputGain, 6 }, 1.0f, 1.99526231f },
        { "wet mix 0 to 0.5: dry gain", { { kCdWetMix, 0 } }, { kCdWetMix, 0.5f }, 1.0f, 0.70710677f },
        { "switching off: effect to input", { { kCdWetMix, 0 }, { kCdOutputGain, -18 } }, { kCdEnable, 0 }, minus18,
          1.0f },
        { "switching on: input to effect", { { kCdWetMix, 0 }, { kCdOutputGain, -18 }, { kCdEnable, 0 } },
          { kCdEnable, 1 }, 1.0f, minus18 },
    };
    // clang-format on
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string((int) rate) + " Hz");
            Reverb r(rate);
            // The buffer ends 1000 frames after the ramp, about 3200 frames at 48000 Hz, while the
            // pre-delay holds the wet path back for 24000. No wet sound can therefore reach the
            // output and disturb the measured gain, even where the wet mix rises.
            r.Set({ { kCdWetDelay, 500 } });
            r.Set(c.before);
            // This is a multiple of the block size of 64, so the change falls between two whole
            // blocks and the ramp's first frame is known exactly.
            const size_t start = 2048;
            const unsigned len = rig::InterpFrames(rate);
            Signal buf = Constant(start + len + 1000, 1.0f);
            // The signal is processed in two calls on the same instance so that the setting can
            // change between them. The first call also brings the effect into its running state,
            // in which a change ramps instead of jumping.
            r.Process(buf, 0, start, { 64 });
            r.Set(c.change.index, c.change.value);
            r.Process(buf, start, buf.Frames() - start, { 64 });
            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_NEAR(buf.ch[ch][start - 1], c.from, 1e-6f);
                // Frame 0 of the ramp still has the old value and frame len has exactly the new
                // one, hence the inclusive end of the loop.
                for (unsigned k = 0; k <= len; ++k)
                {
                    // The ramp is linear in gain, not in decibels. Halfway from 0 to +6 dB the
                    // expected gain is (1 + 1.99526) / 2 = 1.4976, whereas a ramp in decibels
                    // would be at 1.4125 there.
                    const float expect = c.from + (c.to - c.from) * (float) k / (float) len;
                    ASSERT_NEAR(buf.ch[ch][start + k], expect, 2e-5f) << "frame " << k << " of " << len;
                }
                for (size_t i = start + len; i < buf.Frames(); ++i)
                    ASSERT_NEAR(buf.ch[ch][i], c.to, 1e-6f) << "after the ramp, frame " << i;
            }
        }
}

// A "Late Alg" change fades the late output to its own input over 4 ms, then
// from the input to the new core, which starts from a silent tank.
TEST(CdFxRamp, LateAlgorithmChangeCrossfadesThroughTheInput)
{
    // A fully wet output made of the late part alone lets the test compare the output directly
    // with the late core's signal. The 5 s decay keeps the old tail well alive until the end of
    // the buffer.
    const std::vector<Setting> lateOnly = { { kCdWetMix, 1 }, { kCdLateMix, 1 }, { kCdLateDecay, 5 } };
    for (float rate : { 48000.0f, 96000.0f })
        for (float fromAlg : { 0.0f, 1.0f })
            for (bool inputContinues : { true, false })
            {
                SCOPED_TRACE(std::to_string((int) rate) + " Hz, from " + (fromAlg == 0 ? "hall" : "plate") +
                             (inputContinues ? ", input continues" : ", input stops at the change"));
                // 9600 is 75 blocks of 128, so the algorithm change lies on a block boundary in
                // both instances.
                const size_t change = 9600;
                const unsigned len = rig::InterpFrames(rate);
                Signal in = rig::Noise(change + 4 * len + 4096, 17, 0.5f);
                // With the input cut at the change, what remains afterwards can only be a tail:
                // the old core's during the fade-out, and none once the new core takes over.
                if (!inputContinues)
                    for (auto& c : in.ch)
                        std::fill(c.begin() + change, c.end(), 0.0f);
                // The two instances are identical up to the change. The steady one then keeps the
                // old algorithm and supplies what the old core would have played, which the
                // fade-out is checked against.
                Reverb changed(rate);
                Reverb steady(rate);
                for (Reverb* r : { &changed, &steady })
                {
                    r->Set(lateOnly);
                    r->Set(kCdLateAlg, fromAlg);
                }
                Signal a = in;
                Signal b = in;
                changed.Process(a, 0, change, { 128 });
                steady.Process(b, 0, change, { 128 });
                // The algorithm is 0 or 1, so this selects the other one.
                changed.Set(kCdLateAlg, 1.0f - fromAlg);
                changed.Process(a, change, a.Frames() - change, { 128 });
                steady.Process(b, change, b.Frames() - change, { 128 });
                for (int ch = 0; ch < 2; ++ch)
                {
                    // Fade-out: old core to the late reverb's input (the undamped wet signal).
                    for (unsigned k = 0; k < len; ++k)
                    {
                        // The weight runs from 0 at the change to just under 1: the first frame is
                        // purely the old core, and at k = len / 2 it is half old core and half
                        // input. Frame len belongs to the fade-in.
                        const float r = (float) k / (float) len;
                        const float expect = b.ch[ch][change + k] * (1.0f - r) + in.ch[ch][change + k] * r;
                        ASSERT_NEAR(a.ch[ch][change + k], expect, 2e-5f) << "fade-out frame " << k;
                    }
                    if (!inputContinues)
                    {
                        // The new core had no input and starts from silence: nothing of the old tail.
                        for (size_t i = change + len; i < a.Frames(); ++i)
                            ASSERT_EQ(a.ch[ch][i], 0.0f) << "frame " << i;
                        // This guards the silence check above: if the steady instance had also
                        // died away by the end, exact zeros in the changed one would prove nothing
                        // about its tank.
                        const size_t lastK = b.Frames() - 1024;
                        EXPECT_GT(PeakAbs(b.ch[ch].data() + lastK, 1024), 1e-4f)
                            << "the unchanged instance still has a tail";
                    }
                    else
                    {
                        // Start of the fade-in: mostly the input.
                        EXPECT_NEAR(a.ch[ch][change + len], in.ch[ch][change + len], 1e-4f);
                    }
                }
            }
}

// ---------------------------------------------------------------- block sizes

TEST(CdFxBlocks, OutputDoesNotDependOnHostBlockSizes)
{
    struct Config
    {
        const char* what;
        std::vector<Setting> settings;
    };
    // clang-format off
    const Config configs[] = {
        { "defaults", {} },
        { "nightclub, hall, gate, pre-delays",
          { { kCdReflType, 4 }, { kCdEnvEnable, 1 }, { kCdEnvThresh, -20 }, { kCdDryDelay, 7 }, { kCdWetDelay, 13 },
            { kCdEDampHiGain, -9 }, { kCdLDampHiScale, 0.5f } } },
        { "plate, ping-pong, big", { { kCdLateAlg, 1 }, { kCdReflType, 12 }, { kCdLateSize, 1.4f }, { kCdLateDecay, 8 } } },
    };
    // clang-format on
    const std::vector<std::vector<unsigned>> blockLists = { { 1 }, { 7 }, { 4096 }, { 3, 1024, 17, 600, 1, 2000 } };
    const float rate = 48000.0f;
    Signal in = rig::Noise(48000, 99, 0.7f);
    // The input stops at 30000 of 48000 frames, which leaves 0.375 s in which the output depends
    // on stored state alone.
    for (size_t i = 30000; i < in.Frames(); ++i)
        in.ch[0][i] = in.ch[1][i] = 0.0f;  // let a tail play too
    for (const Config& cfg : configs)
    {
        SCOPED_TRACE(cfg.what);
        // The run in blocks of 512 is the reference. The other lists include single frames, odd
        // sizes that put block ends at changing positions, and blocks much larger than the
        // reference, and each must give the same samples; -1 means that no difference was found.
        Reverb ref(rate);
        ref.Set(cfg.settings);
        Signal want = in;
        ref.Process(want, { 512 });
        for (const auto& blocks : blockLists)
        {
            SCOPED_TRACE("first block " + std::to_string(blocks[0]) + ", list of " + std::to_string(blocks.size()));
            Reverb r(rate);
            r.Set(cfg.settings);
            Signal got = in;
            r.Process(got, blocks);
            EXPECT_EQ(rig::FirstDifference(got.ch[0], want.ch[0]), -1);
            EXPECT_EQ(rig::FirstDifference(got.ch[1], want.ch[1]), -1);
        }
        // The twin repeats the reference with the same settings and the same blocks. If it
        // differs, the result depends on something other than the input, such as state left unset,
        // and a mismatch above need not be caused by the block size.
        Reverb twin(rate);
        twin.Set(cfg.settings);
        Signal again = in;
        twin.Process(again, { 512 });
        EXPECT_TRUE(rig::BitEqual(again.ch[0], want.ch[0]) && rig::BitEqual(again.ch[1], want.ch[1]))
            << "two instances differ";
    }
}

// ---------------------------------------------------------------- silence and tails

TEST(CdFxTail, SilenceGivesZerosAndTailsEndInExactZero)
{
    struct Config
    {
        const char* what;
        std::vector<Setting> settings;
        double tailLimitSec;  // the tail must have ended by then
    };
    const Config configs[] = {
        // The hall's last trace is a slowly decaying offset far below hearing
        // (about -170 dB after 14 s); it still ends in exact zero.
        { "hall 2.5 s", {}, 30.0 },
        { "plate 2.5 s", { { kCdLateAlg, 1 } }, 15.0 },
        { "nightclub into a dark hall", { { kCdReflType, 4 }, { kCdLDampHiScale, 0.25f }, { kCdLateDecay, 1 } }, 15.0 },
    };
    const float rate = 48000.0f;
    for (const Config& cfg : configs)
    {
        SCOPED_TRACE(cfg.what);
        Reverb r(rate);
        r.Set(cfg.settings);
        // One second of silence comes first on the same instance, so noise or an offset made by
        // the effect itself shows up before the impulse is sent.
        Signal silence(2, 48000);
        r.Process(silence);
        EXPECT_TRUE(std::all_of(silence.ch[0].begin(), silence.ch[0].end(), [](float v) { return v == 0.0f; }));
        EXPECT_TRUE(std::all_of(silence.ch[1].begin(), silence.ch[1].end(), [](float v) { return v == 0.0f; }));

        // The 35 s are longer than the largest limit of 30 s. A tail that runs past its limit is
        // therefore still in the buffer and is seen as a late last frame.
        Signal tail = rig::Impulse((size_t) (rate * 35.0f), 10);
        r.Process(tail);
        ExpectNoTinyValues(tail);
        // The value -1 stands for an output without a single non-zero sample. The loop below keeps
        // the later of the two channels' last sounding frames.
        long last = -1;
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < tail.Frames(); ++i)
                if (tail.ch[ch][i] != 0.0f && (long) i > last)
                    last = (long) i;
        // The lower bound of 24000 frames keeps the upper one meaningful, since an effect that
        // plays nothing would also end in time.
        EXPECT_GT(last, (long) (rate * 0.5f)) << "no tail at all";
        EXPECT_LT(last, (long) (rate * cfg.tailLimitSec)) << "tail did not reach exact zero";
    }
}

// The impulse runs for only 0.1 s, so the tail is in full decay when the reset comes. Silence in,
// exact zero out then requires that no delay or tank still holds any of it.
TEST(CdFxTail, HostResetClearsTheTail)
{
    Reverb r(48000.0f);
    Signal buf = rig::Impulse(4800, 0);
    r.Process(buf);
    r.wrapper.Reset();
    Signal after(2, 48000);
    r.Process(after);
    EXPECT_TRUE(std::all_of(after.ch[0].begin(), after.ch[0].end(), [](float v) { return v == 0.0f; }));
}

// Switching "Enable" off clears every tank, so switching it on again starts
// without an old tail. Toggling "Env Enable" while disabled must not run the
// chain (which would record audio into the tanks that plays out later) nor
// move the meter.
TEST(CdFxEnable, SwitchingOnAgainStartsWithoutAnOldTail)
{
    // Both variants go through the same steps; the second also switches the envelope gate on and
    // off while the effect is disabled, between frames 4800 and 7200.
    for (bool toggleEnvWhileOff : { false, true })
    {
        SCOPED_TRACE(toggleEnvWhileOff ? "env toggled while disabled" : "plain off and on");
        const float rate = 48000.0f;
        Reverb r(rate);
        // The 10 s decay and the fully wet mix keep a loud tail in the tanks at the moment of
        // switching off, so an incomplete clear would be plain to hear afterwards.
        r.Set({ { kCdLateDecay, 10 }, { kCdWetMix, 1 } });
        Signal loud = rig::Noise(9600, 3, 0.8f);
        r.Process(loud, { 256 });
        r.Set(kCdEnable, 0);
        Signal off = rig::Noise(9600, 4, 0.8f);
        // Processing overwrites its buffer, so the input is copied first for the comparison below.
        const Signal offIn = off;
        // The first 4800 frames contain the fade from the effect to the input. They are left out
        // of the later comparison, which starts after that fade has ended.
        r.Process(off, 0, 4800, { 256 });
        float l = 0;
        float rr = 0;
        r.wrapper.GetPeakLevels(&l, &rr);  // clears what the switch-off fade metered
        if (toggleEnvWhileOff)
        {
            r.Set(kCdEnvEnable, 1);
            r.Process(off, 4800, 2400, { 256 });
            r.Set(kCdEnvEnable, 0);
        }
        // In the plain variant frames 4800 to 7199 are not processed and still hold the input, so
        // the comparison below covers this last part in both variants and the middle part where
        // the gate was toggled.
        r.Process(off, 7200, 2400, { 256 });
        EXPECT_EQ(rig::FirstDifference(std::vector<float>(off.ch[0].begin() + 4800, off.ch[0].end()),
                                       std::vector<float>(offIn.ch[0].begin() + 4800, offIn.ch[0].end())),
                  -1)
            << "output is not the input while disabled";
        EXPECT_FALSE(r.wrapper.GetPeakLevels(&l, &rr)) << "the meter moved while disabled";

        r.Set(kCdEnable, 1);
        // The input is silent, so during the switch-on ramp and after it any non-zero sample must
        // come from audio stored earlier.
        Signal on(2, 48000);
        r.Process(on, { 256 });
        EXPECT_TRUE(std::all_of(on.ch[0].begin(), on.ch[0].end(), [](float v) { return v == 0.0f; }))
            << "an old tail came back";
        EXPECT_TRUE(std::all_of(on.ch[1].begin(), on.ch[1].end(), [](float v) { return v == 0.0f; }));
    }
}

// ---------------------------------------------------------------- stability

TEST(CdFxStability, FullScaleNoiseAtEveryExtremeStaysFinite)
{
    struct Config
    {
        const char* what;
        std::vector<Setting> settings;
    };
    std::vector<Setting> maxAll;
    std::vector<Setting> minAll;
    {
        // This instance only supplies the range of each parameter, so the extremes follow the
        // parameter table when a range changes.
        Reverb probe(48000.0f);
        for (int i = 0; i < kCdNumParams; ++i)
        {
            // One entry is added per index, starting at 0, so entry i holds parameter i. The
            // assignments below that use a parameter's number as a position depend on this;
            // skipping a parameter here would make them change the wrong entry.
            const FxUIParam* p = probe.wrapper.GetParam(i);
            maxAll.push_back({ i, p->max });
            minAll.push_back({ i, p->min });
        }
    }
    // Keep the effect on; "Env Enable" at its extreme is covered both ways.
    maxAll[kCdEnable].value = 1;
    minAll[kCdEnable].value = 1;
    std::vector<Setting> plateMax = maxAll;
    plateMax[kCdLateAlg].value = 1;
    std::vector<Setting> hallMin = minAll;
    hallMin[kCdLateAlg].value = 0;
    std::vector<Setting> longBright = { { kCdLateDecay, 60 },   { kCdLDampLoScale, 4 },  { kCdLDampMidScale, 4 },
                                        { kCdLDampHiScale, 4 }, { kCdLDampHiFreq, 640 }, { kCdLDampLoFreq, 640 },
                                        { kCdWetMix, 1 },       { kCdLateMix, 1 },       { kCdDiffusion, 1 } };
    // This list is not ordered by parameter number, so the algorithm is appended as a further
    // setting and not written by position.
    std::vector<Setting> longBrightPlate = longBright;
    longBrightPlate.push_back({ kCdLateAlg, 1 });
    // clang-format off
    const Config configs[] = {
        { "every maximum, plate", plateMax },     { "every maximum, hall", [&] { auto s = maxAll; s[kCdLateAlg].value = 0; return s; }() },
        { "every minimum, hall", hallMin },       { "every minimum, plate", [&] { auto s = minAll; s[kCdLateAlg].value = 1; return s; }() },
        { "longest, brightest hall", longBright }, { "longest, brightest plate", longBrightPlate },
    };
    // clang-format on
    struct RateLen
    {
        float rate;
        float seconds;
    };
    const RateLen rates[] = { { 48000, 60 }, { 192000, 60 }, { 8000, 20 }, { 44100, 20 }, { 96000, 20 } };
    // The signal is made and checked in pieces, since 60 s at 192000 Hz are 11.52 million frames
    // per channel. The state of the reverb carries over from piece to piece. The total is rounded
    // up to whole pieces, here 176.
    const size_t chunk = 65536;
    for (const RateLen& rl : rates)
        for (const Config& cfg : configs)
        {
            SCOPED_TRACE(std::string(cfg.what) + " at " + std::to_string((int) rl.rate) + " Hz");
            Reverb r(rl.rate);
            r.Set(cfg.settings);
            const size_t total = (size_t) (rl.rate * rl.seconds);
            float peak = 0;
            bool finite = true;
            for (size_t done = 0; done < total && finite; done += chunk)
            {
                // Each piece has its own seed, counting up from 1000, so the noise does not repeat
                // while a failing run can still be reproduced.
                Signal buf = rig::Noise(chunk, 1000 + (uint32_t) (done / chunk), 1.0f);
                // 997 does not divide the piece: 65 blocks leave 731 frames over, so a shorter
                // block is processed at the end of each piece.
                r.Process(buf, { 997 });
                for (const auto& c : buf.ch)
                    for (float v : c)
                    {
                        // The flag is needed besides the peak, because std::max keeps the old peak
                        // when it is compared with NaN. Once false it stays false, and the outer
                        // loop ends after that piece.
                        finite = finite && std::isfinite(v);
                        peak = std::max(peak, std::fabs(v));
                    }
            }
            EXPECT_TRUE(finite);
            // This catches a feedback loop that grows but has not yet overflowed; full-scale input
            // may come out louder than 1, but not 60 dB louder.
            EXPECT_LT(peak, 1000.0f) << "runaway output";
        }
}

// ---------------------------------------------------------------- envelope gate

TEST(CdFxGate, BelowThresholdOnlyTheDryPartSounds)
{
    Reverb r(48000.0f);
    // The threshold of -36 dB is about 0.0158, above the noise's peak of 0.01, so the gate has no
    // reason to open. The wet mix stays at its default, where the dry gain is cos(pi/4).
    r.Set({ { kCdEnvEnable, 1 }, { kCdEnvThresh, -36 }, { kCdReflType, 4 } });
    const Signal in = rig::Noise(24000, 8, 0.01f);  // -40 dBFS peaks
    Signal buf = in;
    r.Process(buf);
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < buf.Frames(); ++i)
        {
            // The comparison is exact, so the expected value follows the same steps as the output:
            // one float multiplication, then values under 1e-10 become zero.
            float expect = in.ch[ch][i] * 0.70710677f;
            if (std::fabs((double) expect) < 1e-10)
                expect = 0.0f;
            ASSERT_EQ(buf.ch[ch][i], expect) << "channel " << ch << " frame " << i;
        }
}

TEST(CdFxGate, WetPartHoldsForAttackPlusHoldThenReleases)
{
    struct Case
    {
        float rate;
        float attackMs;
        float holdMs;
        float releaseMs;
    };
    const Case cases[] = { { 48000, 1, 50, 20 }, { 44100, 5, 100, 50 }, { 96000, 1, 20, 200 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string((int) c.rate) + " Hz, hold " + std::to_string(c.holdMs) + " ms");
        const std::vector<Setting> wet = { { kCdWetMix, 1 },         { kCdLateDecay, 10 },
                                           { kCdEnvThresh, -36 },    { kCdEnvAttack, c.attackMs },
                                           { kCdEnvHold, c.holdMs }, { kCdEnvRelease, c.releaseMs } };
        // The two instances differ in the gate alone. Dividing their outputs cancels the reverb's
        // own sound and leaves the gain of the gate.
        Reverb gated(c.rate);
        Reverb open(c.rate);
        gated.Set(wet);
        open.Set(wet);
        gated.Set(kCdEnvEnable, 1);
        // The burst lasts 0.1 s of a 1 s signal. The rest is silent, so the gate runs through hold
        // and release while the 10 s tail still gives a signal to measure.
        const size_t burst = (size_t) (c.rate * 0.1f);
        Signal in = rig::Noise((size_t) (c.rate * 1.0f), 12, 0.5f);
        for (auto& ch : in.ch)
            std::fill(ch.begin() + burst, ch.end(), 0.0f);
        Signal g = in;
        Signal o = in;
        gated.Process(g);
        open.Process(o);

        const float threshold = (float) std::pow(10.0, -36.0 / 20.0);
        // The louder of the two channels decides, as one gain serves both. The hold is counted
        // from the last frame above the threshold, which may lie a little before the end of the
        // burst.
        size_t lastAbove = 0;
        for (size_t i = 0; i < burst; ++i)
            if (std::max(std::fabs(in.ch[0][i]), std::fabs(in.ch[1][i])) > threshold)
                lastAbove = i;
        // The attack time is part of the wait: at 48000 Hz, 1 ms of attack and 50 ms of hold make
        // 48 + 2400 = 2448 frames.
        const size_t holdLen = (size_t) (c.attackMs * c.rate / 1000.0f + c.rate * c.holdMs / 1000.0f);
        const size_t holdEnd = lastAbove + holdLen;  // first frame of the release
        // The release is exponential. With 20 ms at 48000 Hz each frame multiplies the gain by 1 -
        // 1/960, so it falls to about 0.37 after one release time and 0.05 after three.
        const float releaseStep = 1.0f - 1.0f / (c.rate * c.releaseMs / 1000.0f);

        // The gate's gain is the ratio of the gated to the open output.
        auto gain = [&](size_t i) { return g.ch[0][i] / o.ch[0][i]; };
        // A ratio of two tiny samples is mostly rounding error, so frames near a zero crossing are
        // skipped. The previous frame must qualify too, because the checks compare neighbouring
        // gains.
        auto usable = [&](size_t i) { return std::fabs(o.ch[0][i]) > 1e-3f && std::fabs(o.ch[0][i - 1]) > 1e-3f; };
        // The counters make sure that enough frames passed the filter; otherwise a nearly silent
        // output would skip all checks and succeed.
        int checkedHold = 0;
        for (size_t i = lastAbove + 1; i < holdEnd; ++i)
            if (usable(i))
            {
                // The gain may still rise here, as the attack may not have finished, but it must
                // not fall by more than rounding.
                ASSERT_GE(gain(i), gain(i - 1) - 1e-5f) << "the gate closed during the hold, frame " << i;
                ++checkedHold;
            }
        EXPECT_GT(checkedHold, 100);
        EXPECT_NEAR(gain(holdEnd - 1), 1.0f, 0.02f) << "fully open at the end of the hold";
        int checkedRelease = 0;
        // The loop starts one frame into the release, so that both gains in the first ratio belong
        // to it.
        for (size_t i = holdEnd + 1; i < holdEnd + (size_t) (c.rate * c.releaseMs / 1000.0f); ++i)
            if (usable(i))
            {
                ASSERT_NEAR(gain(i) / gain(i - 1), releaseStep, 1e-4f) << "frame " << i;
                ++checkedRelease;
            }
        EXPECT_GT(checkedRelease, 100);
        // Three release times leave e^-3, about 0.05, just under the limit. With the longest
        // release, 200 ms at 96000 Hz, this frame is near 69200 and so still inside the 1 s
        // signal.
        EXPECT_LT(gain(holdEnd + (size_t) (c.rate * c.releaseMs / 1000.0f) * 3), 0.06f) << "released";
    }
}

// ---------------------------------------------------------------- curves for the displays

TEST(CdFxCurves, InputDampingResponse)
{
    struct Case
    {
        const char* what;
        float lo;
        float mid;
        float hi;
        float atLowEnd;   // dB at 20 Hz
        float atMiddle;   // dB at the geometric middle of the corners
        float atHighEnd;  // dB at 20 kHz
        float tol;
    };
    // The flat cases must be exact to 0.001 dB, since equal gains leave no shelf to shape the
    // curve. The last case allows 0.6 dB because a shelf approaches its final gain gradually
    // around its corner.
    const Case cases[] = {
        { "all 0 dB: flat", 0, 0, 0, 0, 0, 0, 1e-3f },
        { "all -6 dB: flat at -6", -6, -6, -6, -6, -6, -6, 1e-3f },
        { "all -24 dB: flat at -24", -24, -24, -24, -24, -24, -24, 1e-3f },
        { "shelves relative to the mid gain", -12, -3, -9, -12, -3, -9, 0.6f },
    };
    const float rate = 48000.0f;
    const int count = 96;
    const std::vector<float> z = Phasors(rate, 20.0f, 20000.0f, count);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reverb r(rate);
        r.Set({ { kCdEDampLoFreq, 100 },
                { kCdEDampHiFreq, 4000 },
                { kCdEDampLoGain, c.lo },
                { kCdEDampMidGain, c.mid },
                { kCdEDampHiGain, c.hi } });
        // The start value of 99 dB is far from each expected result, so a checked point that the
        // call did not write fails.
        std::vector<float> db(count, 99.0f);
        r.wrapper.GetEDampResponse(db.data(), z.data(), count);
        EXPECT_NEAR(db[0], c.atLowEnd, c.tol);
        EXPECT_NEAR(db[count / 2], c.atMiddle, c.tol);  // about 632 Hz
        EXPECT_NEAR(db[count - 1], c.atHighEnd, c.tol);
        for (float v : db)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(CdFxCurves, LateDampingResponse)
{
    for (float alg : { 0.0f, 1.0f })
    {
        SCOPED_TRACE(alg == 0 ? "hall" : "plate");
        const float rate = 48000.0f;
        Reverb r(rate);
        r.Set({ { kCdLateAlg, alg },
                { kCdLDampLoFreq, 100 },
                { kCdLDampHiFreq, 4000 },
                { kCdLDampLoScale, 2 },
                { kCdLDampMidScale, 1 },
                { kCdLDampHiScale, 0.5f } });
        // The active core changes at the effect's next run.
        Signal buf(2, 64);
        r.Process(buf);
        const int count = 96;
        const std::vector<float> z = Phasors(rate, 20.0f, 20000.0f, count);
        std::vector<float> v(count, 0.0f);
        r.wrapper.GetLDampResponse(v.data(), z.data(), count);
        // The curve holds factors on the decay time, not decibels: the low, middle and high scales
        // of 2, 1 and 0.5 should come back at the two ends and near the middle.
        EXPECT_NEAR(v[0], 2.0f, 0.1f);
        EXPECT_NEAR(v[count / 2], 1.0f, 0.05f);
        EXPECT_NEAR(v[count - 1], 0.5f, 0.05f);
    }
}

TEST(CdFxCurves, DecayProfile)
{
    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
        float decayLow;   // s at 20 Hz
        float decayHigh;  // s at 20 kHz
        // Besides being a level in dB, this value selects the check below: 0 asks for flat curves,
        // more than 5 for that drop within 1 dB, and the small values of either sign just for
        // softer highs than lows.
        float levelDrop;  // dB from 20 Hz to 20 kHz
    };
    // The expected decay is the set time multiplied by the scale of its band: 4 s * 2 = 8 s for
    // the long lows and 2.5 s * 0.5 = 1.25 s for the short highs. Input damping lowers the level
    // of the highs by 12 dB but leaves their decay at 2.5 s.
    const Case cases[] = {
        { "flat hall", {}, 2.5f, 2.5f, 0.0f },
        { "flat plate", { { kCdLateAlg, 1 } }, 2.5f, 2.5f, 0.0f },
        { "short highs", { { kCdLDampHiScale, 0.5f }, { kCdLDampHiFreq, 2000 } }, 2.5f, 1.25f, -1.0f },
        { "long lows", { { kCdLDampLoScale, 2 }, { kCdLDampLoFreq, 200 }, { kCdLateDecay, 4 } }, 8.0f, 4.0f, 1.0f },
        { "dark input", { { kCdEDampHiGain, -12 }, { kCdEDampHiFreq, 1000 } }, 2.5f, 2.5f, 12.0f },
    };
    const float rate = 48000.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reverb r(rate);
        r.Set(c.settings);
        Signal buf(2, 64);
        // The short silent run lets the effect take over the settings, including the choice of
        // late core, before the profile is read.
        r.Process(buf);
        float levels[kDecayProfilePoints];
        float decays[kDecayProfilePoints];
        r.wrapper.GetDecayProfile(levels, decays);
        EXPECT_NEAR(decays[0], c.decayLow, c.decayLow * 0.05f);
        // The top end has twice the relative tolerance of the bottom end, 10% against 5%.
        EXPECT_NEAR(decays[kDecayProfilePoints - 1], c.decayHigh, c.decayHigh * 0.1f);
        for (int i = 0; i < kDecayProfilePoints; ++i)
        {
            EXPECT_TRUE(std::isfinite(levels[i]) && std::isfinite(decays[i])) << i;
            EXPECT_GT(decays[i], 0.0f) << i;
        }
        if (c.levelDrop == 0.0f)
            for (int i = 1; i < kDecayProfilePoints; ++i)
            {
                EXPECT_NEAR(levels[i], levels[0], 0.01f) << i;
                EXPECT_NEAR(decays[i], decays[0], 0.01f) << i;
            }
        else if (c.levelDrop > 5.0f)
            EXPECT_NEAR(levels[0] - levels[kDecayProfilePoints - 1], c.levelDrop, 1.0f);
        else if (c.levelDrop > 0.0f)
            EXPECT_GT(levels[0], levels[kDecayProfilePoints - 1]) << "longer lows ring louder";
        else
            EXPECT_LT(levels[kDecayProfilePoints - 1], levels[0]) << "shorter highs ring softer";
    }
}
