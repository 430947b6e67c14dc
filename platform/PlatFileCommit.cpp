// File flushing (fflush + FlushFileBuffers, or fflush + fsync).
#include "PlatFileCommit.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
void PlatCommitFile(FILE* f)
{
    if (f == nullptr)
        return;
    fflush(f);
    HANDLE h = (HANDLE) _get_osfhandle(_fileno(f));
    if (h != INVALID_HANDLE_VALUE)
        FlushFileBuffers(h);
}
#else
#include <unistd.h>
void PlatCommitFile(FILE* f)
{
    if (f == nullptr)
        return;
    fflush(f);
    fsync(fileno(f));
}
#endif
