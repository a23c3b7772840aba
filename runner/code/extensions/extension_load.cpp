// Loading the data file's extension libraries and binding their functions to exports. Exports
// are looked up by their plain name, by the stdcall-decorated name, and by the C++ name of a
// function with the built-in handler's signature; the runner interface goes to the library's
// VVExtensionInitialise, by its C++ or plain name.
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/extensions/extension_interface.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/core/system/console.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

// Connects the functions listed in the data file, and those defined by scripts, to exports of
// native libraries. Extension_Load sizes the id tables, loads the libraries one by one, binds
// their functions and then hands the library the runner interface. Binding creates or reuses a
// record in g_Extensions.bound, and the id tables refer to records by index. Extension_FreeAll
// closes the libraries and clears the whole state.
constexpr size_t kPathSize = 4096;
// A function of this kind starts as cdecl and others start as stdcall. That is only a first value,
// since Extension_FindExport replaces it with the convention of the name it finds.
constexpr int32_t kCdeclKind = 12;
// Marks a text among argument and return types; other values are treated as reals.
constexpr int32_t kStringType = 1;

// The first entry is the Itanium C++ mangling of a function taking a const VVRunnerInterface
// pointer and an unsigned long; the second is the name exported with C linkage.
const char* const kInitialiseNames[] = {"_Z21VVExtensionInitialisePK17VVRunnerInterfacem",
                                        "VVExtensionInitialise"};

using InitialiseExport = void (*)(const VVRunnerInterface*, size_t);
using RegisterCallbacksExport = void (*)(void*, void*, void*, void*);

// True means that the file is skipped by the loader. The test is case-sensitive and looks at no
// more than three characters after the last dot.
bool IsScriptFile(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return true; // no extension: not a library either
    return name.compare(dot + 1, 3, "lfc") == 0;
}

std::string FlagsText(int32_t argc, const int32_t* flags) {
    std::string text;
    for (int32_t i = 0; i < argc && i < 16; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(flags[i]);
    }
    return text;
}

// The first name found wins, so a library that exports both forms is initialised once.
void HandInterface(void* module) {
    for (const char* name : kInitialiseNames) {
        void* code = dlsym(module, name);
        if (!code) continue;
        if (!g_ExtensionServices.fillInterface) return;
        // The table lives on the stack and is gone after the call, so a library that needs the
        // entries later must copy it. The size goes along, which tells the library how much there
        // is to copy.
        VVRunnerInterface table;
        g_ExtensionServices.fillInterface(&table);
        reinterpret_cast<InitialiseExport>(code)(&table, sizeof table);
        return;
    }
}

} // namespace

// Writes callType only when a name is found, so on failure the caller's value stands.
void* Extension_FindExport(void* module, const char* exportName, int32_t* callType, int32_t argc,
                           const int32_t* flags) {
    if (void* code = dlsym(module, exportName)) {
        *callType = EXTENSION_CALL_CDECL;
        return code;
    }
    // The decorated name ends in the size of the arguments in bytes, 4 for a text pointer and 8
    // for a real. An export foo with one real and one text is looked up as _foo@12.
    int32_t bytes = 0;
    for (int32_t i = 0; i < argc && i < 16; ++i)
        bytes += flags && flags[i] ? 4 : 8;
    char name[1024];
    std::snprintf(name, sizeof name, "_%s@%d", exportName, bytes);
    if (void* code = dlsym(module, name)) {
        *callType = EXTENSION_CALL_STDCALL;
        return code;
    }
    const std::string base(exportName);
    // The Itanium mangling of (RValue&, CInstance*, CInstance*, int, RValue*). S2_ repeats the
    // CInstance pointer and PS_ is a pointer to RValue, so foo becomes
    // _Z3fooR6RValueP9CInstanceS2_iPS_.
    std::snprintf(name, sizeof name, "_Z%zu%sR6RValueP9CInstanceS2_iPS_", base.size(), exportName);
    if (void* code = dlsym(module, name)) {
        *callType = EXTENSION_CALL_BUILTIN;
        return code;
    }
    return nullptr;
}

int32_t Extension_BindFunction(void* module, const char* filePath, const char* exportName,
                               int32_t callType, int32_t argc, const int32_t* flags,
                               bool returnsString) {
    if (!module) return -1;
    auto& bound = g_Extensions.bound;
    int32_t index = -1;
    // The resolved path and the export name identify a record. Binding the same pair again gives
    // the same index, so functions that name one export share its record.
    for (size_t i = 0; i < bound.size(); ++i)
        if (bound[i]->filePath == filePath && bound[i]->functionName == exportName) {
            index = int32_t(i);
            break;
        }
    if (index < 0) {
        void* code = Extension_FindExport(module, exportName, &callType, argc, flags);
        // The limits apply to plain exports, whose arguments Extension_CallDLL spreads over
        // registers. A built-in handler takes its arguments as an array and needs no such limit.
        if (callType != EXTENSION_CALL_BUILTIN) {
            if (argc > 16) {
                DebugConsole->Output(
                    "ERROR :: Extension function %s has too many parameters (limit 16) - has %d\n",
                    exportName, argc);
                return -1;
            }
            bool anyString = false;
            for (int32_t i = 0; flags && i < argc; ++i)
                anyString = anyString || flags[i] != 0;
            // Matches the caller tables: five reals are accepted, while four reals and a text are
            // refused.
            if (argc > 4 && anyString) {
                DebugConsole->Output("ERROR :: Extension function %s has more than 4 parameters "
                                     "and they are not all numbers\n",
                                     exportName);
                return -1;
            }
        }
        if (!code) {
            // The message lists the argument flags, for example [0, 1] for a real and a text.
            // Without flags the failure is silent and shows only in the -1.
            if (flags)
                RunnerConsole->Output(
                    "Could not find function \"%s\" in \"%s\" with argument types [%s].\n",
                    exportName, filePath, FlagsText(argc, flags).c_str());
            return -1;
        }
        auto record = std::make_unique<DLL_RFunction>();
        record->filePath = filePath;
        record->module = module;
        record->functionName = exportName;
        record->callType = callType;
        record->code = code;
        // The list holds pointers, so growing it moves no record. Indices stay valid too, since
        // new records go to the end.
        if (bound.size() == bound.capacity()) bound.reserve(bound.size() + 5);
        bound.push_back(std::move(record));
        index = int32_t(bound.size() - 1);
    }
    DLL_RFunction& record = *bound[size_t(index)];
    // Also runs for a record found above, so the latest binding decides the argument count, the
    // types and the return type for everyone who uses that index.
    record.argumentCount = argc;
    for (int32_t i = 0; i < 16; ++i)
        record.argumentIsString[i] = flags && i < argc ? flags[i] : 0;
    record.returnsString = returnsString ? 1 : 0;
    // An export whose name contains this text is called at once, during binding, with the four map
    // and event callbacks. It therefore runs before HandInterface reaches the same library.
    if (record.functionName.find("RegisterCallbacks") != std::string::npos)
        reinterpret_cast<RegisterCallbacksExport>(record.code)(
            reinterpret_cast<void*>(g_ExtensionServices.queueAsyncMapEvent),
            reinterpret_cast<void*>(g_ExtensionServices.mapNew),
            reinterpret_cast<void*>(g_ExtensionServices.mapPutReal),
            reinterpret_cast<void*>(g_ExtensionServices.mapPutText));
    return index;
}

void Extension_Load() {
    auto& packages = g_Extensions.packages;
    // Both passes below must skip the same packages, because the tables get their size from the
    // ids seen in the first pass and are indexed unchecked in the second.
    auto skipped = [](const CExtensionPackage* package) {
        return !package || package->folderName == "VumoGames";
    };
    int32_t highest = -1;
    for (const auto& package : packages)
        if (!skipped(package.get()))
            for (const auto& file : package->files)
                for (const auto& function : file->functions)
                    if (function->id > highest) highest = function->id;
    // The tables are indexed by id, so a highest id of 7 needs 8 entries. Without functions
    // highest stays -1 and the tables are empty.
    g_Extensions.boundIndex.assign(size_t(highest + 1), -1);
    g_Extensions.entryKind.assign(size_t(highest + 1), EXTENSION_ENTRY_NONE);
    g_Extensions.functions.assign(size_t(highest + 1), nullptr);
    for (const auto& package : packages) {
        if (skipped(package.get())) continue;
        for (const auto& file : package->files) {
            if (IsScriptFile(file->fileName)) continue;
            char path[kPathSize] = {};
            // On failure the module is null and the functions below bind to -1, so a missing
            // library costs one console line, not one per function.
            void* module = Extension_LoadDLL(file->fileName.c_str(), path, sizeof path);
            for (const auto& function : file->functions) {
                function->package = package.get();
                const auto id = size_t(function->id);
                g_Extensions.functions[id] = function.get();
                int32_t flags[17];
                for (int32_t a = 0; a < 17; ++a)
                    flags[a] = a < 16 && function->argumentTypes[a] == kStringType ? 1 : 0;
                g_Extensions.boundIndex[id] = Extension_BindFunction(
                    module, path, function->externalName.c_str(),
                    function->kind == kCdeclKind ? EXTENSION_CALL_CDECL : EXTENSION_CALL_STDCALL,
                    function->argumentCount, flags, function->returnType == kStringType);
                // Set even when the binding failed. Extension_Call then accepts the id and gives
                // the script a 0 instead of reporting that no such function exists.
                g_Extensions.entryKind[id] = EXTENSION_ENTRY_BOUND;
            }
            if (module) HandInterface(module);
        }
    }
}

void Extension_FreeAll() {
    // Several records can share one module, so the distinct handles are gathered first and dlclose
    // runs once for each.
    std::vector<void*> modules;
    for (const auto& record : g_Extensions.bound)
        if (record->module) {
            bool seen = false;
            for (void* m : modules)
                seen = seen || m == record->module;
            if (!seen) modules.push_back(record->module);
        }
    for (void* module : modules)
        dlclose(module);
    // Drops the records, whose code addresses are no longer valid, together with the id tables and
    // the packages.
    g_Extensions = ExtensionState();
}

int32_t Extension_ExternalDefine(const char* library, const char* exportName, int32_t callType,
                                 int32_t argc, const int32_t* flags, bool returnsString) {
    // Bound under the resolved path, as the data file's libraries are, so that external_free
    // and later loads of the same library find its records.
    char path[kPathSize] = {};
    void* module = Extension_LoadDLL(library, path, sizeof path);
    // A failed load arrives here as a null module and comes back as -1.
    return Extension_BindFunction(module, path, exportName, callType, argc, flags, returnsString);
}
