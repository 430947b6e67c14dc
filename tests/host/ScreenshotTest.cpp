// The editor through the real VST3 path: caldrine-host opens the bundle's view in
// a top-level window and writes the window's pixels. Each picture is compared
// with a small golden image (the picture box-filtered down by kGoldenFactor)
// within a tolerance, so a misplaced control or a missing image fails while a
// different font hinting does not.
//
// CALDRINE_UPDATE_GOLDENS=1 writes the golden images anew from this run (look at
// the full-size pictures in editor-test-output first). CALDRINE_HOST,
// CALDRINE_BUNDLE and CALDRINE_HOST_RUNNER point the tests at another build's
// host and bundle (the Windows module's under wine), with the pictures named
// after CALDRINE_SCREENSHOT_PREFIX.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Cd6Processor.h"
#include "PresetRecord.h"
#include "ProcessorRig.h"
#include "ProductInfo.h"
#include "ZtParameter.h"

namespace
{
constexpr int kGoldenFactor = 5;          // 670 x 512 becomes 134 x 102
constexpr double kMeanTolerance = 2.5;    // mean absolute difference per channel, 0..255
constexpr double kPixelTolerance = 40.0;  // a pixel differs when a channel is off by more
constexpr double kMaxDifferingShare = 0.01;

std::string Env(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0 ? v : fallback;
}

juce::File Output() { return juce::File(CALDRINE_SCREENSHOT_OUTPUT); }

// Runs caldrine-host screenshot; returns the exit status and keeps its output.
// wrapper, when given, is the command the host runs under (a display of its own).
int RunScreenshot(const juce::File& png, const std::vector<juce::String>& extra, juce::String& output,
                  const juce::StringArray& wrapper = {})
{
    // CALDRINE_HOST_RUNNER runs the host (wine for the Windows build's host).
    juce::StringArray args(wrapper);
    if (const std::string runner = Env("CALDRINE_HOST_RUNNER", ""); !runner.empty())
        args.add(runner);
    args.addArray({ Env("CALDRINE_HOST", CALDRINE_HOST_BIN), "screenshot", png.getFullPathName(), "--plugin",
                    Env("CALDRINE_BUNDLE", CALDRINE_BUNDLE) });
    for (const auto& a : extra)
        args.add(a);
    juce::ChildProcess child;
    if (!child.start(args))
        return -1;
    output = child.readAllProcessOutput();
    child.waitForProcessToFinish(60000);
    return static_cast<int>(child.getExitCode());
}

juce::Image Reduce(const juce::Image& image)
{
    const int w = image.getWidth() / kGoldenFactor;
    const int h = image.getHeight() / kGoldenFactor;
    juce::Image small(juce::Image::RGB, w, h, false);
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < kGoldenFactor; ++dy)
                for (int dx = 0; dx < kGoldenFactor; ++dx)
                {
                    const juce::Colour c = src.getPixelColour(x * kGoldenFactor + dx, y * kGoldenFactor + dy);
                    r += c.getRed();
                    g += c.getGreen();
                    b += c.getBlue();
                }
            const int n = kGoldenFactor * kGoldenFactor;
            small.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>(r / n), static_cast<juce::uint8>(g / n),
                                          static_cast<juce::uint8>(b / n)));
        }
    return small;
}

struct Difference
{
    double mean = 0.0;   // per channel, 0..255
    double share = 0.0;  // of the pixels off by more than kPixelTolerance
};

Difference Compare(const juce::Image& a, const juce::Image& b)
{
    Difference d;
    double sum = 0.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int c[3] = { std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                               std::abs(p.getBlue() - q.getBlue()) };
            sum += c[0] + c[1] + c[2];
            if (std::max({ c[0], c[1], c[2] }) > kPixelTolerance)
                ++differing;
        }
    const double pixels = a.getWidth() * a.getHeight();
    d.mean = sum / (3.0 * pixels);
    d.share = differing / pixels;
    return d;
}

juce::Image Golden(const juce::String& name)
{
    return juce::ImageFileFormat::loadFrom(juce::File(CALDRINE_SCREENSHOT_GOLDEN).getChildFile(name + ".png"));
}

void ExpectMatchesGolden(const juce::Image& picture, const juce::String& name)
{
    const juce::Image small = Reduce(picture);
    const juce::File golden = juce::File(CALDRINE_SCREENSHOT_GOLDEN).getChildFile(name + ".png");
    if (Env("CALDRINE_UPDATE_GOLDENS", "") == "1")
    {
        golden.getParentDirectory().createDirectory();
        golden.deleteFile();
        juce::FileOutputStream out(golden);
        juce::PNGImageFormat().writeImageToStream(small, out);
        return;
    }
    const juce::Image expected = Golden(name);
    ASSERT_TRUE(expected.isValid()) << "no golden image " << golden.getFullPathName();
    ASSERT_EQ(expected.getWidth(), small.getWidth());
    ASSERT_EQ(expected.getHeight(), small.getHeight());
    const Difference d = Compare(small, expected);
    EXPECT_LE(d.mean, kMeanTolerance) << name;
    EXPECT_LE(d.share, kMaxDifferingShare) << name;
}

juce::Image Shoot(const juce::String& name, const std::vector<juce::String>& extra)
{
    const juce::File png =
        Output().getChildFile(juce::String(Env("CALDRINE_SCREENSHOT_PREFIX", "screenshot-")) + name + ".png");
    Output().createDirectory();
    png.deleteFile();
    juce::String output;
    const int status = RunScreenshot(png, extra, output);
    EXPECT_EQ(status, 0) << output;
    return juce::ImageFileFormat::loadFrom(png);
}

class Screenshot : public ::testing::Test
{
protected:
    // The bundle is not installed: it finds the build's images through the
    // environment the host hands down.
    void SetUp() override { setenv(kGuiFolderVariable, CALDRINE_SCREENSHOT_GUI_IMAGES, 1); }
    void TearDown() override { unsetenv(kGuiFolderVariable); }
};
}  // namespace

TEST_F(Screenshot, DefaultSettingsShowTheWholeEditor)
{
    const juce::Image picture = Shoot("default", {});
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), 670);
    EXPECT_EQ(picture.getHeight(), 512);
    ExpectMatchesGolden(picture, "default");
}

TEST_F(Screenshot, AnotherPresetAsTheHostEntersItsValues)
{
    // Every value of a factory preset, typed as a host's entry field passes it.
    auto processor = MakeProcessor();
    const int preset = 20;
    const float* values = Cd6PlugDescriptor.factoryPresets[preset].values;
    std::vector<juce::String> extra;
    for (int i = 0; i < processor->getNumParams(); ++i)
    {
        ZtParameter* p = processor->getParameter(i);
        extra.push_back("--set");
        extra.push_back(juce::String(i) + "=" + p->getText(p->toNormalised(values[i]), 64));
    }
    const juce::Image picture = Shoot("preset", extra);
    ASSERT_TRUE(picture.isValid());
    ExpectMatchesGolden(picture, "preset");
    // The tolerance still tells two settings apart: the default picture fails here.
    const juce::Image other = Golden("default");
    if (other.isValid())
    {
        const Difference d = Compare(Reduce(picture), other);
        EXPECT_TRUE(d.mean > kMeanTolerance || d.share > kMaxDifferingShare) << d.mean << " " << d.share;
    }
}

TEST_F(Screenshot, ScaleDoublesTheWindow)
{
    const juce::Image picture = Shoot("scale-200", { "--scale", "200" });
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), 1340);
    EXPECT_EQ(picture.getHeight(), 1024);
}

TEST_F(Screenshot, AWindowLargerThanTheScreenIsRefusedInOneLine)
{
    if (!Env("CALDRINE_HOST_RUNNER", "").empty())
        GTEST_SKIP() << "the host's runner keeps the display it started on";
    // xvfb-run's default screen is 1280 x 1024; the editor at 200 % is 1340 x 1024.
    const juce::File png = Output().getChildFile("screenshot-too-large.png");
    png.deleteFile();
    juce::String output;
    const int status = RunScreenshot(png, { "--scale", "200" }, output,
                                     { "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp" });
    EXPECT_EQ(status, 2) << output;
    EXPECT_TRUE(output.contains("the window is 1340 x 1024 at 0, 0 and the screen 1280 x 1024")) << output;
    EXPECT_FALSE(output.contains("X Error")) << output;
    EXPECT_EQ(juce::StringArray::fromLines(output.trim()).size(), 1) << output;
    EXPECT_FALSE(png.exists());
}

TEST_F(Screenshot, BadArgumentsWriteNothing)
{
    const juce::File png = Output().getChildFile("screenshot-refused.png");
    png.deleteFile();
    juce::String output;
    EXPECT_EQ(RunScreenshot(png, { "--scale", "7" }, output), 2);
    EXPECT_TRUE(output.contains("--scale 7")) << output;
    EXPECT_EQ(RunScreenshot(png, { "--set", "99=1" }, output), 2);
    EXPECT_FALSE(png.exists());
}
