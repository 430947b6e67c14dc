// Loading, describing and storing a VST3 plug-in through JUCE's hosting classes.
#include "HostPlugin.h"

#include <cstdio>
#include <functional>

// The VST3 SDK's implementation is compiled with JUCE's hosting classes; here
// only its declarations are needed (memory streams and the preset container).
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

namespace
{
// Pairs the text printed for a channel set with the set itself, so a layout can be tested with one
// and reported with the other.
struct ChoiceOfSet
{
    const char* name;
    juce::AudioChannelSet set;
};

// Serves as both axes of the grid in AcceptedLayouts: three sets give nine input>output pairs, and
// this order is the order they are printed in.
const ChoiceOfSet kLayoutSets[] = {
    { "mono", juce::AudioChannelSet::mono() },
    { "stereo", juce::AudioChannelSet::stereo() },
    { "5.1", juce::AudioChannelSet::create5point1() },
};

// Reaches the VST3 component behind a hosted instance. JUCE hands the client
// object out only for the duration of the visit, so the work runs inside it.
struct ComponentAccess : juce::ExtensionsVisitor
{
    explicit ComponentAccess(std::function<void(const VST3Client&)> fn) : work(std::move(fn)) {}
    // JUCE calls this from getExtensions, before that call returns, and only for an instance that
    // is a VST3. For any other format the work never runs, so callers set their failure result
    // before the visit.
    void visitVST3Client(const VST3Client& client) override
    {
        visited = true;
        work(client);
    }
    std::function<void(const VST3Client&)> work;
    bool visited = false;
};

// Describes exactly one input bus and one output bus.
juce::AudioPluginInstance::BusesLayout MakeLayout(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioPluginInstance::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}
}  // namespace

// Has to succeed before the other methods are used, since they dereference the instance without a
// check. If no type is found, an earlier instance and description stay as they were; if creation
// fails, the description is already the new one and the instance is null.
bool HostPlugin::Load(const juce::String& bundlePath, double sampleRate, int blockSize, std::string& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    juce::String modulePath = bundlePath;
#if JUCE_WINDOWS
    // JUCE's hosting opens the module file on Windows, not the bundle folder:
    // accept the bundle as hosts there do and look inside it.
    const juce::File bundle(bundlePath);
    // For example, Foo.vst3 given as a folder becomes Foo.vst3/Contents/x86-win/Foo.vst3. If that
    // inner file is absent, or the path already names a file, the path is passed on unchanged.
    if (bundle.isDirectory())
    {
        const juce::File module = bundle.getChildFile("Contents").getChildFile("x86-win").getChildFile(bundle.getFileName());
        if (module.existsAsFile())
            modulePath = module.getFullPathName();
    }
#endif
    format.findAllTypesForFile(types, modulePath);
    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundlePath.toStdString();
        return false;
    }
    // Copied by value because the array deletes its entries when this function returns.
    description = *types[0];
    juce::String message;
    instance = format.createInstanceFromDescription(description, sampleRate, blockSize, message);
    if (instance == nullptr)
    {
        error = "cannot create the plug-in in " + bundlePath.toStdString() + ": " + message.toStdString();
        return false;
    }
    return true;
}

const juce::Array<juce::AudioProcessorParameter*>& HostPlugin::Parameters() const { return instance->getParameters(); }

bool HostPlugin::IsBypass(const juce::AudioProcessorParameter* p) const
{
    // Without the null test, a null argument would count as the bypass on a plug-in that has none,
    // as both sides would be null.
    return p != nullptr && p == instance->getBypassParameter();
}

// With host order A, bypass, B, index 0 gives A, 1 gives B, 2 gives the bypass and 3 gives null. A
// negative index matches nothing and also gives null.
juce::AudioProcessorParameter* HostPlugin::ParameterForIndex(int index) const
{
    int listed = 0;
    for (auto* p : Parameters())
    {
        if (IsBypass(p))
            continue;
        if (listed == index)
            return p;
        ++listed;
    }
    // The loop has ended, so the counter now equals the number of parameters other than the
    // bypass, which is the bypass's own index.
    if (index == listed)
        return instance->getBypassParameter();
    return nullptr;
}

// Follows the numbering of ParameterForIndex, whose valid indices run from 0 to this count minus
// 1.
int HostPlugin::NumIndices() const
{
    int n = 0;
    for (auto* p : Parameters())
        if (!IsBypass(p))
            ++n;
    return n + (instance->getBypassParameter() != nullptr ? 1 : 0);
}

// Only asks the plug-in about each pair; the current layout is not changed. An entry reads like
// "mono>stereo".
juce::StringArray HostPlugin::AcceptedLayouts()
{
    juce::StringArray accepted;
    for (const auto& in : kLayoutSets)
        for (const auto& out : kLayoutSets)
            if (instance->checkBusesLayoutSupported(MakeLayout(in.set, out.set)))
                accepted.add(juce::String(in.name) + ">" + out.name);
    return accepted;
}

// Turns channel counts into JUCE's standard sets, so 2 and 6 ask for stereo in and 5.1 out. The
// result is false when the layout is not taken.
bool HostPlugin::SetLayout(int inputChannels, int outputChannels)
{
    auto setFor = [](int channels) {
        return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::canonicalChannelSet(channels);
    };
    return instance->setBusesLayout(MakeLayout(setFor(inputChannels), setFor(outputChannels)));
}

// The pointer remains usable after the visit, but only as long as the loaded instance lives.
Steinberg::Vst::IComponent* HostPlugin::Component()
{
    Steinberg::Vst::IComponent* component = nullptr;
    ComponentAccess access([&](const juce::ExtensionsVisitor::VST3Client& client) { component = client.getIComponentPtr(); });
    instance->getExtensions(access);
    return component;
}

bool HostPlugin::SaveState(juce::MemoryBlock& out, std::string& error)
{
    bool ok = false;
    // Set up front to cover both a visit that never happens and a null component. The text is
    // still there after a success, so callers must go by the return value.
    error = "the plug-in has no VST3 component";
    ComponentAccess access([&](const juce::ExtensionsVisitor::VST3Client& client) {
        Steinberg::Vst::IComponent* component = client.getIComponentPtr();
        if (component == nullptr)
            return;
        Steinberg::MemoryStream stream;
        if (component->getState(&stream) != Steinberg::kResultOk)
        {
            error = "the plug-in's component refused to save its state";
            return;
        }
        // The stream's memory goes away with this lambda, so the bytes are copied out. Every
        // failure returns earlier and leaves the caller's block untouched.
        out.replaceAll(stream.getData(), (size_t) stream.getSize());
        ok = true;
    });
    instance->getExtensions(access);
    return ok;
}

bool HostPlugin::LoadState(const juce::MemoryBlock& state, std::string& error)
{
    // A host hands a stored stream to the component and then the same stream to
    // the controller. JUCE reaches both only through the VST3 preset container,
    // so the stream travels inside one: the container's component chunk holds
    // it byte for byte, and the class id is the one the plug-in's own preset carries.
    bool ok = false;
    error = "the plug-in has no VST3 component";
    ComponentAccess access([&](const juce::ExtensionsVisitor::VST3Client& client) {
        if (client.getIComponentPtr() == nullptr)
            return;
        // The plug-in's current preset is fetched only for its class id; the state inside it is
        // not used.
        juce::MemoryBlock own = client.getPreset();
        Steinberg::MemoryStream ownStream(own.getData(), (Steinberg::TSize) own.getSize());
        Steinberg::Vst::PresetFile ownPreset(&ownStream);
        if (!ownPreset.readChunkList())
        {
            error = "cannot read the plug-in's class id";
            return;
        }
        // The SDK stream takes a writable pointer and works directly on that memory, so it gets a
        // private copy that outlives it, and the caller's state stays const.
        juce::MemoryBlock copy(state);
        Steinberg::MemoryStream componentStream(copy.getData(), (Steinberg::TSize) copy.getSize());
        Steinberg::MemoryStream container;
        if (!Steinberg::Vst::PresetFile::savePreset(&container, ownPreset.getClassID(), &componentStream))
        {
            error = "cannot wrap the state for the plug-in";
            return;
        }
        const juce::MemoryBlock wrapped(container.getData(), (size_t) container.getSize());
        if (!client.setPreset(wrapped))
        {
            error = "the plug-in refused the state";
            return;
        }
        ok = true;
    });
    instance->getExtensions(access);
    return ok;
}

// Writes "# " header lines, then a tab-separated table. The index column counts as
// ParameterForIndex does, except that the bypass row shows -1 and does not advance the count: A,
// bypass, B print 0, -1, 1.
void HostPlugin::PrintInfo(std::FILE* out)
{
    std::fprintf(out, "# name: %s\n", description.name.toRawUTF8());
    std::fprintf(out, "# vendor: %s\n", description.manufacturerName.toRawUTF8());
    std::fprintf(out, "# category: %s\n", description.category.toRawUTF8());
    std::fprintf(out, "# version: %s\n", description.version.toRawUTF8());
    std::fprintf(out, "# latency: %d\n", instance->getLatencySamples());
    std::fprintf(out, "# tail: %g\n", instance->getTailLengthSeconds());
    std::fprintf(out, "# layouts: %s\n", AcceptedLayouts().joinIntoString(" ").toRawUTF8());
    std::fprintf(out, "index\tid\tname\tlabel\tdefault\tsteps\tautomatable\tbypass\ttext\n");
    int listed = 0;
    for (auto* p : Parameters())
    {
        const bool bypass = IsBypass(p);
        // A two-way switch reports 2 here and prints 1; a list of five choices prints 4.
        const int numSteps = p->getNumSteps();
        // The VST3 step count: 0 for a continuous parameter, choices - 1 otherwise.
        const int steps = numSteps == juce::AudioProcessor::getDefaultNumParameterSteps() ? 0 : numSteps - 1;
        juce::String id;
        // The id column stays empty for a parameter that does not offer a hosted id.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            id = hosted->getParameterID();
        // Nine significant digits are enough to recover a float exactly. The default is JUCE's
        // normalised 0 to 1 value, while the last column is the text of the current value, not of
        // the default.
        std::fprintf(out, "%d\t%s\t%s\t%s\t%.9g\t%d\t%d\t%d\t%s\n", bypass ? -1 : listed, id.toRawUTF8(),
                     p->getName(1024).toRawUTF8(), p->getLabel().toRawUTF8(), (double) p->getDefaultValue(), steps,
                     p->isAutomatable() ? 1 : 0, bypass ? 1 : 0, p->getText(p->getValue(), 1024).toRawUTF8());
        if (!bypass)
            ++listed;
    }
}
