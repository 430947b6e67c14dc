// The output peak meter record and its update.
//
// Hand-over between threads: the audio thread's UpdatePeakMeter raises the peaks
// and adds to the frame count; the editor's meter timer (message thread, under the
// processor's lock, which block processing does not take) reads and clears them.
// Each field is one relaxed 32-bit word, so a read never tears; a peak that lands
// between a read and its reset is lost, which the meters tolerate.
#pragma once
#include "framework/Relaxed.h"
#include <cstdint>

constexpr int kPeakMeterMaxChannels = 8;

struct PeakMeter
{
    Relaxed<float> peak[kPeakMeterMaxChannels];  // linear magnitudes
    Relaxed<int32_t> framesMetered;              // frames added since the reader last cleared it
    int32_t numChannels;                         // channels metered, at most kPeakMeterMaxChannels

    // All peaks 0, no frames. nullptr when memory runs out.
    static PeakMeter* Create(int32_t numChannels);
    static void Free(PeakMeter* meter);  // nothing when null
};

// Raises each metered channel's peak to the largest magnitude of its n samples and
// overwrites every sample below 1e-10 in magnitude with 0 in place, so that what
// follows never carries denormal-range values. Never allocates, locks or logs.
void UpdatePeakMeter(PeakMeter* meter, float* const* channels, unsigned n);
