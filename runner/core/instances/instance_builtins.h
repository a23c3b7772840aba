// The rows of the built-in variable table: their groups, the ref tags they hand out, the helpers
// their getters share, and the registration of named rows (run/builtin_variables fills the table).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "runner/core/instances/instance.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"

struct InstanceBuiltinRow {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter; // null: read-only
};

struct InstanceBuiltinGroup {
    const InstanceBuiltinRow* rows;
    int32_t count;
};

// Ref tags the rows hand out.
constexpr uint32_t INSTANCE_REF_OBJECT = 0x01000000;
constexpr uint32_t INSTANCE_REF_SPRITE = 0x01000001;
constexpr uint32_t INSTANCE_REF_PATH = 0x01000004;
constexpr uint32_t INSTANCE_REF_INSTANCE = 0x04000001;
constexpr uint32_t INSTANCE_REF_DS_MAP = 0x02000002;
constexpr uint32_t INSTANCE_REF_LAYER = 0x08000006;

// The object as an instance, or null for any other object.
inline CInstance* InstanceBuiltin_Self(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}
// The out value becomes a real, the old content released.
inline void InstanceBuiltin_Real(RValue* out, double value) {
    RValue_Free(out);
    out->val = value;
    out->flags = 0;
    out->kind = VALUE_REAL;
}
// The out value becomes a ref of the tag with the index in its low 32 bits.
void InstanceBuiltin_Ref(RValue* out, uint32_t tag, int32_t index);

// Registers the named rows in the order of the names, each found in the groups.
void InstanceBuiltin_AddInOrder(std::span<const char* const> names,
                                std::initializer_list<const InstanceBuiltinGroup*> groups);
