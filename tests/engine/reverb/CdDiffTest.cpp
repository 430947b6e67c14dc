#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "SeededRandom.h"
#include "reverb/CdDiff.h"

namespace
{

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

// Runs the diffuser over a stereo signal in blocks of the given size, through
// Fx::Run as the owner does.
Stereo Render(CdDiff& d, const Stereo& in, int block)
{
    Stereo out { in.left, in.right };
    const int n = (int) in.left.size();
    for (int pos = 0; pos < n; pos += block)
    {
        const int m = block < n - pos ? block : n - pos;
        float* ch[2] = { out.left.data() + pos, out.right.data() + pos };
        d.Run(ch, ch, (unsigned) m);
    }
    return out;
}

Stereo Impulses(int n, float left, float right)
{
    Stereo s { std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f) };
    s.left[0] = left;
    s.right[0] = right;
    return s;
}

std::unique_ptr<CdDiff> MakeDiffuser(float rate, float diffusion)
{
    auto d = std::make_unique<CdDiff>(rate);
    d->diffusion.SetPending(diffusion);  // applied by the first run, before it is prepared: a jump
    return d;
}

}  // namespace

// With "Diffusion" 0 both coefficients are 0 and each channel is a pure delay of
// the whole chain, scaled from 44100 Hz.
TEST(CdDiff, PureDelayAtDiffusionZero)
{
    struct Case
    {
        float rate;
        int delay;
        int block;
    };
    const Case cases[] = {
        { 44100.0f, 759, 64 },
        { 48000.0f, 826, 1024 },
        { 96000.0f, 1652, 333 },
        { 192000.0f, 3304, 4096 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz");
        auto d = MakeDiffuser(c.rate, 0.0f);
        const int n = 2 * c.delay + 100;
        const Stereo out = Render(*d, Impulses(n, 1.0f, -0.5f), c.block);
        EXPECT_EQ(d->coeff1.current, 0.0f);
        EXPECT_EQ(d->coeff2.current, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ(out.left[i], i == c.delay ? 1.0f : 0.0f) << "left frame " << i;
            ASSERT_EQ(out.right[i], i == c.delay ? -0.5f : 0.0f) << "right frame " << i;
        }
    }
}

TEST(CdDiff, StageDelaysScaleWithTheRate)
{
    struct Case
    {
        float rate;
        int right1, right2, left1, left2, highest;
    };
    // clang-format off
    const Case cases[] = {
        { 44100.0f, 163, 596, 286, 473, 1519 },
        { 48000.0f, 177, 649, 311, 515, 1653 },
        { 88200.0f, 326, 1192, 572, 946, 3037 },
        { 96000.0f, 354, 1298, 622, 1030, 3305 },
        { 192000.0f, 709, 2595, 1245, 2059, 6609 },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz");
        CdDiff d(c.rate);
        EXPECT_EQ(d.rightTap1 - d.rightIn, c.right1);
        EXPECT_EQ(d.rightTap2 - d.rightTap1, c.right2);
        EXPECT_EQ(d.leftTap1 - d.leftIn, c.left1);
        EXPECT_EQ(d.leftTap2 - d.leftTap1, c.left2);
        EXPECT_EQ(d.leftTap2, c.highest);
        EXPECT_LT(d.leftTap2, CdDiff::kRingSize);
    }
}

// The first values of each chain's impulse response at the default 0.5
// (coefficients 0.375 and 0.3125), at 44100 Hz.
TEST(CdDiff, FirstImpulseValues)
{
    auto d = MakeDiffuser(44100.0f, 0.5f);
    const Stereo out = Render(*d, Impulses(1000, 1.0f, 1.0f), 256);
    struct Case
    {
        const char* shows;
        const std::vector<float>* channel;
        int frame;
        double value;
    };
    const Case cases[] = {
        { "right: both feed-forward terms at once", &out.right, 0, 0.1171875 },
        { "right: first stage's delayed path", &out.right, 163, -0.2685546875 },
        { "right: second stage's delayed path", &out.right, 596, -0.33837890625 },
        { "right: nothing in between", &out.right, 100, 0.0 },
        { "left: both feed-forward terms at once", &out.left, 0, 0.1171875 },
        { "left: first stage's delayed path", &out.left, 286, -0.2685546875 },
        { "left: second stage's delayed path", &out.left, 473, -0.33837890625 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR((*c.channel)[c.frame], c.value, 1e-7) << c.shows;
}

// Allpass stages keep the energy of what passes through them: a listener hears
// smearing, not a level change.
TEST(CdDiff, ImpulseEnergyIsKeptAtFullDiffusion)
{
    auto d = MakeDiffuser(48000.0f, 1.0f);
    const Stereo out = Render(*d, Impulses(200000, 1.0f, 1.0f), 512);
    double el = 0.0, er = 0.0;
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        el += (double) out.left[i] * out.left[i];
        er += (double) out.right[i] * out.right[i];
    }
    EXPECT_NEAR(el, 1.0, 1e-3);
    EXPECT_NEAR(er, 1.0, 1e-3);
    EXPECT_FLOAT_EQ(d->coeff1.current, 0.75f);
    EXPECT_FLOAT_EQ(d->coeff2.current, 0.625f);
}

// A change while running ramps both coefficients linearly over 30 ms; the table
// of interpolated values has room for every value one change moves, so both reach
// their targets.
TEST(CdDiff, DiffusionChangeRampsBothCoefficientsOver30ms)
{
    auto d = MakeDiffuser(44100.0f, 0.5f);
    const unsigned length = 1323;  // 30 ms at 44100 Hz
    EXPECT_EQ(d->interpLength, length);
    Render(*d, Impulses(64, 0.0f, 0.0f), 64);  // prepared from here on

    d->diffusion.SetPending(1.0f);
    float* none[2] = { nullptr, nullptr };
    d->Run(none, none, 0);  // no frames: only takes the value over and starts the ramp
    ASSERT_EQ(d->remaining, length);
    EXPECT_EQ(d->tableCount, 2);
    EXPECT_LE(d->tableCount, d->capacity);
    EXPECT_EQ(d->coeff1.current, 0.375f);

    // A second change during the ramp waits until it has ended.
    d->diffusion.SetPending(0.0f);

    Render(*d, Impulses(661, 0.0f, 0.0f), 100);
    EXPECT_NEAR(d->coeff1.current, 0.375 + 0.375 * 661.0 / length, 1e-5);
    EXPECT_NEAR(d->coeff2.current, 0.3125 + 0.3125 * 661.0 / length, 1e-5);

    Render(*d, Impulses(length - 661, 0.0f, 0.0f), 100);
    EXPECT_EQ(d->coeff1.current, 0.75f);
    EXPECT_EQ(d->coeff2.current, 0.625f);
    EXPECT_EQ(d->diffusion.value, 1.0f);

    // The waiting value goes through at the next run and ramps in turn.
    Render(*d, Impulses(length, 0.0f, 0.0f), 512);
    EXPECT_EQ(d->diffusion.value, 0.0f);
    EXPECT_EQ(d->coeff1.current, 0.0f);
    EXPECT_EQ(d->coeff2.current, 0.0f);
}

TEST(CdDiff, ChangeBeforeFirstRunJumps)
{
    auto d = MakeDiffuser(48000.0f, 1.0f);
    Render(*d, Impulses(1, 0.0f, 0.0f), 1);
    EXPECT_EQ(d->remaining, 0u);
    EXPECT_EQ(d->coeff1.current, 0.75f);
    EXPECT_EQ(d->coeff2.current, 0.625f);
}

TEST(CdDiff, ClearSilencesTheTailAndKeepsTheIndexRunning)
{
    auto d = MakeDiffuser(48000.0f, 1.0f);
    Render(*d, Impulses(300, 1.0f, 1.0f), 300);
    const int32_t index = d->writeIndex;
    EXPECT_EQ(index, (0 - 300) & CdDiff::kRingMask);
    d->Clear();
    EXPECT_EQ(d->writeIndex, index);
    const Stereo out = Render(*d, Impulses(8192, 0.0f, 0.0f), 512);
    for (int i = 0; i < 8192; ++i)
    {
        ASSERT_EQ(out.left[i], 0.0f) << i;
        ASSERT_EQ(out.right[i], 0.0f) << i;
    }
}

TEST(CdDiff, InPlaceMatchesSeparateBuffers)
{
    SeededRandom rng(12345u);
    auto noise = [&rng]() { return rng.NextSigned(); };
    const int n = 5000;
    Stereo in { std::vector<float>(n), std::vector<float>(n) };
    for (int i = 0; i < n; ++i)
    {
        in.left[i] = noise();
        in.right[i] = noise();
    }
    auto a = MakeDiffuser(96000.0f, 0.8f);
    const Stereo inPlace = Render(*a, in, 480);

    auto b = MakeDiffuser(96000.0f, 0.8f);
    Stereo separate { std::vector<float>(n), std::vector<float>(n) };
    for (int pos = 0; pos < n; pos += 480)
    {
        const int m = 480 < n - pos ? 480 : n - pos;
        float* src[2] = { in.left.data() + pos, in.right.data() + pos };
        float* dst[2] = { separate.left.data() + pos, separate.right.data() + pos };
        b->Run(src, dst, (unsigned) m);
    }
    EXPECT_EQ(inPlace.left, separate.left) << "seed 12345";
    EXPECT_EQ(inPlace.right, separate.right) << "seed 12345";
}
