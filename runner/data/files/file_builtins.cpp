// The "File.." group registrar.
#include "runner/data/files/file_builtins.h"
#include "runner/data/json/json_builtins.h"
#include "runner/lib/system/file_system_builtins.h"

// Registers the group's built-ins part by part; running it again closes the text and binary files
// still open.
void InitFileFunctions() {
    FileTextBuiltins_Register();
    FileBinBuiltins_Register();
    FileSystemBuiltins_AddRows();
    IniBuiltins_Register();
    JsonBuiltins_Register();
    ZipBuiltins_Register();
    HttpBuiltins_Register();
}
