// The decay surface: the strips its profile makes (shapes, cut at 5 s, rows on
// the floor), then the display in a real window: background, labels, goldens.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "ArtFiles.h"
#include "ArtTestMode.h"
#include "DisplayTestUtil.h"
#include "EdrComp.h"
#include "EditorHarness.h"
#include "ProjectionCamera.h"
#include "ZtCDC.h"

namespace
{
using Row = EdrComp::ProfileRow;
using Strip = EdrComp::SurfaceStrip;

// Every row at level dB and decay seconds, then the listed rows changed.
struct Profile
{
    Row rows[kDecaySurfaceRows];
    Profile(float db, float seconds)
    {
        for (Row& r : rows)
            r = {db, seconds};
    }
    Profile& set(int k, float db, float seconds)
    {
        rows[k] = {db, seconds};
        return *this;
    }
};

void ExpectPoint(const EdrComp::SurfacePoint& p, float time, float height, float position, const char* what)
{
    EXPECT_NEAR(p.time, time, 1e-4f) << what;
    EXPECT_NEAR(p.height, height, 1e-4f) << what;
    EXPECT_NEAR(p.position, position, 1e-4f) << what;
}
}  // namespace

TEST(EdrCompSurface, StripShapesFollowTheRows)
{
    struct Case
    {
        const char* what;
        Profile profile;
        int strips;          // strips built
        int lastCount;       // corners of the last strip
    };
    const Case cases[] = {
        {"all rows at 0 dB, 2 s: nine quadrilaterals", Profile(0.0f, 2.0f), 9, 4},
        {"row 0 on the floor: no surface at all", Profile(0.0f, 2.0f).set(0, -30.0f, 2.0f), 0, 0},
        {"row 3 on the floor: the strip before it is a triangle", Profile(0.0f, 2.0f).set(3, -30.0f, 2.0f), 3, 3},
        {"rows after an invalid one are not drawn", Profile(0.0f, 2.0f).set(3, -40.0f, 2.0f).set(5, 0.0f, 2.0f), 3, 3},
        {"a row cut at 5 s next to an uncut one: pentagon", Profile(0.0f, 4.0f).set(1, 0.0f, 8.0f), 9, 4},
        {"every row cut at 5 s: quadrilaterals", Profile(0.0f, 8.0f), 9, 4},
    };
    for (const Case& c : cases)
    {
        Strip strips[kDecaySurfaceRows - 1];
        const int n = EdrComp::BuildSurface(c.profile.rows, strips);
        ASSERT_EQ(n, c.strips) << c.what;
        if (n > 0)
        {
            EXPECT_EQ(strips[n - 1].count, c.lastCount) << c.what;
        }
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(strips[i].row, i) << c.what;
    }
}

TEST(EdrCompSurface, HeightsTimesAndCutsAreWhereTheDecayPutsThem)
{
    Strip strips[kDecaySurfaceRows - 1];

    // 0 dB and 2 s: height 3, at -30 dB after 2 s (a straight 60 dB decay).
    EdrComp::BuildSurface(Profile(0.0f, 2.0f).rows, strips);
    ExpectPoint(strips[0].points[0], 0.0f, 3.0f, 0.0f, "A of row 0");
    ExpectPoint(strips[0].points[1], 2.0f, 0.0f, 0.0f, "B of row 0");
    ExpectPoint(strips[0].points[2], 2.0f, 0.0f, 0.3f, "B of row 1");
    ExpectPoint(strips[0].points[3], 0.0f, 3.0f, 0.3f, "A of row 1");

    // +10 dB and 4 s reach -30 dB after 2 x 4 x 40 / 70 s.
    EdrComp::BuildSurface(Profile(10.0f, 4.0f).rows, strips);
    ExpectPoint(strips[0].points[1], 2.0f * 4.0f * 40.0f / 70.0f, 0.0f, 0.0f, "+10 dB, 4 s");

    // Row 1 at 8 s is cut at 5 s with height (8 - 5) x 3 / 8; its neighbours at
    // 4 s make pentagons through the floor point at 5 s between them.
    EdrComp::BuildSurface(Profile(0.0f, 4.0f).set(1, 0.0f, 8.0f).rows, strips);
    ASSERT_EQ(strips[0].count, 5);
    ExpectPoint(strips[0].points[1], 4.0f, 0.0f, 0.0f, "row 0 uncut");
    ExpectPoint(strips[0].points[2], 5.0f, 0.0f, 0.0f + 0.3f * (5.0f - 4.0f) / (8.0f - 4.0f), "floor at 5 s");
    ExpectPoint(strips[0].points[3], 5.0f, 1.125f, 0.3f, "row 1 cut at 5 s");
    ASSERT_EQ(strips[1].count, 5);
    ExpectPoint(strips[1].points[1], 5.0f, 1.125f, 0.3f, "row 1 cut at 5 s");
    ExpectPoint(strips[1].points[2], 5.0f, 0.0f, 0.3f + 0.3f * (5.0f - 8.0f) / (4.0f - 8.0f), "floor at 5 s");
    EXPECT_EQ(strips[2].count, 4);

    // Row 3 at -40 dB (height -1): the strip from row 2 (height 3) meets the floor
    // three quarters of the way to row 3.
    EdrComp::BuildSurface(Profile(0.0f, 2.0f).set(3, -40.0f, 2.0f).rows, strips);
    ExpectPoint(strips[2].points[2], 0.0f, 0.0f, 0.6f + 0.3f * 0.75f, "floor crossing");
}

TEST(EdrCompSurface, RowsAtMinus60DbDivideByNothing)
{
    // The time to the floor, 2 x D x (L + 30) / (L + 60), divides by zero at
    // -60 dB; such a row is below the floor and needs no time. Trap the division
    // so that computing it anyway stops the test.
    const Profile profile = Profile(-60.0f, 2.0f).set(0, 0.0f, 2.0f).set(1, -10.0f, 3.0f);
    Strip strips[kDecaySurfaceRows - 1];
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    const int n = EdrComp::BuildSurface(profile.rows, strips);
    fedisableexcept(FE_DIVBYZERO | FE_INVALID);
    EXPECT_EQ(n, 2);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < strips[i].count; ++j)
        {
            EXPECT_TRUE(std::isfinite(strips[i].points[j].time));
            EXPECT_TRUE(std::isfinite(strips[i].points[j].height));
            EXPECT_TRUE(std::isfinite(strips[i].points[j].position));
        }
    EXPECT_EQ(strips[1].count, 3);
}

// ---------------------------------------------------------------- in a window

namespace
{
constexpr int kWidth = 278;
constexpr int kHeight = 153;

juce::Rectangle<int> LabelRect(const ProjectionCamera* camera, float x, float y, float z, int dx, int dy)
{
    const ProjectionCamera::Point p = ProjectionCamera::Project(camera, x, y, z);
    return {(int) p.x + dx, (int) p.y + dy, 16, 8};
}
}  // namespace

TEST(EdrCompWindow, BlackBoxLabelsOnTheirRectanglesAndTheSurface)
{
    ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
    auto processor = MakePreparedProcessor();
    ShownDisplay<EdrComp> shown(*processor, kWidth, kHeight);
    const EdrComp& display = shown.display;
    const juce::Image& shot = shown.shot;
    SavePng(shot, "edr-testmode");

    // The effect's profile was read at the paint.
    EXPECT_GT(display.getProfile()[0].decaySeconds, 0.0f);

    // Black down to two rows above the bottom, which stay the editor's (only the
    // grid and the labels reach into them).
    EXPECT_EQ(shot.getPixelAt(270, 2), juce::Colour(0xff000000));
    EXPECT_EQ(shot.getPixelAt(270, 150), juce::Colour(0xff000000));
    EXPECT_EQ(CountMatching(shot, IsColour(juce::Colour(0xff000000)), {0, 151, 278, 2}), 0);
    EXPECT_GT(CountMatching(shot, IsColour(kGoldenBackdrop), {0, 151, 278, 2}), 278);

    // The first label of each axis on the rectangles the box corners give:
    // time 0 s under (78, 0, 0) at (29.2, 123.9), level -30 dB left of it,
    // the first frequency over (0, 0, 80) at (100.0, 14.5).
    struct Label
    {
        const char* what;
        juce::Rectangle<int> rect;
        int frame;
    };
    std::vector<Label> labels = {
        {"0 s", {22, 126, 16, 8}, 9},
        {"-30 dB", {5, 120, 16, 8}, 4},
        {"first frequency", {92, 1, 16, 8}, 16},
    };
    const ProjectionCamera* camera = display.getCamera();
    for (int i = 1; i < 5; ++i)
    {
        labels.push_back({"time", LabelRect(camera, 78.0f, 35.0f * i, 0.0f, -7, 3), 9 + i});
        labels.push_back({"level", LabelRect(camera, 78.0f, 0.0f, 20.0f * i, -24, -3), 4 + i});
    }
    for (int m = 1; m < 4; ++m)
        labels.push_back({"frequency", LabelRect(camera, 26.0f * m, 0.0f, 80.0f, -8, -13), 16 + m});
    for (const Label& l : labels)
    {
        // Whole labels (the surface stays off them), cut only by the display's
        // edge: the 4 s label reaches below it.
        const juce::Rectangle<int> shown = l.rect.getIntersection(display.getLocalBounds());
        EXPECT_EQ(MatchingBounds(shot, IsTestModePixel(artgen::kEdrLabels, l.frame)), shown) << l.what;
        EXPECT_EQ(CountMatching(shot, IsTestModePixel(artgen::kEdrLabels, l.frame)), shown.getWidth() * shown.getHeight())
            << l.what;
    }
    // Frames 0 to 3 and 14, 15 are not shown.
    for (int frame : {0, 1, 2, 3, 14, 15})
        EXPECT_EQ(CountMatching(shot, IsTestModePixel(artgen::kEdrLabels, frame)), 0) << frame;

    // Both grid colours are drawn.
    EXPECT_GT(CountMatching(shot, IsNear(juce::Colour(0xff95cdff), 8)), 200);
    EXPECT_GT(CountMatching(shot, IsNear(juce::Colour(0xff344a62), 8)), 200);
}

TEST(EdrCompWindow, WithoutTheLabelImageTheGridAndSurfaceStillDraw)
{
    const juce::File empty = juce::File::createTempFile("no-gui-images");
    empty.createDirectory();
    ScopedGuiImageFolder folder(empty);
    auto processor = MakePreparedProcessor();
    const juce::Image shot = ShownDisplay<EdrComp>(*processor, kWidth, kHeight).shot;
    EXPECT_EQ(CountMatching(shot, [](juce::Colour c) { return artgen::decodeFileId(c) >= 0; }), 0);
    EXPECT_EQ(CountMatching(shot, IsColour(juce::Colour(0xff000000)), {22, 126, 16, 8}) +
                  CountMatching(shot, IsColour(juce::Colour(0xff95cdff)), {22, 126, 16, 8}) +
                  CountMatching(shot, IsColour(juce::Colour(0xff344a62)), {22, 126, 16, 8}),
              CountMatching(shot, [](juce::Colour c) { return c.isOpaque(); }, {22, 126, 16, 8}));
    EXPECT_GT(CountMatching(shot, IsNear(juce::Colour(0xff95cdff), 8)), 200);
    // The surface's first strip in the colour of row 0 behind the layer's 85 %.
    EXPECT_GT(CountMatching(shot, [](juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 40 && c.getBlue() < 80; }),
              50);
    empty.deleteRecursively();
}

TEST(EdrCompWindow, GoldenImagesAtThreeSettings)
{
    struct Setting
    {
        const char* name;
        std::vector<std::pair<int, float>> values;  // index, plain value
    };
    const Setting settings[] = {
        {"edr-default", {}},
        // Long decay: the low rows pass 5 s and are cut there.
        {"edr-long-hall", {{kCdLateDecay, 9.0f}, {kCdLateSize, 1.4f}, {kCdLDampHiScale, 0.4f}}},
        // Dark input, short bright tail: the top rows drop towards the floor.
        {"edr-dark-short",
         {{kCdLateDecay, 0.8f}, {kCdEDampHiGain, -24.0f}, {kCdEDampHiFreq, 1500.0f}, {kCdLDampLoScale, 3.0f}}},
    };
    for (const Setting& s : settings)
    {
        ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
        auto processor = MakePreparedProcessor();
        for (const auto& [index, value] : s.values)
            processor->setParamPlainValue(index, value);
        ExpectMatchesGolden(ShownDisplay<EdrComp>(*processor, kWidth, kHeight).shot, s.name);
        SavePanelView<EdrComp>(*processor, {152, 150, kWidth, kHeight}, s.name);
    }
}
