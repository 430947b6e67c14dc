// An image cut into equal frames laid out in columns and rows; a widget shows one
// frame at a time. Frames run down the first column, then down the next: frame i
// lies in column i / rows, row i % rows. Message thread only.
#pragma once
#include <juce_graphics/juce_graphics.h>

class ImageStrip
{
public:
    // No image, frame 0 x 0, one column, one row, one frame.
    ImageStrip() = default;
    // Loads file and, when that succeeds, cuts it into columns x rows frames (one
    // of the two may be 0: it is derived so that frames come out square). A failed
    // load leaves one frame of 0 x 0.
    ImageStrip(const juce::File& file, int columns, int rows);

    // Replaces the image by the file's decoded image; true when one resulted. A
    // failure is logged ("image load failed: <path>", Critical) and leaves a null image.
    bool load(const juce::File& file);
    // Derives the missing count and the frame size from the image. A grid that
    // leaves no whole frame (a derived count of 0) makes the whole image one frame.
    void setGrid(int columns, int rows);
    // Loads file as a strip of square frames: side by side when the image is wider
    // than tall, one above the other otherwise.
    void loadSquareFrames(const juce::File& file);

    // Top-left corner of frame index in the image; a negative index counts as 0.
    // Callers keep index below the frame count.
    int getFrameX(int index) const;
    int getFrameY(int index) const;

    int getFrameCount() const { return frameCount; }
    int getFrameWidth() const { return frameWidth; }
    int getFrameHeight() const { return frameHeight; }
    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    const juce::Image& getImage() const { return image; }

    // Draws frame index scaled into dest; nothing without an image.
    void drawFrame(juce::Graphics& g, int index, juce::Rectangle<int> dest) const;

    // The decoder every image of the editor goes through (no log line).
    static juce::Image LoadImageFile(const juce::File& file);

private:
    void setSingleFrame(int width, int height);

    int frameWidth = 0;
    int frameHeight = 0;
    int columns = 1;
    int rows = 1;
    int frameCount = 1;
    juce::Image image;
};
