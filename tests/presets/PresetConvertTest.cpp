/*
 * Checks how presets of two earlier plug names become 27-value records of the current one, and how
 * records are created, copied, renamed and filled. Record() builds an input, a converter returns a
 * new record, and RecordPtr frees both; only the slot test holds raw pointers and frees them by
 * hand. The table cases start from Old(), which gives the ten values of the oldest form, and state
 * only the output indices they are about. The descriptor test then checks that both converters are
 * registered under the right names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PresetRecord.h"

namespace
{
// Records are given back through FreePresetRecord, not delete. unique_ptr skips the deleter for
// null, so a converter's null result can be held as well.
struct RecordDeleter
{
    void operator()(PresetRecord* r) const { FreePresetRecord(r); }
};
using RecordPtr = std::unique_ptr<PresetRecord, RecordDeleter>;

// An empty list gives a record with no values, and the loop then never touches r->values.
RecordPtr Record(const char* plug, const std::vector<float>& values)
{
    RecordPtr r(NewPresetRecord("Old One", plug, 410, static_cast<int32_t>(values.size())));
    for (size_t i = 0; i < values.size(); ++i)
        r->values[i] = values[i];
    return r;
}

// enable, wet mix, output gain, decay, size, wet delay (s), input damping Hz,
// late damping Hz, late low scale, diffusion
std::vector<float> Old(float in, float late, float size = 0.6f)
{
    // The size cases in the table fit 0.25 + 1.25 * size with a floor of 0.5: 0.6 gives 1, 1 gives
    // 1.5, and 0 would give 0.25 but is held at 0.5. The delay goes from seconds to milliseconds,
    // 0.25 to 250.
    return { 1, 0.8f, -3, 2.2f, size, 0.25f, in, late, 0.7f, 0.9f };
}

// Comparisons such as greater-than are false for NaN, so these cases pin down which branch takes
// it: the low shelf, on both sides.
const float kNan = std::nanf("");
// The smallest float above 640, to show that the border value itself still belongs to the low
// shelf.
const float kAbove640 = std::nextafter(640.0f, 1e9f);

// The text in what also becomes the test's name, so two cases must still differ after their
// punctuation is replaced.
struct ConvertCase
{
    const char* what;
    std::vector<float> old;
    std::map<int, float> expect;  // index -> value; NaN expects NaN
};

// clang-format off
const ConvertCase kCases[] = {
    {"no damping on either side (20000)", Old(20000, 20000),
     {{3, 200}, {4, 0}, {5, 0}, {6, 2000}, {7, 0}, {11, 200}, {12, 0.7f}, {13, 1}, {14, 2000}, {15, 1}}},
    {"input 500 Hz is a low shelf", Old(500, 20000), {{3, 500}, {5, -12}, {6, 2000}, {7, -24}}},
    {"input exactly 640 Hz is still a low shelf", Old(640, 20000), {{3, 640}, {5, -12}, {6, 2000}, {7, -24}}},
    {"input just above 640 Hz is a high cut", Old(kAbove640, 20000),
     {{3, 200}, {5, 0}, {6, kAbove640}, {7, -24}}},
    {"input 19999 Hz is a high cut", Old(19999, 20000), {{3, 200}, {5, 0}, {6, 19999}, {7, -24}}},
    {"input above 20000 Hz is a high cut", Old(20001, 20000), {{3, 200}, {5, 0}, {6, 20001}, {7, -24}}},
    {"input NaN falls to the low-shelf case", Old(kNan, 20000), {{3, kNan}, {5, -12}, {6, 2000}, {7, -24}}},
    {"late 400 Hz", Old(20000, 400), {{11, 400}, {13, 0.5f}, {14, 2000}, {15, 0.25f}}},
    {"late exactly 640 Hz", Old(20000, 640), {{11, 640}, {13, 0.5f}, {14, 2000}, {15, 0.25f}}},
    {"late just above 640 Hz", Old(20000, kAbove640), {{11, 200}, {13, 1}, {14, kAbove640}, {15, 0.25f}}},
    {"late 5000 Hz", Old(20000, 5000), {{11, 200}, {13, 1}, {14, 5000}, {15, 0.25f}}},
    {"late NaN", Old(20000, kNan), {{11, kNan}, {13, 0.5f}, {14, 2000}, {15, 0.25f}}},
    {"size 0 is held at 0.5", Old(20000, 20000, 0), {{10, 0.5f}}},
    {"size 0.2 gives 0.5", Old(20000, 20000, 0.2f), {{10, 0.5f}}},
    {"size 0.6 gives 1", Old(20000, 20000, 0.6f), {{10, 1}}},
    {"size 1 gives 1.5", Old(20000, 20000, 1), {{10, 1.5f}}},
    {"the unchanged fields", Old(20000, 20000),
     {{0, 1},    {1, 0},     {2, 1},   {8, 0},   {9, 2.2f},  {16, 0}, {17, -36}, {18, 1},    {19, 250},
      {20, 50},  {21, 0},    {22, 250}, {23, 0.8f}, {24, 1}, {25, -3}, {26, 0.9f}}},
    {"values beyond the ten are ignored", [] { auto v = Old(20000, 20000); v.push_back(99); v.push_back(98); return v; }(),
     {{26, 0.9f}}},
};
// clang-format on

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.what; }

class OldPresetConvert : public ::testing::TestWithParam<ConvertCase>
{
};

TEST_P(OldPresetConvert, Values)
{
    const ConvertCase& c = GetParam();
    RecordPtr old = Record("Caldrine", c.old);
    RecordPtr converted(ConvertOldPreset(old.get()));
    ASSERT_NE(converted, nullptr);
    EXPECT_STREQ(converted->name, "Old One");
    EXPECT_STREQ(converted->plug, "Caldrine 6");
    EXPECT_EQ(converted->version, 615);
    ASSERT_EQ(converted->numparam, 27);
    // Indices that a case does not list are not checked.
    for (const auto& [index, value] : c.expect)
    {
        // NaN is not equal to itself, so EXPECT_EQ would fail even on the right result.
        if (std::isnan(value))
        {
            EXPECT_TRUE(std::isnan(converted->values[index])) << "index " << index;
        }
        else
        {
            EXPECT_EQ(converted->values[index], value) << "index " << index;
        }
    }
    // The argument is left as it was.
    EXPECT_STREQ(old->plug, "Caldrine");
    EXPECT_EQ(old->numparam, static_cast<int32_t>(c.old.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, OldPresetConvert, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConvertCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here: "late
                             // 400 Hz" becomes "late_400_Hz".
                             std::string n;
                             for (const char* p = info.param.what; *p != 0; ++p)
                                 n += (isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return n;
                         });

TEST(OldPresetConvertShort, FewerThanTenValuesConvertToNothing)
{
    // One value short of the ten needed, the closest input that must be refused.
    std::vector<float> nine = Old(20000, 20000);
    nine.pop_back();
    RecordPtr old = Record("Caldrine", nine);
    EXPECT_EQ(ConvertOldPreset(old.get()), nullptr);
    RecordPtr empty = Record("Caldrine", {});
    EXPECT_EQ(ConvertOldPreset(empty.get()), nullptr);
}

TEST(V5PresetConvert, CopiesTheFirstValuesAndZeroesTheRest)
{
    struct Case
    {
        const char* what;
        int count;
    } cases[] = { { "30 values keep the first 27", 30 }, { "20 values leave 7 zeros", 20 }, { "no values", 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> v(c.count);
        // Values start at 100, so a copied one can't be mistaken for the zero fill. With 20
        // values, index 19 holds 119 and indices 20 to 26 hold 0; with 30, index 26 holds 126 and
        // the last three are dropped.
        for (int i = 0; i < c.count; ++i)
            v[i] = 100.0f + i;
        RecordPtr old = Record("Caldrine 5", v);
        RecordPtr converted(ConvertV5Preset(old.get()));
        ASSERT_NE(converted, nullptr);
        EXPECT_STREQ(converted->plug, "Caldrine 6");
        EXPECT_EQ(converted->version, 615);
        ASSERT_EQ(converted->numparam, 27);
        for (int i = 0; i < 27; ++i)
            EXPECT_EQ(converted->values[i], i < c.count ? 100.0f + i : 0.0f) << i;
    }
}

TEST(PresetDescriptor, ConvertersInSearchOrder)
{
    const PlugDescriptor& d = Cd6PlugDescriptor;
    EXPECT_STREQ(d.name, "Caldrine 6");
    EXPECT_EQ(d.numFactoryPresets, 69);
    EXPECT_EQ(d.numParams, 27);
    EXPECT_EQ(d.bypassParam, 0);
    EXPECT_EQ(d.product->version, 615);
    // Stops here if the count is wrong, before the entries are indexed.
    ASSERT_EQ(d.numConverters, 2);
    EXPECT_STREQ(d.converters[0].plug, "Caldrine");
    EXPECT_EQ(d.converters[0].convert, &ConvertOldPreset);
    EXPECT_STREQ(d.converters[1].plug, "Caldrine 5");
    EXPECT_EQ(d.converters[1].convert, &ConvertV5Preset);
}

TEST(PresetRecords, CopyIntoASlotReplacesAndOwns)
{
    RecordPtr source = Record("Caldrine 6", { 1, 2, 3 });
    // The slot starts with a different name, version and length, so leftovers of the old record
    // would show in the checks below.
    PresetRecord* slot = NewPresetRecord("held", "x", 1, 5);
    PresetRecord* copy = CopyPresetRecord(source.get(), &slot);
    ASSERT_EQ(copy, slot);
    EXPECT_NE(copy, source.get());
    EXPECT_STREQ(slot->name, "Old One");
    EXPECT_EQ(slot->version, 410);
    EXPECT_EQ(std::vector<float>(slot->values, slot->values + slot->numparam), (std::vector<float> { 1, 2, 3 }));
    // Copying the slot's own record onto it keeps a valid record.
    PresetRecord* again = CopyPresetRecord(slot, &slot);
    // Source and target are the same record here, so its contents must be copied before the old
    // one is freed.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(slot->values[2], 3.0f);
    // No RecordPtr owns the slot, so it is freed by hand, and through slot, because the second
    // copy may have replaced the record that copy points to.
    FreePresetRecord(slot);

    // An empty slot is a valid target too; there is no old record to replace.
    PresetRecord* empty = nullptr;
    ASSERT_NE(CopyPresetRecord(source.get(), &empty), nullptr);
    FreePresetRecord(empty);
}

TEST(PresetRecords, NewRenameAndSetValues)
{
    RecordPtr r(NewPresetRecord("a", "Caldrine 6", 615, 3));
    EXPECT_EQ(std::vector<float>(r->values, r->values + 3), (std::vector<float> { 0, 0, 0 }));
    EXPECT_EQ(r->next, nullptr);
    // One value more than the record holds: numparam limits the copy, so 7 is left out.
    const float src[] = { 4, 5, 6, 7 };
    SetPresetValues(src, r.get());
    EXPECT_EQ(std::vector<float>(r->values, r->values + 3), (std::vector<float> { 4, 5, 6 }));
    RenamePreset(r.get(), "b");
    EXPECT_STREQ(r->name, "b");
    // A negative count is treated as 0 and gives a record without a value array.
    RecordPtr none(NewPresetRecord("n", "p", 1, -4));
    EXPECT_EQ(none->numparam, 0);
    EXPECT_EQ(none->values, nullptr);
}
}  // namespace
