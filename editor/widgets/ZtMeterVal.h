// Value holders between the editor's meter timer and the meter bars: the plain
// value, a value that falls back to its floor when readings stop, and a peak that
// is held and then falls. They advance only when read or written; time comes from
// a clock the owner may replace (tests inject one). Message thread only.
#pragma once
#include <functional>

// Seconds on a monotonic clock; GetTimeSeconds unless the owner passes another.
using ZtMeterClock = std::function<double()>;

class ZtMeterVal
{
public:
    // resetValue: the floor the value returns to, in dB. lowerIsPeak: read only by
    // ZtPeakIndMeterVal.
    explicit ZtMeterVal(float resetValue, bool lowerIsPeak = false);
    virtual ~ZtMeterVal() = default;

    virtual float getValue();
    // An invalid reading is ignored.
    virtual void setValue(float value, bool valid);
    virtual void reset();

    // Whether the value changed or was reset since the last call; clears the flag.
    bool takeChanged();
    float getResetValue() const { return resetValue; }

protected:
    float value;
    float resetValue;
    bool lowerIsPeak;
    bool changed = false;
};

// Keeps a valid reading for the valid period after it arrived, then drops to the
// floor: a meter whose effect stops reporting does not freeze at its last level.
class ZtValidMeterVal : public ZtMeterVal
{
public:
    static constexpr int kDefaultValidPeriodMs = 200;

    explicit ZtValidMeterVal(float resetValue, bool lowerIsPeak = false, ZtMeterClock clock = {});

    float getValue() override;
    // Invalid readings only advance the expiry.
    void setValue(float value, bool valid) override;
    void reset() override;
    bool isValid() const { return valid; }

private:
    void update();

    ZtMeterClock clock;
    bool valid = false;
    double setTime = 0.0;  // seconds
    int validPeriodMs = kDefaultValidPeriodMs;
};

// A peak held for the hold time, then falling at the fall rate (dB per second)
// until it reaches the floor; a reading at or beyond the value starts a new hold.
class ZtPeakIndMeterVal : public ZtMeterVal
{
public:
    static constexpr int kDefaultHoldMs = 500;

    enum State
    {
        kIdle = 0,
        kHolding = 1,
        kFalling = 2,
    };

    ZtPeakIndMeterVal(float resetValue, bool lowerIsPeak, float fallRateDbPerSec, ZtMeterClock clock = {});

    float getValue() override;
    void setValue(float value, bool valid) override;
    void reset() override;
    int getState() const { return state; }

private:
    void update();

    ZtMeterClock clock;
    int holdMs = kDefaultHoldMs;
    bool fall = true;
    float fallRate;  // dB per second
    int state = kIdle;
    double stateTime = 0.0;  // seconds
    float heldValue = 0.0f;  // dB, where the fall began
};
