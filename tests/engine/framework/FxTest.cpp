// The effect framework: parameter take-over, block splitting, interpolation and
// the deferred step queue, driven through Fx::Run as a wrapper would.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "PlatFpControl.h"
#include "framework/Fx.h"

namespace
{
// Records every call the framework makes into a derived effect.
class ProbeFx : public Fx
{
public:
    explicit ProbeFx(unsigned block) : Fx(48000.0f, "Probe")
    {
        gain.Init(this, "gain", 0.0f, 2.0f, 1.0f, &ProbeFx::OnGain, true);
        if (block > 0)
        {
            fixedBlock = true;
            blockSize = block;
        }
        Reset();
    }
    ~ProbeFx() override = default;

    static void OnGain(FxParam* p, Fx* owner) { static_cast<ProbeFx*>(owner)->callbacks.push_back(p->value); }
    void Process(float** in, float** out, unsigned n) override
    {
        pieces.push_back(n);
        for (unsigned i = 0; i < n; ++i)
        {
            out[0][i] = in[0][i] * gain.value;
            out[1][i] = in[1][i] * gain.value;
        }
    }
    void BlockUpdate() override { updatesAt.push_back(frame()); }
    void Prepare(int flag) override { prepares.push_back(flag); }
    unsigned frame() const
    {
        unsigned f = 0;
        for (unsigned p : pieces)
            f += p;
        return f;
    }

    FxParam gain;
    std::vector<unsigned> pieces;
    std::vector<unsigned> updatesAt;  // frames processed before each BlockUpdate
    std::vector<float> callbacks;
    std::vector<int> prepares;
};

struct Buffers
{
    explicit Buffers(unsigned n) : l(n, 1.0f), r(n, 1.0f), ins { l.data(), r.data() }, outs { l.data(), r.data() } {}
    std::vector<float> l, r;
    float* ins[2];
    float* outs[2];
};
}  // namespace

TEST(Fx, FixedBlockSplitsOnTheRunningGrid)
{
    struct Case
    {
        const char* what;
        unsigned startPos;
        std::vector<unsigned> hostBlocks;
        std::vector<unsigned> pieces;
        std::vector<unsigned> updatesAt;
        unsigned endPos;
    };
    // clang-format off
    const Case cases[] = {
        { "1000 into the grid, 3000 frames", 1000, { 3000 }, { 24, 1024, 1024, 928 }, { 24, 1048, 2072 }, 928 },
        { "512-frame host blocks: update every second block", 0, { 512, 512, 512, 512 }, { 512, 512, 512, 512 }, { 0, 1024 }, 0 },
        { "an empty block calls nothing", 0, { 0 }, {}, {}, 0 },
        { "odd host blocks", 0, { 1000, 100 }, { 1000, 24, 76 }, { 0, 1024 }, 76 },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        ProbeFx fx(1024);
        fx.blockPos = c.startPos;
        for (unsigned n : c.hostBlocks)
        {
            Buffers b(n > 0 ? n : 1);
            fx.Run(b.ins, b.outs, n);
        }
        EXPECT_EQ(fx.pieces, c.pieces) << c.what;
        EXPECT_EQ(fx.updatesAt, c.updatesAt) << c.what;
        EXPECT_EQ(fx.blockPos, c.endPos) << c.what;
        // Construction resets (Prepare 0); the first Run prepares once, also for 0 frames.
        EXPECT_EQ(fx.prepares, (std::vector<int> { 0, 1 })) << c.what;
    }
}

TEST(Fx, PendingValuesAreClampedAndTakenOverOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        std::vector<float> writes;  // before one Run
        float value;
        std::vector<float> callbacks;
    };
    const Case cases[] = {
        { "above max applies max", { 5.0f }, 2.0f, { 2.0f } },
        { "below min applies min", { -1.0f }, 0.0f, { 0.0f } },
        { "equal to the value: no callback", { 1.0f }, 1.0f, {} },
        { "two writes: the later one, once", { 0.25f, 0.75f }, 0.75f, { 0.75f } },
        { "NaN keeps the current value", { nan }, 1.0f, {} },
        { "infinity is clamped", { inf }, 2.0f, { 2.0f } },
    };
    for (const Case& c : cases)
    {
        ProbeFx fx(0);
        fx.callbacks.clear();
        for (float w : c.writes)
            fx.gain.SetPending(w);
        Buffers b(4);
        fx.Run(b.ins, b.outs, 4);
        EXPECT_EQ(fx.gain.value, c.value) << c.what;
        EXPECT_EQ(fx.callbacks, c.callbacks) << c.what;
        EXPECT_EQ(fx.gain.dirty.load(), 0) << c.what;
    }
}

namespace
{
// Two parameters whose callbacks both ramp: the second must wait for the first
// ramp's whole length.
class RampFx : public InterpTabFx
{
public:
    RampFx() : InterpTabFx(1000.0f, "Ramp", 2)
    {
        a.Init(this, "a", 0.0f, 10.0f, 0.0f, &RampFx::OnA, true);
        b.Init(this, "b", 0.0f, 10.0f, 0.0f, &RampFx::OnB, true);
        Reset();
        SetInterpTime(0.1f);  // 100 frames
    }
    static void OnA(FxParam* p, Fx* o)
    {
        auto* fx = static_cast<RampFx*>(o);
        fx->SetTarget(&fx->va, p->value);
        fx->StartInterp();
    }
    static void OnB(FxParam* p, Fx* o)
    {
        auto* fx = static_cast<RampFx*>(o);
        fx->SetTarget(&fx->vb, p->value);
        fx->StartInterp();
    }
    void ProcessInterp(float**, float** out, unsigned n) override
    {
        for (unsigned i = 0; i < n; ++i)
        {
            StepValues();
            out[0][i] = va.current;
            out[1][i] = vb.current;
        }
        interpFrames += n;
    }
    void ProcessSteady(float**, float** out, unsigned n) override
    {
        for (unsigned i = 0; i < n; ++i)
        {
            out[0][i] = va.current;
            out[1][i] = vb.current;
        }
    }
    FxParam a, b;
    InterpValue va, vb;
    unsigned interpFrames = 0;
    std::vector<int> order;
};

void Push(InterpFx* fx, int id) { static_cast<RampFx*>(fx)->order.push_back(id); }
template <int Id>
void Msg(InterpFx* fx)
{
    Push(fx, Id);
}
}  // namespace

TEST(InterpFx, SecondRampWaitsForTheWholeFirstRamp)
{
    RampFx fx;
    EXPECT_EQ(fx.interpLength, 100u);
    Buffers buf(30);
    fx.Run(buf.ins, buf.outs, 30);  // prepares; nothing pending
    fx.a.SetPending(10.0f);
    fx.b.SetPending(5.0f);

    std::vector<float> outA, outB;
    for (int block = 0; block < 8; ++block)
    {
        Buffers b(30);
        fx.Run(b.ins, b.outs, 30);
        outA.insert(outA.end(), b.l.begin(), b.l.end());
        outB.insert(outB.end(), b.r.begin(), b.r.end());
    }
    // "a" ramps linearly over exactly 100 frames...
    EXPECT_NEAR(outA[0], 0.1f, 1e-5f);
    EXPECT_NEAR(outA[49], 5.0f, 1e-4f);
    EXPECT_NEAR(outA[99], 10.0f, 1e-4f);
    EXPECT_EQ(outA[100], 10.0f);  // snapped to the target when the ramp ends
    // ...while "b" has not moved; it is taken over by the first Run after the
    // ramp ended (frame 120, the start of the fifth block) and ramps from there.
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(outB[i], 0.0f) << i;
    EXPECT_NEAR(outB[120], 0.05f, 1e-5f);
    EXPECT_NEAR(outB[219], 5.0f, 1e-4f);
    EXPECT_EQ(outB[220], 5.0f);
    EXPECT_EQ(fx.interpFrames, 200u);
}

TEST(InterpFx, MessagesRunInOrderAfterTheirRampsAndTheQueueGrows)
{
    LogCapture cap(4, 0);
    RampFx fx;
    Buffers buf(1);
    fx.Run(buf.ins, buf.outs, 1);
    fx.SetTarget(&fx.va, 10.0f);
    fx.StartInterp();
    for (InterpFxMsg m : { &Msg<1>, &Msg<2>, &Msg<3>, &Msg<4>, &Msg<5>, &Msg<6> })
        fx.PostMsg(m);
    EXPECT_EQ(fx.msgQueue.capacity, 8);
    EXPECT_TRUE(cap.Contains("growing array from 4 to 8 items"));
    EXPECT_FALSE(fx.CanApplyParams());

    Buffers b(99);
    fx.Run(b.ins, b.outs, 99);
    EXPECT_TRUE(fx.order.empty());  // the ramp has one frame left
    Buffers c(2);
    fx.Run(c.ins, c.outs, 2);
    EXPECT_EQ(fx.order, (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_TRUE(fx.CanApplyParams());
}

TEST(InterpFx, ResetFlushesRampsAndQueuedMessages)
{
    RampFx fx;
    Buffers buf(1);
    fx.Run(buf.ins, buf.outs, 1);
    fx.SetTarget(&fx.va, 10.0f);
    fx.SetTarget(&fx.va, 4.0f);  // twice before the ramp: held once, later step
    EXPECT_EQ(fx.tableCount, 1);
    EXPECT_FLOAT_EQ(fx.va.step, 0.04f);
    fx.StartInterp();
    fx.PostMsg(&Msg<1>);
    fx.PostMsg(&Msg<2>);
    Buffers b(10);
    fx.Run(b.ins, b.outs, 10);
    EXPECT_NEAR(fx.va.current, 0.4f, 1e-5f);

    fx.Reset();
    EXPECT_EQ(fx.va.current, 4.0f);
    EXPECT_EQ(fx.order, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(fx.remaining, 0u);
    EXPECT_FALSE(fx.prepared);
    // Until the next Run prepares it, changes apply at once.
    fx.SetTarget(&fx.vb, 3.0f);
    EXPECT_EQ(fx.vb.current, 3.0f);
    fx.PostMsg(&Msg<3>);
    EXPECT_EQ(fx.order.back(), 3);
}

TEST(Fx, RunFlushesDenormalsOnlyInsideTheGuard)
{
    const uint32_t before = PlatGetFpControl();
    uint32_t inside = 0;
    {
        DenormalGuard guard;
        inside = PlatGetFpControl();
        volatile float tiny = 1e-30f;
        volatile float product = tiny * 1e-10f;  // subnormal without FTZ
        EXPECT_EQ(product, 0.0f);
    }
    EXPECT_EQ(inside & kPlatFtzDaz, kPlatFtzDaz);
    EXPECT_EQ(PlatGetFpControl(), before);
}

TEST(Fx, WriterThreadAgainstRun)
{
    // The hand-over needs no lock: a writer thread posts values while the audio
    // thread runs; every value applied is one that was written, and the last
    // write is the one that stays. (Run under the thread sanitizer in CI.)
    ProbeFx fx(64);
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 1; i <= 20000; ++i)
            fx.gain.SetPending((float) (i % 200) / 100.0f);
        fx.gain.SetPending(1.5f);
        done = true;
    });
    Buffers b(64);
    while (!done)
        fx.Run(b.ins, b.outs, 64);
    writer.join();
    fx.Run(b.ins, b.outs, 64);
    EXPECT_EQ(fx.gain.value, 1.5f);
    for (float v : fx.callbacks)
        ASSERT_TRUE(v >= 0.0f && v <= 2.0f);
}
