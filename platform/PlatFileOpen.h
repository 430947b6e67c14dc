// Opening, creating and replacing files by UTF-8 path, and their permissions
// (the Windows C runtime and API take such a path only in its wide-character
// form).
#pragma once
#include <cstdio>

#if defined(_WIN32)
#include <vector>

// A UTF-8 text in the wide-character form, nul-terminated, for the Windows calls
// of the platform layer.
std::vector<wchar_t> PlatWiden(const char* utf8);
#endif

FILE* PlatOpenFile(const char* utf8Path, const char* mode);

// Creates an empty file at utf8Path; false when anything is there already or it
// cannot be made. A name taken this way is the caller's alone (no race with
// another process picking the same name).
bool PlatCreateNewFile(const char* utf8Path);

// Renames from onto to in one step, replacing a file of that name (never a
// folder). False when it cannot: to is then as it was (no copy, no delete).
bool PlatReplaceFile(const char* fromUtf8Path, const char* toUtf8Path);

// The permission bits of the file at utf8Path (the file a link leads to). POSIX:
// st_mode's 07777 bits. Windows has only the read-only attribute: 0444 with it,
// 0666 without. False when there is no such file.
bool PlatGetFileMode(const char* utf8Path, unsigned* mode);
// Gives the file those bits. Windows: the read-only attribute set exactly when
// the owner's write bit (0200) is clear.
bool PlatSetFileMode(const char* utf8Path, unsigned mode);
// Whether mode lets the file's owner write it (0200): a file the user made
// read-only says no, whoever is asking (root included).
inline bool PlatModeOwnerWritable(unsigned mode) { return (mode & 0200u) != 0; }
