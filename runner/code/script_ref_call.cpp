// ScriptRef_Call: bound self, then the native handler or the compiled entry point.
#include "runner/code/script_ref_call.h"

#include <cstddef>
#include <vector>

#include "runner/core/gc_owner_stack.h"
#include "runner/core/script_ref.h"

// Prefers the native handler over the compiled entry; with neither, result is left untouched and
// the call still returns 0.
int32_t ScriptRef_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, VVObjectBase* function,
                       int32_t argc, RValue* args) {
    auto* f = static_cast<CScriptRef*>(function);
    // A bound self replaces the caller's only when it is a non-null object; other passes through
    // unchanged.
    if (f->boundSelf.Kind() == VALUE_OBJECT && f->boundSelf.pObj) self = f->boundSelf.pObj;
    if (f->nativeHandler) {
        GCOwner_Push(self);
        f->nativeHandler(result, self, other, argc, args);
        GCOwner_Pop(1);
    } else if (f->compiledEntry) {
        GCOwner_Push(self);
        // Compiled code takes an array of pointers, so each points into the caller's args; a
        // negative argc gives an empty array.
        std::vector<RValue*> pointers(static_cast<std::size_t>(argc > 0 ? argc : 0));
        for (int32_t i = 0; i < argc; ++i) pointers[static_cast<std::size_t>(i)] = &args[i];
        f->compiledEntry(self, other, result, argc, pointers.data());
        GCOwner_Pop(1);
    }
    return 0;
}
