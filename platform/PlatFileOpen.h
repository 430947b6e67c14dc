// Opening a stdio file by a UTF-8 path (the Windows C runtime takes such a path
// only in its wide-character form).
#pragma once
#include <cstdio>

FILE* PlatOpenFile(const char* utf8Path, const char* mode);
