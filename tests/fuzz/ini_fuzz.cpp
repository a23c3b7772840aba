// Fuzzes the INI parser: any text parses without reading past it, every key found can be read
// back by its section and name, and the text written from what was parsed parses again.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/files/ini_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

DummyConsole g_quiet;

// Reads every key back through the look-up; a key that cannot be found is a fault.
void ReadBack(IniFile& ini) {
    for (const auto& [name, section] : ini.Sections())
        for (const auto& [keyName, key] : section.keys)
            if (!ini.GetValue(name.c_str(), keyName.c_str())) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunnerConsole = &g_quiet;
    StartupConsole = &g_quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile first;
    first.OpenFromString(text.c_str());
    first.Parse();
    ReadBack(first);
    char* written = first.Write();
    if (!written) return 0;
    IniFile second;
    second.OpenFromString(written);
    MM_FREE(written);
    second.Parse();
    ReadBack(second);
    return 0;
}
