// Display fonts, meter bars and the labels of the display widgets.
#include "ArtGen.h"
#include "ArtLayout.h"
#include "ArtStyle.h"

#include <cmath>

namespace artgen
{
namespace
{
// Glyphs sit on the same rows in every display font: capitals on rows 3-9,
// descenders down to row 11, so a 14-pixel field shows them centred.
constexpr int kGlyphTop = 3;

struct ColourStop
{
    float at;
    juce::Colour colour;
};

template <size_t N>
juce::Colour colourAt(const ColourStop (&stops)[N], float at)
{
    if (at <= stops[0].at)
        return stops[0].colour;
    for (size_t i = 1; i < N; ++i)
        if (at <= stops[i].at)
            return stops[i - 1].colour.interpolatedWith(stops[i].colour,
                                                        (at - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    return stops[N - 1].colour;
}

// The lit meter bars: segments of two rows with a dimmer row between them,
// counted from the bottom, shaded across so the bar looks round. The dim rows
// stay bright enough to show as the one-row peak line.
template <typename RowColour>
juce::Image drawMeterBar(int width, int height, RowColour&& rowColour)
{
    auto image = blankImage(width, height);
    for (int y = 0; y < height; ++y)
    {
        const int fromBottom = height - 1 - y;
        const float position = ((float) fromBottom + 0.5f) / (float) height;
        const juce::Colour base = rowColour(position);
        const bool gap = fromBottom % 3 == 2;
        for (int x = 0; x < width; ++x)
        {
            const float across = std::abs((float) x - (float) (width - 1) * 0.5f) / ((float) width * 0.5f);
            float shade = 1.12f - 0.5f * across * across;
            if (x == 0 || x == width - 1)
                shade = 0.45f;
            if (gap)
                shade *= 0.62f;
            image.setPixelAt(x, y, base.withMultipliedBrightness(shade));
        }
    }
    return image;
}

// Levels of the output scale: (position along the bar, dB).
constexpr float kOutputScale[][2] = { { 0.0f, -96.0f },     { 1.0f / 7, -48.0f }, { 2.0f / 7, -24.0f },
                                      { 3.0f / 7, -12.0f }, { 4.0f / 7, -6.0f },  { 5.0f / 7, -3.0f },
                                      { 6.0f / 7, 0.0f },   { 1.0f, 3.0f } };

float outputLevelAt(float position)
{
    for (size_t i = 1; i < std::size(kOutputScale); ++i)
        if (position <= kOutputScale[i][0])
        {
            const float t = (position - kOutputScale[i - 1][0]) / (kOutputScale[i][0] - kOutputScale[i - 1][0]);
            return kOutputScale[i - 1][1] + t * (kOutputScale[i][1] - kOutputScale[i - 1][1]);
        }
    return kOutputScale[std::size(kOutputScale) - 1][1];
}
}  // namespace

juce::Image drawDisplayFont(int fileId)
{
    const ArtFile& f = kArtFiles[(size_t) fileId];
    auto image = blankImage(f.width(), f.height());
    juce::Graphics g(image);
    const bool inverse = fileId == kFontBlueNeg;
    const juce::Colour ink = inverse ? palette::blueInk : fileId == kFontRed ? palette::red : palette::blue;
    const auto& font = PixelFont::regular();
    for (int i = 0; i < kGlyphCount; ++i)
    {
        const int cellX = glyphCellX(i);
        const int cellWidth = kGlyphWidths[(size_t) i];
        if (inverse)
        {
            g.setColour(palette::blue);
            g.fillRect(cellX, 0, cellWidth, f.height());
        }
        // Centred on the cell less its last column, the column the next glyph
        // overlaps when the font is drawn with a spacing of -1.
        const juce::String text = juce::String::charToString((juce::juce_wchar)(kFirstGlyph + i));
        const int offset = juce::jmax(0, (cellWidth - 1 - font.glyph((char) (kFirstGlyph + i)).width) / 2);
        g.setColour(ink);
        font.drawText(g, text, cellX + offset, kGlyphTop);
    }
    return image;
}

juce::Image drawMeterImage(int fileId)
{
    const ArtFile& f = kArtFiles[(size_t) fileId];
    if (fileId == kOutputMeter)
    {
        static const ColourStop stops[] = { { -96.0f, juce::Colour(0xff27b457) }, { -24.0f, juce::Colour(0xff4fdc6f) },
                                            { -12.0f, juce::Colour(0xff95ff9c) }, { -6.0f, juce::Colour(0xffe2f06a) },
                                            { -3.0f, juce::Colour(0xffffc54d) },  { -0.01f, juce::Colour(0xffff8f3f) },
                                            { 0.0f, juce::Colour(0xffff4a3d) },   { 3.0f, juce::Colour(0xffff3030) } };
        return drawMeterBar(f.width(), f.height(), [](float p) { return colourAt(stops, outputLevelAt(p)); });
    }
    if (fileId == kEnvInputMeter)
    {
        static const ColourStop stops[] = { { 0.0f, juce::Colour(0xff2fbf56) }, { 1.0f, juce::Colour(0xffb4ffb0) } };
        return drawMeterBar(f.width(), f.height(), [](float p) { return colourAt(stops, p); });
    }
    static const ColourStop stops[] = { { 0.0f, juce::Colour(0xff1d4a8a) }, { 1.0f, palette::blue } };
    return drawMeterBar(f.width(), f.height(), [](float p) { return colourAt(stops, p); });
}

// Frame 1 shows while the short time axis is on, frame 0 while the long one is
// (the editor draws this strip reversed).
juce::Image drawTimeFactor()
{
    return drawStrip(kTimeFactor, [](juce::Graphics& g, int frame, int w, int h) {
        const bool longAxis = frame == 0;
        const juce::Rectangle<float> pill(0.0f, 0.0f, (float) w, (float) h - 1.0f);
        g.setColour(juce::Colours::white.withAlpha(0.08f));
        g.fillRoundedRectangle(pill.translated(0.0f, 1.0f), 3.5f);
        g.setColour(longAxis ? juce::Colour(0xff24517c) : juce::Colour(0xff10171b));
        g.fillRoundedRectangle(pill, 3.5f);
        g.setColour(longAxis ? juce::Colour(0xffe4f2ff) : palette::blue);
        PixelFont::tiny().drawTextCentred(g, longAxis ? "x10" : "x1", w / 2 + 1, 1);
    });
}

// Frame 0 labels the short axis (0 to 250 ms), frame 1 the long one (0 to 2.5 s).
juce::Image drawTimeScale()
{
    return drawStrip(kTimeScale, [](juce::Graphics& g, int frame, int w, int) {
        static const char* const shortLabels[] = { "0", "50", "100", "150", "200", "250MS" };
        static const char* const longLabels[] = { "0", "0.5", "1", "1.5", "2", "2.5S" };
        const auto& labels = frame == 0 ? shortLabels : longLabels;
        const auto& font = PixelFont::tiny();
        const int span = place::timeDisplay.getWidth();
        g.setColour(juce::Colour(0xff8ea2ad));
        for (int i = 0; i < 6; ++i)
        {
            const int x = place::kTimeLabelOrigin + span * i / 5;
            if (i == 5)
                font.drawTextRight(g, labels[i], w, 0);
            else
                font.drawTextCentred(g, labels[i], x + 1, 0);
        }
    });
}

// Twenty 16 x 8 labels: levels (-70 to +10 dB) in frames 0-8, times (0 to 6 s)
// in 9-15, frequencies in 16-19.
juce::Image drawEdrLabels()
{
    return drawStrip(kEdrLabels, [](juce::Graphics& g, int frame, int w, int) {
        static const char* const labels[] = { "-70", "-60", "-50", "-40", "-30", "-20", "-10", "0DB", "+10", "0",
                                              "1S",  "2S",  "3S",  "4S",  "5S",  "6S",  "20",  "250", "3K",  "20K" };
        g.setColour(juce::Colour(0xffa9c4dc));
        PixelFont::tiny().drawTextCentred(g, labels[frame], w / 2 + 1, 1);
    });
}
}  // namespace artgen
