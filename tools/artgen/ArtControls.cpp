// Knob, buttons and handles: the images of the controls the user touches.
#include "ArtGen.h"
#include "ArtStyle.h"

#include <cmath>

namespace artgen
{
namespace
{
// The sweep ends at -150 + 300 = +150 degrees, leaving a 60-degree gap at the bottom. At half
// travel the angle is -150 + 150 = 0, so the pointer stands straight up.
constexpr float kKnobStartDegrees = -150.0f;  // knob at its minimum, clockwise from the top
constexpr float kKnobSweepDegrees = 300.0f;

// Sine goes to x and the cosine is subtracted from y because y grows downwards: 0 radians gives
// the top of the circle and a quarter turn the right-hand side. Path::addCentredArc measures
// angles the same way, so ring, knurls and pointer can share one angle.
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float radians)
{
    return { centre.x + radius * std::sin(radians), centre.y - radius * std::cos(radians) };
}

// The radial gradient reaches zero alpha exactly at `radius`, the edge of the ellipse it fills, so
// the shadow fades out without a visible border.
void drawSoftShadow(juce::Graphics& g, juce::Point<float> centre, float radius, float alpha)
{
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(alpha), centre.x, centre.y,
                                           juce::Colours::black.withAlpha(0.0f), centre.x + radius, centre.y, true));
    g.fillEllipse(juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre));
}

// A disc inside a dark rim `rim` pixels wide, shaded from `top` to `bottom`.
void drawShadedDisc(juce::Graphics& g, juce::Point<float> c, float radius, float rim, juce::Colour rimColour,
                    juce::Colour top, juce::Colour bottom)
{
    // The rim is a full larger disc; the shaded disc then covers all but its outer `rim` pixels,
    // so this order must stay.
    g.setColour(rimColour);
    g.fillEllipse(juce::Rectangle<float>(2.0f * (radius + rim), 2.0f * (radius + rim)).withCentre(c));
    g.setGradientFill(juce::ColourGradient(top, c.x, c.y - radius, bottom, c.x, c.y + radius, false));
    g.fillEllipse(juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(c));
}

// Paints one frame from back to front: ring, shadow, skirt, knurls, cap, pointer. `position` runs
// from 0 to 1 and is not clamped. The radii are fixed pixels: the groove reaches 15.5 + 1.5 = 17
// from the centre, which just fits the 36-pixel frame height, so a smaller frame would cut it off.
void drawKnob(juce::Graphics& g, int width, int height, float position)
{
    const juce::Point<float> c { width * 0.5f, height * 0.5f };
    const float start = juce::degreesToRadians(kKnobStartDegrees);
    const float angle = juce::degreesToRadians(kKnobStartDegrees + kKnobSweepDegrees * position);
    const float end = juce::degreesToRadians(kKnobStartDegrees + kKnobSweepDegrees);

    // Value ring: a dark groove with the travel so far lit in the display blue.
    const float ringRadius = 15.5f;
    juce::Path groove;
    groove.addCentredArc(c.x, c.y, ringRadius, ringRadius, 0.0f, start, end, true);
    g.setColour(juce::Colour(0xff0c1215));
    g.strokePath(groove, juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // At the minimum the arc has no length, and its rounded caps could still leave a dot. One of
    // the dial's 130 steps is 300 / 130 = 2.3 degrees, about 0.04 radians, so the 0.01 margin
    // holds back frame 0 alone.
    if (angle > start + 0.01f)
    {
        juce::Path lit;
        lit.addCentredArc(c.x, c.y, ringRadius, ringRadius, 0.0f, start, angle, true);
        // The wide, faint stroke goes first as a glow and spills 0.3 pixels over each side of the
        // 3-pixel groove; the narrow solid line lies on top of it.
        g.setColour(palette::blue.withAlpha(0.22f));
        g.strokePath(lit, juce::PathStrokeType(3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour(palette::blue);
        g.strokePath(lit, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Drawn after the ring so that it also darkens the ring's inner edge, and before the skirt,
    // which hides its middle.
    drawSoftShadow(g, c.translated(0.6f, 2.2f), 14.0f, 0.6f);

    // Skirt, lit from above.
    const float skirt = 11.5f;
    drawShadedDisc(g, c, skirt, 0.7f, juce::Colour(0xff0a0f12), juce::Colour(0xff6a7b84), juce::Colour(0xff1c2327));

    // Knurls on the skirt turn with the knob.
    g.setColour(juce::Colours::black.withAlpha(0.28f));
    // 18 knurls stand 20 degrees apart, and adding `angle` turns them with the pointer. They run
    // from radius 9.3 to 11.2, just outside the cap and its rim, which end at 9. The full sweep is
    // 15 whole spacings, so the pattern looks the same at both ends of the travel.
    for (int k = 0; k < 18; ++k)
    {
        const float a = angle + juce::MathConstants<float>::twoPi * (float) k / 18.0f;
        juce::Path tick;
        tick.startNewSubPath(onCircle(c, skirt - 2.2f, a));
        tick.lineTo(onCircle(c, skirt - 0.3f, a));
        g.strokePath(tick, juce::PathStrokeType(0.9f));
    }

    // Cap: a slightly dished top, darker above than below.
    const float cap = 8.5f;
    drawShadedDisc(g, c, cap, 0.5f, juce::Colour(0xff161c20), juce::Colour(0xff2f3a40), juce::Colour(0xff4b5a62));
    // This highlight doesn't use `angle`, so the light stays put while the knob turns. It fades to
    // nothing at the height of the centre, which hides the lower edge of the ellipse.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.16f), c.x - 2.0f, c.y - cap,
                                           juce::Colours::white.withAlpha(0.0f), c.x, c.y, false));
    g.fillEllipse(juce::Rectangle<float>(2.0f * cap - 3.0f, cap).withCentre(c.translated(0.0f, -cap * 0.45f)));

    // Pointer, with a shadow one pixel below it.
    juce::Path pointer;
    // The line runs from radius 3 to 10.7, across the cap and onto the skirt, and its rounded end
    // adds one more pixel. It has to come after both discs or they would cover it.
    pointer.startNewSubPath(onCircle(c, 3.0f, angle));
    pointer.lineTo(onCircle(c, skirt - 0.8f, angle));
    const juce::PathStrokeType pointerStroke(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.strokePath(pointer, pointerStroke, juce::AffineTransform::translation(0.0f, 1.0f));
    g.setColour(juce::Colour(0xfff0f5f8));
    g.strokePath(pointer, pointerStroke);
}

// `tip` is the point of the arrow and the base lies `length` behind it. A tip at (20, 16) with
// length 7 and half height 4.5 pointing right puts the base at x = 13, from y = 11.5 to 20.5.
juce::Path triangle(juce::Point<float> tip, float length, float halfHeight, bool pointsRight)
{
    const float back = pointsRight ? tip.x - length : tip.x + length;
    juce::Path p;
    p.addTriangle(tip.x, tip.y, back, tip.y - halfHeight, back, tip.y + halfHeight);
    return p;
}

// The face of a menu-bar button: the full height of the bar, with dark edges on
// both sides so that neighbours overlapping by one pixel share one line.
void drawBarFace(juce::Graphics& g, int width, int height, bool pressed)
{
    // At rest the face is lighter at the top and looks raised; pressed, the gradient runs from
    // dark to lighter and looks sunk.
    const auto top = pressed ? juce::Colour(0xff161c1f) : juce::Colour(0xff343f45);
    const auto bottom = pressed ? juce::Colour(0xff20282c) : juce::Colour(0xff1d2428);
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 0.0f, bottom, 0.0f, (float) height, false));
    g.fillRect(0, 0, width, height);
    g.setColour(juce::Colours::white.withAlpha(pressed ? 0.02f : 0.09f));
    // The highlight keeps off the outer columns, which belong to the dark edges. Its vertical part
    // starts at row 1, so the translucent white isn't laid twice on the corner pixel.
    g.fillRect(1, 0, width - 2, 1);
    g.fillRect(1, 1, 1, height - 2);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.fillRect(0, 0, 1, height);
    g.fillRect(width - 1, 0, 1, height);
    g.fillRect(0, height - 1, width, 1);
    if (pressed)
    {
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillRect(1, 0, width - 2, 2);
    }
}

// The small lamp strip under the label of a lit menu-bar button.
void drawBarLamp(juce::Graphics& g, int width, juce::Colour colour, bool lit)
{
    const float cx = (float) width * 0.5f;
    const juce::Rectangle<float> bar(cx - 5.0f, 23.0f, 10.0f, 2.0f);
    if (lit)
    {
        // The glow fades out 9 pixels from the centre, while the filled area reaches 11 to each
        // side, so its ends don't show. Even on a 21-pixel button, with its centre at 10.5, it
        // dies away between x = 1.5 and 19.5, inside the frame.
        g.setGradientFill(
            juce::ColourGradient(colour.withAlpha(0.35f), cx, 24.0f, colour.withAlpha(0.0f), cx + 9.0f, 24.0f, true));
        g.fillRect(bar.expanded(6.0f, 3.0f));
    }
    g.setColour(lit ? colour : juce::Colour(0xff11171a));
    g.fillRect(bar);
}

// Lit wins over pressed: a lit button that is held down keeps its lit colour, and the face and the
// one-pixel shift show the press. Callers without a lit state pass false and an empty colour,
// which is then never read.
juce::Colour barInk(bool pressed, bool lit, juce::Colour litColour)
{
    if (lit)
        return litColour;
    return pressed ? palette::blue : juce::Colour(0xffb4c0c6);
}

void drawBarText(juce::Graphics& g, const juce::String& text, int width, juce::Colour ink, bool pressed)
{
    const auto& font = PixelFont::regular();
    // Text and shadow move down together by one pixel with the pressed face. The centre is rounded
    // up for odd widths, so a 41-pixel button uses 21.
    const int y = 10 + (pressed ? 1 : 0);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    font.drawTextCentred(g, text, (width + 1) / 2, y + 1);
    g.setColour(ink);
    font.drawTextCentred(g, text, (width + 1) / 2, y);
}

void drawPowerIcon(juce::Graphics& g, juce::Point<float> c, juce::Colour ink, bool glow)
{
    juce::Path icon;
    // The arc leaves 70 degrees open at the top for the stem. The stem starts its own sub-path;
    // otherwise a line would join it to the end of the arc.
    icon.addCentredArc(c.x, c.y, 6.0f, 6.0f, 0.0f, juce::degreesToRadians(35.0f), juce::degreesToRadians(325.0f), true);
    icon.startNewSubPath(c.x, c.y - 8.0f);
    icon.lineTo(c.x, c.y - 2.0f);
    const juce::PathStrokeType stroke(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    if (glow)
    {
        g.setColour(ink.withAlpha(0.25f));
        g.strokePath(icon, juce::PathStrokeType(4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(icon, stroke, juce::AffineTransform::translation(0.0f, 1.0f));
    g.setColour(ink);
    g.strokePath(icon, stroke);
}
}  // namespace

juce::Image drawDial()
{
    // Dividing by the last index instead of the count makes the last of the 131 frames reach
    // exactly 1: frame 65 gives 65 / 130 = 0.5 and frame 130 gives full travel. The casts matter,
    // as integer division would give 0 for every frame but the last.
    const int last = kArtFiles[kDial].frameCount() - 1;
    return drawStrip(
        kDial, [last](juce::Graphics& g, int frame, int w, int h) { drawKnob(g, w, h, (float) frame / (float) last); });
}

// Frame 0 at rest, 1 held down: a rounded square with a forward arrow.
juce::Image drawSelectButton()
{
    return drawStrip(kSelectButton, [](juce::Graphics& g, int frame, int w, int h) {
        const bool down = frame == 1;
        const juce::Rectangle<float> face(4.0f, 4.0f, (float) w - 8.0f, (float) h - 8.0f);
        g.setColour(juce::Colours::black.withAlpha(0.3f));
        g.fillRoundedRectangle(face.translated(0.0f, 1.5f).expanded(0.5f), 5.0f);
        drawButtonFace(g, face, 5.0f, down);
        const float shift = down ? 1.0f : 0.0f;
        // The arrow sits at fixed pixels chosen for a 32 x 32 frame, while the face follows `w`
        // and `h`. A new frame size in the table therefore needs new numbers here.
        const auto arrow = triangle({ 20.0f, 16.0f + shift }, 7.0f, 4.5f, true);
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.fillPath(arrow, juce::AffineTransform::translation(0.0f, 1.0f));
        g.setColour(down ? palette::blue : juce::Colour(0xffc9d3d8));
        g.fillPath(arrow);
    });
}

// Frames: off, off held down, on, on held down. A lamp and the label.
juce::Image drawEnableButton()
{
    return drawStrip(kEnableButton, [](juce::Graphics& g, int frame, int w, int h) {
        // The frame number is two flags in one, 2 * on + down: frame 2 is on and released, frame 3
        // on and held down.
        const bool on = frame >= 2;
        const bool down = frame % 2 == 1;
        const juce::Rectangle<float> face(2.0f, 3.0f, (float) w - 4.0f, (float) h - 6.0f);
        g.setColour(juce::Colours::black.withAlpha(0.3f));
        g.fillRoundedRectangle(face.translated(0.0f, 1.5f).expanded(0.5f), 4.0f);
        drawButtonFace(g, face, 4.0f, down);
        // The lamp takes float coordinates and the text integers, so the same one-pixel press
        // offset is worked out twice; change both together.
        const float shift = down ? 1.0f : 0.0f;
        drawLamp(g, { 13.5f, 16.0f + shift }, 3.0f, palette::green, on);
        const auto& font = PixelFont::regular();
        const int y = 12 + (down ? 1 : 0);
        g.setColour(juce::Colours::black.withAlpha(0.55f));
        font.drawText(g, "ENV", 24, y + 1, 2);
        g.setColour(on ? juce::Colour(0xffe6f0f4) : juce::Colour(0xff9aa8af));
        font.drawText(g, "ENV", 24, y, 2);
    });
}

// The threshold handle: a pointer at the input meter to its right.
juce::Image drawMeterSliderHandle()
{
    return drawStrip(kMeterSlider, [](juce::Graphics& g, int, int, int) {
        juce::Path body;
        // The body is symmetrical about y = 7, the row of the tip. Its edges at 2.5 and 11.5 let
        // the one-pixel outline fill rows 2 and 11 exactly instead of blurring over two rows each.
        body.startNewSubPath(1.0f, 2.5f);
        body.lineTo(8.0f, 2.5f);
        body.lineTo(13.0f, 7.0f);
        body.lineTo(8.0f, 11.5f);
        body.lineTo(1.0f, 11.5f);
        body.closeSubPath();
        g.setColour(juce::Colours::black.withAlpha(0.4f));
        g.fillPath(body, juce::AffineTransform::translation(0.0f, 1.0f));
        g.setGradientFill(
            juce::ColourGradient(juce::Colour(0xffe4ebee), 0.0f, 2.5f, juce::Colour(0xff7f8c93), 0.0f, 11.5f, false));
        g.fillPath(body);
        g.setColour(juce::Colour(0xff12181b));
        g.strokePath(body, juce::PathStrokeType(1.0f));
        g.setColour(palette::blueDeep);
        g.fillRect(3, 6, 6, 2);
    });
}

// Three handles told apart by colour and letter: low, mid and high.
juce::Image drawDisplayHandle(int fileId)
{
    struct Look
    {
        juce::Colour fill;
        const char* letter;
    };
    // Any id other than low or mid gets the amber H. The letters are string literals, so the
    // pointer stays valid in the copy the lambda captures.
    const Look look = fileId == kHandleLow   ? Look { palette::blue, "L" }
                      : fileId == kHandleMid ? Look { palette::green, "M" }
                                             : Look { palette::amber, "H" };
    return drawStrip(fileId, [look](juce::Graphics& g, int, int, int) {
        // Odd diameters around a half-pixel centre end on whole pixels: the 13-pixel disc spans 2
        // to 15 and the 11-pixel one 3 to 14, leaving an even one-pixel dark rim.
        const juce::Point<float> c { 8.5f, 8.5f };
        drawSoftShadow(g, c.translated(0.0f, 1.0f), 8.0f, 0.55f);
        g.setColour(juce::Colour(0xff0a0f12));
        g.fillEllipse(juce::Rectangle<float>(13.0f, 13.0f).withCentre(c));
        g.setGradientFill(juce::ColourGradient(look.fill.brighter(0.35f), c.x, c.y - 5.0f, look.fill.darker(0.35f), c.x,
                                               c.y + 5.0f, false));
        g.fillEllipse(juce::Rectangle<float>(11.0f, 11.0f).withCentre(c));
        g.setColour(juce::Colours::white.withAlpha(0.55f));
        g.drawEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(c), 0.8f);
        g.setColour(juce::Colour(0xff0b1418));
        PixelFont::tiny().drawText(g, look.letter, 7, 6);
    });
}

// Frame 0 is the pad's handle; frame 1 the same handle lit brighter.
juce::Image drawRedHandle()
{
    return drawStrip(kHandleRed, [](juce::Graphics& g, int frame, int, int) {
        const juce::Point<float> c { 7.0f, 7.0f };
        // Glow and ball are both derived from this one colour, so it is all that sets the two
        // frames apart.
        const auto core = frame == 0 ? juce::Colour(0xffff4b3e) : juce::Colour(0xffff8a7a);
        g.setGradientFill(
            juce::ColourGradient(core.withAlpha(0.5f), c.x, c.y, core.withAlpha(0.0f), c.x + 7.0f, c.y, true));
        g.fillEllipse(juce::Rectangle<float>(14.0f, 14.0f).withCentre(c));
        g.setColour(juce::Colour(0xff1a0604));
        g.fillEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(c));
        // The gradient's centre lies up and to the left of the disc's, which makes the flat disc
        // look like a ball lit from that side.
        g.setGradientFill(juce::ColourGradient(core.brighter(0.7f), c.x - 1.5f, c.y - 2.0f, core.darker(0.4f), c.x,
                                               c.y + 5.0f, true));
        g.fillEllipse(juce::Rectangle<float>(8.4f, 8.4f).withCentre(c));
        g.setColour(juce::Colours::white.withAlpha(0.75f));
        g.fillEllipse(juce::Rectangle<float>(2.2f, 2.0f).withCentre(c.translated(-1.4f, -1.6f)));
    });
}

// Two-frame buttons: 0 at rest, 1 held down. Four-frame buttons: off, off held
// down, on, on held down; "on" lights the label and the lamp under it.
juce::Image drawMenuBarButton(int fileId)
{
    return drawStrip(fileId, [fileId](juce::Graphics& g, int frame, int w, int h) {
        // The table's frame count decides how `frame` is read. Frame 1 means held down in both
        // layouts, but frames 2 and 3 exist only with four, where they are the lit pair.
        const int frames = kArtFiles[(size_t) fileId].frameCount();
        const bool lit = frames == 4 && frame >= 2;
        const bool down = frames == 4 ? frame % 2 == 1 : frame == 1;
        drawBarFace(g, w, h, down);
        const float shift = down ? 1.0f : 0.0f;
        switch (fileId)
        {
        case kBarBypass:
            drawPowerIcon(g, { (float) w * 0.5f, 14.0f + shift }, barInk(down, lit, palette::amber), lit);
            break;
        case kBarUndo: drawBarText(g, "UNDO", w, barInk(down, false, {}), down); break;
        case kBarCopy: drawBarText(g, "COPY", w, barInk(down, false, {}), down); break;
        case kBarCacheA:
        case kBarCacheB:
            drawBarText(g, fileId == kBarCacheA ? "A" : "B", w, barInk(down, lit, palette::blue), down);
            drawBarLamp(g, w, palette::blue, lit);
            break;
        case kBarPrevious:
        case kBarNext:
        {
            const bool next = fileId == kBarNext;
            // Both arrows fill x = 7.5 to 13.5, centred on 10.5, the middle of the 21-pixel
            // button; only the side of the tip changes.
            const auto arrow = triangle({ next ? 13.5f : 7.5f, 14.5f + shift }, 6.0f, 4.5f, next);
            g.setColour(juce::Colours::black.withAlpha(0.6f));
            g.fillPath(arrow, juce::AffineTransform::translation(0.0f, 1.0f));
            g.setColour(barInk(down, false, {}));
            g.fillPath(arrow);
            break;
        }
        case kBarPreset: drawBarText(g, "PRESET", w, barInk(down, false, {}), down); break;
        case kBarTools: drawBarText(g, "TOOLS", w, barInk(down, false, {}), down); break;
        default: break;
        }
        // The lamp takes no press shift, so it stays on its rows while the icon above moves down.
        if (fileId == kBarBypass)
            drawBarLamp(g, w, palette::amber, lit);
    });
}
}  // namespace artgen
