// The start and end of the native extensions: each file's initialisation and finalisation
// functions, run as a game script when one has the name, else as the package's function.
#include "runner/run/extensions/extension_lifecycle.h"

#include "runner/code/compiled/script_table.h"
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/objects/object_table.h"

#include <memory>
#include <string>

namespace {

// Runs one file's function with the instance as self and other; false after an error report.
bool RunFunction(const CExtensionPackage& package, const std::string& name, CInstance* instance,
                 const char* missingText) {
    const int32_t script = Script_FindByShortName(name.c_str());
    if (script >= 0) {
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        const bool ran = Script_Perform(script, instance, instance, 0, &result, nullptr);
        RValue_Free(&result);
        if (!ran) {
            Error_Report("%s", Script_LastError());
            return false;
        }
        return true;
    }
    const CExtensionFunction* function = nullptr;
    for (const auto& file : package.files)
        for (const auto& candidate : file->functions)
            if (!function && candidate->name == name) function = candidate.get();
    if (!function) {
        Error_Report(missingText, name.c_str());
        return false;
    }
    const auto id = size_t(function->id);
    if (id < g_Extensions.entryKind.size() && g_Extensions.entryKind[id] == EXTENSION_ENTRY_BOUND) {
        RValue result{};
        Extension_CallDLL(instance, instance, g_Extensions.boundIndex[id], 0, nullptr, &result);
        RValue_Free(&result);
    }
    return true;
}

} // namespace

bool Extension_Initialize() {
    for (const auto& package : g_Extensions.packages) {
        if (!package) continue;
        for (const auto& file : package->files) {
            if (file->initFunction.empty()) continue;
            // Left to the collector, as nothing lists it; deleted at once while it is off.
            struct Instance {
                CInstance* p = new CInstance(0.0f, 0.0f, 0, g_InternalObjectIndex, false);
                ~Instance() {
                    if (!GC_IsEnabled()) delete p;
                }
            } instance;
            if (!RunFunction(*package, file->initFunction, instance.p,
                             "Could not locate initialization function %s"))
                return false;
        }
    }
    return true;
}

bool Extension_Finalize() {
    for (const auto& package : g_Extensions.packages) {
        if (!package) continue;
        for (const auto& file : package->files) {
            if (file->finalFunction.empty()) continue;
            auto instance = std::make_unique<CInstance>(0.0f, 0.0f, 0, 0, false);
            if (!RunFunction(*package, file->finalFunction, instance.get(),
                             "Could not locate finalization function %s"))
                return false;
        }
    }
    return true;
}
