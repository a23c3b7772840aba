// lfc_release_mode: a true argument switches the argument checks of the release-mode built-ins
// off, a false one on again.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/lib/system/release_mode_builtins.h"
#include "runner/run/startup/release_mode.h"

namespace {

void F_LfcReleaseMode(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Runner_SetReleaseMode(Arg_GetReal(args, 0) < 0.5);
}

} // namespace

void ReleaseModeBuiltins_AddRows() {
    Function_Add("lfc_release_mode", F_LfcReleaseMode, 1, false);
}
