// Finding and loading extension libraries. Libraries come from the game's folder only (never
// from the writable save area) and are opened by full path, so no search path is consulted.
// A load that fails writes one line saying why, with an inspection of the file's headers.
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/extensions/extension_interface.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns a library name into an open module or into one console line that explains the failure.
// Extension_LoadDLL maps the name into the game's folder, tries that path and then a list of
// alternative file names. When nothing loads, it adds what Inspect read from the headers of the
// first path. Modules are shared through the records in g_Extensions.bound, which
// Extension_ExternalFree detaches before it closes the library.
constexpr size_t kPathSize = 4096;

// Tried in this order after the name itself. For foo.dll the first candidates are libfoo.so and
// foo_x64.so.
const char* const kAlternatives[] = {"lib%s.so",     "%s_x64.so",   "lib%s_x64.so",  "%s_arm.so",
                                     "lib%s_arm.so", "%s_arm64.so", "lib%s_arm64.so"};

// The last path whose load failed and what its inspection said.
std::string g_inspectedPath;
std::string g_inspection;

// The name's path in the game's folder (empty when the name is refused).
std::string MapName(const char* name) {
    // The buffer starts zeroed, so the path stays empty when no mapping service is installed, and
    // TryLoad then treats it as a missing file.
    char path[kPathSize] = {};
    if (g_ExtensionServices.mapGamePath) g_ExtensionServices.mapGamePath(path, sizeof path, name);
    return path;
}

// stat follows symbolic links, so a link to a regular file is accepted. Directories and devices
// are not.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A module already bound under that path.
void* LoadedModule(const std::string& path) {
    for (const auto& record : g_Extensions.bound)
        if (record && record->module && record->filePath == path) return record->module;
    return nullptr;
}

// Describes a failed attempt: the error number and its text, as they appear in the console line.
struct LoadFailure {
    int code = 0;
    std::string text;
};

void* TryLoad(const std::string& path, LoadFailure* failure) {
    // Taking the handle from a bound record avoids another dlopen, which would raise the library's
    // reference count, while the unload code closes a module once.
    if (void* module = LoadedModule(path)) return module;
    if (!IsRegularFile(path)) {
        failure->code = ENOENT;
        failure->text = std::strerror(ENOENT);
        return nullptr;
    }
    // dlopen reports through dlerror and need not set errno. Clearing it keeps an older error out
    // of the message, so a code of 0 can appear beside a real reason.
    errno = 0;
    // RTLD_NOW resolves the symbols at once, so an unresolved function fails here and not in the
    // middle of a script's call. RTLD_LOCAL keeps one library's symbols from satisfying another's.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        failure->code = errno;
        // dlerror clears the message as it returns it, so it is called once and the pointer kept
        // for the test.
        const char* reason = dlerror();
        failure->text = reason ? reason : "?";
    }
    return module;
}

// The name with the alternative's pattern around its file name, extension dropped.
std::string Alternative(const std::string& name, const char* pattern) {
    const size_t slash = name.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = name.substr(0, start);
    // With the name sub/foo.dll and the pattern lib%s.so, the folder is sub/, the base is foo and
    // the result is sub/libfoo.so. The length relies on a dot after the last slash, which
    // HasExtension has established.
    const std::string base = name.substr(start, name.find_last_of('.') - start);
    char file[kPathSize];
    std::snprintf(file, sizeof file, pattern, base.c_str());
    return folder + file;
}

bool HasExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    // A dot in a folder name does not count: lib.d/foo has no extension, so no alternatives are
    // tried for it.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

// Puts the lowest byte first, whatever the byte order of the host: the bytes 4D 5A give 0x5A4D.
// The result holds at most 4 bytes.
uint32_t ReadLE(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

#if defined(__aarch64__)
constexpr uint32_t kOwnMachine = 0xAA64;
#else
constexpr uint32_t kOwnMachine = 0x8664;
#endif

// A shared object's machine in the numbering the inspection texts use.
uint32_t MachineOfElf(uint16_t elfMachine) {
    switch (elfMachine) {
    case 3:
        return 0x014C;
    case 40:
        return 0x01C0;
    case 50:
        return 0x0200;
    case 62:
        return 0x8664;
    case 183:
        return 0xAA64;
    // No row of the name table has this value, so an unlisted machine is reported as Unknown.
    default:
        return 0xFFFF;
    }
}

// Empty when the machine is the game's own, which leaves the console line without an inspection
// part. An ARM64 library in an x64 game gives type 43620 (ARM64) against 34404 (x64/AMD64).
std::string MachineText(uint32_t machine) {
    if (machine == kOwnMachine) return std::string();
    const bool known =
        machine == 0x014C || machine == 0x0200 || machine == 0x8664 || machine == 0xAA64;
    return std::string(known ? "Machine type" : "Possible machine type") +
           " mismatch - DLL is type " + std::to_string(machine) + " (" + DLL_MachineName(machine) +
           ")" + ", game is type " + std::to_string(kOwnMachine) + " (" +
           DLL_MachineName(kOwnMachine) + ").";
}

// Checks run from the outside in, and the first one that fails supplies the text: the file itself,
// its size, its signature, then the machine in its header.
std::string Inspect(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return "File doesn't exist.";
    if (S_ISDIR(st.st_mode)) return "Path points to a directory, not a file.";
    FILE* file = std::fopen(path, "rb");
    if (!file) return "Couldn't open the file for inspection.";
    // Closes the file on each of the returns below.
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    const uint64_t size = uint64_t(st.st_size);
    if (size == 0) return "The file is empty.";
    // From here on the 64-byte head can be read in full, including the four bytes at offset 60.
    if (size <= 64) return "The file is too small to be a valid DLL.";
    uint8_t head[64];
    if (std::fread(head, 1, sizeof head, file) != sizeof head)
        return "Couldn't check the PE signature for the file.";
    // The literal is split because E is a hexadecimal digit and would otherwise become part of the
    // \x7f escape. In an ELF header the machine is the 16-bit field at offset 18.
    if (std::memcmp(head,
                    "\x7f"
                    "ELF",
                    4) == 0)
        return MachineText(MachineOfElf(uint16_t(ReadLE(head + 18, 2))));
    const uint32_t signature = ReadLE(head, 2);
    if (signature != 0x5A4D) {
        std::string text = "The file is not a valid DLL (expected a 0x5a4d signature, got 0x" +
                           Hex(signature, 4) + ").";
        // The values are the file's bytes read lowest first, so 0xBEBAFECA is a file that starts
        // with CA FE BA BE, the header of a universal Mac binary.
        const uint32_t magic = ReadLE(head, 4);
        if (magic == 0xFEEDFACE || magic == 0xFEEDFACF || magic == 0xBEBAFECA)
            text += " Looks like a Mac binary (DyLib).";
        return text;
    }
    const uint32_t peOffset = ReadLE(head + 60, 4);
    // The sum is made in 64 bits, so a huge offset cannot wrap round and pass. In a file of 210
    // bytes an offset of 200 is refused, since 218 is beyond the end.
    if (uint64_t(peOffset) + 18 >= size)
        return "The file is not a valid DLL (file size of " + std::to_string(size) +
               "B is too small to fit a PE header at reported offset " + std::to_string(peOffset) +
               ").";
    uint8_t pe[6];
    if (std::fseek(file, long(peOffset), SEEK_SET) != 0 || std::fread(pe, 1, 4, file) != 4)
        return "Couldn't read the PE offset from the file.";
    const uint32_t peSignature = ReadLE(pe, 4);
    // The bytes P, E, 0, 0 read lowest first.
    if (peSignature != 0x00004550)
        return "The file is not a valid DLL (expected PE header at offset " +
               std::to_string(peOffset) + " to start with 0x00004550, got 0x" +
               Hex(peSignature, 8) + ").";
    // The read continues where the signature ended, and the two bytes there are the machine field.
    if (std::fread(pe + 4, 1, 2, file) != 2) return "Couldn't check the PE signature for the file.";
    return MachineText(ReadLE(pe + 4, 2));
}

} // namespace

// Returns string literals, so the pointer stays valid. A value not in the table gives Unknown, not
// null.
const char* DLL_MachineName(uint32_t machine) {
    static const struct {
        uint32_t value;
        const char* name;
    } kNames[] = {
        {0x0001, "TARGET_HOST"}, {0x014C, "x86/I386"},  {0x0162, "R3000"},     {0x0166, "R4000"},
        {0x0168, "R10000"},      {0x0169, "WCEMIPSV2"}, {0x0184, "ALPHA"},     {0x01A2, "SH3"},
        {0x01A3, "SH3DSP"},      {0x01A4, "SH3E"},      {0x01A6, "SH4"},       {0x01A8, "SH5"},
        {0x01C0, "ARM"},         {0x01C2, "THUMB"},     {0x01C4, "ARMNT"},     {0x01D3, "AM33"},
        {0x01F0, "POWERPC"},     {0x01F1, "POWERPCFP"}, {0x0200, "IA64"},      {0x0266, "MIPS16"},
        {0x0284, "ALPHA64"},     {0x0366, "MIPSFPU"},   {0x0466, "MIPSFPU16"}, {0x0520, "TRICORE"},
        {0x0CEF, "CEF"},         {0x0EBC, "EBC"},       {0x8664, "x64/AMD64"}, {0x9041, "M32R"},
        {0xAA64, "ARM64"},       {0xC0EE, "CEE"},
    };
    for (const auto& row : kNames)
        if (row.value == machine) return row.name;
    return "Unknown";
}

const char* DLL_Inspect(const char* path) {
    // The text is static so that the returned pointer outlives the call. The next call overwrites
    // it, so a caller who needs it longer must copy it.
    static std::string text;
    text = Inspect(path);
    return text.c_str();
}

void* Extension_LoadDLL(const char* fileName, char* pathOut, size_t pathSize) {
    if (g_RunnerSettings.wallpaper) {
        RunnerConsole->Output("Unable to load DLL %s in Live Wallpaper\n", fileName);
        return nullptr;
    }
    const std::string name = fileName ? fileName : "";
    std::string path = MapName(name.c_str());
    // Written before the load is tried, so the caller has the mapped path even after a failure. An
    // alternative that loads replaces it below, which makes records carry the path actually
    // opened.
    if (pathOut && pathSize > 0) {
        std::snprintf(pathOut, pathSize, "%s", path.c_str());
    }
    LoadFailure failure;
    void* module = TryLoad(path, &failure);
    if (!module && HasExtension(name)) {
        for (const char* pattern : kAlternatives) {
            const std::string candidate = MapName(Alternative(name, pattern).c_str());
            // Failures of the alternatives are dropped, so the console line speaks of the name
            // that was asked for.
            LoadFailure ignored;
            module = TryLoad(candidate, &ignored);
            if (module) {
                if (pathOut && pathSize > 0)
                    std::snprintf(pathOut, pathSize, "%s", candidate.c_str());
                break;
            }
        }
    }
    if (module) return module;
    // The last inspection is kept, so repeated failures of one path, as with a script that
    // retries, do not read the file again.
    if (path != g_inspectedPath) {
        g_inspectedPath = path;
        g_inspection = Inspect(path.c_str());
    }
    RunnerConsole->Output("LoadLibraryW(\"%s\") failed with error code %d (\"%s\")%s%s\n",
                          path.c_str(), failure.code, failure.text.c_str(),
                          g_inspection.empty() ? "" : ". ", g_inspection.c_str());
    return nullptr;
}

// Compares the mapped path with the path kept in the records, so the library has to be named in a
// way that maps to the same text.
void Extension_ExternalFree(const char* library) {
    const std::string path = MapName(library ? library : "");
    void* module = nullptr;
    for (const auto& record : g_Extensions.bound) {
        if (!record || !record->module || record->filePath != path) continue;
        if (!module) module = record->module;
        // The record stays in the list with a null module, which keeps the indices of other
        // records valid and makes Extension_CallDLL give 0 for this one.
        record->module = nullptr;
    }
    // Closed once, after the loop, however many records shared the module. By then no record under
    // this path still refers to it.
    if (module) dlclose(module);
}
