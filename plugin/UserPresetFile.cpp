// The user preset file: locked read-modify-write, atomic replacement, stamp, backup.
#include "UserPresetFile.h"

#include <string>

#include "PlatFileCommit.h"
#include "PlatFileOpen.h"
#include "ZtLog.h"
#include "ZtPrefsFile.h"

namespace
{
const char* const kTag = "ZtPresetMgr";

std::string Utf8(const juce::File& f) { return f.getFullPathName().toStdString(); }

// Collects the writer's text byte for byte (names are stored as typed).
struct TextCollector
{
    std::string raw;
    static bool Put(void* context, const char* piece)
    {
        static_cast<TextCollector*>(context)->raw.append(piece);
        return true;
    }
};

// The file's bytes, with the platform's line ends: the file has always been a
// text file of its platform, CR LF on Windows.
std::string FileText(const PresetRecord* const* records, int count)
{
    TextCollector collector;
    for (int i = 0; i < count; ++i)
        WritePresetText(TextCollector::Put, &collector, records[i]);
    const juce::String lineEnd = juce::NewLine::getDefault();
    if (lineEnd == "\n")
        return collector.raw;
    std::string out;
    out.reserve(collector.raw.size() + collector.raw.size() / 16);
    for (char c : collector.raw)
    {
        if (c == '\n')
            out += lineEnd.toStdString();
        else
            out += c;
    }
    return out;
}
}  // namespace

juce::String PresetNameText(const char* name)
{
    if (name == nullptr)
        return {};
    const size_t n = strlen(name);
    if (juce::CharPointer_UTF8::isValidString(name, static_cast<int>(n)))
        return juce::String::fromUTF8(name, static_cast<int>(n));
    juce::String text;
    for (size_t i = 0; i < n; ++i)
        text += juce::String::charToString(static_cast<juce::juce_wchar>(static_cast<unsigned char>(name[i])));
    return text;
}

// ---------------------------------------------------------------- writer

bool DiskPresetFileWriter::WriteWhole(const juce::File& path, const char* data, size_t size)
{
    FILE* f = PlatOpenFile(Utf8(path).c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    ok = ok && PlatCommitFileChecked(f);  // on the disk, not just in a buffer
    // A full disk or a network volume may report its error only at the close.
    ok = fclose(f) == 0 && ok;
    return ok;
}

// ---------------------------------------------------------------- stamp

PresetFileStamp PresetFileStamp::Of(const juce::File& f)
{
    PresetFileStamp s;
    if (!f.existsAsFile())
        return s;
    s.modifiedMs = f.getLastModificationTime().toMilliseconds();
    s.size = f.getSize();
    s.identity = f.getFileIdentifier();
    return s;
}

bool PresetFileStamp::operator==(const PresetFileStamp& o) const
{
    return modifiedMs == o.modifiedMs && size == o.size && identity == o.identity;
}

// ---------------------------------------------------------------- store

UserPresetFile::UserPresetFile(const juce::File& f) : file(f), writer(std::make_unique<DiskPresetFileWriter>()) {}

juce::File UserPresetFile::GetLockFile() const { return file.getSiblingFile(file.getFileName() + ".lock"); }

juce::File UserPresetFile::TempFileFor(const juce::File& target)
{
    return target.getSiblingFile(target.getFileName() + ".tmp");
}

juce::File UserPresetFile::GetTempFile() const { return TempFileFor(file); }

juce::File UserPresetFile::GetBackupFile() const { return file.getSiblingFile(file.getFileName() + ".bak"); }

void UserPresetFile::SetWriter(std::unique_ptr<PresetFileWriter> w)
{
    writer = w != nullptr ? std::move(w) : std::make_unique<DiskPresetFileWriter>();
}

UserPresetFile::ScopedLock::ScopedLock(const UserPresetFile& store)
    : inProcess(ZtPrefsFile::MutexFor(store.GetFile()))
{
    store.GetFile().getParentDirectory().createDirectory();
    // The lock's name is the lock file's full path: JUCE then locks that file.
    interProcess = std::make_unique<juce::InterProcessLock>(store.GetLockFile().getFullPathName());
    locked = interProcess->enter(kPresetFileLockTimeoutMs);
    if (!locked && LogLevel >= 2)
        LogError(kTag, "cannot lock %s: another process holds it", Utf8(store.GetLockFile()).c_str());
}

UserPresetFile::ScopedLock::~ScopedLock()
{
    if (locked)
        interProcess->exit();
}

bool UserPresetFile::ReadFile(const juce::File& path, PresetList& list, juce::String& error)
{
    error = {};
    FILE* f = PlatOpenFile(Utf8(path).c_str(), "rb");
    if (f == nullptr)
        return true;  // nothing to read
    char text[kPresetErrorSize];
    const bool whole = ParsePresets(f, list, text);
    fclose(f);
    if (!whole)
    {
        error = juce::String::fromUTF8(text);
        if (LogLevel >= 2)
            LogError(kTag, "error reading preset file %s:\n%s", Utf8(path).c_str(), text);
    }
    return whole;
}

bool UserPresetFile::Read(PresetList& list)
{
    // The stamp before the read: a change during it (only a lockless writer could
    // make one) then shows as a difference at the next check.
    const PresetFileStamp before = PresetFileStamp::Of(file);
    juce::String error;
    const bool whole = ReadFile(file, list, error);
    if (!whole)
        readErrorPending = true;
    lastSeen = before;
    return whole;
}

bool UserPresetFile::BackUpAfterReadError()
{
    if (!readErrorPending || !file.existsAsFile())
    {
        readErrorPending = false;
        return true;
    }
    const juce::File backup = GetBackupFile();
    if (!file.copyFileTo(backup))
    {
        if (LogLevel >= 2)
            LogError(kTag, "cannot keep the unread presets: copying %s to %s failed", Utf8(file).c_str(),
                     Utf8(backup).c_str());
        return false;
    }
    if (LogLevel >= 2)
        LogError(kTag, "preset file %s was not read whole; kept as %s", Utf8(file).c_str(), Utf8(backup).c_str());
    readErrorPending = false;
    return true;
}

bool UserPresetFile::WriteAtomically(const juce::File& target, const std::string& bytes)
{
    const juce::File temp = TempFileFor(target);
    target.getParentDirectory().createDirectory();
    const bool written = writer->WriteWhole(temp, bytes.data(), bytes.size());
    // Same folder, so the rename replaces the old file in one step.
    if (written && temp.replaceFileIn(target))
        return true;
    temp.deleteFile();
    if (LogLevel >= 2)
        LogError(kTag, "cannot write preset file %s (%s); the file is left as it was", Utf8(target).c_str(),
                 written ? "renaming the new file failed" : "writing the new file failed");
    return false;
}

bool UserPresetFile::Write(const PresetRecord* const* records, int count)
{
    if (!BackUpAfterReadError())
        return false;
    if (!WriteAtomically(file, FileText(records, count)))
        return false;
    lastSeen = PresetFileStamp::Of(file);
    return true;
}

bool UserPresetFile::WriteTo(const juce::File& path, const PresetRecord* const* records, int count)
{
    if (path == file)
        return Write(records, count);
    return WriteAtomically(path, FileText(records, count));
}
