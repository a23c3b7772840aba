// Getter and setter templates the instance built-in rows share: a float field, a flag bit and a
// setter that goes through the instance's coupled setter.
#pragma once

#include <cstdint>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/run/builtin_variables/builtin_setter_value.h"

using InstanceFloatField = float CInstance::*;

template <InstanceFloatField Field> bool GetField(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Real(out, i->*Field);
    return true;
}

template <InstanceFloatField Field>
bool SetField(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    i->*Field = static_cast<float>(BuiltinSet_Real(value));
    return true;
}

template <uint32_t Bit> bool GetFlag(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Real(out, i->HasFlag(Bit) ? 1.0 : 0.0);
    return true;
}

template <void (CInstance::*Setter)(float)>
bool SetThrough(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    (i->*Setter)(static_cast<float>(BuiltinSet_Real(value)));
    return true;
}
