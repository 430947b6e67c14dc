// Effect objects, parameter hand-over, deferred steps and interpolation.
#include "framework/Fx.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "PlatFpControl.h"
#include "framework/ZtLog.h"

// ---------------------------------------------------------------- FxParam

void FxParam::Init(Fx* ownerFx, const char* paramName, float lo, float hi, float defaultValue, FxParamCallback cb,
                   bool apply)
{
    // Only the pointer is kept, so the string must outlive the parameter. FindParam compares
    // against it later.
    name = paramName != nullptr ? paramName : "";
    min = lo;
    max = hi;
    def = defaultValue;
    value = defaultValue;
    pending.store(defaultValue, std::memory_order_relaxed);
    dirty.store(0, std::memory_order_relaxed);
    callback = cb;
    owner = ownerFx;
    if (ownerFx != nullptr)
        ownerFx->AddParam(this);
    // Runs last because the callback may read value or owner, which are set by now. The dirty flag
    // stays 0, so Run does not call back again for the default.
    if (apply && callback != nullptr)
        callback(this, ownerFx);
}

void FxParam::SetPending(float v)
{
    // Writer side: pending first, then the flag with a full barrier, so the audio
    // thread that sees dirty == 1 also sees this value.
    pending.store(v, std::memory_order_relaxed);
    // Several writes before the next Run collapse into one: the flag is simply 1 and pending holds
    // the latest value.
    dirty.exchange(1, std::memory_order_seq_cst);
}

// ---------------------------------------------------------------- ArrayList

ArrayList::ArrayList(int size, int cap)
    : itemSize(size), capacity(cap), buffer(static_cast<unsigned char*>(calloc((size_t) cap, (size_t) size)))
{
}

ArrayList::~ArrayList() { free(buffer); }

void ArrayList::Push(const void* item)
{
    // When the ring is full, writeIndex has caught up with readIndex, so the items must be
    // unrolled before the buffer can grow. With capacity 4 and readIndex 1, items 1, 2, 3 are
    // copied first, then item 0; the next write goes to slot 4 of 8.
    if (count == capacity)
    {
        const int newCapacity = 2 * capacity;
        if (LogLevel >= kLogDebug)
            LogDebug("ArrayList", "growing array from %d to %d items", capacity, newCapacity);
        unsigned char* grown = static_cast<unsigned char*>(malloc((size_t) newCapacity * (size_t) itemSize));
        // Oldest first: from the read index to the end, then what wrapped round.
        const int tail = capacity - readIndex;
        memcpy(grown, buffer + (size_t) readIndex * itemSize, (size_t) tail * itemSize);
        memcpy(grown + (size_t) tail * itemSize, buffer, (size_t) readIndex * itemSize);
        free(buffer);
        buffer = grown;
        readIndex = 0;
        writeIndex = capacity;
        capacity = newCapacity;
    }
    memcpy(buffer + (size_t) writeIndex * itemSize, item, (size_t) itemSize);
    writeIndex = (writeIndex + 1 == capacity) ? 0 : writeIndex + 1;
    ++count;
}

void ArrayList::Pop(void* itemOut)
{
    // Needs count > 0, which is not checked here; both callers in InterpFx test it first.
    memcpy(itemOut, buffer + (size_t) readIndex * itemSize, (size_t) itemSize);
    readIndex = (readIndex + 1 == capacity) ? 0 : readIndex + 1;
    --count;
}

// ---------------------------------------------------------------- Fx

namespace
{
// Copies of a block's channel pointers (main and side-chain inputs, outputs),
// advanced piece by piece while a block is split.
struct ChannelCursor
{
    // Works on copies, so the caller's pointer arrays stay as they were. Channels beyond
    // kMaxRunChannels are left out.
    ChannelCursor(const Fx& fx, float** inPtrs, float** outPtrs)
        : nIn(fx.numIn + fx.numSc < Fx::kMaxRunChannels ? fx.numIn + fx.numSc : Fx::kMaxRunChannels),
          nOut(fx.numOut < Fx::kMaxRunChannels ? fx.numOut : Fx::kMaxRunChannels)
    {
        for (int c = 0; c < nIn; ++c)
            in[c] = inPtrs[c];
        for (int c = 0; c < nOut; ++c)
            out[c] = outPtrs[c];
    }
    void Advance(unsigned frames)
    {
        for (int c = 0; c < nIn; ++c)
            in[c] += frames;
        for (int c = 0; c < nOut; ++c)
            out[c] += frames;
    }
    const int nIn;
    const int nOut;
    float* in[Fx::kMaxRunChannels];
    float* out[Fx::kMaxRunChannels];
};
}  // namespace

Fx::Fx(float rate, const char* fxName)
    : name(fxName != nullptr ? fxName : ""), params(static_cast<FxParam**>(calloc(16, sizeof(FxParam*)))),
      sampleRate(rate)
{
}

// Frees the pointer array only; the parameters themselves are not owned.
Fx::~Fx() { free(params); }

void Fx::AddParam(FxParam* p)
{
    if (numParams == paramCapacity)
    {
        const int newCapacity = 2 * paramCapacity;
        FxParam** grown = static_cast<FxParam**>(calloc((size_t) newCapacity, sizeof(FxParam*)));
        memcpy(grown, params, (size_t) paramCapacity * sizeof(FxParam*));
        free(params);
        params = grown;
        paramCapacity = newCapacity;
    }
    params[numParams++] = p;
}

FxParam* Fx::FindParam(const char* paramName) const
{
    for (int i = 0; i < numParams; ++i)
        if (strcmp(params[i]->name, paramName) == 0)
            return params[i];
    return nullptr;
}

void Fx::Reset()
{
    // Clearing prepared after Prepare(0) makes the next Run call Prepare(1) before it processes
    // anything.
    Prepare(0);
    prepared = false;
    ResetState();
}

void Fx::PostProcess(float**, float**, unsigned) {}
void Fx::BlockUpdate() {}
void Fx::Prepare(int) {}
void Fx::ResetState() { Clear(); }
void Fx::Clear() {}
void Fx::SideChainChanged() {}
bool Fx::CanApplyParams() { return true; }
void Fx::GetMeterLevels(float*, float*) {}

void Fx::Run(float** in, float** out, unsigned n)
{
    // Take over pending values (reader side of the hand-over). The count is read
    // on every pass: a callback may register nothing, but keep it honest.
    for (int i = 0; i < numParams; ++i)
    {
        FxParam* p = params[i];
        if (p->dirty.load(std::memory_order_relaxed) == 0)
            continue;
        // The flag is left set, so a refused value is tried again at the next Run instead of being
        // dropped.
        if (p->owner != nullptr && !p->owner->CanApplyParams())
            continue;
        int expected = 1;
        // The flag is cleared before pending is read. A write that lands in between sets it again
        // and is picked up by the next Run; clearing it afterwards could lose that write.
        if (!p->dirty.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            continue;
        const float pend = p->pending.load(std::memory_order_relaxed);
        if (std::isnan(pend))
            continue;  // a NaN would poison the feedback paths for good: keep the current value
        const float v = (p->min > pend) ? p->min : (p->max < pend ? p->max : pend);
        // Compared after clamping: with max 1 and value already 1, a pending 3 becomes 1 and
        // causes no callback.
        if (v == p->value)
            continue;
        p->value = v;
        if (p->callback != nullptr)
            p->callback(p, p->owner);
    }

    // Comes after the parameter pass, so Prepare(1) already sees the new values.
    if (!prepared)
    {
        Prepare(1);
        prepared = true;
    }

    if (!fixedBlock)
    {
        Process(in, out, n);
        if (postProcess)
            PostProcess(in, out, n);
        return;
    }

    ChannelCursor cur(*this, in, out);
    if (n == 0)
        return;

    unsigned left = n;
    while (left > 0)
    {
        // blockPos carries over between Run calls, so BlockUpdate keeps its spacing whatever the
        // host's block size. With blockSize 64, blockPos 48 and n 100, the pieces are 16, 64 and
        // 20 frames; BlockUpdate runs before the second and third, and blockPos ends at 20.
        if (blockPos == 0)
            BlockUpdate();
        const unsigned room = blockSize - blockPos;
        const unsigned piece = room < left ? room : left;
        Process(cur.in, cur.out, piece);
        if (postProcess)
            PostProcess(cur.in, cur.out, piece);
        // Advances only after PostProcess, which must get the same frames as Process.
        cur.Advance(piece);
        blockPos += piece;
        if (blockPos >= blockSize)
            blockPos = 0;
        left -= piece;
    }
}

// ---------------------------------------------------------------- InterpFx

InterpFx::InterpFx(float rate, const char* fxName) : Fx(rate, fxName), msgQueue(sizeof(InterpFxMsg), 4) {}

InterpFx::~InterpFx() = default;

void InterpFx::SetInterpLength(unsigned) {}
void InterpFx::EndInterp() {}
void InterpFx::BeginInterp() {}

// While a ramp runs or steps are queued, new parameter values wait with their dirty flags set.
// Before Prepare(1), or after Reset, nothing is held back.
bool InterpFx::CanApplyParams() { return !(prepared && (remaining > 0 || msgQueue.count > 0)); }

void InterpFx::Reset()
{
    if (remaining > 0 || msgQueue.count > 0)
    {
        // Flush: every ramp jumps to its target and the queued steps run at once,
        // with interpolation off so nothing they start ramps or queues again.
        const bool saved = interpOn;
        interpOn = false;
        EndInterp();
        remaining = 0;
        while (msgQueue.count > 0)
        {
            InterpFxMsg msg;
            msgQueue.Pop(&msg);
            msg(this);
        }
        interpOn = saved;
    }
    // The flush comes first, so Prepare(0) and ResetState find every ramp at its target and the
    // queue empty.
    Prepare(0);
    prepared = false;
    beginPending = false;
    ResetState();
}

// Splits the block at ramp ends. A running ramp is rendered first; once it ends, queued steps run
// one at a time, and a step that starts a new ramp holds back those behind it. With 100 frames
// remaining, an empty queue and n 256, 100 frames go to ProcessInterp and 156 to ProcessSteady.
void InterpFx::Process(float** in, float** out, unsigned n)
{
    ChannelCursor cur(*this, in, out);
    if (n == 0)
        return;

    unsigned left = n;
    while (left > 0)
    {
        if (remaining > 0)
        {
            // Begun at the first ramped piece rather than in StartInterp, so targets set between
            // the two still join the ramp.
            if (beginPending)
            {
                BeginInterp();
                beginPending = false;
            }
            const unsigned piece = remaining < left ? remaining : left;
            ProcessInterp(cur.in, cur.out, piece);
            cur.Advance(piece);
            remaining -= piece;
            left -= piece;
            // Must run before the next queued step, so that the step starts from exact targets.
            if (remaining == 0)
                EndInterp();
        }
        else if (msgQueue.count > 0)
        {
            InterpFxMsg msg;
            msgQueue.Pop(&msg);
            msg(this);
        }
        else
        {
            ProcessSteady(cur.in, cur.out, left);
            return;
        }
    }
}

void InterpFx::SetInterpTime(float seconds)
{
    // Truncates to whole frames: 44100 Hz x 0.0029 s gives 127. A length of 0 gets reciprocal 0
    // instead of a division by zero. A ramp already running keeps its remaining count.
    interpLength = (unsigned) (sampleRate * seconds);
    interpRecip = interpLength != 0 ? 1.0f / (float) interpLength : 0.0f;
    SetInterpLength(interpLength);
}

void InterpFx::StartInterp()
{
    if (!CanInterp())
        return;
    // Calling this during a ramp restarts the count at the full length and makes BeginInterp run
    // again.
    remaining = interpLength;
    beginPending = true;
}

void InterpFx::PostMsg(InterpFxMsg msg)
{
    // Queued even when no ramp is running; the step then runs in the next Process call, in posting
    // order. The queue may allocate when it grows.
    if (CanInterp())
        msgQueue.Push(&msg);
    else
        msg(this);
}

// ---------------------------------------------------------------- InterpTabFx

InterpTabFx::InterpTabFx(float rate, const char* fxName, int cap)
    : InterpFx(rate, fxName), capacity(cap), curPtrs(static_cast<float**>(calloc((size_t) cap, sizeof(float*)))),
      steps(static_cast<float*>(calloc((size_t) cap, sizeof(float)))),
      table(static_cast<InterpValue**>(calloc((size_t) cap, sizeof(InterpValue*))))
{
}

InterpTabFx::~InterpTabFx()
{
    // Only the arrays are freed; the values that table points to belong to others.
    free(curPtrs);
    free(steps);
    free(table);
}

void InterpTabFx::SetTarget(InterpValue* v, float target)
{
    v->target = target;
    if (!CanInterp())
    {
        v->current = target;
        return;
    }
    // From 0.2 to 1.0 over 128 frames the step is 0.00625.
    v->step = (target - v->current) * interpRecip;
    // A value already listed only gets its new step and target. A second entry would make
    // StepValues advance it twice per call.
    for (int i = 0; i < tableCount; ++i)
        if (table[i] == v)
            return;
    if (tableCount < capacity)
        table[tableCount++] = v;
}

void InterpTabFx::BeginInterp()
{
    // Takes a flat snapshot of pointers and steps for StepValues. A later SetTarget changes the
    // table but not this snapshot, until BeginInterp runs again.
    activeCount = tableCount;
    for (int i = 0; i < activeCount; ++i)
    {
        if (table[i] == nullptr)
        {
            activeCount = i;
            break;
        }
        curPtrs[i] = &table[i]->current;
        steps[i] = table[i]->step;
    }
}

void InterpTabFx::StepValues()
{
    // One call is one frame of the ramp, since each step is the distance times interpRecip.
    for (int i = 0; i < activeCount; ++i)
        *curPtrs[i] += steps[i];
}

void InterpTabFx::EndInterp()
{
    // Lands on the exact target, removing the rounding of the summed steps. It walks tableCount
    // rather than activeCount, so values added after BeginInterp arrive too.
    for (int i = 0; i < tableCount && table[i] != nullptr; ++i)
        table[i]->current = table[i]->target;
    tableCount = 0;
}

// ---------------------------------------------------------------- DenormalGuard

DenormalGuard::DenormalGuard() : saved(PlatGetFpControl()) { PlatSetFpControl(saved | kPlatFtzDaz); }

// Puts back the whole saved control word rather than just clearing the two modes, so nested guards
// unwind correctly when destroyed in reverse order.
DenormalGuard::~DenormalGuard() { PlatSetFpControl(saved); }
