// method: bound and unbound methods over built-ins and scripts, the cache of unbound methods,
// and finding a method's function again.
#include "runner/code/compiled/method.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/compiled/target_instances.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/system/code_link.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

// Builds method values from a target and a function. The method built-in first resolves the target
// to an object to bind, then turns an existing method, a built-in row or a script into a
// CScriptRef. Unbound methods made from an index are shared through one map, while bound ones are
// made anew for each call. The lookups go the other way, from a method back to its script or
// index, by comparing code, compiled function or built-in handler.
constexpr int32_t kNoBindingId = -16;

COpenHashMap<IntKey, CScriptRef*>* g_methodCache = nullptr;

COpenHashMap<IntKey, CScriptRef*>& Cache() {
    if (!g_methodCache) g_methodCache = new COpenHashMap<IntKey, CScriptRef*>(8);
    return *g_methodCache;
}

// An unbound method kept for every later request of the same index.
void Remember(int32_t index, CScriptRef* made) {
    // The map holds a plain pointer, so the method is also entered in the object container.
    Cache().InsertInt(index, made);
    ObjectContainer_Add(made);
}

// The object to bind: null for none. False when an instance id names no instance.
bool ResolveTarget(const RValue* target, VVObjectBase* self, VVObjectBase* other,
                   VVObjectBase** bound) {
    *bound = nullptr;
    if (target->Kind() == VALUE_UNDEFINED) return true;
    // An object value is taken as it is; with a null pointer inside, the caller sees no binding.
    if (target->Kind() == VALUE_OBJECT) {
        *bound = target->pObj;
        return true;
    }
    int32_t id = RValue_ToInt32(target);
    *bound = Instance_FirstOfTarget(self, other, id);
    // Finding nothing is an error except for id -16, which then succeeds with bound left null.
    if (*bound || id == kNoBindingId) return true;
    Error_Report("Unable to find instance for id %d", id);
    return false;
}

void Bind(CScriptRef* made, VVObjectBase* bound) {
    if (!bound) return;
    RValue_SetObject(&made->boundSelf, bound);
    // The collector has to be told of a reference newly stored in an existing object.
    GC_WriteBarrier(made, bound);
}

CScriptRef* ScriptMethod(CScript* script, VVObjectBase* bound) {
    auto* made = new CScriptRef(g_CodeLink.userVariableTableSize, VALUE_UNSET);
    made->className = "method";
    made->name = script->name;
    VVObjectBase* statics = Script_StaticsOf(script);
    RValue_SetObject(&made->staticScope, statics);
    GC_WriteBarrier(made, statics);
    if (script->codeIndex < 0) made->flags |= OBJECT_FLAG_CONSTRUCTOR;
    // Bytecode comes first; the compiled function is used only when the script has no code unit.
    if (script->code)
        made->code = script->code;
    else if (script->entry)
        made->compiledEntry = script->entry->function.script;
    Bind(made, bound);
    return made;
}

void SetResult(RValue* result, VVObjectBase* object) {
    RValue_Free(result);
    RValue_SetObject(result, object);
}

} // namespace

CScript* Method_Script(const CScriptRef* m) {
    if (m->code) {
        for (int32_t i = Script_Number() - 1; i >= 0; --i) {
            CScript* script = Script_Data(i);
            if (script && script->code == m->code) return script;
        }
        return nullptr;
    }
    return m->compiledEntry ? Script_FindByFunction(m->compiledEntry) : nullptr;
}

CScript* Method_ScriptOfIndex(int32_t index) {
    // 100003 goes straight to row 3 of the table. A smaller or negative number is compared with
    // each stored code index, sign included, and the first match wins.
    if (index >= FUNCTION_INDEX_SCRIPT) return Script_Data(index);
    for (int32_t i = 0; i < Script_Number(); ++i) {
        CScript* script = Script_Data(i);
        if (script && script->codeIndex == index) return script;
    }
    return nullptr;
}

int32_t Method_GetFunctionIndex(const CScriptRef* m) {
    if (m->code || m->compiledEntry) {
        // Walks down, so of several scripts sharing the code or function the highest number wins:
        // a match in row 3 gives 100003.
        for (int32_t i = Script_Number() - 1; i >= 0; --i) {
            CScript* script = Script_Data(i);
            if (!script) continue;
            bool same = m->code
                            ? script->code == m->code
                            : script->entry && script->entry->function.script == m->compiledEntry;
            if (same) return FUNCTION_INDEX_SCRIPT + i;
        }
        return -1;
    }
    for (int32_t i = Builtin_Count() - 1; i >= 0; --i)
        if (m->nativeHandler && Builtin_Row(i)->handler == m->nativeHandler) return i;
    return -1;
}

void Method_ForgetCache() {
    // Only the map goes; the methods it pointed to are not deleted here.
    delete g_methodCache;
    g_methodCache = nullptr;
}

void method(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args) {
    if (argc < 2) return;
    VVObjectBase* bound = nullptr;
    if (!ResolveTarget(&args[0], self, other, &bound)) return;
    const RValue* function = &args[1];

    if (function->Kind() == VALUE_OBJECT) {
        if (!function->pObj || function->pObj->kind != OBJECT_KIND_SCRIPTREF) return;
        auto* source = static_cast<CScriptRef*>(function->pObj);
        CScript* script = Method_Script(source);
        SetResult(result, script ? ScriptMethod(script, bound) : source);
        return;
    }

    int32_t index = RValue_ToInt32(function);
    // Only unbound methods may be shared, since a bound one would carry its object into later
    // requests for the same index.
    if (!bound) {
        if (CScriptRef** cached = Cache().FindInt(index)) {
            SetResult(result, *cached);
            return;
        }
    }
    if (index == -1) return;
    // Built-in rows are tried first, so a code index below Builtin_Count() does not reach the
    // script search.
    if (index >= 0 && index < Builtin_Count()) {
        const BuiltinFunction* row = Builtin_Row(index);
        auto* made = static_cast<CScriptRef*>(
            JS_CreateBuiltinFunction(row->handler, row->argumentCount, false));
        if (bound)
            Bind(made, bound);
        else
            Remember(index, made);
        SetResult(result, made);
        return;
    }
    // Indices with this bit set leave the result as it was. Small negative numbers such as -2 have
    // it too, while a constructor's code index like 0x80000005 does not and goes on to the search.
    if (index & 0x1000000) return;
    CScript* script = Method_ScriptOfIndex(index);
    if (!script) {
        // A missing script: an object value without an object.
        SetResult(result, nullptr);
        return;
    }
    CScriptRef* made = ScriptMethod(script, bound);
    if (!bound) Remember(index, made);
    SetResult(result, made);
}
