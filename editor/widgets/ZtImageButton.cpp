/*
 * Turns a button's enabled, toggle and mouse flags into a state from 0 to 7 and draws the strip
 * frame mapped to it. The map is settled when the strip is set, so painting only indexes it.
 */
#include "ZtImageButton.h"

#include "ImageStrip.h"

namespace
{
// Frames per state (off: normal, over, down, disabled | on: the same) by the
// strip's frame count.
constexpr std::array<int, ZtImageButton::kMapSize> kMap2 = { 0, 0, 1, 0, 1, 1, 1, 1 };
constexpr std::array<int, ZtImageButton::kMapSize> kMap4 = { 0, 0, 1, 0, 2, 2, 3, 2 };
constexpr std::array<int, ZtImageButton::kMapSize> kMap8 = { 0, 1, 2, 3, 4, 5, 6, 7 };
}  // namespace

ZtImageButton::ZtImageButton(const juce::String& name) : juce::Button(name) {}

void ZtImageButton::setImageStrip(const ImageStrip* newStrip, bool reversed)
{
    strip = newStrip;
    const int count = strip != nullptr ? strip->getFrameCount() : 0;
    if (count == 2)
        frameMap = kMap2;
    else if (count == 4)
        frameMap = kMap4;
    else if (count == 8)
        frameMap = kMap8;
    // Mirrors the map in place: with 4 frames, frame 0 becomes 3 and frame 1 becomes 2.
    if (reversed && count > 0)
        for (int& frame : frameMap)
            frame = count - 1 - frame;
    repaint();
}

int ZtImageButton::getMappedFrame(int state) const
{
    return state >= 0 && state < kMapSize ? frameMap[static_cast<size_t>(state)] : 0;
}

int ZtImageButton::getState(bool highlighted, bool down) const
{
    // Disabled wins over down, and down over highlighted. A pressed button that is on gives 2 + 4
    // = 6, frame 3 of a four-frame strip.
    int state = !isEnabled() ? kDisabled : down ? kDown : highlighted ? kOver : kNormal;
    if (getToggleState())
        state += kToggleOn;
    return state;
}

void ZtImageButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    if (strip != nullptr)
        strip->drawFrame(g, getMappedFrame(getState(highlighted, down)), getLocalBounds());
}
