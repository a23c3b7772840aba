// Registrar of the "File.." group: the text-file, binary-file, INI, JSON and zip built-ins.
#pragma once

// Clears the file tables and registers the group.
void InitFileFunctions();

// The parts of the group; each clears its own table first.
void FileTextBuiltins_Register();
void FileBinBuiltins_Register();
void IniBuiltins_Register();
void ZipBuiltins_Register();
void HttpBuiltins_Register();

// Closes every binary file (a file open for writing is written) and frees the slots.
void FileBin_Shutdown();
