// The script-object built-ins: construction, literals, the special values and the type tests.
#include "runner/code/objects/script_object_functions.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/compiled/target_instances.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/objects/script_accessor.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"

#include <alloca.h>
#include <cstring>

namespace {

// Implements the built-ins behind construction, literals, scope values and type tests, and
// registers them by name. The handlers take the same parameters and hand their answer back through
// result; problems go to Error_Report or, for names that do not exist, to JS_ThrowReferenceError.
// While members or elements are filled in, a COwnerScope names the object that owns the writes,
// and a pointer stored straight into an object is followed by GC_WriteBarrier. Constructor methods
// and statics objects are made on demand and then kept, so repeated calls meet the same ones.
constexpr int32_t kScriptIdBase = 100000;
// Script names of compiled code start with "lfc_Script_".
constexpr size_t kCompiledScriptPrefix = 11;
constexpr uint32_t kMemberAttributes = 7;

void SetBool(RValue* result, bool b) {
    result->val = b ? 1 : 0;
    result->flags = 0;
    result->kind = VALUE_BOOL;
}

void SetObjectOrNone(RValue* result, VVObjectBase* object) {
    // Frees what result held, so result must be a valid value on entry.
    RValue_Free(result);
    result->flags = 0;
    RValue_SetObject(result, object);
}

// The global member that holds a script's constructor method, made on first use.
const RValue* ScriptConstructor(int32_t id, VVObjectBase* self, VVObjectBase* other) {
    // The id includes the base while the script table counts from 0: id 100003 reads entry 3.
    CScript* script = Script_Data(id - kScriptIdBase);
    if (!script || !script->name || !g_GlobalObject) return nullptr;
    size_t length = std::strlen(script->name);
    // The prefix is cut by length, not by comparing it: "lfc_Script_Foo" gives "Foo".
    const char* name = length > kCompiledScriptPrefix ? script->name + kCompiledScriptPrefix : "";
    RValue* member = g_GlobalObject->GetVarByName(name);
    // A member that is already set is returned as it stands, so the method object is made once and
    // later constructions share it.
    if (member->Kind() != VALUE_UNSET) return member;
    RValue made{};
    RValue_InitUndefined(&made);
    RValue args[2]{};
    RValue_SetObject(&args[0], nullptr);
    args[1].val = id;
    args[1].kind = VALUE_REAL;
    method(&made, self, other, 2, args);
    // The member lives in the global object, so that object has to be the owner while the copy is
    // stored.
    COwnerScope owner(g_GlobalObject);
    RValue_Free(member);
    RValue_Copy(member, &made);
    // This points at the global object's own cell, so the caller must not free it.
    return member;
}

// Creates the object before it looks at the constructor, so result already holds a plain object on
// every early return. args[0] is the constructor, either a function object or a script id, and the
// remaining arguments are passed on to it.
void F_NewLFCObject(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    JS_CreateObject(result);
    VVObjectBase* made = result->pObj;
    // With argc 0 the constructor points at this unset local, which passes by the reference error
    // and is left to the function test further down.
    RValue unset{};
    unset.kind = VALUE_UNSET;
    const RValue* constructor = argc > 0 ? &args[0] : &unset;
    if (argc > 0 && constructor->Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        // A handler took it: nothing is constructed; else the report below says what failed.
        if (g_VMException.inFlight) return;
    }
    // A numeric constructor is swapped for the method kept in the global object. If the id names
    // no script, constructor stays the number and the function test rejects it.
    if (constructor->Kind() != VALUE_OBJECT && constructor->Kind() != VALUE_UNSET) {
        int32_t id = Arg_GetInt32(args, 0);
        if (id >= kScriptIdBase && Script_Exists(id))
            if (const RValue* found = ScriptConstructor(id, self, self)) constructor = found;
    }
    if (!RValue_IsFunctionObject(constructor)) {
        Error_Report("Trying to construct something that isn't a function");
        return;
    }
    auto* function = static_cast<CScriptRef*>(constructor->pObj);
    if (!(function->flags & OBJECT_FLAG_CONSTRUCTOR))
        Error_Report("target function for 'new' must be a constructor");
    // A constructor without a construction prototype leaves the plain object's prototype.
    if (function->constructPrototype) {
        made->prototype = function->constructPrototype;
        GC_WriteBarrier(made, made->prototype);
    }
    COwnerScope owner(made);
    // The function object is shared between constructions, so each one overwrites the binding left
    // by the one before.
    RValue_SetObject(&function->boundSelf, made);
    GC_WriteBarrier(function, made);
    // argc counts the constructor too: argc 3 passes two arguments.
    int32_t n = argc > 1 ? argc - 1 : 0;
    // The extra element keeps the size above zero when there are no arguments. The pointers lead
    // into args, so nothing is copied and nothing needs freeing.
    auto** pointers = static_cast<RValue**>(alloca(sizeof(RValue*) * static_cast<size_t>(n + 1)));
    for (int32_t i = 0; i < n; ++i)
        pointers[i] = &args[i + 1];
    // Takes the constructor's return value, which is dropped: result stays the new object whatever
    // the constructor returns.
    RValue scratch{};
    RValue_InitUndefined(&scratch);
    Method_Call(made, self, &scratch, n, constructor, pointers);
    RValue_Free(&scratch);
}

void F_NewLFCArray(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    RValue_Free(result);
    RValueArray* array = Array_Create();
    result->pRefArray = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    // The stamp is 0 while the elements are copied and is put back at the end. A return added in
    // between would leave it at 0 for the code that runs next.
    int64_t stamp = g_ArrayOwnerStamp;
    g_ArrayOwnerStamp = 0;
    COwnerScope owner(self);
    // Going from the last element down sizes the array in one step: with three arguments the
    // length becomes 3 at i = 2, and the lower indexes find room. With no arguments the array
    // stays empty.
    for (int32_t i = argc - 1; i >= 0; --i) {
        if (i >= array->length) Array_SetLength(array, i + 1);
        RValue_Copy(array->Item(i), &args[i]);
    }
    g_ArrayOwnerStamp = stamp;
}

void F_This(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, RValue*) {
    SetObjectOrNone(result, self);
}

void F_Other(RValue* result, VVObjectBase*, VVObjectBase* other, int32_t, RValue*) {
    SetObjectOrNone(result, other);
}

void F_Global(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    SetObjectOrNone(result, g_GlobalObject);
}

void F_GlobalScope(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    SetObjectOrNone(result, g_GlobalScope);
}

void F_Null(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_NULL;
}

void F_NullObject(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    SetObjectOrNone(result, nullptr);
}

void F_Print(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DebugConsole->Output("%s", Arg_GetString(args, 0));
}

void F_TypeOf(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* name;
    switch (args[0].Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        name = "number";
        break;
    case VALUE_STRING:
        name = "string";
        break;
    case VALUE_UNDEFINED:
    // An unset value gets an answer here, while F_New and F_InstanceOf raise a reference error for
    // it.
    case VALUE_UNSET:
        name = "undefined";
        break;
    case VALUE_OBJECT:
        name = RValue_IsFunctionObject(&args[0]) ? "function" : "object";
        break;
    // Null answers "object", as typeof does in JavaScript.
    case VALUE_NULL:
        name = "object";
        break;
    case VALUE_BOOL:
        name = "boolean";
        break;
    // Kinds without a case of their own end here, arrays among them.
    default:
        name = "[[unknown]]";
        break;
    }
    RValue_SetString(result, name);
}

// Leaves the making of the object to the function's construct hook, unlike F_NewLFCObject, which
// creates it first and then runs the function on it. Arguments that cannot be constructed leave
// result as the caller set it.
void F_New(RValue* result, VVObjectBase*, VVObjectBase* other, int32_t argc, RValue* args) {
    if (argc > 0 && args[0].Kind() == VALUE_OBJECT) {
        if (!RValue_IsFunctionObject(&args[0])) {
            Error_Report("Trying to construct something that isn't a function");
            return;
        }
        auto* function = static_cast<CScriptRef*>(args[0].pObj);
        if (!function->construct) {
            Error_Report("Trying to construct something that does not have a constructor");
            return;
        }
        COwnerScope owner(function);
        // The hook gets the function itself as self, and only the arguments after it: argc 3
        // passes two.
        function->construct(result, function, other, argc - 1, args + 1);
        return;
    }
    if (argc > 0 && args[0].Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    Error_Report("Trying to construct something which isn't an object");
}

// Clears the argument cell in place and answers undefined. The object is not destroyed here; this
// cell merely lets go of it. Without an argument only result is set.
void F_Delete(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc > 0) {
        RValue_Free(&args[0]);
        RValue_InitUndefined(&args[0]);
    }
    RValue_Free(result);
    RValue_InitUndefined(result);
}

// The operands arrive right side first: for x instanceof F, args[0] is F and args[1] is x. The
// messages for unset values follow that order.
void F_InstanceOf(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    if (args[1].Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (args[0].Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    // Set before the remaining checks, so that each early return below answers false.
    SetBool(result, false);
    if (args[0].Kind() != VALUE_OBJECT) {
        Error_Report("Trying to look for instances of something which isn't an object");
        return;
    }
    // A null object has no instances, which counts as a plain false and is not reported.
    if (!args[0].pObj) return;
    if (!RValue_IsFunctionObject(&args[0])) {
        Error_Report("Trying to find instances of something which isn't a function (2)");
        return;
    }
    auto* function = static_cast<CScriptRef*>(args[0].pObj);
    if (!function->hasInstance) {
        Error_Report("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // The hook answers 1 for an instance and 2 when the tested value is not an object; any other
    // answer leaves the false set above.
    int32_t answer = function->hasInstance(function, &args[1]);
    if (answer == 2)
        Error_Report("Left-hand side of instanceof is not an object");
    else if (answer == 1)
        SetBool(result, true);
}

void F_GetInstance(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* args) {
    SetObjectOrNone(result, Instance_FirstOfTarget(self, other, Arg_GetInt32(args, 0)));
}

void F_NewObject(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    JS_CreateObject(result);
    VVObjectBase* made = result->pObj;
    COwnerScope owner(made);
    // The arguments are name and value pairs: "x", 1, "y", 2 fills two members. A last name
    // without a value is ignored, because i + 1 must stay below argc.
    for (int32_t i = 0; i + 1 < argc; i += 2) {
        const char* name = RValue_GetText(&args[i]);
        // A pair whose name is not a string is skipped, and the pairs after it are still stored.
        if (args[i].Kind() != VALUE_STRING || !name) continue;
        RValue* cell = made->GetSlot(Variable_GetIdOrAdd(name));
        // A repeated name can come back to a filled cell, so the old value is freed and the last
        // one wins.
        RValue_Free(cell);
        RValue_Copy(cell, &args[i + 1]);
        // Written after the copy, so that the member's attributes replace whatever flags the copy
        // left.
        cell->flags = kMemberAttributes;
    }
}

// Stores the function object held by the argument into the accessor's slot, kind accessor.
void SetAccessorSlot(VVObjectBase* accessor, int32_t slot, const RValue* function) {
    // Other values leave the slot as Accessor_Create made it.
    if (function->Kind() != VALUE_OBJECT || !function->pObj) return;
    accessor->slots[slot].pObj = function->pObj;
    accessor->slots[slot].flags = 0;
    accessor->slots[slot].kind = VALUE_ACCESSOR;
    GC_WriteBarrier(accessor, function->pObj);
}

// The arguments are crossed on the way in: args[0] goes to slot 1 and args[1] to slot 0. A missing
// argument leaves its slot as created.
void F_NewProperty(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    VVObjectBase* accessor = Accessor_Create();
    if (argc > 1) SetAccessorSlot(accessor, 0, &args[1]);
    if (argc > 0) SetAccessorSlot(accessor, 1, &args[0]);
    SetObjectOrNone(result, accessor);
}

// The statics object of the function being run: the interpreter's code unit, else the
// compiled script of the innermost call-trace record; null outside both.
VVObjectBase* RunningStatics() {
    if (g_VMCurrentContext && g_VMCurrentContext->code)
        return Code_StaticsOf(g_VMCurrentContext->code);
    if (!g_StackTraceHead) return nullptr;
    // The trace record carries just a name, so the script has to be found through it; a name that
    // gives no script record ends in null.
    CScript* script = Script_Data(Script_Find(g_StackTraceHead->functionName));
    return script ? Script_StaticsOf(script) : nullptr;
}

// Static inheritance: the running function's statics take the named script's as prototype.
void F_CopyStatic(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    VVObjectBase* statics = RunningStatics();
    CScript* parent = Script_Data(Arg_GetInt32(args, 0));
    if (!statics || !parent) return;
    // The parent's statics are made here if nothing has used them yet, so the child may run before
    // the parent. This replaces the root prototype that Statics_Create had set, which is then
    // reached through the parent's chain.
    statics->prototype = Script_StaticsOf(parent);
    GC_WriteBarrier(statics, statics->prototype);
}

} // namespace

void InitScriptObjectFunctions() {
    // Script code reaches the handlers through these names, so a name changed here no longer
    // matches the calls that use it.
    static const BuiltinFunction kRows[] = {
        {"@@NewLFCObject@@", F_NewLFCObject, 0},
        {"@@NewLFCArray@@", F_NewLFCArray, 0},
        {"@@This@@", F_This, 0},
        {"@@Global@@", F_Global, 0},
        {"$PRINT", F_Print, 1},
        {"@@typeof@@", F_TypeOf, 1},
        {"@@new@@", F_New, 1},
        {"@@delete@@", F_Delete, 1},
        {"exception_unhandled_handler", exception_unhandled_handler, 1},
        {"@@instanceof@@", F_InstanceOf, 2},
        {"@@Null@@", F_Null, 0},
        {"@@NullObject@@", F_NullObject, 0},
        {"@@Other@@", F_Other, 0},
        {"@@GetInstance@@", F_GetInstance, 1},
        {"@@GlobalScope@@", F_GlobalScope, 0},
        {"@@NewObject@@", F_NewObject, 0},
        {"@@NewProperty@@", F_NewProperty, 0},
        {"@@CopyStatic@@", F_CopyStatic, 1},
    };
    Function_AddRows(kRows);
    VM_AddFunctions();
}
