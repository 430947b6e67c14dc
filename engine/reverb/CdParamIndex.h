// The reverb's parameter indices: the order the host parameters, the state
// chunk, the presets and the editor all share. Kept apart from the wrapper so
// those users need nothing else of the engine.
#pragma once

enum CdParamIndex
{
    kCdEnable = 0,
    kCdReflType,
    kCdReflSize,
    kCdEDampLoFreq,
    kCdEDampLoGain,
    kCdEDampMidGain,
    kCdEDampHiFreq,
    kCdEDampHiGain,
    kCdLateAlg,
    kCdLateDecay,
    kCdLateSize,
    kCdLDampLoFreq,
    kCdLDampLoScale,
    kCdLDampMidScale,
    kCdLDampHiFreq,
    kCdLDampHiScale,
    kCdEnvEnable,
    kCdEnvThresh,
    kCdEnvAttack,
    kCdEnvHold,
    kCdEnvRelease,
    kCdDryDelay,
    kCdWetDelay,
    kCdWetMix,
    kCdLateMix,
    kCdOutputGain,
    kCdDiffusion,
    kCdNumParams
};
