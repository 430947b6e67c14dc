// The user preset file ("Caldrine 6 Presets.txt") on disk: shared by every
// instance in every host process of the user, so each access is guarded and each
// write is all-or-nothing.
//
// - Lock: an inter-process lock on the sibling "Caldrine 6 Presets.txt.lock" (a
//   POSIX record lock, which excludes other processes only), held together with a
//   process-wide mutex per file, which excludes the other instances of this process.
// - Write: the whole text goes to the sibling "... Presets.txt.tmp", is flushed to
//   disk and closed, every step checked, and only then renamed over the file; a
//   crash or a full disk leaves the old file as it was.
// - Stamp: modification time, size and file identity of the file as this object
//   last read or wrote it. The file system's time is only as fine as a second, so
//   the identity (a rename gives the file a new one) tells two quick saves apart.
// - Backup: after a read that stopped at a malformed record, the next write first
//   copies the file to "... Presets.txt.bak", so the records not read survive.
//
// Message thread only (no instance state is shared between threads).
#pragma once
#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "PresetRecord.h"

// Writes the bytes of a new file. The file-writing seam: tests put in a writer
// that fails part way.
class PresetFileWriter
{
public:
    virtual ~PresetFileWriter() = default;
    // Creates or truncates file, writes size bytes, flushes them to disk and closes
    // it. False when any step fails; the file may then hold any part of the data.
    virtual bool WriteWhole(const juce::File& file, const char* data, size_t size) = 0;
};

// The writer the plug-in uses: stdio, every write, the commit to disk and the
// close checked.
class DiskPresetFileWriter : public PresetFileWriter
{
public:
    bool WriteWhole(const juce::File& file, const char* data, size_t size) override;
};

struct PresetFileStamp
{
    juce::int64 modifiedMs = 0;
    juce::int64 size = -1;  // -1: no file
    juce::uint64 identity = 0;

    static PresetFileStamp Of(const juce::File& file);
    bool operator==(const PresetFileStamp& other) const;
    bool operator!=(const PresetFileStamp& other) const { return !(*this == other); }
};

class UserPresetFile
{
public:
    explicit UserPresetFile(const juce::File& file);

    const juce::File& GetFile() const { return file; }
    juce::File GetLockFile() const;
    juce::File GetTempFile() const;
    // Where a new version of target is written before it replaces target.
    static juce::File TempFileFor(const juce::File& target);
    juce::File GetBackupFile() const;

    // Holds the file's process-wide mutex and its inter-process lock for its life.
    class ScopedLock
    {
    public:
        explicit ScopedLock(const UserPresetFile& store);
        ~ScopedLock();
        // False when the other process did not let go in time (logged).
        bool IsLocked() const { return locked; }

    private:
        std::unique_lock<std::recursive_mutex> inProcess;
        std::unique_ptr<juce::InterProcessLock> interProcess;
        bool locked = false;
    };

    // Reads every record of the file into list (appended). A missing file adds
    // nothing and is no error. A malformed record is logged at Error with the path
    // and the reader's text; the records before it stay. Updates the stamp. Hold a
    // ScopedLock for the user preset file; any other file (an import) needs none.
    static bool ReadFile(const juce::File& path, PresetList& list, juce::String& error);
    bool Read(PresetList& list);

    // Writes list (records in order) atomically as described above. False, logged
    // at Error, when the file is left as it was. Hold a ScopedLock.
    bool Write(const PresetRecord* const* records, int count);
    // The same to any other file (an export): the same temporary-file and rename
    // steps, without the lock, the stamp and the backup.
    bool WriteTo(const juce::File& path, const PresetRecord* const* records, int count);

    // Whether the file on disk is the one this object last read or wrote.
    bool IsAsLastSeen() const { return PresetFileStamp::Of(file) == lastSeen; }
    bool HadReadError() const { return readErrorPending; }

    // Tests only: the writer for the next writes (null restores the disk writer).
    void SetWriter(std::unique_ptr<PresetFileWriter> w);

private:
    bool WriteAtomically(const juce::File& target, const std::string& bytes);
    bool BackUpAfterReadError();

    juce::File file;
    PresetFileStamp lastSeen;
    bool readErrorPending = false;  // set by a read that stopped early, cleared by the backup
    std::unique_ptr<PresetFileWriter> writer;
};

// A stored preset name as text: names are stored as typed (UTF-8); a name that
// is not valid UTF-8 (hand-edited files) reads one byte per character.
juce::String PresetNameText(const char* name);

// How long a save waits for another process's save to finish, in milliseconds.
constexpr int kPresetFileLockTimeoutMs = 10000;
