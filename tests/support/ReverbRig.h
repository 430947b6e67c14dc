// A reverb wrapper with its effect created and the "Default" factory values set,
// driven as the processor drives it: in place on the host's channel buffers, in
// host blocks, parameters changed between blocks through the records.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "FactoryPresets.h"
#include "SeededRandom.h"
#include "reverb/ZtCDC.h"

namespace rig
{
// Start values of every record: factory preset 0 ("Default"), kCdNumParams values.
inline const float* DefaultValues() { return Cd6FactoryPresets[0].values; }

struct Setting
{
    int index;
    float value;
};

// A stereo (or mono) signal: one vector per channel.
struct Signal
{
    Signal() = default;
    Signal(int channels, size_t frames) : ch(channels, std::vector<float>(frames, 0.0f)) {}
    size_t Frames() const { return ch.empty() ? 0 : ch[0].size(); }
    std::vector<std::vector<float>> ch;
};

class Reverb
{
public:
    explicit Reverb(float rate, int numIn = 2, int numOut = 2, bool applyDefaults = true)
    {
        ZtfxContext* ctx = wrapper.NewContext();
        ctx->sampRate = rate;
        ctx->numIn = numIn;
        ctx->numOut = numOut;
        created = wrapper.CreateEffect(ctx);
        if (!created)
            delete ctx;
        if (created && applyDefaults)
            for (int i = 0; i < kCdNumParams; ++i)
                wrapper.GetParam(i)->SetValue(DefaultValues()[i]);
    }

    void Set(int index, float value) { wrapper.GetParam(index)->SetValue(value); }
    void Set(const std::vector<Setting>& settings)
    {
        for (const Setting& s : settings)
            Set(s.index, s.value);
    }
    float Rate() const { return wrapper.context->sampRate; }

    // Runs frames [from, from + n) of buf in place, as one host block per entry of
    // blocks (cycled).
    void Process(Signal& buf, size_t from, size_t n, const std::vector<unsigned>& blocks)
    {
        size_t pos = from;
        size_t k = 0;
        const size_t end = from + n;
        while (pos < end)
        {
            size_t len = blocks[k++ % blocks.size()];
            if (len > end - pos)
                len = end - pos;
            ProcessBlock(buf, pos, (unsigned) len);
            pos += len;
        }
    }
    void Process(Signal& buf, const std::vector<unsigned>& blocks = { 512 }) { Process(buf, 0, buf.Frames(), blocks); }

    // One host block in place; a mono signal feeds input and output 0 only, plus
    // output 1 when the context has two outputs (the buffer then has 2 channels).
    void ProcessBlock(Signal& buf, size_t pos, unsigned len)
    {
        float* ptrs[2] = { nullptr, nullptr };
        for (size_t c = 0; c < buf.ch.size() && c < 2; ++c)
            ptrs[c] = buf.ch[c].data() + pos;
        wrapper.ProcessTimed(ptrs, ptrs, len);
    }

    ZtCDC wrapper;
    bool created = false;
};

inline Signal Impulse(size_t frames, size_t at = 0, float amp = 1.0f, int channels = 2)
{
    Signal s(channels, frames);
    for (auto& c : s.ch)
        c[at] = amp;
    return s;
}

// Deterministic uniform noise in [-amp, amp), independent per channel.
inline Signal Noise(size_t frames, uint32_t seed, float amp = 1.0f, int channels = 2)
{
    Signal s(channels, frames);
    SeededRandom rng(seed * 2654435761u + 12345u);  // neighbouring seeds far apart
    for (auto& c : s.ch)
        for (float& v : c)
            v = amp * rng.NextUniform();
    return s;
}

inline bool BitEqual(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// First index where two channels differ bitwise, or -1.
inline long FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return (long) i;
    return a.size() == b.size() ? -1 : (long) n;
}

inline unsigned InterpFrames(float rate) { return (unsigned) ((double) rate * 0.004); }
}  // namespace rig
