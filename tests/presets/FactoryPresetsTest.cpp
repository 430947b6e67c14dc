/*
 * Checks the factory preset table against a fixed list of names, four rows of exact numbers, the
 * ranges of the effect's own parameters and the character that a preset's name promises. The tests
 * go by table index, so inserting or moving a preset means changing kNames, the indices in
 * kPrinted and the start of the " v4" block together. NamesInOrder ties the table to kNames; the
 * later tests take names from kNames and values from the table, so their results mean little while
 * that test fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FactoryPresets.h"
#include "reverb/ZtCDC.h"

namespace
{
// clang-format off
const char* const kNames[kNumFactoryPresets] = {
    "Default", "Warm Booth", "Bright Slapback", "Vocal Doubler", "Room", "Lead Vocal Room", "Small Bright Room",
    "Brassy Bright Room", "Huge Padded Room", "Chamber", "Bright Guitar Chamber", "Big Drum Chamber", "Vocal Stage",
    "Choir Loft", "Space for Metal Guitar", "Small Dark Church", "Concert Hall", "Small Hall", "Bloom Hall",
    "Opera Hall", "Drum plate", "Tame Plate", "Vocal Plate", "80's Big Hair Snare", "Tight Gated Toms",
    "Shotgun Snare", "Gated plate", "Reverse Plate", "In the Cave", "Ghostly Ending", "Gigantic",
    "Trailing into the Mist", "Pad Generation", "Echo-verb", "Trippy Echoes", "Vox Splatter-Delay",
    "Filtered SlapDelay", "Tiny Room, Bright v4", "Tiny Room, Muffled v4", "Studio v4", "Studio, bright v4",
    "Studio, warm v4", "Nightclub v4", "Nightclub, bright v4", "Nightclub, warm v4", "Concert hall v4",
    "Concert hall, bright v4", "Concert hall, warm v4", "Cathedral v4", "Cathedral, bright v4",
    "Outdoor ambience v4", "Small resonant space v4", "PA System v4", "Scatter Verb v4", "Thud Verb v4",
    "Menace Verb v4", "Large Concert v4", "Live Hall v4", "Grand Hall v4", "Gymnasium v4", "Small room v4",
    "Bathroom v4", "Oil Drum v4", "Delay Verb v4", "Dark Room v4", "Church v4", "Medium Room v4", "Richochet v4",
    "Slapback Echo v4",
};
// clang-format on

struct PrintedRow
{
    // Position in the factory table and in kNames, not in kPrinted.
    int index;
    // In the order of the parameter records, the same order as the table's values.
    float values[27];
};

// The four presets whose values are fixed by the product's documentation.
// clang-format off
const PrintedRow kPrinted[] = {
    {0, {1, 0, 1, 200, 0, 0, 2000, 0, 0, 2.5f, 1, 200, 1, 1, 2000, 1, 0, -36, 1, 250, 50, 0, 0, 0.5f, 0.5f, 0, 0.5f}},
    {21, {1, 9, 1, 200, -3.6f, -7.2f, 8724.11f, -3.04762f, 1, 1.07748f, 0.85f, 156.917f, 0.972655f, 1.05702f,
          10699.9f, 1.55833f, 0, -36, 1, 250, 50, 0, 0, 0.36f, 0.24f, 0, 0.7f}},
    {24, {1, 8, 0.78f, 118.921f, -10.32f, -2.88f, 5280.55f, -7.68f, 1, 2.15341f, 0.86f, 628.563f, 0.6783f, 1.51572f,
          5249.34f, 0.801072f, 1, -33.6248f, 1, 37.3837f, 6.42232f, 0, 10, 0.5f, 0.41f, 0, 0.25f}},
    {39, {1, 0, 1, 200, 0, 0, 2782.2f, -24, 0, 1, 1, 200, 0.7f, 1, 3101.3f, 0.25f, 0, -36, 1, 250, 50, 0, 0, 1, 1,
          0, 1}},
};
// clang-format on

bool EndsWithV4(const std::string& name) { return name.size() > 3 && name.compare(name.size() - 3, 3, " v4") == 0; }

// Only the name is lowered, so word must be passed in lower case. It matches anywhere in the name,
// as "slap" does in "Filtered SlapDelay".
bool Contains(const std::string& name, const char* word)
{
    std::string lower;
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char c : name)
        lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

// The index is not checked; callers keep it below kNumFactoryPresets.
const float* Values(int i) { return Cd6FactoryPresets[i].values; }

TEST(FactoryPresets, NamesInOrder)
{
    // Compares addresses: the descriptor must point at this very table, not at a copy.
    ASSERT_EQ(Cd6PlugDescriptor.factoryPresets, Cd6FactoryPresets);
    ASSERT_EQ(Cd6PlugDescriptor.numFactoryPresets, kNumFactoryPresets);
    for (int i = 0; i < kNumFactoryPresets; ++i)
        EXPECT_STREQ(Cd6FactoryPresets[i].name, kNames[i]) << "index " << i;
}

// Exact comparison on purpose: a table entry must be the same float as the literal here, so a
// value rounded differently fails.
TEST(FactoryPresets, PrintedRowsExactly)
{
    for (const PrintedRow& row : kPrinted)
        for (int k = 0; k < 27; ++k)
            EXPECT_EQ(Values(row.index)[k], row.values[k]) << kNames[row.index] << " value " << k;
}

// Every value must be one the parameter records accept unchanged, or applying a
// factory preset would move the knobs somewhere else than the preset says.
TEST(FactoryPresets, InsideTheParameterRangesAndOnTheirSteps)
{
    // The limits come from a real effect's parameter records, so a changed range is tested against
    // the presets without editing this test.
    ZtCDC cdc;
    ASSERT_TRUE(cdc.CreateEffect(new ZtfxContext()));
    // Stops the test before GetParam is asked for an index the effect does not have.
    ASSERT_EQ(cdc.GetNumParams(), kPresetParams);
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        for (int k = 0; k < kPresetParams; ++k)
        {
            const FxUIParam* p = cdc.GetParam(k);
            const float v = Values(i)[k];
            SCOPED_TRACE(std::string(kNames[i]) + " / " + p->name);
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, p->min);
            EXPECT_LE(v, p->max);
            if (p->flags & kFxWholeSteps)
            {
                EXPECT_EQ(v, std::floor(v));
            }
        }
    }
}

TEST(FactoryPresets, OldGenerationPresetsHaveTheConvertedForm)
{
    int count = 0;
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        if (!EndsWithV4(kNames[i]))
            continue;
        ++count;
        SCOPED_TRACE(kNames[i]);
        const float* v = Values(i);
        // Twelve fields hold one fixed value in all the " v4" presets; what varies is left to the
        // damping check below.
        EXPECT_EQ(v[kCdReflType], 0);
        EXPECT_EQ(v[kCdReflSize], 1);
        EXPECT_EQ(v[kCdEDampLoGain], 0);
        EXPECT_EQ(v[kCdLateAlg], 0);
        EXPECT_EQ(v[kCdEnvEnable], 0);
        EXPECT_EQ(v[kCdEnvThresh], -36);
        EXPECT_EQ(v[kCdEnvAttack], 1);
        EXPECT_EQ(v[kCdEnvHold], 250);
        EXPECT_EQ(v[kCdEnvRelease], 50);
        EXPECT_EQ(v[kCdDryDelay], 0);
        EXPECT_EQ(v[kCdLateMix], 1);
        EXPECT_EQ(v[kCdDiffusion], 1);
        // Damping is one of the converter's three cases on each side.
        const bool inNone = v[kCdEDampHiGain] == 0 && v[kCdEDampMidGain] == 0;
        // "Studio v4" is such a case: its printed row has low frequency 200, mid gain 0, high
        // frequency 2782.2 and high gain -24, so only inHigh is true.
        const bool inHigh = v[kCdEDampHiGain] == -24 && v[kCdEDampMidGain] == 0 && v[kCdEDampLoFreq] == 200;
        const bool inLow = v[kCdEDampHiGain] == -24 && v[kCdEDampMidGain] == -12 && v[kCdEDampHiFreq] == 2000;
        EXPECT_TRUE(inNone || inHigh || inLow);
    }
    // Together with the loop below this fixes the block: 32 names have the suffix and indices 37
    // to 68 all do, so none before 37 can.
    EXPECT_EQ(count, 32);
    for (int i = 37; i < kNumFactoryPresets; ++i)
        EXPECT_TRUE(EndsWithV4(kNames[i])) << i;
}

// What the names promise, on the values a listener hears first.
TEST(FactoryPresets, ValuesKeepWhatTheNamesPromise)
{
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        const std::string name = kNames[i];
        const float* v = Values(i);
        SCOPED_TRACE(name);
        // The groups are not exclusive. "Gated plate" must meet both the plate rules and the gate
        // rules.
        if (Contains(name, "plate"))
        {
            EXPECT_EQ(v[kCdLateAlg], 1);
            EXPECT_LE(v[kCdLateDecay], 30.0f);  // the plate core's own limit
        }
        if (Contains(name, "gated") || Contains(name, "snare"))
        {
            EXPECT_EQ(v[kCdEnvEnable], 1);
            EXPECT_LE(v[kCdEnvHold], 150.0f);
            EXPECT_LE(v[kCdEnvRelease], 50.0f);
        }
        // The " v4" presets are left out because their diffusion is fixed at 1, far above the 0.25
        // allowed here.
        if (!EndsWithV4(name) && (Contains(name, "echo") || Contains(name, "delay") || Contains(name, "slap")))
        {
            EXPECT_GT(v[kCdWetDelay], 0.0f);
            EXPECT_LE(v[kCdDiffusion], 0.25f);
        }
        if (Contains(name, "church") || Contains(name, "cathedral") || Contains(name, "hall"))
        {
            EXPECT_GE(v[kCdLateDecay], 2.0f);
        }
        // A name with both "room" and "hall" could never pass, since one asks for at most 1.6 and
        // the other for at least 2.
        if (Contains(name, "room"))
        {
            EXPECT_LE(v[kCdLateDecay], 1.6f);
        }
        // Both late cores hold the late high band at 1 kHz or more.
        EXPECT_GE(v[kCdLDampHiFreq], 1000.0f);
    }
}
}  // namespace
