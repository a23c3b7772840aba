// Argument readers of typed references (ds_map, buffer, sprite, ...) and their handle checks.
#include "runner/code/builtins/arguments.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/ref_type.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_kind_name.h"

namespace {

// Turns a reference argument into an index and optionally checks that it names something live. A
// reference carries its type tag in the upper 32 bits and its index in the lower:
// 0x0000000500000007 is tag 5, index 7. Both handle readers start from Arg_GetRefIndex and differ
// in the check: a limit with optional slots, or a callback.
uint32_t RefTag(const RValue* value) {
    return static_cast<uint32_t>(static_cast<uint64_t>(value->v64) >> 32);
}

} // namespace

int32_t Arg_GetRefIndex(RValue* args, int32_t position, uint32_t tag, bool quiet) {
    const RValue* v = &args[position];
    uint32_t kind = v->Kind();
    if (kind == VALUE_REF && RefTag(v) == tag) return v->v32;
    // Plain numbers pass as bare indices without a tag check. Arg_GetInt32 reports kinds it
    // refuses, whatever quiet says.
    if (kind != VALUE_REF && kind != VALUE_UNDEFINED && kind != VALUE_OBJECT)
        return Arg_GetInt32(args, position);
    if (!quiet) {
        const char* given = kind == VALUE_REF ? RefType_Name(RefTag(v)) : RValue_KindName(v);
        Error_Report("%s argument %d incorrect type (%s) expecting a %s",
                     Builtin_GetName(g_CurrentBuiltin), position + 1, given, RefType_Name(tag));
    }
    return -1;
}

int32_t Arg_GetHandle(RValue* args, int32_t position, uint32_t tag, int32_t limit,
                      void* const* slots, bool skipCheck, bool quiet) {
    int32_t index = Arg_GetRefIndex(args, position, tag, quiet);
    // The range test must precede the slot lookup, since a wrong type arrives as -1. A null slots
    // checks the range alone.
    if (!skipCheck && (index < 0 || index >= limit || (slots && !slots[index])))
        Error_Report("%s argument %d invalid reference to (%s) - requested %d max is %d",
                     Builtin_GetName(g_CurrentBuiltin), position + 1, RefType_Name(tag), index,
                     limit);
    return index;
}

int32_t Arg_GetHandleValidated(RValue* args, int32_t position, uint32_t tag,
                               bool (*validator)(int32_t index), bool skipCheck, bool quiet) {
    int32_t index = Arg_GetRefIndex(args, position, tag, quiet);
    // The validator must cope with negative indices, because a wrong type reaches it as -1.
    if (!skipCheck && !validator(index))
        Error_Report("%s argument %d invalid reference to (%s) - requested %d",
                     Builtin_GetName(g_CurrentBuiltin), position + 1, RefType_Name(tag), index);
    return index;
}
