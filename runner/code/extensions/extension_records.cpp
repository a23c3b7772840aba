// The package table, a package's temporary folder name and the services handed to libraries.
#include "runner/code/extensions/extension_records.h"

#include "runner/code/extensions/extension_interface.h"

#include <cstdio>
#include <cstdlib>

ExtensionState g_Extensions;
ExtensionServices g_ExtensionServices{};

CExtensionPackage::CExtensionPackage() {
    char name[16];
    std::snprintf(name, sizeof name, "temp%d", std::rand() % 999);
    folderName = name;
}
