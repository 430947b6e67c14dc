// fopen of a UTF-8 path: _wfopen with the path and mode widened on Windows.
#include "PlatFileOpen.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>

namespace
{
std::vector<wchar_t> Widen(const char* text)
{
    // A length of -1 makes the count include the terminator, so "rb" gives 3; 0 means failure.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // On failure one zero remains, an empty wide string.
    std::vector<wchar_t> wide(n > 0 ? static_cast<size_t>(n) : 1, 0);
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    return wide;
}
}  // namespace

FILE* PlatOpenFile(const char* utf8Path, const char* mode)
{
    if (utf8Path == nullptr || mode == nullptr)
        return nullptr;
    // Both temporary vectors live until _wfopen returns, which keeps their pointers valid.
    return _wfopen(Widen(utf8Path).data(), Widen(mode).data());
}
#else
FILE* PlatOpenFile(const char* utf8Path, const char* mode)
{
    if (utf8Path == nullptr || mode == nullptr)
        return nullptr;
    return fopen(utf8Path, mode);
}
#endif
