// The skeleton the late cores share: the ring buffer they run in (the late
// reverb's shared one, or their own), its write index, the loop over a block in
// runs of frames that need no index mask, the steady block's working copy of the
// crossings' shelves, and the two processing entry points, which pick the steady
// or the interpolating form of the core's own Render.
//
// Core is the concrete core (CRTP): it provides
//   template <bool Interp> void Render(float** in, float** out, unsigned n);
// which runs only when the buffer exists.
// N is the buffer size in floats, a power of two.
//
// Lifecycle: construction allocates the buffer when none is given; Clear and
// processing never allocate, lock or log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dsp/DspUtil.h"
#include "dsp/Sse2.h"
#include "framework/ZtLog.h"
#include "reverb/CdLateClassFx.h"
#include "reverb/LateShelves.h"

template <int32_t N, class Core>
class CdLateCore : public CdLateClassFx
{
public:
    static_assert(N > 0 && (N & (N - 1)) == 0, "the ring index wraps by masking");
    static constexpr int32_t kBufferSize = N;
    static constexpr int32_t kMask = N - 1;

    ~CdLateCore() override
    {
        if (ownsBuffer)
            free(buffer);
    }

    // The tank and the crossings' shelf states back to silence.
    void Clear() override
    {
        if (buffer != nullptr)
            memset(buffer, 0, sizeof(float) * (size_t) N);
        ClearCrossings();
        quiet.Lose();
    }

    void ProcessInterp(float** in, float** out, unsigned n) override
    {
        quiet.Lose();
        if (!SilentWithoutTank(out, n))
            static_cast<Core*>(this)->template Render<true>(in, out, n);
    }
    void ProcessSteady(float** in, float** out, unsigned n) override
    {
        if (SilentWithoutTank(out, n))
            return;
        if (zeroInput && quiet.quiet)
        {
            // Zero input into a tank of zeros on steady coefficients: every cell
            // it would store and every output is zero. Only the write index runs
            // on (the oscillators advance between control blocks as ever).
            memset(out[0], 0, sizeof(float) * n);
            memset(out[1], 0, sizeof(float) * n);
            writeIndex = (writeIndex - (int32_t) n) & kMask;
            return;
        }
        static_cast<Core*>(this)->template Render<false>(in, out, n);
        quiet.AfterBlock(zeroInput, n, (uint32_t) N, [this] { return TankZero(); });
    }

    // Both cores scale their tank by the size value itself and add no output gain.
    float GetSizeScale(float sizeValue) const override { return sizeValue; }
    float GetOutputGain() const override { return 1.0f; }

    // The cell of position p at the current frame.
    float& At(int32_t p) { return buffer[(writeIndex + p) & kMask]; }

    float* buffer = nullptr;
    bool ownsBuffer = false;
    int32_t writeIndex = 0;  // counts down by one per frame, modulo N

protected:
    // sharedBuffer: N floats shared with the other core, or nullptr to own one.
    CdLateCore(float rate, const char* fxName, int interpCapacity, const BreakpointPair* pairs, int32_t numPairs,
               float* sharedBuffer)
        : CdLateClassFx(rate, fxName, interpCapacity, pairs, numPairs)
    {
        buffer = sharedBuffer;
        if (buffer == nullptr)
        {
            buffer = static_cast<float*>(calloc((size_t) N, sizeof(float)));
            ownsBuffer = buffer != nullptr;
            if (buffer == nullptr && LogLevel >= kLogError)
                LogError(name, "cannot allocate the delay buffer (%d floats)", (int) N);
        }
    }

    // Every cell of the ring and every crossing state is zero.
    bool TankZero() const
    {
        const double* states[4] = { lowState1, lowState2, highState1, highState2 };
        for (const double* s : states)
            if (s[0] != 0.0 || s[1] != 0.0)
                return false;
        return AllZero(buffer, (unsigned) N);
    }

    // Frames a steady run may last before a ring writes over a cell a tap has
    // still to read: cell q written in frame t' is the cell tap p reads in frame
    // t when q - t' = p - t, so a later frame of the run (t' - t in 1 .. run - 1)
    // overwrites a tapped cell only for a written position less than a run above
    // the tap (modulo the buffer). At least 1; room, the bound so far, lowered.
    static int32_t TapRoom(const int32_t* written, int writtenCount, const int32_t* taps, int tapCount, int32_t room)
    {
        for (int t = 0; t < tapCount; ++t)
            for (int w = 0; w < writtenCount; ++w)
            {
                const int32_t d = (written[w] - taps[t]) & kMask;
                if (d > 0 && d < room)
                    room = d;
            }
        return room;
    }

    // Without its tank the core stays silent rather than touching memory it does
    // not have. True when it wrote the silence (and Render does not run).
    bool SilentWithoutTank(float** out, unsigned n)
    {
        if (buffer != nullptr)
            return false;
        memset(out[0], 0, sizeof(float) * n);
        memset(out[1], 0, sizeof(float) * n);
        return true;
    }

    // The steady block's coefficients and shelf states, held in locals: the
    // buffer's float stores would otherwise force them to be reloaded every frame.
    struct SteadyShelves
    {
        EqCoeffs low;
        EqCoeffs high;
        ShelfStateCopy states;
#if CALDRINE_SSE2
        LateShelfLanes lanes;  // both crossings side by side
#endif
    };

    SteadyShelves BeginSteadyShelves() const
    {
        SteadyShelves s;
        s.low = lowCur;
        s.high = highCur;
        s.states = CopyShelfStates();
#if CALDRINE_SSE2
        s.lanes = LateShelfLanes::Load(s.states.ls1, s.states.ls2, s.states.hs1, s.states.hs2);
#endif
        return s;
    }

    // Render's last step in the steady form: the working copy back to the members.
    void KeepSteadyShelves(SteadyShelves& s)
    {
#if CALDRINE_SSE2
        s.lanes.Store(s.states.ls1, s.states.ls2, s.states.hs1, s.states.hs2);
#endif
        KeepShelfStates(s.states);
    }

    // The damping of one crossing (1 or 2) on x, the tank sample times the loop
    // gain: on the members while interpolating (the ramp moves the coefficients
    // every frame), on the working copy when steady.
    template <bool Interp, bool SingleW, int Crossing>
    CALDRINE_FRAME_STEP float Damp(SteadyShelves& s, float x)
    {
        static_assert(Crossing == 1 || Crossing == 2, "a core has two crossings");
        if constexpr (Interp)
        {
            if constexpr (Crossing == 1)
                return RunShelves<SingleW>(lowState1, highState1, x);
            else
                return RunShelves<SingleW>(lowState2, highState2, x);
        }
        else if constexpr (Crossing == 1)
            return RunLateShelves<SingleW>(s.low, s.high, s.states.ls1, s.states.hs1, x);
        else
            return RunLateShelves<SingleW>(s.low, s.high, s.states.ls2, s.states.hs2, x);
    }

#if CALDRINE_SSE2
    // Both crossings of a steady frame at once, crossing 1 on x1, crossing 2 on x2.
    template <bool SingleW>
    CALDRINE_FRAME_STEP void DampBoth(SteadyShelves& s, float x1, float x2, float* s1, float* s2)
    {
        RunLateShelvesPair<SingleW>(s.low, s.high, s.lanes, x1, x2, s1, s2);
    }
#endif

    // The block in runs of frames in which no cell's index wraps past the start
    // of the buffer: within a run every cell of frame t is base[off - t], so the
    // frame needs neither a mask nor a branch. frame(b, off, i) runs frame i of
    // the block with cell k at b[off[k]]; pos holds the first cells positions
    // relative to the write index, which moves on by one per frame.
    //
    // The form with runDone also ends a run after at most maxRun frames and then
    // calls runDone(base, off, j, run) for the run of frames j .. j + run - 1
    // just computed (frame t's cells at base[off[k] - t]): a step that reads
    // cells no later frame of a run of maxRun overwrites can run there, over
    // the whole run at once.
    template <int MaxCells, class Frame>
    CALDRINE_FRAME_STEP void RunFrames(const int32_t* pos, int cells, unsigned n, Frame&& frame)
    {
        RunFrames<MaxCells>(pos, cells, n, n, frame, [](const float*, const ptrdiff_t*, unsigned, unsigned) {});
    }
    template <int MaxCells, class Frame, class RunDone>
    CALDRINE_FRAME_STEP void RunFrames(const int32_t* pos, int cells, unsigned n, unsigned maxRun, Frame&& frame,
                                       RunDone&& runDone)
    {
        int32_t w = writeIndex;
        unsigned j = 0;
        while (j < n)
        {
            ptrdiff_t off[MaxCells];
            const unsigned left = n - j < maxRun ? n - j : maxRun;
            const unsigned run = LateRingRun<kMask>(w, pos, cells, off, left);
            float* const base = buffer + w;
            for (unsigned t = 0; t < run; ++t)
                frame(base - t, off, j + t);
            runDone(base, off, j, run);
            j += run;
            w -= (int32_t) run;
            if (w < 0)
                w += N;
        }
        writeIndex = w;
    }
};
