/*
 * Turns a rendered impulse response into a decay time and supplies the test signals and sample
 * checks used around that. Squared samples are summed backward into a dB curve, the curve is
 * searched for two levels, and a line fitted between them gives the time for 60 dB. The band
 * variant filters copies first, then takes the same route. A failed measurement shows as ok ==
 * false with zero times, so check ok before using seconds.
 */
#include "DecayMeasure.h"

#include <cmath>
#include <limits>

#include "dsp/DspUtil.h"
#include "framework/Fx.h"

std::vector<double> SchroederCurveDb(const float* const* channels, int numChannels, size_t frames)
{
    std::vector<double> edc(frames, -std::numeric_limits<double>::infinity());
    // Backward running sum of the squared samples, all channels together.
    double sum = 0.0;
    // The test comes before the decrement, so index 0 is included and zero frames skip the loop.
    for (size_t i = frames; i-- > 0;)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = channels[c][i];
            sum += x * x;
        }
        edc[i] = sum;
    }
    // Saved now because the next loop overwrites edc[0]. One channel with samples 3, 1 has sums
    // 10, 1 and becomes 0 dB, -10 dB.
    const double total = frames > 0 ? edc[0] : 0.0;
    for (size_t i = 0; i < frames; ++i)
        edc[i] = (total > 0.0 && edc[i] > 0.0) ? 10.0 * std::log10(edc[i] / total)
                                               : -std::numeric_limits<double>::infinity();
    return edc;
}

DecayFit FitDecay(const std::vector<double>& edcDb, double sampleRate, double fromDb, double toDb)
{
    DecayFit fit;
    const size_t n = edcDb.size();
    size_t first = n;
    size_t last = n;
    for (size_t i = 0; i < n; ++i)
        if (edcDb[i] <= fromDb)
        {
            first = i;
            break;
        }
    // Starting at first is enough: the curve never rises, so the lower level cannot come earlier.
    for (size_t i = first; i < n; ++i)
        if (edcDb[i] <= toDb)
        {
            last = i;
            break;
        }
    // The render must run on well past the lower level: near its end the backward
    // integral lacks the energy that would have followed and falls too fast.
    if (first >= n || last >= n || last <= first + 1)
        return fit;

    // Least-squares line through (t, dB) over [first, last], t in frames
    // relative to first for conditioning.
    double st = 0.0, sy = 0.0, stt = 0.0, sty = 0.0;
    const double count = (double) (last - first + 1);
    for (size_t i = first; i <= last; ++i)
    {
        const double t = (double) (i - first);
        const double y = edcDb[i];
        st += t;
        sy += y;
        stt += t * t;
        sty += t * y;
    }
    const double denom = count * stt - st * st;
    if (denom <= 0.0)
        return fit;
    const double slope = (count * sty - st * sy) / denom;  // dB per frame
    // Written as a negation so that NaN is rejected too, which arises when the fitted range
    // reaches a -inf entry.
    if (!(slope < 0.0))
        return fit;
    fit.ok = true;
    // A slope of -0.001 dB per frame needs 60000 frames for 60 dB, which is 1.25 s at 48 kHz.
    fit.seconds = -60.0 / slope / sampleRate;
    fit.startSec = (double) first / sampleRate;
    fit.endSec = (double) last / sampleRate;
    return fit;
}

DecayFit MeasureT30(const float* const* channels, int numChannels, size_t frames, double sampleRate)
{
    return FitDecay(SchroederCurveDb(channels, numChannels, frames), sampleRate, -5.0, -35.0);
}

void OctaveBandFilter(float* x, size_t n, double sampleRate, double centreHz)
{
    // Band-pass biquad with 0 dB peak: Q of one octave is sqrt(2).
    const double w = 2.0 * kPi * centreHz / sampleRate;
    const double alpha = std::sin(w) / (2.0 * std::sqrt(2.0));
    const double a0 = 1.0 + alpha;
    // The middle feed-forward coefficient of this band-pass is zero, so x1 below only feeds x2.
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass starts from silence; state left from the end of the first would leak into the
        // start of the second.
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double in = x[i];
            const double y = b0 * in + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = y;
            x[i] = (float) y;
        }
    }
}

DecayFit MeasureBandT30(const float* const* channels, int numChannels, size_t frames, double sampleRate,
                        double centreHz)
{
    // The filter works in place and the caller's channels are const, hence the copies.
    std::vector<std::vector<float>> copies((size_t) numChannels);
    std::vector<const float*> ptrs((size_t) numChannels);
    for (int c = 0; c < numChannels; ++c)
    {
        copies[c].assign(channels[c], channels[c] + frames);
        OctaveBandFilter(copies[c].data(), frames, sampleRate, centreHz);
        ptrs[c] = copies[c].data();
    }
    return MeasureT30(ptrs.data(), numChannels, frames, sampleRate);
}

// Xorshift never leaves a zero state, so seed 0 is replaced by a non-zero constant.
void FillNoise(float* dst, size_t n, uint32_t seed, float amplitude)
{
    // xorshift32: fixed sequence for a seed on every platform and library.
    uint32_t s = seed != 0 ? seed : 0x9E3779B9u;
    for (size_t i = 0; i < n; ++i)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        const double u = (double) (s >> 8) * (1.0 / 16777216.0);  // [0, 1)
        dst[i] = (float) ((2.0 * u - 1.0) * amplitude);
    }
}

float PeakAbs(const float* x, size_t n)
{
    float p = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const float a = std::fabs(x[i]);
        // Once p is NaN no comparison replaces it, so one NaN sample makes the result NaN.
        if (a > p || std::isnan(a))
            p = a;
    }
    return p;
}

bool AllFinite(const float* x, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}

double Energy(const float* x, size_t n)
{
    double e = 0.0;
    for (size_t i = 0; i < n; ++i)
        e += (double) x[i] * x[i];
    return e;
}

StereoBuffer::StereoBuffer(size_t n) : frames(n), left(n, 0.0f), right(n, 0.0f)
{
    // These stay valid only while the vectors keep their storage; do not resize left or right.
    ptrs[0] = left.data();
    ptrs[1] = right.data();
}

void RenderFx(Fx& fx, StereoBuffer& in, StereoBuffer& out, unsigned block, size_t offset, size_t frames)
{
    DenormalGuard guard;
    // Zero means everything from offset to the end of in. block must be above zero or pos never
    // advances.
    if (frames == 0)
        frames = in.frames - offset;
    size_t pos = offset;
    const size_t end = offset + frames;
    while (pos < end)
    {
        const unsigned n = (unsigned) ((end - pos) < block ? (end - pos) : block);
        float* ip[2] = { in.left.data() + pos, in.right.data() + pos };
        float* op[2] = { out.left.data() + pos, out.right.data() + pos };
        fx.Run(ip, op, n);
        pos += n;
    }
}
