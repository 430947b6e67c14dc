// The user preset file: locked read-modify-write, atomic replacement, stamp, backup.
#include "UserPresetFile.h"

#include <string>

#include "PlatFileCommit.h"
#include "PlatFileOpen.h"
#include "ZtPrefsFile.h"
#include "framework/ZtLog.h"

namespace
{
const char* const kTag = "ZtPresetMgr";
// Random temporary names an export tries before it gives up (a clash is already
// one in 2^64).
constexpr int kExportTempAttempts = 8;
// Links followed to the file a save writes; a longer chain (or a loop) is not
// followed further.
constexpr int kMaxLinkHops = 32;

std::string Utf8(const juce::File& f) { return f.getFullPathName().toStdString(); }

// A file whose owner has no write permission (the user made it read-only) is
// not replaced: logged, true. The owner's write bit, not whether this process
// may write: root may write anything, but such a file is meant to stay as it is.
bool RefusedAsReadOnly(const juce::File& target)
{
    unsigned mode = 0;
    if (!PlatGetFileMode(Utf8(target).c_str(), &mode) || PlatModeOwnerWritable(mode))
        return false;
    if (LogLevel >= kLogError)
        LogError(kTag, "preset file %s is read-only (mode %03o); it is not replaced", Utf8(target).c_str(), mode);
    return true;
}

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

// The file's bytes, with JUCE's default line ends. That is CR LF on every
// platform (JUCE 7 gives "\r\n" on Linux too), so files written here have always
// had CR LF; the reader takes LF and CR LF alike.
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

juce::File UserPresetFile::GetWriteTarget() const
{
    // Replacing the link by a plain file would leave the linked-to file (in a
    // synced folder, say) stale: the file the link names is the one replaced.
    juce::File target = file;
    for (int hop = 0; hop < kMaxLinkHops && target.isSymbolicLink(); ++hop)
    {
        const juce::File next = target.getLinkedTarget();
        if (next == target)
            break;
        target = next;
    }
    return target;
}

juce::File UserPresetFile::GetTempFile() const { return TempFileFor(GetWriteTarget()); }

juce::File UserPresetFile::GetBackupFile() const { return file.getSiblingFile(file.getFileName() + ".bak"); }

void UserPresetFile::SetRecordCheck(std::function<bool(const PresetRecord&)> takes) { takesRecord = std::move(takes); }

void UserPresetFile::SetWriter(std::unique_ptr<PresetFileWriter> w)
{
    writer = w != nullptr ? std::move(w) : std::make_unique<DiskPresetFileWriter>();
}

UserPresetFile::ScopedLock::ScopedLock(const UserPresetFile& store) : inProcess(ZtPrefsFile::MutexFor(store.GetFile()))
{
    store.GetFile().getParentDirectory().createDirectory();
    const juce::File lockFile = store.GetLockFile();
    const PlatFileLock::Result result = interProcess.Lock(Utf8(lockFile).c_str(), kPresetFileLockTimeoutMs);
    if (result == PlatFileLock::Result::kLocked || LogLevel < kLogError)
        return;
    if (interProcess.GetSystemError() != 0)
        LogError(kTag, "cannot lock %s: %s (system error %d); the user preset file is not written",
                 Utf8(lockFile).c_str(), PlatFileLockResultText(result), interProcess.GetSystemError());
    else
        LogError(kTag, "cannot lock %s: %s; the user preset file is not written", Utf8(lockFile).c_str(),
                 PlatFileLockResultText(result));
}

namespace
{
// How a preset file reads: parsed into list, text holding the reader's error.
enum class FileReading
{
    kNotOpened,
    kWhole,
    kStoppedEarly,
};

FileReading ParseFileAt(const juce::File& path, PresetList& list, char (&text)[kPresetErrorSize])
{
    FILE* f = PlatOpenFile(Utf8(path).c_str(), "rb");
    if (f == nullptr)
        return FileReading::kNotOpened;
    const bool whole = ParsePresets(f, list, text);
    fclose(f);
    return whole ? FileReading::kWhole : FileReading::kStoppedEarly;
}
}  // namespace

bool UserPresetFile::ReadFile(const juce::File& path, PresetList& list, juce::String& error)
{
    error = {};
    char text[kPresetErrorSize];
    const bool whole = ParseFileAt(path, list, text) != FileReading::kStoppedEarly;  // none: nothing to read
    if (!whole)
    {
        error = juce::String::fromUTF8(text);
        if (LogLevel >= kLogError)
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
    lastSeen = before;
    return whole;
}

const char* UserPresetFile::OwnFileKind(const juce::File& path) const
{
    const struct
    {
        juce::File own;
        const char* kind;
    } owns[] = {
        { file, "the user preset file itself, which holds the presets already" },
        { GetLockFile(), "the user preset file's lock, which would no longer exclude anyone" },
        { GetBackupFile(),
          "the user preset file's backup, which may hold the only copy of presets a damaged file lost" },
    };
    for (const auto& o : owns)
    {
        if (path == o.own)
            return o.kind;
        // Another name of the same file (a link, another spelling of the folder):
        // the same identity, size and time (an identity alone may repeat on
        // another volume).
        const PresetFileStamp stamp = PresetFileStamp::Of(o.own);
        if (stamp.size >= 0 && stamp.identity != 0 && PresetFileStamp::Of(path) == stamp)
            return o.kind;
    }
    return nullptr;
}

bool UserPresetFile::BackUpIfDamaged()
{
    // Decided from the file as this save finds it under the lock, never from what
    // an earlier read saw: since then another instance or process that also read
    // the damaged file may have saved a file that reads whole, and a copy of that
    // over the backup would lose the records after the damage for good.
    if (!file.existsAsFile())
        return true;
    PresetList list;
    char text[kPresetErrorSize];
    // A file that is there but cannot be opened cannot be read whole either.
    const FileReading reading = ParseFileAt(file, list, text);
    // A record the banks do not take (another product's, a wrong number of
    // values) is not written back: the file is not read whole either.
    int untaken = 0;
    for (const PresetRecord* r = list.head; takesRecord && r != nullptr; r = r->next)
        if (!takesRecord(*r))
            ++untaken;
    FreePresetList(list);
    if (reading == FileReading::kWhole && untaken == 0)
        return true;
    const juce::File backup = GetBackupFile();
    juce::MemoryBlock bytes;
    // The backup is replaced in one step too: a copy that fails part way leaves the
    // previous backup as it was.
    if (!file.loadFileAsData(bytes) ||
        !WriteAtomically(backup, TempFileFor(backup),
                         std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()), file))
    {
        if (LogLevel >= kLogError)
            LogError(kTag, "cannot keep the unread presets: copying %s to %s failed", Utf8(file).c_str(),
                     Utf8(backup).c_str());
        return false;
    }
    if (LogLevel >= kLogError)
    {
        const std::string why = reading == FileReading::kNotOpened ? "it cannot be opened"
                                : reading == FileReading::kStoppedEarly
                                    ? "it stops at a damaged record"
                                    : std::to_string(untaken) + " of its presets are not taken as they are";
        LogError(kTag, "preset file %s was not read whole (%s); kept as %s", Utf8(file).c_str(), why.c_str(),
                 Utf8(backup).c_str());
    }
    return true;
}

bool UserPresetFile::WriteAtomically(const juce::File& target, const juce::File& temp, const std::string& bytes,
                                     const juce::File& modeFrom)
{
    // A backup or an export target the user made read-only stays too (and so no
    // new file is ever given bits its owner cannot write).
    if (RefusedAsReadOnly(target))
    {
        temp.deleteFile();  // an export's, made for this write
        return false;
    }
    target.getParentDirectory().createDirectory();
    unsigned mode = 0;
    const bool keepMode = PlatGetFileMode(Utf8(modeFrom).c_str(), &mode);
    if (keepMode)
    {
        // Private while it is written (a 0600 file's presets are never readable
        // by others on the way); the old file's bits once it is whole.
        if (FILE* f = PlatOpenFile(Utf8(temp).c_str(), "ab"))
        {
            fclose(f);
            PlatSetFileMode(Utf8(temp).c_str(), 0600u);
        }
    }
    bool written = writer->WriteWhole(temp, bytes.data(), bytes.size());
    if (written && keepMode && !PlatSetFileMode(Utf8(temp).c_str(), mode) && LogLevel >= kLogError)
        LogError(kTag, "cannot give %s the permissions of %s (%03o)", Utf8(target).c_str(), Utf8(modeFrom).c_str(),
                 mode);
    // Same folder, so the rename replaces the old file in one step. Not JUCE's
    // replaceFileIn: where a rename fails, it deletes the target and copies.
    if (written && PlatReplaceFile(Utf8(temp).c_str(), Utf8(target).c_str()))
        return true;
    temp.deleteFile();
    if (LogLevel >= kLogError)
        LogError(kTag, "cannot write preset file %s (%s); the file is left as it was", Utf8(target).c_str(),
                 written ? "renaming the new file failed" : "writing the new file failed");
    return false;
}

bool UserPresetFile::Write(const PresetRecord* const* records, int count)
{
    const juce::File target = GetWriteTarget();
    // Before the backup: a refused save changes nothing at all.
    if (RefusedAsReadOnly(target) || !BackUpIfDamaged())
        return false;
    if (!WriteAtomically(target, TempFileFor(target), FileText(records, count), target))
        return false;
    lastSeen = PresetFileStamp::Of(file);
    return true;
}

bool UserPresetFile::WriteTo(const juce::File& path, const PresetRecord* const* records, int count)
{
    if (const char* kind = OwnFileKind(path))
    {
        if (LogLevel >= kLogError)
            LogError(kTag, "export to %s refused: it is %s", Utf8(path).c_str(), kind);
        return false;
    }
    // A name of its own beside path ("<name>.<random>.tmp"), taken by creating it
    // exclusively: an existing file of the user's of any name is never touched.
    path.getParentDirectory().createDirectory();
    juce::File temp;
    for (int attempt = 0; attempt < kExportTempAttempts && temp == juce::File(); ++attempt)
    {
        const juce::File candidate = path.getSiblingFile(
            path.getFileName() + "." + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) + ".tmp");
        if (PlatCreateNewFile(Utf8(candidate).c_str()))
            temp = candidate;
    }
    if (temp == juce::File())
    {
        if (LogLevel >= kLogError)
            LogError(kTag, "cannot write preset file %s (no temporary file can be made beside it)", Utf8(path).c_str());
        return false;
    }
    return WriteAtomically(path, temp, FileText(records, count), path);
}
