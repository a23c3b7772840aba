// FilterHost: its members as script functions, its shader handles and its clock.
#include "runner/layer/fx/fx_filter_host.h"

#include <cmath>
#include <string>

#include "runner/code/builtins/arguments.h"
#include "runner/core/gc/gc.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/threads/timing.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/layer/fx/effect_info.h"

namespace {

// Scripts can reach these functions as members and call them on another object, so the kind is
// tested before the cast. With a foreign self the handlers do nothing.
FilterHost* HostOf(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_FILTER_HOST ? static_cast<FilterHost*>(self) : nullptr;
}

int32_t LayerArg(int32_t argc, RValue* args) {
    // A call without arguments passes -1 as the layer id.
    return argc > 0 ? Arg_GetInt32(args, 0) : -1;
}

void F_Step(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, RValue*) {
    if (FilterHost* host = HostOf(self)) host->Step();
}

void F_Cleanup(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, RValue*) {
    if (FilterHost* host = HostOf(self)) host->Cleanup();
}

// Has no work to do, but keeps the hook present on the host under its name.
void F_RoomStart(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {}

void F_RoomEnd(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, RValue*) {
    if (FilterHost* host = HostOf(self)) host->RoomEnd();
}

void F_LayerBegin(RValue*, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    if (FilterHost* host = HostOf(self)) host->LayerBegin(LayerArg(argc, args));
}

void F_LayerEnd(RValue*, VVObjectBase* self, VVObjectBase*, int32_t argc, RValue* args) {
    if (FilterHost* host = HostOf(self)) host->LayerEnd(LayerArg(argc, args));
}

struct Member {
    const char* name;
    BuiltinHandler handler;
    int32_t argumentCount;
};

// The manager calls hooks by name through FX_CallStructMethod, so these strings must match the
// names used there, such as "step". Disposal shares the cleanup handler.
constexpr Member kMembers[] = {
    {"cleanup", F_Cleanup, 0},        {"step", F_Step, 0},
    {"layer_begin", F_LayerBegin, 1}, {"layer_end", F_LayerEnd, 1},
    {"room_start", F_RoomStart, 0},   {"room_end", F_RoomEnd, 0},
    {"@@Dispose@@", F_Cleanup, 0},
};

// The host's own "FilterHostPrototype", reached through the host by the collector.
VVObjectBase* NewPrototype() {
    VVObjectBase* p = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    p->className = "FilterHostPrototype";
    p->flags |= OBJECT_FLAG_EXTENSIBLE;
    JS_SetDefaultHooks(p);
    p->prototype = JS_CreateObjectPrototype();
    // The collector has to be told of each reference stored directly in an object, here and for
    // the host's own prototype.
    GC_WriteBarrier(p, p->prototype);
    return p;
}

} // namespace

// The definition is moved into info by the initialiser list, so the body must use info and not the
// parameter. Handles are looked up last, since they need both shader and info.
FilterHost::FilterHost(int32_t shaderIndex, std::shared_ptr<const EffectInfo> definition)
    : VVObjectBase(0, VALUE_UNSET), shader(shaderIndex), info(std::move(definition)) {
    RegisterWithCollector();
    kind = OBJECT_KIND_FILTER_HOST;
    flags |= OBJECT_FLAG_EXTENSIBLE;
    JS_SetDefaultHooks(this);
    className = "FilterHost";
    prototype = NewPrototype();
    GC_WriteBarrier(this, prototype);
    for (const Member& m : kMembers)
        AddObject(m.name, JS_CreateBuiltinFunction(m.handler, m.argumentCount, false),
                  MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    // If the shader does not exist these handles keep their initial -1 and the host is still
    // usable as an object.
    if (const ShaderRecord* record = Shader()) {
        timeVertex = Shader_GetUniform(record, "lf_vTime");
        timePixel = Shader_GetUniform(record, "lf_pTime");
        surfaceDimensions = Shader_GetUniform(record, "lf_pSurfaceDimensions");
        surfaceTexelSize = Shader_GetUniform(record, "lf_pSurfaceTexelSize");
        camOffset = Shader_GetUniform(record, "lf_pCamOffset");
        preMultiplyAlpha = Shader_GetUniform(record, "lf_pPreMultiplyAlpha");
    }
    BindParameterUniforms();
}

// The object deletes itself, so no member may be touched afterwards. ThreadFree does the same
// without PreFree and hands the collector's list on to FreeVariables.
void FilterHost::Free(bool compact) {
    PreFree();
    FreeVariables(compact, nullptr);
    delete this;
}

void FilterHost::ThreadFree(bool compact, GCDecrementList* list) {
    FreeVariables(compact, list);
    delete this;
}

// The record is looked up by index at each use rather than kept as a pointer, so a shader that is
// gone gives null.
ShaderRecord* FilterHost::Shader() const {
    return shader >= 0 && Shader_Exists(shader) ? Shader_Get(shader) : nullptr;
}

void FilterHost::BindParameterUniforms() {
    const ShaderRecord* record = Shader();
    if (!record || !info) return;
    const size_t n = info->parameters.size();
    // The three lists always get the same length as the parameter list and share its index.
    handles.assign(n, 0);
    dimensionHandles.assign(n, 0);
    texelHandles.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = info->parameters[i].name;
        if (info->parameters[i].type == EFFECT_PARAMETER_SAMPLER) {
            // A sampler named "g_Noise" takes its slot under that name and its sizes from
            // "g_NoiseDimensions" and "g_NoiseTexelSize".
            handles[i] = Shader_GetSamplerIndex(record, name.c_str());
            dimensionHandles[i] = Shader_GetUniform(record, (name + "Dimensions").c_str());
            texelHandles[i] = Shader_GetUniform(record, (name + "TexelSize").c_str());
        } else {
            handles[i] = Shader_GetUniform(record, name.c_str());
            dimensionHandles[i] = texelHandles[i] = -1;
        }
    }
}

// A first step at 5000000 and a second at 5016000 give an elapsed time of 16000. Time is measured
// from the start and not summed, so a layer that was hidden for a while jumps ahead when it is
// stepped again.
void FilterHost::Step() {
    const int64_t now = Timing_Time();
    if (startTime < 0)
        startTime = now;
    else
        elapsed = now - startTime;
}

void FilterHost::Cleanup() {
    tempSurface = -1;
}

void FilterHost::RoomEnd() {
    // The pool still has a record of this surface; StepLayerEffects drops records whose surface no
    // longer exists.
    if (tempSurface >= 0) GR_Surface_Free(tempSurface, false);
    tempSurface = -1;
}

double FX_TimeModulate(double value, double period, double t) {
    // Both cases would break the division below: a period of 0 or a value of 0 leaves no cycle
    // length to divide by.
    if (period <= 0 || value == 0) return value;
    // The value sets speed and direction. With value 2 and period 4 a cycle lasts 2 seconds, so t
    // = 3 gives 1 / 2 = 0.5, and value -2 gives -0.5.
    const double p = period / std::fabs(value);
    return std::fmod(t, p) / p * (value > 0 ? 1.0 : -1.0);
}
