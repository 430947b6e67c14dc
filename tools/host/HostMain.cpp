// caldrine-host: a small VST3 host for the built bundle.
//
//   caldrine-host info [--plugin PATH]
//   caldrine-host render IN.wav OUT.wav [--plugin PATH] [--block N[,N...]] [--set I=TEXT]...
//                 [--at FRAME:I=TEXT]... [--tail SECONDS] [--state-in FILE] [--state-out FILE]
//   caldrine-host state [--plugin PATH] [--in FILE] [--out FILE]
//
// I counts the plug-in's listed parameters in host order, then the bypass switch.
// TEXT goes unchanged to the plug-in's own text-to-value, as a host's text entry
// does. Bad input: one line on stderr and exit status 2, and no output file.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostPlugin.h"

#ifndef CALDRINE_BUILD_BUNDLE
#define CALDRINE_BUILD_BUNDLE ""
#endif

namespace
{
constexpr int kBadInput = 2;
constexpr int kDefaultBlock = 512;
constexpr double kMaxRate = 192000.0;  // the highest rate the product runs at
constexpr double kMinRate = 8000.0;    // the lowest any host offers
constexpr double kLoadRate = 48000.0;  // rate and block the instance is created with
constexpr int kLoadBlock = 512;

struct BadInput
{
    std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw BadInput { message }; }

// A whole decimal number, nothing before or after it.
long ParseWhole(const std::string& text, const char* what)
{
    if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9')))
        Fail(std::string("bad ") + what + ": \"" + text + "\"");
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != 0)
        Fail(std::string("bad ") + what + ": \"" + text + "\"");
    return v;
}

double ParseSeconds(const std::string& text)
{
    const juce::String s(text);
    if (text.empty() || !s.containsOnly("0123456789.eE+-"))
        Fail("bad --tail: \"" + text + "\"");
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);  // the C locale: nothing sets another
    if (end == text.c_str() || *end != 0 || !std::isfinite(v) || v < 0.0)
        Fail("bad --tail: \"" + text + "\"");
    return v;
}

struct Setting
{
    long frame = 0;  // on the output timeline; 0 for --set
    int index = 0;
    std::string text;
    bool timed = false;
    int order = 0;
};

Setting ParseSetting(const std::string& text, bool timed)
{
    Setting s;
    s.timed = timed;
    std::string rest = text;
    if (timed)
    {
        const size_t colon = rest.find(':');
        if (colon == std::string::npos)
            Fail("bad --at (FRAME:I=TEXT): \"" + text + "\"");
        s.frame = ParseWhole(rest.substr(0, colon), "--at frame");
        if (s.frame < 0)
            Fail("bad --at frame: \"" + text + "\"");
        rest = rest.substr(colon + 1);
    }
    const size_t eq = rest.find('=');
    if (eq == std::string::npos)
        Fail(std::string("bad ") + (timed ? "--at" : "--set") + " (I=TEXT): \"" + text + "\"");
    s.index = (int) ParseWhole(rest.substr(0, eq), "parameter index");
    s.text = rest.substr(eq + 1);
    return s;
}

struct Options
{
    std::vector<std::string> positional;
    juce::String plugin;
    std::vector<int> blocks;
    std::vector<Setting> settings;
    double tail = 0.0;
    juce::String stateIn, stateOut;
};

std::string NeedValue(int& i, int argc, char** argv)
{
    if (i + 1 >= argc)
        Fail(std::string("missing value after ") + argv[i]);
    return argv[++i];
}

Options ParseOptions(int argc, char** argv, int first, const std::vector<std::string>& allowed)
{
    Options o;
    auto allowedOption = [&](const std::string& name) {
        return std::find(allowed.begin(), allowed.end(), name) != allowed.end();
    };
    int order = 0;
    for (int i = first; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0)
        {
            o.positional.push_back(arg);
            continue;
        }
        if (!allowedOption(arg))
            Fail("unknown option " + arg);
        if (arg == "--plugin")
            o.plugin = NeedValue(i, argc, argv);
        else if (arg == "--block")
        {
            const juce::StringArray sizes =
                juce::StringArray::fromTokens(juce::String(NeedValue(i, argc, argv)), ",", "");
            for (const auto& size : sizes)
            {
                const long n = ParseWhole(size.toStdString(), "--block size");
                if (n < 1 || n > (1 << 20))
                    Fail("bad --block size: " + size.toStdString());
                o.blocks.push_back((int) n);
            }
        }
        else if (arg == "--set" || arg == "--at")
        {
            Setting s = ParseSetting(NeedValue(i, argc, argv), arg == "--at");
            s.order = order++;
            o.settings.push_back(s);
        }
        else if (arg == "--tail")
            o.tail = ParseSeconds(NeedValue(i, argc, argv));
        else if (arg == "--state-in" || arg == "--in")
            o.stateIn = NeedValue(i, argc, argv);
        else if (arg == "--state-out" || arg == "--out")
            o.stateOut = NeedValue(i, argc, argv);
    }
    return o;
}

// The bundle in the per-user VST3 folder, else the one in the build tree.
juce::String DefaultBundle()
{
    const juce::File installed = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                     .getChildFile(".vst3")
                                     .getChildFile("Caldrine 6.vst3");
    if (installed.isDirectory())
        return installed.getFullPathName();
    return CALDRINE_BUILD_BUNDLE;
}

void LoadPlugin(HostPlugin& host, const Options& o)
{
    const juce::String path = o.plugin.isNotEmpty() ? o.plugin : DefaultBundle();
    if (path.isEmpty() || !juce::File(path).exists())
        Fail("no plug-in bundle at \"" + path.toStdString() + "\"");
    std::string error;
    if (!host.Load(juce::File(path).getFullPathName(), kLoadRate, kLoadBlock, error))
        Fail(error);
}

juce::MemoryBlock ReadStateFile(const juce::String& path)
{
    const juce::File f(path);
    juce::MemoryBlock data;
    if (!f.existsAsFile() || !f.loadFileAsData(data))
        Fail("cannot read state file \"" + path.toStdString() + "\"");
    return data;
}

void LoadStateFrom(HostPlugin& host, const juce::String& path)
{
    const juce::MemoryBlock data = ReadStateFile(path);
    std::string error;
    if (!host.LoadState(data, error))
        Fail(error + " (" + path.toStdString() + ")");
}

void SaveStateTo(HostPlugin& host, const juce::String& path)
{
    juce::MemoryBlock data;
    std::string error;
    if (!host.SaveState(data, error))
        Fail(error);
    const juce::File f(path);
    if (!f.replaceWithData(data.getData(), data.getSize()))
        Fail("cannot write state file \"" + path.toStdString() + "\"");
}

void CheckWritable(const juce::String& path, const char* what)
{
    const juce::File f(path);
    if (f.isDirectory() || !f.getParentDirectory().isDirectory())
        Fail(std::string("cannot write ") + what + " \"" + path.toStdString() + "\"");
}

// ---------------------------------------------------------------- commands

int RunInfo(int argc, char** argv)
{
    const Options o = ParseOptions(argc, argv, 2, { "--plugin" });
    if (!o.positional.empty())
        Fail("unexpected argument " + o.positional[0]);
    HostPlugin host;
    LoadPlugin(host, o);
    host.PrintInfo(stdout);
    return 0;
}

int RunState(int argc, char** argv)
{
    const Options o = ParseOptions(argc, argv, 2, { "--plugin", "--in", "--out" });
    if (!o.positional.empty())
        Fail("unexpected argument " + o.positional[0]);
    if (o.stateIn.isEmpty() && o.stateOut.isEmpty())
        Fail("state needs --in FILE, --out FILE or both");
    if (o.stateIn.isNotEmpty())
        ReadStateFile(o.stateIn);
    if (o.stateOut.isNotEmpty())
        CheckWritable(o.stateOut, "state file");
    HostPlugin host;
    LoadPlugin(host, o);
    if (o.stateIn.isNotEmpty())
    {
        LoadStateFrom(host, o.stateIn);
        host.PrintInfo(stdout);
    }
    if (o.stateOut.isNotEmpty())
        SaveStateTo(host, o.stateOut);
    return 0;
}

void ApplySetting(HostPlugin& host, const Setting& s)
{
    juce::AudioProcessorParameter* p = host.ParameterForIndex(s.index);
    // Text entry, as a host offers it: the plug-in turns the text into a value.
    p->setValue(p->getValueForText(juce::String::fromUTF8(s.text.c_str())));
}

int RunRender(int argc, char** argv)
{
    Options o =
        ParseOptions(argc, argv, 2, { "--plugin", "--block", "--set", "--at", "--tail", "--state-in", "--state-out" });
    if (o.positional.size() != 2)
        Fail("render needs IN.wav and OUT.wav");
    if (o.blocks.empty())
        o.blocks.push_back(kDefaultBlock);

    // Everything is checked before OUT is created.
    const juce::File inFile = juce::File::getCurrentWorkingDirectory().getChildFile(o.positional[0]);
    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile(o.positional[1]);
    if (!inFile.existsAsFile())
        Fail("cannot read input \"" + o.positional[0] + "\"");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(inFile.createInputStream().release(), true));
    if (reader == nullptr)
        Fail("not a WAV file: \"" + o.positional[0] + "\"");
    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        Fail("input has " + std::to_string(channels) + " channels; 1 or 2 are supported");
    const double rate = reader->sampleRate;
    if (!(rate >= kMinRate && rate <= kMaxRate))
        Fail("sample rate " + std::to_string((long) rate) + " Hz is outside 8000..192000 Hz");
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2)
        Fail("input is too long");
    const long inFrames = (long) reader->lengthInSamples;
    const long tailFrames = (long) std::trunc(o.tail * rate);
    const long totalFrames = inFrames + tailFrames;
    for (const Setting& s : o.settings)
        if (s.timed && s.frame >= totalFrames)
            Fail("--at frame " + std::to_string(s.frame) + " is at or past the end (" + std::to_string(totalFrames) +
                 " frames)");
    if (o.stateIn.isNotEmpty())
        ReadStateFile(o.stateIn);
    if (o.stateOut.isNotEmpty())
        CheckWritable(o.stateOut, "state file");
    CheckWritable(outFile.getFullPathName(), "output");

    juce::AudioBuffer<float> input(channels, (int) std::max(inFrames, 1L));
    input.clear();
    if (inFrames > 0 && !reader->read(&input, 0, (int) inFrames, 0, true, channels > 1))
        Fail("cannot read the samples of \"" + o.positional[0] + "\"");

    HostPlugin host;
    LoadPlugin(host, o);
    for (const Setting& s : o.settings)
        if (host.ParameterForIndex(s.index) == nullptr)
            Fail("parameter index " + std::to_string(s.index) + " is outside 0.." +
                 std::to_string(host.NumIndices() - 1));
    if (!host.SetLayout(channels, 2))
        Fail("the plug-in refuses " + std::string(channels == 1 ? "mono" : "stereo") + " input with stereo output");

    juce::AudioPluginInstance& plugin = host.Instance();
    if (o.stateIn.isNotEmpty())
        LoadStateFrom(host, o.stateIn);

    const int maxBlock = *std::max_element(o.blocks.begin(), o.blocks.end());
    plugin.setNonRealtime(true);
    plugin.setRateAndBufferSizeDetails(rate, maxBlock);
    plugin.prepareToPlay(rate, maxBlock);

    std::vector<Setting> timed;
    for (const Setting& s : o.settings)
    {
        if (s.timed)
            timed.push_back(s);
        else
            ApplySetting(host, s);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Setting& a, const Setting& b) { return a.frame < b.frame; });

    juce::AudioBuffer<float> output(2, (int) std::max(totalFrames, 1L));
    output.clear();
    juce::AudioBuffer<float> block(2, maxBlock);
    juce::MidiBuffer midi;
    size_t nextTimed = 0;
    size_t cycle = 0;
    long pos = 0;
    while (pos < totalFrames)
    {
        // The block cycle runs on unchanged; a timed setting splits its block.
        const long blockEnd = std::min(totalFrames, pos + (long) o.blocks[cycle % o.blocks.size()]);
        ++cycle;
        while (pos < blockEnd)
        {
            while (nextTimed < timed.size() && timed[nextTimed].frame <= pos)
                ApplySetting(host, timed[nextTimed++]);
            long end = blockEnd;
            if (nextTimed < timed.size() && timed[nextTimed].frame < end)
                end = timed[nextTimed].frame;
            const int n = (int) (end - pos);
            block.setSize(2, n, false, false, true);
            block.clear();
            for (int ch = 0; ch < channels; ++ch)
                if (pos < inFrames)
                    block.copyFrom(ch, 0, input, ch, (int) pos, (int) std::min<long>(n, inFrames - pos));
            plugin.processBlock(block, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom(ch, (int) pos, block, ch, 0, n);
            pos = end;
        }
    }
    plugin.releaseResources();

    outFile.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(outFile.createOutputStream().release());
    if (stream == nullptr)
        Fail("cannot write output \"" + o.positional[1] + "\"");
    // 32 bits per sample: JUCE's WAV writer stores IEEE floats.
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), rate, 2, 32, {}, 0));
    if (writer == nullptr)
        Fail("cannot write output \"" + o.positional[1] + "\"");
    stream.release();  // the writer owns it now
    if (!writer->writeFromAudioSampleBuffer(output, 0, (int) totalFrames))
        Fail("cannot write output \"" + o.positional[1] + "\"");
    writer.reset();

    if (o.stateOut.isNotEmpty())
        SaveStateTo(host, o.stateOut);
    return 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: caldrine-host info [--plugin PATH]\n"
                 "       caldrine-host render IN.wav OUT.wav [--plugin PATH] [--block N[,N...]] [--set I=TEXT]...\n"
                 "                     [--at FRAME:I=TEXT]... [--tail SECONDS] [--state-in FILE] [--state-out FILE]\n"
                 "       caldrine-host state [--plugin PATH] [--in FILE] [--out FILE]\n");
    return kBadInput;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    // The message thread is this one: VST3 state and set-up calls belong on it.
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string command = argv[1];
    try
    {
        if (command == "info")
            return RunInfo(argc, argv);
        if (command == "render")
            return RunRender(argc, argv);
        if (command == "state")
            return RunState(argc, argv);
        if (command == "--help" || command == "-h")
        {
            Usage();
            return 0;
        }
        std::fprintf(stderr, "caldrine-host: unknown command \"%s\"\n", command.c_str());
        return kBadInput;
    }
    catch (const BadInput& bad)
    {
        std::fprintf(stderr, "caldrine-host: %s\n", bad.message.c_str());
        return kBadInput;
    }
}
