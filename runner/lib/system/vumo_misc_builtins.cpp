// The miscellaneous rows of the Vumo group: where the application surface is shown, whether the
// code is compiled, and the analytics, cloud and rating entry points, whose back-ends do nothing
// on this platform.
#include "runner/lib/system/vumo_misc_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/data/async/async_request.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"
#include "runner/layer/cameras/view_ports.h"

namespace {

// Answers a group of small script calls, registered together by VumoMiscBuiltins_AddRows. The
// position call returns real data, while the analytics and rating handlers read their arguments
// and answer undefined. The two cloud saves share CloudArgs for their argument checks and start
// from an answer of 0, which a successful save replaces with NextRequestId. No handler here sends
// anything out.
constexpr size_t kPathSize = 1024;

void F_application_get_position(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Zeroed first, then passed element by element to GR_GetAppSurfaceRect to be filled; the
    // script's array keeps the same order.
    int32_t rect[4] = {};
    GR_GetAppSurfaceRect(rect[0], rect[1], rect[2], rect[3]);
    RValueArray* array = ArrayResult_Make(r, 4);
    for (int32_t i = 0; i < 4; ++i)
        array->Item(i)->val = rect[i];
}

void F_code_is_compiled(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, 1);
}

void F_analytics_event(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Arg_GetString(a, 0);
    Result_SetUndefined(r);
}

// Every pair after the name must be a string and a plain number; a lone last argument is ignored.
void F_analytics_event_ext(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    // Set before the checks, so the answer is in place on each path, including the one that
    // reports an error.
    Result_SetUndefined(r);
    Arg_GetString(a, 0);
    bool malformed = false;
    // With argc 6 this gives (6 - 1) / 2 = 2 pairs, in arguments 1 to 4, and argument 5 is left
    // out. With the name alone there are no pairs.
    for (int32_t pair = 0; pair < (argc - 1) / 2; ++pair) {
        const RValue& key = a[1 + 2 * pair];
        const RValue& value = a[2 + 2 * pair];
        // Only noted here, so that several bad pairs still give a single error after the loop.
        if (key.Kind() != VALUE_STRING || value.Kind() != VALUE_REAL) malformed = true;
    }
    if (malformed) Error_Report("malformed analytics parameter must be string, number pair");
}

// The two-string check shared by the cloud saves; false after the error.
bool CloudArgs(int32_t argc, RValue* a) {
    // The count comes first, so that a[0] and a[1] are not read from a shorter list.
    if (argc != 2) {
        Error_Report("Illegal argument count");
        return false;
    }
    if (a[0].Kind() != VALUE_STRING && a[1].Kind() != VALUE_STRING) {
        Error_Report("Illegal argument type");
        return false;
    }
    return true;
}

// Loads the named file to prove that it can be read, then throws the content away. The answer is 0
// for bad arguments or an unreadable file.
void F_cloud_file_save(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetReal(r, 0);
    if (!CloudArgs(argc, a)) return;
    const char* name = Arg_GetString(a, 0);
    Arg_GetString(a, 1);
    char path[kPathSize] = {};
    uint8_t* data = nullptr;
    // The save area wins over the game folder when both have the name. The mapped path serves just
    // for the error message below.
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_MapSavePath(path, sizeof path, name);
        data = LoadSave_ReadSaveFile(name, nullptr);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_MapBundlePath(path, sizeof path, name);
        data = LoadSave_ReadBundleFile(name, nullptr);
    } else {
        // No path has been mapped in this branch, so the message shows the script's own name.
        RunnerConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    if (!data) {
        RunnerConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    // The loaded block belongs to this handler and has to be released here.
    MM_FREE(data);
    Result_SetReal(r, NextRequestId);
}

// Needs no file, so passing the argument checks is enough to get the request id.
void F_cloud_string_save(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetReal(r, 0);
    if (!CloudArgs(argc, a)) return;
    Arg_GetString(a, 0);
    Arg_GetString(a, 1);
    Result_SetReal(r, NextRequestId);
}

void F_cloud_synchronise(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, NextRequestId);
}

void F_shop_leave_rating(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    for (int32_t i = 0; i < 4; ++i)
        Arg_GetString(a, i);
    Result_SetUndefined(r);
}

// Where a handler is wrapped in Builtin_Fixed, its template number is the count of leading
// arguments the handler reads without checking argc. analytics_event_ext has -1 instead of a count
// and works from argc.
const BuiltinFunction kRows[] = {
    {"application_get_position", F_application_get_position, 0},
    {"code_is_compiled", F_code_is_compiled, 0},
    {"analytics_event", Builtin_Fixed<1, F_analytics_event>, 1},
    {"analytics_event_ext", Builtin_Fixed<1, F_analytics_event_ext>, -1},
    {"cloud_file_save", F_cloud_file_save, 2},
    {"cloud_string_save", F_cloud_string_save, 2},
    {"cloud_synchronise", F_cloud_synchronise, 0},
    {"shop_leave_rating", Builtin_Fixed<4, F_shop_leave_rating>, 4},
};

} // namespace

void VumoMiscBuiltins_AddRows() {
    Function_AddRows(kRows);
}
