// Image fixtures for the strip and font tests: PNG files in a temporary folder,
// each pixel block coloured by its index so a test can tell which one was drawn.
#pragma once
#include <juce_graphics/juce_graphics.h>

// A distinct opaque colour for index 0..4095.
juce::Colour IndexColour(int index);

// A fresh folder that is deleted with the object.
class TempImageFolder
{
public:
    TempImageFolder();
    ~TempImageFolder();
    const juce::File& Folder() const { return folder.getFile(); }
    // Writes a width x height PNG named name, cut into columns x rows cells, cell i
    // (column by column) filled with IndexColour(i). Returns the file.
    juce::File WriteGrid(const juce::String& name, int width, int height, int columns = 1, int rows = 1) const;
    // Writes a one-row strip of cells of the given widths, cell i in IndexColour(i).
    juce::File WriteRow(const juce::String& name, const int* widths, int count, int height) const;
    // Writes bytes that no image decoder accepts.
    juce::File WriteGarbage(const juce::String& name) const;

private:
    juce::TemporaryFile folder;
};

bool WritePng(const juce::Image& image, const juce::File& file);
// A transparent ARGB canvas.
juce::Image Canvas(int width, int height);
