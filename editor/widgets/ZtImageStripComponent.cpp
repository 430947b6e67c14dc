/*
 * Paints from the strip and frame index held at that moment.
 */
#include "ZtImageStripComponent.h"

#include "ImageStrip.h"

void ZtImageStripComponent::paint(juce::Graphics& g)
{
    if (strip != nullptr)
        strip->drawFrame(g, frameIndex, getLocalBounds());
}
