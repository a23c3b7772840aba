// Calls, variables and methods for the game's compiled functions.
#include "game/link/game_script.h"

#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/compiled/method_call.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"

namespace {

// The argument pointers of one call, null-terminated; on the stack for the usual few.
class CPointers {
  public:
    // Stores pointers to the arguments, not copies, so the arguments have to outlive this object.
    // A count of zero or less leaves just the closing null.
    template <class Argument> CPointers(int32_t argc, Argument* args) {
        const size_t count = size_t(argc > 0 ? argc : 0);
        // The inline buffer has to hold the null as well: 15 arguments still fit, while 16 need 17
        // places and go to the heap.
        if (count >= kInline) m_heap.resize(count + 1);
        m_items = count >= kInline ? m_heap.data() : m_inline;
        for (size_t i = 0; i < count; ++i)
            m_items[i] = args[i].Raw();
        m_items[count] = nullptr;
    }
    // A copied m_items would still point into the other object's inline buffer, so copying is
    // ruled out.
    CPointers(const CPointers&) = delete;
    CPointers& operator=(const CPointers&) = delete;
    RValue** Data() { return m_items; }

  private:
    static constexpr size_t kInline = 16;
    RValue* m_inline[kInline];
    std::vector<RValue*> m_heap;
    RValue** m_items;
};

// Passes self as both self and other, as the script and method calls below do. The index is the
// one bound by the runner, so this can't be used before linking.
CValue CallBuiltin(VVObjectBase* self, const NameRef& function, int32_t argc, RValue** pointers) {
    CValue result;
    Builtin_Call(self, self, result.Raw(), argc, function.index, pointers);
    return result;
}

CValue CallScript(ScriptFunction script, VVObjectBase* self, int32_t argc, RValue** pointers) {
    CValue result;
    script(self, self, result.Raw(), argc, pointers);
    return result;
}

CValue CallMethod(VVObjectBase* self, const CValue& method, int32_t argc, RValue** pointers) {
    CValue result;
    Method_Call(self, self, result.Raw(), argc, method.Raw(), pointers);
    return result;
}

// An object target's own variable when reading it is a copy of its cell.
const RValue* CopiedField(const CValue& target, const NameRef& variable) {
    // Null here means that the shortcut doesn't apply, not that the variable is missing; callers
    // go on to a fuller read.
    if (target.Kind() != VALUE_OBJECT || !target.Raw()->pObj) return nullptr;
    return Variable_CopiedOwnCell(target.Raw()->pObj, variable.index);
}

// The instance an id or object index names, as the full path would find it; null for any other
// target.
CInstance* TargetInstance(const CValue& target) {
    // Objects are left out because CopiedField and the full path deal with them directly.
    return target.Kind() == VALUE_OBJECT ? nullptr : Variable_ReadInstance(target.Raw());
}

// An instance's built-in or own variable, read as the full path through its id would read it;
// false when the read needs the full path (a variable whose read is more than a copy of its
// cell).
bool ReadOfInstance(CInstance* instance, const NameRef& variable, CValue& value) {
    if (!instance) return false;
    // Built-in indices go through their getter, and its success is the answer. Own variables take
    // the cell copy below.
    if (variable.index >= 0 && variable.index < instanceBuiltinCount)
        return Variable_GetFromObject(instance, variable.index, ARRAY_INDEX_NONE, value.Raw(),
                                      false, false);
    const RValue* cell = Variable_CopiedOwnCell(instance, variable.index);
    if (!cell) return false;
    value = CValue(cell);
    return true;
}

// The read of any variable through the target by the full path, failures reported.
CValue ReadThrough(const CValue& target, const NameRef& variable) {
    CValue value;
    Variable_Get(target.Raw(), variable.index, ARRAY_INDEX_NONE, value.Raw(), false, false);
    return value;
}

// Game_GetOf with the instance the target names already looked up.
CValue ReadOf(const CValue& target, CInstance* instance, const NameRef& variable) {
    // Tries the cheapest read first: the object's own cell, then the instance already found, then
    // the full path, which is the step that reports a failure.
    if (const RValue* cell = CopiedField(target, variable)) return CValue(cell);
    CValue value;
    if (ReadOfInstance(instance, variable, value)) return value;
    return ReadThrough(target, variable);
}

// The object's own variable when reading it is a copy of its cell.
const RValue* CopiedOwn(VVObjectBase* object, const NameRef& variable) {
    return object ? Variable_CopiedOwnCell(object, variable.index) : nullptr;
}

} // namespace

// Adapts a body that returns a value to the runner's convention of writing into a result slot. The
// scope keeps the name on the stack trace until the copy is done.
RValue* Game_RunScript(const char* name, CValue (*body)(const CScriptCall&), VVObjectBase* self,
                       VVObjectBase* other, RValue* result, int32_t argc, RValue** argv) {
    CStackTraceScope scope(name, 1);
    CValue value = body(CScriptCall{self, other, argc, argv});
    // Freed after the body has run, so an argument that shares storage with the result stays
    // readable throughout the call.
    RValue_Free(result);
    RValue_CopyInto(result, value.Raw());
    return result;
}

// The pointers lead to the caller's own values, so whatever the callee writes through them lands
// in args.
CValue Game_CallArgs(VVObjectBase* self, const NameRef& function, int32_t argc, CValue* args) {
    CPointers pointers(argc, args);
    return CallBuiltin(self, function, argc, pointers.Data());
}

CValue Game_CallArgs(VVObjectBase* self, const NameRef& function, int32_t argc,
                     const CArgument* args) {
    CPointers pointers(argc, args);
    return CallBuiltin(self, function, argc, pointers.Data());
}

CValue Game_ScriptArgs(ScriptFunction script, VVObjectBase* self, int32_t argc, CValue* args) {
    CPointers pointers(argc, args);
    return CallScript(script, self, argc, pointers.Data());
}

CValue Game_ScriptArgs(ScriptFunction script, VVObjectBase* self, int32_t argc,
                       const CArgument* args) {
    CPointers pointers(argc, args);
    return CallScript(script, self, argc, pointers.Data());
}

CValue Game_CallMethodArgs(VVObjectBase* self, const CValue& method, int32_t argc, CValue* args) {
    CPointers pointers(argc, args);
    return CallMethod(self, method, argc, pointers.Data());
}

CValue Game_CallMethodArgs(VVObjectBase* self, const CValue& method, int32_t argc,
                           const CArgument* args) {
    CPointers pointers(argc, args);
    return CallMethod(self, method, argc, pointers.Data());
}

// A null object skips the shortcut and goes to the full path, which handles the failure.
CValue Game_Get(VVObjectBase* object, const NameRef& variable) {
    if (const RValue* cell = CopiedOwn(object, variable)) return CValue(cell);
    return ReadThrough(CValue::Object(object), variable);
}

void Game_Set(VVObjectBase* object, const NameRef& variable, const CValue& value) {
    // The quick write covers plain own variables. When it declines, Game_SetOf takes the full
    // route with the object as target.
    if (object && Variable_SetPlainOwn(object, variable.index, value.Raw())) return;
    Game_SetOf(CValue::Object(object), variable, value);
}

// Goes straight to the built-in accessors without looking at own variables, so the reference has
// to name a built-in.
CValue Game_GetBuiltin(VVObjectBase* self, const NameRef& variable) {
    CValue value;
    Variable_BuiltIn_Get(self, variable.index, ARRAY_INDEX_NONE, value.Raw());
    return value;
}

void Game_SetBuiltin(VVObjectBase* self, const NameRef& variable, const CValue& value) {
    Variable_BuiltIn_Set(self, variable.index, ARRAY_INDEX_NONE, value.Raw());
}

// Compares in place when the cell can be read directly, which saves copying the value. Numbers
// count as equal within g_MathEpsilon.
bool Game_Equals(VVObjectBase* object, const NameRef& variable, const CValue& value) {
    if (const RValue* cell = CopiedOwn(object, variable))
        return RValue_Compare(cell, value.Raw(), g_MathEpsilon, false) == 0;
    return Game_Get(object, variable) == value;
}

bool Game_Is(VVObjectBase* object, const NameRef& variable, const char* text) {
    if (const RValue* cell = CopiedOwn(object, variable)) return CValue::Is(*cell, text);
    return Game_Get(object, variable).Is(text);
}

CValue Game_GetGlobal(const NameRef& variable) {
    return Game_Get(g_GlobalObject, variable);
}

void Game_SetGlobal(const NameRef& variable, const CValue& value) {
    Game_Set(g_GlobalObject, variable, value);
}

// The value read is thrown away; just the success of the lookup counts, so a missing global gives
// false rather than going through the reporting path.
bool Game_GlobalExists(const NameRef& variable) {
    CValue value;
    return Variable_GetFromObject(g_GlobalObject, variable.index, ARRAY_INDEX_NONE, value.Raw(),
                                  false, false);
}

// Takes the full path without trying a shortcut, because the write is to one element and not to
// the whole variable.
void Game_SetElement(VVObjectBase* object, const NameRef& variable, int32_t i,
                     const CValue& value) {
    CValue target = CValue::Object(object);
    Variable_Set(target.Raw(), variable.index, i, value.Raw());
}

void Game_SetGlobalElement(const NameRef& variable, int32_t i, const CValue& value) {
    Game_SetElement(g_GlobalObject, variable, i, value);
}

CValue Game_GetOf(const CValue& target, const NameRef& variable) {
    return ReadOf(target, TargetInstance(target), variable);
}

// Reads like Game_GetOf, but a variable that can't be found gives a default value instead of going
// through ReadThrough and its error report.
CValue Game_FieldOf(const CValue& target, const NameRef& variable) {
    if (const RValue* cell = CopiedField(target, variable)) return CValue(cell);
    CValue value;
    if (ReadOfInstance(TargetInstance(target), variable, value)) return value;
    const bool found =
        target.Kind() == VALUE_OBJECT
            ? Variable_GetFromObject(target.Raw()->pObj, variable.index, ARRAY_INDEX_NONE,
                                     value.Raw(), false, false)
            : Variable_GetFromTargetIndex(target.Int(), variable.index, ARRAY_INDEX_NONE,
                                          value.Raw(), false, false);
    // Returns a fresh default on failure, so nothing a failed read may have left in value gets
    // out.
    return found ? value : CValue();
}

// Looks up the instance once, so that repeated reads of one target skip the search. The lookup
// isn't renewed, so use the object for a short run of reads during which the instance stays alive.
CGameTarget::CGameTarget(const CValue& target)
    : m_target(target), m_instance(TargetInstance(target)) {}

CValue CGameTarget::Get(const NameRef& variable) const {
    return ReadOf(m_target, m_instance, variable);
}

void Game_SetOf(const CValue& target, const NameRef& variable, const CValue& value) {
    // A write through an id or object index reaches only own variables; built-ins such as x
    // go through their setters.
    if (target.Kind() != VALUE_OBJECT && variable.index >= 0 &&
        variable.index < BUILTIN_VARIABLE_LIMIT) {
        // Reached for an id or object index with an index from 0 up to, but not including, the
        // built-in limit. Object targets and user variables go on to Variable_Set.
        Variable_SetOnTarget(target.Raw(), variable.index, ARRAY_INDEX_NONE, value.Raw());
        return;
    }
    Variable_Set(target.Raw(), variable.index, ARRAY_INDEX_NONE, value.Raw());
}

CValue Game_MakeMethod(ScriptFunction entry, VVObjectBase* boundSelf) {
    CValue method;
    Method_Create(method.Raw(), entry, boundSelf);
    return method;
}

// The method is bound to the same object that stores it, so it runs with that object as self
// whoever calls it.
void Game_BindMethod(VVObjectBase* self, const NameRef& variable, ScriptFunction entry) {
    Game_Set(self, variable, Game_MakeMethod(entry, self));
}

// Tells whether calling the method from self would run this entry on self, so a caller can
// recognise a known function before calling it.
bool Game_MethodRuns(const CValue& method, VVObjectBase* self, ScriptFunction entry) {
    // Has to come before the cast, which is valid just for function objects.
    if (!RValue_IsFunctionObject(method.Raw())) return false;
    const auto* function = static_cast<const CScriptRef*>(method.Raw()->pObj);
    if (function->compiledEntry != entry) return false;
    const RValue& bound = function->boundSelf;
    // A method bound to nothing runs on its caller, so it counts as bound to self. One bound to
    // another object gives false even when the entry matches.
    return (bound.Kind() == VALUE_OBJECT && bound.pObj ? bound.pObj : self) == self;
}
