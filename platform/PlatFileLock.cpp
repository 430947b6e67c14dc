// Whole-file lock between processes: fcntl record lock, or LockFileEx.
#include "PlatFileLock.h"

#if defined(_WIN32)
#include <windows.h>

#include "PlatFileOpen.h"
#else
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
// How often a busy lock is tried again while waiting.
constexpr int kRetryMs = 10;
}  // namespace

const char* PlatFileLockResultText(PlatFileLock::Result result)
{
    switch (result)
    {
    case PlatFileLock::Result::kLocked: return "locked";
    case PlatFileLock::Result::kTimedOut: return "another process holds it";
    case PlatFileLock::Result::kCannotOpen: return "the lock file cannot be opened";
    case PlatFileLock::Result::kCannotLock: return "the file system refuses the lock";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point out a newly added one.
    return "unknown";
}

#if defined(_WIN32)
PlatFileLock::Result PlatFileLock::Lock(const char* utf8Path, int timeoutMs)
{
    // An object holds at most one lock: the old one goes before the new attempt, so a failed call
    // leaves nothing held.
    Unlock();
    systemError = 0;
    if (utf8Path == nullptr)
        return Result::kCannotOpen;
    // Shared for reading, writing and deleting: only the byte lock excludes.
    HANDLE h = CreateFileW(PlatWiden(utf8Path).data(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        systemError = static_cast<int>(GetLastError());
        return Result::kCannotOpen;
    }
    const DWORD start = GetTickCount();  // unsigned differences survive its wrap
    for (;;)
    {
        // The zeroed offset and the length of 1 name byte 0, the same range Unlock has to give
        // back. The byte need not exist, so an empty new file can be locked.
        OVERLAPPED at = {};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        {
            handle = h;
            locked = true;
            return Result::kLocked;
        }
        const DWORD error = GetLastError();
        // These two codes mean the byte is held elsewhere, which waiting can cure. Any other error
        // ends the wait at once.
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING)
        {
            systemError = static_cast<int>(error);
            CloseHandle(h);
            return Result::kCannotLock;
        }
        // Tested after the attempt, so a timeout of zero or less still gets one try. With start
        // 0xFFFFFFF0 and a count now of 0x10, the difference is 0x20, or 32 ms.
        if (GetTickCount() - start >= static_cast<DWORD>(timeoutMs > 0 ? timeoutMs : 0))
        {
            CloseHandle(h);
            return Result::kTimedOut;
        }
        Sleep(kRetryMs);
    }
}

void PlatFileLock::Unlock()
{
    if (handle == nullptr)
        return;
    if (locked)
    {
        OVERLAPPED at = {};
        // Unlocked explicitly because Windows may release a closed handle's locks only some time
        // later.
        UnlockFileEx(static_cast<HANDLE>(handle), 0, 1, 0, &at);
    }
    CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
    locked = false;
}
#else
PlatFileLock::Result PlatFileLock::Lock(const char* utf8Path, int timeoutMs)
{
    Unlock();
    systemError = 0;
    if (utf8Path == nullptr)
        return Result::kCannotOpen;
    // A write lock needs a descriptor open for writing. O_CLOEXEC keeps it out of programs this
    // process executes.
    const int f = open(utf8Path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f < 0)
    {
        systemError = errno;
        return Result::kCannotOpen;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;)
    {
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;  // from byte 0, length 0: the whole file
        if (fcntl(f, F_SETLK, &whole) == 0)
        {
            fd = f;
            locked = true;
            return Result::kLocked;
        }
        // Copied before close can overwrite errno.
        const int error = errno;
        if (error == EINTR)
            continue;
        // POSIX allows either code for a lock held by another process, so both lead to another
        // try.
        if (error != EACCES && error != EAGAIN)
        {
            systemError = error;
            close(f);
            return Result::kCannotLock;
        }
        // The wait can overrun by about one retry: with timeoutMs 25, tries fall near 0, 10, 20
        // and 30 ms, and the last one gives up.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            close(f);
            return Result::kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
}

void PlatFileLock::Unlock()
{
    if (fd < 0)
        return;
    // Closing the descriptor releases the process's record locks on the file.
    close(fd);
    // Descriptor 0 is valid, so -1 marks the empty state and a repeated Unlock returns early.
    fd = -1;
    locked = false;
}
#endif
