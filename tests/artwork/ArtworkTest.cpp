// The editor's images as caldrine-artgen writes them: every file the editor
// loads, with the size and frame grid the editor cuts it by; the test-mode
// colours read back frame by frame; repeatable bytes; the committed logo.
#include "ArtGen.h"
#include "ArtTestMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace artgen;

// What the editor and its widgets expect of each file: its size and the grid
// they cut it into (fonts: 95 glyph cells in one row).
struct Expected
{
    const char* name;
    int width, height, columns, rows;
};

const Expected kExpected[] = {
    { "Zentravo_STANDARDS_dial.png", 44, 36 * 131, 1, 131 },
    { "Zentravo_Standards_SelectButton.png", 32, 64, 1, 2 },
    { "Zentravo_STANDARD_enablebutton.png", 58, 128, 1, 4 },
    { "Zentravo_STANDARDS_displayfont_blue.png", 567, 14, 1, 1 },
    { "Zentravo_STANDARDS_displayfont_blueneg.png", 567, 14, 1, 1 },
    { "Zentravo_STANDARDS_displayfont_red.png", 567, 14, 1, 1 },
    { "Zentravo_STANDARD_meterslider_L.png", 14, 14, 1, 1 },
    { "Zentravo_CD_TimeResponse_factor.png", 35, 16, 1, 2 },
    { "Zentravo_CD_TimeResponse_scale.png", 321, 12, 1, 2 },
    { "Zentravo_CD_panel.png", 670, 512, 1, 1 },
    { "Zentravo_displayhandle_05.png", 16, 16, 1, 1 },
    { "Zentravo_displayhandle_06.png", 16, 16, 1, 1 },
    { "Zentravo_displayhandle_07.png", 16, 16, 1, 1 },
    { "zentravo_CD_EDRlabels.png", 320, 8, 20, 1 },
    { "Zentravo_STANDARDS_displayhandle_red.png", 14, 28, 1, 2 },
    { "Zentravo_QN_OUTPUTmeter.png", 11, 169, 1, 1 },
    { "Zentravo_MR_dynmeter_brightgreen.png", 11, 73, 1, 1 },
    { "Zentravo_MR_dynmeter_darkblue.png", 11, 73, 1, 1 },
    { "Zentravo_STANDARDS_TB_BYPASS.png", 47, 120, 1, 4 },
    { "Zentravo_STANDARDS_TB_UNDO.png", 41, 60, 1, 2 },
    { "Zentravo_STANDARDS_TB_COPY.png", 41, 60, 1, 2 },
    { "Zentravo_STANDARDS_TB_CACHE_A.png", 21, 120, 1, 4 },
    { "Zentravo_STANDARDS_TB_CACHE_B.png", 21, 120, 1, 4 },
    { "Zentravo_STANDARDS_TB_PREVIOUS.png", 21, 60, 1, 2 },
    { "Zentravo_STANDARDS_TB_NEXT.png", 21, 60, 1, 2 },
    { "Zentravo_STANDARDS_TB_PRESET_2st.png", 41, 60, 1, 2 },
    { "Zentravo_STANDARDS_TB_TOOLS_2st.png", 41, 60, 1, 2 },
};

// The images written once per mode into a temporary folder and read back as the
// editor reads them, shared by the tests below.
class WrittenImages : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new juce::TemporaryFile();
        for (bool testMode : { false, true })
        {
            const auto dir = folder->getFile().getChildFile(testMode ? "gui-testmode" : "gui");
            ASSERT_TRUE(writeArtFiles(dir, testMode));
            for (int id = 0; id < kArtFileCount; ++id)
                loaded[testMode][id] = juce::ImageFileFormat::loadFrom(dir.getChildFile(kArtFiles[(size_t) id].name));
        }
    }
    static void TearDownTestSuite()
    {
        folder->getFile().deleteRecursively();
        delete folder;
        folder = nullptr;
        for (auto& mode : loaded)
            for (auto& image : mode)
                image = {};
    }
    static juce::File dir(bool testMode) { return folder->getFile().getChildFile(testMode ? "gui-testmode" : "gui"); }

    static inline juce::TemporaryFile* folder = nullptr;
    static inline juce::Image loaded[2][kArtFileCount];
};

TEST_F(WrittenImages, EveryFileHasItsNameSizeAndGridInBothModes)
{
    for (bool testMode : { false, true })
    {
        SCOPED_TRACE(testMode ? "test mode" : "real images");
        std::set<juce::String> names;
        for (const auto& f : dir(testMode).findChildFiles(juce::File::findFiles, false))
            names.insert(f.getFileName());
        EXPECT_EQ(names.size(), std::size(kExpected)) << "the folder holds exactly the editor's files";
        for (const auto& e : kExpected)
        {
            SCOPED_TRACE(e.name);
            const int id = findArtFile(e.name);
            ASSERT_GE(id, 0);
            EXPECT_EQ(names.count(e.name), 1u);
            const auto& image = loaded[testMode][id];
            ASSERT_TRUE(image.isValid());
            EXPECT_EQ(image.getWidth(), e.width);
            EXPECT_EQ(image.getHeight(), e.height);
            const ArtFile& f = kArtFiles[(size_t) id];
            EXPECT_EQ(f.columns, e.columns);
            EXPECT_EQ(f.rows, e.rows);
            EXPECT_EQ(f.width(), e.width);
            EXPECT_EQ(f.height(), e.height);
        }
    }
}

// Every pixel of a frame or glyph cell names its file and index; the clear last
// column of the blue and red fonts stays clear.
TEST_F(WrittenImages, TestModeColoursDecodeToEachFrameAndGlyph)
{
    for (int id = 0; id < kArtFileCount; ++id)
    {
        const ArtFile& f = kArtFiles[(size_t) id];
        SCOPED_TRACE(f.name);
        const auto& image = loaded[1][id];
        ASSERT_TRUE(image.isValid());
        int wrong = 0;
        auto expectPixel = [&](int x, int y, int index) {
            const auto c = image.getPixelAt(x, y);
            if (decodeFileId(c) != id || decodeFrameIndex(c) != index)
                ++wrong;
        };
        if (f.kind == ArtKind::font)
        {
            for (int glyph = 0; glyph < kGlyphCount; ++glyph)
            {
                const int cellX = glyphCellX(glyph);
                const int w = kGlyphWidths[(size_t) glyph];
                const int filled = fontLeavesLastColumnClear(id) ? w - 1 : w;
                for (int y = 0; y < image.getHeight(); ++y)
                {
                    for (int x = cellX; x < cellX + filled; ++x)
                        expectPixel(x, y, glyph);
                    if (filled < w && image.getPixelAt(cellX + w - 1, y).getAlpha() != 0)
                        ++wrong;
                }
            }
        }
        else
        {
            for (int i = 0; i < f.frameCount(); ++i)
                for (int y = f.frameY(i); y < f.frameY(i) + f.frameHeight; ++y)
                    for (int x = f.frameX(i); x < f.frameX(i) + f.frameWidth; ++x)
                        expectPixel(x, y, i);
        }
        EXPECT_EQ(wrong, 0) << "pixels that do not decode to their frame or glyph";
    }
}

TEST(TestModeColours, OtherPixelsDecodeToNothing)
{
    EXPECT_EQ(decodeFrameIndex(frameColour(kDial, 130)), 130);
    EXPECT_EQ(decodeFileId(frameColour(kBarTools, 1)), (int) kBarTools);
    const juce::Colour others[] = {
        juce::Colours::transparentBlack,
        juce::Colours::white,
        frameColour(kDial, 7).withAlpha((juce::uint8) 0xfe),                  // blended edge
        frameColour(kDial, 7).interpolatedWith(frameColour(kDial, 8), 0.5f),  // between two frames
        juce::Colour((juce::uint8)(0x80 + kDial), (juce::uint8) 7, (juce::uint8)(testModeCheckByte(kDial, 7) ^ 1),
                     (juce::uint8) 0xff),  // wrong check byte
        juce::Colour(0xff323e44),          // the panel's slate
    };
    for (const auto& c : others)
    {
        EXPECT_EQ(decodeFrameIndex(c), -1) << c.toDisplayString(true);
        EXPECT_EQ(decodeFileId(c), -1) << c.toDisplayString(true);
    }
}

// Drawn with a spacing of -1 the blue and red glyphs overlap on their clear last
// column and keep one clear column before it, so neighbours never touch; the
// selection font is solid (inverse video).
TEST_F(WrittenImages, DisplayFontsKeepTheirCellRules)
{
    for (int id : { (int) kFontBlue, (int) kFontRed, (int) kFontBlueNeg })
    {
        SCOPED_TRACE(kArtFiles[(size_t) id].name);
        const auto& image = loaded[0][id];
        ASSERT_TRUE(image.isValid());
        for (int glyph = 0; glyph < kGlyphCount; ++glyph)
        {
            const int cellX = glyphCellX(glyph);
            const int w = kGlyphWidths[(size_t) glyph];
            int opaque = 0, inGapColumns = 0, transparent = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = cellX; x < cellX + w; ++x)
                {
                    const auto a = image.getPixelAt(x, y).getAlpha();
                    opaque += a == 0xff;
                    transparent += a == 0;
                    inGapColumns += a != 0 && x >= cellX + w - 2;
                }
            if (id == kFontBlueNeg)
            {
                EXPECT_EQ(transparent, 0) << "selection glyph " << glyph << " has holes";
                continue;
            }
            EXPECT_EQ(inGapColumns, 0) << "glyph " << glyph << " reaches into its last two columns";
            if (glyph != 0)
            {
                EXPECT_GT(opaque, 0) << "glyph " << glyph << " is empty";
            }
        }
    }
}

// Images that must cover what lies under them: the panel (the editor's white
// would show through) and the lit meter bars (the trough would show through).
TEST_F(WrittenImages, PanelAndMeterBarsAreOpaque)
{
    for (int id : { (int) kPanel, (int) kOutputMeter, (int) kEnvInputMeter, (int) kEnvLevelMeter })
    {
        const auto& image = loaded[0][id];
        ASSERT_TRUE(image.isValid());
        int seeThrough = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                seeThrough += image.getPixelAt(x, y).getAlpha() != 0xff;
        EXPECT_EQ(seeThrough, 0) << kArtFiles[(size_t) id].name;
    }
}

// The widgets paint no background: the panel must hold a dark window under each
// field, readout and display where the editor puts it (editor coordinates).
TEST_F(WrittenImages, PanelHasAWindowUnderEveryFieldAndDisplay)
{
    struct Place
    {
        const char* what;
        int x, y, w, h;
    };
    std::vector<Place> places = {
        { "ReflType choice", 15, 372, 64, 20 },
        { "Late Alg choice", 15, 466, 64, 20 },
        { "left peak", 586, 81, 24, 15 },
        { "right peak", 627, 81, 24, 15 },
        { "preset name", 187, 6, 174, 18 },
        { "time display", 121, 61, 310, 64 },
        { "XY pad", 33, 55, 76, 76 },
        { "decay display", 152, 150, 278, 153 },
        { "input damping plot", 38, 149, 96, 64 },
        { "late damping plot", 38, 238, 96, 64 },
        { "left output meter", 592, 99, 11, 169 },
        { "right output meter", 635, 99, 11, 169 },
        { "envelope input meter", 477, 99, 11, 73 },
        { "envelope level meter", 524, 99, 11, 73 },
    };
    // Value fields 44 x 14 right below each knob.
    const int knobs[][2] = { { 464, 190 }, { 516, 190 }, { 464, 258 }, { 516, 258 }, { 120, 342 }, { 180, 342 },
                             { 232, 342 }, { 292, 342 }, { 344, 342 }, { 404, 342 }, { 464, 342 }, { 516, 342 },
                             { 120, 436 }, { 180, 436 }, { 232, 436 }, { 292, 436 }, { 344, 436 }, { 404, 436 },
                             { 464, 436 }, { 516, 436 }, { 597, 289 }, { 597, 359 }, { 597, 436 } };
    for (const auto& k : knobs)
        places.push_back({ "value field", k[0], k[1] + 36, 44, 14 });

    const auto& panel = loaded[0][kPanel];
    ASSERT_TRUE(panel.isValid());
    const float plate = panel.getPixelAt(10, 330).getBrightness();  // a plate's face beside the fields
    for (const auto& p : places)
    {
        // Inside, away from the window's own bevel and from text drawn on it.
        const float inside = panel.getPixelAt(p.x + 2, p.y + p.h - 2).getBrightness();
        EXPECT_LT(inside, plate * 0.6f) << p.what << " at " << p.x << ", " << p.y;
        // And the window ends at the place: just outside it the panel is lighter.
        const float beside = panel.getPixelAt(p.x + p.w + 2, p.y + p.h / 2).getBrightness();
        EXPECT_GT(beside, inside) << p.what << " at " << p.x << ", " << p.y;
    }
}

// The output bars' peak line is one row of the lit image: every row must show.
TEST_F(WrittenImages, EveryRowOfTheOutputMeterShowsAsAPeakLine)
{
    const auto& image = loaded[0][kOutputMeter];
    ASSERT_TRUE(image.isValid());
    for (int y = 0; y < image.getHeight(); ++y)
        EXPECT_GT(image.getPixelAt(image.getWidth() / 2, y).getBrightness(), 0.4f) << "row " << y;  // the trough: 0.14
}

// Every step of the knob and every state of a button looks different.
TEST_F(WrittenImages, NoTwoNeighbouringFramesAreAlike)
{
    for (int id = 0; id < kArtFileCount; ++id)
    {
        const ArtFile& f = kArtFiles[(size_t) id];
        if (f.kind != ArtKind::strip || f.frameCount() < 2 || id == kHandleRed)
            continue;
        SCOPED_TRACE(f.name);
        const auto& image = loaded[0][id];
        for (int i = 1; i < f.frameCount(); ++i)
        {
            bool differs = false;
            for (int y = 0; y < f.frameHeight && !differs; ++y)
                for (int x = 0; x < f.frameWidth && !differs; ++x)
                    differs = image.getPixelAt(f.frameX(i) + x, f.frameY(i) + y) !=
                              image.getPixelAt(f.frameX(i - 1) + x, f.frameY(i - 1) + y);
            EXPECT_TRUE(differs) << "frames " << i - 1 << " and " << i;
        }
    }
}

// The device pixels a panel rectangle reaches when the editor draws the panel at
// scale (its interface scale): JUCE's image filter samples device pixel d at
// source position (d + 0.5) / scale - 0.5 and mixes the two source pixels on
// either side, so a rectangle [x0, x1) of source pixels reaches every d whose
// position lies in (x0 - 1, x1). At scale 1 that is the rectangle itself.
juce::Rectangle<int> DeviceFootprint(juce::Rectangle<int> box, double scale)
{
    const auto range = [scale](int from, int to) {
        const int first = (int) std::floor(scale * (from - 0.5) - 0.5) + 1;
        const int end = (int) std::ceil(scale * (to + 0.5) - 0.5);
        return juce::Range<int>(first, end);
    };
    const auto xs = range(box.getX(), box.getRight());
    const auto ys = range(box.getY(), box.getBottom());
    return { xs.getStart(), ys.getStart(), xs.getLength(), ys.getLength() };
}

TEST(PanelLabels, NoDevicePixelShowsTwoTextsOfThePanelAtAnyInterfaceScale)
{
    std::vector<PanelLabel> labels;
    drawPanel(&labels);
    // The scale marks, legends, headings, axis labels and the product name.
    ASSERT_GT(labels.size(), 80u);
    std::set<juce::String> texts;
    for (const PanelLabel& l : labels)
    {
        texts.insert(l.text);
        EXPECT_TRUE(juce::Rectangle<int>(670, 512).contains(l.box)) << l.text << " at " << l.box.toString();
    }
    for (const char* text : { "-72", "-36", "ENV", "Thresh", "IN", "GAIN", "CALDRINE 6", "DECAY" })
        EXPECT_EQ(texts.count(text), 1u) << "no text " << text;
    for (const double scale : { 1.0, 1.5, 2.0 })
    {
        SCOPED_TRACE("interface scale " + std::to_string(scale));
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(DeviceFootprint(labels[i].box, scale).intersects(DeviceFootprint(labels[j].box, scale)))
                    << '"' << labels[i].text << "\" at " << labels[i].box.toString() << " and \"" << labels[j].text
                    << "\" at " << labels[j].box.toString();
    }
}

TEST(Generator, TwoRunsGiveIdenticalBytes)
{
    for (int id = 0; id < kArtFileCount; ++id)
    {
        EXPECT_EQ(encodePng(drawArtFile(id)), encodePng(drawArtFile(id))) << kArtFiles[(size_t) id].name;
        EXPECT_EQ(encodePng(drawTestModeFile(id)), encodePng(drawTestModeFile(id))) << kArtFiles[(size_t) id].name;
    }
    EXPECT_EQ(encodePng(drawLogo()), encodePng(drawLogo()));
    EXPECT_EQ(encodePng(drawPreview()), encodePng(drawPreview()));
}

TEST(Generator, ReproducesTheCommittedLogo)
{
    const auto logo = drawLogo();
    EXPECT_EQ(logo.getWidth(), kLogoWidth);
    EXPECT_EQ(logo.getHeight(), kLogoHeight);
    juce::MemoryBlock committed;
    ASSERT_TRUE(juce::File(CALDRINE_COMMITTED_LOGO).loadFileAsData(committed)) << CALDRINE_COMMITTED_LOGO;
    EXPECT_TRUE(encodePng(logo) == committed)
        << "the drawing changed: write the logo again with caldrine-artgen --logo resources/Caldrine6Logo.png";
}
}  // namespace
