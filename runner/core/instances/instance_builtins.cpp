// The helpers of the built-in variable rows: the self instance, results, and registration by name.
#include "runner/core/instances/instance_builtins.h"

#include <cstring>
#include <initializer_list>

#include "runner/core/instances/instance.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

const InstanceBuiltinRow* FindRow(const char* name,
                                  std::initializer_list<const InstanceBuiltinGroup*> groups) {
    // Groups are searched in the order given and the first exact, case-sensitive match wins, so a
    // name present in two groups resolves to the earlier one.
    for (const InstanceBuiltinGroup* group : groups)
        for (int32_t i = 0; i < group->count; ++i)
            if (std::strcmp(group->rows[i].name, name) == 0) return &group->rows[i];
    return nullptr;
}

} // namespace

void InstanceBuiltin_Ref(RValue* out, uint32_t tag, int32_t index) {
    RValue_SetRef(out, tag, index);
}

void InstanceBuiltin_AddInOrder(std::span<const char* const> names,
                                std::initializer_list<const InstanceBuiltinGroup*> groups) {
    // Registration order follows the names, not the layout of the groups, so rows can move between
    // groups freely. Each name must have a row in one of them.
    for (const char* name : names) {
        const InstanceBuiltinRow* row = FindRow(name, groups);
        Variable_BuiltIn_Add(row->name, row->getter, row->setter);
    }
}
