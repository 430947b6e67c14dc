// The constants, the seconds clock, the level conversion and the channel-buffer
// helpers the effects and their displays share. None of them allocates, locks
// or logs.
#pragma once

constexpr double kPi = 3.14159265358979323846;

// What a level of zero reads as, dB: the floor of every meter and level readout.
constexpr float kSilenceDb = -144.0f;

// 20 log10 of a peak magnitude (computed in double), dB; kSilenceDb for a peak
// that is not above 0.
float PeakToDb(float peak);

// Seconds on the high-resolution counter (arbitrary origin); 0 when the counter
// reports no frequency.
double GetTimeSeconds();

// n floats; overlapping ranges copy correctly.
void CopyFloats(float* dst, const float* src, unsigned n);

// dst[c][j] += src[c][j] for each of the channels.
void AddChannels(float* const* dst, const float* const* src, int channels, unsigned n);

// Whether every one of the n floats is zero (of either sign).
bool AllZero(const float* x, unsigned n);

// The same over the first n frames of each of the channels.
bool ChannelsZero(const float* const* x, int channels, unsigned n);

// dst[c] = src[c] for each of the channels; a channel whose destination is its
// source is left alone; overlapping ranges copy correctly.
void CopyChannels(float* const* dst, const float* const* src, int channels, unsigned n);
