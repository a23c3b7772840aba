// The operation table of the interpreter, and debug_get_callstack.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"

#include <cstdio>

// Maps every value of the five-bit opcode index to its handler and supplies the script function
// that lists the active calls. A handler's position in the table is its encoding, so moving an
// entry changes what existing bytecode runs. The last two entries share DoPopNull, which leaves no
// masked index without a handler. VM_AddFunctions registers the script function's row and then the
// exception functions.
const VMOpHandler g_VMOperations[32] = {
    VM_DoPush,        VM_DoPushLocal,  VM_DoPushGlobal,  DoPushBuiltin, VM_DoPushImmediate,
    DoPop,            DoDup,           DoConv,           DoMul,         DoDiv,
    DoRem,            DoMod,           DoAdd,            DoSub,         DoAnd,
    DoOr,             DoXor,           DoNeg,            DoNot,         DoShl,
    DoShr,            DoSet,           VM_DoBranch,      VM_DoBranchTrue, VM_DoBranchFalse,
    DoCall,           VM_DoPushEnv,    VM_DoPopEnv,      VM_DoRet,      VM_DoExit,
    DoPopNull,        DoPopNull,
};

namespace {

constexpr int32_t kDefaultLimit = 100;

void debug_get_callstack(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const int32_t limit = argc > 0 ? Arg_GetInt32(args, 0) : kDefaultLimit;
    int32_t count = 0;
    for (StackTraceRecord* r = g_StackTraceHead; r; r = r->previous) ++count;
    // A limit of zero or less shows no records. With 5 records and a limit of 3, three are shown
    // and the array gets 4 items, the last staying 0.
    const int32_t shown = count < limit ? count : (limit > 0 ? limit : 0);
    RValue_Free(result);
    RValueArray* array = Array_MakeNew(result);
    Array_SetLength(array, shown + 1);
    for (int32_t i = 0; i <= shown; ++i)
        RValue_InitReal(array->Item(i), 0);
    StackTraceRecord* r = g_StackTraceHead;
    for (int32_t i = 0; i < shown; ++i, r = r->previous) {
        char text[1100];
        const char* name = r->functionName ? r->functionName : "";
        // Records count lines from zero, so 11 prints as 12; a negative line prints the name
        // alone.
        if (r->line < 0)
            std::snprintf(text, sizeof text, "%s", name);
        else
            std::snprintf(text, sizeof text, "%s:%d", name, r->line + 1);
        RValue_SetString(array->Item(i), text);
    }
}

const BuiltinFunction kRows[] = {
    {"debug_get_callstack", debug_get_callstack, -1},
};

} // namespace

void VM_AddFunctions() {
    Function_AddRows(kRows);
    VM_AddExceptionFunctions();
}
