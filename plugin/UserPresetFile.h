// The user preset file ("Caldrine 6 Presets.txt") on disk: shared by every
// instance in every host process of the user, so each access is guarded and each
// write is all-or-nothing.
//
// - Lock: an inter-process lock on the sibling "Caldrine 6 Presets.txt.lock"
//   (PlatFileLock, which excludes other processes only), held together with a
//   process-wide mutex per file, which excludes the other instances of this
//   process. A lock that cannot really be taken (another process keeps it, or the
//   lock file cannot be opened) fails the save: nothing is written unguarded.
// - Write: the whole text goes to the sibling "... Presets.txt.tmp", is flushed to
//   disk and closed, every step checked, and only then renamed over the file; a
//   crash or a full disk leaves the old file as it was. The new file has the old
//   one's permission bits; a file its owner may not write (made read-only) is not
//   replaced. When the file is a symbolic link, the file the link leads to is the
//   one written (its temporary file beside it), so the link stays; the lock and
//   the backup stay beside the link.
// - Stamp: modification time, size and file identity of the file as this object
//   last read or wrote it. The file system's time is only as fine as a second, so
//   the identity (a rename gives the file a new one) tells two quick saves apart.
// - Backup: each write first reads the file as it is under the lock; one that
//   stops at a malformed record, or holds a record the banks do not take as it
//   is (another product's, a wrong number of values), is copied to
//   "... Presets.txt.bak" before it is replaced, so what the save drops survives.
//   A file that reads whole is never copied, so no later save (of this or another
//   instance or process, all of which may have read the damaged file) replaces
//   the backup with a clean copy.
// - Export: to another file through a temporary name of its own beside it.
//
// Message thread only (no instance state is shared between threads).
#pragma once
#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "PlatFileLock.h"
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
    // The file a save replaces: the file, or where its symbolic links lead.
    juce::File GetWriteTarget() const;
    juce::File GetLockFile() const;
    // Beside the write target.
    juce::File GetTempFile() const;
    // Where a new version of target is written before it replaces target.
    static juce::File TempFileFor(const juce::File& target);
    juce::File GetBackupFile() const;

    // Holds the file's process-wide mutex and its inter-process lock for its life.
    // One at a time per file in a process: the mutex is re-entrant, the record
    // lock is not (a nested one's release would drop the outer one's).
    class ScopedLock
    {
    public:
        explicit ScopedLock(const UserPresetFile& store);
        // False when the lock is not held (logged at Error): another process did
        // not let go in time, or the lock file cannot be opened or locked.
        bool IsLocked() const { return interProcess.IsLocked(); }

    private:
        std::unique_lock<std::recursive_mutex> inProcess;
        PlatFileLock interProcess;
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
    // The same to any other file (an export), without the lock, the stamp and the
    // backup, through a temporary file of a name no one has (made beside path for
    // the one rename onto it): a file of the user's is replaced only by that
    // rename, never deleted. Refused (false, logged at Error) for this file and
    // its lock file: this instance's lists may be older than the file, which other
    // processes save into, and a replaced lock file no longer excludes anyone.
    bool WriteTo(const juce::File& path, const PresetRecord* const* records, int count);
    // Why path is this file, its lock file or its backup (a name or the same
    // file), as a text for the log; null when it is none of them.
    const char* OwnFileKind(const juce::File& path) const;

    // Whether the banks take a record of the file as it is; a file holding one
    // they do not take is backed up before it is replaced. Unset: every record.
    void SetRecordCheck(std::function<bool(const PresetRecord&)> takes);

    // Whether the file on disk is the one this object last read or wrote.
    bool IsAsLastSeen() const { return PresetFileStamp::Of(file) == lastSeen; }

    // Tests only: the writer for the next writes (null restores the disk writer).
    void SetWriter(std::unique_ptr<PresetFileWriter> w);

private:
    // The new file gets modeFrom's permission bits when that file exists.
    bool WriteAtomically(const juce::File& target, const juce::File& temp, const std::string& bytes,
                         const juce::File& modeFrom);
    bool BackUpIfDamaged();

    juce::File file;
    PresetFileStamp lastSeen;
    std::unique_ptr<PresetFileWriter> writer;
    std::function<bool(const PresetRecord&)> takesRecord;
};

// A stored preset name as text: names are stored as typed (UTF-8); a name that
// is not valid UTF-8 (hand-edited files) reads one byte per character.
juce::String PresetNameText(const char* name);

// How long a save waits for another process's save to finish, in milliseconds.
constexpr int kPresetFileLockTimeoutMs = 10000;
