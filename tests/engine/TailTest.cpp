// The tail the processor reports: it covers the time the output really takes
// to fall 90 dB after the input stops, and is not much longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CdTail.h"
#include "ReverbRig.h"

using rig::Reverb;
using rig::Setting;
using rig::Signal;

namespace
{
// Noise until the reverb is at its steady level, then silence: the time from
// the stop to the end of the last 20 ms window whose mean power is within 90 dB
// of the power over the last 0.2 s before the stop.
double MeasuredSecondsTo90Db(const std::vector<Setting>& settings, float rate, double noiseSeconds,
                             double listenSeconds)
{
    // Setting up before any audio runs means the noise, the level and the decay all come from one
    // unbroken run of the same reverb.
    Reverb r(rate);
    r.Set(settings);
    const size_t chunk = 24000;
    const size_t noiseFrames = (size_t) (noiseSeconds * rate);
    const size_t levelFrames = (size_t) (0.2 * rate);
    double stopPower = 0.0;
    for (size_t done = 0; done < noiseFrames; done += chunk)
    {
        const size_t n = std::min(chunk, noiseFrames - done);
        Signal b = rig::Noise(n, 11 + (uint32_t) (done / chunk), 0.5f);
        r.Process(b, { 512 });
        // Only the last 0.2 s counts towards the level. At 48 kHz with 2 s of noise that is frame
        // 86400 of 96000 onwards. Adding levelFrames on the left avoids an unsigned subtraction
        // that would wrap if the noise were shorter than 0.2 s.
        for (size_t i = 0; i < n; ++i)
            if (done + i + levelFrames >= noiseFrames)
                stopPower += b.ch[0][i] * b.ch[0][i] + b.ch[1][i] * b.ch[1][i];
    }
    // Left and right are summed rather than averaged, here and in the windows below, so the factor
    // cancels in the comparison.
    stopPower /= (double) levelFrames;
    const size_t window = (size_t) (0.02 * rate);
    const size_t listenFrames = (size_t) (listenSeconds * rate);
    double last = 0.0;
    for (size_t done = 0; done < listenFrames; done += chunk)
    {
        Signal b(2, chunk);
        r.Process(b, { 512 });
        for (size_t i = 0; i + window <= chunk; i += window)
        {
            double power = 0.0;
            for (size_t k = i; k < i + window; ++k)
                power += b.ch[0][k] * b.ch[0][k] + b.ch[1][k] * b.ch[1][k];
            // A power ratio of 1e-9 is -90 dB. The loop never stops at the first quiet window, so
            // a late echo after a gap still moves the result.
            if (power / (double) window > stopPower * 1e-9)
                last = (double) (done + i + window) / rate;
        }
    }
    // Stays 0 when no window is above the threshold.
    return last;
}

// Reads every parameter back from the wrapper, so those a row doesn't set take part with the value
// the wrapper holds. No audio is run and no sample rate is passed on.
float ReportedTail(const std::vector<Setting>& settings)
{
    Reverb r(48000.0f);
    r.Set(settings);
    float values[kCdNumParams];
    for (int i = 0; i < kCdNumParams; ++i)
        values[i] = r.wrapper.GetParam(i)->value;
    return ComputeTailSeconds(values);
}
}  // namespace

TEST(CdTail, CoversTheMeasuredTimeTo90DbAndNotMuchMore)
{
    struct Row
    {
        const char* what;
        std::vector<Setting> settings;
        float rate;
    };
    const Row rows[] = {
        { "short room", { { kCdReflType, 1 }, { kCdReflSize, 0.5f }, { kCdLateDecay, 0.5f }, { kCdLateSize, 0.5f } },
          48000 },
        { "default", {}, 48000 },
        { "default at 192 kHz", {}, 192000 },
        { "60 s hall", { { kCdLateDecay, 60 } }, 48000 },
        { "bright long hall, full diffusion", { { kCdLateDecay, 8 }, { kCdLDampHiScale, 2 }, { kCdDiffusion, 1 } },
          48000 },
        { "plate", { { kCdLateAlg, 1 }, { kCdLateDecay, 4 }, { kCdLateSize, 0.8f } }, 48000 },
        { "plate asked for 60 s at size 0.5", { { kCdLateAlg, 1 }, { kCdLateDecay, 60 }, { kCdLateSize, 0.5f } },
          48000 },
        { "gate on", { { kCdEnvEnable, 1 }, { kCdLateDecay, 6 } }, 48000 },
        { "early part only", { { kCdLateMix, 0 }, { kCdReflType, 12 }, { kCdReflSize, 1.5f } }, 48000 },
        { "dry delay beyond the wet tail", { { kCdLateMix, 0 }, { kCdDryDelay, 500 }, { kCdReflType, 1 } }, 48000 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const float reported = ReportedTail(row.settings);
        // A tail of 4 s gets 4 s of noise and 5.8 s of listening; one of 60 s gets 30 s and 73 s.
        // Listening must outlast the reported time, or a tail that is reported too short could not
        // be caught.
        const double measured = MeasuredSecondsTo90Db(row.settings, row.rate, std::min(30.0, 2.0 + 0.5 * reported),
                                                      1.2 * reported + 1.0);
        EXPECT_GE(reported, measured) << "reported " << reported << " s, measured " << measured << " s";
        // This also fails a positive report when nothing was measured, since twice 0 is 0.
        EXPECT_LE(reported, 2.0 * measured) << "reported " << reported << " s, measured " << measured << " s";
    }
}

TEST(CdTail, EffectOffHasNoTail)
{
    // The 60 s decay is there to be ignored: with kCdEnable at 0 the result must be exactly zero.
    EXPECT_EQ(ReportedTail({ { kCdEnable, 0 }, { kCdLateDecay, 60 } }), 0.0f);
}
