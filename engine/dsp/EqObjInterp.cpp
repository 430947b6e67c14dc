#include "dsp/EqObjInterp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dsp/DspUtil.h"
#include "dsp/Sse2.h"
#include "framework/ZtLog.h"

// Without SSE2 each channel runs on its own.

namespace
{

// Normalised angular frequency limits: above 0 so that the tangent and the
// shelves' corner stay defined, below pi (0.9999 pi) so that the prewarped
// corner stays finite.
constexpr double kMinOmega = 1e-4;
constexpr double kMaxOmega = 3.141278494324434;

constexpr double kShelfQ = (double) 0.70710677f;  // shelf slope 1: no overshoot
constexpr double kMinShelfQ = 0.5;
// Below this, V^2 - V is too close to 0 for the pole factor's quotient.
constexpr double kPoleFactorEpsilon = 1e-6;
// What a guarded division by zero gives, signed by the numerator.
constexpr double kGuardedQuotient = 1e10;

// Big changes crossfade instead of ramping the coefficients: a linear
// coefficient path between distant designs passes through filters far from
// both (resonant or even unstable ones).
constexpr double kBigFrequencyRatio = 2.0;
constexpr double kBigQDifference = 0.5;
constexpr double kBigGainDifferenceDb = 12.0;

// Butterworth pole pair of the two-pole low- and high-passes: the corner sits
// this factor above the pole frequency.
constexpr double kSqrt2 = 1.4142135623731;

constexpr double kMinNotchWidthOctaves = 1.0 / 1200.0;
constexpr double kMinVintageSlope = 0.7071;
constexpr double kMaxVintageSlope = 1.4142;

double SafeDivide(double num, double den)
{
    if (den == 0.0)
        return num >= 0.0 ? kGuardedQuotient : -kGuardedQuotient;
    return num / den;
}

double SafeTan(double x) { return SafeDivide(std::sin(x), std::cos(x)); }

EqCoeffs Identity(double gain) { return EqCoeffs { gain, 0.0, 0.0, 0.0, 0.0 }; }

double ClampedOmega(const EqSpec& spec)
{
    const double f = spec.frequency;
    const double fs = spec.sampleRate;
    double w;
    if (fs == 0.0)
        w = f < 0.0 ? kMinOmega : kMaxOmega;
    else
        w = 2.0 * kPi * f / fs;
    if (!(w >= kMinOmega))  // also a NaN
        w = kMinOmega;
    if (w > kMaxOmega)
        w = kMaxOmega;
    return w;
}

// Bilinear transform of (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0), s normalised
// so that s = j is the prewarped corner k = tan(w / 2); scaled by the overall gain.
EqCoeffs Bilinear(double n2, double n1, double n0, double d2, double d1, double d0, double k, double overall)
{
    const double kk = k * k;
    const double a0 = d2 + d1 * k + d0 * kk;
    EqCoeffs c;
    c.b0 = SafeDivide(n2 + n1 * k + n0 * kk, a0) * overall;
    c.b1 = SafeDivide(2.0 * (n0 * kk - n2), a0) * overall;
    c.b2 = SafeDivide(n2 - n1 * k + n0 * kk, a0) * overall;
    c.a1 = SafeDivide(2.0 * (d0 * kk - d2), a0);
    c.a2 = SafeDivide(d2 - d1 * k + d0 * kk, a0);
    return c;
}

// Shelf of linear gain V at DC (low) or at fs/2 (high) and 1 at the other end,
// sqrt(V) at the corner. The zeros sit at V^(1/4) (low) or V^(-1/4) (high)
// times the corner, the poles at the reciprocal: the pole factor V^(-1/4).
EqCoeffs DesignShelf(bool high, const EqSpec& spec, double q)
{
    if (!(q >= kMinShelfQ))
        q = kMinShelfQ;
    const double w = ClampedOmega(spec);
    const double k = SafeTan(w * 0.5);
    const double v = std::pow(10.0, (double) spec.gain / 20.0);
    const double vv = v * v - v;
    // For V near 1 (about 0 dB) or near 0 (beyond about -120 dB) the quotient is
    // unusable, and the poles stay where a flat shelf has them.
    const double poleFactor = std::fabs(vv) <= kPoleFactorEpsilon ? 1.0 : std::pow(SafeDivide(v - 1.0, vv), 0.25);
    const double zeroFactor = std::sqrt(std::sqrt(v));  // V^(1/4)
    if (!high)
    {
        // (s^2 + V^(1/4)/Q s + V^(1/2)) / (s^2 + p/Q s + p^2)
        return Bilinear(1.0, zeroFactor / q, zeroFactor * zeroFactor, 1.0, poleFactor / q, poleFactor * poleFactor, k,
                        spec.overallGain);
    }
    // (V s^2 + V^(3/4)/Q s + V^(1/2)) / (s^2 + 1/(p Q) s + 1/p^2)
    const double invPole = SafeDivide(1.0, poleFactor);
    return Bilinear(v, v * SafeDivide(1.0, zeroFactor) / q, zeroFactor * zeroFactor, 1.0, invPole / q,
                    invPole * invPole, k, spec.overallGain);
}

// Shelf Q from a slope S (1 = the steepest slope without overshoot).
double SlopeToQ(double slope, double gainDb)
{
    if (!(slope >= kMinVintageSlope))
        slope = kMinVintageSlope;
    if (slope > kMaxVintageSlope)
        slope = kMaxVintageSlope;
    const double a = std::pow(10.0, gainDb / 40.0);
    const double arg = (a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0;
    return arg > 0.0 ? 1.0 / std::sqrt(arg) : kMinShelfQ;
}

// The two-pole low- and high-passes: a pole pair at radius p and angle t.
EqCoeffs DesignTwoPole(int type, const EqSpec& spec)
{
    const double fs = spec.sampleRate;
    const double overall = spec.overallGain;
    double f = spec.frequency;
    const double nyquist = fs * 0.5;
    if (f > nyquist)
        f = nyquist;
    if (f < 0.0)
        f = 0.0;
    if ((type == kEqLopass || type == kEqLopass2) && f >= nyquist)
        return Identity(overall);
    if (type == kEqHipass && f <= 0.0)
        return Identity(overall);

    const double t = SafeDivide(2.0 * kPi * (f / kSqrt2), fs);
    const double c = 2.0 - std::cos(t);
    const double p = c - std::sqrt(c * c - 1.0);
    EqCoeffs out;
    out.a1 = -2.0 * p * std::cos(t);
    out.a2 = p * p;
    const double atDc = 1.0 + out.a1 + out.a2;
    const double atNyquist = 1.0 - out.a1 + out.a2;
    if (type == kEqLopass)
    {
        const double b = overall * atDc * 0.5;  // (1 + z^-1): 2 at DC
        out.b0 = b;
        out.b1 = b;
        out.b2 = 0.0;
    }
    else if (type == kEqLopass2)
    {
        const double b = overall * atDc * 0.25;  // (1 + z^-1)^2: 4 at DC
        out.b0 = b;
        out.b1 = 2.0 * b;
        out.b2 = b;
    }
    else
    {
        const double b = overall * atNyquist * 0.25;  // (1 - z^-1)^2: 4 at fs/2
        out.b0 = b;
        out.b1 = -2.0 * b;
        out.b2 = b;
    }
    return out;
}

// Peaking, notch and band-pass sections, width in octaves.
EqCoeffs DesignBand(int type, const EqSpec& spec)
{
    const double w = ClampedOmega(spec);
    double width = spec.q;
    if (type == kEqNotch && !(width >= kMinNotchWidthOctaves))
        width = kMinNotchWidthOctaves;
    const double sn = std::sin(w);
    const double cs = std::cos(w);
    const double alpha = sn * std::sinh(std::log(2.0) * 0.5 * width * SafeDivide(w, sn));
    const double overall = spec.overallGain;
    double b0, b1, b2, a0, a1, a2;
    if (type == kEqParametric)
    {
        const double a = std::pow(10.0, (double) spec.gain / 40.0);
        b0 = 1.0 + alpha * a;
        b1 = -2.0 * cs;
        b2 = 1.0 - alpha * a;
        a0 = 1.0 + SafeDivide(alpha, a);
        a1 = -2.0 * cs;
        a2 = 1.0 - SafeDivide(alpha, a);
    }
    else if (type == kEqNotch)
    {
        b0 = 1.0;
        b1 = -2.0 * cs;
        b2 = 1.0;
        a0 = 1.0 + alpha;
        a1 = -2.0 * cs;
        a2 = 1.0 - alpha;
    }
    else
    {
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
        a0 = 1.0 + alpha;
        a1 = -2.0 * cs;
        a2 = 1.0 - alpha;
    }
    EqCoeffs c;
    c.b0 = SafeDivide(b0, a0) * overall;
    c.b1 = SafeDivide(b1, a0) * overall;
    c.b2 = SafeDivide(b2, a0) * overall;
    c.a1 = SafeDivide(a1, a0);
    c.a2 = SafeDivide(a2, a0);
    return c;
}

inline float RunSection(const EqCoeffs& c, double* s, float x)
{
    const double w = (double) x - c.a1 * s[0] - c.a2 * s[1];
    const double y = c.b0 * w + c.b1 * s[0] + c.b2 * s[1];
    s[1] = s[0];
    s[0] = w;
    return (float) y;
}

#if CALDRINE_SSE2
// RunSection for two channels at once, one per double lane: the same products and
// sums in the same order, so each channel's output is bit for bit the one-channel
// result. s0 holds (w1 left, w1 right), s1 (w2 left, w2 right).
void RunSectionPair(const EqCoeffs& c, double* stateLeft, double* stateRight, const float* xl, const float* xr,
                    float* yl, float* yr, unsigned n)
{
    const __m128d a1 = _mm_set1_pd(c.a1);
    const __m128d a2 = _mm_set1_pd(c.a2);
    const __m128d b0 = _mm_set1_pd(c.b0);
    const __m128d b1 = _mm_set1_pd(c.b1);
    const __m128d b2 = _mm_set1_pd(c.b2);
    __m128d s0 = _mm_set_pd(stateRight[0], stateLeft[0]);
    __m128d s1 = _mm_set_pd(stateRight[1], stateLeft[1]);
    for (unsigned j = 0; j < n; ++j)
    {
        const __m128d x = _mm_set_pd((double) xr[j], (double) xl[j]);
        const __m128d w = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(a1, s0)), _mm_mul_pd(a2, s1));
        const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, w), _mm_mul_pd(b1, s0)), _mm_mul_pd(b2, s1));
        s1 = s0;
        s0 = w;
        const __m128 yf = _mm_cvtpd_ps(y);
        _mm_store_ss(yl + j, yf);
        _mm_store_ss(yr + j, _mm_shuffle_ps(yf, yf, 1));
    }
    _mm_storel_pd(stateLeft, s0);
    _mm_storeh_pd(stateRight, s0);
    _mm_storel_pd(stateLeft + 1, s1);
    _mm_storeh_pd(stateRight + 1, s1);
}
#endif

bool RampPastFirstCall(const EqObjInterp* eq) { return eq->remaining != 0 && eq->remaining != eq->rampLength; }

void FinishCrossfade(EqObjInterp* eq)
{
    eq->coeffs = eq->target;
    memcpy(eq->stateA, eq->stateB, (size_t) eq->numChannels * 2 * sizeof(double));
    eq->type = eq->targetType;
    eq->spec = eq->targetSpec;
    eq->flags &= ~EqObjInterp::kCrossfadeFlag;
}

void FinishRamp(EqObjInterp* eq)
{
    eq->coeffs = eq->savedTarget;
    eq->type = eq->targetType;
    eq->spec = eq->targetSpec;
}

void ApplyHeld(EqObjInterp* eq)
{
    const EqSpec held = eq->heldSpec;
    eq->heldFlag = 0;
    EqObjInterp::SetSpec(eq, held, true);
}

}  // namespace

EqCoeffs DesignEqSection(int type, const EqSpec& spec)
{
    switch (type)
    {
    case kEqLopass:
    case kEqLopass2:
    case kEqHipass: return DesignTwoPole(type, spec);
    case kEqParametric:
    case kEqNotch:
    case kEqBandpass: return DesignBand(type, spec);
    case kEqLowShelf: return DesignShelf(false, spec, kShelfQ);
    case kEqHighShelf: return DesignShelf(true, spec, kShelfQ);
    case kEqVintLowShelf: return DesignShelf(false, spec, SlopeToQ(spec.q, spec.gain));
    case kEqVintHighShelf: return DesignShelf(true, spec, SlopeToQ(spec.q, spec.gain));
    case kEqResLowShelf: return DesignShelf(false, spec, spec.q);
    case kEqResHighShelf: return DesignShelf(true, spec, spec.q);
    default: return Identity(1.0);
    }
}

double EqSectionMagSq(const EqCoeffs& c, float x, float y)
{
    const double zr = x;
    const double zi = y;
    const double z2r = zr * zr - zi * zi;
    const double z2i = 2.0 * zr * zi;
    const double nr = c.b0 + c.b1 * zr + c.b2 * z2r;
    const double ni = c.b1 * zi + c.b2 * z2i;
    const double dr = 1.0 + c.a1 * zr + c.a2 * z2r;
    const double di = c.a1 * zi + c.a2 * z2i;
    return SafeDivide(nr * nr + ni * ni, dr * dr + di * di);
}

EqObjInterp* EqObjInterp::Create(int type)
{
    EqObjInterp* eq = static_cast<EqObjInterp*>(calloc(1, sizeof(EqObjInterp)));
    if (eq == nullptr)
        return nullptr;
    eq->type = type;
    eq->targetType = type;
    eq->numChannels = 2;
    eq->stateA = static_cast<double*>(calloc((size_t) eq->numChannels * 2, sizeof(double)));
    eq->stateB = static_cast<double*>(calloc((size_t) eq->numChannels * 2, sizeof(double)));
    if (eq->stateA == nullptr || eq->stateB == nullptr)
    {
        Free(eq);
        return nullptr;
    }
    return eq;
}

void EqObjInterp::Free(EqObjInterp* eq)
{
    if (eq == nullptr)
        return;
    free(eq->stateA);
    free(eq->stateB);
    free(eq);
}

void EqObjInterp::SetRampLength(EqObjInterp* eq, uint32_t frames) { eq->rampLength = frames; }

bool EqObjInterp::IsBigChange(const EqObjInterp* eq, const EqSpec& spec, int type)
{
    if (type != eq->type)
        return true;
    const double f0 = eq->spec.frequency;
    const double f1 = spec.frequency;
    if (f0 == 0.0 || f1 == 0.0)
        return false;
    const double ratio = f0 > f1 ? f0 / f1 : f1 / f0;
    return ratio > kBigFrequencyRatio || std::fabs((double) spec.q - (double) eq->spec.q) > kBigQDifference ||
           std::fabs((double) spec.gain - (double) eq->spec.gain) > kBigGainDifferenceDb;
}

void EqObjInterp::SetSpec(EqObjInterp* eq, const EqSpec& spec, bool ramp)
{
    if (ramp && RampPastFirstCall(eq))
    {
        // Waits for the running ramp; only the latest one is kept.
        eq->heldSpec = spec;
        eq->heldFlag = 1;
        return;
    }
    // Designed now, so this is the newest setting: a setting held from an earlier
    // ramp must not be applied over it later.
    eq->heldFlag = 0;
    Design(eq, spec, eq->remaining > 0 ? eq->targetType : eq->type, ramp);
}

void EqObjInterp::Design(EqObjInterp* eq, const EqSpec& spec, int type, bool ramp)
{
    if (RampPastFirstCall(eq) && LogLevel >= kLogDebug)
        LogDebug("EqObjInterp", "unexpected interpCount %d", (int) eq->remaining);

    const bool big = IsBigChange(eq, spec, type);
    eq->targetType = type;
    eq->targetSpec = spec;
    eq->target = DesignEqSection(type, spec);

    if (ramp && eq->rampLength != 0)
    {
        eq->remaining = eq->rampLength;
        if (big)
        {
            // The new filter starts from silence and fades in while the old one
            // keeps running on its own state and fades out.
            eq->crossfadeGain = 0.0f;
            eq->crossfadeStep = 1.0f / (float) eq->rampLength;
            memset(eq->stateB, 0, (size_t) eq->numChannels * 2 * sizeof(double));
            eq->flags |= kCrossfadeFlag;
        }
        else
        {
            eq->flags &= ~kCrossfadeFlag;
            eq->savedTarget = eq->target;
            const double len = (double) eq->rampLength;
            eq->target.b0 = (eq->savedTarget.b0 - eq->coeffs.b0) / len;
            eq->target.b1 = (eq->savedTarget.b1 - eq->coeffs.b1) / len;
            eq->target.b2 = (eq->savedTarget.b2 - eq->coeffs.b2) / len;
            eq->target.a1 = (eq->savedTarget.a1 - eq->coeffs.a1) / len;
            eq->target.a2 = (eq->savedTarget.a2 - eq->coeffs.a2) / len;
        }
        return;
    }

    // Without a ramp the new coefficients apply at once. The owners change
    // settings this way only while unprepared, after their reset has ended
    // every ramp (Clear).
    eq->coeffs = eq->target;
    eq->type = type;
    eq->targetType = type;
    eq->spec = spec;
    eq->targetSpec = spec;
}

bool EqObjInterp::Process(EqObjInterp* eq, float* const* in, float* const* out, unsigned n)
{
    if (eq->heldFlag && (eq->remaining == 0 || eq->remaining == eq->rampLength))
        ApplyHeld(eq);

    const int channels = eq->numChannels;
    unsigned done = 0;
    while (done < n)
    {
        if (eq->remaining == 0)
        {
            const unsigned m = n - done;
#if CALDRINE_SSE2
            if (channels == 2)
            {
                // Both channels are read before either is written for a frame, so in
                // place is safe.
                RunSectionPair(eq->coeffs, eq->stateA, eq->stateA + 2, in[0] + done, in[1] + done, out[0] + done,
                               out[1] + done, m);
                done = n;
                break;
            }
#endif
            for (int c = 0; c < channels; ++c)
            {
                const float* x = in[c] + done;
                float* y = out[c] + done;
                double* s = eq->stateA + 2 * c;
                for (unsigned j = 0; j < m; ++j)
                    y[j] = RunSection(eq->coeffs, s, x[j]);
            }
            done = n;
            break;
        }

        const unsigned m = eq->remaining < n - done ? eq->remaining : n - done;
        if (eq->flags & kCrossfadeFlag)
        {
            const float step = eq->crossfadeStep;
            float g = eq->crossfadeGain;
            for (int c = 0; c < channels; ++c)
            {
                const float* x = in[c] + done;
                float* y = out[c] + done;
                double* sa = eq->stateA + 2 * c;
                double* sb = eq->stateB + 2 * c;
                g = eq->crossfadeGain;
                for (unsigned j = 0; j < m; ++j)
                {
                    const float oldOut = RunSection(eq->coeffs, sa, x[j]);
                    const float newOut = RunSection(eq->target, sb, x[j]);
                    y[j] = (1.0f - g) * oldOut + g * newOut;
                    g += step;
                }
            }
            eq->crossfadeGain = g;
            eq->remaining -= m;
            if (eq->remaining == 0)
                FinishCrossfade(eq);
        }
        else
        {
            const EqCoeffs inc = eq->target;
            EqCoeffs k = eq->coeffs;
            for (int c = 0; c < channels; ++c)
            {
                const float* x = in[c] + done;
                float* y = out[c] + done;
                double* s = eq->stateA + 2 * c;
                k = eq->coeffs;
                for (unsigned j = 0; j < m; ++j)
                {
                    k.b0 += inc.b0;
                    k.b1 += inc.b1;
                    k.b2 += inc.b2;
                    k.a1 += inc.a1;
                    k.a2 += inc.a2;
                    y[j] = RunSection(k, s, x[j]);
                }
            }
            eq->coeffs = k;
            eq->remaining -= m;
            if (eq->remaining == 0)
                FinishRamp(eq);
        }
        done += m;
    }
    return eq->remaining > 0;
}

void EqObjInterp::Clear(EqObjInterp* eq)
{
    if (eq->remaining > 0)
    {
        if (eq->flags & kCrossfadeFlag)
            FinishCrossfade(eq);
        else
            FinishRamp(eq);
        eq->remaining = 0;
    }
    if (eq->heldFlag)
    {
        const EqSpec held = eq->heldSpec;
        eq->heldFlag = 0;
        Design(eq, held, eq->type, false);
    }
    memset(eq->stateA, 0, (size_t) eq->numChannels * 2 * sizeof(double));
    memset(eq->stateB, 0, (size_t) eq->numChannels * 2 * sizeof(double));
}
