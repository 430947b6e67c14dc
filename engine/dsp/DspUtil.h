// A seconds clock and the channel-buffer helpers the effects share. None of them
// allocates, locks or logs.
#pragma once

// Seconds on the high-resolution counter (arbitrary origin); 0 when the counter
// reports no frequency.
double GetTimeSeconds();

// n floats; overlapping ranges copy correctly.
void CopyFloats(float* dst, const float* src, unsigned n);

// dst[c][j] += src[c][j] for each of the channels.
void AddChannels(float* const* dst, const float* const* src, int channels, unsigned n);

// dst[c] = src[c] for each of the channels; a channel whose destination is its
// source is left alone; overlapping ranges copy correctly.
void CopyChannels(float* const* dst, const float* const* src, int channels, unsigned n);
