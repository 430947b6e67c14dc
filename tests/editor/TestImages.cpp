/*
 * Paints index-coloured blocks on a transparent canvas and saves them as PNG files in a temporary
 * folder. WriteGrid and WriteRow both go through Canvas, IndexColour and WritePng, while
 * WriteGarbage writes plain text instead. The files last only as long as their TempImageFolder.
 */
#include "TestImages.h"

juce::Colour IndexColour(int index)
{
    // Red holds the low byte, green the next four bits and blue the inverse of red. Index 257
    // gives red 1, green 0x41, blue 0xfe.
    return juce::Colour(static_cast<juce::uint8>(index & 0xff), static_cast<juce::uint8>(0x40 + ((index >> 8) & 0x0f)),
                        static_cast<juce::uint8>(0xff - (index & 0xff)));
}

bool WritePng(const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so an old image has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out);
}

juce::Image Canvas(int width, int height) { return juce::Image(juce::Image::ARGB, width, height, true); }

TempImageFolder::TempImageFolder() { folder.getFile().createDirectory(); }

TempImageFolder::~TempImageFolder() { folder.getFile().deleteRecursively(); }

juce::File TempImageFolder::WriteGrid(const juce::String& name, int width, int height, int columns, int rows) const
{
    juce::Image image = Canvas(width, height);
    {
        juce::Graphics g(image);
        const int cw = width / columns;
        const int ch = height / rows;
        for (int i = 0; i < columns * rows; ++i)
        {
            g.setColour(IndexColour(i));
            // Cells run down each column, matching ImageStrip's frame order: with 2 rows, cell 3
            // is column 1, row 1.
            g.fillRect((i / rows) * cw, (i % rows) * ch, cw, ch);
        }
    }
    const juce::File file = Folder().getChildFile(name);
    WritePng(image, file);
    return file;
}

juce::File TempImageFolder::WriteRow(const juce::String& name, const int* widths, int count, int height) const
{
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += widths[i];
    juce::Image image = Canvas(total, height);
    {
        juce::Graphics g(image);
        int x = 0;
        for (int i = 0; i < count; ++i)
        {
            g.setColour(IndexColour(i));
            g.fillRect(x, 0, widths[i], height);
            x += widths[i];
        }
    }
    const juce::File file = Folder().getChildFile(name);
    WritePng(image, file);
    return file;
}

juce::File TempImageFolder::WriteGarbage(const juce::String& name) const
{
    const juce::File file = Folder().getChildFile(name);
    file.replaceWithText("this is not an image\n");
    return file;
}
