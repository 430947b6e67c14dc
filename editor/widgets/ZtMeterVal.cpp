/*
 * Keeps the readings behind a meter: a plain latest value, one that expires, and a peak that is
 * held and then falls or drops back. In the timed kinds the clock takes effect only inside update,
 * which setValue and getValue both call, so a read can itself change the value. They share the
 * base's value, reset value and changed flag.
 */
#include "ZtMeterVal.h"

#include "dsp/DspUtil.h"

namespace
{
// An empty clock becomes GetTimeSeconds, so the timed classes can call theirs without checking.
ZtMeterClock orDefault(ZtMeterClock clock) { return clock ? std::move(clock) : ZtMeterClock(GetTimeSeconds); }
}  // namespace

// ---------------------------------------------------------------- ZtMeterVal

ZtMeterVal::ZtMeterVal(float reset, bool lowerPeak) : value(reset), resetValue(reset), lowerIsPeak(lowerPeak) {}

float ZtMeterVal::getValue() { return value; }

void ZtMeterVal::setValue(float x, bool valid)
{
    if (!valid)
        return;
    if (x != value)
        changed = true;
    value = x;
}

void ZtMeterVal::reset()
{
    value = resetValue;
    changed = true;
}

// Reading clears the flag, so one change is reported once. It does not run update: an expiry shows
// here only after update has run.
bool ZtMeterVal::takeChanged()
{
    const bool was = changed;
    changed = false;
    return was;
}

// ---------------------------------------------------------------- ZtValidMeterVal

ZtValidMeterVal::ZtValidMeterVal(float reset, bool lowerPeak, ZtMeterClock c)
    : ZtMeterVal(reset, lowerPeak), clock(orDefault(std::move(c)))
{
}

void ZtValidMeterVal::update()
{
    // Strictly longer than the period: a reading exactly 200 ms old still counts.
    if (valid && clock() - setTime > validPeriodMs / 1000.0)
    {
        value = resetValue;
        changed = true;
        valid = false;
        setTime = 0.0;
    }
}

void ZtValidMeterVal::setValue(float x, bool isValidReading)
{
    // An invalid reading leaves the stored one in place and merely lets it age out.
    if (!isValidReading)
    {
        update();
        return;
    }
    if (x != value)
        changed = true;
    value = x;
    valid = true;
    setTime = clock();
}

float ZtValidMeterVal::getValue()
{
    update();
    return value;
}

void ZtValidMeterVal::reset()
{
    ZtMeterVal::reset();
    valid = false;
    setTime = 0.0;
}

// ---------------------------------------------------------------- ZtPeakIndMeterVal

ZtPeakIndMeterVal::ZtPeakIndMeterVal(float reset, bool lowerPeak, float rate, ZtMeterClock c)
    : ZtMeterVal(reset, lowerPeak), clock(orDefault(std::move(c))), fallRate(rate)
{
}

void ZtPeakIndMeterVal::update()
{
    const double now = clock();
    if (state == kHolding)
    {
        if ((now - stateTime) * 1000.0 > holdMs)
        {
            if (fall)
            {
                // The fall is measured from this value and this moment, not from when the peak
                // arrived.
                heldValue = value;
                state = kFalling;
                stateTime = now;
            }
            else
            {
                value = resetValue;
                state = kIdle;
                changed = true;
                stateTime = 0.0;
            }
        }
    }
    else if (state == kFalling)
    {
        const double elapsedMs = (now - stateTime) * 1000.0;
        // Computed from the held value and the whole elapsed time, so the result does not depend
        // on how often update runs. Held at 0 with a rate of 20, it gives -10 after 500 ms.
        const float v = heldValue - static_cast<float>(fallRate * elapsedMs / 1000.0);
        if (v < resetValue)
        {
            value = resetValue;
            state = kIdle;
            changed = true;
            stateTime = 0.0;
        }
        else
        {
            if (v != value)
                changed = true;
            value = v;
        }
    }
}

void ZtPeakIndMeterVal::setValue(float x, bool valid)
{
    // An equal reading also counts as a peak, so a steady level keeps restarting the hold.
    const bool isPeak = lowerIsPeak ? x <= value : x >= value;
    if (valid && isPeak)
    {
        if (x != value)
            changed = true;
        value = x;
        state = kHolding;
        stateTime = clock();
    }
    update();
}

float ZtPeakIndMeterVal::getValue()
{
    update();
    return value;
}

void ZtPeakIndMeterVal::reset()
{
    ZtMeterVal::reset();
    state = kIdle;
    stateTime = 0.0;
}
