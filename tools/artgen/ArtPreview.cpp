// A picture of the whole editor, composed the way the editor's widgets draw the
// images: for judging the look without a host. The displays get plausible
// content drawn the way their widgets draw it.
#include "ArtGen.h"
#include "ArtLayout.h"
#include "ArtStyle.h"

#include <array>
#include <cmath>

namespace artgen
{
namespace
{
using juce::Rectangle;

// Renders every art file once up front, so that the drawing helpers below can share the finished
// images by const reference instead of generating one again for each frame they copy.
struct Images
{
    std::array<juce::Image, kArtFileCount> files;
    Images()
    {
        for (int id = 0; id < kArtFileCount; ++id)
            files[(size_t) id] = drawArtFile(id);
    }
    // The id indexes the array unchecked, so it must lie in 0 to kArtFileCount - 1. The menu bar's
    // preset name entry carries -1 and has to be filtered out before it gets here.
    const juce::Image& operator[](int id) const { return files[(size_t) id]; }
};

// Looks up the frame's cell in the file's sheet through its ArtFile entry and copies that cell to
// `dest`. The cell is stretched if `dest` has another size, so a one-to-one copy needs a rectangle
// of frameWidth by frameHeight.
void drawFrame(juce::Graphics& g, const Images& images, int fileId, int frame, Rectangle<int> dest)
{
    const ArtFile& f = kArtFiles[(size_t) fileId];
    g.drawImage(images[fileId], dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), f.frameX(frame),
                f.frameY(frame), f.frameWidth, f.frameHeight);
}

// Clamping keeps the result a valid index into kGlyphWidths for any character. The signed cast
// turns codes from 0x80 to 0xff negative, so they fall back to glyph 0 instead of running past the
// end.
int glyphOf(char c) { return juce::jlimit(0, kGlyphCount - 1, (int) (signed char) c - kFirstGlyph); }

// Sums the same advance that drawFontText uses, with `spacing` counted after the last glyph too.
// At a spacing of -1, five glyphs measure the sum of their widths minus 5. Change both together,
// or centred text drifts.
int fontTextWidth(const juce::String& text, int spacing)
{
    int w = 0;
    for (auto c : text)
        w += kGlyphWidths[(size_t) glyphOf((char) c)] + spacing;
    return w;
}

// Text in a display font, glyph by glyph, centred in `box` like the editor's labels;
// characters from `selStart` to `selEnd` in the selection font.
void drawFontText(juce::Graphics& g, const Images& images, int fontId, const juce::String& text, Rectangle<int> box,
                  int spacing, int selStart = -1, int selEnd = -1)
{
    int x = box.getX() + (box.getWidth() - fontTextWidth(text, spacing)) / 2;
    const int y = box.getY() + (box.getHeight() - kFontHeight) / 2;
    for (int i = 0; i < text.length(); ++i)
    {
        const int k = glyphOf((char) text[i]);
        // The selection is half open: selStart is included, selEnd is not. With the defaults of -1
        // for both, no index passes the test and the whole text stays in `fontId`.
        const int id = i >= selStart && i < selEnd ? kFontBlueNeg : fontId;
        g.drawImage(images[id], x, y, kGlyphWidths[(size_t) k], kFontHeight, glyphCellX(k), 0, kGlyphWidths[(size_t) k],
                    kFontHeight);
        x += kGlyphWidths[(size_t) k] + spacing;
    }
}

// The lit part of a meter bar, copied row for row from the bottom of the image.
void drawMeter(juce::Graphics& g, const Images& images, int fileId, Rectangle<int> bar, float position, float peak)
{
    const auto& image = images[fileId];
    // `position` is a fraction of the bar from 0 to 1; above 1 the copy would rise past the bar's
    // top. For the 73-pixel input meter, 0.62 gives 45.26, so the bottom 45 rows are copied to the
    // bottom 45 rows of the bar, which keeps the segments in line with the unlit trough.
    const int lit = juce::roundToInt(position * (float) bar.getHeight());
    if (lit > 0)
        g.drawImage(image, bar.getX(), bar.getBottom() - lit, bar.getWidth(), lit, 0, image.getHeight() - lit,
                    image.getWidth(), lit);
    if (peak > 0.0f)
    {
        // The peak is a single row taken from the same height in the image, so it has the colour
        // the bar would have there. On a 169-pixel bar 0.9 gives 152.1, cut to 152 rows up from
        // the bottom. A peak of 0 draws no line.
        const int q = (int) (peak * (float) bar.getHeight());
        g.drawImage(image, bar.getX(), bar.getBottom() - q, bar.getWidth(), 1, 0, image.getHeight() - q,
                    image.getWidth(), 1);
    }
}

// The decay display's fixed camera and box (a black field, grid walls, labels
// and a surface of ten frequency rows).
struct Camera
{
    // Row-vector convention: a point is multiplied from the left, so the translation sits in the
    // bottom row and the transforms apply in the order they are multiplied.
    float m[4][4] {};

    // Builds the view once: move the eye to the origin, turn the world's z axis upright, swing and
    // tilt the view towards the world origin, flip depth to be positive, then scale by lens over
    // sensor. The eye lies 2050 units out along `d`, so the world origin ends on the view axis at
    // depth 2050.
    Camera()
    {
        const float d[3] = { 1.0f, 1.0f, 0.2f };
        const float lens = 2000.0f, sensor = 100.0f, extra = 50.0f;
        const float len = (float) std::sqrt((double) (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        float eye[3];
        for (int i = 0; i < 3; ++i)
            eye[i] = d[i] * (lens + extra) / len;
        float t[4][4], f[4][4], r1[4][4], r2[4][4], p[4][4], s[4][4];
        identity(t);
        t[3][0] = -eye[0];
        t[3][1] = -eye[1];
        t[3][2] = -eye[2];
        zero(f);
        f[0][0] = 1.0f;
        f[1][2] = -1.0f;
        f[2][1] = 1.0f;
        f[3][3] = 1.0f;
        // The horizontal distance of the eye from the z axis. It is a divisor below, so `d` must
        // not point straight up or down.
        const float l = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1]);
        identity(r1);
        r1[0][0] = -eye[1] / l;
        r1[0][2] = eye[0] / l;
        r1[2][0] = -eye[0] / l;
        r1[2][2] = -eye[1] / l;
        const float u = std::sqrt(eye[2] * eye[2] + l * l);
        identity(r2);
        r2[1][1] = l / u;
        r2[1][2] = eye[2] / u;
        r2[2][1] = -eye[2] / u;
        r2[2][2] = l / u;
        identity(p);
        p[2][2] = -1.0f;
        identity(s);
        s[0][0] = s[1][1] = lens / sensor;
        float a[4][4], b[4][4];
        // The products alternate between `a` and `b` because multiply cannot write into one of its
        // own inputs. The order matters: the rotations assume that the eye is already at the
        // origin and the axes are already swapped.
        multiply(t, f, a);
        multiply(a, r1, b);
        multiply(b, r2, a);
        multiply(a, p, b);
        multiply(b, s, m);
    }

    // Divides by the depth in out[2], not by a w component, so a point must lie in front of the
    // eye. The world origin has x and y of 0 at depth 2050 and lands on pixel (100, 114). The y
    // term is subtracted because pixel rows count downwards.
    juce::Point<float> project(float x, float y, float z) const
    {
        const float v[4] = { x, y, z, 1.0f };
        float out[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                out[c] += v[r] * m[r][c];
        return { out[0] / out[2] * 128.0f + 100.0f, 114.0f - out[1] / out[2] * 128.0f };
    }

    static void zero(float a[4][4])
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                a[r][c] = 0.0f;
    }
    static void identity(float a[4][4])
    {
        zero(a);
        for (int i = 0; i < 4; ++i)
            a[i][i] = 1.0f;
    }
    // `out` must be a different array from `a` and `b`: its cells are cleared and summed while the
    // inputs are still being read.
    static void multiply(const float a[4][4], const float b[4][4], float out[4][4])
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                out[r][c] = 0.0f;
                for (int k = 0; k < 4; ++k)
                    out[r][c] += a[r][k] * b[k][c];
            }
    }
};

void drawDecayDisplay(juce::Graphics& g, const Images& images)
{
    const auto area = place::decayDisplay;
    // Restores the clip and origin on return; without it, whatever is drawn next would be shifted
    // and cut to this display. The clip is set before the origin moves because `area` is in editor
    // pixels.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area);
    g.setOrigin(area.getPosition());
    g.setColour(juce::Colours::black);
    g.fillRect(0, 0, area.getWidth(), area.getHeight() - 2);
    const Camera cam;
    auto line = [&](float x0, float y0, float z0, float x1, float y1, float z1, bool outer) {
        g.setColour(outer ? palette::blue : juce::Colour(0xff344a62));
        g.drawLine(juce::Line<float>(cam.project(x0, y0, z0), cam.project(x1, y1, z1)), 1.5f);
    };
    // The box measures 78 by 175 by 80: three steps of 26 in x, five of 35 in y and four of 20 in
    // z. These six loops rule the wall at x = 0, the wall at y = 0 and the floor, with the
    // outermost lines in blue. They come first so that the surface covers them.
    for (int i = 0; i <= 5; ++i)
        line(0, 35.0f * i, 0, 0, 35.0f * i, 80, i == 0 || i == 5);
    for (int i = 0; i <= 4; ++i)
        line(0, 0, 20.0f * i, 0, 175, 20.0f * i, i == 0 || i == 4);
    for (int i = 0; i <= 3; ++i)
        line(26.0f * i, 0, 0, 26.0f * i, 0, 80, i == 0 || i == 3);
    for (int i = 0; i <= 4; ++i)
        line(0, 0, 20.0f * i, 78, 0, 20.0f * i, i == 0 || i == 4);
    for (int i = 0; i <= 5; ++i)
        line(0, 35.0f * i, 0, 78, 35.0f * i, 0, i == 0 || i == 5);
    for (int i = 0; i <= 3; ++i)
        line(26.0f * i, 0, 0, 26.0f * i, 175, 0, i == 0 || i == 3);

    // Labels hang off projected box corners by a fixed pixel offset, so they follow the camera if
    // it changes. The three loops use separate runs of frames in the label sheet: 9 to 13 along y,
    // 4 to 8 up z and 16 to 19 along x.
    auto label = [&](int frame, juce::Point<float> anchor, int dx, int dy) {
        drawFrame(g, images, kEdrLabels, frame, { (int) anchor.x + dx, (int) anchor.y + dy, 16, 8 });
    };
    for (int i = 0; i <= 4; ++i)
        label(9 + i, cam.project(78, 35.0f * i, 0), -7, 3);
    for (int j = 0; j <= 4; ++j)
        label(4 + j, cam.project(78, 0, 20.0f * j), -24, -3);
    for (int m = 0; m <= 3; ++m)
        label(16 + m, cam.project(26.0f * m, 0, 80), -8, -13);

    static const juce::uint8 rgb[10][3] = { { 0, 198, 49 },   { 0, 198, 49 },   { 0, 217, 49 },   { 22, 236, 143 },
                                            { 33, 255, 219 }, { 33, 232, 255 }, { 33, 194, 255 }, { 33, 157, 255 },
                                            { 33, 120, 255 }, { 33, 83, 255 } };
    const float decay[10] = { 3.2f, 3.0f, 2.9f, 2.7f, 2.5f, 2.3f, 2.0f, 1.6f, 1.2f, 0.8f };
    // The strips and their outlines overlap. Painting them opaque into one layer and fading the
    // layer as a whole keeps the overlaps from showing as darker seams.
    g.beginTransparencyLayer(0.85f);
    // Ten rows make nine strips, since each one reads row k + 1. They run from the back wall
    // towards the eye, so nearer strips cover farther ones.
    for (int k = 0; k < 9; ++k)
    {
        const float p0 = 0.3f * (float) k * 26.0f, p1 = 0.3f * (float) (k + 1) * 26.0f;
        juce::Path strip;
        strip.startNewSubPath(cam.project(p0, 0, 60));
        // A strip slopes from z = 60 at y = 0 down to the floor at 35 units per unit of decay: the
        // first row's 3.2 meets the floor at y = 112. A decay above 5 would leave the box.
        strip.lineTo(cam.project(p0, decay[k] * 35.0f, 0));
        strip.lineTo(cam.project(p1, decay[k + 1] * 35.0f, 0));
        strip.lineTo(cam.project(p1, 0, 60));
        strip.closeSubPath();
        g.setColour(juce::Colour(rgb[k][0], rgb[k][1], rgb[k][2]));
        g.fillPath(strip);
        g.strokePath(strip, juce::PathStrokeType(1.0f));
    }
    g.endTransparencyLayer();
}

void drawTimeDisplay(juce::Graphics& g)
{
    const auto area = place::timeDisplay;
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area);
    g.setOrigin(area.getPosition());
    const float w = (float) area.getWidth(), h = (float) area.getHeight();
    // X spreads 0.25 seconds over the width and Y spreads -30 to 0 dB over the height, with 0 dB
    // at the top. On the 310 by 64 display, 0.02 s is 24.8 pixels and -7 dB is row 14.9.
    auto X = [w](float seconds) { return w * seconds / 0.25f; };
    auto Y = [h](float db) { return h * (1.0f - (db + 30.0f) / 30.0f); };
    const float d = X(0.012f), r = X(0.02f), k = X(0.9f), y = Y(-7.0f);
    juce::Path late;
    // Both feet lie a full display height, or 30 dB, below the peak, so they fall under the bottom
    // edge. The right one is also far past the right edge, and the clip trims the triangle to the
    // visible part.
    late.startNewSubPath(d, h + y);
    late.lineTo(d + r, y);
    late.lineTo(d + k, h + y);
    late.closeSubPath();
    g.setColour(juce::Colour(0x4c95ff9c));
    g.fillPath(late);
    g.setColour(palette::green);
    g.drawLine(d, h + y, d + r, y, 1.5f);
    g.drawLine(d + r, y, d + k, h + y, 1.5f);
    const float taps[][2] = { { 0.000f, -4 },  { 0.004f, -6 },  { 0.009f, -5 },  { 0.013f, -9 },  { 0.019f, -8 },
                              { 0.026f, -12 }, { 0.031f, -11 }, { 0.040f, -15 }, { 0.052f, -17 }, { 0.063f, -21 } };
    for (const auto& tap : taps)
    {
        // Taps are timed from the late part's start at `d` and drawn 3 dB below their listed
        // level: the first, listed at -4, reaches -7 dB, level with the late peak.
        const float x = d + X(tap[0]);
        g.drawLine(x, h, x, Y(tap[1] - 3.0f), 1.5f);
    }
    g.setColour(juce::Colours::white);
    // The direct sound at time 0; an x of 0.75 is half the stroke width, which keeps the whole
    // line inside the clip.
    g.drawLine(0.75f, h, 0.75f, Y(-3.0f), 1.5f);
}

// A damping curve with its fill and handles, the way the damping displays draw them.
void drawDampingDisplay(juce::Graphics& g, const Images& images, Rectangle<int> display, float lowDb, float midDb,
                        float highDb, float lowHz, float highHz)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(display.getPosition());
    // Levels must stay within -24 to 0 dB and frequencies within 20 Hz to 20 kHz to land inside
    // the plot; both map to 0 to 1, the frequency on a log scale.
    auto normY = [](float db) { return (db + 24.0f) / 24.0f; };
    auto normX = [](float hz) { return std::log(hz / 20.0f) / std::log(1000.0f); };
    juce::Path curve;
    juce::Image fill = blankImage(96, 64);
    for (int i = 0; i < 96; ++i)
    {
        const float f = 20.0f * std::pow(1000.0f, (float) i / 95.0f);
        const float lo = 1.0f / (1.0f + std::pow(f / lowHz, 2.0f));
        const float hi = 1.0f / (1.0f + std::pow(highHz / f, 2.0f));
        // `lo` fades from 1 to 0 as the frequency rises and `hi` does the opposite, each passing
        // one half at its corner. With -3, 0 and -9 dB and corners of 200 and 4000 Hz, the curve
        // at 200 Hz is about -1.5 dB, or y = 14.
        const float db = midDb + (lowDb - midDb) * lo + (highDb - midDb) * hi;
        const float y = (1.0f - normY(db)) * 64.0f + 10.0f;
        if (i == 0)
            curve.startNewSubPath((float) i + 11.0f, y);
        else
            curve.lineTo((float) i + 11.0f, y);
        const int hgt = (int) (normY(db) * 64.0f);
        for (int yy = 64 - hgt; yy < 64; ++yy)
            fill.setPixelAt(i, yy, palette::green);
    }
    g.setOpacity(0.3f);
    g.drawImageAt(fill, 10, 10);
    g.setOpacity(1.0f);
    g.setColour(palette::green);
    g.strokePath(curve, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // The middle handle has no frequency of its own; 640 Hz puts it near the centre of the log
    // axis, at 48 of 96 pixels.
    const float hz[3] = { lowHz, 640.0f, highHz };
    const float db[3] = { lowDb, midDb, highDb };
    for (int i = 0; i < 3; ++i)
    {
        const int x = juce::roundToInt(normX(hz[i]) * 96.0f) + 10;
        // Handles sit at the set levels, not on the curve: the -3 dB low handle is at y = 18,
        // while the curve passes its corner at about 14.
        const int y = juce::roundToInt((1.0f - normY(db[i])) * 64.0f) + 10;
        // Relies on the three handle ids being consecutive, in the order low, middle, high.
        g.drawImageAt(images[kHandleLow + i], x - 8, y - 8);
    }
}
}  // namespace

juce::Image drawPreview()
{
    const Images images;
    // A juce::Image shares its pixels when copied, so a real copy is needed to keep the drawing
    // below out of the panel held in `images`.
    auto image = images[kPanel].createCopy();
    juce::Graphics g(image);

    // Menu bar: effect running, set A active, the factory default preset.
    for (const auto& item : kMenuBar)
        if (item.fileId >= 0)
            drawFrame(g, images, item.fileId, item.fileId == kBarCacheA ? 2 : 0,
                      { item.x, item.y, item.width, item.height });
    // The same rectangle as the -1 entry in kMenuBar, which the loop above skips.
    drawFontText(g, images, kFontBlue, "Default", { 187, 6, 174, 18 }, -1);

    // Both tables run parallel to kKnobs, so adding or reordering a knob means changing all three.
    // Index 14, for example, is Late Decay, with dial frame 45 and the text "2.50 s".
    static const int frames[23] = { 52, 20, 8,  60, 0,  65, 33, 57, 130, 130, 72, 130,
                                    0,  65, 45, 57, 65, 65, 72, 65, 65,  65,  65 };
    static const char* const texts[23] = { "-36.0 dB", "50 ms",  "1.0 ms", "250 ms", "0 ms",    "1.00",
                                           "0.00",     "200 Hz", "0.0 dB", "0.0 dB", "2000 Hz", "0.0 dB",
                                           "0 ms",     "1.00",   "2.50 s", "200 Hz", "1.00",    "1.00",
                                           "2000 Hz",  "1.00",   "50 %",   "50 %",   "0.0 dB" };
    for (size_t i = 0; i < kKnobs.size(); ++i)
    {
        drawFrame(g, images, kDial, frames[i], knobBounds(kKnobs[i]));
        // One field shows a selection, as while the user types into it.
        if (i == 14)
            drawFontText(g, images, kFontBlue, texts[i], valueFieldBounds(kKnobs[i]), -1, 0, 4);
        else
            drawFontText(g, images, kFontBlue, texts[i], valueFieldBounds(kKnobs[i]), -1);
    }

    drawFontText(g, images, kFontBlue, "Hall1", place::reflTypePopup, -1);
    drawFontText(g, images, kFontBlue, "Hall", place::lateAlgPopup, -1);
    drawFrame(g, images, kSelectButton, 0, place::reflTypeStepButton);
    drawFrame(g, images, kSelectButton, 1, place::lateAlgStepButton);
    drawFrame(g, images, kEnableButton, 2, place::envButton);

    // Meters: output near -9 dB with a peak above 0 dB on the right.
    drawMeter(g, images, kOutputMeter, place::outMeterL, 0.5f, 0.62f);
    // The panel's scale has seven equal steps with 0 dB at the sixth, or 0.857 of the height, so a
    // peak of 0.9 shows just above the mark, in keeping with the red reading below.
    drawMeter(g, images, kOutputMeter, place::outMeterR, 0.55f, 0.9f);
    drawMeter(g, images, kEnvInputMeter, place::envInputMeter, 0.62f, 0.0f);
    drawMeter(g, images, kEnvLevelMeter, place::envLevelMeter, 1.0f, 0.0f);
    drawFontText(g, images, kFontBlue, "-4.2", place::peakTextL, -1);
    drawFontText(g, images, kFontRed, "0.8", place::peakTextR, -1);
    // The threshold at -36 dB: half way up.
    g.drawImageAt(images[kMeterSlider], place::thresholdSlider.getX(), place::thresholdSlider.getY() + 37);

    drawDampingDisplay(g, images, place::earlyDampDisplay, -3.0f, 0.0f, -9.0f, 200.0f, 4000.0f);
    // The panel labels this display X4, X1 and X.25 at rows 0, 32 and 64, so the decibels here
    // only set heights: -12 falls on the X1 row.
    drawDampingDisplay(g, images, place::lateDampDisplay, -1.5f, -6.0f, -12.0f, 300.0f, 2500.0f);
    drawTimeDisplay(g);
    drawFrame(g, images, kTimeScale, 0, place::timeScaleLabel);
    drawFrame(g, images, kTimeFactor, 1, place::timeScaleButton);
    drawDecayDisplay(g, images);

    // XY pad handle: medium size, medium-long decay.
    const auto pad = place::xyPad;
    // The handle's centre travels 62 pixels, 7 inside each edge, and the last -7 turns the centre
    // into the corner of the 14-pixel image. Across, 62 * 0.55 is cut to 34, which puts the centre
    // 41 pixels into the pad. Down, 0.4 lies above the middle, where decays are longer.
    g.drawImageAt(images[kHandleRed].getClippedImage({ 0, 0, 14, 14 }), pad.getX() + 7 + (int) (62 * 0.55f) - 7,
                  pad.getY() + 7 + (int) (62 * 0.4f) - 7);
    return image;
}
}  // namespace artgen
