// Crash reports: with minidumps on, a fatal signal prints the crash text with the script call
// stack and writes a dump file into the minidump folder or the save area.
#pragma once

// Installs the fatal-signal handlers and names the dump file; once per process.
void Crash_InstallHandlers();
// Names the dump file again once the save area is known (after the header is read).
void Crash_PrepareDumpFile();
