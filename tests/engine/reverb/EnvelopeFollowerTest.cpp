#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "reverb/EnvelopeFollower.h"

namespace
{

constexpr float kRate = 48000.0f;

struct FollowerDeleter
{
    void operator()(EnvelopeFollower* f) const { FreeEnvelopeFollower(f); }
};
using FollowerPtr = std::unique_ptr<EnvelopeFollower, FollowerDeleter>;

FollowerPtr MakeGate(float thresholdDb, float attackMs, float holdMs, float releaseMs)
{
    FollowerPtr f(CreateEnvelopeFollower(kRate));
    SetEnvelopeThreshold(f.get(), thresholdDb);
    SetEnvelopeAttack(f.get(), attackMs);
    SetEnvelopeHold(f.get(), holdMs);
    SetEnvelopeRelease(f.get(), releaseMs);
    return f;
}

// Runs a stereo signal through the follower and returns the gain per frame.
std::vector<float> Gains(EnvelopeFollower* f, const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> l = left, r = right, g(left.size());
    float* in[2] = { l.data(), r.data() };
    ProcessEnvelopeFollower(f, in, g.data(), (int) g.size());
    return g;
}

}  // namespace

TEST(EnvelopeFollower, CoefficientsAndHoldLengthAt48k)
{
    FollowerPtr f(CreateEnvelopeFollower(kRate));
    // Before the owner sets the times both act within one sample and nothing is held.
    EXPECT_EQ(f->attackCoeff, 1.0f);
    EXPECT_EQ(f->releaseCoeff, 1.0f);
    EXPECT_EQ(f->holdLength, 0);

    SetEnvelopeAttack(f.get(), 1.0f);
    SetEnvelopeRelease(f.get(), 2000.0f);
    SetEnvelopeHold(f.get(), 100.0f);
    EXPECT_NEAR(f->attackCoeff, 1.0 / 48.0, 1e-8);
    EXPECT_NEAR(f->releaseCoeff, 1.0 / 96000.0, 1e-12);
    EXPECT_EQ(f->holdLength, 48 + 4800);  // attack plus hold, in samples

    // The release time does not change the hold.
    SetEnvelopeRelease(f.get(), 5.0f);
    EXPECT_EQ(f->holdLength, 4848);
    SetEnvelopeThreshold(f.get(), -20.0f);
    EXPECT_FLOAT_EQ(f->threshold, 0.1f);
}

// The gate keeps opening for attack plus hold samples after the last frame above
// the threshold, then releases. Attack 200 ms + hold 100 ms = 14400 samples.
TEST(EnvelopeFollower, HoldCountsAttackPlusHoldFromTheLastLoudFrame)
{
    struct Case
    {
        const char* shows;
        std::vector<int> loudFrames;
        int lastRisingFrame;
    };
    const Case cases[] = {
        { "a single loud frame opens for exactly attack plus hold", { 0 }, 14399 },
        { "a later loud frame restarts the count", { 0, 5000 }, 19399 },
        { "a loud frame after the release reopens", { 0, 20000 }, 34399 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        FollowerPtr f = MakeGate(-36.0f, 200.0f, 100.0f, 50.0f);
        const int n = 40000;
        std::vector<float> left(n, 0.0f), right(n, 0.0f);
        for (int i : c.loudFrames)
            left[i] = 0.5f;
        const std::vector<float> g = Gains(f.get(), left, right);
        EXPECT_GT(g[0], 0.0f);
        int lastLoud = 0;
        for (int i = 1; i < n; ++i)
        {
            for (int k : c.loudFrames)
                if (k == i)
                    lastLoud = i;
            const bool rising = i <= c.lastRisingFrame && (i - lastLoud) < 14400;
            if (rising)
                ASSERT_GT(g[i], g[i - 1]) << "frame " << i;
            else
                ASSERT_LT(g[i], g[i - 1]) << "frame " << i;
        }
    }
}

TEST(EnvelopeFollower, SustainedLevelNeverReleases)
{
    FollowerPtr f = MakeGate(-36.0f, 100.0f, 1.0f, 1.0f);
    const int n = 48000;
    std::vector<float> left(n, 0.1f), right(n, 0.0f);
    const std::vector<float> g = Gains(f.get(), left, right);
    for (int i = 1; i < n; ++i)
        ASSERT_GE(g[i], g[i - 1]) << "frame " << i;
    EXPECT_GT(g[n - 1], 0.99f);
    EXPECT_LE(g[n - 1], 1.0f);
}

// Which frames key the gate: only a detector value strictly above the threshold;
// the detector is the largest magnitude over both channels.
TEST(EnvelopeFollower, OnlyALevelStrictlyAboveTheThresholdOpens)
{
    FollowerPtr probe = MakeGate(-20.0f, 10.0f, 10.0f, 10.0f);
    const float t = probe->threshold;
    const float above = std::nextafter(t, 1.0f);
    struct Case
    {
        const char* shows;
        float left;
        float right;
        bool opens;
    };
    const Case cases[] = {
        { "equal to the threshold stays closed", t, 0.0f, false },
        { "one step above opens", above, 0.0f, true },
        { "a negative sample counts by its magnitude", -above, 0.0f, true },
        { "the louder channel keys both", 0.0f, -0.5f, true },
        { "below on both channels stays closed", t * 0.5f, -t * 0.5f, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        FollowerPtr f = MakeGate(-20.0f, 10.0f, 10.0f, 10.0f);
        const std::vector<float> g = Gains(f.get(), { c.left, 0.0f }, { c.right, 0.0f });
        if (c.opens)
        {
            EXPECT_GT(g[0], 0.0f);
            EXPECT_GT(g[1], g[0]);
            EXPECT_EQ(f->open, 1);
        }
        else
        {
            EXPECT_EQ(g[0], 0.0f);
            EXPECT_EQ(g[1], 0.0f);
            EXPECT_EQ(f->open, 0);
        }
    }
}

// Before the owner sets the times the hold length is 0; a loud frame must still
// let the gate close again rather than hold it open for ever.
TEST(EnvelopeFollower, ZeroHoldLengthClosesAfterOneFrame)
{
    FollowerPtr f(CreateEnvelopeFollower(kRate));
    const std::vector<float> g = Gains(f.get(), { 0.5f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ(g[0], 1.0f);  // attack coefficient 1: fully open at once
    EXPECT_EQ(g[1], 0.0f);  // release coefficient 1: closed on the next frame
    EXPECT_EQ(g[3], 0.0f);
    EXPECT_EQ(f->open, 0);
}

TEST(EnvelopeFollower, LevelsReadAndReset)
{
    FollowerPtr f = MakeGate(-36.0f, 1.0f, 1.0f, 100.0f);
    float in = 0.0f, env = 0.0f;
    EXPECT_FALSE(GetEnvelopeLevels(f.get(), &in, &env));
    EXPECT_EQ(in, -144.0f);
    EXPECT_EQ(env, -144.0f);

    std::vector<float> left(480, 0.0f), right(480, 0.0f);
    right[10] = -0.5f;
    const std::vector<float> g = Gains(f.get(), left, right);
    float envPeak = 0.0f;
    for (float v : g)
        envPeak = v > envPeak ? v : envPeak;

    ASSERT_TRUE(GetEnvelopeLevels(f.get(), &in, &env));
    EXPECT_NEAR(in, 20.0 * std::log10(0.5), 1e-4);
    EXPECT_NEAR(env, 20.0 * std::log10(envPeak), 1e-4);

    // A second read with no block in between: nothing new.
    EXPECT_FALSE(GetEnvelopeLevels(f.get(), &in, &env));
    EXPECT_EQ(in, -144.0f);
    EXPECT_EQ(env, -144.0f);

    // Silence after the read: the input peak starts again from 0.
    Gains(f.get(), std::vector<float>(64, 0.0f), std::vector<float>(64, 0.0f));
    ASSERT_TRUE(GetEnvelopeLevels(f.get(), &in, &env));
    EXPECT_EQ(in, -144.0f);
    EXPECT_GT(env, -144.0f);  // still releasing
}

TEST(EnvelopeFollower, ClearClosesTheGateAndForgetsTheLevels)
{
    FollowerPtr f = MakeGate(-36.0f, 1.0f, 500.0f, 100.0f);
    Gains(f.get(), std::vector<float>(100, 0.5f), std::vector<float>(100, 0.0f));
    ASSERT_GT(f->envelope, 0.5f);
    ClearEnvelopeFollower(f.get());
    float in = 0.0f, env = 0.0f;
    EXPECT_FALSE(GetEnvelopeLevels(f.get(), &in, &env));
    const std::vector<float> g = Gains(f.get(), std::vector<float>(10, 0.0f), std::vector<float>(10, 0.0f));
    for (float v : g)
        EXPECT_EQ(v, 0.0f);
}
