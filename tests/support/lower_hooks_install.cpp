// The hooks of test programs that link only the runner's lower layers, installed before any test
// runs: an error display that keeps the last text and sets error_occurred (no error is thrown,
// and after an aborting error it keeps nothing more), a collector shut-down with no method cache
// to forget, and a function runner that calls native methods (script code needs the
// interpreter, which these programs leave out).
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/objects/script_ref.h"
#include "tests/support/error_capture.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string g_last;
bool g_fatalKept = false;

// As the runner's display: an aborting error is the last one kept until the reset.
void Keep(const char* text, bool abortByDefault) {
    if (g_fatalKept) return;
    g_last = text;
    g_fatalKept = abortByDefault;
    Error_SetOccurred(true);
}

int32_t CallNative(VVObjectBase* self, VVObjectBase* other, RValue* result, VVObjectBase* function,
                   int32_t argc, RValue* args) {
    auto* f = static_cast<CScriptRef*>(function);
    if (!f->nativeHandler) {
        std::fputs("a script method needs the interpreter, which this test program does not link\n",
                   stderr);
        std::abort();
    }
    if (f->boundSelf.Kind() == VALUE_OBJECT && f->boundSelf.pObj) self = f->boundSelf.pObj;
    COwnerScope owner(self);
    f->nativeHandler(result, self, other, argc, args);
    return 0;
}

[[maybe_unused]] const bool g_installed =
    (Error_SetDisplay({[](const char* text, bool abort, bool) { Keep(text, abort); }, &Keep}),
     GC_SetShutdownForget([] {}), JS_SetFunctionRunner(&CallNative), true);

} // namespace

void ErrorCapture_Reset() {
    g_last.clear();
    g_fatalKept = false;
    Error_SetOccurred(false);
}

void ErrorCapture_ResetRun() {
    ErrorCapture_Reset();
}

std::string ErrorCapture_Last() {
    return g_last;
}
