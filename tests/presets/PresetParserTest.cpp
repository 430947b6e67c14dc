/*
 * Passes preset text through a real file to ParsePresets and compares the outcome with the
 * expected one. The cases are rows of a table, and one parameterized test runs once per row,
 * checking success, error text, record count, first record and list tail. A failed parse keeps the
 * records completed before the error, so a row can expect both an error and a count above zero.
 * Separate tests cover the value cap, the error buffer and two parses into one list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresetTestUtil.h"

namespace
{
// One text and the outcome it must give. The fields from name to values describe only the first
// record, so rows that expect no record fill them with blanks and zeros that are not compared.
struct ParseCase
{
    const char* what;
    std::string text;
    bool ok;
    // Records left in the list, also when ok is false: a stray line after one complete record
    // gives false and a count of 1.
    int count;
    // First record (checked when count > 0).
    const char* name;
    const char* plug;
    int version;
    int numparam;
    std::vector<float> values;
    const char* error;
};

// Stops right before the count, so a row appends the number, a line end and the values.
const std::string kHeaderA = "preset name = \"A\", plug = Caldrine 6, version = 615, numparam = ";

// A header padded with blanks to exactly len characters (line end excluded).
std::string PaddedHeader(size_t len)
{
    // This text is 33 characters long, so len must be at least 33: the unsigned subtraction would
    // wrap below that. For 127 it appends 94 blanks.
    std::string h = "preset name = \"Pad\", numparam = 0";
    h.append(len - h.size(), ' ');
    return h;
}

// clang-format off
const ParseCase kCases[] = {
    {"an empty file is an empty list", "", true, 0, "", "", 0, 0, {}, ""},
    {"comments and blank lines only", ";one\n\n   \n\t\n;two words\n", true, 0, "", "", 0, 0, {}, ""},
    {"'preset' alone gives an empty record", "preset\n", true, 1, "", "", 0, 0, {}, ""},
    {"a full record", kHeaderA + "3\n1 -2.5 3e2\n", true, 1, "A", "Caldrine 6", 615, 3, {1, -2.5f, 300}, ""},
    {"no line end after the last value", kHeaderA + "2\n1 2", true, 1, "A", "Caldrine 6", 615, 2, {1, 2}, ""},
    {"a comment must start in the first column", "  ; note\n", false, 0, "", "", 0, 0, {},
     "unknown command ';', line 1"},
    {"the command is case-sensitive", "Preset\n", false, 0, "", "", 0, 0, {}, "unknown command 'Preset', line 1"},
    {"a key=value without blanks is one key", "preset name=x\n", false, 0, "", "", 0, 0, {},
     "expected '=', line 1"},
    {"a bare value keeps its blank before the comma",
     "preset name = \"A\", plug = Caldrine 6 , version = 615\n", true, 1, "A", "Caldrine 6 ", 615, 0, {}, ""},
    {"a quoted value holds commas, blanks and equals signs", "preset name = \"a, b = c\", version = 7\n", true, 1,
     "a, b = c", "", 7, 0, {}, ""},
    {"an unterminated name", "preset name = \"abc\n", false, 0, "", "", 0, 0, {}, "unterminated string, line 1"},
    {"unknown keys are ignored and a repeated key keeps its last value",
     "preset colour = red, name = \"A\", name = \"B\", version = 12abc\n", true, 1, "B", "", 12, 0, {}, ""},
    {"a version without digits is 0", "preset version = x1\n", true, 1, "", "", 0, 0, {}, ""},
    {"values separated by commas give the first of each line", kHeaderA + "3\n1, 2, 3\n4 5\n", true, 1, "A",
     "Caldrine 6", 615, 3, {1, 4, 5}, ""},
    {"values never come from the header line", "preset numparam = 1 5\n", false, 0, "", "", 0, 0, {},
     "unexpected EOF, line 1"},
    {"an exponent letter without digits ends the line's scan", "preset numparam = 1\n1e 5\n7\n", true, 1, "", "", 0,
     1, {7}, ""},
    {"runs of minus signs and points read as far as they form a number", "preset numparam = 2\n--5 1..5\n", true, 1,
     "", "", 0, 2, {0, 1}, ""},
    {"a short record takes its values from the next record's lines",
     "preset name = \"A\", numparam = 3\n1 2\npreset name = \"B\", numparam = 1\n3\n", true, 1, "A", "", 0, 3,
     {1, 2, 3}, ""},
    {"the file ends before the swallowed values are complete",
     "preset name = \"A\", numparam = 4\n1 2\npreset name = \"B\", numparam = 1\n3\n", false, 0, "", "", 0, 0, {},
     "unexpected EOF, line 4"},
    {"the EOF line counts comment and blank lines", "preset numparam = 3\n1\n\n;c\n", false, 0, "", "", 0, 0, {},
     "unexpected EOF, line 4"},
    {"numbers after a record's last value line", "preset name = \"A\", numparam = 2\n1 2\n3 4\n", false, 1, "A", "", 0,
     2, {1, 2}, "unknown command '3', line 3"},
    {"the rest of a completing line is ignored", "preset numparam = 2\n1 2 3 4\npreset\n", true, 2, "", "", 0, 2,
     {1, 2}, ""},
    {"a 127-character line's end is read as an empty line", PaddedHeader(127) + "\nbogus\n", false, 1, "Pad", "", 0,
     0, {}, "unknown command 'bogus', line 3"},
    {"a longer line is split after 127 characters", PaddedHeader(127) + "x\n", false, 1, "Pad", "", 0, 0, {},
     "unknown command 'x', line 2"},
    {"CRLF line ends", kHeaderA + "2\r\n1 2\r\n\r\npreset\r\n", true, 2, "A", "Caldrine 6", 615, 2, {1, 2}, ""},
    {"a byte-order mark at the start is skipped", "\xEF\xBB\xBFpreset name = \"A\"\n", true, 1, "A", "", 0, 0, {},
     ""},
    {"a byte-order mark before a comment is skipped", "\xEF\xBB\xBF; exported\npreset\n", true, 1, "", "", 0, 0, {},
     ""},
    {"a byte-order mark later in the file is text", "preset\n\xEF\xBB\xBFpreset\n", false, 1, "", "", 0, 0, {},
     "unknown command '\xEF\xBB\xBFpreset', line 2"},
    {"a numparam above the cap is refused", "preset name = \"A\"\npreset numparam = 4097\n", false, 1, "A", "", 0, 0,
     {}, "numparam out of range, line 2"},
    {"a numparam beyond 32 bits is refused", "preset numparam = 99999999999999999999\n", false, 0, "", "", 0, 0, {},
     "numparam out of range, line 1"},
    {"a negative numparam means no values", "preset name = \"A\", numparam = -5\npreset name = \"B\"\n", true, 2, "A",
     "", 0, 0, {}, ""},
};
// clang-format on

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class PresetParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(PresetParse, ResultRecordsAndErrorText)
{
    const ParseCase& c = GetParam();
    ParseResult r;
    ParseText(c.text, r);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_STREQ(r.error, c.error);
    // Fatal, because At gives null past the end of the list and the checks below dereference its
    // result.
    ASSERT_EQ(r.Count(), c.count);
    if (c.count == 0)
        return;
    const PresetRecord* first = r.At(0);
    EXPECT_STREQ(first->name, c.name);
    EXPECT_STREQ(first->plug, c.plug);
    EXPECT_EQ(first->version, c.version);
    EXPECT_EQ(first->numparam, c.numparam);
    // A record without a value array gives an empty vector, which matches a row's {}. The
    // comparison is exact, with no tolerance for rounding.
    EXPECT_EQ(ValuesOf(first), c.values);
    // Walking count - 1 links from the head must end on the node the list keeps as its tail, with
    // nothing after it.
    EXPECT_EQ(r.list.tail, r.At(c.count - 1));
    EXPECT_EQ(r.list.tail->next, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, PresetParse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             std::string n;
                             // GoogleTest names may hold only letters, digits and underscores, so
                             // "CRLF line ends" becomes CRLF_line_ends. Descriptions that differ
                             // only in punctuation would clash. The cast is needed because isalnum
                             // is undefined for negative char values.
                             for (const char* p = info.param.what; *p != 0; ++p)
                                 n += (isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return n;
                         });

TEST(PresetParseLimits, NumparamAtTheCapIsRead)
{
    std::string text = "preset numparam = 4096\n";
    // Six values to a line keep it far below the 127 characters at which lines are split. 4096
    // makes 682 full lines and four values over, so the last line is still open after the loop.
    for (int i = 0; i < 4096; ++i)
        text += (i % 6 == 5) ? "1\n" : "1 ";
    text += "\n";
    ParseResult r;
    ParseText(text, r);
    EXPECT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.At(0)->numparam, 4096);
    EXPECT_EQ(r.At(0)->values[4095], 1.0f);
}

TEST(PresetParseLimits, LongUnknownCommandIsCutToTheErrorBuffer)
{
    // A 127-character word: the error text is bounded to the buffer.
    ParseResult r;
    ParseText(std::string(127, 'w') + "\n", r);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(strlen(r.error), static_cast<size_t>(kPresetErrorSize));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message's beginning survives the cut.
    EXPECT_EQ(std::string(r.error).rfind("unknown command 'www", 0), 0u);
}

// The second parse gets the list that already holds "A" and must add to it, not replace it. Both
// records are then freed by r's destructor.
TEST(PresetParseLimits, RecordsAppendToWhatTheListHolds)
{
    ParseResult r;
    ParseText("preset name = \"A\"\n", r);
    // Held in a variable because the file is closed and removed with the object.
    const auto f = ScratchFile::WithText("preset name = \"B\"\n");
    ASSERT_NE(f->get(), nullptr);
    EXPECT_TRUE(ParsePresets(f->get(), r.list, r.error));
    ASSERT_EQ(r.Count(), 2);
    EXPECT_STREQ(r.At(1)->name, "B");
}
}  // namespace
