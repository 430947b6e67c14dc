/*
 * Builds records in memory, writes them with WritePreset and checks the text itself or what
 * ParsePresets reads back from it. Because a record's values are found by position in the text, a
 * badly written name, plug or number can damage the records after it, so several tests put another
 * record behind the one under test. Values are printed with six significant digits, so round trips
 * of arbitrary numbers are compared with a relative tolerance. The last test repeats the round
 * trip under a locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FactoryPresets.h"
#include "PresetTestUtil.h"

namespace
{
// Frees the record through its own release function, also when a fatal check leaves the test
// early.
struct RecordDeleter
{
    void operator()(PresetRecord* r) const { FreePresetRecord(r); }
};
using RecordPtr = std::unique_ptr<PresetRecord, RecordDeleter>;

// Values beyond numparam are dropped; with fewer values than numparam, the remaining ones stay as
// NewPresetRecord left them.
RecordPtr MakeRecord(const std::string& name, const char* plug, int numparam, const std::vector<float>& values = {})
{
    RecordPtr r(NewPresetRecord(name.c_str(), plug, kProductVersion, numparam));
    for (size_t i = 0; i < values.size() && static_cast<int>(i) < numparam; ++i)
        r->values[i] = values[i];
    return r;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool ValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size())
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length: 0xC3 >> 5 is 6, so two bytes; 0xF0 >>
        // 3 is 30, so four. A continuation byte such as 0xA9 matches no pattern and gives 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Catches a sequence cut off at the end of the string before the loop below would read
        // past it.
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// 27 values at six to a line make four full lines and one of three.
TEST(PresetWrite, ExactTextOfACurrentPreset)
{
    std::vector<float> v(27);
    for (int i = 0; i < 27; ++i)
        v[i] = static_cast<float>(i) + 0.5f;
    v[26] = -1234567.0f;  // "%g": six significant digits
    RecordPtr r = MakeRecord("Hall", "Caldrine 6", 27, v);
    EXPECT_EQ(WrittenText({ r.get() }), "preset name = \"Hall\", plug = Caldrine 6, version = 615, numparam = 27\n"
                                        "0.5 1.5 2.5 3.5 4.5 5.5\n"
                                        "6.5 7.5 8.5 9.5 10.5 11.5\n"
                                        "12.5 13.5 14.5 15.5 16.5 17.5\n"
                                        "18.5 19.5 20.5 21.5 22.5 23.5\n"
                                        "24.5 25.5 -1.23457e+06\n");
}

TEST(PresetWrite, NoValuesGivesTheHeaderOnly)
{
    RecordPtr r = MakeRecord("", "Caldrine 6", 0);
    EXPECT_EQ(WrittenText({ r.get() }), "preset name = \"\", plug = Caldrine 6, version = 615, numparam = 0\n");
}

// Every name a user can type must come back, and every preset after it too.
struct NameCase
{
    const char* what;
    std::string name;
    std::string readBack;  // empty: a prefix of the cleaned name, checked below
};

// Writes all the records into one text, so a name that broke its header would also upset the
// records behind it. The long names have one-, two- and four-byte characters to show that the cut
// does not split a character.
TEST(PresetWrite, AwkwardNamesRoundTripWithoutLosingLaterPresets)
{
    const std::string longAscii(300, 'n');
    std::string longUtf8;
    for (int i = 0; i < 100; ++i)
        longUtf8 += "\xC3\xA9";  // e acute, two bytes
    std::string longWide;
    for (int i = 0; i < 60; ++i)
        longWide += "\xF0\x9F\x8E\xB9";  // four-byte character

    // clang-format off
    const NameCase cases[] = {
        {"plain", "Big Hall", "Big Hall"},
        {"double quotes become apostrophes", "Say \"hi\"", "Say 'hi'"},
        {"commas and equals signs stay", "a, b = c", "a, b = c"},
        {"a line break becomes a blank", "two\nlines", "two lines"},
        {"CR, tab and Ctrl-Z become blanks", "a\rb\tc\x1A" "d", "a b c d"},
        {"UTF-8 is kept byte for byte", "Caf\xC3\xA9 \xE2\x80\x93 Nacht", "Caf\xC3\xA9 \xE2\x80\x93 Nacht"},
        {"a long ASCII name is cut", longAscii, ""},
        {"a long two-byte name is cut between characters", longUtf8, ""},
        {"a long four-byte name is cut between characters", longWide, ""},
    };
    // clang-format on

    std::mt19937 rng(20261226u);
    std::uniform_real_distribution<float> dist(-20000.0f, 20000.0f);
    // Owns the records while ptrs only points at them. Growing this vector moves the owners, not
    // the records, so the pointers stay valid.
    std::vector<RecordPtr> records;
    std::vector<const PresetRecord*> ptrs;
    for (const NameCase& c : cases)
    {
        std::vector<float> v(27);
        for (float& x : v)
            x = dist(rng);
        records.push_back(MakeRecord(c.name, "Caldrine 6", 27, v));
        ptrs.push_back(records.back().get());
    }
    RecordPtr last = MakeRecord("Last", "Caldrine 6", 27, std::vector<float>(27, 0.25f));
    ptrs.push_back(last.get());

    const std::string text = WrittenText(ptrs);
    // A longer line would be split by the reader and its rest taken for a new line.
    for (const std::string& line : Lines(text))
        EXPECT_LE(line.size(), static_cast<size_t>(kPresetLineMax)) << line;

    ParseResult r;
    ParseText(text, r);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.Count(), static_cast<int>(ptrs.size()));
    for (size_t i = 0; i < ptrs.size(); ++i)
    {
        const PresetRecord* back = r.At(static_cast<int>(i));
        const std::string what = i < std::size(cases) ? cases[i].what : "last";
        SCOPED_TRACE(what);
        EXPECT_STREQ(back->plug, "Caldrine 6");
        EXPECT_EQ(back->version, 615);
        ASSERT_EQ(back->numparam, 27);
        // Rounding to six significant digits is off by at most 5e-6 of the value: 12345.678 is
        // written as 12345.7, an error of 0.022 where 0.062 is allowed.
        for (int k = 0; k < 27; ++k)
            EXPECT_NEAR(back->values[k], ptrs[i]->values[k], std::fabs(ptrs[i]->values[k]) * 5e-6f);
        // What a bank lists for a preset it saves is what the file gives back.
        char* stored = StoredPresetName(ptrs[i]);
        ASSERT_NE(stored, nullptr);
        EXPECT_STREQ(back->name, stored);
        // The caller owns the returned name. The comparison above is not fatal, so this line is
        // reached even when it fails.
        free(stored);
        if (i < std::size(cases) && !cases[i].readBack.empty())
        {
            EXPECT_EQ(back->name, cases[i].readBack);
        }
        else if (i < std::size(cases))
        {
            // The long names hold nothing that cleaning would replace, so the result must be a
            // plain prefix of the original.
            const std::string got = back->name;
            EXPECT_GE(got.size(), 59u);  // the header room less at most one character
            EXPECT_EQ(cases[i].name.rfind(got, 0), 0u) << "not a prefix";
            EXPECT_TRUE(ValidUtf8(got));
        }
    }
    EXPECT_STREQ(r.At(static_cast<int>(ptrs.size()) - 1)->name, "Last");
}

// The quotes and the line break are replaced in the written text only; the record in memory keeps
// them.
TEST(PresetWrite, WriterDoesNotChangeTheRecord)
{
    RecordPtr r = MakeRecord("Say \"hi\"\n", "Caldrine 6", 0);
    WrittenText({ r.get() });
    EXPECT_STREQ(r->name, "Say \"hi\"\n");
}

TEST(PresetWrite, PlugIsWrittenSoItReadsBack)
{
    // Only a plug read back from a quoted value can hold a comma.
    RecordPtr r = MakeRecord("A", "Cal, drine", 2, { 1, 2 });
    // If the first record's header or values were misread, this one would be lost or altered.
    RecordPtr after = MakeRecord("B", "Caldrine 6", 0);
    ParseResult back;
    ParseText(WrittenText({ r.get(), after.get() }), back);
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_EQ(back.Count(), 2);
    // The comma became a blank beside the one already there, hence two.
    EXPECT_STREQ(back.At(0)->plug, "Cal  drine");
    EXPECT_EQ(ValuesOf(back.At(0)), (std::vector<float> { 1, 2 }));
}

TEST(PresetWrite, NonFiniteValuesAreWrittenAsNumbers)
{
    // "nan" or "inf" would end their line's scan and shift every later value
    // into the next record.
    RecordPtr r = MakeRecord("A", "Caldrine 6", 4, { NAN, INFINITY, -INFINITY, 3 });
    RecordPtr after = MakeRecord("B", "Caldrine 6", 1, { 7 });
    ParseResult back;
    ParseText(WrittenText({ r.get(), after.get() }), back);
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_EQ(back.Count(), 2);
    const std::vector<float> v = ValuesOf(back.At(0));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], 0.0f);
    // FLT_MAX prints as 3.40282e+38, slightly below the real limit, so it reads back finite and
    // within this tolerance.
    EXPECT_NEAR(v[1], FLT_MAX, FLT_MAX * 1e-5f);
    EXPECT_NEAR(v[2], -FLT_MAX, FLT_MAX * 1e-5f);
    EXPECT_TRUE(std::isfinite(v[1]) && std::isfinite(v[2]));
    EXPECT_EQ(v[3], 3.0f);
    EXPECT_EQ(ValuesOf(back.At(1)), (std::vector<float> { 7 }));
}

TEST(PresetWrite, FactoryPresetsRoundTripAtPrintPrecision)
{
    std::vector<RecordPtr> records;
    std::vector<const PresetRecord*> ptrs;
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        records.push_back(MakeRecord(Cd6FactoryPresets[i].name, "Caldrine 6", 27));
        SetPresetValues(Cd6FactoryPresets[i].values, records.back().get());
        ptrs.push_back(records.back().get());
    }
    ParseResult back;
    ParseText(WrittenText(ptrs), back);
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_EQ(back.Count(), kNumFactoryPresets);
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        // Names must come back unchanged, so a factory name with a double quote would fail here.
        EXPECT_STREQ(back.At(i)->name, Cd6FactoryPresets[i].name);
        for (int k = 0; k < 27; ++k)
            EXPECT_NEAR(back.At(i)->values[k], Cd6FactoryPresets[i].values[k],
                        std::fabs(Cd6FactoryPresets[i].values[k]) * 5e-6f)
                << Cd6FactoryPresets[i].name << " value " << k;
    }
}

// Hosts may run with a decimal-comma locale; the file must not change with it.
class CommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a string because a later setlocale call may overwrite the text this pointer
        // refers to.
        saved = setlocale(LC_ALL, nullptr);
        if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
        char probe[16];
        // Confirms that printf-style output really uses the comma; otherwise the test would pass
        // without proving anything.
        snprintf(probe, sizeof probe, "%g", 0.5);
        if (std::string(probe) != "0,5")
            GTEST_SKIP() << "locale does not use a decimal comma";
    }
    // Runs after a skip in SetUp too. The locale belongs to the whole process, so leaving it
    // changed would affect later tests.
    void TearDown() override { setlocale(LC_ALL, saved.c_str()); }
    std::string saved;
};

TEST_F(CommaLocale, WritesAndReadsPoints)
{
    RecordPtr r = MakeRecord("A", "Caldrine 6", 3, { 0.5f, -2.25f, 1e-5f });
    const std::string text = WrittenText({ r.get() });
    EXPECT_NE(text.find("0.5 -2.25 1e-05\n"), std::string::npos) << text;
    ParseResult back;
    ParseText(text, back);
    ASSERT_TRUE(back.ok) << back.error;
    // These values need fewer than six digits, so nothing is rounded away in the text and they are
    // compared exactly.
    EXPECT_EQ(ValuesOf(back.At(0)), (std::vector<float> { 0.5f, -2.25f, 1e-5f }));
}
}  // namespace
