// caldrine-host: a small VST3 host for the built bundle.
//
//   caldrine-host info [--plugin PATH]
//   caldrine-host render IN.wav OUT.wav [--plugin PATH] [--block N[,N...]] [--set I=TEXT]...
//                 [--at FRAME:I=TEXT]... [--tail SECONDS] [--state-in FILE] [--state-out FILE]
//   caldrine-host state [--plugin PATH] [--in FILE] [--out FILE]
//   caldrine-host screenshot OUT.png [--plugin PATH] [--set I=TEXT]... [--scale PERCENT]
//
// I counts the plug-in's listed parameters in host order, then the bypass switch.
// TEXT goes unchanged to the plug-in's own text-to-value, as a host's text entry
// does. Bad input: one line on stderr and exit status 2, and no output file.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "HostPlugin.h"
#include "WindowCapture.h"
#if !JUCE_WINDOWS
#include "XDisplaySetup.h"
#endif

#ifndef CALDRINE_BUILD_BUNDLE
#define CALDRINE_BUILD_BUNDLE ""
#endif

namespace
{
constexpr double kMaxRate = 192000.0;  // the highest rate the product runs at
constexpr double kMinRate = 8000.0;    // the lowest any host offers
constexpr double kLoadRate = 48000.0;  // rate and block the instance is created with
constexpr int kLoadBlock = 512;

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

void LoadPlugin(HostPlugin& host, const cli::Options& o)
{
    const std::string plugin = o.Named("--plugin");
    const juce::String path = plugin.empty() ? DefaultBundle() : cli::ResolvePath(plugin).getFullPathName();
    if (path.isEmpty() || !juce::File(path).exists())
        cli::BadInput("no plug-in bundle at \"" + (plugin.empty() ? path.toStdString() : plugin) + "\"");
    std::string error;
    if (!host.Load(path, kLoadRate, kLoadBlock, error))
        cli::BadInput(error);
}

juce::MemoryBlock ReadStateFile(const std::string& path)
{
    const juce::File f = cli::ResolvePath(path);
    juce::MemoryBlock data;
    if (!f.existsAsFile() || !f.loadFileAsData(data))
        cli::BadInput("cannot read state file \"" + path + "\"");
    return data;
}

void LoadStateFrom(HostPlugin& host, const std::string& path)
{
    const juce::MemoryBlock data = ReadStateFile(path);
    std::string error;
    if (!host.LoadState(data, error))
        cli::BadInput(error + " (" + path + ")");
}

void SaveStateTo(HostPlugin& host, const std::string& path)
{
    juce::MemoryBlock data;
    std::string error;
    if (!host.SaveState(data, error))
        cli::Failed(error);
    if (!cli::ResolvePath(path).replaceWithData(data.getData(), data.getSize()))
        cli::Failed("cannot write state file \"" + path + "\"");
}

void CheckWritable(const std::string& path, const char* what)
{
    const juce::File f = cli::ResolvePath(path);
    if (f.isDirectory() || !f.getParentDirectory().isDirectory())
        cli::BadInput(std::string("cannot write ") + what + " \"" + path + "\"");
}

// ---------------------------------------------------------------- commands

int RunInfo(int argc, char** argv)
{
    const cli::Options o = cli::Parse(argc, argv, 2, { "--plugin" }, -1);
    if (!o.positional.empty())
        cli::BadInput("unexpected argument " + o.positional[0]);
    HostPlugin host;
    LoadPlugin(host, o);
    host.PrintInfo(stdout);
    return 0;
}

int RunState(int argc, char** argv)
{
    const cli::Options o = cli::Parse(argc, argv, 2, { "--plugin", "--in", "--out" }, -1);
    if (!o.positional.empty())
        cli::BadInput("unexpected argument " + o.positional[0]);
    const std::string in = o.Named("--in");
    const std::string out = o.Named("--out");
    if (in.empty() && out.empty())
        cli::BadInput("state needs --in FILE, --out FILE or both");
    if (!in.empty())
        ReadStateFile(in);
    if (!out.empty())
        CheckWritable(out, "state file");
    HostPlugin host;
    LoadPlugin(host, o);
    if (!in.empty())
    {
        LoadStateFrom(host, in);
        host.PrintInfo(stdout);
    }
    if (!out.empty())
        SaveStateTo(host, out);
    return 0;
}

void ApplySetting(HostPlugin& host, const cli::Change& c)
{
    juce::AudioProcessorParameter* p = host.ParameterForIndex(c.index);
    // Text entry, as a host offers it: the plug-in turns the text into a value.
    p->setValue(p->getValueForText(juce::String::fromUTF8(c.value.c_str())));
}

int RunRender(int argc, char** argv)
{
    const cli::Options o = cli::Parse(
        argc, argv, 2, { "--plugin", "--block", "--set", "--at", "--tail", "--state-in", "--state-out" }, -1);
    if (o.positional.size() != 2)
        cli::BadInput(o.positional.size() < 2 ? std::string("render needs IN.wav and OUT.wav")
                                              : "unexpected argument " + o.positional[2]);
    const std::string& inPath = o.positional[0];
    const std::string& outPath = o.positional[1];
    const std::string stateIn = o.Named("--state-in");
    const std::string stateOut = o.Named("--state-out");

    // Everything is checked before OUT is created.
    cli::Input in = cli::OpenInput(inPath);
    if (!(in.rate >= kMinRate && in.rate <= kMaxRate))
        cli::BadInput(inPath + ": sample rate " + std::to_string((long) in.rate) + " Hz is outside 8000..192000 Hz");
    cli::CheckOutput(inPath, outPath);
    const int64_t total = cli::OutputFrames(in.frames, o.tailSeconds, in.rate);
    const std::vector<cli::Change> changes = cli::InApplyOrder(o.changes);
    for (const cli::Change& c : changes)
        if (c.timed && (int64_t) c.frame >= total)
            cli::BadInput("--at " + c.text + ": frame is at or past the end of the output (" + std::to_string(total) +
                          " frames)");
    if (!stateIn.empty())
        ReadStateFile(stateIn);
    if (!stateOut.empty())
        CheckWritable(stateOut, "state file");

    HostPlugin host;
    LoadPlugin(host, o);
    for (const cli::Change& c : changes)
        if (host.ParameterForIndex(c.index) == nullptr)
            cli::BadInput((c.timed ? "--at " : "--set ") + c.text + ": parameter index must be 0.." +
                          std::to_string(host.NumIndices() - 1));
    if (!host.SetLayout(in.channels, 2))
        cli::BadInput("the plug-in refuses " + std::string(in.channels == 1 ? "mono" : "stereo") +
                      " input with stereo output");

    juce::AudioPluginInstance& plugin = host.Instance();
    if (!stateIn.empty())
        LoadStateFrom(host, stateIn);

    const int maxBlock = (int) *std::max_element(o.blocks.begin(), o.blocks.end());
    plugin.setNonRealtime(true);
    plugin.setRateAndBufferSizeDetails(in.rate, maxBlock);
    plugin.prepareToPlay(in.rate, maxBlock);

    cli::FloatWavWriter writer(cli::ResolvePath(outPath), in.rate, 2);
    if (!writer.OpenedOk())
        cli::Failed(outPath + ": cannot be created");
    juce::AudioBuffer<float> block(2, maxBlock);
    juce::AudioBuffer<float> none(2, 0);
    juce::MidiBuffer midi;
    bool ok = true;
    uint64_t lastFrame = 0;
    int appliedAtFrame = 0;
    bool lastWasBypass = false;
    cli::RunBlocks(
        total, o.blocks, changes,
        [&](const cli::Change& c) {
            // JUCE's hosting sends a block's changes in parameter order, and the
            // bypass switch and "Enable" drive one value: when both change at one
            // frame, a block of no frames hands the first over before the next,
            // so the one given last on the command line wins.
            const bool bypass = host.IsBypass(host.ParameterForIndex(c.index));
            if (c.frame == lastFrame && appliedAtFrame > 0 && (bypass || lastWasBypass))
                plugin.processBlock(none, midi);
            if (c.frame != lastFrame)
                appliedAtFrame = 0;
            ApplySetting(host, c);
            lastFrame = c.frame;
            lastWasBypass = bypass;
            ++appliedAtFrame;
        },
        [&](int64_t pos, unsigned n) {
            block.setSize(2, (int) n, false, false, true);
            block.clear();
            if (pos < in.frames)
                in.reader->read(&block, 0, (int) std::min<int64_t>(n, in.frames - pos), pos, true, in.channels > 1);
            if (in.channels == 1)
                block.clear(1, 0, (int) n);
            plugin.processBlock(block, midi);
            const float* ptrs[2] = { block.getReadPointer(0), block.getReadPointer(1) };
            ok = ok && writer.Write(ptrs, (int) n);
        });
    plugin.releaseResources();
    if (!ok || !writer.Finish())
        cli::Failed(outPath + ": write failed");

    if (!stateOut.empty())
        SaveStateTo(host, stateOut);
    return 0;
}

// How long the editor gets to open, draw and settle before its pixels are read:
// its first meter and name ticks run within it, and the window system maps the
// plug-in's child window.
constexpr int kSettleMs = 1500;
constexpr uint64_t kMinScale = 50;  // per cent
constexpr uint64_t kMaxScale = 400;

// The host side of a plug-in view: a plain top-level window holding the editor
// JUCE's VST3 hosting makes for the view (which embeds the plug-in's own
// native window).
class ViewWindow : public juce::Component
{
public:
    explicit ViewWindow(juce::AudioProcessorEditor& editor)
    {
        setOpaque(true);
        addAndMakeVisible(editor);
        childBoundsChanged(&editor);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void childBoundsChanged(juce::Component* child) override
    {
        if (child != nullptr)
            setSize(child->getWidth(), child->getHeight());
    }
};

int RunScreenshot(int argc, char** argv)
{
    const cli::Options o = cli::Parse(argc, argv, 2, { "--plugin", "--set", "--scale" }, -1);
    if (o.positional.size() != 1)
        cli::BadInput(o.positional.empty() ? std::string("screenshot needs OUT.png")
                                           : "unexpected argument " + o.positional[1]);
    const std::string& outPath = o.positional[0];
    CheckWritable(outPath, "image");
    uint64_t scale = 100;
    if (o.Has("--scale") && (!cli::ParseCount(o.Named("--scale"), scale) || scale < kMinScale || scale > kMaxScale))
        cli::BadInput("--scale " + o.Named("--scale") + ": a whole per cent from " + std::to_string(kMinScale) +
                      " to " + std::to_string(kMaxScale));
    for (const cli::Change& c : o.changes)
        if (c.timed)
            cli::BadInput("screenshot takes --set only");
#if !JUCE_WINDOWS
    if (!PrepareDisplayForJuce())
        cli::BadInput("screenshot needs an X display");
#endif

    HostPlugin host;
    LoadPlugin(host, o);
    for (const cli::Change& c : o.changes)
        if (host.ParameterForIndex(c.index) == nullptr)
            cli::BadInput("--set " + c.text + ": parameter index must be 0.." + std::to_string(host.NumIndices() - 1));

    juce::AudioPluginInstance& plugin = host.Instance();
    plugin.prepareToPlay(kLoadRate, kLoadBlock);
    for (const cli::Change& c : o.changes)
        ApplySetting(host, c);

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor == nullptr)
        cli::Failed("the plug-in opened no editor");
    if (scale != 100)
        editor->setScaleFactor(static_cast<float>(scale) / 100.0f);
    juce::Image image;
    std::string error;
    std::string offScreen;
    {
        ViewWindow window(*editor);
        window.setTopLeftPosition(0, 0);
        window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kSettleMs);
        if (juce::ComponentPeer* peer = window.getPeer())
        {
            offScreen = WindowOffScreen(*peer);
            if (offScreen.empty())
                image = CaptureWindow(*peer, error);
        }
        else
        {
            error = "the window has no peer";
        }
        // The view closes while its parent window still exists (the plug-in
        // destroys its own child window then), and before the instance.
        window.removeChildComponent(editor.get());
        editor.reset();
        window.removeFromDesktop();
    }
    plugin.releaseResources();
    if (!offScreen.empty())
        cli::BadInput("screenshot: " + offScreen);
    if (!image.isValid())
        cli::Failed(error);

    const juce::File out = cli::ResolvePath(outPath);
    juce::TemporaryFile temp(out);
    {
        juce::FileOutputStream stream(temp.getFile());
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream(image, stream))
            cli::Failed(outPath + ": cannot be written");
    }
    if (!temp.overwriteTargetFileWithTemporary())
        cli::Failed(outPath + ": cannot be written");
    std::printf("%s %dx%d\n", outPath.c_str(), image.getWidth(), image.getHeight());
    return 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: caldrine-host info [--plugin PATH]\n"
                 "       caldrine-host render IN.wav OUT.wav [--plugin PATH] [--block N[,N...]] [--set I=TEXT]...\n"
                 "                     [--at FRAME:I=TEXT]... [--tail SECONDS] [--state-in FILE] [--state-out FILE]\n"
                 "       caldrine-host state [--plugin PATH] [--in FILE] [--out FILE]\n"
                 "       caldrine-host screenshot OUT.png [--plugin PATH] [--set I=TEXT]... [--scale PERCENT]\n");
    return cli::kExitBadInput;
}
}  // namespace

int main(int argc, char** argv)
{
    cli::SetToolName("caldrine-host");
    if (argc < 2)
        return Usage();
    // The message thread is this one: VST3 state and set-up calls belong on it.
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string command = argv[1];
    if (command == "info")
        return RunInfo(argc, argv);
    if (command == "render")
        return RunRender(argc, argv);
    if (command == "state")
        return RunState(argc, argv);
    if (command == "screenshot")
        return RunScreenshot(argc, argv);
    if (command == "--help" || command == "-h")
    {
        Usage();
        return 0;
    }
    cli::BadInput("unknown command \"" + command + "\"");
}
