// Helpers for driving the late-reverb cores on their own: the core of the right
// rate class, parameter changes through the records' pending values (as the late
// reverb hands them on), and impulse renders.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "DecayMeasure.h"
#include "reverb/CdHall.h"
#include "reverb/CdPlate.h"

namespace late
{
inline const float kRates[4] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f };

enum class Alg
{
    Hall,
    Plate
};

inline const char* AlgName(Alg a) { return a == Alg::Hall ? "hall" : "plate"; }

// The core of the rate class the late reverb would build, owning its buffer.
inline std::unique_ptr<CdLateClassFx> MakeCore(Alg alg, float rate)
{
    if (alg == Alg::Hall)
    {
        if (rate <= 48000.0f)
            return std::make_unique<CdHall48>(rate, nullptr);
        return std::make_unique<CdHall192>(rate, nullptr);
    }
    if (rate <= 48000.0f)
        return std::make_unique<CdPlate48>(rate, nullptr);
    return std::make_unique<CdPlate192>(rate, nullptr);
}

// Hands a value to a core's record by name, as the late reverb forwards it.
inline void Send(Fx& fx, const char* name, float value)
{
    FxParam* p = fx.FindParam(name);
    if (p != nullptr)
        p->SetPending(value);
}

struct LateSettings
{
    float decay = 2.5f;
    float size = 1.0f;
    float loFreq = 200.0f;
    float loScale = 1.0f;
    float midScale = 1.0f;
    float hiFreq = 2000.0f;
    float hiScale = 1.0f;
    float diffusion = 0.5f;
};

inline void SendAll(Fx& fx, const LateSettings& s)
{
    Send(fx, "decay", s.decay);
    Send(fx, "size", s.size);
    Send(fx, "loFreq", s.loFreq);
    Send(fx, "loScale", s.loScale);
    Send(fx, "midScale", s.midScale);
    Send(fx, "hiFreq", s.hiFreq);
    Send(fx, "hiScale", s.hiScale);
    Send(fx, "diffusion", s.diffusion);
}

// Applies pending values without processing (a run of 0 frames).
inline void Apply(Fx& fx)
{
    float* none[2] = { nullptr, nullptr };
    fx.Run(none, none, 0);
}

// A fresh core with the settings, fed a unit impulse in both channels.
inline StereoBuffer RenderImpulse(Alg alg, float rate, const LateSettings& s, double seconds)
{
    std::unique_ptr<CdLateClassFx> core = MakeCore(alg, rate);
    SendAll(*core, s);
    StereoBuffer in((size_t) (rate * seconds));
    StereoBuffer out(in.frames);
    in.left[0] = 1.0f;
    in.right[0] = 1.0f;
    RenderFx(*core, in, out, 512);
    return out;
}

// T30 in the 1 kHz octave band, with a render long enough for the decay.
inline DecayFit BandT30(Alg alg, float rate, const LateSettings& s)
{
    const double seconds = 1.0 + 1.4 * s.decay;
    StereoBuffer out = RenderImpulse(alg, rate, s, seconds);
    return MeasureBandT30(out.Channels(), 2, out.frames, rate, 1000.0);
}
}  // namespace late
