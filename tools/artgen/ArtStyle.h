// The look shared by every image: the palette and the few drawing recipes
// (raised plates, sunken display windows, bevelled buttons, legends) that the
// panel and the controls are built from, so that they match where they meet.
#pragma once

#include "ArtFiles.h"
#include "PixelFont.h"

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
namespace palette
{
const juce::Colour slate { 0xff323e44 };       // panel, About and preset windows
const juce::Colour plate { 0xff2b353a };        // raised section plates
const juce::Colour windowFill { 0xff0b1114 };   // display windows, troughs
const juce::Colour windowGrid { 0xff1d2a31 };
const juce::Colour windowGridMajor { 0xff2a3b45 };
const juce::Colour green { 0xff95ff9c };        // curves and the late response
const juce::Colour blue { 0xff95cdff };         // display text, outer grid lines
const juce::Colour blueDeep { 0xff2d6fb3 };
const juce::Colour blueInk { 0xff0a1a2a };      // glyphs of the selection font
const juce::Colour red { 0xffff5f57 };          // peak readout over 0 dB
const juce::Colour amber { 0xffffb347 };
const juce::Colour legend { 0xffc4ced4 };       // knob legends
const juce::Colour legendDim { 0xff7d8b93 };    // group prefixes, scales
const juce::Colour heading { 0xff95cdff };
const juce::Colour black { 0xff000000 };
} // namespace palette

// A sunken window: a dark field with a shadow along its top and left edges and a
// faint highlight along the bottom, the look of every display and text field.
// `area` is the inside of the window; the bevel lies one pixel outside it.
void drawWindow(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill = palette::windowFill);

// A raised plate with a rounded outline, a lit top edge and a dark bottom edge.
void drawPlate(juce::Graphics& g, juce::Rectangle<int> area);

// A rounded button face, lit from above; pressed faces are darker and flatter.
void drawButtonFace(juce::Graphics& g, juce::Rectangle<float> area, float corner, bool pressed);

// A small round lamp: lit with a glow, or dark.
void drawLamp(juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit);

// Text of a pixel font with a one-pixel dark shadow below it, for legends on the panel.
void drawEngraved(juce::Graphics& g, const PixelFont& font, const juce::String& text, int x, int y,
                  juce::Colour colour, int tracking = 1);
void drawEngravedCentred(juce::Graphics& g, const PixelFont& font, const juce::String& text, int centreX,
                         int y, juce::Colour colour, int tracking = 1);

// "CALDRINE 6" in the legend font magnified `scale` times, the 6 in the display
// blue, `gap` pixels after the name; a dark shadow `shadow` below and right.
int productNameWidth(float scale, int gap);
void drawProductName(juce::Graphics& g, float x, float y, float scale, int gap, juce::Point<float> shadow);

// A fresh transparent ARGB image on the software renderer.
juce::Image blankImage(int width, int height);

// Runs `draw` once per frame of a strip, with the origin on the frame's corner
// and drawing clipped to the frame.
template <typename DrawFrame>
juce::Image drawStrip(int fileId, DrawFrame&& draw)
{
    const ArtFile& f = kArtFiles[(size_t) fileId];
    auto image = blankImage(f.width(), f.height());
    juce::Graphics g(image);
    for (int i = 0; i < f.frameCount(); ++i)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(f.frameX(i), f.frameY(i), f.frameWidth, f.frameHeight);
        g.setOrigin(f.frameX(i), f.frameY(i));
        draw(g, i, f.frameWidth, f.frameHeight);
    }
    return image;
}
} // namespace artgen
