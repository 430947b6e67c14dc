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
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FactoryPresets.h"
#include "ZtCDC.h"

namespace
{
const char* const kUsage =
    "usage: caldrine-render IN.wav OUT.wav [--block N[,N...]] [--set I=V]... [--at FRAME:I=V]... [--tail SECONDS]";

// The values every record gets before the first block: factory preset 0
// ("Default"), as the processor gives them after creating the effect.
const float* RenderStartValues() { return Cd6FactoryPresets[0].values; }

// V of a change as the record's value: a finite number, whole for a stepped record.
float RecordValue(const cli::Change& c, ZtCDC& table)
{
    const std::string option = c.timed ? "--at " : "--set ";
    double value = 0.0;
    if (!cli::ParseNumber(c.value, value))
        cli::BadInput(option + c.text + ": value is not a finite decimal number");
    const FxUIParam* p = table.GetParam(c.index);
    if ((p->flags & kFxWholeSteps) && value != std::trunc(value))
        cli::BadInput(option + c.text + ": \"" + p->name + "\" takes whole values only");
    return (float) value;
}
}  // namespace

int main(int argc, char** argv)
{
    cli::SetToolName("caldrine-render");
    // The record table only: the effect is created once the input's rate is known.
    ZtCDC wrapper;
    {
        // Bind the records to a throw-away effect so their flags and ranges are
        // known while the arguments are checked.
        ZtfxContext* probe = wrapper.NewContext();
        if (!wrapper.CreateEffect(probe))
        {
            delete probe;
            cli::Failed("cannot create the effect");
        }
    }
    if (argc < 2)
        cli::BadInput(kUsage);
    const cli::Options opt = cli::Parse(argc, argv, 1, { "--block", "--set", "--at", "--tail" }, kCdNumParams);
    if (opt.positional.size() != 2)
        cli::BadInput(opt.positional.size() < 2 ? std::string("expected IN.wav and OUT.wav")
                                                : "unexpected argument " + opt.positional[2]);
    const std::vector<cli::Change> changes = cli::InApplyOrder(opt.changes);
    std::vector<float> values;
    for (const cli::Change& c : changes)
        values.push_back(RecordValue(c, wrapper));
    wrapper.DeleteEffect();

    const std::string& inPath = opt.positional[0];
    const std::string& outPath = opt.positional[1];
    cli::Input in = cli::OpenInput(inPath);
    cli::CheckOutput(inPath, outPath);

    ZtfxContext* ctx = wrapper.NewContext();
    ctx->sampRate = (float) in.rate;
    ctx->numIn = in.channels;
    ctx->numOut = 2;
    if ((double) ctx->sampRate != in.rate || !wrapper.ContextSupported(ctx))
    {
        delete ctx;
        cli::BadInput(inPath + ": sample rate " + juce::String(in.rate).toStdString() +
                      " Hz is not supported (8000 to 192000 Hz)");
    }
    const int64_t total = cli::OutputFrames(in.frames, opt.tailSeconds, in.rate);
    for (const cli::Change& c : changes)
        if (c.timed && (int64_t) c.frame >= total)
        {
            delete ctx;
            cli::BadInput("--at " + c.text + ": frame is at or past the end of the output (" + std::to_string(total) +
                          " frames)");
        }

    if (!wrapper.CreateEffect(ctx))
    {
        delete ctx;
        cli::Failed("cannot create the effect");
    }
    const float* start = RenderStartValues();
    for (int i = 0; i < kCdNumParams; ++i)
        wrapper.GetParam(i)->SetValue(start[i]);

    // Everything is checked: write OUT (through a temporary file).
    cli::FloatWavWriter writer(cli::ResolvePath(outPath), in.rate, 2);
    if (!writer.OpenedOk())
        cli::Failed(outPath + ": cannot be created");

    const unsigned maxBlock = *std::max_element(opt.blocks.begin(), opt.blocks.end());
    juce::AudioBuffer<float> buffer(2, (int) maxBlock);
    bool ok = true;
    cli::RunBlocks(
        total, opt.blocks, changes,
        [&](const cli::Change& c) {
            wrapper.GetParam(c.index)->SetValue(values[(size_t) (&c - changes.data())]);
        },
        [&](int64_t pos, unsigned n) {
            buffer.clear();
            if (pos < in.frames)
                in.reader->read(&buffer, 0, (int) std::min<int64_t>(n, in.frames - pos), pos, true, true);
            float* ptrs[2] = { buffer.getWritePointer(0), buffer.getWritePointer(1) };
            wrapper.ProcessTimed(ptrs, ptrs, n);
            ok = ok && writer.Write(ptrs, (int) n);
        });
    if (!ok || !writer.Finish())
        cli::Failed(outPath + ": write failed");
    return 0;
}
