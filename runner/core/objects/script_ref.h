// CScriptRef: a callable value (method or function object), bound or unbound.
#pragma once

#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_function.h"

class CCode;

// Has-instance hook: 0 no, 1 yes, 2 the function has no object prototype.
using HasInstanceHook = int32_t (*)(VVObjectBase* function, const RValue* value);

class CScriptRef : public VVObjectBase {
public:
    CCode* code = nullptr;
    BuiltinHandler nativeHandler = nullptr;
    int32_t nativeCount = 0; // arguments the native handler reads: it is given at least these
    ScriptFunction compiledEntry = nullptr;
    RValue staticScope;
    RValue boundSelf;
    VVObjectBase* constructPrototype = nullptr;
    HasInstanceHook hasInstance = nullptr;
    BuiltinHandler construct = nullptr;
    void* hook4 = nullptr;
    const char* name = nullptr; // the script's name; none for built-in function objects

    CScriptRef(int32_t slotCount, int32_t defaultKind);
    ~CScriptRef() override;

    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};

// result: "function", or "function " and the function's name when it has one.
void Function_ToText(RValue* result, const CScriptRef* function);

// The shared "[[Method]]" prototype of every method, made on first use.
VVObjectBase* ScriptRef_MethodPrototype();
// Drops the shared prototype at shut-down; the next method makes a new one.
void ScriptRef_ForgetMethodPrototype();
