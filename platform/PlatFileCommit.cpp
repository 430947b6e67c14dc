// File flushing (fflush + FlushFileBuffers, or fflush + fsync).
#include "PlatFileCommit.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
void PlatCommitFile(FILE* f)
{
    if (f == nullptr)
        return;
    // First, because FlushFileBuffers only reaches data that has left the stream's buffer.
    fflush(f);
    // The stream keeps ownership of this handle, so it must not be closed here.
    HANDLE h = (HANDLE) _get_osfhandle(_fileno(f));
    if (h != INVALID_HANDLE_VALUE)
        FlushFileBuffers(h);
}

bool PlatCommitFileChecked(FILE* f)
{
    if (f == nullptr || fflush(f) != 0)
        return false;
    HANDLE h = (HANDLE) _get_osfhandle(_fileno(f));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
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

// Stops at the first failure: fsync is not tried after a failed fflush.
bool PlatCommitFileChecked(FILE* f) { return f != nullptr && fflush(f) == 0 && fsync(fileno(f)) == 0; }
#endif
