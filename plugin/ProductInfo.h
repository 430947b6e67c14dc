// Where the product's files live, and the product and build described in words.
// None of the folder and file functions touches the disk: each only composes a
// path; whoever uses the file creates or reads it.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// User application data / maker / product: the per-user settings folder that
// holds the preferences, the user presets and the log.
juce::File getAppDataFolder(const juce::String& maker, const juce::String& product);
// Common application data / name.
juce::File getCommonDataFolder(const juce::String& name);
// The per-user settings folder of productName / productName + " Presets.txt".
juce::File getUserPresetFile(const juce::String& productName);
// Common application data / "Zentravo" / "Caldrine 6" / "gui" / fileName.
juce::File getGuiImageFile(const juce::String& fileName);
// The folder getGuiImageFile looks in: the override below when set, else the
// absolute folder the environment variable kGuiFolderVariable names (a build
// tree's images, for a bundle run before it is installed), else the installed one.
juce::File getGuiImageFolder();
constexpr const char* kGuiFolderVariable = "CALDRINE_GUI_FOLDER";
// For tests and tools only, never the plug-in: makes getGuiImageFile look in
// folder (a build-tree folder of generated images) instead of the installed one;
// a default File restores the installed folder. Returns the override it replaces.
// Process-wide and unsynchronised: set it on the message thread before an editor
// or widget loads its images.
juce::File setGuiImageFolderOverride(const juce::File& folder);

// "VST", "VST3", "AU", "AAX", "Standalone"; "unknown" for any other wrapper.
juce::String getWrapperTypeName(juce::AudioProcessor::WrapperType type);
juce::String getWrapperTypeName(const juce::AudioProcessor* processor);

// Plug name, version, wrapper name, and the word size and processor this module
// was built for: "Caldrine 6 v6.15 VST3 64-bit x64". At most 127 characters.
juce::String getProductString(juce::AudioProcessor::WrapperType type);
juce::String getProductString(const juce::AudioProcessor* processor);

// When this module was built: "Dec  8 2022 16:27:48".
juce::String getBuildDateString();
