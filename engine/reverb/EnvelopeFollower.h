// The envelope gate behind the reverb's "Env" parameters: a per-sample gain from
// 0 to 1 that opens when the input rises above a threshold, stays open for attack
// plus hold, then closes with the release time. Both channels share one gain.
//
// Lifecycle: CreateEnvelopeFollower allocates; Clear, the setters and Process
// never allocate, lock or log.
#pragma once
#include "framework/Relaxed.h"
#include <cstdint>

struct EnvelopeFollower
{
    int32_t numChannels;
    float sampleRate;  // Hz
    float threshold;   // linear amplitude
    float attackMs;
    float attackCoeff;
    float releaseMs;
    float releaseCoeff;
    float envelope;  // current gain, 0..1
    float holdMs;
    int32_t open;         // 1 while the gate is opening or held
    int32_t holdCounter;  // samples left before the gate starts to close
    int32_t holdLength;   // samples of attack plus hold
    // Meter hand-over: the audio thread raises the peaks and counts frames; the
    // editor's meter timer reads and resets them (under the processor's lock, which
    // processing does not take). A peak landing between a read and its reset is
    // lost, which the meters tolerate; relaxed words keep the race well-defined.
    Relaxed<float> inputPeak;     // largest detector value since the last read
    Relaxed<float> envelopePeak;  // largest envelope since the last read
    Relaxed<int32_t> framesSinceRead;
};

EnvelopeFollower* CreateEnvelopeFollower(float sampleRate);
void FreeEnvelopeFollower(EnvelopeFollower* follower);  // nothing when null
void ClearEnvelopeFollower(EnvelopeFollower* follower);

void SetEnvelopeThreshold(EnvelopeFollower* follower, float decibels);
void SetEnvelopeAttack(EnvelopeFollower* follower, float milliseconds);
void SetEnvelopeHold(EnvelopeFollower* follower, float milliseconds);
void SetEnvelopeRelease(EnvelopeFollower* follower, float milliseconds);

// Keys on the largest magnitude over the input channels of each frame; writes one
// gain per frame into gainOut.
void ProcessEnvelopeFollower(EnvelopeFollower* follower, float* const* inputs, float* gainOut, int frames);

// Levels in dB since the last read (kSilenceDb for silence), then resets the peaks.
// Returns false, writing kSilenceDb to both and keeping the peaks, when no frame was
// processed since the last read. Called from the meter reader's thread.
bool GetEnvelopeLevels(EnvelopeFollower* follower, float* inputLevelDb, float* envelopeLevelDb);
