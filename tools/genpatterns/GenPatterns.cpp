// Writes engine/reverb/ReflectionPatternTable.cpp: the 13 reflection patterns as constant data.
// Run (offline, not part of the build):
//   c++ -std=c++20 -O2 tools/genpatterns/GenPatterns.cpp -o /tmp/genpatterns && /tmp/genpatterns > engine/reverb/ReflectionPatternTable.cpp
//
// The ten measured patterns keep only what is known of the original measurements:
// tap counts, first and last tap times, the first taps of four channels, and each
// channel's energy. Everything else is drawn from a fixed-seed generator, so the
// output is the same on every run. Encoding: a tap time is a whole number of
// samples at 44100 Hz, a gain a whole number over 32768.
//
// Per channel:
// - The known first taps are copied as they are; the first tap (when none is known)
//   and the last tap sit at the known first and last times.
// - The other tap times are distinct sample positions between the last known tap and
//   the last tap, drawn so that they grow denser toward the end (as reflections do).
// - Their raw magnitudes follow a decaying envelope times a random factor; signs are
//   random, and a channel that came out with one sign only gets its last tap flipped.
// - One common scale for all drawn magnitudes is found by bisection so that the sum
//   of squared gains (after rounding to whole 1/32768 steps and limiting to the
//   magnitude band) meets the known energy to within 0.0001.
// The program aborts if any check fails, rather than write a table that breaks them.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr uint64_t kSeed = 0x13579BDF2468ACE0ull;
constexpr double kRate = 44100.0;
constexpr double kGainScale = 32768.0;
constexpr int kMinMagnitude = 1410;   // 0.0430 of full scale
constexpr int kMaxMagnitude = 21638;  // 0.6603: the loudest known tap
constexpr double kEnergyTolerance = 0.0001;

// splitmix64: small, fully defined, identical on every platform and library.
struct Rng
{
    uint64_t state;
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return (double) (Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
};

struct Tap
{
    int samples;
    int gain;  // x 32768
};

struct KnownTap
{
    int samples;
    int gain;
};

struct ChannelFacts
{
    int count;
    double firstTime;  // seconds, as published (six decimals)
    double lastTime;
    double energy;
    std::vector<KnownTap> known;
};

struct PatternFacts
{
    const char* name;
    const char* ident;
    ChannelFacts left;
    ChannelFacts right;
};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "genpatterns: %s\n", what.c_str());
    std::exit(1);
}

int SamplesOf(double seconds, const std::string& where)
{
    const int s = (int) std::lround(seconds * kRate);
    if (std::fabs(std::round(s / kRate * 1e6) / 1e6 - seconds) > 1e-9)
        Fail(where + ": time is not a whole sample at 44100 Hz");
    return s;
}

int64_t EnergyOf(const std::vector<Tap>& taps)
{
    int64_t e = 0;
    for (const Tap& t : taps)
        e += (int64_t) t.gain * t.gain;
    return e;
}

std::vector<Tap> MakeChannel(const ChannelFacts& facts, Rng& rng, const std::string& where)
{
    const int first = SamplesOf(facts.firstTime, where + " first");
    const int last = SamplesOf(facts.lastTime, where + " last");
    const int nKnown = (int) facts.known.size();
    if (nKnown > 0 && facts.known[0].samples != first)
        Fail(where + ": known first tap does not match the first time");

    std::vector<Tap> taps;
    for (const KnownTap& k : facts.known)
        taps.push_back({ k.samples, k.gain });

    // Fixed time positions: the known taps, the first (when unknown) and the last.
    const bool firstFree = nKnown == 0;
    const int lo = firstFree ? first : facts.known.back().samples;
    const int nDrawn = facts.count - nKnown - (firstFree ? 1 : 0) - 1;
    if (nDrawn < 0 || last - lo - 1 < nDrawn)
        Fail(where + ": no room for the taps");

    std::set<int> positions;
    while ((int) positions.size() < nDrawn)
    {
        // u^(2/3) puts more taps toward the end of the span.
        const double u = std::pow(rng.Uniform(), 2.0 / 3.0);
        const int p = lo + 1 + (int) (u * (double) (last - lo - 1));
        if (p > lo && p < last)
            positions.insert(p);
    }

    struct Free
    {
        int samples;
        double raw;
        int sign;
    };
    std::vector<Free> free;
    if (firstFree)
        free.push_back({ first, 0.0, 0 });
    for (int p : positions)
        free.push_back({ p, 0.0, 0 });
    free.push_back({ last, 0.0, 0 });
    for (Free& f : free)
    {
        const double x = (double) (f.samples - first) / (double) (last - first);
        f.raw = std::exp(-1.6 * x) * (0.35 + 0.65 * rng.Uniform());
        f.sign = (rng.Next() >> 63) ? -1 : 1;
    }

    int positives = 0, negatives = 0;
    for (const KnownTap& k : facts.known)
        (k.gain > 0 ? positives : negatives)++;
    for (const Free& f : free)
        (f.sign > 0 ? positives : negatives)++;
    if (positives == 0 || negatives == 0)
        free.back().sign = -free.back().sign;

    const int64_t knownEnergy = EnergyOf(taps);
    const double target = facts.energy * kGainScale * kGainScale;
    auto quantise = [](double scale, double raw) {
        long m = std::lround(scale * raw);
        if (m < kMinMagnitude)
            m = kMinMagnitude;
        if (m > kMaxMagnitude)
            m = kMaxMagnitude;
        return (int) m;
    };
    auto energyAt = [&](double scale) {
        int64_t e = knownEnergy;
        for (const Free& f : free)
        {
            const int64_t m = quantise(scale, f.raw);
            e += m * m;
        }
        return (double) e;
    };

    double lower = 0.0, upper = 1e7;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lower + upper);
        (energyAt(mid) < target ? lower : upper) = mid;
    }
    const double scale = std::fabs(energyAt(lower) - target) < std::fabs(energyAt(upper) - target) ? lower : upper;

    for (const Free& f : free)
        taps.push_back({ f.samples, f.sign * quantise(scale, f.raw) });

    // Checks of everything the table promises.
    if ((int) taps.size() != facts.count)
        Fail(where + ": wrong tap count");
    for (size_t i = 1; i < taps.size(); ++i)
        if (taps[i].samples <= taps[i - 1].samples)
            Fail(where + ": times do not ascend");
    if (taps.front().samples != first || taps.back().samples != last)
        Fail(where + ": first or last time moved");
    const double e = (double) EnergyOf(taps) / (kGainScale * kGainScale);
    if (std::fabs(e - facts.energy) > kEnergyTolerance)
        Fail(where + ": energy cannot be met");
    return taps;
}

void PrintArray(const char* type, const std::string& name, const std::vector<Tap>& taps, bool times)
{
    std::printf("const %s %s[%zu] = {\n", type, name.c_str(), taps.size());
    for (size_t i = 0; i < taps.size(); ++i)
    {
        if (i % 8 == 0)
            std::printf("    ");
        if (times)
            std::printf("At44k(%d)", taps[i].samples);
        else
            std::printf("Q15(%d)", taps[i].gain);
        std::printf(i + 1 == taps.size() ? "\n" : (i % 8 == 7 ? ",\n" : ", "));
    }
    std::printf("};\n");
}

}  // namespace

int main()
{
    // Published facts per channel: tap count, first and last time, energy, known first taps.
    const std::vector<PatternFacts> patterns = {
        { "Hall1",
          "Hall1",
          { 43,
            0.014218,
            0.148912,
            0.870,
            { { 627, 7160 }, { 776, 2967 }, { 829, -5347 }, { 1029, -3278 }, { 1222, 2649 } } },
          { 42, 0.014218, 0.148957, 0.878, {} } },
        { "Hall2", "Hall2", { 40, 0.024535, 0.120159, 0.683, {} }, { 54, 0.025261, 0.123878, 0.707, {} } },
        { "Cathedral", "Cathedral", { 53, 0.012041, 0.099070, 0.838, {} }, { 56, 0.012018, 0.098367, 0.714, {} } },
        { "Nightclub", "Nightclub", { 63, 0.001338, 0.112381, 0.810, {} }, { 56, 0.001497, 0.110726, 0.923, {} } },
        { "Room1", "Room1", { 29, 0.006440, 0.123061, 0.772, {} }, { 50, 0.005510, 0.122653, 0.806, {} } },
        { "Room2",
          "Room2",
          { 60,
            0.000317,
            0.062653,
            1.068,
            { { 14, -9672 }, { 38, -4227 }, { 50, -3767 }, { 70, 7758 }, { 90, -5784 } } },
          { 41, 0.000068, 0.061995, 0.901, {} } },
        { "Chamber1",
          "Chamber1",
          { 26, 0.000113, 0.046961, 0.656, {} },
          { 17,
            0.005782,
            0.048027,
            0.739,
            { { 255, -2897 }, { 517, -2638 }, { 638, -21638 }, { 863, -7732 }, { 1008, -7730 } } } },
        { "Chamber2", "Chamber2", { 31, 0.000771, 0.018594, 0.977, {} }, { 53, 0.000612, 0.018594, 1.010, {} } },
        { "Plate1", "Plate1", { 35, 0.000113, 0.018594, 1.211, {} }, { 37, 0.000091, 0.018617, 1.226, {} } },
        { "Plate2",
          "Plate2",
          { 24,
            0.000136,
            0.018503,
            1.195,
            { { 6, -9530 }, { 48, -11276 }, { 90, 6439 }, { 132, -3663 }, { 174, 2098 } } },
          { 25, 0.000136, 0.018776, 1.316, {} } },
    };

    Rng rng { kSeed };

    std::printf("// Generated by tools/genpatterns/GenPatterns.cpp (fixed seed); edit the generator, not this file.\n");
    std::printf("// Tap times are whole samples at 44100 Hz, gains whole steps of 1/32768.\n");
    std::printf("#include \"reverb/ReflectionPatternTable.h\"\n\n");
    std::printf("namespace\n{\n\n");
    std::printf("constexpr float At44k(int samples) { return (float) samples / 44100.0f; }\n");
    std::printf("constexpr float Q15(int gain) { return (float) gain / 32768.0f; }\n\n");
    // The tables keep eight entries a line and one pattern a line, as written here.
    std::printf("// clang-format off\n");

    std::printf("// The plain input: one tap at time 0 per channel.\n");
    std::printf("const float kAnechoicTimes[1] = { 0.0f };\n");
    std::printf("const float kAnechoicGains[1] = { 1.0f };\n");
    std::printf("const ReflectionPattern kAnechoic = { 1, kAnechoicTimes, kAnechoicGains, 1, kAnechoicTimes, "
                "kAnechoicGains };\n\n");

    for (const PatternFacts& p : patterns)
    {
        const std::vector<Tap> left = MakeChannel(p.left, rng, std::string(p.name) + " left");
        const std::vector<Tap> right = MakeChannel(p.right, rng, std::string(p.name) + " right");
        const std::string id = std::string("k") + p.ident;
        PrintArray("float", id + "LeftTimes", left, true);
        PrintArray("float", id + "LeftGains", left, false);
        PrintArray("float", id + "RightTimes", right, true);
        PrintArray("float", id + "RightGains", right, false);
        std::printf(
            "const ReflectionPattern %s = { %zu, %sLeftTimes, %sLeftGains, %zu, %sRightTimes, %sRightGains };\n\n",
            id.c_str(), left.size(), id.c_str(), id.c_str(), right.size(), id.c_str(), id.c_str());
    }

    std::printf("// A single repeat 150 ms later.\n");
    std::printf("const float kEchoTimes[1] = { 0.15f };\n");
    std::printf("const float kEchoGains[1] = { 1.0f };\n");
    std::printf("const ReflectionPattern kEcho = { 1, kEchoTimes, kEchoGains, 1, kEchoTimes, kEchoGains };\n\n");

    std::printf(
        "// Repeats alternating between the sides, right first; each side halves from one repeat to its next.\n");
    std::printf("const float kPingPongLeftTimes[3] = { 0.1f, 0.2f, 0.3f };\n");
    std::printf("const float kPingPongLeftGains[3] = { 0.707f, 0.353f, 0.177f };\n");
    std::printf("const float kPingPongRightTimes[3] = { 0.05f, 0.15f, 0.25f };\n");
    std::printf("const float kPingPongRightGains[3] = { 1.0f, 0.5f, 0.25f };\n");
    std::printf("const ReflectionPattern kPingPong = { 3, kPingPongLeftTimes, kPingPongLeftGains, 3, "
                "kPingPongRightTimes, kPingPongRightGains };\n\n");

    std::printf("}  // namespace\n\n");
    std::printf("const ReflectionPatternEntry ReflectionPatternTable[kReflectionPatternCount] = {\n");
    std::printf("    { \"Anechoic\", &kAnechoic },\n");
    for (const PatternFacts& p : patterns)
        std::printf("    { \"%s\", &k%s },\n", p.name, p.ident);
    std::printf("    { \"Echo\", &kEcho },\n");
    std::printf("    { \"Ping-pong\", &kPingPong },\n");
    std::printf("};\n");
    std::printf("// clang-format on\n");
    return 0;
}
