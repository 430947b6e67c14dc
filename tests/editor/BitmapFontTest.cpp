// Bitmap fonts: which glyph a byte draws, how wide text measures with and without
// the one-pixel overlap, and what lands where in a drawn text.
#include <gtest/gtest.h>

#include <numeric>

#include "BitmapFont.h"
#include "LogCapture.h"
#include "TestImages.h"

namespace
{
constexpr int kGlyphHeight = 4;

// The image file holds one cell per glyph, and GlyphAt tells the cells apart by colour, so a test
// can read from a canvas which glyph was drawn at which column.
class BitmapFontTest : public ::testing::Test
{
protected:
    BitmapFontTest()
        : file(images.WriteRow("font.png", kDisplayFontGlyphWidths, kDisplayFontGlyphCount, kGlyphHeight)), font(file)
    {
    }

    // The glyph whose colour lies at (x, 0) of a drawn canvas; -1 for none.
    static int GlyphAt(const juce::Image& canvas, int x)
    {
        const juce::Colour c = canvas.getPixelAt(x, 0);
        for (int k = 0; k < kDisplayFontGlyphCount; ++k)
            if (c == IndexColour(k))
                return k;
        return -1;
    }

    // Members are built in this order, and each one needs the one before it: the folder must exist
    // to write the file, and the font loads that file. Reordering them would hand the font an
    // unbuilt file.
    TempImageFolder images;
    juce::File file;
    BitmapFont font;
};
}  // namespace

// Codes 32 to 126 are 126 - 32 + 1 = 95 glyphs. The sum of the widths must equal the width of the
// font images, since the cells lie side by side without gaps.
TEST(DisplayFontWidths, CoverCodes32To126In567Pixels)
{
    EXPECT_EQ(kDisplayFontFirstChar, 32);
    EXPECT_EQ(kDisplayFontGlyphCount, 95);
    EXPECT_EQ(std::accumulate(kDisplayFontGlyphWidths, kDisplayFontGlyphWidths + kDisplayFontGlyphCount, 0), 567);
}

// Printable codes map to code - 32, so 'A' is 65 - 32 = 33. Control codes fall back to the space,
// 127 is held to the last glyph, and bytes from 128 up draw a space whether char is signed or not.
TEST_F(BitmapFontTest, GlyphIndexOfEveryKindOfByte)
{
    struct Case
    {
        const char* what;
        char c;
        int glyph;
    };
    const Case cases[] = {
        { "space", ' ', 0 },
        { "A", 'A', 33 },
        { "tilde", '~', 94 },
        { "tab", '\t', 0 },
        { "NUL", '\0', 0 },
        { "code 127", static_cast<char>(127), 94 },
        { "byte 128", static_cast<char>(128), 0 },
        { "byte 200", static_cast<char>(200), 0 },
        { "byte 255", static_cast<char>(255), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.getGlyphIndex(c.c), c.glyph) << c.what;
}

TEST_F(BitmapFontTest, TextWidthWithSpacing)
{
    struct Case
    {
        const char* what;
        int spacing;
        const char* text;
        int width;
    };
    // The spacing is added after each glyph, the last one included: "@~" at 2 is 10 + 2 + 9 + 2 =
    // 23.
    const Case cases[] = {
        { "empty", 0, "", 0 },
        { "empty, overlapping", -1, "", 0 },
        { "one letter", 0, "A", 6 },
        { "one letter, overlapping", -1, "A", 5 },
        { "a value", 0, "-12.0", 6 + 6 + 6 + 3 + 6 },
        { "a value, overlapping", -1, "-12.0", 5 + 5 + 5 + 2 + 5 },
        { "widest glyphs", 2, "@~", 10 + 2 + 9 + 2 },
        { "tab, byte 200, space: three spaces", 0, "\t\xc8 ", 18 },
        { "code 127 measures as tilde", 0, "\x7f", 9 },
    };
    for (const Case& c : cases)
    {
        font.setSpacing(c.spacing);
        EXPECT_EQ(font.getTextWidth(c.text), c.width) << c.what;
    }
    // The loop leaves the spacing of its last case behind, so it is set again: '@' is 10 wide and
    // advances 9.
    font.setSpacing(-1);
    EXPECT_EQ(font.getCharWidth('@'), 9);
    EXPECT_EQ(font.getTextWidth(nullptr), 0);
}

TEST_F(BitmapFontTest, DrawnGlyphsLandAtTheirAdvance)
{
    EXPECT_EQ(font.getHeight(), kGlyphHeight);
    font.setSpacing(-1);
    juce::Image canvas = Canvas(64, kGlyphHeight);
    {
        juce::Graphics g(canvas);
        // A (33), B (34), tab -> space (0), code 127 -> tilde (94), byte 200 -> space.
        font.drawText(g, 0, 0, "AB\t\x7f\xc8");
    }
    struct Case
    {
        int x, glyph;
    };
    // Advances of 5, 5, 5, 8: each glyph's last column lies under the next glyph.
    const Case cases[] = { { 0, 33 }, { 4, 33 },  { 5, 34 },  { 9, 34 }, { 10, 0 },
                           { 14, 0 }, { 15, 94 }, { 22, 94 }, { 23, 0 }, { 28, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(GlyphAt(canvas, c.x), c.glyph) << "x " << c.x;
    // The last glyph starts at 23 and has no neighbour to cover its sixth column, so it fills 23
    // to 28.
    EXPECT_EQ(canvas.getPixelAt(29, 0).getARGB(), 0u);  // nothing past the last glyph
}

TEST_F(BitmapFontTest, MissingImageMeasuresButDrawsNothing)
{
    // Capturing starts before the font is made, so a line logged while loading would be seen.
    LogCapture log(5);
    BitmapFont missing(images.Folder().getChildFile("missing.png"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(missing.getHeight(), 0);
    // The width comes from the width table, not the image: 6 + 6 + 6 + 3 + 6 = 27 at the initial
    // spacing of 0.
    EXPECT_EQ(missing.getTextWidth("-12.0"), 27);
    juce::Image canvas = Canvas(32, 4);
    {
        juce::Graphics g(canvas);
        missing.drawText(g, 0, 0, "ABC");
    }
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(canvas.getPixelAt(x, 0).getARGB(), 0u);
}
