// Decay measurement of rendered impulse responses, and the small signal helpers
// the effect tests share (impulses, seeded noise, peaks, finiteness, rendering).
//
// The decay curve is Schroeder's backward integration of the squared response,
// summed over channels; a decay time is read from a least-squares line fitted to
// that curve between two levels and extrapolated to 60 dB.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/DspUtil.h"  // AllZero

class Fx;

// Energy decay curve in dB relative to the total energy: edc[n] = 10 log10 of the
// energy from frame n to the end over the energy of the whole response. Frames
// after the last non-zero sample get -inf. An all-zero response gives all -inf.
std::vector<double> SchroederCurveDb(const float* const* channels, int numChannels, size_t frames);

struct DecayFit
{
    bool ok = false;        // the curve reached both levels with room for a fit
    double seconds = 0.0;   // time for 60 dB of decay along the fitted line
    double startSec = 0.0;  // where the curve first falls to the upper level
    double endSec = 0.0;    // where it first falls to the lower level
};

// Decay time from the part of the curve between fromDb and toDb (both negative,
// fromDb > toDb), e.g. -5 and -35 for T30.
DecayFit FitDecay(const std::vector<double>& edcDb, double sampleRate, double fromDb, double toDb);

// T30 of a rendered response (fit from -5 dB to -35 dB). Not ok when the render
// is too short to reach -35 dB.
DecayFit MeasureT30(const float* const* channels, int numChannels, size_t frames, double sampleRate);

// Filters a response in place with a band-pass section (constant peak gain 0 dB,
// bandwidth of one octave) centred on centreHz, run forward twice so that the
// band edges fall off faster. Decay times in one band (1 kHz, as room acoustics
// measures them) compare rates whose broadband responses differ far above
// hearing.
void OctaveBandFilter(float* x, size_t n, double sampleRate, double centreHz);

// T30 of the octave band at centreHz, both channels, from a copy of the response.
DecayFit MeasureBandT30(const float* const* channels, int numChannels, size_t frames, double sampleRate,
                        double centreHz);

// ---- signal helpers

// Deterministic white noise, uniform in [-amplitude, amplitude), from a seed.
void FillNoise(float* dst, size_t n, uint32_t seed, float amplitude);

float PeakAbs(const float* x, size_t n);
bool AllFinite(const float* x, size_t n);
double Energy(const float* x, size_t n);

// A stereo buffer pair with channel pointer arrays, as Fx::Run takes them.
struct StereoBuffer
{
    explicit StereoBuffer(size_t frames);
    size_t frames;
    std::vector<float> left;
    std::vector<float> right;
    float* ptrs[2];
    const float* const* Channels() const { return ptrs; }
};

// Runs fx over in -> out in host blocks of `block` frames (the last may be
// shorter), inside a DenormalGuard as the effect wrappers run it. in and out may
// be the same buffers. offset/frames select a range of the buffers.
void RenderFx(Fx& fx, StereoBuffer& in, StereoBuffer& out, unsigned block, size_t offset = 0, size_t frames = 0);
