/*
 * Works out where the plug-in's files live and builds the texts that identify the running build.
 * Folder functions only compose paths, each adding a level to one of two JUCE roots, per user or
 * common to the machine, and create nothing on disk. The GUI image folder can also be redirected
 * by an override held for the whole process, which the image lookups consult on each call. The
 * product text joins the descriptor's name and version with the plug-in format and what the
 * compiler targeted.
 */
#include "ProductInfo.h"

#include "PlatCLocale.h"
#include "PresetRecord.h"

namespace
{
constexpr char kMaker[] = "Zentravo";
constexpr int kProductStringSize = 128;

// The processor family this translation unit is compiled for.
const char* BuildProcessorName()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__arm__) || defined(_M_ARM)
    return "arm";
#else
    return "unknown";
#endif
}

// Pointer size describes the compiled binary, not the machine: a 32-bit build on a 64-bit system
// still reads "32-bit".
const char* BuildWordSize() { return sizeof(void*) == 8 ? "64-bit" : "32-bit"; }

juce::File ProductCommonFolder() { return getCommonDataFolder(kMaker).getChildFile(Cd6PlugDescriptor.name); }

juce::File& GuiImageFolderOverride()
{
    // Built on first use and shared by every plug-in instance in the process; no lock guards it.
    static juce::File folder;
    return folder;
}
}  // namespace

juce::File getAppDataFolder(const juce::String& maker, const juce::String& product)
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile(maker)
        .getChildFile(product);
}

juce::File getCommonDataFolder(const juce::String& name)
{
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory).getChildFile(name);
}

juce::File getUserPresetFile(const juce::String& productName)
{
    return getAppDataFolder(kMaker, productName).getChildFile(productName + " Presets" + ".txt");
}

juce::File getGuiImageFolder()
{
    const juce::File& chosen = GuiImageFolderOverride();
    // A default-constructed File stands for no override, so setting one restores the normal
    // search.
    if (chosen != juce::File())
        return chosen;
    // A build tree's images for a bundle that is not installed (the screenshot
    // tests open the editor through a real host, outside this module's reach).
    const juce::String fromEnvironment = juce::SystemStats::getEnvironmentVariable(kGuiFolderVariable, {});
    // A relative path is ignored, because juce::File expects an absolute one.
    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath(fromEnvironment))
        return juce::File(fromEnvironment);
    return ProductCommonFolder().getChildFile("gui");
}

juce::File setGuiImageFolderOverride(const juce::File& folder)
{
    // Copied before the assignment, so the caller can hand it back later to restore the earlier
    // state.
    juce::File previous = GuiImageFolderOverride();
    GuiImageFolderOverride() = folder;
    return previous;
}

juce::File getGuiImageFile(const juce::String& fileName) { return getGuiImageFolder().getChildFile(fileName); }

juce::String getWrapperTypeName(juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
    case juce::AudioProcessor::wrapperType_VST: return "VST";
    case juce::AudioProcessor::wrapperType_VST3: return "VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
    case juce::AudioProcessor::wrapperType_AAX: return "AAX";
    case juce::AudioProcessor::wrapperType_Standalone: return "Standalone";
    default: return "unknown";
    }
}

juce::String getWrapperTypeName(const juce::AudioProcessor* processor)
{
    return getWrapperTypeName(processor != nullptr ? processor->wrapperType
                                                   : juce::AudioProcessor::wrapperType_Undefined);
}

juce::String getProductString(juce::AudioProcessor::WrapperType type)
{
    // Version in hundredths; the quotient is a float, printed as a double.
    const float version = static_cast<float>(Cd6PlugDescriptor.product->version) / 100.0f;
    char text[kProductStringSize];
    // Version 615 prints as "v6.15". The temporary String behind toRawUTF8 lives until this full
    // statement ends, so its pointer stays valid during the call.
    PlatFormatC(text, sizeof text, "%s v%.02f %s %s %s", Cd6PlugDescriptor.name, static_cast<double>(version),
                getWrapperTypeName(type).toRawUTF8(), BuildWordSize(), BuildProcessorName());
    return juce::String::fromUTF8(text);
}

juce::String getProductString(const juce::AudioProcessor* processor)
{
    return getProductString(processor != nullptr ? processor->wrapperType
                                                 : juce::AudioProcessor::wrapperType_Undefined);
}

// The moment this source file was compiled; rebuilding only other files leaves it unchanged.
juce::String getBuildDateString() { return juce::String(__DATE__) + " " + __TIME__; }
