// options.ini: the file beside the game file and the runner settings read from it.
#pragma once

#include <string>

class IniFile;

// The path of options.ini for the game file: the path cut at its last "/" (or, without one,
// its last backslash) followed by "/options.ini"; empty when the path has neither.
std::string OptionsIni_Path(const char* gameFile);
// Parses the file at exactly that path into the ini; false when it cannot be read. The
// writable save area is not looked at.
bool OptionsIni_Read(IniFile& ini, const std::string& path);
// The pre-graphics libraries of every section and the [Windows] vertex buffer method, sync
// method and sleep margin, each unless the command line set it. Nothing without an ini.
void PreGraphicsInit_ReadOptions(IniFile* ini);
// PreGraphicsInit_ReadOptions, then [DEFAULT] orientations, Debug and Trace.
void Runner_ReadOptionsIni(IniFile* ini);
