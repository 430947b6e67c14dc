// Test-mode colours of the editor images. In test mode the generator fills each
// frame of a strip, each glyph cell of a font and the whole of a plain image with
// one opaque colour that names the file and the frame (or glyph) index, so that a
// snapshot of a real window can be read back pixel by pixel: which frame of which
// strip, which glyph of which font, was drawn where.
//
//   red   = 0x80 + file id            (file ids 0 to 127)
//   green = index                     (frames and glyphs 0 to 255)
//   blue  = check byte of both
//
// A pixel that is not opaque or whose check byte does not match (an edge that was
// blended, a pixel the images never drew) decodes to -1.
#pragma once

#include "ArtFiles.h"

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
constexpr juce::uint8 testModeCheckByte(int fileId, int index)
{
    return (juce::uint8)((index * 37 + fileId * 101 + 0x5a) & 0xff);
}

inline juce::Colour frameColour(int fileId, int index)
{
    jassert(fileId >= 0 && fileId < 128 && index >= 0 && index < 256);
    return juce::Colour((juce::uint8)(0x80 + fileId), (juce::uint8) index, testModeCheckByte(fileId, index),
                        (juce::uint8) 0xff);
}

inline bool isTestModeColour(juce::Colour c)
{
    if (c.getAlpha() != 0xff || c.getRed() < 0x80)
        return false;
    return c.getBlue() == testModeCheckByte(c.getRed() - 0x80, c.getGreen());
}

// The frame or glyph index that a test-mode pixel names, -1 for any other pixel.
inline int decodeFrameIndex(juce::Colour c) { return isTestModeColour(c) ? (int) c.getGreen() : -1; }

// The id of the file (ArtFileId) that a test-mode pixel comes from, -1 for any other.
inline int decodeFileId(juce::Colour c) { return isTestModeColour(c) ? c.getRed() - 0x80 : -1; }
}  // namespace artgen
