// The console is the process's controlling terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "win32/windows.h"

namespace {

// Once set, further AttachConsole and AllocConsole calls fail, and freopen_s will open CONOUT$ and
// CONIN$.
bool consoleAttached = false;

bool terminalAvailable() {
    // Opening fails when the process has no controlling terminal. O_NOCTTY keeps this probe from
    // acquiring one.
    const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

BOOL AttachConsole(DWORD processId) {
    // Only ATTACH_PARENT_PROCESS is accepted. A specific process id, or a second attach, fails
    // with ERROR_ACCESS_DENIED.
    if (processId != ATTACH_PARENT_PROCESS || consoleAttached) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!terminalAvailable()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    consoleAttached = true;
    return TRUE;
}

BOOL AllocConsole() {
    if (consoleAttached || !terminalAvailable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    consoleAttached = true;
    return TRUE;
}

BOOL IsDebuggerPresent() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // For "TracerPid:\t1234" the text after the ten-character prefix is "\t1234", which stol
        // reads as 1234, giving TRUE. A value of 0 gives FALSE.
        if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0 ? TRUE : FALSE;
    }
    return FALSE;
}

errno_t freopen_s(FILE** result, const char* path, const char* mode, FILE* stream) {
    if (!path || !mode || !stream) return EINVAL;
    if (std::strcmp(path, "CONOUT$") == 0 || std::strcmp(path, "CONIN$") == 0) {
        // Never a file of that name in the working directory: the console or nothing.
        if (!consoleAttached) {
            if (result) *result = nullptr;
            return ENOENT;
        }
        path = "/dev/tty";
    }
    FILE* reopened = std::freopen(path, mode, stream);
    if (result) *result = reopened;
    // A failed reopen returns the errno that freopen left.
    return reopened ? 0 : errno;
}

int _fileno(FILE* stream) {
    return fileno(stream);
}

int _dup2(int from, int to) {
    // dup2 returns the new descriptor, while _dup2 reports 0 on success and -1 on failure.
    return dup2(from, to) < 0 ? -1 : 0;
}
