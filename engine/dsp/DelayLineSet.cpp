#include "dsp/DelayLineSet.h"

#include <cstdlib>
#include <cstring>

#include "dsp/DspUtil.h"

namespace
{

DelayLine* CreateLine(int32_t maxFrames)
{
    DelayLine* d = static_cast<DelayLine*>(calloc(1, sizeof(DelayLine)));
    if (d == nullptr)
        return nullptr;
    d->maxDelay = maxFrames > 1 ? maxFrames : 1;
    int32_t size = 1;
    while (size < d->maxDelay + 1)
        size <<= 1;
    d->size = size;
    d->mask = size - 1;
    d->buffer = static_cast<float*>(calloc((size_t) size, sizeof(float)));
    if (d->buffer == nullptr)
    {
        free(d);
        return nullptr;
    }
    d->rampLength = DelayLineSet::kDefaultRampLength;
    return d;
}

void FreeLine(DelayLine* d)
{
    if (d == nullptr)
        return;
    free(d->buffer);
    free(d);
}

// Takes up a waiting request; only called while no crossfade runs.
void TakeRequest(DelayLine* d)
{
    d->changePending = 0;
    const int32_t req = d->requestedDelay;
    if (req == d->delay)
        return;
    if (!d->ramp || d->rampLength == 0)
    {
        d->delay = req;
        d->readIndex = (d->writeIndex - req) & d->mask;
        return;
    }
    d->nextDelay = req;
    d->fromZero = d->delay == 0;
    d->gain = 1.0f;
    d->fadeRemaining = 2 * d->rampLength;
    d->gainStep = (float) (1.0 / (double) d->rampLength);
}

// Runs the crossfade over at most n frames; returns the frames used.
unsigned RunCrossfade(DelayLine* d, const float* x, float* y, unsigned n)
{
    float* const buf = d->buffer;
    const int32_t mask = d->mask;
    int32_t w = d->writeIndex;
    int32_t r = d->readIndex;
    float g = d->gain;
    const float step = d->gainStep;
    unsigned done = 0;

    while (done < n && d->fadeRemaining > 0)
    {
        if (d->fadeRemaining > d->rampLength)
        {
            // Old tap fading out. A line coming from delay 0 reads what it has
            // just written, so this is the pass-through fading out.
            unsigned m = d->fadeRemaining - d->rampLength;
            if (m > n - done)
                m = n - done;
            for (unsigned j = done; j < done + m; ++j)
            {
                buf[w] = x[j];
                w = (w + 1) & mask;
                y[j] = buf[r] * g;
                r = (r + 1) & mask;
                g -= step;
            }
            done += m;
            d->fadeRemaining -= m;
            continue;
        }

        if (d->fadeRemaining == d->rampLength)
        {
            // Midpoint: the tap is silent, so the read position can jump. A line
            // that was at delay 0 never wrote its buffer while passing through,
            // so what it holds is stale.
            d->delay = d->nextDelay;
            r = (w - d->nextDelay) & mask;
            if (d->fromZero)
                memset(buf, 0, (size_t) d->size * sizeof(float));
        }

        unsigned m = d->fadeRemaining;
        if (m > n - done)
            m = n - done;
        if (d->fromZero)
        {
            // The cleared line fades in what it records, so its output needs no
            // second gain when the recording comes out delay frames later.
            for (unsigned j = done; j < done + m; ++j)
            {
                buf[w] = x[j] * g;
                w = (w + 1) & mask;
                y[j] = buf[r];
                r = (r + 1) & mask;
                g += step;
            }
        }
        else
        {
            for (unsigned j = done; j < done + m; ++j)
            {
                buf[w] = x[j];
                w = (w + 1) & mask;
                y[j] = buf[r] * g;
                r = (r + 1) & mask;
                g += step;
            }
        }
        done += m;
        d->fadeRemaining -= m;
    }

    d->writeIndex = w;
    d->readIndex = r;
    d->gain = g;
    return done;
}

// n frames of x into the ring from w, and n frames from r out of it, in at most
// two straight runs each.
void RingWrite(float* buf, int32_t size, int32_t w, const float* x, unsigned n)
{
    const unsigned first = (unsigned) (size - w) < n ? (unsigned) (size - w) : n;
    memcpy(buf + w, x, (size_t) first * sizeof(float));
    if (first < n)
        memcpy(buf, x + first, (size_t) (n - first) * sizeof(float));
}

void RingRead(const float* buf, int32_t size, int32_t r, float* y, unsigned n)
{
    const unsigned first = (unsigned) (size - r) < n ? (unsigned) (size - r) : n;
    memcpy(y, buf + r, (size_t) first * sizeof(float));
    if (first < n)
        memcpy(y + first, buf, (size_t) (n - first) * sizeof(float));
}

void RunSteady(DelayLine* d, const float* x, float* y, unsigned n)
{
    if (d->delay == 0)
    {
        if (x != y)
            CopyFloats(y, x, n);
        return;
    }
    // Frame by frame the line stores a frame, then reads the one lag frames back.
    // Storing a whole run first reads the same values as long as the run does not
    // reach around to positions still to be read: at most size - lag frames.
    // Each run's input is taken before its output is written, so in place is safe.
    float* const buf = d->buffer;
    const int32_t mask = d->mask;
    const int32_t size = d->size;
    int32_t w = d->writeIndex;
    int32_t r = d->readIndex;
    const unsigned longest = (unsigned) (size - ((w - r) & mask));
    while (n > 0)
    {
        const unsigned k = n < longest ? n : longest;
        RingWrite(buf, size, w, x, k);
        RingRead(buf, size, r, y, k);
        w = (w + (int32_t) k) & mask;
        r = (r + (int32_t) k) & mask;
        x += k;
        y += k;
        n -= k;
    }
    d->writeIndex = w;
    d->readIndex = r;
}

}  // namespace

DelayLineSet* DelayLineSet::Create(int32_t maxFrames)
{
    DelayLineSet* set = static_cast<DelayLineSet*>(calloc(1, sizeof(DelayLineSet)));
    if (set == nullptr)
        return nullptr;
    set->numChannels = 2;
    for (int c = 0; c < 2; ++c)
    {
        set->lines[c] = CreateLine(maxFrames);
        if (set->lines[c] == nullptr)
        {
            Free(set);
            return nullptr;
        }
    }
    return set;
}

void DelayLineSet::Free(DelayLineSet* set)
{
    if (set == nullptr)
        return;
    for (int c = 0; c < 2; ++c)
        FreeLine(set->lines[c]);
    free(set);
}

void DelayLineSet::Clear(DelayLineSet* set)
{
    for (int c = 0; c < set->numChannels; ++c)
    {
        DelayLine* d = set->lines[c];
        memset(d->buffer, 0, (size_t) d->size * sizeof(float));
    }
}

void DelayLineSet::SetDelay(DelayLineSet* set, int32_t frames, bool ramp)
{
    for (int c = 0; c < set->numChannels; ++c)
    {
        DelayLine* d = set->lines[c];
        d->changePending = 1;
        d->ramp = ramp ? 1 : 0;
        // Unsigned, so that a negative request is taken as the maximum too.
        d->requestedDelay = (uint32_t) frames > (uint32_t) d->maxDelay ? d->maxDelay : frames;
    }
}

void DelayLineSet::SetRampLength(DelayLineSet* set, uint32_t frames)
{
    for (int c = 0; c < set->numChannels; ++c)
        set->lines[c]->rampLength = frames;
}

void DelayLineSet::Process(DelayLineSet* set, float* const* in, float* const* out, unsigned n)
{
    for (int c = 0; c < set->numChannels; ++c)
    {
        DelayLine* d = set->lines[c];
        if (d->fadeRemaining == 0 && d->changePending)
            TakeRequest(d);
        unsigned done = 0;
        if (d->fadeRemaining > 0)
            done = RunCrossfade(d, in[c], out[c], n);
        if (done < n)
            RunSteady(d, in[c] + done, out[c] + done, n - done);
    }
}
