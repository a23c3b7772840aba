// Name and target resolution of the variable built-ins.
#include "runner/lib/variables/variable_target.h"

#include "runner/code/builtins/arguments.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/objects/instance_iterator.h"

// Built-in names win: the slot lookup runs when the built-in id is negative, so id 0 is a valid
// built-in.
int32_t VariableName_Find(const char* name) {
    int32_t id = Variable_BuiltIn_Find(name);
    return id >= 0 ? id : Variable_LookupSlot(nullptr, name);
}

int32_t VariableName_FindOrAdd(const char* name) {
    int32_t id = Variable_BuiltIn_Find(name);
    return id >= 0 ? id : Variable_GetIdOrAdd(name);
}

VVObjectBase* VariableTarget_First(RValue* args, int32_t position, VVObjectBase* self,
                                   VVObjectBase* other) {
    // A struct's pointer is returned as it stands, null included, without consulting the iterator.
    // Other kinds are read as a target number, resolved with self and other.
    if (args[position].Kind() == VALUE_OBJECT) return args[position].pObj;
    InstanceIterator it;
    it.Init(Arg_GetInt32(args, position), self, other);
    return it.Current();
}
