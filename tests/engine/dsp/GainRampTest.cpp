// The two-channel gain ramp: what the gain does to a constant input, frame by
// frame, for each way a change can arrive.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dsp/GainRamp.h"

namespace
{

// Runs n frames of a constant 1 (left) and -2 (right) input and returns the
// gains applied, checking that the right channel got the same ones.
std::vector<float> Gains(GainRamp* r, unsigned n)
{
    // With an input of 1 the left output is the gain itself. Scaling by -2 is exact in floating
    // point, so the right channel can be compared without a tolerance.
    std::vector<float> left(n, 1.0f), right(n, -2.0f);
    float* io[2] = { left.data(), right.data() };
    GainRamp::Process(r, io, io, n);  // in place, as the effects run it
    for (unsigned j = 0; j < n; ++j)
        EXPECT_EQ(right[j], -2.0f * left[j]) << "frame " << j;
    return left;
}

struct Case
{
    const char* name;
    unsigned rampLength;
    // Receives a new ramp whose length is already set and returns the gains of its Gains calls
    // joined in order, so a case can place changes between calls.
    std::function<std::vector<float>(GainRamp*)> run;  // changes and processing
    std::vector<float> expected;                       // gains, frame by frame
};

TEST(GainRamp, ChangesFrameByFrame)
{
    auto cat = [](std::vector<float> a, const std::vector<float>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // clang-format off
    const std::vector<Case> cases = {
        { "ramped 1 to 0 over 4 frames: 1, 0.75, 0.5, 0.25, then exactly 0", 4,
          [](GainRamp* r) {
              // The step is -0.25 and is applied after a frame is output, so the first frame still
              // has the old gain and the fifth is the first at the target.
              GainRamp::SetGain(r, 0.0f, true);
              return Gains(r, 7);
          },
          { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f } },
        { "a ramp spanning three calls is the same ramp", 4,
          [&](GainRamp* r) {
              GainRamp::SetGain(r, 0.0f, true);
              // The frames left and the gain reached are kept in the ramp object, so splitting the
              // frames into calls of 1, 2 and 3 changes nothing.
              std::vector<float> g = Gains(r, 1);
              g = cat(g, Gains(r, 2));
              return cat(g, Gains(r, 3));
          },
          { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f } },
        { "ramp off jumps at once", 4,
          [](GainRamp* r) {
              GainRamp::SetGain(r, 0.5f, false);
              return Gains(r, 3);
          },
          { 0.5f, 0.5f, 0.5f } },
        { "ramp length 0 jumps at once", 0,
          [](GainRamp* r) {
              GainRamp::SetGain(r, 0.5f, true);
              return Gains(r, 3);
          },
          { 0.5f, 0.5f, 0.5f } },
        { "a new ramp mid-ramp starts from the gain reached", 4,
          [&](GainRamp* r) {
              GainRamp::SetGain(r, 0.0f, true);
              std::vector<float> g = Gains(r, 2);
              // The gain has reached 0.5 and the new ramp takes its full 4 frames again, so the
              // step becomes (1 - 0.5) / 4 = 0.125.
              GainRamp::SetGain(r, 1.0f, true);
              return cat(g, Gains(r, 6));
          },
          { 1.0f, 0.75f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 1.0f } },
        { "ramp off mid-ramp stops the ramp at the new gain", 4,
          [&](GainRamp* r) {
              GainRamp::SetGain(r, 0.0f, true);
              std::vector<float> g = Gains(r, 2);
              // Two frames of the old ramp are left. They must be dropped, or the gain would move
              // on from 0.25.
              GainRamp::SetGain(r, 0.25f, false);
              return cat(g, Gains(r, 4));
          },
          { 1.0f, 0.75f, 0.25f, 0.25f, 0.25f, 0.25f } },
        { "a target equal to the gain reached mid-ramp stops the ramp there", 4,
          [&](GainRamp* r) {
              GainRamp::SetGain(r, 0.0f, true);
              std::vector<float> g = Gains(r, 2);  // gain now 0.5
              // Equal gains need no ramp, but the old one still has to be stopped, or it would
              // carry on down to 0.
              GainRamp::SetGain(r, 0.5f, true);
              return cat(g, Gains(r, 4));
          },
          { 1.0f, 0.75f, 0.5f, 0.5f, 0.5f, 0.5f } },
        { "a jump mid-ramp with ramp length 0 is not undone by the old ramp", 4,
          [&](GainRamp* r) {
              GainRamp::SetGain(r, 0.0f, true);
              std::vector<float> g = Gains(r, 1);
              r->rampLength = 0;
              // The gain stands at 0.75 with three frames of the old ramp left. The jump has to
              // clear that count as well as set the gain.
              GainRamp::SetGain(r, 0.8f, true);
              return cat(g, Gains(r, 5));
          },
          { 1.0f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f } },
        { "a target equal to the steady gain does nothing", 4,
          [](GainRamp* r) {
              GainRamp::SetGain(r, 1.0f, true);
              return Gains(r, 3);
          },
          { 1.0f, 1.0f, 1.0f } },
    };
    // clang-format on
    for (const Case& k : cases)
    {
        // Each case gets its own ramp, which starts at the default gain of 1.
        GainRamp* r = GainRamp::Create();
        ASSERT_NE(r, nullptr);
        r->rampLength = k.rampLength;
        const std::vector<float> got = k.run(r);
        // Exact comparison works because the ramp steps used here, 0.25 and 0.125, are exact in
        // binary and a jump sets the target value itself.
        EXPECT_EQ(got, k.expected) << k.name;
        EXPECT_EQ(r->remaining, 0u) << k.name << ": the ramp must have ended";
        GainRamp::Free(r);
    }
}

TEST(GainRamp, CreationDefaults)
{
    GainRamp* r = GainRamp::Create();
    EXPECT_EQ(r->numChannels, 2);
    EXPECT_EQ(r->gain, 1.0f);
    EXPECT_EQ(r->rampLength, 128u);
    EXPECT_EQ(r->remaining, 0u);
    GainRamp::Free(r);
    GainRamp::Free(nullptr);
}

TEST(GainRamp, LongRampEndsExactlyOnTarget)
{
    // 20 ms at 192 kHz: the summed single-precision steps drift, the end snaps.
    GainRamp* r = GainRamp::Create();
    // 0.02 s times 192000 frames per second is 3840 frames.
    r->rampLength = 3840;
    GainRamp::SetGain(r, 0.1f, true);
    std::vector<float> g = Gains(r, 5000);
    // Frame 0 still has gain 1, so frames 1 to 3839 hold the falling part. Equal neighbours are
    // accepted; only a rise fails.
    for (unsigned j = 1; j < 3840; ++j)
        ASSERT_LE(g[j], g[j - 1]) << "a falling ramp never rises, frame " << j;
    // From frame 3840 the gain must equal the target exactly, whatever rounding the summed steps
    // gathered.
    for (unsigned j = 3840; j < 5000; ++j)
        ASSERT_EQ(g[j], 0.1f) << j;
    GainRamp::Free(r);
}

TEST(GainRamp, ApplyUsesTheCurrentGainOnly)
{
    GainRamp* r = GainRamp::Create();
    r->rampLength = 4;
    GainRamp::SetGain(r, 0.0f, true);
    std::vector<float> a(9, 2.0f), b(9, 4.0f), oa(9), ob(9);
    float* in[2] = { a.data(), b.data() };
    float* out[2] = { oa.data(), ob.data() };
    // A ramp to 0 is waiting but no frame of it has run, so the current gain is still 1 and the
    // inputs 2 and 4 come out unchanged. Nine frames are more than the ramp's four, so a ramp that
    // did advance would show in the output.
    GainRamp::Apply(r, in, out, 9);
    for (int j = 0; j < 9; ++j)
    {
        EXPECT_EQ(oa[j], 2.0f);
        EXPECT_EQ(ob[j], 4.0f);
    }
    EXPECT_EQ(r->remaining, 4u) << "Apply does not advance the ramp";
    GainRamp::Free(r);
}

}  // namespace
