// caldrine-demo-input OUT.wav: a short stereo test signal for listening to the
// reverb: three clicks, a sustained chord and a drum-like burst, then silence
// for the tail. 48000 Hz, 32-bit float.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

#include "CommandLine.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr double kSeconds = 6.0;
constexpr double kTwoPi = 6.283185307179586;

void AddClick(juce::AudioBuffer<float>& b, double at, float gain)
{
    const int i = (int) (at * kRate);
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        b.addSample(ch, i, gain);
}

// A major triad with a soft attack and release, panned a little apart.
void AddChord(juce::AudioBuffer<float>& b, double start, double length)
{
    const double freqs[] = { 261.63, 329.63, 392.00, 523.25 };
    const int first = (int) (start * kRate);
    const int frames = (int) (length * kRate);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / kRate;
        const double env = std::min(1.0, t / 0.02) * std::min(1.0, (length - t) / 0.3);
        double left = 0.0, right = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            const double s = std::sin(kTwoPi * freqs[k] * t) * 0.12;
            left += s * (k % 2 == 0 ? 1.0 : 0.6);
            right += s * (k % 2 == 0 ? 0.6 : 1.0);
        }
        b.addSample(0, first + i, (float) (left * env));
        b.addSample(1, first + i, (float) (right * env));
    }
}

// A falling sine thump under a short noise burst.
void AddDrum(juce::AudioBuffer<float>& b, double start)
{
    juce::Random rng(42);
    const int first = (int) (start * kRate);
    const int frames = (int) (0.4 * kRate);
    double phase = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / kRate;
        const double freq = 55.0 + 120.0 * std::exp(-t * 30.0);
        phase += kTwoPi * freq / kRate;
        const double thump = std::sin(phase) * std::exp(-t * 9.0) * 0.6;
        const double noise = (rng.nextDouble() * 2.0 - 1.0) * std::exp(-t * 40.0) * 0.3;
        for (int ch = 0; ch < 2; ++ch)
            b.addSample(ch, first + i, (float) (thump + noise));
    }
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: caldrine-demo-input OUT.wav\n");
        return 2;
    }
    juce::AudioBuffer<float> b(2, (int) (kSeconds * kRate));
    b.clear();
    AddClick(b, 0.10, 0.9f);
    AddClick(b, 0.60, 0.9f);
    AddClick(b, 1.10, 0.9f);
    AddChord(b, 1.60, 1.2);
    AddDrum(b, 3.40);

    cli::FloatWavWriter writer(cli::ResolvePath(argv[1]), kRate, 2);
    if (!writer.OpenedOk() || !writer.Write(b.getArrayOfReadPointers(), b.getNumSamples()) || !writer.Finish())
    {
        std::fprintf(stderr, "caldrine-demo-input: cannot write \"%s\"\n", argv[1]);
        return 2;
    }
    return 0;
}
