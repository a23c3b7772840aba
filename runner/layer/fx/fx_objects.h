// FX objects: the EffectInstance scripts hold, wrapping its host (a FilterHost for a shader
// filter, or the struct a script effect's constructor made) and its definition, and the
// queries and parameter writes that the effect built-ins and the draw pass make on them.
#pragma once

#include <cstdint>
#include <memory>

#include "runner/core/objects/object_base.h"

struct EffectInfo;

class EffectInstance : public VVObjectBase {
  public:
    // Registered with the collector under the next instance number.
    EffectInstance(VVObjectBase* host, std::shared_ptr<const EffectInfo> info);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
    void PreFree() override;

    // Every parameter with defaults becomes a host variable of its value.
    void ApplyDefaultParameters();
    // One host variable from raw values of the type (1 float32, 2 int32, 3 bytes, 4 sprite
    // names as char*): a single value, or an array for two or more.
    void SetParameterValue(const char* name, int32_t type, int32_t count, const void* values);

    VVObjectBase* host = nullptr;
    std::shared_ptr<const EffectInfo> info;
    int32_t number = 0;
    int32_t lastStepFrame = -1;
};

// The host member that carries the single-layer setting.
inline constexpr const char* kSingleLayerMember = "lfAffectsSingleLayerOnly";

bool FX_IsFXObject(const RValue* value);
// The FX object of the value, or null.
EffectInstance* FX_Get(const RValue* value);
// The host of an FX object value, or null.
VVObjectBase* FX_GetHostStruct(const RValue* value);
// Calls the struct's member of that name, with the struct as self and other, when it is a
// function; otherwise nothing.
void FX_CallStructMethod(VVObjectBase* host, const char* name, int32_t argc, RValue** args);
// The parameter names in definition order into out; out is left alone without a host or
// parameters.
void FX_GetParameterNames(const RValue* fx, RValue* out);
// The host's cell of the parameter of exactly that name; null when no parameter has it.
RValue* FX_GetParameter(const RValue* fx, const char* name);
// A new "EffectParameterObject" struct of copies of every parameter variable; false (out
// untouched) without a host or parameters.
bool FX_GetParameters(const RValue* fx, RValue* out);
// The host's cell of that name, or null.
RValue* FX_GetSingleLayer(const RValue* fx, const char* name);
// A copy of the value into the host variable of the parameter; false when there is none.
bool FX_SetParameter(const RValue* fx, const char* name, const RValue* value);
// Each parameter the struct holds is copied into the host; false without a host, parameters or
// struct.
bool FX_SetParameters(const RValue* fx, VVObjectBase* values);
// The struct's own cell of that name and found, else null and not found.
RValue* FX_GetStructMember(VVObjectBase* object, const char* name, bool* found);
// Writes an int32 variable on the host.
void FX_SetHostInt(VVObjectBase* host, const char* name, int32_t value);
