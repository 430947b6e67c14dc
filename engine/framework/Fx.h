// The DSP framework's base layer: effect objects, their parameters, the deferred
// step queue and sample-accurate parameter interpolation.
//
// Lifecycle: construction may allocate; Reset/Clear never allocate; Run and
// everything it calls never lock and allocate only when a callback posts more
// messages than the queue has room for (it doubles, see InterpFx::PostMsg).
#pragma once
#include <atomic>
#include <cstdint>

class Fx;
class InterpFx;
struct FxParam;

typedef void (*FxParamCallback)(FxParam* param, Fx* owner);

// Effect-side parameter record, a member of its owning effect.
//
// Hand-over between threads: a writer (host/editor thread, or the late reverb's
// forwarding callback) stores `pending`, then sets `dirty` with a full-barrier
// exchange; the audio thread's Fx::Run compare-exchanges `dirty` 1 -> 0 and only
// then reads `pending`. No lock on either side.
struct FxParam
{
    float value = 0.5f;  // natural units; what the DSP reads (audio thread only)
    const char* name = "";
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.5f;
    FxParamCallback callback = nullptr;
    Fx* owner = nullptr;
    std::atomic<float> pending { 0.5f };
    std::atomic<int> dirty { 0 };

    void Init(Fx* owner, const char* name, float min, float max, float def, FxParamCallback callback, bool apply);

    // Writer side of the hand-over (any thread).
    void SetPending(float v);
};

// Ring FIFO of fixed-size items copied by value; doubles when full.
struct ArrayList
{
    ArrayList(int itemSize, int capacity);
    ~ArrayList();
    ArrayList(const ArrayList&) = delete;
    ArrayList& operator=(const ArrayList&) = delete;

    void Push(const void* item);
    void Pop(void* itemOut);  // only when count > 0

    int writeIndex = 0;
    int readIndex = 0;
    int count = 0;
    int itemSize;
    int capacity;
    unsigned char* buffer;
};

class Fx
{
public:
    Fx(float sampleRate, const char* name);
    virtual ~Fx() = 0;
    Fx(const Fx&) = delete;
    Fx& operator=(const Fx&) = delete;

    virtual void Reset();
    virtual void Process(float** in, float** out, unsigned n) = 0;
    virtual void PostProcess(float** in, float** out, unsigned n);
    virtual void BlockUpdate();
    virtual void Prepare(int flag);
    virtual void ResetState();
    virtual void Clear();
    virtual void SideChainChanged();
    virtual bool CanApplyParams();
    virtual void GetMeterLevels(float* left, float* right);

    // The public block entry: takes over pending values, then processes.
    void Run(float** in, float** out, unsigned n);

    void AddParam(FxParam* p);
    FxParam* FindParam(const char* paramName) const;  // by FxParam::name, or nullptr

    static constexpr int kMaxRunChannels = 4;  // pointer copies in fixed-block mode

    const char* name;
    int paramCapacity = 16;
    int numParams = 0;
    FxParam** params;
    float sampleRate;
    int numIn = 2;
    int numOut = 2;
    int numSc = 0;
    unsigned blockSize = 0;
    unsigned blockPos = 0;  // runs on across host blocks and resets
    bool prepared = false;
    bool fixedBlock = false;
    bool postProcess = false;
};

typedef void (*InterpFxMsg)(InterpFx* fx);

class InterpFx : public Fx
{
public:
    InterpFx(float sampleRate, const char* name);
    ~InterpFx() override;

    void Reset() override;
    void Process(float** in, float** out, unsigned n) override;
    bool CanApplyParams() override;

    virtual void SetInterpLength(unsigned frames);
    virtual void ProcessInterp(float** in, float** out, unsigned n) = 0;
    virtual void ProcessSteady(float** in, float** out, unsigned n) = 0;
    virtual void EndInterp();
    virtual void BeginInterp();

    void SetInterpTime(float seconds);
    bool CanInterp() const { return prepared && interpOn; }
    void StartInterp();
    // Defers a step until everything posted before it has finished. Grows the
    // queue (allocating on the audio thread) when it is full.
    void PostMsg(InterpFxMsg msg);

    bool interpOn = true;
    unsigned remaining = 0;
    unsigned interpLength = 0;
    float interpRecip = 0.0f;
    bool beginPending = false;
    ArrayList msgQueue;
};

struct InterpValue
{
    float target = 0.0f;
    float current = 0.0f;  // what the DSP reads
    float step = 0.0f;
};

class InterpTabFx : public InterpFx
{
public:
    // capacity must cover every value one interpolation can change: the table never grows.
    InterpTabFx(float sampleRate, const char* name, int capacity);
    ~InterpTabFx() override;

    void BeginInterp() override;
    void EndInterp() override;

    void SetTarget(InterpValue* v, float target);
    void StepValues();  // once per frame from a derived ProcessInterp

    int activeCount = 0;
    int capacity;
    float** curPtrs;
    float* steps;
    InterpValue** table;
    int tableCount = 0;
};

// Scoped flush-to-zero and denormals-are-zero; restores the saved mode.
class DenormalGuard
{
public:
    DenormalGuard();
    ~DenormalGuard();
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    uint32_t saved;
};
