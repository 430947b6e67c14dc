// The effect wrapper: the one object through which the processor drives the DSP.
#pragma once
#include "framework/FxUIParam.h"

class Fx;

class ZtfxContext
{
public:
    virtual ~ZtfxContext() = default;
    virtual bool Equals(const ZtfxContext* other) const;

    float sampRate = 48000.0f;
    int numIn = 2;
    int numSc = 0;
    int numOut = 2;
};

struct ZtfxStats
{
    double min = 0.0;
    double max = 0.0;
    double sum = 0.0;
    int count = 0;

    void Add(double v);
    double Average() const { return count < 1 ? 0.0 : sum / count; }
};

// Clock used to time blocks; tests inject their own.
struct ZtfxClock
{
    int64_t (*counter)();
    int64_t (*frequency)();
};

class ZtfxC
{
public:
    explicit ZtfxC(int numParams);
    virtual ~ZtfxC();
    ZtfxC(const ZtfxC&) = delete;
    ZtfxC& operator=(const ZtfxC&) = delete;

    virtual ZtfxContext* NewContext();
    virtual bool ContextDiffers(const ZtfxContext* ctx);
    virtual bool ContextSupported(const ZtfxContext* ctx);
    virtual bool CreateEffect(ZtfxContext* ctx) = 0;
    virtual void DeleteEffect();
    virtual void ProcessTimed(float** in, float** out, unsigned n);
    virtual void Reset();
    virtual int GetNumParams();
    virtual int GetStatusCode();
    virtual int Dispatch(int request, int arg1, int arg2, void* data, float arg3, int arg4);
    virtual int GetLatency();
    virtual bool IsAvailable();
    virtual void SetNumSc(int numSc);

    FxUIParam* GetParam(int index);
    ZtfxContext* GetContext() { return context; }

    void SetClock(const ZtfxClock* clock);  // nullptr: the platform counter

    ZtfxContext* context = nullptr;
    Fx* effect = nullptr;
    int numParams;
    FxUIParam* params;
    ZtfxStats bufferTimes;
    ZtfxStats bufferLengths;
    int numOver = 0;

protected:
    // Step 4 of ProcessTimed: runs the effect on the block inside the timing and
    // the denormal guard. A product overrides it to adapt channels (mono input).
    virtual void RunEffect(float** in, float** out, unsigned n);

private:
    ZtfxClock clock;
};

// Rates a wrapper accepts: finite, from 8000 Hz (the lowest any host offers; below
// a few hundred Hz some ramps and allpasses would get zero length) up to 192000 Hz.
bool ZtfxRateSupported(float sampRate);
