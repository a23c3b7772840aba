// The script built-ins: calling a built-in or script chosen at run time, and asking whether a
// script exists and what it is called.
#include "runner/lib/game/script_builtins.h"

#include <algorithm>
#include <memory>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/lib/assets/ref_exists.h"

namespace {

// Resolves a function chosen at run time and calls or names it. One index space covers both kinds
// of function: built-ins up to this limit and scripts from FUNCTION_INDEX_SCRIPT on.
// script_execute and script_execute_ext differ in where the arguments come from, then both go
// through CallIndex, which picks the built-in row or the script. The two query built-ins read the
// same indexes without calling anything.
constexpr int32_t kBuiltinIndexLimit = 99999;

// The function index of the first argument: a method's, else the script handle read unbounded.
int32_t FunctionIndexArg(RValue* args) {
    // A method value has to be tested for first, since it carries its function inside an object
    // and not as a plain handle.
    if (RValue_IsFunctionObject(&args[0]))
        return Method_GetFunctionIndex(static_cast<CScriptRef*>(args[0].pObj));
    return Arg_GetRefIndex(args, 0, REF_TAG_SCRIPT, false);
}

const BuiltinFunction* BuiltinAt(int32_t index) {
    return index >= 0 && index <= kBuiltinIndexLimit ? Builtin_Row(index) : nullptr;
}

// The range test comes first, so Script_Exists is asked just about indexes within the script
// table. With 10 scripts, offsets 0 to 9 from FUNCTION_INDEX_SCRIPT pass.
bool IsScript(int32_t index) {
    return index >= FUNCTION_INDEX_SCRIPT && index < FUNCTION_INDEX_SCRIPT + Script_Number() &&
           Script_Exists(index);
}

// Runs the script into a temporary result that then replaces the built-in's result.
void RunScript(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t index,
               int32_t argc, RValue* args) {
    // The script writes into a separate value, so the old result is released only after the script
    // has finished.
    CHeldValue value;
    Script_Perform(index, self, other, argc, value.Get(), args);
    RValue_Free(result);
    RValue_CopyInto(result, value.Get());
}

// Calls the function index with the arguments; the current built-in is renamed when asked.
void CallIndex(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t index,
               int32_t argc, RValue* args, bool nameCalledBuiltin) {
    if (const BuiltinFunction* row = BuiltinAt(index)) {
        // When no renaming is wanted the scope is given the current built-in again, which leaves
        // g_CurrentBuiltin unchanged during the call.
        CurrentBuiltinScope scope(nameCalledBuiltin ? row : g_CurrentBuiltin);
        Builtin_RunRow(row, result, self, other, argc, args);
    } else if (IsScript(index)) {
        RunScript(result, self, other, index, argc, args);
    } else {
        Error_Report("Trying to execute non-existing script.");
    }
}

void script_execute(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* args) {
    if (argc < 1) {
        Error_Report("Trying to execute non-existing script.");
        return;
    }
    // The function itself is dropped from the arguments: script_execute(f, 1, 2) calls f with two
    // arguments, starting at args + 1.
    CallIndex(result, self, other, FunctionIndexArg(args), argc - 1, args + 1, true);
}

// Counted copies of the arguments side by side, released on every way out.
class ArgumentCopies {
  public:
    // Allocates one slot more than asked, so there is a valid undefined value even for n = 0.
    // Every slot is made undefined at once because the destructor frees them whether or not they
    // were filled.
    explicit ArgumentCopies(int32_t n) : m_count(n), m_values(new RValue[size_t(n) + 1]) {
        for (int32_t i = 0; i <= n; ++i) {
            m_values[size_t(i)].v64 = 0;
            m_values[size_t(i)].flags = 0;
            m_values[size_t(i)].kind = VALUE_UNDEFINED;
        }
    }
    // Releases the values before the array that holds them goes. The extra slot stays undefined
    // and needs no release.
    ~ArgumentCopies() {
        for (int32_t i = 0; i < m_count; ++i)
            RValue_Free(&m_values[size_t(i)]);
    }
    ArgumentCopies(const ArgumentCopies&) = delete;
    ArgumentCopies& operator=(const ArgumentCopies&) = delete;
    RValue* Get() { return m_values.get(); }

  private:
    int32_t m_count;
    std::unique_ptr<RValue[]> m_values;
};

void script_execute_ext(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                        RValue* args) {
    if (argc < 1) {
        Error_Report("Trying to execute non-existing script.");
        return;
    }
    // The array stays null when the second argument is absent or of another kind, and the count is
    // then 0.
    RValueArray* array = argc >= 2 && args[1].Kind() == VALUE_ARRAY ? args[1].pRefArray : nullptr;
    int32_t count = array ? array->length : 0;
    int32_t offset = 0;
    if (argc >= 3) {
        offset = Arg_GetInt32(args, 2);
        // An offset equal to the length is allowed and passes no arguments. For a length of 5, an
        // offset of 2 leaves 3, and a requested count of 10 is then cut to those 3.
        if (offset < 0 || offset > count) {
            Error_Report("array base offset %d is out of range 0..%d", offset, count);
            return;
        }
        count -= offset;
    }
    if (argc >= 4) count = std::min(Arg_GetInt32(args, 3), count);
    // Tested after the offset, so a non-array with offset 1 reports the range error 0..0 and never
    // gets this far.
    if (argc >= 2 && args[1].Kind() != VALUE_ARRAY) {
        Error_Report("script_execute_ext : argument 2 is not an array");
        return;
    }
    int32_t index = FunctionIndexArg(args);
    // A negative count would be handed on as a count; nothing is passed instead.
    count = std::max(count, 0);
    // The call gets its own copies, so a function that changes the array does not disturb its
    // arguments. The array can be null here only when the function was the sole argument, and then
    // the loop does not run.
    ArgumentCopies copies(count);
    for (int32_t i = 0; i < count; ++i)
        RValue_Copy(copies.Get() + i, array->Item(offset + i));
    CallIndex(result, self, other, index, count, copies.Get(), false);
}

void script_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t index = Arg_GetRefIndex(args, 0, REF_TAG_SCRIPT, true);
    Result_SetReal(result, index >= 0 && Script_Exists(index) ? 1 : 0);
}

// The name of the script whose compiled function the method wraps, or null.
const char* MethodName(const RValue* value) {
    auto* ref = static_cast<CScriptRef*>(value->pObj);
    if (!ref->compiledEntry) return nullptr;
    CScript* script = Script_FindByFunction(ref->compiledEntry);
    return script ? script->name : nullptr;
}

void script_get_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // A method whose function belongs to no known script leaves the result untouched.
    if (JS_IsCallable(&args[0])) {
        if (const char* name = MethodName(&args[0])) RValue_SetString(result, name);
        return;
    }
    int32_t index = Arg_GetRefIndex(args, 0, REF_TAG_SCRIPT, false);
    // Remains the answer when a non-negative index below the script range has no built-in row.
    const char* name = "<unknown>";
    if (index < 0)
        name = "<undefined>";
    else if (index >= FUNCTION_INDEX_SCRIPT)
        name = Script_GetName(index);
    else if (const BuiltinFunction* row = Builtin_Row(index))
        name = Builtin_GetName(row);
    RValue_SetString(result, name);
}

const BuiltinFunction kRows[] = {
    {"script_execute", script_execute, -1},
    {"script_execute_ext", script_execute_ext, -1},
    {"script_exists", Builtin_Fixed<1, script_exists>, 1},
    {"script_get_name", Builtin_Fixed<1, script_get_name>, 1},
};

} // namespace

void ScriptBuiltins_AddRows() {
    Function_AddRows(kRows);
}
