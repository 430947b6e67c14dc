// The audio thread allocates nothing: a mixed automation script over all 27
// parameters runs through the wrapper while every malloc, calloc and realloc of
// the process (operator new included) is counted.
//
// The hook replaces the C allocator's entry points in this test binary and
// forwards to the C library's own. Sanitizer builds bring their own allocator,
// so there the test is skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ReverbRig.h"
#include "SeededRandom.h"
#include "reverb/ZtCDC.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CALDRINE_ALLOC_HOOK 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define CALDRINE_ALLOC_HOOK 0
#endif
#endif
#if !defined(CALDRINE_ALLOC_HOOK) && defined(__GLIBC__)
#define CALDRINE_ALLOC_HOOK 1
#endif
#if !defined(CALDRINE_ALLOC_HOOK)
#define CALDRINE_ALLOC_HOOK 0
#endif

namespace
{
// Plain globals, not thread-locals: the hook may run before this binary's
// thread-local storage is set up, and the test drives one thread only.
std::atomic<bool> gArmed { false };
std::atomic<long> gAllocations { 0 };
std::atomic<size_t> gLastSize { 0 };
}  // namespace

#if CALDRINE_ALLOC_HOOK
namespace
{
void Note(size_t size)
{
    if (gArmed.load(std::memory_order_relaxed))
    {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        gLastSize.store(size, std::memory_order_relaxed);
    }
}
}  // namespace

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);

extern "C" void* malloc(size_t size)
{
    Note(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    Note(count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    Note(size);
    return __libc_realloc(p, size);
}
#endif

namespace
{
// Deterministic script: each block changes a few parameters to values anywhere
// in their ranges, switches included.
using Script = SeededRandom;

// Runs `seconds` of noise in blocks of 256 frames; before each block one to
// three records get new values. armed: count allocations across the record
// writes and the block (the host applies parameter changes on the audio thread).
void RunScript(rig::Reverb& r, Script& s, float seconds, bool armed, bool changeParams = true)
{
    const unsigned block = 256;
    const size_t frames = (size_t) (r.Rate() * seconds);
    rig::Signal buf = rig::Noise(frames, 4242, 0.5f);
    for (size_t pos = 0; pos < frames; pos += block)
    {
        const unsigned len = (unsigned) (frames - pos < block ? frames - pos : block);
        const int changes = changeParams ? 1 + (int) (s.Next24() % 3) : 0;
        // Pick before arming: the script's own bookkeeping is not the audio thread's.
        int index[3];
        float value[3];
        for (int k = 0; k < changes; ++k)
        {
            index[k] = (int) (s.Next24() % kCdNumParams);
            const FxUIParam* p = r.wrapper.GetParam(index[k]);
            value[k] = p->min + (p->max - p->min) * s.NextUnit();
            if (p->flags & kFxWholeSteps)
                value[k] = (float) (int) (value[k] + 0.5f);
            // Keep the effect mostly on, so the script exercises the chain.
            if (index[k] == kCdEnable && s.Next24() % 4 != 0)
                value[k] = 1.0f;
        }
        gArmed.store(armed, std::memory_order_relaxed);
        for (int k = 0; k < changes; ++k)
            r.Set(index[k], value[k]);
        r.ProcessBlock(buf, pos, len);
        gArmed.store(false, std::memory_order_relaxed);
    }
}
}  // namespace

TEST(Realtime, AutomationScriptAllocatesNothingOnTheAudioThread)
{
    if (!CALDRINE_ALLOC_HOOK)
        GTEST_SKIP() << "the allocation hook is off in sanitizer builds";

    for (int numIn : { 2, 1 })
        for (float rate : { 48000.0f, 96000.0f })
        {
            SCOPED_TRACE(std::to_string((int) rate) + " Hz, inputs " + std::to_string(numIn));
            rig::Reverb r(rate, numIn, 2);
            // Warm-up: a plate size change posts six steps into the core's queue,
            // which grows once from 4 to 8 items; the one allocation the engine
            // makes on the audio thread, and never again for this effect.
            Script warm(7);
            RunScript(r, warm, 0.05f, false, false);
            r.Set(kCdLateAlg, 1);
            RunScript(r, warm, 0.05f, false, false);
            r.Set(kCdLateSize, 1.3f);
            RunScript(r, warm, 0.05f, false, false);
            RunScript(r, warm, 0.1f, false);

            gAllocations = 0;
            Script script(2024);
            RunScript(r, script, 1.0f, true);
            EXPECT_EQ(gAllocations.load(), 0) << "last allocation: " << gLastSize.load() << " bytes";
        }
}

TEST(Realtime, TheHookSeesAllocations)
{
    if (!CALDRINE_ALLOC_HOOK)
        GTEST_SKIP() << "the allocation hook is off in sanitizer builds";
    gAllocations = 0;
    gArmed = true;
    std::vector<float>* v = new std::vector<float>(1000);
    gArmed = false;
    delete v;
    EXPECT_GE(gAllocations.load(), 2);
}
