// The per-user preferences file ("Caldrine 6 Prefs.xml"): one JUCE properties
// file in XML shared by every instance in every host process of the user.
//
// Each processor holds its own ZtPrefsFile with its own inter-process lock. The
// lock is taken on a sibling file ("... Prefs.xml.lock"), not on the preferences
// file itself: a POSIX record lock is dropped whenever the process closes any
// descriptor of the locked file, and JUCE closes and replaces the preferences file
// on every read and save. A POSIX lock also excludes only other processes, so
// every disk access of the file additionally holds a process-wide mutex per file.
#pragma once
#include <juce_data_structures/juce_data_structures.h>

#include <mutex>

// Keys, defaults and the ranges every reader applies.
namespace ZtPrefs
{
constexpr const char* kInterfaceScale = "InterfaceScale";  // percent; 0 or less reads as 100
constexpr const char* kKnobDragMode = "KnobDragMode";      // 0..3, default 2
constexpr const char* kMeterUpdateMsec = "MeterUpdateMsec";  // 20..500 ms, default 50
constexpr const char* kLogLevel = "LogLevel";              // 0..5, default 0
constexpr const char* kLogDecor = "LogDecor";              // bit set, no range
constexpr const char* kLogFlushLevel = "LogFlushLevel";    // 0..5
constexpr const char* kShowValuePopups = "ShowValuePopups";  // default true
constexpr const char* kLockMix = "LockMix";                // default false

constexpr int kSaveDelayMs = 3000;  // a change is written this long after it was made

int ReadInterfaceScale(const juce::PropertySet& set);
int ReadKnobDragMode(const juce::PropertySet& set);
int ReadMeterUpdateMsec(const juce::PropertySet& set);
int ReadLogLevel(const juce::PropertySet& set);
// A bool key: "true"/"false" in any case, or an integer (not 0 is true).
bool ReadBool(const juce::PropertySet& set, const char* key, bool defaultValue);
bool ReadShowValuePopups(const juce::PropertySet& set);
bool ReadLockMix(const juce::PropertySet& set);

// The preferences file of a product: its per-user settings folder / name + " Prefs.xml".
juce::File PrefsFileIn(const juce::File& settingsFolder, const juce::String& productName);
// The sibling file the inter-process lock is taken on.
juce::File PrefsLockFileFor(const juce::File& prefsFile);
}  // namespace ZtPrefs

// Holds the mutex of its file while the base class reads at construction.
struct ZtPrefsFileGuard
{
    explicit ZtPrefsFileGuard(const juce::File& file);
    std::recursive_mutex& mutex;
    std::unique_lock<std::recursive_mutex> constructing;
};

class ZtPrefsFile : private ZtPrefsFileGuard, public juce::PropertiesFile
{
public:
    // Reads the file under both locks. lock must outlive this object (the
    // processor deletes it afterwards).
    ZtPrefsFile(const juce::File& file, juce::InterProcessLock* lock);
    // Writes a pending change at once.
    ~ZtPrefsFile() override;

    // Saves a pending change now (message thread), under the process-wide mutex.
    bool saveIfNeededLocked();

    // The mutex every access to that file in this process holds.
    static std::recursive_mutex& MutexFor(const juce::File& file);
    static Options MakeOptions(juce::InterProcessLock* lock);

private:
    // JUCE's delayed save, on the message thread.
    void timerCallback() override;
};
