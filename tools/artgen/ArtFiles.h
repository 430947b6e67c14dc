// The editor's image files: name, kind and frame grid of each, in one table that
// the generator, its tests and the editor's snapshot tests share. A file's id is
// its row in the table; the test-mode colours carry it.
#pragma once

#include "BitmapFont.h"
#include "GuiImageFiles.h"

#include <array>
#include <cstring>

namespace artgen
{
enum class ArtKind
{
    strip,  // columns x rows frames of frameWidth x frameHeight
    font,   // 95 glyph cells of the display-font width table side by side, one row
    plain   // one picture
};

struct ArtFile
{
    const char* name;
    ArtKind kind;
    int columns;
    int rows;
    int frameWidth;
    int frameHeight;

    int width() const { return columns * frameWidth; }
    int height() const { return rows * frameHeight; }
    int frameCount() const { return columns * rows; }

    // Frames run down the first column, then down the next.
    int frameX(int index) const { return index / rows * frameWidth; }
    int frameY(int index) const { return index % rows * frameHeight; }
};

// The display fonts' character range and glyph widths are the editor's own table.
constexpr int kFirstGlyph = kDisplayFontFirstChar;
constexpr int kGlyphCount = kDisplayFontGlyphCount;
inline constexpr const int (&kGlyphWidths)[kGlyphCount] = kDisplayFontGlyphWidths;

constexpr int glyphCellX(int glyph)
{
    int x = 0;
    for (int i = 0; i < glyph; ++i)
        x += kGlyphWidths[(size_t) i];
    return x;
}

constexpr int kFontWidth = glyphCellX(kGlyphCount);
static_assert(kFontWidth == 567, "the width table spans 567 pixels");

// Every display font shares one height, that of the 14-pixel value fields.
constexpr int kFontHeight = 14;

enum ArtFileId
{
    kDial,
    kSelectButton,
    kEnableButton,
    kFontBlue,
    kFontBlueNeg,
    kFontRed,
    kMeterSlider,
    kTimeFactor,
    kTimeScale,
    kPanel,
    kHandleLow,
    kHandleMid,
    kHandleHigh,
    kEdrLabels,
    kHandleRed,
    kOutputMeter,
    kEnvInputMeter,
    kEnvLevelMeter,
    kBarBypass,
    kBarUndo,
    kBarCopy,
    kBarCacheA,
    kBarCacheB,
    kBarPrevious,
    kBarNext,
    kBarPreset,
    kBarTools,
    kArtFileCount
};

constexpr std::array<ArtFile, kArtFileCount> kArtFiles = { {
    { GuiImageFiles::kDial, ArtKind::strip, 1, 131, 44, 36 },
    { GuiImageFiles::kSelectButton, ArtKind::strip, 1, 2, 32, 32 },
    { GuiImageFiles::kEnableButton, ArtKind::strip, 1, 4, 58, 32 },
    { GuiImageFiles::kFontBlue, ArtKind::font, 1, 1, kFontWidth, kFontHeight },
    { GuiImageFiles::kFontBlueNeg, ArtKind::font, 1, 1, kFontWidth, kFontHeight },
    { GuiImageFiles::kFontRed, ArtKind::font, 1, 1, kFontWidth, kFontHeight },
    { GuiImageFiles::kMeterSliderHandle, ArtKind::strip, 1, 1, 14, 14 },
    { GuiImageFiles::kTimeResponseFactor, ArtKind::strip, 1, 2, 35, 8 },
    { GuiImageFiles::kTimeResponseScale, ArtKind::strip, 1, 2, 321, 6 },
    { GuiImageFiles::kPanel, ArtKind::plain, 1, 1, 670, 512 },
    { GuiImageFiles::kDisplayHandle05, ArtKind::strip, 1, 1, 16, 16 },
    { GuiImageFiles::kDisplayHandle06, ArtKind::strip, 1, 1, 16, 16 },
    { GuiImageFiles::kDisplayHandle07, ArtKind::strip, 1, 1, 16, 16 },
    { GuiImageFiles::kEdrLabels, ArtKind::strip, 20, 1, 16, 8 },
    { GuiImageFiles::kXyHandle, ArtKind::strip, 1, 2, 14, 14 },
    { GuiImageFiles::kOutputMeter, ArtKind::plain, 1, 1, 11, 169 },
    { GuiImageFiles::kDynMeterGreen, ArtKind::plain, 1, 1, 11, 73 },
    { GuiImageFiles::kDynMeterBlue, ArtKind::plain, 1, 1, 11, 73 },
    { GuiImageFiles::kTbBypass, ArtKind::strip, 1, 4, 47, 30 },
    { GuiImageFiles::kTbUndo, ArtKind::strip, 1, 2, 41, 30 },
    { GuiImageFiles::kTbCopy, ArtKind::strip, 1, 2, 41, 30 },
    { GuiImageFiles::kTbCacheA, ArtKind::strip, 1, 4, 21, 30 },
    { GuiImageFiles::kTbCacheB, ArtKind::strip, 1, 4, 21, 30 },
    { GuiImageFiles::kTbPrevious, ArtKind::strip, 1, 2, 21, 30 },
    { GuiImageFiles::kTbNext, ArtKind::strip, 1, 2, 21, 30 },
    { GuiImageFiles::kTbPreset, ArtKind::strip, 1, 2, 41, 30 },
    { GuiImageFiles::kTbTools, ArtKind::strip, 1, 2, 41, 30 },
} };
static_assert(kArtFileCount == GuiImageFiles::kCount, "one row for every image the editor loads");

// The blue and red fonts are drawn with a spacing of -1: the last column of each
// of their cells stays clear, so that neighbouring glyphs overlap on empty pixels.
// The selection font fills its cells completely (inverse video).
constexpr bool fontLeavesLastColumnClear(int fileId) { return fileId == kFontBlue || fileId == kFontRed; }

// The id of a file name, -1 when the name is not one of the editor's images.
inline int findArtFile(const char* name)
{
    for (int id = 0; id < kArtFileCount; ++id)
        if (std::strcmp(kArtFiles[(size_t) id].name, name) == 0)
            return id;
    return -1;
}
}  // namespace artgen
