// The image files the editor and its widgets load from the "gui" folder
// (getGuiImageFile). The names are case-sensitive on Linux and spelled exactly as
// installed, mixed spellings ("STANDARD", "STANDARDS", "Standards") included.
#pragma once

namespace GuiImageFiles
{
// Strips: columns x rows as their owners cut them.
constexpr const char* kDial = "Zentravo_STANDARDS_dial.png";                        // 1 x 131, knob positions
constexpr const char* kSelectButton = "Zentravo_Standards_SelectButton.png";        // 1 x 2, choice steppers
constexpr const char* kEnableButton = "Zentravo_STANDARD_enablebutton.png";         // 1 x 4, envelope on/off
constexpr const char* kMeterSliderHandle = "Zentravo_STANDARD_meterslider_L.png";   // 1 x 1, threshold handle
constexpr const char* kTimeResponseFactor = "Zentravo_CD_TimeResponse_factor.png";  // 1 x 2, time-scale button
constexpr const char* kTimeResponseScale = "Zentravo_CD_TimeResponse_scale.png";    // 1 x 2, time-axis label
constexpr const char* kEdrLabels = "zentravo_CD_EDRlabels.png";                     // 20 x 1, decay display labels
constexpr const char* kXyHandle = "Zentravo_STANDARDS_displayhandle_red.png";       // 1 x 2, XY pad handle
constexpr const char* kTbBypass = "Zentravo_STANDARDS_TB_BYPASS.png";               // 1 x 4
constexpr const char* kTbUndo = "Zentravo_STANDARDS_TB_UNDO.png";                   // 1 x 2
constexpr const char* kTbCopy = "Zentravo_STANDARDS_TB_COPY.png";                   // 1 x 2
constexpr const char* kTbCacheA = "Zentravo_STANDARDS_TB_CACHE_A.png";              // 1 x 4
constexpr const char* kTbCacheB = "Zentravo_STANDARDS_TB_CACHE_B.png";              // 1 x 4
constexpr const char* kTbPrevious = "Zentravo_STANDARDS_TB_PREVIOUS.png";           // 1 x 2
constexpr const char* kTbNext = "Zentravo_STANDARDS_TB_NEXT.png";                   // 1 x 2
constexpr const char* kTbPreset = "Zentravo_STANDARDS_TB_PRESET_2st.png";           // 1 x 2
constexpr const char* kTbTools = "Zentravo_STANDARDS_TB_TOOLS_2st.png";             // 1 x 2

// Strips of square frames (ImageStrip::loadSquareFrames): the damping displays' handles.
constexpr const char* kDisplayHandle05 = "Zentravo_displayhandle_05.png";
constexpr const char* kDisplayHandle06 = "Zentravo_displayhandle_06.png";
constexpr const char* kDisplayHandle07 = "Zentravo_displayhandle_07.png";

// Glyph strips for BitmapFont: codes 32 to 126, kDisplayFontGlyphWidths.
constexpr const char* kFontBlue = "Zentravo_STANDARDS_displayfont_blue.png";
constexpr const char* kFontBlueNeg = "Zentravo_STANDARDS_displayfont_blueneg.png";
constexpr const char* kFontRed = "Zentravo_STANDARDS_displayfont_red.png";

// Whole images.
constexpr const char* kPanel = "Zentravo_CD_panel.png";                         // editor background
constexpr const char* kOutputMeter = "Zentravo_QN_OUTPUTmeter.png";             // lit output meter bar
constexpr const char* kDynMeterGreen = "Zentravo_MR_dynmeter_brightgreen.png";  // lit envelope input bar
constexpr const char* kDynMeterBlue = "Zentravo_MR_dynmeter_darkblue.png";      // lit envelope level bar

enum class Kind
{
    strip,         // columns x rows
    squareFrames,  // loadSquareFrames
    font,          // BitmapFont
    plain,         // whole image
};

struct Entry
{
    const char* file;
    Kind kind;
    int columns;  // strips only; 0 elsewhere
    int rows;
};

// Every file of the folder, in one table (installers, checks, tests).
constexpr Entry kAll[] = {
    { kDial, Kind::strip, 1, 131 },
    { kSelectButton, Kind::strip, 1, 2 },
    { kEnableButton, Kind::strip, 1, 4 },
    { kFontBlue, Kind::font, 0, 0 },
    { kFontBlueNeg, Kind::font, 0, 0 },
    { kFontRed, Kind::font, 0, 0 },
    { kMeterSliderHandle, Kind::strip, 1, 1 },
    { kTimeResponseFactor, Kind::strip, 1, 2 },
    { kTimeResponseScale, Kind::strip, 1, 2 },
    { kPanel, Kind::plain, 0, 0 },
    { kDisplayHandle05, Kind::squareFrames, 0, 0 },
    { kDisplayHandle06, Kind::squareFrames, 0, 0 },
    { kDisplayHandle07, Kind::squareFrames, 0, 0 },
    { kEdrLabels, Kind::strip, 20, 1 },
    { kXyHandle, Kind::strip, 1, 2 },
    { kOutputMeter, Kind::plain, 0, 0 },
    { kDynMeterGreen, Kind::plain, 0, 0 },
    { kDynMeterBlue, Kind::plain, 0, 0 },
    { kTbBypass, Kind::strip, 1, 4 },
    { kTbUndo, Kind::strip, 1, 2 },
    { kTbCopy, Kind::strip, 1, 2 },
    { kTbCacheA, Kind::strip, 1, 4 },
    { kTbCacheB, Kind::strip, 1, 4 },
    { kTbPrevious, Kind::strip, 1, 2 },
    { kTbNext, Kind::strip, 1, 2 },
    { kTbPreset, Kind::strip, 1, 2 },
    { kTbTools, Kind::strip, 1, 2 },
};
constexpr int kCount = static_cast<int>(sizeof kAll / sizeof kAll[0]);
}  // namespace GuiImageFiles
