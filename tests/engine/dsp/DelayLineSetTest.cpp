// The two-channel delay line: requests, crossfades and jumps as a listener hears
// them, click-free crossfades, and the same output whatever the host block size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/DelayLineSet.h"
#include "dsp/DspUtil.h"

namespace
{

constexpr int kMaxDelay = 1000;  // frames
constexpr int kPreFrames = 800;  // frames run at kPreDelay first, so the buffer holds old audio
constexpr int kPreDelay = 700;
constexpr int kSettleFrames = 1500;  // the starting delay is jumped to at kPreFrames; the request comes here
constexpr int kTotalFrames = 4000;

// Distinct, smooth values per frame, different per channel, so that a wrong tap
// shows as a wrong value.
float Signal(int channel, int j)
{
    const float v = (float) std::sin(0.01 * j + 0.3) * 0.5f + (float) (j % 97) * 0.001f;
    return channel == 0 ? v : -0.5f * v;
}

struct Case
{
    const char* name;
    int from;       // delay before the request (set by a jump)
    int request;    // frames asked for
    unsigned ramp;  // ramp length
    bool rampFlag;
    // What a listener hears: a crossfade (old tap out, new tap in) or a jump,
    // and which delay ends up in use.
    bool crossfades;
    int settled;
};

const Case kCases[] = {
    { "240 to 480 ramped: old tap fades out, new tap fades in", 240, 480, 192, true, true, 480 },
    { "0 to 480 ramped: pass-through fades out, then the faded-in recording", 0, 480, 192, true, true, 480 },
    { "480 to 0 ramped: old tap fades out, the input fades in", 480, 0, 192, true, true, 0 },
    { "240 to 480 with ramp off jumps at once", 240, 480, 192, false, false, 480 },
    { "240 to 480 with ramp length 0 jumps at once", 240, 480, 0, true, false, 480 },
    { "a request above the maximum is applied as the maximum", 240, 5000, 192, true, true, kMaxDelay },
    { "a negative request is applied as the maximum", 240, -1, 192, true, true, kMaxDelay },
    { "a request equal to the current delay does nothing", 240, 240, 192, true, false, 240 },
    { "0 to 0 does nothing: the input passes unchanged", 0, 0, 192, true, false, 0 },
};

float Input(int c, int j) { return j >= 0 ? Signal(c, j) : 0.0f; }

// The output the case's listener should hear at frame j (j counted from the
// first frame ever processed; the request is made at kSettleFrames).
float Expected(const Case& k, int c, int j)
{
    const int t = j - kSettleFrames;
    if (t < 0)
        return Input(c, j - k.from);
    if (!k.crossfades)
        return Input(c, j - k.settled);
    const int len = (int) k.ramp;
    const int to = k.settled;
    if (k.from != 0)
    {
        if (t < len)
            return Input(c, j - k.from) * (1.0f - (float) t / (float) len);
        if (t < 2 * len)
            return Input(c, j - to) * ((float) (t - len) / (float) len);
        return Input(c, j - to);
    }
    // From delay 0: the pass-through fades out; the buffer is cleared at the
    // midpoint and records the input with the fade-in gain.
    if (t < len)
        return Input(c, j) * (1.0f - (float) t / (float) len);
    const int written = j - to;
    const int tw = written - kSettleFrames;
    if (tw < len)
        return 0.0f;
    if (tw < 2 * len)
        return Input(c, written) * ((float) (tw - len) / (float) len);
    return Input(c, written);
}

// Runs a case in host blocks of `block` frames, in place or not.
std::vector<float> RunCase(const Case& k, unsigned block, bool inPlace, std::vector<float>* right)
{
    DelayLineSet* set = DelayLineSet::Create(kMaxDelay);
    DelayLineSet::SetRampLength(set, k.ramp);
    DelayLineSet::SetDelay(set, kPreDelay, false);

    std::vector<float> inL(kTotalFrames), inR(kTotalFrames), outL(kTotalFrames), outR(kTotalFrames);
    for (int j = 0; j < kTotalFrames; ++j)
    {
        inL[j] = Signal(0, j);
        inR[j] = Signal(1, j);
    }
    if (inPlace)
    {
        outL = inL;
        outR = inR;
    }
    int pos = 0;
    bool started = false;
    bool requested = false;
    while (pos < kTotalFrames)
    {
        if (!started && pos >= kPreFrames)
        {
            DelayLineSet::SetDelay(set, k.from, false);
            started = true;
        }
        if (!requested && pos >= kSettleFrames)
        {
            DelayLineSet::SetDelay(set, k.request, k.rampFlag);
            requested = true;
        }
        int m = (int) block;
        // The jump and the request land exactly on their frames.
        if (!started && pos + m > kPreFrames)
            m = kPreFrames - pos;
        else if (!requested && pos + m > kSettleFrames)
            m = kSettleFrames - pos;
        m = std::min(m, kTotalFrames - pos);
        float* in[2] = { inPlace ? outL.data() + pos : inL.data() + pos,
                         inPlace ? outR.data() + pos : inR.data() + pos };
        float* out[2] = { outL.data() + pos, outR.data() + pos };
        DelayLineSet::Process(set, in, out, (unsigned) m);
        pos += m;
    }
    EXPECT_EQ(set->lines[0]->delay, k.settled) << k.name;
    EXPECT_EQ(set->lines[1]->delay, k.settled) << k.name;
    EXPECT_EQ(set->lines[0]->fadeRemaining, 0u) << k.name;
    DelayLineSet::Free(set);
    *right = outR;
    return outL;
}

TEST(DelayLineSet, RequestsCrossfadesAndJumps)
{
    for (const Case& k : kCases)
    {
        for (unsigned block : { 1u, 37u, 192u, 4096u })
        {
            for (bool inPlace : { false, true })
            {
                std::vector<float> right;
                const std::vector<float> left = RunCase(k, block, inPlace, &right);
                int bad = -1;
                for (int j = kPreFrames; j < kTotalFrames && bad < 0; ++j)
                {
                    // The fade gains are summed in single precision.
                    if (std::fabs(left[j] - Expected(k, 0, j)) > 2e-6f ||
                        std::fabs(right[j] - Expected(k, 1, j)) > 2e-6f)
                        bad = j;
                }
                EXPECT_LT(bad, 0) << k.name << ", block " << block << (inPlace ? ", in place" : "")
                                  << ": first wrong frame " << bad << " (" << bad - kSettleFrames
                                  << " after the request): got " << (bad >= 0 ? left[bad] : 0.0f) << ", expected "
                                  << (bad >= 0 ? Expected(k, 0, bad) : 0.0f);
            }
        }
    }
}

TEST(DelayLineSet, CrossfadesAreClickFree)
{
    // A loud sine whose tap positions make the old and new taps disagree: no
    // output step may exceed the input's own largest step plus its peak over the
    // ramp length.
    struct Row
    {
        const char* name;
        int from;
        int to;
        unsigned ramp;
    };
    const Row rows[] = {
        { "240 to 480, 192-frame halves", 240, 480, 192 },
        { "0 to 480, 192-frame halves", 0, 480, 192 },
        { "480 to 0, 192-frame halves", 480, 0, 192 },
        { "1 to 999, 16-frame halves", 1, 999, 16 },
        { "999 to 3, 960-frame halves (20 ms at 48 kHz)", 999, 3, 960 },
    };
    const int frames = 6000;
    const float peak = 0.9f;
    std::vector<float> x(frames);
    float maxStep = 0.0f;
    for (int j = 0; j < frames; ++j)
    {
        x[j] = peak * (float) std::sin(2.0 * kPi * 1234.5 * j / 48000.0);
        if (j > 0)
            maxStep = std::max(maxStep, std::fabs(x[j] - x[j - 1]));
    }
    for (const Row& r : rows)
    {
        DelayLineSet* set = DelayLineSet::Create(kMaxDelay);
        DelayLineSet::SetRampLength(set, r.ramp);
        DelayLineSet::SetDelay(set, r.from, false);
        std::vector<float> y(frames);
        const int start = 2000;
        for (int j = 0; j < frames; j += 50)
        {
            if (j == start)
                DelayLineSet::SetDelay(set, r.to, true);
            float* in[2] = { x.data() + j, x.data() + j };
            std::vector<float> scratch(50);
            float* out[2] = { y.data() + j, scratch.data() };
            DelayLineSet::Process(set, in, out, 50);
        }
        const float bound = maxStep + peak / (float) r.ramp + 1e-6f;
        float worst = 0.0f;
        for (int j = start; j <= start + 2 * (int) r.ramp; ++j)
            worst = std::max(worst, std::fabs(y[j] - y[j - 1]));
        EXPECT_LE(worst, bound) << r.name;
        DelayLineSet::Free(set);
    }
}

TEST(DelayLineSet, RequestDuringCrossfadeWaitsAndTheNewestWins)
{
    // 240 -> 480 over 2 x 192 frames; 600 and then 720 are asked for during it.
    // Only 720 is taken, once the first crossfade has ended.
    const unsigned len = 192;
    const int frames = 3072;  // whole 64-frame blocks
    DelayLineSet* set = DelayLineSet::Create(kMaxDelay);
    DelayLineSet::SetRampLength(set, len);
    DelayLineSet::SetDelay(set, 240, false);
    std::vector<float> x(frames), y(frames), scratch(64);
    for (int j = 0; j < frames; ++j)
        x[j] = Signal(0, j);
    const int start = 1024;
    for (int j = 0; j < frames; j += 64)
    {
        if (j == start)
            DelayLineSet::SetDelay(set, 480, true);
        if (j == start + 64)
            DelayLineSet::SetDelay(set, 600, true);
        if (j == start + 256)
            DelayLineSet::SetDelay(set, 720, true);
        float* in[2] = { x.data() + j, x.data() + j };
        float* out[2] = { y.data() + j, scratch.data() };
        DelayLineSet::Process(set, in, out, 64);
        if (j + 64 == start + 128)
        {
            EXPECT_EQ(set->lines[0]->delay, 240) << "still fading out the old tap";
        }
        if (j + 64 == start + 320)
        {
            EXPECT_EQ(set->lines[0]->delay, 480) << "the waiting request must not cut into the running crossfade";
        }
    }
    // The second crossfade starts at the first call after the first one ended
    // (1024 + 384, a block boundary here): 480 fades out, 720 fades in.
    const int second = start + 2 * (int) len;
    auto in = [&](int j) { return j >= 0 ? x[j] : 0.0f; };
    for (int j = second; j < frames; ++j)
    {
        const int t = j - second;
        float e;
        if (t < (int) len)
            e = in(j - 480) * (1.0f - (float) t / len);
        else if (t < 2 * (int) len)
            e = in(j - 720) * ((float) (t - len) / len);
        else
            e = in(j - 720);
        ASSERT_NEAR(y[j], e, 2e-6f) << "frame " << t << " of the second crossfade";
    }
    EXPECT_EQ(set->lines[0]->delay, 720);
    DelayLineSet::Free(set);
}

TEST(DelayLineSet, ClearDuringCrossfadeKeepsItRunningOnSilence)
{
    const unsigned len = 192;
    const int frames = 2000;
    DelayLineSet* set = DelayLineSet::Create(kMaxDelay);
    DelayLineSet::SetRampLength(set, len);
    DelayLineSet::SetDelay(set, 240, false);
    std::vector<float> x(frames), y(frames), scratch(frames);
    for (int j = 0; j < frames; ++j)
        x[j] = Signal(0, j) + 1.0f;  // never zero, so silence is the buffer's doing
    auto run = [&](int from, int n) {
        float* in[2] = { x.data() + from, x.data() + from };
        float* out[2] = { y.data() + from, scratch.data() + from };
        DelayLineSet::Process(set, in, out, (unsigned) n);
    };
    run(0, 500);
    DelayLineSet::SetDelay(set, 480, true);
    run(500, 100);  // 100 frames into the fade-out
    DelayLineSet::Clear(set);
    EXPECT_EQ(set->lines[0]->fadeRemaining, 2 * len - 100) << "Clear must leave the crossfade running";
    EXPECT_EQ(set->lines[1]->fadeRemaining, 2 * len - 100);
    run(600, frames - 600);
    // Whatever was recorded before the clear is gone: the line is silent until
    // the first frame written after it comes out 480 frames later.
    for (int j = 600; j < 600 + 480; ++j)
        ASSERT_EQ(y[j], 0.0f) << "frame " << j;
    for (int j = 600 + 480; j < frames; ++j)
        ASSERT_EQ(y[j], x[j - 480]) << "frame " << j;
    EXPECT_EQ(set->lines[0]->delay, 480);
    DelayLineSet::Free(set);
}

TEST(DelayLineSet, CreationSizesTheBuffer)
{
    struct Row
    {
        int maxFrames;
        int maxDelay;
        int size;
    };
    // 24000 frames: 0.5 s at 48 kHz, the top-level effect's pre-delays.
    const Row rows[] = { { 0, 1, 2 },       { -5, 1, 2 },      { 1, 1, 2 },
                         { 255, 255, 256 }, { 256, 256, 512 }, { 24000, 24000, 32768 } };
    for (const Row& r : rows)
    {
        DelayLineSet* set = DelayLineSet::Create(r.maxFrames);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->numChannels, 2);
        for (int c = 0; c < 2; ++c)
        {
            const DelayLine* d = set->lines[c];
            EXPECT_EQ(d->maxDelay, r.maxDelay) << r.maxFrames;
            EXPECT_EQ(d->size, r.size) << r.maxFrames;
            EXPECT_EQ(d->mask, r.size - 1);
            EXPECT_EQ(d->delay, 0);
            EXPECT_EQ(d->rampLength, 256u);
            for (int i = 0; i < d->size; ++i)
                ASSERT_EQ(d->buffer[i], 0.0f);
        }
        DelayLineSet::Free(set);
    }
    DelayLineSet::Free(nullptr);
}

TEST(DelayLineSet, MaximumDelayIsExact)
{
    // The longest delay reads the oldest slot without the writer overtaking it.
    const int maxFrames = 255;  // buffer of 256: one slot of room
    DelayLineSet* set = DelayLineSet::Create(maxFrames);
    DelayLineSet::SetDelay(set, maxFrames, false);
    const int frames = 1000;
    std::vector<float> x(frames), y(frames), r(frames);
    for (int j = 0; j < frames; ++j)
        x[j] = (float) (j + 1);
    float* in[2] = { x.data(), x.data() };
    float* out[2] = { y.data(), r.data() };
    DelayLineSet::Process(set, in, out, frames);
    for (int j = 0; j < frames; ++j)
        ASSERT_EQ(y[j], j >= maxFrames ? x[j - maxFrames] : 0.0f) << j;
    DelayLineSet::Free(set);
}

}  // namespace
