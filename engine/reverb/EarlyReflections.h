// The early-reflection engine: per channel a tapped delay line whose taps come from
// one of the fixed reflection patterns, all times scaled by a size factor. A pattern
// or size change while audio runs fades the old taps into the plain input, then the
// plain input into the new taps (two fade stages, gains summing to one).
//
// Lifecycle: CreateEarlyReflections allocates; SetReflectionFadeLength reallocates
// the fade buffers when the length grows beyond them (the owner sets it from its
// interpolation length at construction); Clear, the other setters and
// ProcessEarlyReflections never allocate, lock or log. All on one thread at a time
// (the audio thread once running), except GetReflectionTaps.
#pragma once
#include "reverb/ReflectionPatternTable.h"
#include <cstdint>

struct GainRamp;

struct EarlyReflections
{
    int32_t numChannels;       // always 2
    float sampleRate;          // Hz
    int32_t maxDelay;          // samples; taps at or beyond it are silenced
    float* delayLines[2];      // bufferLength floats each, then a copy of the first 32
    int32_t bufferLength;      // power of two, at least maxDelay + 32
    int32_t indexMask;         // bufferLength - 1
    int32_t writePos;          // shared by both channels
    int32_t fadeBufferLength;  // capacity of the fade buffers in samples; only grows
    float* fadeBuffers[2];
    int32_t tapCounts[2];       // active taps per channel
    int32_t maxTaps;            // per channel: 64
    int32_t* tapDelays[2];      // maxTaps delays in samples each
    float* tapGains[2];         // maxTaps gains each
    ReflectionPattern current;  // the pattern the taps follow (outside fade stage 1)
    float currentSize;
    ReflectionPattern pending;  // the latest requested pattern and size
    float pendingSize;
    int32_t pendingFlag;    // a change waits to be started
    GainRamp* inputFade;    // share of the plain input during a change
    GainRamp* tapFade;      // share of the taps during a change
    int32_t fadeRemaining;  // samples left in the current fade stage
    int32_t fadeLength;     // samples per fade stage
    int32_t changeState;    // 0 idle, 1 old taps fading out, 2 new taps fading in
    int32_t zeroFrames;     // zero frames stored since the last non-zero one, up to bufferLength
};

constexpr int kReflectionMaxTaps = 64;      // per channel
constexpr int kReflectionMaxTapsOut = 128;  // both channels, for GetReflectionTaps

// Taps of a pattern at a size, for displays: left channel first, then as many right
// taps as still fit in kReflectionMaxTapsOut. Times in seconds (pattern time x size,
// not quantised), gains linear. The index is clamped to the table. Touches only
// constant data: callable from any thread.
int GetReflectionTaps(float size, int patternIndex, float* timesOut, float* gainsOut);

// Returns nullptr (with nothing left allocated) when memory runs out.
EarlyReflections* CreateEarlyReflections(float sampleRate, float maxTimeSeconds);
void FreeEarlyReflections(EarlyReflections* er);  // nothing when null

// Zeroes both delay lines; the write position, the taps and a running change stay.
void ClearEarlyReflections(EarlyReflections* er);

void SetReflectionPattern(EarlyReflections* er, const ReflectionPattern* pattern);      // at once
void RequestReflectionPattern(EarlyReflections* er, const ReflectionPattern* pattern);  // crossfaded
void SetReflectionSize(EarlyReflections* er, float size);     // crossfaded when a fade length is set
void SetReflectionSizeNow(EarlyReflections* er, float size);  // at once
// Allocates when samples exceeds the fade buffer length (see above).
void SetReflectionFadeLength(EarlyReflections* er, int32_t samples);

// Two input and two output channel pointers; any frame count; in place allowed.
void ProcessEarlyReflections(EarlyReflections* er, float* const* inputs, float* const* outputs, int frames);
// The same for inputs the caller knows to be all zero. When the lines hold only
// zeros too (a whole line of zero frames stored since the last non-zero one) and
// no change runs, the outputs are zeros without summing a tap and only the write
// position moves on: returns true then, false when the taps ran.
bool ProcessZeroEarlyReflections(EarlyReflections* er, float* const* inputs, float* const* outputs, int frames);
