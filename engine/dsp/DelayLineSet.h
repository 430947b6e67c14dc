// A two-channel delay line whose delay changes without clicks: the old tap fades
// out, the read position jumps while the output is silent, and the new tap fades
// in. Delays are whole frames; the buffer is read without interpolation.
//
// Lifecycle: Create allocates (malloc); Clear, SetDelay, SetRampLength and Process
// never allocate, lock or log. One thread at a time (the audio thread once running).
#pragma once
#include <cstdint>

// One channel. A line at delay 0 passes its input through and leaves its buffer
// alone, so the buffer is stale whenever the delay was 0.
struct DelayLine
{
    int32_t delay;      // frames; 0 passes the input straight through
    int32_t nextDelay;  // frames the running crossfade switches to
    int32_t maxDelay;   // frames; at least 1
    float* buffer;      // size floats, circular
    int32_t size;       // power of two, at least maxDelay + 1
    int32_t mask;       // size - 1
    int32_t writeIndex;
    int32_t readIndex;       // (writeIndex - delay) & mask whenever the delay is set
    float gain;              // crossfade gain of the tap
    float gainStep;          // 1 / rampLength
    int32_t fromZero;        // the running crossfade started at delay 0
    uint32_t fadeRemaining;  // frames left in the crossfade: 2 x rampLength at its start, 0 when none runs
    uint32_t rampLength;     // frames per crossfade half
    int32_t changePending;   // a request waits for the next Process call
    int32_t ramp;            // the waiting request crossfades (else it jumps)
    int32_t requestedDelay;  // frames, already clamped to maxDelay
};

struct DelayLineSet
{
    static constexpr uint32_t kDefaultRampLength = 256;  // frames, until the owner sets its own

    int32_t numChannels;  // always 2
    DelayLine* lines[2];

    // maxFrames: largest delay in frames (at least 1 is used). nullptr, with
    // nothing left allocated, when memory runs out.
    static DelayLineSet* Create(int32_t maxFrames);
    static void Free(DelayLineSet* set);  // nothing when null

    // Zero-fills both buffers; the delays, the indices and a running crossfade stay.
    static void Clear(DelayLineSet* set);

    // Leaves a request that the next Process call takes up once no crossfade runs;
    // a newer request replaces a waiting one. Frames beyond the maximum (or
    // negative) are taken as the maximum. ramp: the owner's CanInterp.
    static void SetDelay(DelayLineSet* set, int32_t frames, bool ramp);

    // Frames per crossfade half (the owner's interpolation length); 0 makes every
    // change jump.
    static void SetRampLength(DelayLineSet* set, uint32_t frames);

    // in and out: two channel pointers each; in place allowed.
    static void Process(DelayLineSet* set, float* const* in, float* const* out, unsigned n);
};
