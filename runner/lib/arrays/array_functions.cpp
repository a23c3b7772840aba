// The array rows of the maths group in their registration order, and the helpers the array
// built-ins share.
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/arrays/array_rows.h"
#include "runner/lib/maths/maths_rows.h"

// Registers the array built-ins group by group, and supplies pointer following, the
// immutable-array check and a scope that swaps the global owner stamp.
void MathArrays_AddRows() {
    ArrayAccess_AddRows();
    ArrayAccess2D_AddRows();
    ArrayStructure_AddRows();
    ArrayOrder_AddRows();
    ArraySets_AddRows();
    ArrayFunctional_AddRows();
    ArraySearch_AddRows();
}

RValue* Array_FollowRef(RValue* value) {
    // One level is followed, and a ptr value that holds null comes back as itself.
    if (value->Kind() == VALUE_PTR && value->ptr) return static_cast<RValue*>(value->ptr);
    return value;
}

bool Array_RefuseImmutable(const RValueArray* array) {
    if (!(array->flags & ARRAY_FLAG_IMMUTABLE)) return false;
    Error_Report("Unable to write to immutable array");
    return true;
}

CArrayOwnerScope::CArrayOwnerScope(int64_t stamp) : m_saved(g_ArrayOwnerStamp) {
    g_ArrayOwnerStamp = stamp;
}

// Nested scopes must end in reverse order, since each restores the stamp it found.
CArrayOwnerScope::~CArrayOwnerScope() {
    g_ArrayOwnerStamp = m_saved;
}
