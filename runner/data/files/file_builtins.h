// The parts of the "File.." group in this layer: the text-file, binary-file, INI, zip and HTTP
// built-ins.
#pragma once

// Each clears its own table first.
void FileTextBuiltins_Register();
void FileBinBuiltins_Register();
void IniBuiltins_Register();
void ZipBuiltins_Register();
void HttpBuiltins_Register();

// Closes every binary file (a file open for writing is written) and frees the slots.
void FileBin_Shutdown();
