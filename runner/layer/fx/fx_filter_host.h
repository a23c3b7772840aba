// FilterHost: the host of a shader filter. It binds the effect's parameters to the shader's
// uniforms and, around a layer, draws into a temporary surface and back through the shader.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runner/core/objects/object_base.h"
#include "runner/gfx/state/matrix.h"

struct EffectInfo;
struct ShaderRecord;

class FilterHost : public VVObjectBase {
  public:
    // The host of the shader (an index of the shader table, -1 none) and definition, with its
    // members, uniform handles and parameter bindings.
    FilterHost(int32_t shader, std::shared_ptr<const EffectInfo> info);

    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;

    // Per parameter: the uniform handle, or the sampler slot for samplers, and the samplers'
    // "Dimensions" and "TexelSize" handles (-1 otherwise).
    void BindParameterUniforms();
    // The clock starts at the first step; later steps measure from there.
    void Step();
    // Forgets the temporary surface without freeing it.
    void Cleanup();
    // Frees a temporary surface still held.
    void RoomEnd();
    void LayerBegin(int32_t layerId);
    void LayerEnd(int32_t layerId);

    int32_t shader = -1;
    std::shared_ptr<const EffectInfo> info;
    int32_t tempSurface = -1;
    int64_t startTime = -1;
    int64_t elapsed = 0;
    int32_t timeVertex = -1;
    int32_t timePixel = -1;
    int32_t surfaceDimensions = -1;
    int32_t surfaceTexelSize = -1;
    int32_t camOffset = -1;
    int32_t preMultiplyAlpha = -1;
    std::vector<int32_t> handles;
    std::vector<int32_t> dimensionHandles;
    std::vector<int32_t> texelHandles;
    Matrix savedWorld{};
    Matrix savedView{};
    Matrix savedProjection{};

  private:
    ShaderRecord* Shader() const;
    // The uniforms and samplers of layer_end: time, surface, camera and parameters.
    void SetUniforms(int32_t width, int32_t height, float camX, float camY, bool singleLayer);
    void SetParameter(size_t index, const RValue* value, double seconds);
};

// The value modulated by time t with the period: a sawtooth from 0 towards +-1 restarting
// every period / |value| seconds; unchanged without a period or for 0.
double FX_TimeModulate(double value, double period, double t);
