// Kind names, indexed by kind number.
#include "runner/core/values/rvalue_kind_name.h"

#include "runner/core/objects/script_call.h"
#include "runner/core/values/rvalue.h"

namespace {

// Maps a value's kind to a word for messages. Objects are answered before the table is read, by
// whether they can be called; kinds 0 to 15 index it directly.
const char* const kKindNames[] = {
    "number", "string", "array", "ptr",      "vec3", "undefined", nullptr,    "int32",
    "vec4",   "vec44",  "int64", "accessor", "null", "bool",      "iterator", "ref",
};

} // namespace

const char* RValue_KindName(const RValue* value) {
    uint32_t kind = value->Kind();
    if (kind == VALUE_OBJECT) return JS_IsCallable(value) ? "method" : "struct";
    if (kind < sizeof kKindNames / sizeof kKindNames[0]) return kKindNames[kind];
    return "unknown";
}
