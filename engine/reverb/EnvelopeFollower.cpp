#include "reverb/EnvelopeFollower.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "dsp/DspUtil.h"

namespace
{

// One-pole coefficient of a time constant in ms: 1 for anything up to one sample
// period, else one sample period over the time.
float TimeCoeff(float sampleRate, float ms)
{
    const float period = 1.0f / sampleRate;
    const float seconds = ms / 1000.0f;
    return period / (period > seconds ? period : seconds);
}

void UpdateHoldLength(EnvelopeFollower* f)
{
    f->holdLength = (int32_t) (f->attackMs * f->sampleRate / 1000.0f + f->sampleRate * f->holdMs / 1000.0f);
}

}  // namespace

EnvelopeFollower* CreateEnvelopeFollower(float sampleRate)
{
    void* mem = std::calloc(1, sizeof(EnvelopeFollower));
    if (mem == nullptr)
        return nullptr;
    EnvelopeFollower* f = new (mem) EnvelopeFollower();
    f->numChannels = 2;
    f->sampleRate = sampleRate;
    // Until the owner sets the times, both act within one sample and nothing is held.
    f->attackMs = 1.0f / sampleRate;
    f->releaseMs = 1.0f / sampleRate;
    f->attackCoeff = TimeCoeff(sampleRate, f->attackMs);
    f->releaseCoeff = TimeCoeff(sampleRate, f->releaseMs);
    UpdateHoldLength(f);
    return f;
}

void FreeEnvelopeFollower(EnvelopeFollower* follower)
{
    if (follower == nullptr)
        return;
    follower->~EnvelopeFollower();
    std::free(follower);
}

void ClearEnvelopeFollower(EnvelopeFollower* follower)
{
    // The hold counter stays: it is reloaded whenever the gate opens.
    follower->envelope = 0.0f;
    follower->framesSinceRead = 0;
    follower->envelopePeak = 0.0f;
    follower->inputPeak = 0.0f;
    follower->open = 0;
}

void SetEnvelopeThreshold(EnvelopeFollower* follower, float decibels)
{
    follower->threshold = (float) std::pow(10.0, (double) decibels / 20.0);
}

void SetEnvelopeAttack(EnvelopeFollower* follower, float milliseconds)
{
    follower->attackMs = milliseconds;
    follower->attackCoeff = TimeCoeff(follower->sampleRate, milliseconds);
    UpdateHoldLength(follower);
}

void SetEnvelopeHold(EnvelopeFollower* follower, float milliseconds)
{
    follower->holdMs = milliseconds;
    UpdateHoldLength(follower);
}

void SetEnvelopeRelease(EnvelopeFollower* follower, float milliseconds)
{
    follower->releaseMs = milliseconds;
    follower->releaseCoeff = TimeCoeff(follower->sampleRate, milliseconds);
}

void ProcessEnvelopeFollower(EnvelopeFollower* follower, float* const* inputs, float* gainOut, int frames)
{
    EnvelopeFollower* f = follower;
    const int channels = f->numChannels;
    const float threshold = f->threshold;
    const double attack = (double) f->attackCoeff;
    const float release = f->releaseCoeff;
    float env = f->envelope;

    for (int i = 0; i < frames; ++i)
    {
        float x = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float a = std::fabs(inputs[c][i]);
            if (a > x)
                x = a;
        }
        if (x > f->inputPeak.load())
            f->inputPeak = x;

        // Only a level strictly above the threshold opens (or re-arms) the gate.
        if (x > threshold)
        {
            f->holdCounter = f->holdLength;
            f->open = 1;
        }
        if (f->open == 1)
        {
            --f->holdCounter;
            env = (float) ((double) env + (1.0 - (double) env) * attack);
            // At or below zero rather than exactly zero: with a hold length of 0
            // (times not yet set) the counter goes negative and the gate would
            // otherwise never close.
            if (f->holdCounter <= 0)
                f->open = 0;
        }
        else
        {
            env = env - release * env;
        }

        if (env > f->envelopePeak.load())
            f->envelopePeak = env;
        gainOut[i] = env;
    }

    f->envelope = env;
    f->framesSinceRead = f->framesSinceRead.load() + frames;
}

bool GetEnvelopeLevels(EnvelopeFollower* follower, float* inputLevelDb, float* envelopeLevelDb)
{
    if (follower->framesSinceRead.load() == 0)
    {
        *inputLevelDb = kSilenceDb;
        *envelopeLevelDb = kSilenceDb;
        return false;
    }
    *inputLevelDb = PeakToDb(follower->inputPeak.load());
    *envelopeLevelDb = PeakToDb(follower->envelopePeak.load());
    follower->inputPeak = 0.0f;
    follower->envelopePeak = 0.0f;
    follower->framesSinceRead = 0;
    return true;
}
