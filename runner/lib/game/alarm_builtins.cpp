// alarm_get and alarm_set: the twelve alarm counters of the calling instance.
#include "runner/lib/game/alarm_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/instances/instance.h"

namespace {

// Self as an instance, or null when the caller is a struct or nothing.
CInstance* SelfInstance(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

void alarm_get(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    int32_t index = Arg_GetInt32(args, 0);
    CInstance* instance = SelfInstance(self);
    Result_SetReal(result, instance ? instance->GetAlarm(index) : -1);
}

void alarm_set(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, RValue* args) {
    int32_t index = Arg_GetInt32(args, 0);
    int32_t value = Arg_GetInt32(args, 1);
    if (CInstance* instance = SelfInstance(self)) instance->SetAlarm(index, value);
}

const BuiltinFunction kRows[] = {
    {"alarm_set", Builtin_Fixed<2, alarm_set>, 2},
    {"alarm_get", Builtin_Fixed<1, alarm_get>, 1},
};

} // namespace

void AlarmBuiltins_AddRows() {
    Function_AddRows(kRows);
}
