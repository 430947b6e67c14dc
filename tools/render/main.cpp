// caldrine-render: runs the reverb's effect wrapper offline over a WAV file, the
// way a host runs it: in place, in host blocks, parameters set through their
// records between blocks.
//
//   caldrine-render IN.wav OUT.wav [--block N[,N...]] [--set I=V]...
//                   [--at FRAME:I=V]... [--tail SECONDS]
//
// Every argument and the input are checked before OUT is created; bad input gets
// one line on stderr and exit status 2, and no output file.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FactoryPresets.h"
#include "PlatCLocale.h"
#include "reverb/ZtCDC.h"

namespace
{
constexpr int kExitBadInput = 2;
constexpr int kExitWriteFailed = 1;
constexpr unsigned kDefaultBlock = 512;
constexpr uint64_t kMaxBlock = 1 << 24;  // frames; a host block beyond this is a typo, not a host
// Longest output the tool writes, in frames: keeps every frame count in range
// of the wrapper's 32-bit block lengths and of the WAV writer.
constexpr int64_t kMaxOutputFrames = (int64_t) 1 << 40;

const char* const kUsage =
    "usage: caldrine-render IN.wav OUT.wav [--block N[,N...]] [--set I=V]... [--at FRAME:I=V]... [--tail SECONDS]";

[[noreturn]] void Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "caldrine-render: %s\n", message.c_str());
    std::exit(status);
}

[[noreturn]] void BadInput(const std::string& message) { Fail(kExitBadInput, message); }

// The values every record gets before the first block: factory preset 0
// ("Default"), as the processor gives them after creating the effect.
const float* RenderStartValues() { return Cd6FactoryPresets[0].values; }

// A whole unsigned decimal number, nothing else.
bool ParseCount(const std::string& text, uint64_t& out)
{
    if (text.empty() || text.size() > 18)
        return false;
    uint64_t v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (uint64_t) (c - '0');
    }
    out = v;
    return true;
}

// A finite number in the "C" locale, the whole text and nothing else.
bool ParseNumber(const std::string& text, double& out)
{
    if (text.empty() || std::isspace((unsigned char) text[0]))
        return false;
    char* end = nullptr;
    const double v = PlatStrtodC(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

struct Change
{
    uint64_t frame = 0;  // on the output timeline; 0 for --set
    int index = 0;
    float value = 0.0f;
    std::string text;  // the argument, for messages
};

struct Options
{
    std::string inPath;
    std::string outPath;
    std::vector<unsigned> blocks;
    std::vector<Change> sets;
    std::vector<Change> ats;
    double tailSeconds = 0.0;
};

// "I=V" with the record table's whole-step rule; the range is the record's to clamp.
Change ParseAssignment(const std::string& option, const std::string& text, const ZtCDC& table)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        BadInput(option + " " + text + ": expected I=V");
    uint64_t index = 0;
    if (!ParseCount(text.substr(0, eq), index) || index >= (uint64_t) kCdNumParams)
        BadInput(option + " " + text + ": parameter index must be 0.." + std::to_string(kCdNumParams - 1));
    double value = 0.0;
    if (!ParseNumber(text.substr(eq + 1), value))
        BadInput(option + " " + text + ": value is not a finite number");
    const FxUIParam* p = const_cast<ZtCDC&>(table).GetParam((int) index);
    if ((p->flags & kFxWholeSteps) && value != std::trunc(value))
        BadInput(option + " " + text + ": \"" + p->name + "\" takes whole values only");
    Change c;
    c.index = (int) index;
    c.value = (float) value;
    c.text = text;
    return c;
}

Options ParseArguments(int argc, char** argv, const ZtCDC& table)
{
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto needValue = [&](const std::string& name) -> std::string {
            if (i + 1 >= argc)
                BadInput(name + " needs a value");
            return argv[++i];
        };
        if (arg == "--block")
        {
            const std::string list = needValue(arg);
            o.blocks.clear();
            size_t start = 0;
            for (;;)
            {
                const size_t comma = list.find(',', start);
                const std::string item =
                    list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                uint64_t n = 0;
                if (!ParseCount(item, n) || n < 1 || n > kMaxBlock)
                    BadInput("--block " + list + ": block sizes must be whole numbers of frames, 1 to " +
                             std::to_string(kMaxBlock));
                o.blocks.push_back((unsigned) n);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        else if (arg == "--set")
        {
            o.sets.push_back(ParseAssignment(arg, needValue(arg), table));
        }
        else if (arg == "--at")
        {
            const std::string text = needValue(arg);
            const size_t colon = text.find(':');
            if (colon == std::string::npos)
                BadInput("--at " + text + ": expected FRAME:I=V");
            uint64_t frame = 0;
            if (!ParseCount(text.substr(0, colon), frame))
                BadInput("--at " + text + ": FRAME must be a whole number of frames");
            Change c = ParseAssignment(arg, text.substr(colon + 1), table);
            c.frame = frame;
            c.text = text;
            o.ats.push_back(c);
        }
        else if (arg == "--tail")
        {
            const std::string text = needValue(arg);
            if (!ParseNumber(text, o.tailSeconds) || o.tailSeconds < 0.0)
                BadInput("--tail " + text + ": expected a non-negative number of seconds");
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            BadInput("unknown option " + arg);
        }
        else
        {
            positional.push_back(arg);
        }
    }
    if (argc < 2)
        BadInput(kUsage);
    if (positional.size() != 2)
        BadInput(positional.size() < 2 ? std::string("expected IN.wav and OUT.wav")
                                       : "unexpected argument " + positional[2]);
    o.inPath = positional[0];
    o.outPath = positional[1];
    if (o.blocks.empty())
        o.blocks.push_back(kDefaultBlock);
    return o;
}

juce::File ResolvePath(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
}
}  // namespace

int main(int argc, char** argv)
{
    // The record table only: the effect is created once the input's rate is known.
    ZtCDC wrapper;
    {
        // Bind the records to a throw-away effect so their flags and ranges are
        // known while the arguments are checked.
        ZtfxContext* probe = wrapper.NewContext();
        if (!wrapper.CreateEffect(probe))
        {
            delete probe;
            Fail(kExitWriteFailed, "cannot create the effect");
        }
    }
    const Options opt = ParseArguments(argc, argv, wrapper);
    wrapper.DeleteEffect();

    const juce::File inFile = ResolvePath(opt.inPath);
    const juce::File outFile = ResolvePath(opt.outPath);
    if (!inFile.existsAsFile())
        BadInput(opt.inPath + ": no such file");
    if (inFile == outFile)
        BadInput(opt.outPath + ": OUT must not be the input file");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::FileInputStream> inStream = inFile.createInputStream();
    if (inStream == nullptr)
        BadInput(opt.inPath + ": cannot be read");
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(inStream.get(), false));
    if (reader == nullptr)
        BadInput(opt.inPath + ": not a WAV file JUCE can read");
    inStream.release();  // the reader owns it now
    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        BadInput(opt.inPath + ": " + std::to_string(channels) + " channels; mono or stereo expected");

    ZtfxContext* ctx = wrapper.NewContext();
    ctx->sampRate = (float) reader->sampleRate;
    ctx->numIn = channels;
    ctx->numOut = 2;
    if ((double) ctx->sampRate != reader->sampleRate || !wrapper.ContextSupported(ctx))
    {
        delete ctx;
        BadInput(opt.inPath + ": sample rate " + juce::String(reader->sampleRate).toStdString() +
                 " Hz is not supported (8000 to 192000 Hz)");
    }
    const double rate = reader->sampleRate;
    const int64_t inFrames = reader->lengthInSamples > 0 ? reader->lengthInSamples : 0;
    const double tailFrames = std::trunc(opt.tailSeconds * rate);
    if (tailFrames > (double) (kMaxOutputFrames - inFrames))
    {
        delete ctx;
        BadInput("--tail: output would be too long");
    }
    const int64_t total = inFrames + (int64_t) tailFrames;
    for (const Change& c : opt.ats)
        if ((int64_t) c.frame >= total)
        {
            delete ctx;
            BadInput("--at " + c.text + ": frame is at or past the end of the output (" + std::to_string(total) +
                     " frames)");
        }

    if (!wrapper.CreateEffect(ctx))
    {
        delete ctx;
        Fail(kExitWriteFailed, "cannot create the effect");
    }
    const float* start = RenderStartValues();
    for (int i = 0; i < kCdNumParams; ++i)
        wrapper.GetParam(i)->SetValue(start[i]);
    for (const Change& c : opt.sets)
        wrapper.GetParam(c.index)->SetValue(c.value);

    // Everything is checked: create OUT (replacing an old file).
    if (outFile.exists() && !outFile.deleteFile())
        Fail(kExitWriteFailed, opt.outPath + ": cannot replace the existing file");
    auto outStream = std::make_unique<juce::FileOutputStream>(outFile);
    if (!outStream->openedOk())
        Fail(kExitWriteFailed, opt.outPath + ": cannot be created");
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(outStream.get(), rate, 2, 32, juce::StringPairArray(), 0));
    if (writer == nullptr)
    {
        outStream.reset();
        outFile.deleteFile();
        Fail(kExitWriteFailed, opt.outPath + ": cannot write a WAV file at this rate");
    }
    outStream.release();  // the writer owns it now

    // Changes at one frame apply in command-line order.
    std::vector<Change> ats = opt.ats;
    std::stable_sort(ats.begin(), ats.end(), [](const Change& a, const Change& b) { return a.frame < b.frame; });

    const unsigned maxBlock = *std::max_element(opt.blocks.begin(), opt.blocks.end());
    juce::AudioBuffer<float> buffer(2, (int) maxBlock);
    size_t cycle = 0;
    size_t next = 0;
    bool ok = true;
    for (int64_t pos = 0; pos < total && ok;)
    {
        const unsigned want = opt.blocks[cycle++ % opt.blocks.size()];
        const unsigned len = (unsigned) std::min<int64_t>(want, total - pos);
        buffer.clear();
        if (pos < inFrames)
        {
            const int n = (int) std::min<int64_t>(len, inFrames - pos);
            reader->read(&buffer, 0, n, pos, true, true);
        }
        // The host block, split where an --at change falls inside it; the block
        // cycle is not shifted by the split.
        unsigned done = 0;
        while (done < len)
        {
            while (next < ats.size() && (int64_t) ats[next].frame == pos + done)
            {
                wrapper.GetParam(ats[next].index)->SetValue(ats[next].value);
                ++next;
            }
            unsigned piece = len - done;
            if (next < ats.size() && (int64_t) ats[next].frame < pos + len)
                piece = (unsigned) ((int64_t) ats[next].frame - (pos + done));
            float* ptrs[2] = { buffer.getWritePointer(0, (int) done), buffer.getWritePointer(1, (int) done) };
            wrapper.ProcessTimed(ptrs, ptrs, piece);
            done += piece;
        }
        ok = writer->writeFromAudioSampleBuffer(buffer, 0, (int) len);
        pos += len;
    }
    ok = ok && writer->flush();
    writer.reset();
    if (!ok)
    {
        outFile.deleteFile();
        Fail(kExitWriteFailed, opt.outPath + ": write failed");
    }
    return 0;
}
