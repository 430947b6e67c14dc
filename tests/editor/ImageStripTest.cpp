// Image strips: how an image is cut into frames, where each frame lies, and what
// a strip whose image is missing or broken does.
#include <gtest/gtest.h>

#include "ImageStrip.h"
#include "LogCapture.h"
#include "TestImages.h"

namespace
{
// A count of 0 in columns or rows asks the strip to derive it from the image; the expect fields
// hold the grid that must come out.
struct GridCase
{
    const char* what;
    int width, height;  // image
    int columns, rows;  // as the owner passes them
    int expectColumns, expectRows, expectFrameWidth, expectFrameHeight, expectCount;
};

// A derived count assumes square frames. One column of a 20 x 200 image makes frames 20 wide, so
// 200 / 20 gives 10 rows. When the division yields 0, as 20 / 200 does for the 200 x 20 image, the
// strip falls back to one frame covering the whole image.
const GridCase kGridCases[] = {
    { "vertical strip of square frames", 20, 200, 1, 0, 1, 10, 20, 20, 10 },
    { "knob strip of 131 frames", 44, 4716, 1, 131, 1, 131, 44, 36, 131 },
    { "horizontal strip of labels", 320, 8, 20, 1, 20, 1, 16, 8, 20 },
    { "grid of 3 x 2", 60, 40, 3, 2, 3, 2, 20, 20, 6 },
    { "columns derived from rows", 60, 40, 0, 2, 3, 2, 20, 20, 6 },
    { "single frame", 14, 14, 1, 1, 1, 1, 14, 14, 1 },
    { "derived rows 0 (wider than tall): whole image", 200, 20, 1, 0, 1, 1, 200, 20, 1 },
    { "derived columns 0 (taller than wide): whole image", 20, 200, 0, 1, 1, 1, 20, 200, 1 },
    { "both counts 0: whole image", 30, 30, 0, 0, 1, 1, 30, 30, 1 },
};

class ImageStripTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each gets its own folder and names such as
    // grid.png can repeat between tests.
    TempImageFolder images;
};
}  // namespace

TEST_F(ImageStripTest, GridDerivesCountsAndFrameSize)
{
    for (const GridCase& c : kGridCases)
    {
        SCOPED_TRACE(c.what);
        const ImageStrip strip(images.WriteGrid("grid.png", c.width, c.height), c.columns, c.rows);
        EXPECT_EQ(strip.getColumns(), c.expectColumns);
        EXPECT_EQ(strip.getRows(), c.expectRows);
        EXPECT_EQ(strip.getFrameWidth(), c.expectFrameWidth);
        EXPECT_EQ(strip.getFrameHeight(), c.expectFrameHeight);
        EXPECT_EQ(strip.getFrameCount(), c.expectCount);
        // Every frame lies inside the image.
        for (int i = 0; i < strip.getFrameCount(); ++i)
        {
            // The limit is inclusive because the last frame ends exactly on the edge: in the knob
            // strip, frame 130 starts at 4680 and 4680 + 36 is 4716, the image height.
            EXPECT_LE(strip.getFrameX(i) + strip.getFrameWidth(), c.width) << "frame " << i;
            EXPECT_LE(strip.getFrameY(i) + strip.getFrameHeight(), c.height) << "frame " << i;
        }
    }
}

TEST_F(ImageStripTest, SquareFramesFollowTheLongSide)
{
    struct Case
    {
        const char* what;
        int width, height, expectColumns, expectRows, expectSide;
    };
    // The short side is the frame's side and the long side holds the frames: 60 x 20 gives 60 / 20
    // = 3 columns of 20 x 20.
    const Case cases[] = {
        { "side by side", 60, 20, 3, 1, 20 },
        { "one above the other", 20, 60, 1, 3, 20 },
        { "one square", 16, 16, 1, 1, 16 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ImageStrip strip;
        strip.loadSquareFrames(images.WriteGrid("square.png", c.width, c.height));
        EXPECT_EQ(strip.getColumns(), c.expectColumns);
        EXPECT_EQ(strip.getRows(), c.expectRows);
        EXPECT_EQ(strip.getFrameCount(), c.expectColumns * c.expectRows);
        EXPECT_EQ(strip.getFrameWidth(), c.expectSide);
        EXPECT_EQ(strip.getFrameHeight(), c.expectSide);
    }
}

TEST_F(ImageStripTest, FramesRunDownEachColumnFirst)
{
    // 3 columns x 2 rows of 20 x 20.
    const ImageStrip strip(images.WriteGrid("grid.png", 60, 40), 3, 2);
    struct Case
    {
        int index, x, y;
    };
    // The column is index / rows and the row is index % rows. With 2 rows, index 5 is column 2,
    // row 1, which lies at x 40, y 20.
    const Case cases[] = {
        { 0, 0, 0 },   { 1, 0, 20 }, { 2, 20, 0 }, { 3, 20, 20 },
        { 5, 40, 20 }, { -1, 0, 0 }, { -5, 0, 0 },  // negative indices count as 0
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(strip.getFrameX(c.index), c.x) << "frame " << c.index;
        EXPECT_EQ(strip.getFrameY(c.index), c.y) << "frame " << c.index;
    }
    // No upper clamp: the position just goes on past the image.
    EXPECT_EQ(strip.getFrameX(6), 60);

    // With a single column the index is the row, so x stays 0 and only y grows, up to 4680 for the
    // last frame.
    const ImageStrip knob(images.WriteGrid("dial.png", 44, 4716), 1, 131);
    EXPECT_EQ(knob.getFrameX(130), 0);
    EXPECT_EQ(knob.getFrameY(130), 130 * 36);
}

TEST_F(ImageStripTest, DrawFrameCopiesThatFrame)
{
    // The image is painted with the same 3 x 2 grid that the strip is given, and WriteGrid numbers
    // its cells down each column too. Only then does cell colour i stand for frame i.
    const ImageStrip strip(images.WriteGrid("grid.png", 60, 40, 3, 2), 3, 2);
    for (int i = 0; i < strip.getFrameCount(); ++i)
    {
        juce::Image out = Canvas(20, 20);
        {
            // The inner scope ends the Graphics before the pixels are read back.
            juce::Graphics g(out);
            strip.drawFrame(g, i, { 0, 0, 20, 20 });
        }
        // Opposite corners are checked because a cut that is one pixel off would show a
        // neighbour's colour, or nothing, in one of them.
        EXPECT_EQ(out.getPixelAt(0, 0), IndexColour(i)) << "frame " << i;
        EXPECT_EQ(out.getPixelAt(19, 19), IndexColour(i)) << "frame " << i;
    }
}

TEST_F(ImageStripTest, FailedLoadLogsOnceAndLeavesAnEmptyStrip)
{
    // The two ways a load can fail: a file that does not exist, and one that exists but cannot be
    // decoded.
    const juce::File missing = images.Folder().getChildFile("Zentravo_STANDARDS_dial.png");
    const juce::File garbage = images.WriteGarbage("not-a-png.png");
    for (const juce::File& file : { missing, garbage })
    {
        SCOPED_TRACE(file.getFileName().toStdString());
        // Created inside the loop, so each file's messages are counted from zero.
        LogCapture log(1);
        const ImageStrip strip(file, 1, 131);
        EXPECT_FALSE(strip.getImage().isValid());
        // The 1 x 131 grid asked for is dropped. The count stays at 1 rather than 0, while the
        // frame size is 0 x 0.
        EXPECT_EQ(strip.getFrameCount(), 1);
        EXPECT_EQ(strip.getColumns(), 1);
        EXPECT_EQ(strip.getRows(), 1);
        EXPECT_EQ(strip.getFrameWidth(), 0);
        EXPECT_EQ(strip.getFrameHeight(), 0);
        // An assertion that stops the test, since the next check reads the first line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("image load failed: " + file.getFullPathName().toStdString()), std::string::npos)
            << log.Lines()[0];

        // Its frames draw nothing.
        juce::Image out = Canvas(8, 8);
        {
            juce::Graphics g(out);
            strip.drawFrame(g, 0, { 0, 0, 8, 8 });
        }
        // The canvas starts fully transparent, so a value of 0 means the draw left it untouched.
        EXPECT_EQ(out.getPixelAt(4, 4).getARGB(), 0u);
    }
}

TEST_F(ImageStripTest, FailedLoadIsSilentAtLogLevelZero)
{
    LogCapture log(0);
    ImageStrip strip;
    // At level 0 the return value is the only sign of the failure.
    EXPECT_FALSE(strip.load(images.Folder().getChildFile("missing.png")));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ImageStripTest, FailedSquareLoadKeepsTheFrameSize)
{
    LogCapture log(1);
    ImageStrip strip;
    strip.loadSquareFrames(images.WriteGrid("square.png", 60, 20));
    // The failed load resets the grid to one frame but leaves the side of 20 from the first load.
    // A strip that never loaded anything has size 0 instead.
    strip.loadSquareFrames(images.Folder().getChildFile("missing.png"));
    EXPECT_EQ(strip.getFrameCount(), 1);
    EXPECT_EQ(strip.getColumns(), 1);
    EXPECT_EQ(strip.getFrameWidth(), 20);
    EXPECT_EQ(strip.getFrameHeight(), 20);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(ImageStripDefault, IsOneEmptyFrame)
{
    const ImageStrip strip;
    EXPECT_FALSE(strip.getImage().isValid());
    EXPECT_EQ(strip.getFrameCount(), 1);
    EXPECT_EQ(strip.getFrameWidth(), 0);
    EXPECT_EQ(strip.getFrameHeight(), 0);
    // A frame size of 0 puts index 3 at the origin too, so an unloaded strip can be asked for any
    // position.
    EXPECT_EQ(strip.getFrameX(3), 0);
    EXPECT_EQ(strip.getFrameY(3), 0);
}
