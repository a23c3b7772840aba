// Crash dumps: handlers for the fatal signals, run on an alternate stack, and a small dump
// file of our own format written from inside the handler.
#pragma once

#include <cstdint>

// The dump file (little-endian): the magic "RDMP", u32 version, u32 dump kind, u32 signal,
// u64 faulting address, u32 frame count, then that many u64 return addresses of the crashing
// thread, innermost first.
constexpr char kDumpMagic[4] = {'R', 'D', 'M', 'P'};
constexpr uint32_t kDumpVersion = 1;
constexpr int kDumpMaxFrames = 64;

// Runs on the crashing thread from the signal handler: async-signal-safe calls only. The
// address is the faulting address, null for a signal sent by a process.
using DumpCrashReport = void (*)(int signal, const void* address);

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on the main thread's
// alternate stack. After the report the signal's default action ends the process. With
// keepTaken a signal that already has a handler (a sanitizer's) keeps it.
void Dump_InstallHandlers(DumpCrashReport report, bool keepTaken);

// Creates (or replaces) the file and writes a dump of the calling thread into it;
// async-signal-safe. 0 on success, else the errno of the failed call; failedAtOpen tells
// whether the file could not be created.
int Dump_WriteFile(const char* path, uint32_t kind, int signal, const void* address,
                   bool* failedAtOpen);
