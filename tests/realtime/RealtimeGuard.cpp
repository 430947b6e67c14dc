/*
 * Puts wrappers around pthread mutex lock and unlock so that listed mutexes pass inside a
 * real-time scope while the rest still reach the runtime's checks. The same wrappers note which
 * mutexes a callback takes, which is how a caller learns the address of a lock hidden inside a
 * library object and then allows it. Modules whose calls the linker did not wrap are brought in at
 * run time by overwriting their import slots with the wrappers. The allowed list and the learning
 * and recording state are global to the process. The last functions find the symbolizer that puts
 * function names into the reports.
 */
#include "RealtimeGuard.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <cstdlib>

// The runtime's own switch: between off and on no call is checked (a bypass).
extern "C" void __rtsan_off();
extern "C" void __rtsan_on();

// The linker routes every call of the project's and JUCE's code to these two
// through the wrappers below; the __real_ names reach the runtime's interceptors.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* m);
extern "C" int __real_pthread_mutex_unlock(pthread_mutex_t* m);

namespace
{
// Fixed storage lets the wrappers search the list inside a checked scope without allocating.
constexpr int kMaxAllowed = 64;
std::atomic<pthread_mutex_t*> gAllowed[kMaxAllowed];
std::atomic<int> gNumAllowed { 0 };

// Learning: the first mutex locked while set is recorded (never inside a scope).
std::atomic<bool> gLearning { false };
std::atomic<pthread_mutex_t*> gLearned { nullptr };

// Recording: every distinct mutex the recording thread locks.
constexpr int kMaxRecorded = 256;
std::atomic<bool> gRecording { false };
pthread_t gRecordingThread;
pthread_mutex_t* gRecorded[kMaxRecorded];
int gNumRecorded = 0;

// Only the recording thread gets past the first test, so the plain array and count need no lock.
// Repeats are dropped and first-lock order is kept: locking A, B, A records A, B. Once 256
// distinct mutexes are held, further ones are ignored.
void Record(pthread_mutex_t* m)
{
    if (!gRecording.load(std::memory_order_relaxed) || !pthread_equal(pthread_self(), gRecordingThread))
        return;
    for (int i = 0; i < gNumRecorded; ++i)
        if (gRecorded[i] == m)
            return;
    if (gNumRecorded < kMaxRecorded)
        gRecorded[gNumRecorded++] = m;
}

bool IsAllowed(pthread_mutex_t* m)
{
    // Pairs with the release store in AllowLock: a count of n guarantees that the first n entries
    // are visible.
    const int n = gNumAllowed.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (gAllowed[i].load(std::memory_order_relaxed) == m)
            return true;
    return false;
}
}  // namespace

extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* m)
{
    // The null test keeps the first mutex when the callback locks several. Learning does not look
    // at the thread, so other threads should not be locking meanwhile.
    if (gLearning.load(std::memory_order_relaxed) && gLearned.load(std::memory_order_relaxed) == nullptr)
        gLearned.store(m, std::memory_order_relaxed);
    Record(m);
    if (IsAllowed(m))
    {
        // Checking is off just for the lock call itself and is back on before returning, so code
        // run while holding an allowed mutex is still checked.
        __rtsan_off();
        const int r = __real_pthread_mutex_lock(m);
        __rtsan_on();
        return r;
    }
    return __real_pthread_mutex_lock(m);
}

extern "C" int __wrap_pthread_mutex_unlock(pthread_mutex_t* m)
{
    if (IsAllowed(m))
    {
        __rtsan_off();
        const int r = __real_pthread_mutex_unlock(m);
        __rtsan_on();
        return r;
    }
    return __real_pthread_mutex_unlock(m);
}

namespace rt
{
// Gives null when the callback locks nothing through the wrappers, and AllowLock turns that null
// into false.
pthread_mutex_t* FirstMutexLockedBy(const std::function<void()>& take)
{
    gLearned.store(nullptr);
    gLearning.store(true);
    take();
    gLearning.store(false);
    return gLearned.load();
}

// Writes at most capacity entries to out and returns how many: with 5 recorded and a capacity of
// 3, the first 3 are copied and 3 is returned.
int MutexesLockedBy(const std::function<void()>& take, pthread_mutex_t** out, int capacity)
{
    gNumRecorded = 0;
    gRecordingThread = pthread_self();
    gRecording.store(true);
    take();
    gRecording.store(false);
    const int n = gNumRecorded < capacity ? gNumRecorded : capacity;
    for (int i = 0; i < n; ++i)
        out[i] = gRecorded[i];
    return n;
}

namespace
{
struct Route
{
    const char* pathPart;
    int redirected;
};

// The dynamic section's addresses: relocated in place by the loader on this
// platform, else relative to the object's base.
template <typename T>
T* DynPtr(const dl_phdr_info* info, ElfW(Addr) p)
{
    return reinterpret_cast<T*>(p < info->dlpi_addr ? info->dlpi_addr + p : p);
}

void Redirect(void** slot, void* to)
{
    // Rounds the slot's address down to its page, as mprotect needs: with 4096-byte pages, 0x5ff8
    // gives 0x5000.
    const long page = sysconf(_SC_PAGESIZE);
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(slot) & ~(uintptr_t) (page - 1));
    // The import table may be read-only after relocation (RELRO).
    mprotect(start, (size_t) page * 2, PROT_READ | PROT_WRITE);
    *slot = to;
}

// Called by dl_iterate_phdr for each loaded object. Returning 0 continues the walk, so every
// object whose path contains pathPart is patched.
int RouteObject(dl_phdr_info* info, size_t, void* data)
{
    Route* route = static_cast<Route*>(data);
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, route->pathPart) == nullptr)
        return 0;
    const ElfW(Dyn)* dyn = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    if (dyn == nullptr)
        return 0;
    const ElfW(Sym)* symtab = nullptr;
    const char* strtab = nullptr;
    // Function imports can sit in the PLT relocations or among the general ones, so both tables
    // are searched. Sizes are in bytes: 240 bytes of 24-byte entries make 10 relocations.
    const ElfW(Rela)* tables[2] = { nullptr, nullptr };
    size_t sizes[2] = { 0, 0 };
    for (const ElfW(Dyn)* d = dyn; d->d_tag != DT_NULL; ++d)
    {
        switch (d->d_tag)
        {
            case DT_SYMTAB: symtab = DynPtr<const ElfW(Sym)>(info, d->d_un.d_ptr); break;
            case DT_STRTAB: strtab = DynPtr<const char>(info, d->d_un.d_ptr); break;
            case DT_JMPREL: tables[0] = DynPtr<const ElfW(Rela)>(info, d->d_un.d_ptr); break;
            case DT_PLTRELSZ: sizes[0] = d->d_un.d_val; break;
            case DT_RELA: tables[1] = DynPtr<const ElfW(Rela)>(info, d->d_un.d_ptr); break;
            case DT_RELASZ: sizes[1] = d->d_un.d_val; break;
            default: break;
        }
    }
    if (symtab == nullptr || strtab == nullptr)
        return 0;
    for (int t = 0; t < 2; ++t)
        for (size_t k = 0; tables[t] != nullptr && k < sizes[t] / sizeof(ElfW(Rela)); ++k)
        {
            const ElfW(Rela)& r = tables[t][k];
            const size_t sym = ELF64_R_SYM(r.r_info);
            // Symbol index 0 means the relocation names no symbol, so there is nothing to compare.
            if (sym == 0)
                continue;
            const char* name = strtab + symtab[sym].st_name;
            void* to = nullptr;
            if (std::strcmp(name, "pthread_mutex_lock") == 0)
                to = reinterpret_cast<void*>(&__wrap_pthread_mutex_lock);
            else if (std::strcmp(name, "pthread_mutex_unlock") == 0)
                to = reinterpret_cast<void*>(&__wrap_pthread_mutex_unlock);
            if (to == nullptr)
                continue;
            Redirect(reinterpret_cast<void**>(info->dlpi_addr + r.r_offset), to);
            ++route->redirected;
        }
    return 0;
}
}  // namespace

// The result counts patched slots, not calls; 0 means that no object matched or none imports these
// functions.
int RouteModuleLocksThroughGuard(const char* pathPart)
{
    Route route { pathPart, 0 };
    dl_iterate_phdr(RouteObject, &route);
    return route.redirected;
}

bool AllowLock(pthread_mutex_t* m)
{
    if (m == nullptr)
        return false;
    if (IsAllowed(m))
        return true;
    const int n = gNumAllowed.load();
    if (n >= kMaxAllowed)
        return false;
    // The entry is stored before the count that exposes it, so a concurrent IsAllowed cannot read
    // an unfilled slot.
    gAllowed[n].store(m);
    gNumAllowed.store(n + 1, std::memory_order_release);
    return true;
}

// Entries stay in the array but are no longer read, because the search stops at the count.
void ClearAllowedLocks() { gNumAllowed.store(0); }

void FindSymbolizer()
{
    const char* set = std::getenv("RTSAN_SYMBOLIZER_PATH");
    if (set != nullptr && access(set, X_OK) == 0)
        return;
    static const char* const kCandidates[] = {
        "/usr/bin/llvm-symbolizer",
        "/usr/lib/llvm-19/bin/llvm-symbolizer",
        "/usr/lib/llvm-16/bin/llvm-symbolizer",
        "/usr/lib/llvm-15/bin/llvm-symbolizer",
        "/usr/lib/llvm-14/bin/llvm-symbolizer",
    };
    for (const char* path : kCandidates)
        if (access(path, X_OK) == 0)
        {
            // Overwrites, since the variable may be set to a path that cannot be executed.
            setenv("RTSAN_SYMBOLIZER_PATH", path, 1);
            return;
        }
}

// Checks only the variable and does no search, so FindSymbolizer must run first for the candidate
// paths to count.
bool SymbolizerFound()
{
    const char* set = std::getenv("RTSAN_SYMBOLIZER_PATH");
    return set != nullptr && access(set, X_OK) == 0;
}
}  // namespace rt
