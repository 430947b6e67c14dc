// The generated images as the editor loads them: every file of the editor's image
// list loads through the strip and font loaders with the grid its owner passes,
// and, in the test-mode images, each frame and glyph that a strip or font draws is
// the one its index names.
#include <gtest/gtest.h>

#include "ArtTestMode.h"
#include "BitmapFont.h"
#include "EditorHarness.h"
#include "GuiImageFiles.h"
#include "ImageStrip.h"
#include "LogCapture.h"
#include "ProductInfo.h"
#include "ZtEditor.h"

namespace
{
// The file and frame a drawn pixel names, or (-1, -1).
struct Decoded
{
    int file;
    int index;
};
Decoded DecodeAt(const juce::Image& image, int x, int y)
{
    const juce::Colour c = image.getPixelAt(x, y);
    return { artgen::decodeFileId(c), artgen::decodeFrameIndex(c) };
}

// What an owner builds from an entry of the list.
ImageStrip LoadAsOwnerDoes(const GuiImageFiles::Entry& entry)
{
    const juce::File file = getGuiImageFile(entry.file);
    switch (entry.kind)
    {
    case GuiImageFiles::Kind::strip: return ImageStrip(file, entry.columns, entry.rows);
    case GuiImageFiles::Kind::squareFrames:
    {
        ImageStrip strip;
        strip.loadSquareFrames(file);
        return strip;
    }
    default: return ImageStrip(file, 1, 1);
    }
}
}  // namespace

TEST(GuiImages, EveryListedFileLoadsWithWholeFrames)
{
    ScopedGuiImageFolder folder(BuiltGuiImages());
    LogCapture log(1);
    for (const GuiImageFiles::Entry& entry : GuiImageFiles::kAll)
    {
        SCOPED_TRACE(entry.file);
        if (entry.kind == GuiImageFiles::Kind::font)
        {
            const BitmapFont font(getGuiImageFile(entry.file));
            EXPECT_GT(font.getHeight(), 0);
            EXPECT_EQ(font.getImage().getWidth(), 567);
            continue;
        }
        const ImageStrip strip = LoadAsOwnerDoes(entry);
        ASSERT_TRUE(strip.getImage().isValid());
        if (entry.kind == GuiImageFiles::Kind::strip)
        {
            EXPECT_EQ(strip.getColumns(), entry.columns);
            EXPECT_EQ(strip.getRows(), entry.rows);
        }
        // The frames tile the image exactly: every frame draws one to one.
        EXPECT_EQ(strip.getFrameWidth() * strip.getColumns(), strip.getImage().getWidth());
        EXPECT_EQ(strip.getFrameHeight() * strip.getRows(), strip.getImage().getHeight());
    }
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    const ImageStrip panel(getGuiImageFile(GuiImageFiles::kPanel), 1, 1);
    EXPECT_EQ(panel.getFrameWidth(), ZtEditor::kDefaultWidth);
    EXPECT_EQ(panel.getFrameHeight(), ZtEditor::kDefaultHeight);
}

TEST(GuiImages, StripsDrawTheFrameTheirIndexNames)
{
    ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
    for (int id = 0; id < GuiImageFiles::kCount; ++id)
    {
        const GuiImageFiles::Entry& entry = GuiImageFiles::kAll[id];
        if (entry.kind == GuiImageFiles::Kind::font)
            continue;
        SCOPED_TRACE(entry.file);
        const ImageStrip strip = LoadAsOwnerDoes(entry);
        const int w = strip.getFrameWidth();
        const int h = strip.getFrameHeight();
        ASSERT_GT(w, 0);
        for (int i = 0; i < strip.getFrameCount(); ++i)
        {
            juce::Image canvas(juce::Image::ARGB, w, h, true);
            {
                juce::Graphics g(canvas);
                strip.drawFrame(g, i, { 0, 0, w, h });
            }
            // Corners and centre: the whole frame, no neighbour's edge.
            for (const auto& [x, y] : { std::pair { 0, 0 }, { w - 1, h - 1 }, { w / 2, h / 2 } })
            {
                const Decoded d = DecodeAt(canvas, x, y);
                EXPECT_EQ(d.file, id) << "frame " << i << " at " << x << "," << y;
                EXPECT_EQ(d.index, i) << "frame " << i << " at " << x << "," << y;
            }
        }
    }
}

TEST(GuiImages, FontsDrawTheGlyphOfEachCharacter)
{
    ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
    for (const char* name : { GuiImageFiles::kFontBlue, GuiImageFiles::kFontBlueNeg, GuiImageFiles::kFontRed })
    {
        SCOPED_TRACE(name);
        const BitmapFont font(getGuiImageFile(name));
        for (int code = 0; code < 256; ++code)
        {
            const char c = static_cast<char>(code);
            const int glyph = font.getGlyphIndex(c);
            juce::Image canvas(juce::Image::ARGB, 12, font.getHeight(), true);
            {
                juce::Graphics g(canvas);
                font.drawChar(g, 0, 0, c);
            }
            const Decoded first = DecodeAt(canvas, 0, font.getHeight() / 2);
            EXPECT_EQ(first.file, artgen::findArtFile(name)) << "code " << code;
            EXPECT_EQ(first.index, glyph) << "code " << code;
            // Nothing beyond the glyph's own width.
            EXPECT_EQ(canvas.getPixelAt(kDisplayFontGlyphWidths[glyph], 0).getAlpha(), 0) << "code " << code;
        }
    }
}
