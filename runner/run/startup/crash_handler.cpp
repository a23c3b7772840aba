// The crash report: the script call stack, the dump file and the signal, written from the
// signal handler with async-signal-safe calls into buffers filled before the crash.
#include "runner/run/startup/crash_handler.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dump/dump.h"
#include "platform/dump/signal_text.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/directory.h"
#include "runner/data/files/game_paths.h"
#include "runner/data/files/path_full.h"

namespace {

// Prepares for a crash early, so that the signal handler has little left to do.
// Crash_InstallHandlers makes a unique name and registers ReportCrash, and Crash_PrepareDumpFile
// works out the folder, path and dump kind with ordinary strings and copies them to fixed buffers.
// On a crash, ReportCrash prints the script call stack, has WriteDump create the folders and the
// dump, and prints the signal and address.
constexpr uint32_t kDumpKindFull = 0x1A25;
constexpr uint32_t kDumpKindSmall = 5;

// Filled before any crash: the handler reads them only.
char g_uuid[40];
char g_folder[4096];
// Longer than g_folder to leave room for the slash, the name and ".dmp": at most 4095 + 1 + 39 + 4
// = 4139 characters, plus the zero.
char g_path[4200];
uint32_t g_kind = kDumpKindSmall;
bool g_installed = false;

// The __has_feature tests sit in a nested #if because a compiler without that macro could not
// parse them in the same condition.
constexpr bool kUnderSanitizer =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(undefined_behavior_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// The kernel's random UUID, or one of our own from the clock and process id.
void MakeUuid() {
    FILE* source = std::fopen("/proc/sys/kernel/random/uuid", "r");
    if (source) {
        const bool read = std::fgets(g_uuid, sizeof g_uuid, source) != nullptr;
        std::fclose(source);
        // fgets keeps the line break, which would otherwise end up in the file name.
        g_uuid[std::strcspn(g_uuid, "\n")] = '\0';
        if (read && g_uuid[0]) return;
    }
    // Has the same 36-character shape as the kernel's: process id 4660 at time 1700000000 gives
    // 00001234-0000-4000-8000-00006553f100.
    std::snprintf(g_uuid, sizeof g_uuid, "%08x-0000-4000-8000-%012llx", unsigned(getpid()),
                  static_cast<unsigned long long>(time(nullptr)));
}

std::string CurrentDirectory() {
    char* current = Directory_GetCurrent();
    std::string text = current ? current : "/";
    MemoryManager::Free(current);
    return text;
}

// Makes the folder and the folders above it; existing ones are fine.
void MakeFolders() {
    // Works on a stack copy, as the loop cuts the text at each slash and a crash handler should
    // not allocate.
    char folder[sizeof g_folder];
    std::memcpy(folder, g_folder, sizeof folder);
    // Starts after the first character so that a leading slash is not cut to an empty name: "/a/b"
    // makes "/a" here and "/a/b" after the loop.
    for (char* c = folder + 1; *c; ++c) {
        if (*c != '/') continue;
        *c = '\0';
        mkdir(folder, 0700);
        *c = '/';
    }
    mkdir(folder, 0700);
}

void WriteDump(SignalText& out, int signal, const void* address) {
    out.Add("CreateMiniDump called...\n").Add("minidump - ").Add(g_uuid).Add("\n");
    if (g_folder[0]) MakeFolders();
    bool failedAtOpen = false;
    const int error = Dump_WriteFile(g_path, g_kind, signal, address, &failedAtOpen);
    // An open failure returns early, so no file path is announced for a dump that was not created.
    if (failedAtOpen) {
        out.Add("CreateFile ").Add(g_path).Add(" failed. Error: ").AddUnsigned(uint32_t(error));
        out.Add(" \n");
        return;
    }
    if (error == 0)
        out.Add("Minidump created.\n");
    else
        out.Add("MiniDumpWriteDump failed. Error: ").AddUnsigned(uint32_t(error)).Add(" \n");
    out.Add("Minidump filepath is ").Add(g_path).Add(".\n");
}

void ReportCrash(int signal, const void* address) {
    SignalText out(STDOUT_FILENO);
    out.Add("\n").Add("Exception detected during headless!\n").Add("LFC stack frame is!\n");
    for (const StackTraceRecord* r = g_StackTraceHead; r; r = r->previous) {
        out.Add(r->functionName ? r->functionName : "");
        // Stored lines count from 0 and are printed from 1, so 4 shows as 5; a negative line means
        // none is known and is left out.
        if (r->line >= 0) out.Add(":").AddUnsigned(uint32_t(r->line + 1));
        out.Add("\n");
    }
    if (g_StackTraceHead && g_StackTraceHead->functionName)
        out.Add("Failing function is\n").Add(g_StackTraceHead->functionName).Add("\n");
    WriteDump(out, signal, address);
    out.Add("Exception happened code=").AddHex(uint32_t(signal), 8);
    out.Add(" address=0x").AddHex(reinterpret_cast<uintptr_t>(address), 16).Add("\n");
    out.Flush();
}

} // namespace

void Crash_PrepareDumpFile() {
    // Before installation there is no unique name yet, so a path built now would lack it.
    if (!g_installed) return;
    std::string folder = g_RunnerSettings.minidumpFolder.value_or(SaveArea_GetPath());
    // An empty folder stays empty: the path is then just the file name, relative to the current
    // directory, and WriteDump makes no folders.
    if (!folder.empty()) folder = Path_MakeFull(CurrentDirectory(), folder.c_str());
    const bool separated = folder.empty() || folder.back() == '/' || folder.back() == '\\';
    const std::string path = folder + (separated ? "" : "/") + g_uuid + ".dmp";
    g_kind = g_RunnerSettings.fullMinidumps ? kDumpKindFull : kDumpKindSmall;
    // A folder that is too long leaves the previous folder and path in place; only the dump kind
    // has changed by then.
    if (folder.size() >= sizeof g_folder || path.size() >= sizeof g_path) return;
    std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
    std::memcpy(g_path, path.c_str(), path.size() + 1);
}

// Further calls keep the name and handlers but work out the path again, which picks up changed
// settings.
void Crash_InstallHandlers() {
    if (!g_installed) {
        MakeUuid();
        // A sanitizer's own handlers stay: their report says more than ours.
        Dump_InstallHandlers(ReportCrash, kUnderSanitizer);
        g_installed = true;
    }
    Crash_PrepareDumpFile();
}
