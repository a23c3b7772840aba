// The command-line settings and option readers that loading the game uses.
#pragma once

class CWadChunk;
class IniFile;

// -inawindow: the header's full-screen bit (0x1) is cleared.
extern bool g_RunnerInAWindow;
// -steam, or header option bit 0x1000.
extern bool g_RunnerSteam;

// Reads the runner options of options.ini (none when the ini is null).
void Runner_ReadOptionsIni(IniFile* ini);
// The game options chunk (OPTN).
bool Option_Load(const CWadChunk& chunk);
