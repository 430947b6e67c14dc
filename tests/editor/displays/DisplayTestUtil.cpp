/*
 * Puts a display under test on an opaque background, then examines the resulting image pixel by
 * pixel. The backdrop borrows the display as a child and paints either a flat colour or a cut of
 * the panel behind it. The two searches share one scan area rule and take a predicate, which the
 * small factory functions below them build. The golden comparison works on its own: it saves the
 * image, then either rewrites the stored PNG or counts the pixels that differ from it.
 */
#include "DisplayTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ArtTestMode.h"
#include "EditorHarness.h"
#include "GuiImageFiles.h"
#include "ImageStrip.h"
#include "ProductInfo.h"

namespace
{
// Anti-aliased edges may land one step apart between renderers.
constexpr int kChannelTolerance = 24;
// Differing pixels allowed, as a fraction of the image.
constexpr double kPixelFractionTolerance = 0.005;
}  // namespace

DisplayBackdrop::DisplayBackdrop(juce::Component& d, juce::Colour c) : display(d), colour(c)
{
    // An opaque component has to cover its whole area itself, which is why both branches of paint
    // fill the full bounds.
    setOpaque(true);
    setSize(display.getWidth(), display.getHeight());
    addAndMakeVisible(display);
    display.setTopLeftPosition(0, 0);
}

// The place is in panel image pixels. It sets the backdrop's size and the source offset in paint,
// while the display itself still sits at 0, 0.
DisplayBackdrop::DisplayBackdrop(juce::Component& d, juce::Rectangle<int> p)
    : display(d), panel(ImageStrip::LoadImageFile(getGuiImageFile(GuiImageFiles::kPanel))), place(p)
{
    setOpaque(true);
    setSize(place.getWidth(), place.getHeight());
    addAndMakeVisible(display);
    display.setTopLeftPosition(0, 0);
}

// The display belongs to the caller, so it is only detached here, not deleted.
DisplayBackdrop::~DisplayBackdrop() { removeChildComponent(&display); }

void DisplayBackdrop::paint(juce::Graphics& g)
{
    if (panel.isValid())
        g.drawImage(panel, 0, 0, place.getWidth(), place.getHeight(), place.getX(), place.getY(), place.getWidth(),
                    place.getHeight());
    else
        g.fillAll(colour);
}

static juce::Rectangle<int> AreaOf(const juce::Image& image, juce::Rectangle<int> area)
{
    // An empty area stands for the whole image. Anything else is clipped, so the loops stay on
    // real pixels.
    return area.isEmpty() ? image.getBounds() : area.getIntersection(image.getBounds());
}

juce::Rectangle<int> MatchingBounds(const juce::Image& image, const std::function<bool(juce::Colour)>& match,
                                    juce::Rectangle<int> area)
{
    const auto a = AreaOf(image, area);
    // The bounds start inside out, so the first match sets all four edges; if x1 is still left of
    // x0 at the end, nothing matched.
    int x0 = a.getRight(), y0 = a.getBottom(), x1 = a.getX() - 1, y1 = a.getY() - 1;
    for (int y = a.getY(); y < a.getBottom(); ++y)
        for (int x = a.getX(); x < a.getRight(); ++x)
            if (match(image.getPixelAt(x, y)))
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // x1 and y1 are the last matching pixels, hence the + 1: matches in column 80 alone give a
    // width of 1.
    return x1 < x0 ? juce::Rectangle<int>() : juce::Rectangle<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

int CountMatching(const juce::Image& image, const std::function<bool(juce::Colour)>& match, juce::Rectangle<int> area)
{
    const auto a = AreaOf(image, area);
    int n = 0;
    for (int y = a.getY(); y < a.getBottom(); ++y)
        for (int x = a.getX(); x < a.getRight(); ++x)
            if (match(image.getPixelAt(x, y)))
                ++n;
    return n;
}

std::function<bool(juce::Colour)> IsTestModePixel(int file, int frame)
{
    return [file, frame](juce::Colour c)
    { return artgen::decodeFileId(c) == file && (frame < 0 || artgen::decodeFrameIndex(c) == frame); };
}

std::function<bool(juce::Colour)> IsColour(juce::Colour want)
{
    return [want](juce::Colour c) { return c.getARGB() == want.getARGB(); };
}

std::function<bool(juce::Colour)> IsNear(juce::Colour want, int tolerance)
{
    return [want, tolerance](juce::Colour c)
    {
        return std::abs(c.getRed() - want.getRed()) <= tolerance && std::abs(c.getGreen() - want.getGreen()) <= tolerance &&
               std::abs(c.getBlue() - want.getBlue()) <= tolerance && std::abs(c.getAlpha() - want.getAlpha()) <= tolerance;
    };
}

void ExpectMatchesGolden(const juce::Image& image, const juce::String& name)
{
    // Saved before any assertion can return, so the actual image is there even when the golden is
    // missing or has another size.
    SavePng(image, "golden-actual-" + name);
    const juce::File golden = juce::File(CALDRINE_EDITOR_TEST_GOLDEN_DIR).getChildFile(name + ".png");
    const char* update = std::getenv("CALDRINE_UPDATE_GOLDENS");
    if (update != nullptr && juce::String(update) == "1")
    {
        // A JUCE file stream appends to an existing file, so the old golden has to go first.
        golden.deleteFile();
        juce::FileOutputStream out(golden);
        juce::PNGImageFormat png;
        ASSERT_TRUE(out.openedOk() && png.writeImageToStream(image, out)) << golden.getFullPathName();
        return;
    }
    const juce::Image want = juce::ImageFileFormat::loadFrom(golden);
    ASSERT_TRUE(want.isValid()) << "no golden " << golden.getFullPathName()
                                << " (CALDRINE_UPDATE_GOLDENS=1 writes it)";
    // The loop below reads both images at the same coordinates, so it relies on equal sizes.
    ASSERT_EQ(want.getBounds(), image.getBounds()) << name;

    juce::Image diff(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    int differing = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour a = image.getPixelAt(x, y);
            const juce::Colour b = want.getPixelAt(x, y);
            // The largest channel difference decides: 24 still passes, 25 counts the pixel once.
            const int d = std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                    std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
            if (d > kChannelTolerance)
            {
                ++differing;
                diff.setPixelAt(x, y, juce::Colours::red);
            }
        }
    // Rounded down: a 310 by 64 image allows 99 pixels, a 116 by 84 one 48.
    const int allowed = (int) (kPixelFractionTolerance * image.getWidth() * image.getHeight());
    if (differing > allowed)
        SavePng(diff, "golden-diff-" + name);
    EXPECT_LE(differing, allowed) << name << ": " << differing << " pixels differ from " << golden.getFullPathName();
}
