// fopen, exclusive creation and rename of UTF-8 paths: the wide-character calls
// with the paths widened on Windows.
#include "PlatFileOpen.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <vector>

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
    return _wfopen(PlatWiden(utf8Path).data(), PlatWiden(mode).data());
}

bool PlatCreateNewFile(const char* utf8Path)
{
    if (utf8Path == nullptr)
        return false;
    const int fd = _wopen(PlatWiden(utf8Path).data(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd >= 0 && _close(fd) == 0;
}

bool PlatReplaceFile(const char* fromUtf8Path, const char* toUtf8Path)
{
    if (fromUtf8Path == nullptr || toUtf8Path == nullptr)
        return false;
    // Fails for a folder; write-through: the rename is on the disk when it returns.
    return MoveFileExW(PlatWiden(fromUtf8Path).data(), PlatWiden(toUtf8Path).data(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

FILE* PlatOpenFile(const char* utf8Path, const char* mode)
{
    if (utf8Path == nullptr || mode == nullptr)
        return nullptr;
    return fopen(utf8Path, mode);
}

bool PlatCreateNewFile(const char* utf8Path)
{
    if (utf8Path == nullptr)
        return false;
    const int fd = open(utf8Path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 && close(fd) == 0;
}

bool PlatReplaceFile(const char* fromUtf8Path, const char* toUtf8Path)
{
    if (fromUtf8Path == nullptr || toUtf8Path == nullptr)
        return false;
    // rename replaces a file atomically and refuses a folder (EISDIR).
    return rename(fromUtf8Path, toUtf8Path) == 0;
}
#endif
