// The extension built-ins: queries of the data file's packages, and libraries bound and called
// by scripts themselves.
#include "runner/code/extensions/extension_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

// The package named by argument 0, or -1 after the count error when the count is wrong.
bool PackageArgument(int32_t argc, RValue* args, int32_t wanted, const char* countError,
                     int32_t* package) {
    // The count must match exactly, and it is checked before argument 0 is read. On false the
    // error is already reported and package is not set, so callers must return without using it.
    if (argc != wanted) {
        Error_Report("%s", countError);
        return false;
    }
    *package = Extension_FindPackage(Arg_GetString(args, 0));
    // An unknown name is not a failure here: the result is true with package at -1, and the
    // callers pass that on.
    return true;
}

void extension_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t package;
    if (!PackageArgument(argc, args, 1,
                         "extension_exists() - requires one argument to be passed in", &package))
        return;
    // Package 0 is a valid one, so the test is for 0 or more: -1 answers 0, and package 0 answers
    // 1.
    RealResult(r, package >= 0 ? 1 : 0);
}

void extension_get_version(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t package;
    // With a wrong count r is left as it came; otherwise Extension_GetVersion fills it, also for
    // package -1.
    if (PackageArgument(argc, args, 1,
                        "extension_get_version() - requires one argument to be passed in",
                        &package))
        Extension_GetVersion(package, r);
}

void extension_get_options(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t package;
    if (PackageArgument(argc, args, 1,
                        "extension_get_options() - requires one argument to be passed in",
                        &package))
        Extension_GetOptions(package, r);
}

void extension_get_option_count(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc,
                                RValue* args) {
    int32_t package;
    if (PackageArgument(argc, args, 1,
                        "extension_get_option_count() - requires one argument to be passed in",
                        &package))
        Extension_GetOptionCount(package, r);
}

void extension_get_option_names(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc,
                                RValue* args) {
    int32_t package;
    if (PackageArgument(argc, args, 1,
                        "extension_get_option_names() - requires one argument to be passed in",
                        &package))
        Extension_GetOptionNames(package, r);
}

void extension_get_option_value(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc,
                                RValue* args) {
    int32_t package;
    // The option name in argument 1 is read only once the count of 2 has been confirmed.
    if (PackageArgument(argc, args, 2,
                        "extension_get_option_value() - requires two arguments to be passed in",
                        &package))
        Extension_GetOptionValue(package, Arg_GetString(args, 1), r);
}

bool RefusedInWallpaper(const char* name) {
    // True means that the error has been reported and the caller must stop at once.
    if (!g_RunnerSettings.wallpaper) return false;
    Error_Report("Error :: %s invalid in a Live Wallpaper\n", name);
    return true;
}

void external_define(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // The answer is set to -1 first, so each early return below leaves -1, and only a successful
    // definition replaces it.
    RealResult(r, -1);
    if (RefusedInWallpaper("external_define")) return;
    // Argument 4 holds the number of parameters, so at least five arguments must be there before
    // it can be read.
    if (argc <= 4) {
        Error_Report("Wrong number of arguments to external_define()");
        return;
    }
    const char* library = Arg_GetString(args, 0);
    const char* name = Arg_GetString(args, 1);
    const int32_t callType = Arg_GetInt32(args, 2);
    const int32_t resultType = Arg_GetInt32(args, 3);
    const int32_t n = Arg_GetInt32(args, 4);
    // Five fixed arguments come before one type per parameter, so n = 2 needs argc = 7. The sum is
    // made in 64 bits because a huge n from the script would overflow an int32_t. As argc is at
    // least 5 here, a negative n fails too.
    if (int64_t(n) + 5 != argc) {
        Error_Report("Wrong number of arguments to external_define()");
        return;
    }
    // The flags array has 16 entries, so this must come before the loop that fills it.
    if (n > 16) {
        Error_Report("DLL functions can have at most 16 arguments");
        return;
    }
    int32_t flags[16] = {};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t type = Arg_GetInt32(args, 5 + i);
        // Above four parameters each type must be 0: with n = 5 and types 0, 0, 1 the loop stops
        // at the third. With four or fewer, other types pass.
        if (n > 4 && type != 0) {
            Error_Report("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        // Only type 1 sets the flag; any other value counts as 0.
        flags[i] = type == 1 ? 1 : 0;
    }
    const int32_t id = Extension_ExternalDefine(library, name, callType, n, flags, resultType == 1);
    // r still holds the -1 written at the start, so the script gets -1 after the error.
    if (id == -1) {
        Error_Report("Error defining an external function.");
        return;
    }
    RealResult(r, id);
}

void external_call(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args) {
    if (RefusedInWallpaper("external_call")) return;
    // With no arguments the id becomes -1 without reading args, and the call answers -1 and
    // reports no error.
    const int32_t id = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    if (id < 0) {
        RealResult(r, -1);
        return;
    }
    // The id is dropped from the list: with argc = 3 the library function gets two arguments,
    // beginning at args[1].
    Extension_CallDLL(self, other, id, argc - 1, args + 1, r);
}

void external_free(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Nothing is written to r, on this path or after the library has been freed.
    if (RefusedInWallpaper("external_free")) return;
    Extension_ExternalFree(Arg_GetString(args, 0));
}

// The last field is the argument count, equal to the count each function passes to
// PackageArgument.
const BuiltinFunction kExtensionRows[] = {
    {"extension_exists", extension_exists, 1},
    {"extension_get_version", extension_get_version, 1},
    {"extension_get_options", extension_get_options, 1},
    {"extension_get_option_count", extension_get_option_count, 1},
    {"extension_get_option_names", extension_get_option_names, 1},
    {"extension_get_option_value", extension_get_option_value, 2},
};

// The rows with -1 take a varying number of arguments, so external_define and external_call look
// at argc themselves.
const BuiltinFunction kExternalRows[] = {
    {"external_define", external_define, -1},
    {"external_call", external_call, -1},
    {"external_free", external_free, 1},
};

} // namespace

void ExtensionBuiltins_AddRows() {
    Function_AddRows(kExtensionRows);
}

// Kept apart from ExtensionBuiltins_AddRows, so the two tables can be registered independently.
void ExternalBuiltins_AddRows() {
    Function_AddRows(kExternalRows);
}
