// Runner_InstallHooks: hands core the error display of run, the interpreter's function-object
// call of code and the method cache of lib.
#include "runner/run/startup/runner_hooks.h"

#include "runner/code/objects/script_ref_call.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/objects/script_call.h"
#include "runner/lib/variables/method.h"
#include "runner/run/window/error_display.h"

void Runner_InstallHooks() {
    Error_SetDisplay(&Error_ReportScriptError);
    JS_SetFunctionRunner(&ScriptRef_Call);
    GC_SetShutdownForget(&Method_ForgetCache);
}
