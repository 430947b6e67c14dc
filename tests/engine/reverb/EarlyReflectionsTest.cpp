/*
 * Checks early reflections in two layers: the constant pattern tables, compared with reference
 * figures and literal tap values, and the delay-line engine that plays those taps. The table tests
 * view a pattern one side at a time through a small borrowed struct, so left and right share the
 * same checks. The engine tests build an owned instance, push stereo signals through it in blocks,
 * and compare output samples or the engine's own fields. Engine state carries over from one block
 * to the next, so the split between calls matters wherever a test looks at a change halfway
 * through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "SeededRandom.h"
#include "reverb/EarlyReflections.h"
#include "reverb/ReflectionPatternTable.h"

namespace
{

// ---- the pattern table ------------------------------------------------------

struct PublishedRow
{
    const char* name;
    int leftTaps, rightTaps;
    double leftFirst, leftLast, rightFirst, rightLast;  // seconds, six decimals
    double leftEnergy, rightEnergy;                     // three decimals
};

// Rows are matched to ReflectionPatternTable by position, so the order here must equal the order
// there; a row moved on its own fails the name comparison. The tap counts of all rows add up to
// the 845 checked at the end of the table test.
const PublishedRow kPublished[kReflectionPatternCount] = {
    { "Anechoic", 1, 1, 0, 0, 0, 0, 1.000, 1.000 },
    { "Hall1", 43, 42, 0.014218, 0.148912, 0.014218, 0.148957, 0.870, 0.878 },
    { "Hall2", 40, 54, 0.024535, 0.120159, 0.025261, 0.123878, 0.683, 0.707 },
    { "Cathedral", 53, 56, 0.012041, 0.099070, 0.012018, 0.098367, 0.838, 0.714 },
    { "Nightclub", 63, 56, 0.001338, 0.112381, 0.001497, 0.110726, 0.810, 0.923 },
    { "Room1", 29, 50, 0.006440, 0.123061, 0.005510, 0.122653, 0.772, 0.806 },
    { "Room2", 60, 41, 0.000317, 0.062653, 0.000068, 0.061995, 1.068, 0.901 },
    { "Chamber1", 26, 17, 0.000113, 0.046961, 0.005782, 0.048027, 0.656, 0.739 },
    { "Chamber2", 31, 53, 0.000771, 0.018594, 0.000612, 0.018594, 0.977, 1.010 },
    { "Plate1", 35, 37, 0.000113, 0.018594, 0.000091, 0.018617, 1.211, 1.226 },
    { "Plate2", 24, 25, 0.000136, 0.018503, 0.000136, 0.018776, 1.195, 1.316 },
    { "Echo", 1, 1, 0.15, 0.15, 0.15, 0.15, 1.000, 1.000 },
    { "Ping-pong", 3, 3, 0.1, 0.3, 0.05, 0.25, 0.656, 1.312 },
};

// Borrowed view of one side of a pattern. It copies no taps, so it is valid only as long as the
// pattern it was taken from.
struct Channel
{
    int count;
    const float* times;
    const float* gains;
};

Channel Side(const ReflectionPattern* p, int side)
{
    return side == 0 ? Channel { p->leftCount, p->leftTimes, p->leftGains }
                     : Channel { p->rightCount, p->rightTimes, p->rightGains };
}

double Energy(const Channel& c)
{
    double e = 0.0;
    for (int j = 0; j < c.count; ++j)
        e += (double) c.gains[j] * c.gains[j];
    return e;
}

// ---- the engine -------------------------------------------------------------

struct EngineDeleter
{
    void operator()(EarlyReflections* er) const { FreeEarlyReflections(er); }
};
using EnginePtr = std::unique_ptr<EarlyReflections, EngineDeleter>;

// Looks a pattern up by exact, case-sensitive name, so tests do not depend on table positions.
const ReflectionPattern* Pattern(const char* name)
{
    for (const ReflectionPatternEntry& e : ReflectionPatternTable)
        if (std::string(e.name) == name)
            return e.pattern;
    // ADD_FAILURE marks the test as failed but does not stop it, so a real pattern is still
    // returned and callers can dereference the result.
    ADD_FAILURE() << "no pattern " << name;
    return ReflectionPatternTable[0].pattern;
}

// Builds an engine whose pattern is in force before the first block: SetReflectionPattern fills
// the taps directly, unlike RequestReflectionPattern, which waits for a block and crossfades.
// fadeLength is in samples, and 0 means later changes happen without a fade.
EnginePtr MakeEngine(float rate, float maxTime, const char* pattern, int fadeLength)
{
    EnginePtr er(CreateEarlyReflections(rate, maxTime));
    SetReflectionFadeLength(er.get(), fadeLength);
    SetReflectionPattern(er.get(), Pattern(pattern));
    return er;
}

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

Stereo Silence(int n) { return { std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f) }; }

Stereo Noise(int n, uint32_t seed)
{
    Stereo s = Silence(n);
    // Both channels draw in turn from one generator, so they carry different samples and a mix-up
    // between left and right shows in the output.
    SeededRandom rng(seed);
    for (int i = 0; i < n; ++i)
    {
        s.left[i] = rng.NextSigned();
        s.right[i] = rng.NextSigned();
    }
    return s;
}

// Processes out of place in blocks of the given size.
Stereo Process(EarlyReflections* er, const Stereo& in, int block)
{
    Stereo out = Silence((int) in.left.size());
    const int n = (int) in.left.size();
    for (int pos = 0; pos < n; pos += block)
    {
        // The last block is cut to what remains: 10000 frames in blocks of 333 give 30 full blocks
        // and one of 10.
        const int m = block < n - pos ? block : n - pos;
        // The cast only satisfies the non-const pointer array the engine takes; the output goes to
        // separate buffers.
        float* src[2] = { const_cast<float*>(in.left.data()) + pos, const_cast<float*>(in.right.data()) + pos };
        float* dst[2] = { out.left.data() + pos, out.right.data() + pos };
        ProcessEarlyReflections(er, src, dst, m);
    }
    return out;
}

// Gain for a constant input once the signal has reached the longest tap: every tap then reads the
// same value, so the output is that value times the sum of the gains, signs included. "Ping-pong"
// left gives 0.707 + 0.353 + 0.177 = 1.237.
float DcGain(const Channel& c)
{
    float s = 0.0f;
    for (int j = 0; j < c.count; ++j)
        s += c.gains[j];
    return s;
}

}  // namespace

// Every fact the published table gives about each pattern.
TEST(ReflectionPatternTable, MeetsThePublishedCountsTimesAndEnergies)
{
    int total = 0;
    for (int i = 0; i < kReflectionPatternCount; ++i)
    {
        const PublishedRow& row = kPublished[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(ReflectionPatternTable[i].name, row.name);
        const ReflectionPattern* p = ReflectionPatternTable[i].pattern;
        const int counts[2] = { row.leftTaps, row.rightTaps };
        const double firsts[2] = { row.leftFirst, row.rightFirst };
        const double lasts[2] = { row.leftLast, row.rightLast };
        const double energies[2] = { row.leftEnergy, row.rightEnergy };
        for (int side = 0; side < 2; ++side)
        {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            const Channel c = Side(p, side);
            // Fatal on purpose: the reads of the first and last tap below rely on this count being
            // right and at least 1.
            ASSERT_EQ(c.count, counts[side]);
            EXPECT_LE(c.count, kReflectionMaxTaps);
            // Rounding to six decimals can be off by 5e-7; the extra 1e-7 leaves room for the
            // float representation of the time.
            EXPECT_NEAR(c.times[0], firsts[side], 6e-7);
            EXPECT_NEAR(c.times[c.count - 1], lasts[side], 6e-7);
            // Strictly rising times also rule out two taps at the same delay within one side.
            for (int j = 1; j < c.count; ++j)
                EXPECT_GT(c.times[j], c.times[j - 1]) << "tap " << j;
            EXPECT_NEAR(Energy(c), energies[side], 0.0005);
            total += c.count;
        }
    }
    EXPECT_EQ(total, 845);
}

// The ten measured patterns: whole samples at 44100 Hz, gains in whole steps of
// 1/32768, both signs, magnitudes within the measured band.
TEST(ReflectionPatternTable, MeasuredPatternsFollowTheirEncoding)
{
    // Indexes 1 to 10 run from "Hall1" to "Plate2". "Anechoic" at 0 and "Echo" and "Ping-pong" at
    // the end are left out because they do not follow this encoding.
    for (int i = 1; i <= 10; ++i)
    {
        SCOPED_TRACE(ReflectionPatternTable[i].name);
        for (int side = 0; side < 2; ++side)
        {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            const Channel c = Side(ReflectionPatternTable[i].pattern, side);
            bool positive = false, negative = false;
            for (int j = 0; j < c.count; ++j)
            {
                // A float near 0.149 s can be off by about 7e-9 s, or 0.0003 of a sample at 44100
                // Hz, so the time check needs a tolerance.
                const double samples = (double) c.times[j] * 44100.0;
                EXPECT_NEAR(samples, std::round(samples), 1e-3) << "tap " << j;
                // Scaling by a power of two is exact in floating point, so a gain stored as a
                // whole number of steps must compare equal without a tolerance.
                const double steps = (double) c.gains[j] * 32768.0;
                EXPECT_EQ(steps, std::round(steps)) << "tap " << j;
                EXPECT_GE(std::fabs(c.gains[j]), 0.043f) << "tap " << j;
                EXPECT_LE(std::fabs(c.gains[j]), 0.661f) << "tap " << j;
                positive = positive || c.gains[j] > 0.0f;
                negative = negative || c.gains[j] < 0.0f;
            }
            EXPECT_TRUE(positive && negative);
        }
    }
}

TEST(ReflectionPatternTable, PublishedRowsAreVerbatim)
{
    struct Row
    {
        const char* pattern;
        int side;
        int samples[5];
        int gains[5];
    };
    // First five taps of selected sides, as sample positions and integer gains. For "Hall1" left,
    // 627 / 44100 = 0.014218 s, the first time listed for it in kPublished.
    const Row rows[] = {
        { "Hall1", 0, { 627, 776, 829, 1029, 1222 }, { 7160, 2967, -5347, -3278, 2649 } },
        { "Room2", 0, { 14, 38, 50, 70, 90 }, { -9672, -4227, -3767, 7758, -5784 } },
        { "Chamber1", 1, { 255, 517, 638, 863, 1008 }, { -2897, -2638, -21638, -7732, -7730 } },
        { "Plate2", 0, { 6, 48, 90, 132, 174 }, { -9530, -11276, 6439, -3663, 2098 } },
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pattern);
        const Channel c = Side(Pattern(r.pattern), r.side);
        for (int j = 0; j < 5; ++j)
        {
            // Exact comparison: the stored value must be the same float that this single-precision
            // division yields, so a table entry typed in with too few digits fails.
            EXPECT_EQ(c.times[j], (float) r.samples[j] / 44100.0f) << "tap " << j;
            EXPECT_EQ(c.gains[j], (float) r.gains[j] / 32768.0f) << "tap " << j;
        }
    }
}

TEST(ReflectionPatternTable, ShortPatternsInFull)
{
    const Channel anechoic = Side(Pattern("Anechoic"), 0);
    EXPECT_EQ(anechoic.times[0], 0.0f);
    EXPECT_EQ(anechoic.gains[0], 1.0f);
    for (int side = 0; side < 2; ++side)
    {
        const Channel echo = Side(Pattern("Echo"), side);
        EXPECT_EQ(echo.times[0], 0.15f);
        EXPECT_EQ(echo.gains[0], 1.0f);
    }
    const Channel ppl = Side(Pattern("Ping-pong"), 0);
    const Channel ppr = Side(Pattern("Ping-pong"), 1);
    // The two sides interleave: right sounds at 0.05 s, left at 0.1 s, right at 0.15 s, and so on
    // every 50 ms up to left at 0.3 s.
    const float lt[3] = { 0.1f, 0.2f, 0.3f }, lg[3] = { 0.707f, 0.353f, 0.177f };
    const float rt[3] = { 0.05f, 0.15f, 0.25f }, rg[3] = { 1.0f, 0.5f, 0.25f };
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ(ppl.times[j], lt[j]);
        EXPECT_EQ(ppl.gains[j], lg[j]);
        EXPECT_EQ(ppr.times[j], rt[j]);
        EXPECT_EQ(ppr.gains[j], rg[j]);
    }
}

TEST(GetReflectionTaps, ClampsTheIndexAndPutsTheLeftTapsFirst)
{
    // The output arrays hold the taps of both sides together, hence the larger limit than the
    // per-side kReflectionMaxTaps.
    float times[kReflectionMaxTapsOut], gains[kReflectionMaxTapsOut];
    struct Case
    {
        const char* shows;
        int index;
        float size;
        const char* pattern;
    };
    const Case cases[] = {
        { "index above the table gives the last pattern", 13, 1.0f, "Ping-pong" },
        { "negative index gives the first pattern", -1, 1.0f, "Anechoic" },
        { "a measured pattern at its stored times", 4, 1.0f, "Nightclub" },
        { "times scale with the size, unquantised", 4, 1.37f, "Nightclub" },
        { "size does not limit the times", 12, 1.5f, "Ping-pong" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        const ReflectionPattern* p = Pattern(c.pattern);
        const int n = GetReflectionTaps(c.size, c.index, times, gains);
        ASSERT_EQ(n, p->leftCount + p->rightCount);
        for (int j = 0; j < n; ++j)
        {
            const bool left = j < p->leftCount;
            // Right taps follow the left ones directly, so their index restarts after leftCount:
            // in "Nightclub", with 63 left taps, output slot 63 is right tap 0.
            const int k = left ? j : j - p->leftCount;
            EXPECT_EQ(times[j], (left ? p->leftTimes : p->rightTimes)[k] * c.size);
            EXPECT_EQ(gains[j], (left ? p->leftGains : p->rightGains)[k]);
        }
    }
    // 63 left plus 56 right taps make 119; slots 62 and 63 are the two sides of the seam.
    EXPECT_EQ(GetReflectionTaps(1.0f, 4, times, gains), 119);
    EXPECT_EQ(times[62], Pattern("Nightclub")->leftTimes[62]);
    EXPECT_EQ(times[63], Pattern("Nightclub")->rightTimes[0]);
}

TEST(EarlyReflections, CreationSizesTheLines)
{
    EnginePtr er(CreateEarlyReflections(48000.0f, 0.5f));
    ASSERT_NE(er, nullptr);
    // 48000 Hz x 0.5 s = 24000 samples. The line is longer, at the next power of two, so that a
    // position can be wrapped with a bit mask of length minus one.
    EXPECT_EQ(er->maxDelay, 24000);
    EXPECT_EQ(er->bufferLength, 32768);
    EXPECT_EQ(er->indexMask, 32767);
    EXPECT_EQ(er->fadeBufferLength, 240);  // 5 ms
    EXPECT_EQ(er->fadeLength, 240);
    EXPECT_EQ(er->tapCounts[0], 0);
    EXPECT_EQ(er->changeState, 0);

    SetReflectionFadeLength(er.get(), 960);  // grows the fade buffers
    EXPECT_EQ(er->fadeBufferLength, 960);
    SetReflectionFadeLength(er.get(), 192);  // never shrinks them
    EXPECT_EQ(er->fadeBufferLength, 960);
    EXPECT_EQ(er->fadeLength, 192);
}

TEST(EarlyReflections, AnechoicPassesTheInput)
{
    EnginePtr er = MakeEngine(48000.0f, 0.5f, "Anechoic", 192);
    const Stereo in = Noise(10000, 7u);
    // A block size that does not divide the input also covers a short final block. With one tap at
    // delay 0 and gain 1, the output must equal the input bit for bit, not just closely.
    const Stereo out = Process(er.get(), in, 333);
    EXPECT_EQ(out.left, in.left) << "seed 7";
    EXPECT_EQ(out.right, in.right) << "seed 7";
}

// "Echo" is a pure delay of trunc(0.15 x rate x size + 0.5) samples on both channels.
TEST(EarlyReflections, EchoDelaysByTheScaledTime)
{
    struct Case
    {
        float rate;
        float size;
        int delay;
    };
    // clang-format off
    const Case cases[] = {
        { 48000.0f, 1.0f, 7200 },
        { 44100.0f, 1.0f, 6615 },
        { 44100.0f, 0.73f, 4829 },  // 4828.95 rounds up
        { 48000.0f, 0.5f, 3600 },
        { 96000.0f, 1.5f, 21600 },
        { 192000.0f, 1.5f, 43200 },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, size " << c.size);
        EnginePtr er = MakeEngine(c.rate, 0.5f, "Echo", 0);
        // Takes effect at once, with no block needed in between, so the very first frame already
        // runs at the new size.
        SetReflectionSizeNow(er.get(), c.size);
        const int n = c.delay + 500;
        Stereo in = Silence(n);
        // The two impulses differ in position and sign, so swapped channels or leakage from one
        // into the other would put a wrong value in some frame. The delays are mostly longer than
        // a 4096-frame block, so the impulse has to survive across calls.
        in.left[0] = 1.0f;
        in.right[3] = -1.0f;
        const Stereo out = Process(er.get(), in, 4096);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ(out.left[i], i == c.delay ? 1.0f : 0.0f) << "left frame " << i;
            ASSERT_EQ(out.right[i], i == c.delay + 3 ? -1.0f : 0.0f) << "right frame " << i;
        }
    }
}

// A tap at or beyond the line's reach is silenced, not dropped; one just inside it
// still sounds.
TEST(EarlyReflections, TapsBeyondTheMaximumDelayAreSilenced)
{
    // 0.3 s at 48000 Hz: a maximum delay of 14400 samples, exactly where "Ping-pong"'s
    // last left tap falls.
    EnginePtr er = MakeEngine(48000.0f, 0.3f, "Ping-pong", 0);
    // The tap keeps its slot and only its gain becomes 0, so the count stays 3.
    EXPECT_EQ(er->tapCounts[0], 3);
    EXPECT_EQ(er->tapGains[0][2], 0.0f);
    // Long enough to run past frame 14400, where the silenced left tap would otherwise show up.
    const int n = 16384;
    Stereo in = Silence(n);
    in.left[0] = 1.0f;
    in.right[0] = 1.0f;
    const Stereo out = Process(er.get(), in, 1000);
    for (int i = 0; i < n; ++i)
    {
        const float l = i == 4800 ? 0.707f : i == 9600 ? 0.353f : 0.0f;
        const float r = i == 2400 ? 1.0f : i == 7200 ? 0.5f : i == 12000 ? 0.25f : 0.0f;
        ASSERT_EQ(out.left[i], l) << "left frame " << i;
        ASSERT_EQ(out.right[i], r) << "right frame " << i;
    }

    // In the reverb's 0.5 s line the same pattern at size 1.5 still fits (0.45 s).
    EnginePtr big = MakeEngine(48000.0f, 0.5f, "Ping-pong", 0);
    SetReflectionSizeNow(big.get(), 1.5f);
    // 0.3 s x 1.5 x 48000 = 21600, below the maximum delay of 24000, so the tap keeps its gain of
    // 0.177.
    EXPECT_EQ(big->tapDelays[0][2], 21600);
    EXPECT_EQ(big->tapGains[0][2], 0.177f);
}

// On a steady signal (DC) each tap set has a known gain, so the output during a
// change shows both stages: old taps fade into the plain input over one fade
// length, the input into the new taps over the next; the two gains add to one at
// every sample.
TEST(EarlyReflections, PatternChangeTakesTwoFadeLengthsWithGainsSummingToOne)
{
    const int fade = 192;
    const int settle = 24000;  // longer than every tap, so all taps see the DC
    struct Case
    {
        const char* shows;
        const char* from;
        const char* to;
        int block;
    };
    // With a fade of 192, the 4096 case covers both stages in a single call, blocks of 50 cross
    // the stage boundary inside a block (frames 150 to 199), and blocks of 192 end exactly on it.
    const Case cases[] = {
        { "measured to measured, one block", "Hall1", "Cathedral", 4096 },
        { "to the plain input, small blocks", "Ping-pong", "Anechoic", 50 },
        { "block ends on the stage boundary", "Nightclub", "Ping-pong", fade },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        EnginePtr er = MakeEngine(48000.0f, 0.5f, c.from, fade);
        Stereo dc { std::vector<float>(settle, 1.0f), std::vector<float>(settle, 1.0f) };
        Process(er.get(), dc, 4096);

        RequestReflectionPattern(er.get(), Pattern(c.to));
        EXPECT_EQ(er->changeState, 0);  // waits for the next block
        // Two fade lengths for the change and one more to show that the new taps then hold steady.
        const int n = 3 * fade;
        Stereo more { std::vector<float>(n, 1.0f), std::vector<float>(n, 1.0f) };
        const Stereo out = Process(er.get(), more, c.block);
        EXPECT_EQ(er->changeState, 0);
        EXPECT_EQ(er->pendingFlag, 0);

        for (int side = 0; side < 2; ++side)
        {
            const double a = DcGain(Side(Pattern(c.from), side));
            const double b = DcGain(Side(Pattern(c.to), side));
            const std::vector<float>& y = side == 0 ? out.left : out.right;
            for (int i = 0; i < n; ++i)
            {
                double expected;
                // Example for "Ping-pong" to "Anechoic" on the left: at frame 96, t = 0.5 and the
                // expected value is 1.237 x 0.5 + 0.5 = 1.1185. From frame 192 on it stays at 1,
                // because the plain input and the new pattern have the same gain.
                if (i < fade)
                {
                    const double t = (double) i / fade;  // share of the plain input
                    expected = a * (1.0 - t) + t;
                }
                else if (i < 2 * fade)
                {
                    const double t = (double) (i - fade) / fade;  // share of the new taps
                    expected = (1.0 - t) + b * t;
                }
                else
                {
                    expected = b;
                }
                ASSERT_NEAR(y[i], expected, 2e-5) << (side ? "right" : "left") << " frame " << i;
            }
        }
    }
}

// Requests between two blocks merge into one change with the latest values; a
// request during a change waits for it to end and then makes one more.
TEST(EarlyReflections, RequestsMergeAndWait)
{
    const int fade = 100;
    EnginePtr er = MakeEngine(48000.0f, 0.5f, "Anechoic", fade);

    SetReflectionSize(er.get(), 1.5f);
    // This request is replaced by the "Echo" one before any block runs, so it must leave no trace
    // in the taps.
    RequestReflectionPattern(er.get(), Pattern("Ping-pong"));
    RequestReflectionPattern(er.get(), Pattern("Echo"));
    // 150 frames use up the first stage of 100 and half of the second, which leaves the engine in
    // state 2.
    Process(er.get(), Silence(150), 150);
    EXPECT_EQ(er->changeState, 2);
    RequestReflectionPattern(er.get(), Pattern("Ping-pong"));  // during the change
    // The remaining 50 frames end the change exactly at the block end, so the waiting request is
    // still pending and not yet started.
    Process(er.get(), Silence(50), 50);
    EXPECT_EQ(er->changeState, 0);
    EXPECT_EQ(er->pendingFlag, 1);
    // One change at the new size to "Echo": 0.15 s x 1.5.
    EXPECT_EQ(er->tapCounts[0], 1);
    EXPECT_EQ(er->tapDelays[0][0], 10800);
    EXPECT_EQ(er->tapDelays[1][0], 10800);

    Process(er.get(), Silence(1), 1);  // the waiting request starts now
    EXPECT_EQ(er->changeState, 1);
    // Together with the single frame before, this makes 201 frames, just past the 200 a full
    // change needs.
    Process(er.get(), Silence(2 * fade), 64);
    EXPECT_EQ(er->changeState, 0);
    EXPECT_EQ(er->tapCounts[0], 3);
    EXPECT_EQ(er->tapDelays[1][0], 3600);  // 0.05 s x 1.5
}

// Block sizes and processing in place change nothing, across a whole change.
TEST(EarlyReflections, BlockSplitAndInPlaceGiveTheSameOutput)
{
    const Stereo in = Noise(20000, 99u);
    // One run of the same input and the same change, with only the block size and the buffer use
    // varying. The input is shared by both runs, so only the output copy is written to.
    auto run = [&](int block, bool inPlace) {
        EnginePtr er = MakeEngine(44100.0f, 0.5f, "Room1", 176);
        Stereo out { in.left, in.right };
        for (int pos = 0; pos < 20000; pos += block)
        {
            // 9009 = 9 x 1001 = 1287 x 7, so both runs make the request at the same sample.
            // Another position or block size could miss this test, and no change would be
            // requested at all.
            if (pos == 9009)  // a block start for both block sizes below
            {
                // Pattern and size are set between the same two blocks, so they form one change of
                // 2 x 176 = 352 frames: inside a single block of 1001, but spread over 51 blocks
                // of 7.
                RequestReflectionPattern(er.get(), Pattern("Plate2"));
                SetReflectionSize(er.get(), 0.6f);
            }
            const int m = block < 20000 - pos ? block : 20000 - pos;
            float* src[2] = { const_cast<float*>(in.left.data()) + pos, const_cast<float*>(in.right.data()) + pos };
            float* dst[2] = { out.left.data() + pos, out.right.data() + pos };
            // In place, source and destination are the same pointers; this works because the
            // output starts as a copy of the input.
            ProcessEarlyReflections(er.get(), inPlace ? dst : src, dst, m);
        }
        return out;
    };
    const Stereo ref = run(1001, false);
    const Stereo split = run(7, true);
    EXPECT_EQ(ref.left, split.left) << "seed 99";
    EXPECT_EQ(ref.right, split.right) << "seed 99";
}

// A request made while a fade length was set, followed by a fade length of 0
// before the next block, still takes effect (at once) instead of leaving the
// engine stuck half-way with the old taps.
TEST(EarlyReflections, RequestStillAppliesWhenTheFadeLengthDropsToZero)
{
    EnginePtr er = MakeEngine(48000.0f, 0.5f, "Anechoic", 192);
    RequestReflectionPattern(er.get(), Pattern("Echo"));
    SetReflectionFadeLength(er.get(), 0);
    Stereo in = Silence(8000);
    in.left[0] = 1.0f;
    const Stereo out = Process(er.get(), in, 8000);
    EXPECT_EQ(er->changeState, 0);
    // The old "Anechoic" taps would have passed the impulse here at frame 0; "Echo" delivers it at
    // 0.15 x 48000 = 7200 instead.
    EXPECT_EQ(out.left[0], 0.0f);
    EXPECT_EQ(out.left[7200], 1.0f);

    // And later changes crossfade again once a fade length is back.
    SetReflectionFadeLength(er.get(), 192);
    RequestReflectionPattern(er.get(), Pattern("Anechoic"));
    // 384 frames are exactly two fades of 192, so the change must be finished when this block
    // ends.
    Process(er.get(), Silence(384), 384);
    EXPECT_EQ(er->changeState, 0);
    EXPECT_EQ(er->tapDelays[0][0], 0);
}

TEST(EarlyReflections, ClearSilencesTheLines)
{
    EnginePtr er = MakeEngine(48000.0f, 0.5f, "Echo", 192);
    // 5000 frames are fewer than the 7200-sample delay, so all of the noise is still waiting in
    // the lines. Without the clear it would come out from frame 2200 of the silence below.
    Process(er.get(), Noise(5000, 3u), 512);
    const int32_t w = er->writePos;
    ClearEarlyReflections(er.get());
    // Clearing empties the lines but leaves the write position where it was.
    EXPECT_EQ(er->writePos, w);
    const Stereo out = Process(er.get(), Silence(8000), 512);
    for (int i = 0; i < 8000; ++i)
    {
        ASSERT_EQ(out.left[i], 0.0f) << i;
        ASSERT_EQ(out.right[i], 0.0f) << i;
    }
}
