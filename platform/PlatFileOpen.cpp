// fopen, exclusive creation, rename and permissions of UTF-8 paths: the wide-character calls
// with the paths widened on Windows.
#include "PlatFileOpen.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <vector>

// Converts in two passes, the first only to get the length. The -1 makes both count the
// terminator, so "ab" gives n = 3. A failed conversion gives one zero element, so data() is a
// terminated string in either case.
std::vector<wchar_t> PlatWiden(const char* text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::vector<wchar_t> wide(n > 0 ? static_cast<size_t>(n) : 1, 0);
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    return wide;
}

FILE* PlatOpenFile(const char* utf8Path, const char* mode)
{
    if (utf8Path == nullptr || mode == nullptr)
        return nullptr;
    // The widened temporaries live until the end of the full expression, so both pointers stay
    // valid during the call.
    return _wfopen(PlatWiden(utf8Path).data(), PlatWiden(mode).data());
}

bool PlatCreateNewFile(const char* utf8Path)
{
    if (utf8Path == nullptr)
        return false;
    // _O_EXCL makes the existence test and the creation one step: of two callers racing for a
    // name, only one succeeds.
    const int fd = _wopen(PlatWiden(utf8Path).data(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd >= 0 && _close(fd) == 0;
}

// MOVEFILE_COPY_ALLOWED is not passed, so a move to another volume fails instead of becoming a
// copy and delete.
bool PlatReplaceFile(const char* fromUtf8Path, const char* toUtf8Path)
{
    if (fromUtf8Path == nullptr || toUtf8Path == nullptr)
        return false;
    // Fails for a folder; write-through: the rename is on the disk when it returns.
    return MoveFileExW(PlatWiden(fromUtf8Path).data(), PlatWiden(toUtf8Path).data(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool PlatGetFileMode(const char* utf8Path, unsigned* mode)
{
    if (utf8Path == nullptr || mode == nullptr)
        return false;
    // The answer comes from the read-only attribute alone, so it is either 0444 or 0666. On
    // failure *mode keeps its old value.
    const DWORD attributes = GetFileAttributesW(PlatWiden(utf8Path).data());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    *mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
    return true;
}

bool PlatSetFileMode(const char* utf8Path, unsigned mode)
{
    if (utf8Path == nullptr)
        return false;
    const std::vector<wchar_t> path = PlatWiden(utf8Path);
    const DWORD attributes = GetFileAttributesW(path.data());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // Only the read-only bit changes; the file's other attributes are carried over.
    const DWORD wanted = PlatModeOwnerWritable(mode) ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                                     : attributes | FILE_ATTRIBUTE_READONLY;
    // Attributes that already match count as success without a write.
    return wanted == attributes || SetFileAttributesW(path.data(), wanted) != 0;
}
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

FILE* PlatOpenFile(const char* utf8Path, const char* mode)
{
    if (utf8Path == nullptr || mode == nullptr)
        return nullptr;
    // POSIX paths are byte strings, so the UTF-8 text goes through unconverted.
    return fopen(utf8Path, mode);
}

bool PlatCreateNewFile(const char* utf8Path)
{
    if (utf8Path == nullptr)
        return false;
    // The process umask still removes bits from 0666: with umask 022 the file gets 0644.
    const int fd = open(utf8Path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 && close(fd) == 0;
}

// Both paths must lie on the same mounted file system, since rename does not copy across one.
bool PlatReplaceFile(const char* fromUtf8Path, const char* toUtf8Path)
{
    if (fromUtf8Path == nullptr || toUtf8Path == nullptr)
        return false;
    // rename replaces a file atomically and refuses a folder (EISDIR).
    return rename(fromUtf8Path, toUtf8Path) == 0;
}

bool PlatGetFileMode(const char* utf8Path, unsigned* mode)
{
    struct stat st;
    // The null tests must come before stat. It follows symbolic links, so a link to a regular file
    // is accepted and reports its target's mode.
    if (utf8Path == nullptr || mode == nullptr || stat(utf8Path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *mode = static_cast<unsigned>(st.st_mode) & 07777u;
    return true;
}

bool PlatSetFileMode(const char* utf8Path, unsigned mode)
{
    // The mask drops file type bits, so a full st_mode of 0100644 is applied as 0644.
    return utf8Path != nullptr && chmod(utf8Path, static_cast<mode_t>(mode & 07777u)) == 0;
}
#endif
