// lfc_release_mode: a true argument switches the argument checks of the release-mode built-ins
// off, a false one on again.
#include "runner/lib/release_mode_builtins.h"
#include "runner/code/arguments.h"
#include "runner/code/builtin_registry.h"
#include "runner/run/release_mode.h"

namespace {

void F_LfcReleaseMode(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Runner_SetReleaseMode(Arg_GetReal(args, 0) < 0.5);
}

} // namespace

void ReleaseModeBuiltins_AddRows() {
    Function_Add("lfc_release_mode", F_LfcReleaseMode, 1, false);
}
