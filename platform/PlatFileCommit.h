// Committing a stdio file to disk: the stream's buffer, then the OS's buffers.
#pragma once
#include <cstdio>

void PlatCommitFile(FILE* f);
// The same, reporting whether every step succeeded (false for a null file).
bool PlatCommitFileChecked(FILE* f);
