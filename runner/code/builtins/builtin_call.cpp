// Builtin_RunRow, and Builtin_Call: the arguments are laid side by side on the stack and the
// row runs as the current built-in; indices of native extension functions go to their library.
#include "runner/code/builtins/builtin_call.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/extensions/extension_functions.h"
#include "runner/core/objects/handler_call.h"
#include "runner/core/system/profiler_marker.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

#include <alloca.h>
#include <cstring>

// Lays a call's scattered arguments out as one contiguous block and sends the call to an extension
// function or to a table row, by the range its index lies in. Row calls run inside a profiler
// scope and a scope that sets this pointer and puts the earlier row back afterwards, so a nested
// call does not disturb its caller's row.
const BuiltinFunction* g_CurrentBuiltin = nullptr;

void Builtin_RunRow(const BuiltinFunction* row, RValue* result, VVObjectBase* self,
                    VVObjectBase* other, int32_t argc, RValue* args) {
    Handler_Call(row->handler, row->argumentCount, result, self, other, argc, args);
}

void Builtin_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                  int32_t index, RValue** args) {
    if (argc < 0) argc = 0;
    // The extra byte keeps the request above zero when there are no arguments. The block lives
    // only until this function returns.
    auto* block = static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>(argc) + 1));
    // The bytes are copied without counting references, so the values in the block must not be
    // released here.
    for (int32_t i = 0; i < argc; ++i)
        std::memcpy(static_cast<void*>(&block[i]), args[i], sizeof(RValue));
    RValue_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    // Index 500003 becomes extension function 3; this path returns before the scopes, so the
    // current built-in stays the caller's.
    if (index >= FUNCTION_INDEX_EXTENSION) {
        Extension_Call(self, other, index - FUNCTION_INDEX_EXTENSION, argc, block, result);
        return;
    }
    const BuiltinFunction* row = Builtin_Row(index);
    if (!row) return;
    const ProfilerScope profiled(PROFILER_BUILTIN, uint32_t(index));
    CurrentBuiltinScope scope(row);
    Builtin_RunRow(row, result, self, other, argc, block);
}
