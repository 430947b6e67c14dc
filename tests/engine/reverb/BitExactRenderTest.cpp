// Exact output of the whole reverb, pinned as checksums of the rendered bytes.
// Rewrites of the inner loops for speed (tap sums, filter sections, ramps, delay
// lines) must keep every sample bit for bit; a checksum that moves means some
// float operation changed its order or precision.
//
// The late reverb is mixed in at "Late Mix" 0 throughout: its gain is then about
// 6e-17, far below half an ulp of the early and dry parts over dense noise, so
// these renders pin the early path, the input damping, the delays, the gate, the
// mixes and the meter's silence floor without depending on the late cores' exact
// arithmetic. Each row is rendered with both late algorithms to show that.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Checksum.h"
#include "CodeForms.h"
#include "ReverbRig.h"
#include "dsp/DelayLineSet.h"
#include "reverb/EarlyReflections.h"
#include "reverb/ReflectionPatternTable.h"
#include "reverb/ZtCDC.h"

using rig::Reverb;
using rig::Setting;
using rig::Signal;

namespace
{
struct Change
{
    double atSeconds;  // taken over at the start of the block that begins there
    Setting setting;
};

struct Row
{
    const char* what;
    float rate;
    std::vector<Setting> start;    // after the "Default" values, before the first block
    std::vector<Change> changes;   // during play, in time order
    std::vector<unsigned> blocks;  // host block sizes, cycled
    uint64_t hash;                 // FNV-1a over left then right output bytes
};

constexpr double kSeconds = 0.4;

// Dense noise (so the late part never surfaces) with full-scale clicks on top.
Signal TestInput(float rate)
{
    const size_t frames = (size_t) (kSeconds * rate);
    Signal s = rig::Noise(frames, 17, 0.4f);
    for (size_t at = frames / 7; at < frames; at += frames / 5)
    {
        s.ch[0][at] += 0.6f;
        s.ch[1][at + 3] -= 0.6f;
    }
    return s;
}

// The start value these pins were taken from: one digit short of kFnv1aStart.
// Kept, since changing it would re-pin every row.
constexpr uint64_t kPinnedStart = 1469598103934665603ull;

uint64_t Checksum(const Signal& s)
{
    uint64_t h = kPinnedStart;
    for (const auto& c : s.ch)
        h = Fnv1a(h, c.data(), c.size());
    return h;
}

// Renders buf in place, taking each change over at the block that begins at its time.
void PlayWithChanges(Reverb& r, Signal& buf, float rate, const std::vector<Change>& changes,
                     const std::vector<unsigned>& blocks)
{
    size_t pos = 0;
    for (const Change& c : changes)
    {
        const size_t at = (size_t) (c.atSeconds * rate);
        r.Process(buf, pos, at - pos, blocks);
        r.Set(c.setting.index, c.setting.value);
        pos = at;
    }
    r.Process(buf, pos, buf.Frames() - pos, blocks);
}

uint64_t Render(const Row& row, float lateAlg)
{
    Reverb r(row.rate);
    r.Set(kCdLateAlg, lateAlg);
    r.Set(kCdLateMix, 0.0f);
    r.Set(row.start);
    Signal buf = TestInput(row.rate);
    PlayWithChanges(r, buf, row.rate, row.changes, row.blocks);
    return Checksum(buf);
}

const std::vector<unsigned> kHostBlocks = { 512 };
const std::vector<unsigned> kMixedBlocks = { 1, 7, 512, 4096, 100, 3, 64 };

// Damping that filters audibly, so both shelves do real work.
// clang-format off
const std::vector<Setting> kShaped = {
    { kCdEDampLoFreq, 300 }, { kCdEDampLoGain, -6 }, { kCdEDampMidGain, -3 },
    { kCdEDampHiFreq, 5000 }, { kCdEDampHiGain, -15 },
};
// clang-format on

std::vector<Setting> With(std::vector<Setting> a, const std::vector<Setting>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    const uint64_t steady[] = { 0x86eece9e9d4495bcull, 0x428ca87ccbdd069eull, 0x490d4923b3ce09a3ull,
                                0xba8228ea6faaac2bull };
    const uint64_t fades[] = { 0x4a9574e81af4b782ull, 0xeab136cec781d55eull, 0x06918d2dab7969adull,
                               0x894c7b8c77245d61ull };
    for (int i = 0; i < 4; ++i)
    {
        rows.push_back({ "Nightclub, shaped damping, steady",
                         rates[i],
                         With({ { kCdReflType, 4 }, { kCdWetMix, 0.8f } }, kShaped),
                         {},
                         kHostBlocks,
                         steady[i] });
        // Pattern and size changes run the two-stage tap fade; damping steps run a
        // coefficient ramp (small) and a crossfade (big); delay steps ramp.
        rows.push_back({ "pattern, size, damping and delay changes in mixed blocks",
                         rates[i],
                         With({ { kCdReflType, 4 }, { kCdWetDelay, 12 }, { kCdDryDelay, 3 } }, kShaped),
                         {
                             { 0.05, { kCdReflType, 7 } },
                             { 0.09, { kCdReflSize, 1.37f } },
                             { 0.13, { kCdEDampHiGain, -13 } },
                             { 0.17, { kCdEDampLoFreq, 40 } },
                             { 0.21, { kCdWetDelay, 200 } },
                             { 0.25, { kCdReflType, 12 } },
                             { 0.25, { kCdReflSize, 0.6f } },
                             { 0.30, { kCdOutputGain, 4.5f } },
                             { 0.33, { kCdWetMix, 0.3f } },
                         },
                         kMixedBlocks,
                         fades[i] });
    }
    // Every pattern in turn at one rate, with full diffusion.
    std::vector<Change> walk;
    for (int p = 0; p < 13; ++p)
        walk.push_back({ 0.02 + 0.028 * p, { kCdReflType, (float) p } });
    rows.push_back({ "every pattern in turn, full diffusion",
                     48000.0f,
                     { { kCdDiffusion, 1 }, { kCdReflSize, 1.5f }, { kCdWetMix, 1 } },
                     walk,
                     kHostBlocks,
                     0x9c155adc4e55f812ull });
    // The lowest rate: the shortest diffuser stages and reflection delays.
    rows.push_back({ "Nightclub at the lowest rate",
                     8000.0f,
                     With({ { kCdReflType, 4 }, { kCdDiffusion, 0.8f } }, kShaped),
                     {},
                     kMixedBlocks,
                     0x24e532c560070935ull });
    // The gate and the two switches: envelope on and off, effect off and on.
    rows.push_back({ "gate, envelope and enable switches",
                     96000.0f,
                     { { kCdReflType, 4 },
                       { kCdEnvEnable, 1 },
                       { kCdEnvThresh, -12 },
                       { kCdEnvAttack, 5 },
                       { kCdEnvHold, 20 },
                       { kCdEnvRelease, 30 } },
                     {
                         { 0.1, { kCdEnvThresh, -40 } },
                         { 0.15, { kCdEnvEnable, 0 } },
                         { 0.2, { kCdEnable, 0 } },
                         { 0.25, { kCdEnable, 1 } },
                         { 0.3, { kCdEnvEnable, 1 } },
                     },
                     { 256, 33 },
                     0xeebcd5998ac122e1ull });
    return rows;
}
}  // namespace

namespace
{
// The whole chain with the late reverb audible ("Late Mix" as set, 0.5 by
// default): pins the late cores inside the chain, the late mix ramps, the core
// switch and the resize as the wrapper drives them, and the tail after the input
// stops. Half a second of noise, then silence with a click at 0.7 s and 0.9 s.
struct LateRow
{
    const char* what;
    float rate;
    std::vector<Setting> start;
    std::vector<Change> changes;
    std::vector<unsigned> blocks;
    uint64_t hash;
};

constexpr double kLateSeconds = 1.0;

Signal LateInput(float rate)
{
    const size_t frames = (size_t) (kLateSeconds * rate);
    Signal s = rig::Noise(frames, 23, 0.4f);
    for (size_t i = (size_t) (0.5 * rate); i < frames; ++i)
    {
        s.ch[0][i] = 0.0f;
        s.ch[1][i] = 0.0f;
    }
    s.ch[0][(size_t) (0.7 * rate)] = 0.9f;
    s.ch[1][(size_t) (0.9 * rate)] = -0.7f;
    return s;
}

uint64_t RenderLate(const LateRow& row)
{
    Reverb r(row.rate);
    r.Set(row.start);
    Signal buf = LateInput(row.rate);
    PlayWithChanges(r, buf, row.rate, row.changes, row.blocks);
    return Checksum(buf);
}

std::vector<LateRow> LateRows()
{
    std::vector<LateRow> rows;
    const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    // clang-format off
    const uint64_t sums[4][5] = {
        { 0x580a1015e3b42024ull, 0xd575a35e7030ad97ull, 0xd3da263964356d83ull, 0xeb856bef457cec51ull, 0x3a70699a6421de1cull },
        { 0xa45f618bb6910b59ull, 0x4b51d089aa58146aull, 0xd9a23d7e325b9510ull, 0x34fb7e80d9d6a665ull, 0x9fe268c4f9d28b9full },
        { 0xa8a38b8df775ecd9ull, 0x321d2f952250b450ull, 0xe54392893cf2b243ull, 0xf213759251b06392ull, 0xa3dc13e0c5564e5dull },
        { 0xd6f51066213b36cbull, 0xf78d6d4ef9cd5cd5ull, 0x410214d9370e25c8ull, 0x4072ebeb9174966full, 0x5a4dfae90321499cull },
    };
    // clang-format on
    for (int i = 0; i < 4; ++i)
    {
        rows.push_back({ "Default", rates[i], {}, {}, kHostBlocks, sums[i][0] });
        rows.push_back({ "Nightclub into the hall", rates[i], { { kCdReflType, 4 } }, {}, kHostBlocks, sums[i][1] });
        rows.push_back({ "Cathedral into the plate, shaped damping, mixed blocks",
                         rates[i],
                         With({ { kCdReflType, 3 }, { kCdLateAlg, 1 }, { kCdLateDecay, 6 } }, kShaped),
                         {},
                         kMixedBlocks,
                         sums[i][2] });
        // Mix and gain ramps in flight, then the core switch, a resize of the new
        // core and a decay and damping change in its tail.
        rows.push_back({ "ramps, algorithm and size switches",
                         rates[i],
                         { { kCdReflType, 1 }, { kCdWetDelay, 7 }, { kCdDryDelay, 2 } },
                         {
                             { 0.08, { kCdLateMix, 0.8f } },
                             { 0.08, { kCdWetMix, 0.65f } },
                             { 0.12, { kCdOutputGain, -3.0f } },
                             { 0.2, { kCdLateAlg, 1 } },
                             { 0.3, { kCdLateSize, 1.3f } },
                             { 0.45, { kCdLateAlg, 0 } },
                             { 0.55, { kCdLateSize, 0.7f } },
                             { 0.6, { kCdLateDecay, 9 } },
                             { 0.65, { kCdLDampHiScale, 0.5f } },
                             { 0.8, { kCdDiffusion, 0.9f } },
                         },
                         kMixedBlocks,
                         sums[i][3] });
        rows.push_back({ "gate on the hall, Room1, switched in the tail",
                         rates[i],
                         { { kCdReflType, 5 },
                           { kCdEnvEnable, 1 },
                           { kCdEnvThresh, -20 },
                           { kCdEnvAttack, 3 },
                           { kCdEnvHold, 40 },
                           { kCdEnvRelease, 60 } },
                         { { 0.75, { kCdEnvEnable, 0 } } },
                         { 256, 33 },
                         sums[i][4] });
    }
    return rows;
}

}  // namespace

TEST(BitExactRender, ChainWithTheLateReverbAudibleIsUnchanged)
{
    rig::ForEachCodeForm([](const std::string& form) {
        for (const LateRow& row : LateRows())
        {
            SCOPED_TRACE(std::string(row.what) + " at " + std::to_string((int) row.rate) + " Hz, " + form);
            const uint64_t sum = RenderLate(row);
            char text[32];
            std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", sum);
            EXPECT_EQ(sum, row.hash) << "rendered " << text;
        }
    });
}

TEST(BitExactRender, OutputChecksumsAreUnchanged)
{
    rig::ForEachCodeForm([](const std::string& form) {
        for (const Row& row : Rows())
        {
            SCOPED_TRACE(std::string(row.what) + " at " + std::to_string((int) row.rate) + " Hz, " + form);
            const uint64_t hall = Render(row, 0.0f);
            const uint64_t plate = Render(row, 1.0f);
            // The late part must not reach these renders, or they would pin it too.
            EXPECT_EQ(hall, plate);
            char text[32];
            std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", hall);
            EXPECT_EQ(hall, row.hash) << "rendered " << text;
        }
    });
}

// The early reflections on their own against the plain definition of a tapped
// line: per output frame one running sum from 0 over the taps in their order,
// each tap the input delay samples ago (0 before the start). Host-like and odd
// block sizes, in place, several trips around the line, a line whose longest
// delay is a power of two, and taps beyond the line's reach (silenced).
TEST(BitExactRender, TapSumsAreTheDirectSumInTapOrder)
{
    struct Case
    {
        const char* what;
        float rate;
        float maxSeconds;
        int pattern;
        float size;
    };
    const Case cases[] = {
        { "Nightclub at 48 kHz", 48000.0f, 0.5f, 4, 1.0f },
        { "line length exactly a power of two", 65536.0f, 0.5f, 4, 1.3f },
        // "Echo" sized so that its one tap sits at 8191 samples of an 8192-sample line.
        { "a tap at the longest delay of a power-of-two line", 48000.0f, 8192.0f / 48000.0f, 11, 1.13757098f },
        { "a short line: most taps past its reach, silenced", 44100.0f, 0.05f, 3, 1.5f },
        { "smallest size at 192 kHz", 192000.0f, 0.5f, 7, 0.5f },
    };
    rig::ForEachCodeForm([&](const std::string& form) {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + form);
            EarlyReflections* er = CreateEarlyReflections(c.rate, c.maxSeconds);
            ASSERT_NE(er, nullptr);
            SetReflectionPattern(er, ReflectionPatternTable[c.pattern].pattern);
            SetReflectionSizeNow(er, c.size);
            if (c.pattern == 11)
            {
                ASSERT_EQ(er->tapDelays[0][0], er->maxDelay - 1);
            }

            const size_t frames = (size_t) (2.5 * er->bufferLength);
            const Signal in = rig::Noise(frames, 5, 0.8f);
            Signal buf = in;
            const unsigned blocks[] = { 1, 2, 3, 4, 5, 31, 32, 33, 64, 100, 512, 1023, 7 };
            size_t pos = 0;
            for (size_t k = 0; pos < frames; ++k)
            {
                unsigned n = blocks[k % (sizeof blocks / sizeof blocks[0])];
                if (n > frames - pos)
                    n = (unsigned) (frames - pos);
                float* ptrs[2] = { buf.ch[0].data() + pos, buf.ch[1].data() + pos };
                ProcessEarlyReflections(er, ptrs, ptrs, (int) n);
                pos += n;
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                const int32_t taps = er->tapCounts[ch];
                long firstBad = -1;
                for (size_t i = 0; i < frames && firstBad < 0; ++i)
                {
                    float sum = 0.0f;
                    for (int32_t j = 0; j < taps; ++j)
                    {
                        const size_t d = (size_t) er->tapDelays[ch][j];
                        const float x = i >= d ? in.ch[ch][i - d] : 0.0f;
                        sum += x * er->tapGains[ch][j];
                    }
                    if (std::memcmp(&sum, &buf.ch[ch][i], sizeof sum) != 0)
                        firstBad = (long) i;
                }
                EXPECT_EQ(firstBad, -1) << "channel " << ch;
            }
            FreeEarlyReflections(er);
        }
    });
}

// A steady delay line is the input lag frames late, bit for bit, whatever the
// block sizes: blocks longer than the ring, in place, at the longest delay, and
// after a jump to another delay (the ring keeps recording, so the new tap reads
// real input at once).
TEST(BitExactRender, DelayLineIsTheInputDelayedExactly)
{
    struct Case
    {
        const char* what;
        int32_t first;   // frames
        int32_t second;  // frames, jumped to halfway
    };
    const Case cases[] = {
        { "one frame, then the longest delay", 1, 100 },
        { "the longest delay, then half the ring", 100, 64 },
        { "just under the ring's length either way", 99, 2 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DelayLineSet* set = DelayLineSet::Create(100);  // a ring of 128 frames
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->lines[0]->size, 128);
        DelayLineSet::SetDelay(set, c.first, false);
        const size_t frames = 6000;
        const size_t half = 3000;
        const Signal in = rig::Noise(frames, 9, 0.9f);
        Signal buf = in;
        const unsigned blocks[] = { 1, 3, 127, 128, 129, 500, 29, 1000 };
        size_t pos = 0;
        for (size_t k = 0; pos < frames; ++k)
        {
            unsigned n = blocks[k % (sizeof blocks / sizeof blocks[0])];
            if (pos < half && pos + n > half)
                n = (unsigned) (half - pos);
            if (n > frames - pos)
                n = (unsigned) (frames - pos);
            if (pos == half)
                DelayLineSet::SetDelay(set, c.second, false);
            float* ptrs[2] = { buf.ch[0].data() + pos, buf.ch[1].data() + pos };
            DelayLineSet::Process(set, ptrs, ptrs, n);
            pos += n;
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            long firstBad = -1;
            for (size_t i = 0; i < frames && firstBad < 0; ++i)
            {
                const size_t d = (size_t) (i < half ? c.first : c.second);
                const float want = i >= d ? in.ch[ch][i - d] : 0.0f;
                if (std::memcmp(&want, &buf.ch[ch][i], sizeof want) != 0)
                    firstBad = (long) i;
            }
            EXPECT_EQ(firstBad, -1) << "channel " << ch;
        }
        DelayLineSet::Free(set);
    }
}
