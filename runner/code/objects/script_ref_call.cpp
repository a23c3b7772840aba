// ScriptRef_Call: bound self, then the native handler or the compiled entry point, with self
// on the collector's owner stack.
#include "runner/code/objects/script_ref_call.h"

#include "runner/code/compiled/code_unit.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/objects/handler_call.h"
#include "runner/core/objects/script_ref.h"

#include <alloca.h>

// Settles which object is self, then runs the function by the first means it has: the native
// handler, the compiled entry point, or the code unit. The chosen self owns the writes for the
// length of that call. The return value comes from the interpreter's in-flight flag, read once the
// call is over.
int32_t ScriptRef_Call(VVObjectBase* self, VVObjectBase* other, RValue* result,
                       VVObjectBase* function, int32_t argc, RValue* args) {
    auto* f = static_cast<CScriptRef*>(function);
    // Must come before the owner scopes, so that ownership follows the bound object and not the
    // caller's self.
    if (f->boundSelf.Kind() == VALUE_OBJECT && f->boundSelf.pObj) self = f->boundSelf.pObj;
    if (f->nativeHandler) {
        COwnerScope owner(self);
        Handler_Call(f->nativeHandler, f->nativeCount, result, self, other, argc, args);
    } else if (f->compiledEntry) {
        COwnerScope owner(self);
        int32_t n = argc > 0 ? argc : 0;
        // The callee gets pointers into args, so what it writes to an argument lands there. The
        // extra element keeps the size above zero.
        auto** pointers =
            static_cast<RValue**>(alloca(sizeof(RValue*) * static_cast<size_t>(n + 1)));
        for (int32_t i = 0; i < n; ++i)
            pointers[i] = &args[i];
        f->compiledEntry(self, other, result, argc, pointers);
    } else if (f->code) {
        COwnerScope owner(self);
        f->code->Execute(self, other, result, nullptr, argc, args);
    }
    return g_VMException.inFlight ? 2 : 0;
}
