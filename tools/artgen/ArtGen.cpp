/*
 * Turns the rows of kArtFiles into PNG files. writeArtFiles walks the ids in table order, has each
 * image drawn either as real art or as flat test colours, and passes it to writePng, which encodes
 * it in memory before touching the disk. A failure travels back as an empty block, then as false,
 * and ends the run.
 */
#include "ArtGen.h"
#include "ArtStyle.h"
#include "ArtTestMode.h"

#include <cstdio>

namespace artgen
{
juce::Image drawArtFile(int fileId)
{
    switch (fileId)
    {
    case kDial: return drawDial();
    case kSelectButton: return drawSelectButton();
    case kEnableButton: return drawEnableButton();
    // Ids that share a function pass themselves on, so that it can choose colours and labels.
    case kFontBlue:
    case kFontBlueNeg:
    case kFontRed: return drawDisplayFont(fileId);
    case kMeterSlider: return drawMeterSliderHandle();
    case kTimeFactor: return drawTimeFactor();
    case kTimeScale: return drawTimeScale();
    case kPanel: return drawPanel();
    case kHandleLow:
    case kHandleMid:
    case kHandleHigh: return drawDisplayHandle(fileId);
    case kEdrLabels: return drawEdrLabels();
    case kHandleRed: return drawRedHandle();
    case kOutputMeter:
    case kEnvInputMeter:
    case kEnvLevelMeter: return drawMeterImage(fileId);
    case kBarBypass:
    case kBarUndo:
    case kBarCopy:
    case kBarCacheA:
    case kBarCacheB:
    case kBarPrevious:
    case kBarNext:
    case kBarPreset:
    case kBarTools: return drawMenuBarButton(fileId);
    // An id without a case yields a null image, so a new table row also needs a case here.
    default: return {};
    }
}

juce::Image drawTestModeFile(int fileId)
{
    if (fileId < 0 || fileId >= kArtFileCount)
        return {};
    const ArtFile& f = kArtFiles[(size_t) fileId];
    auto image = blankImage(f.width(), f.height());
    juce::Graphics g(image);
    switch (f.kind)
    {
    case ArtKind::strip:
        for (int i = 0; i < f.frameCount(); ++i)
        {
            // frameX and frameY count down the columns: index 3 is at (0, 108) in the one-column
            // dial strip, but at (48, 0) in the one-row label strip.
            g.setColour(frameColour(fileId, i));
            g.fillRect(f.frameX(i), f.frameY(i), f.frameWidth, f.frameHeight);
        }
        break;
    case ArtKind::font:
    {
        // Cells of the overlapping fonts are filled one column short, keeping the column clear
        // that the next glyph is drawn over.
        const int clear = fontLeavesLastColumnClear(fileId) ? 1 : 0;
        for (int i = 0; i < kGlyphCount; ++i)
        {
            g.setColour(frameColour(fileId, i));
            g.fillRect(glyphCellX(i), 0, kGlyphWidths[(size_t) i] - clear, f.height());
        }
        break;
    }
    case ArtKind::plain:
        g.setColour(frameColour(fileId, 0));
        g.fillAll();
        break;
    }
    return image;
}

juce::MemoryBlock encodePng(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, out))
        return {};
    return out.getMemoryBlock();
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    const auto data = encodePng(image);
    // The size is tested first, so after a failed encoding an existing file is left alone.
    if (data.getSize() == 0 || !file.replaceWithData(data.getData(), data.getSize()))
    {
        std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

bool writeArtFiles(const juce::File& folder, bool testMode)
{
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "cannot create folder %s\n", folder.getFullPathName().toRawUTF8());
        return false;
    }
    // Stops at the first failure; files already written stay in the folder.
    for (int id = 0; id < kArtFileCount; ++id)
    {
        const auto image = testMode ? drawTestModeFile(id) : drawArtFile(id);
        if (!writePng(image, folder.getChildFile(kArtFiles[(size_t) id].name)))
            return false;
    }
    return true;
}
}  // namespace artgen
