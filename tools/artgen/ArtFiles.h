// The editor's image files: name, kind and frame grid of each, in one table that
// the generator, its tests and the editor's snapshot tests share. A file's id is
// its row in the table; the test-mode colours carry it.
#pragma once

#include <array>
#include <cstring>

namespace artgen
{
enum class ArtKind
{
    strip, // columns x rows frames of frameWidth x frameHeight
    font,  // 95 glyph cells of the display-font width table side by side, one row
    plain  // one picture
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

// Character codes 32 to 126 of the display fonts, and each glyph's cell width.
constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 95;
constexpr std::array<int, kGlyphCount> kGlyphWidths = {
    6, 3, 5, 9, 7, 8, 8, 3, 5, 5, 7, 7, 4, 6, 3, 8,  // space ! " # $ % & ' ( ) * + , - . /
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 8, 6, 8, 7,  // 0-9 : ; < = > ?
    10, 6, 6, 6, 6, 6, 6, 6, 6, 5, 7, 6, 6, 7, 7, 6, // @ A-O
    6, 6, 6, 6, 5, 6, 7, 7, 7, 7, 6, 4, 8, 4, 7, 6,  // P-Z [ \ ] ^ _
    4, 6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 6, 3, 7, 6, 6,  // ` a-o
    6, 6, 4, 6, 5, 6, 7, 7, 7, 6, 6, 6, 3, 6, 9      // p-z { | } ~
};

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
    { "Zentravo_STANDARDS_dial.png", ArtKind::strip, 1, 131, 44, 36 },
    { "Zentravo_Standards_SelectButton.png", ArtKind::strip, 1, 2, 32, 32 },
    { "Zentravo_STANDARD_enablebutton.png", ArtKind::strip, 1, 4, 58, 32 },
    { "Zentravo_STANDARDS_displayfont_blue.png", ArtKind::font, 1, 1, kFontWidth, kFontHeight },
    { "Zentravo_STANDARDS_displayfont_blueneg.png", ArtKind::font, 1, 1, kFontWidth, kFontHeight },
    { "Zentravo_STANDARDS_displayfont_red.png", ArtKind::font, 1, 1, kFontWidth, kFontHeight },
    { "Zentravo_STANDARD_meterslider_L.png", ArtKind::strip, 1, 1, 14, 14 },
    { "Zentravo_CD_TimeResponse_factor.png", ArtKind::strip, 1, 2, 35, 8 },
    { "Zentravo_CD_TimeResponse_scale.png", ArtKind::strip, 1, 2, 321, 6 },
    { "Zentravo_CD_panel.png", ArtKind::plain, 1, 1, 670, 512 },
    { "Zentravo_displayhandle_05.png", ArtKind::strip, 1, 1, 16, 16 },
    { "Zentravo_displayhandle_06.png", ArtKind::strip, 1, 1, 16, 16 },
    { "Zentravo_displayhandle_07.png", ArtKind::strip, 1, 1, 16, 16 },
    { "zentravo_CD_EDRlabels.png", ArtKind::strip, 20, 1, 16, 8 },
    { "Zentravo_STANDARDS_displayhandle_red.png", ArtKind::strip, 1, 2, 14, 14 },
    { "Zentravo_QN_OUTPUTmeter.png", ArtKind::plain, 1, 1, 11, 169 },
    { "Zentravo_MR_dynmeter_brightgreen.png", ArtKind::plain, 1, 1, 11, 73 },
    { "Zentravo_MR_dynmeter_darkblue.png", ArtKind::plain, 1, 1, 11, 73 },
    { "Zentravo_STANDARDS_TB_BYPASS.png", ArtKind::strip, 1, 4, 47, 30 },
    { "Zentravo_STANDARDS_TB_UNDO.png", ArtKind::strip, 1, 2, 41, 30 },
    { "Zentravo_STANDARDS_TB_COPY.png", ArtKind::strip, 1, 2, 41, 30 },
    { "Zentravo_STANDARDS_TB_CACHE_A.png", ArtKind::strip, 1, 4, 21, 30 },
    { "Zentravo_STANDARDS_TB_CACHE_B.png", ArtKind::strip, 1, 4, 21, 30 },
    { "Zentravo_STANDARDS_TB_PREVIOUS.png", ArtKind::strip, 1, 2, 21, 30 },
    { "Zentravo_STANDARDS_TB_NEXT.png", ArtKind::strip, 1, 2, 21, 30 },
    { "Zentravo_STANDARDS_TB_PRESET_2st.png", ArtKind::strip, 1, 2, 41, 30 },
    { "Zentravo_STANDARDS_TB_TOOLS_2st.png", ArtKind::strip, 1, 2, 41, 30 },
} };

// The blue and red fonts are drawn with a spacing of -1: the last column of each
// of their cells stays clear, so that neighbouring glyphs overlap on empty pixels.
// The selection font fills its cells completely (inverse video).
constexpr bool fontLeavesLastColumnClear(int fileId)
{
    return fileId == kFontBlue || fileId == kFontRed;
}

// The id of a file name, -1 when the name is not one of the editor's images.
inline int findArtFile(const char* name)
{
    for (int id = 0; id < kArtFileCount; ++id)
        if (std::strcmp(kArtFiles[(size_t) id].name, name) == 0)
            return id;
    return -1;
}
} // namespace artgen
