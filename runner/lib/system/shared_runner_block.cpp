// The shared runner block of this process: a memory file made here or handed over by the game
// that started this one, its descriptor passed through the environment in hexadecimal.
#include "runner/lib/system/shared_runner_block.h"

#include "runner/core/system/console.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Four variables describe the current block and change together: where it is, its descriptor,
// whether it is mapped and who made it. SharedRunnerBlock_Init settles them, and the other
// functions only read them. Publish and Unpublish are meant to bracket the start of another game.
constexpr size_t kVariableLength = 31;

SharedRunnerBlock g_builtIn;
SharedRunnerBlock* g_block = &g_builtIn;
int g_handle = -1;
bool g_mapped = false;
bool g_createdHere = true;

void Release() {
    // Must come before g_block is reset, and only for a mapping: the built-in block is static
    // storage.
    if (g_mapped) munmap(g_block, sizeof(SharedRunnerBlock));
    if (g_handle >= 0) close(g_handle);
    g_block = &g_builtIn;
    g_handle = -1;
    g_mapped = false;
    g_createdHere = true;
}

SharedRunnerBlock* Map(int handle) {
    void* view =
        mmap(nullptr, sizeof(SharedRunnerBlock), PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
    return view == MAP_FAILED ? nullptr : static_cast<SharedRunnerBlock*>(view);
}

// The handle the variable names, or -1 when it is no hexadecimal number.
int ParseHandle(const char* text) {
    if (std::strlen(text) > kVariableLength) return -1;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 16);
    // "1F" gives 31. Empty text, trailing characters as in "1Fz", and values beyond the int range
    // give -1.
    if (errno != 0 || end == text || *end != 0 || value > 0x7FFFFFFF) return -1;
    return int(value);
}

} // namespace

void SharedRunnerBlock_Init() {
    Release();
    if (const char* variable = std::getenv(kRunnerBlockVariable)) {
        const int handle = ParseHandle(variable);
        SharedRunnerBlock* view = handle >= 0 ? Map(handle) : nullptr;
        if (!view) {
            // When no handle could be parsed, no system call has failed, so EBADF stands in for
            // errno.
            RunnerConsole->Output("Unable to map inherited SharedRunnerBlock (error %u)!\n",
                                  unsigned(handle >= 0 ? errno : EBADF));
            std::exit(1);
        }
        fcntl(handle, F_SETFD, FD_CLOEXEC); // handed on only to a game this one starts
        g_block = view;
        g_handle = handle;
        g_mapped = true;
        g_createdHere = false;
        // Removed so that programs started later don't inherit a descriptor number that means
        // nothing to them.
        unsetenv(kRunnerBlockVariable);
        return;
    }
    // Restores the start values first, because the failure returns below leave this block in use.
    g_builtIn = SharedRunnerBlock();
    const int handle = memfd_create("SharedRunnerBlock", MFD_CLOEXEC);
    // A new memory file is empty; it needs its full size before the mapping can be touched.
    if (handle < 0 || ftruncate(handle, sizeof(SharedRunnerBlock)) != 0) {
        RunnerConsole->Output("Unable to create file mapping for SharedRunnerBlock (error %u), "
                              "game_change() will be unavailable\n",
                              unsigned(errno));
        if (handle >= 0) close(handle);
        return;
    }
    SharedRunnerBlock* view = Map(handle);
    if (!view) {
        RunnerConsole->Output("Unable to map SharedRunnerBlock (error %u), game_change() will be "
                              "unavailable\n",
                              unsigned(errno));
        close(handle);
        return;
    }
    // Writes the start values into the shared memory. An inherited view skips this, which keeps
    // the values handed over.
    g_block = new (view) SharedRunnerBlock();
    g_handle = handle;
    g_mapped = true;
}

SharedRunnerBlock& SharedRunnerBlock_Get() {
    return *g_block;
}

bool SharedRunnerBlock_Inherited() {
    return !g_createdHere;
}

int SharedRunnerBlock_Handle() {
    // Callers can take -1 to mean that there is nothing to hand over.
    return g_mapped ? g_handle : -1;
}

void SharedRunnerBlock_Publish() {
    if (!g_mapped) return;
    char text[kVariableLength + 1];
    // Only the number travels here. The descriptor is close-on-exec, so the code starting the game
    // must let it through.
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(g_handle));
    setenv(kRunnerBlockVariable, text, 1);
}

void SharedRunnerBlock_Unpublish() {
    unsetenv(kRunnerBlockVariable);
}
