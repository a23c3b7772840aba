// FX objects: their life with the collector, their parameter variables on the host, and the
// queries of the effect built-ins.
#include "runner/layer/fx/fx_objects.h"

#include <climits>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/fx/effect_info.h"

namespace {

// Wraps an effect's host struct and its definition in a collectable script object, and moves
// parameter values between raw arrays, script values and the host's variables. The host's
// variables are the only store of current values: defaults and later writes both land there, and
// the queries read them back. Typed raw values pass through one conversion path, while script
// values go straight to the host. Calls that take a script value first unwrap it to the FX object,
// and the parameter calls then require a host and a definition with parameters, so other values
// fall through without effect.
int32_t g_lastNumber = 0;

// Numbers start at 1. After INT32_MAX the next one is 0, which avoids signed overflow, so numbers
// can repeat once the counter has wrapped.
int32_t NextNumber() {
    g_lastNumber = g_lastNumber == INT32_MAX ? 0 : g_lastNumber + 1;
    return g_lastNumber;
}

// One value of a parameter as its host variable holds it.
void StoreOne(RValue* cell, int32_t type, const void* values, int32_t i) {
    // Cases that break share the int32 kind set after the switch. Floats and unknown types return
    // early because they are stored as reals, an unknown type as 0.
    switch (type) {
    case EFFECT_PARAMETER_FLOAT:
        cell->val = static_cast<const float*>(values)[i];
        cell->kind = VALUE_REAL;
        return;
    case EFFECT_PARAMETER_INT:
        cell->v32 = static_cast<const int32_t*>(values)[i];
        break;
    case EFFECT_PARAMETER_BOOL:
        cell->v32 = static_cast<const uint8_t*>(values)[i] != 0 ? 1 : 0;
        break;
    case EFFECT_PARAMETER_SAMPLER: {
        const char* name = static_cast<const char* const*>(values)[i];
        // A sampler is held as the sprite index its name resolves to, and a null name becomes -1.
        cell->v32 = name ? Sprite_Find(name) : -1;
        break;
    }
    default:
        cell->val = 0;
        cell->kind = VALUE_REAL;
        return;
    }
    cell->kind = VALUE_INT32;
}

// The host variable := one value (count below 2) or an array of count values.
void StoreParameter(VVObjectBase* host, const char* name, int32_t type, int32_t count,
                    const void* values) {
    RValue value{};
    // A count of 0 or 1 still reads the element at index 0, so values must hold at least one
    // entry. A count of 3 gives a three-item array.
    if (count < 2) {
        StoreOne(&value, type, values, 0);
    } else {
        RValueArray* array = Array_MakeNew(&value);
        Array_SetLength(array, count);
        for (int32_t i = 0; i < count; ++i)
            StoreOne(array->Item(i), type, values, i);
    }
    host->AddRValue(name, &value, MEMBER_ATTRIBUTES);
    // Runs after the host has been given the value, and releases this function's own hold on it,
    // which matters when it is an array.
    RValue_Free(&value);
}

// The match is exact, including letter case. The null test on the name has to come first, since
// comparing a std::string with a null pointer is undefined.
const EffectParameter* FindParameter(const EffectInstance* fx, const char* name) {
    if (!fx->info || !name) return nullptr;
    for (const EffectParameter& p : fx->info->parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// The guard of the parameter queries: once it holds, they may use the host and info pointers
// without further tests.
bool HasParameters(const EffectInstance* fx) {
    return fx && fx->host && fx->info && !fx->info->parameters.empty();
}

// The prototype of a parameter struct: "[[EffectParameterObject]]" with a toString.
VVObjectBase* NewParameterPrototype() {
    VVObjectBase* p = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    p->className = "[[EffectParameterObject]]";
    p->flags |= OBJECT_FLAG_EXTENSIBLE;
    JS_SetDefaultHooks(p);
    p->prototype = JS_CreateObjectPrototype();
    // The collector must be told of a reference stored directly in a field, so the barrier follows
    // the assignment.
    GC_WriteBarrier(p, p->prototype);
    p->AddObject("toString", JS_CreateBuiltinFunction(Struct_DefaultToString, 0, false),
                 MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    return p;
}

} // namespace

// The kind set here is what FX_IsFXObject tests before FX_Get casts, so an object without it is
// not recognised as an FX object.
EffectInstance::EffectInstance(VVObjectBase* fxHost, std::shared_ptr<const EffectInfo> definition)
    : VVObjectBase(0, VALUE_UNSET), host(fxHost), info(std::move(definition)),
      number(NextNumber()) {
    RegisterWithCollector();
    kind = OBJECT_KIND_EFFECT_INSTANCE;
    className = "EffectInstance";
    if (host) GC_WriteBarrier(this, host);
}

// The host is a plain field rather than a script variable, so it is pushed here to keep it alive
// as long as this object. When the base returns false, nothing more is pushed.
bool EffectInstance::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    if (host) GC_MarkListPush(host, false);
    return true;
}

// The object deletes itself, so nothing may touch it after the last line. That also drops its
// share of the definition.
void EffectInstance::Free(bool compact) {
    PreFree();
    FreeVariables(compact, nullptr);
    delete this;
}

void EffectInstance::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

// The host is collected in its own right, so the pointer is only dropped here and not freed.
void EffectInstance::PreFree() {
    host = nullptr;
    VVObjectBase::PreFree();
}

// The value lists are read without a length check, so each must hold at least ValueCount()
// entries, and one even when that count is 0.
void EffectInstance::ApplyDefaultParameters() {
    if (!host || !info) return;
    for (const EffectParameter& p : info->parameters) {
        if (p.name.empty() || !p.defaults.present) continue;
        const int32_t count = p.ValueCount();
        if (p.type == EFFECT_PARAMETER_FLOAT) {
            StoreParameter(host, p.name.c_str(), p.type, count, p.defaults.floats.data());
        } else if (p.type == EFFECT_PARAMETER_INT) {
            StoreParameter(host, p.name.c_str(), p.type, count, p.defaults.ints.data());
        } else if (p.type == EFFECT_PARAMETER_BOOL) {
            // Bool defaults are kept as ints but StoreOne reads bools as bytes, so they are
            // narrowed first: defaults 1, 0 become bytes 1, 0.
            std::vector<uint8_t> bytes(p.defaults.ints.begin(), p.defaults.ints.end());
            StoreParameter(host, p.name.c_str(), p.type, count, bytes.data());
        } else if (p.type == EFFECT_PARAMETER_SAMPLER) {
            // The pointers borrow from the definition's strings, which outlive the call.
            std::vector<const char*> names;
            for (const std::string& name : p.defaults.samplers)
                names.push_back(name.c_str());
            StoreParameter(host, p.name.c_str(), p.type, count, names.data());
        }
    }
}

// The name is not checked against the definition, so this can also write host variables that are
// not declared parameters.
void EffectInstance::SetParameterValue(const char* name, int32_t type, int32_t count,
                                       const void* values) {
    if (!host || !name || !values || count < 1) return;
    StoreParameter(host, name, type, count, values);
}

bool FX_IsFXObject(const RValue* value) {
    return value->Kind() == VALUE_OBJECT && value->pObj &&
           value->pObj->kind == OBJECT_KIND_EFFECT_INSTANCE;
}

EffectInstance* FX_Get(const RValue* value) {
    return FX_IsFXObject(value) ? static_cast<EffectInstance*>(value->pObj) : nullptr;
}

VVObjectBase* FX_GetHostStruct(const RValue* value) {
    const EffectInstance* fx = FX_Get(value);
    return fx ? fx->host : nullptr;
}

void FX_CallStructMethod(VVObjectBase* host, const char* name, int32_t argc, RValue** args) {
    if (!host) return;
    RValue member{};
    JS_GetProperty(host, &member, name);
    // A missing or non-object member ends the call here. Whether an object can be called is left
    // to Method_CallIfCallable.
    if (member.Kind() != VALUE_OBJECT) return;
    RValue result{};
    RValue_InitUnset(&result);
    Method_CallIfCallable(host, &result, &member, argc, args);
    RValue_Free(&result);
}

void FX_GetParameterNames(const RValue* value, RValue* out) {
    const EffectInstance* fx = FX_Get(value);
    if (!HasParameters(fx)) return;
    // The old value is released only after the checks have passed, which is what leaves out
    // untouched on failure.
    RValue_Free(out);
    RValueArray* array = Array_MakeNew(out);
    Array_SetLength(array, int32_t(fx->info->parameters.size()));
    for (size_t i = 0; i < fx->info->parameters.size(); ++i)
        RValue_InitString(array->Item(int32_t(i)), fx->info->parameters[i].name.c_str());
}

// The result points into the host's storage, so a write through it changes the effect itself.
RValue* FX_GetParameter(const RValue* value, const char* name) {
    const EffectInstance* fx = FX_Get(value);
    if (!HasParameters(fx) || !FindParameter(fx, name)) return nullptr;
    return fx->host->GetVarByName(name);
}

bool FX_GetParameters(const RValue* value, RValue* out) {
    const EffectInstance* fx = FX_Get(value);
    if (!HasParameters(fx)) return false;
    RValue_Free(out);
    JS_CreateObject(out);
    VVObjectBase* parameters = out->pObj;
    COwnerScope owner(parameters);
    parameters->className = "EffectParameterObject";
    // Each call builds a new prototype, so changing one returned struct's prototype does not reach
    // another's.
    parameters->prototype = NewParameterPrototype();
    GC_WriteBarrier(parameters, parameters->prototype);
    for (const EffectParameter& p : fx->info->parameters)
        parameters->AddRValue(p.name.c_str(), fx->host->GetVarByName(p.name.c_str()),
                              MEMBER_ATTRIBUTES);
    return true;
}

// No definition is needed here, so it also works for an effect without parameters.
RValue* FX_GetSingleLayer(const RValue* value, const char* name) {
    VVObjectBase* host = FX_GetHostStruct(value);
    if (!host) return nullptr;
    bool found = false;
    return FX_GetStructMember(host, name, &found);
}

bool FX_SetParameter(const RValue* value, const char* name, const RValue* parameter) {
    const EffectInstance* fx = FX_Get(value);
    if (!HasParameters(fx) || !FindParameter(fx, name)) return false;
    fx->host->AddRValue(name, parameter, MEMBER_ATTRIBUTES);
    return true;
}

// Walks the definition rather than the struct: with parameters a and b, a struct holding b and c
// changes only b. The result is true even if nothing matched.
bool FX_SetParameters(const RValue* value, VVObjectBase* values) {
    const EffectInstance* fx = FX_Get(value);
    if (!HasParameters(fx) || !values) return false;
    for (const EffectParameter& p : fx->info->parameters) {
        bool found = false;
        if (const RValue* given = FX_GetStructMember(values, p.name.c_str(), &found))
            fx->host->AddRValue(p.name.c_str(), given, MEMBER_ATTRIBUTES);
    }
    return true;
}

RValue* FX_GetStructMember(VVObjectBase* object, const char* name, bool* found) {
    *found = object && object->HasVariable(name);
    return *found ? object->FindVarByName(name) : nullptr;
}

void FX_SetHostInt(VVObjectBase* host, const char* name, int32_t value) {
    if (!host) return;
    RValue v{};
    v.v32 = value;
    v.kind = VALUE_INT32;
    host->AddRValue(name, &v, MEMBER_ATTRIBUTES);
}
