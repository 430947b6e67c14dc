// The small shared pieces: peak meter, breakpoint tables, the display's
// frequency grid, the seconds clock and the channel-buffer helpers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "dsp/BreakpointTable.h"
#include "dsp/DspUtil.h"
#include "dsp/LogFreqGrid.h"
#include "dsp/PeakMeter.h"

namespace
{

TEST(PeakMeter, KeepsThePeakAndSilencesTinySamples)
{
    PeakMeter* m = PeakMeter::Create(2);
    ASSERT_NE(m, nullptr);
    // The meter works in place as well as measuring: samples near zero are overwritten with exact
    // zeros, so the buffers it gets must be writable. The tiny values have both signs and differ
    // in size, because the cut-off has to apply to the magnitude.
    std::vector<float> left = { 0.5f, -0.8f, 5e-11f };
    std::vector<float> right = { -1e-12f, 0.25f, -3e-11f };
    float* ch[2] = { left.data(), right.data() };
    UpdatePeakMeter(m, ch, 3);
    // The peak is a magnitude: -0.8 outranks 0.5 and is stored as 0.8.
    EXPECT_EQ((float) m->peak[0], 0.8f);
    EXPECT_EQ((float) m->peak[1], 0.25f);
    EXPECT_EQ(left, (std::vector<float> { 0.5f, -0.8f, 0.0f }));
    EXPECT_EQ(right, (std::vector<float> { 0.0f, 0.25f, 0.0f }));
    // Frames are counted once per call, not once per channel, so two channels of 3 samples add 3.
    EXPECT_EQ((int) m->framesMetered, 3);

    // Peaks hold across blocks until the reader clears them.
    std::vector<float> quiet = { 0.1f, -0.1f };
    float* q[2] = { quiet.data(), quiet.data() };
    UpdatePeakMeter(m, q, 2);
    EXPECT_EQ((float) m->peak[0], 0.8f);
    EXPECT_EQ((int) m->framesMetered, 5);
    // Only channel 0's peak and the frame count are cleared here. The next block then sets the
    // peak afresh from 0.1, and the count restarts at 2 instead of reaching 7.
    m->peak[0] = 0.0f;
    m->framesMetered = 0;
    UpdatePeakMeter(m, q, 2);
    EXPECT_EQ((float) m->peak[0], 0.1f);
    EXPECT_EQ((int) m->framesMetered, 2);
    PeakMeter::Free(m);
}

TEST(PeakMeter, LeavesChannelsBeyondItsCountAlone)
{
    PeakMeter* m = PeakMeter::Create(1);
    std::vector<float> left = { 1e-12f, 0.5f };
    std::vector<float> right = { 1e-12f, 0.9f };
    // Two channel pointers go to a meter created for one. The second buffer must be neither
    // measured nor cleaned, so its 1e-12 survives while the same value on the left becomes zero.
    float* ch[2] = { left.data(), right.data() };
    UpdatePeakMeter(m, ch, 2);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(right[0], 1e-12f);
    EXPECT_EQ((float) m->peak[1], 0.0f);
    PeakMeter::Free(m);
}

TEST(BreakpointTable, LookupAndReverseLookup)
{
    // Both columns rise, so a reverse lookup has a single answer. The slopes are 10 and then 30: x
    // = 1.5 gives 10 + 0.5 * 30 = 25, and y = 25 gives 1 + 15 / 30 = 1.5.
    const BreakpointPair pairs[] = { { 0.0f, 0.0f }, { 1.0f, 10.0f }, { 2.0f, 40.0f } };
    const BreakpointTable t = { pairs, 3 };
    // With no points there is no end value to clamp to, and the null pointer must not be read.
    const BreakpointTable empty = { nullptr, 0 };
    struct Row
    {
        const char* name;
        bool reverse;
        const BreakpointTable* table;
        float arg;
        float expected;
    };
    const Row rows[] = {
        { "between points", false, &t, 1.5f, 25.0f },
        { "on a point", false, &t, 1.0f, 10.0f },
        { "first segment", false, &t, 0.25f, 2.5f },
        { "below the table: first y", false, &t, -3.0f, 0.0f },
        { "above the table: last y", false, &t, 7.0f, 40.0f },
        { "reverse between points", true, &t, 25.0f, 1.5f },
        { "reverse on a point", true, &t, 10.0f, 1.0f },
        { "reverse below: first x", true, &t, -1.0f, 0.0f },
        { "reverse above: last x", true, &t, 100.0f, 2.0f },
        { "empty table returns its argument", false, &empty, 3.25f, 3.25f },
        { "empty table, reverse", true, &empty, -7.5f, -7.5f },
    };
    for (const Row& r : rows)
    {
        const float got =
            r.reverse ? BreakpointTable::ReverseLookup(r.table, r.arg) : BreakpointTable::Lookup(r.table, r.arg);
        EXPECT_FLOAT_EQ(got, r.expected) << r.name;
    }
    EXPECT_FLOAT_EQ(BreakpointTable::Lookup(t, 1.5f), 25.0f) << "by reference";
}

TEST(BreakpointTable, LongTableBisection)
{
    // 100 points on y = x^2: every lookup lands in the right segment.
    std::vector<BreakpointPair> pairs(100);
    for (int i = 0; i < 100; ++i)
        pairs[i] = { (float) i, (float) (i * i) };
    const BreakpointTable t = { pairs.data(), 100 };
    // Stops at 98 because point 99 is the last one and starts no segment.
    for (int i = 0; i < 99; ++i)
    {
        const float x = (float) i + 0.5f;
        // The expected value lies on the straight line between neighbouring points, not on the
        // parabola. For i = 3 that is 9 + 0.5 * 7 = 12.5, where 3.5 squared would be 12.25.
        const float y = (float) (i * i) + 0.5f * (float) (2 * i + 1);
        EXPECT_NEAR(BreakpointTable::Lookup(&t, x), y, 1e-3f) << x;
        EXPECT_NEAR(BreakpointTable::ReverseLookup(&t, y), x, 1e-4f) << y;
    }
}

TEST(LogFreqGrid, CountBelowNyquist)
{
    struct Row
    {
        float rate;
        int expected;
    };
    // The damping displays' grid: 20 Hz .. 20 kHz, 96 points.
    const Row rows[] = { { 44100.0f, 96 }, { 48000.0f, 96 }, { 192000.0f, 96 }, { 32000.0f, 93 }, { 22050.0f, 88 } };
    for (const Row& r : rows)
    {
        // Point i lies at 20 * 1000^(i / 96) Hz. At rate 32000 the limit is 16000 Hz, reached at i
        // = 92.9, so points 0 to 92 count and the result is 93. From 44100 up, the limit is above
        // the whole grid.
        const LogFreqGrid g = { r.rate, 20.0f, 20000.0f, 96 };
        EXPECT_EQ(LogFreqGrid::CountBelowNyquist(&g), r.expected) << r.rate;
    }
}

TEST(LogFreqGrid, WithoutARateNoPointIsBelowNyquistAndThePhasorsAreFinite)
{
    // A display opened before the host prepared sees rate 0; a rate below twice
    // the lowest frequency leaves no point either.
    for (const float rate : { 0.0f, -48000.0f, 30.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE(rate);
        const LogFreqGrid g = { rate, 20.0f, 20000.0f, 96 };
        EXPECT_EQ(LogFreqGrid::CountBelowNyquist(&g), 0);
        // The fill value is finite, so an entry left unwritten would pass the isfinite check; for
        // the rates that are not positive, the exact comparison below catches it.
        std::vector<float> z(2 * 96, -7.0f);
        FillLogFreqPhasors(z.data(), 96, rate, 20.0f, 20000.0f);
        for (size_t i = 0; i < z.size(); ++i)
            ASSERT_TRUE(std::isfinite(z[i])) << "value " << i;
        // Written as a negated comparison so that NaN takes this branch too; rate <= 0 would be
        // false for it. The expected pair (1, 0) is a phasor at angle zero.
        if (!(rate > 0.0f))
            for (int i = 0; i < 96; ++i)
            {
                EXPECT_EQ(z[2 * i], 1.0f) << i;
                EXPECT_EQ(z[2 * i + 1], 0.0f) << i;
            }
    }
}

TEST(LogFreqGrid, PhasorsAreUnitAndLogSpaced)
{
    const int count = 96;
    const float rate = 48000.0f;
    std::vector<float> z(2 * count);
    FillLogFreqPhasors(z.data(), count, rate, 20.0f, 20000.0f);
    // 1000 is 20000 / 20. Dividing the range into count steps, not count - 1, leaves the top
    // frequency itself out: the last point is 20000 / 1.0746, about 18611 Hz.
    const double ratio = std::pow(1000.0, 1.0 / count);
    for (int i = 0; i < count; ++i)
    {
        const double x = z[2 * i];
        const double y = z[2 * i + 1];
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-6) << i;
        // z^-1 = (cos w, -sin w): the angle is minus the frequency.
        const double f = -std::atan2(y, x) * rate / (2.0 * kPi);
        const double expected = 20.0 * std::pow(ratio, i);
        EXPECT_NEAR(f / expected, 1.0, 2e-4) << "point " << i;
    }
    // The first point is the lowest frequency, the last one ratio step below the highest.
    EXPECT_NEAR(-std::atan2(z[1], z[0]) * rate / (2.0 * kPi), 20.0, 1e-3);
    EXPECT_NEAR(-std::atan2(z[2 * count - 1], z[2 * count - 2]) * rate / (2.0 * kPi), 20000.0 / ratio, 2.0);
}

TEST(DspUtil, TimeSecondsAdvances)
{
    const double t0 = GetTimeSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double t1 = GetTimeSeconds();
    EXPECT_GT(t0, 0.0);
    // The lower bound leaves slack below the 20 ms sleep for clock granularity. The upper one
    // tolerates a busy machine but still catches a wrong unit: in milliseconds the difference
    // would be about 20.
    EXPECT_GE(t1 - t0, 0.015);
    EXPECT_LT(t1 - t0, 10.0);
}

TEST(DspUtil, CopyFloatsHandlesOverlap)
{
    struct Row
    {
        const char* name;
        int dst;
        int src;
        int n;
    };
    const Row rows[] = {
        { "disjoint", 10, 0, 8 },
        { "src below dst, overlapping", 3, 0, 10 },
        { "src above dst, overlapping", 0, 3, 10 },
        { "same range", 2, 2, 10 },
        { "nothing", 0, 5, 0 },
    };
    for (const Row& r : rows)
    {
        std::vector<float> buf(32);
        for (int i = 0; i < 32; ++i)
            buf[i] = (float) i;
        std::vector<float> expected = buf;
        // Each slot starts out holding its own index, so the expected result is computed without
        // reading the buffer. In the row 3, 0, 10, a plain forward copy would put 0 in slot 6,
        // having already overwritten slot 3, where 3 is expected.
        for (int i = 0; i < r.n; ++i)
            expected[r.dst + i] = (float) (r.src + i);
        CopyFloats(buf.data() + r.dst, buf.data() + r.src, (unsigned) r.n);
        EXPECT_EQ(buf, expected) << r.name;
    }
}

TEST(DspUtil, AddAndCopyChannels)
{
    // Lengths below, at and just above 16, plus one that is not a multiple of it, exercise both
    // whole groups and leftovers if frames are handled in groups.
    for (unsigned n : { 3u, 16u, 17u, 100u })
    {
        std::vector<float> a(n), b(n), c(n), d(n);
        for (unsigned j = 0; j < n; ++j)
        {
            a[j] = (float) j;
            b[j] = 100.0f + (float) j;
            c[j] = 0.5f * (float) j;
            d[j] = -1.0f;
        }
        float* dst[2] = { a.data(), b.data() };
        const float* src[2] = { c.data(), d.data() };
        AddChannels(dst, src, 2, n);
        for (unsigned j = 0; j < n; ++j)
        {
            ASSERT_EQ(a[j], 1.5f * (float) j) << n;
            ASSERT_EQ(b[j], 99.0f + (float) j) << n;
        }
        // The destinations still hold the sums from above, so this also shows that copying
        // replaces and does not add.
        CopyChannels(dst, src, 2, n);
        EXPECT_EQ(a, c);
        EXPECT_EQ(b, d);
    }
}

TEST(DspUtil, AddChannelsToItselfAndWithOverlap)
{
    // A channel added to itself doubles; overlapping ranges add in frame order.
    std::vector<float> a(40);
    for (int j = 0; j < 40; ++j)
        a[j] = (float) j;
    float* self[1] = { a.data() };
    const float* same[1] = { a.data() };
    AddChannels(self, same, 1, 40);
    for (int j = 0; j < 40; ++j)
        ASSERT_EQ(a[j], 2.0f * (float) j);

    std::vector<float> b(41, 1.0f);
    float* dst[1] = { b.data() + 1 };
    const float* src[1] = { b.data() };
    // The destination runs one frame ahead of the source, so each sum feeds the next: b[1] = 1 + 1
    // = 2, then b[2] = 1 + 2 = 3. Loading several source frames before storing would give 2 in
    // their place.
    AddChannels(dst, src, 1, 40);
    for (int j = 0; j < 41; ++j)
        ASSERT_EQ(b[j], (float) (j + 1)) << j;
}

TEST(DspUtil, CopyChannelsSkipsAChannelThatIsItsOwnSource)
{
    std::vector<float> a = { 1, 2, 3 }, b = { 4, 5, 6 }, c = { 7, 8, 9 };
    // Channel 0 is its own source and channel 1 is not, so passing over the first must not end the
    // loop before the second is copied.
    float* dst[2] = { a.data(), b.data() };
    const float* src[2] = { a.data(), c.data() };
    CopyChannels(dst, src, 2, 3);
    EXPECT_EQ(a, (std::vector<float> { 1, 2, 3 }));
    EXPECT_EQ(b, c);
}

}  // namespace
