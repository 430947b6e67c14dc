// The preferences file, its sibling lock file and the readers of its keys.
#include "ZtPrefsFile.h"

#include <map>
#include <memory>

namespace ZtPrefs
{
int ReadInterfaceScale(const juce::PropertySet& set)
{
    const int percent = set.getIntValue(kInterfaceScale, 0);
    return percent <= 0 ? 100 : percent;
}

int ReadKnobDragMode(const juce::PropertySet& set) { return juce::jlimit(0, 3, set.getIntValue(kKnobDragMode, 2)); }

int ReadMeterUpdateMsec(const juce::PropertySet& set)
{
    return juce::jlimit(20, 500, set.getIntValue(kMeterUpdateMsec, 50));
}

int ReadLogLevel(const juce::PropertySet& set) { return juce::jlimit(0, 5, set.getIntValue(kLogLevel, 0)); }

bool ReadBool(const juce::PropertySet& set, const char* key, bool defaultValue)
{
    if (!set.containsKey(key))
        return defaultValue;
    // A person editing the file writes "true" or "false"; the system writes 1 or 0.
    // Any other text reads as JUCE reads an integer (0 for text that is none).
    const juce::String text = set.getValue(key).trim();
    if (text.equalsIgnoreCase("true"))
        return true;
    if (text.equalsIgnoreCase("false"))
        return false;
    return text.getIntValue() != 0;
}

bool ReadShowValuePopups(const juce::PropertySet& set) { return ReadBool(set, kShowValuePopups, true); }

bool ReadLockMix(const juce::PropertySet& set) { return ReadBool(set, kLockMix, false); }

juce::File PrefsFileIn(const juce::File& settingsFolder, const juce::String& productName)
{
    return settingsFolder.getChildFile(productName + " Prefs.xml");
}

juce::File PrefsLockFileFor(const juce::File& prefsFile)
{
    return prefsFile.getSiblingFile(prefsFile.getFileName() + ".lock");
}
}  // namespace ZtPrefs

std::recursive_mutex& ZtPrefsFile::MutexFor(const juce::File& file)
{
    // One mutex per preferences file for the life of the process; the map only grows.
    static std::mutex mapMutex;
    static std::map<juce::String, std::unique_ptr<std::recursive_mutex>> mutexes;
    const std::lock_guard<std::mutex> hold(mapMutex);
    auto& slot = mutexes[file.getFullPathName()];
    if (slot == nullptr)
        slot = std::make_unique<std::recursive_mutex>();
    return *slot;
}

juce::PropertiesFile::Options ZtPrefsFile::MakeOptions(juce::InterProcessLock* lock)
{
    Options options;
    options.millisecondsBeforeSaving = ZtPrefs::kSaveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = lock;
    // JUCE's defaults for the rest: per user, key case kept, saving on.
    return options;
}

ZtPrefsFileGuard::ZtPrefsFileGuard(const juce::File& file)
    : mutex(ZtPrefsFile::MutexFor(file)), constructing(mutex)
{
}

ZtPrefsFile::ZtPrefsFile(const juce::File& file, juce::InterProcessLock* lock)
    : ZtPrefsFileGuard(file), juce::PropertiesFile(file, MakeOptions(lock))
{
    // The base class has read the file while the guard held the mutex.
    constructing.unlock();
}

ZtPrefsFile::~ZtPrefsFile()
{
    const std::lock_guard<std::recursive_mutex> hold(mutex);
    saveIfNeeded();
    // A save that failed now would fail again in the base destructor, outside the
    // mutex: give it up here.
    setNeedsToBeSaved(false);
}

bool ZtPrefsFile::saveIfNeededLocked()
{
    const std::lock_guard<std::recursive_mutex> hold(mutex);
    return saveIfNeeded();
}

void ZtPrefsFile::timerCallback()
{
    // What JUCE's own delayed save does, under this file's process-wide mutex.
    const std::lock_guard<std::recursive_mutex> hold(mutex);
    saveIfNeeded();
}
