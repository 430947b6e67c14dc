// An exclusive lock on a whole file, between processes, that knows whether it
// holds the lock: a lock file that cannot be opened (a folder in its place, a
// file the user may not write, a volume without locks) is a failure, never an
// unguarded success.
//
// POSIX: an fcntl write lock on the whole file (the record lock earlier builds
// took on the same file, so old and new builds exclude each other). It belongs to
// the process: another thread or object of the same process is not excluded, and
// closing any descriptor of the file in this process drops it, so callers guard
// the file with a mutex of their own and lock it once per process at a time.
// Windows: LockFileEx on the file's first byte, held by this handle.
#pragma once
#include <cstdint>

class PlatFileLock
{
public:
    enum class Result
    {
        kLocked,
        kTimedOut,    // another process held it for the whole wait
        kCannotOpen,  // the lock file cannot be opened or created
        kCannotLock,  // the file system refuses locks on it
    };

    PlatFileLock() = default;
    ~PlatFileLock() { Unlock(); }
    PlatFileLock(const PlatFileLock&) = delete;
    PlatFileLock& operator=(const PlatFileLock&) = delete;

    // Opens (creating it when missing) the file at utf8Path and waits up to
    // timeoutMs milliseconds for the lock. Anything but kLocked holds nothing.
    Result Lock(const char* utf8Path, int timeoutMs);
    void Unlock();
    bool IsLocked() const { return locked; }
    // The operating system's error code of the last failed Lock (errno or
    // GetLastError), 0 when it timed out.
    int GetSystemError() const { return systemError; }

private:
#if defined(_WIN32)
    void* handle = nullptr;  // a HANDLE
#else
    int fd = -1;
#endif
    bool locked = false;
    int systemError = 0;
};

// A short English text of a Result for log lines.
const char* PlatFileLockResultText(PlatFileLock::Result result);
