// A word that several threads touch without ordering on purpose (log settings,
// meter peaks, record fields read without the lock). Relaxed atomics keep the
// access well-defined, and the thread sanitizer quiet, at the cost of a plain load.
#pragma once
#include <atomic>

template <typename T>
class Relaxed
{
public:
    constexpr Relaxed(T v = T()) noexcept : word(v) {}
    Relaxed(const Relaxed& other) noexcept : word(other.load()) {}
    Relaxed& operator=(const Relaxed& other) noexcept
    {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return word.load(std::memory_order_relaxed); }
    void store(T v) noexcept { word.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> word;
};
