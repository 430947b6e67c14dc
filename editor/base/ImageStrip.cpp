/*
 * Decodes an image and works out the frame grid that the position and drawing methods rely on.
 * load replaces the image but keeps the old grid, so setGrid has to follow it; the file
 * constructor and loadSquareFrames do both steps. Each path leaves rows at 1 or more, because the
 * frame position divides by it.
 */
#include "ImageStrip.h"

#include "framework/ZtLog.h"

namespace
{
constexpr char kTag[] = "ZtComponents";
}

juce::Image ImageStrip::LoadImageFile(const juce::File& file)
{
    // Reads through a buffered stream and picks the decoder by the content.
    return juce::ImageFileFormat::loadFrom(file);
}

ImageStrip::ImageStrip(const juce::File& file, int columnCount, int rowCount)
{
    if (load(file))
        setGrid(columnCount, rowCount);
}

bool ImageStrip::load(const juce::File& file)
{
    image = LoadImageFile(file);
    if (image.isValid())
        return true;
    if (LogLevel >= kLogCritical)
        LogCritical(kTag, "image load failed: %s", file.getFullPathName().toRawUTF8());
    return false;
}

void ImageStrip::setSingleFrame(int width, int height)
{
    columns = rows = frameCount = 1;
    frameWidth = width;
    frameHeight = height;
}

void ImageStrip::setGrid(int columnCount, int rowCount)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    if (w <= 0 || h <= 0)
    {
        setSingleFrame(0, 0);
        return;
    }
    if (columnCount != 0)
    {
        // One column over a 40 x 5240 image gives 5240 * 1 / 40 = 131 rows.
        if (rowCount == 0)
            rowCount = h * columnCount / w;  // square frames
    }
    else
    {
        // One row over a 200 x 10 image gives 20 columns; two zero counts give 0 and end as a
        // single frame.
        columnCount = w * rowCount / h;
    }
    // An image narrower or shorter than one derived frame yields a count of 0,
    // which would divide by zero below and in every frame position.
    if (columnCount <= 0 || rowCount <= 0)
    {
        setSingleFrame(w, h);
        return;
    }
    columns = columnCount;
    rows = rowCount;
    // Whole pixels only: 100 pixels in 3 columns give frames of 33, and the last pixel column
    // belongs to no frame.
    frameWidth = w / columns;
    frameHeight = h / rows;
    frameCount = columns * rows;
}

void ImageStrip::loadSquareFrames(const juce::File& file)
{
    if (!load(file))
    {
        columns = rows = frameCount = 1;
        return;
    }
    const int w = image.getWidth();
    const int h = image.getHeight();
    if (h < w)
    {
        rows = 1;
        // At least 1, since the width exceeds the height here. A remainder is spread over the
        // frames: 100 x 30 gives 3 frames of 33 x 30.
        columns = w / h;
        frameWidth = w / columns;
        frameHeight = h;
        frameCount = columns;
    }
    else
    {
        setGrid(1, 0);
    }
}

// With 2 rows, index 3 lies in column 1, row 1.
int ImageStrip::getFrameX(int index) const { return (juce::jmax(0, index) / rows) * frameWidth; }

int ImageStrip::getFrameY(int index) const { return (juce::jmax(0, index) % rows) * frameHeight; }

void ImageStrip::drawFrame(juce::Graphics& g, int index, juce::Rectangle<int> dest) const
{
    // A frame side is 0 when the grid has more columns or rows than the image has pixels.
    if (!image.isValid() || frameWidth <= 0 || frameHeight <= 0)
        return;
    g.drawImage(image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), getFrameX(index), getFrameY(index),
                frameWidth, frameHeight);
}
