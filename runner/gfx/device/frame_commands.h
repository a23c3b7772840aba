// The commands a frame recording holds, and the one way a recorded buffer upload reaches the
// device.
#pragma once

#include "platform/gpu/gpu.h"

#include <cstdint>

enum class FrameOp : uint8_t {
    VertexBuffers,
    Topology,
    IndexBuffer,
    InputLayout,
    VertexShader,
    PixelShader,
    VertexConstants,
    PixelConstants,
    Resources,
    Samplers,
    Targets,
    Blend,
    DepthStencil,
    Rasterizer,
    Viewports,
    Scissors,
    Draw,
    DrawIndexed,
    ClearTarget,
    ClearDepth,
    Upload,
    Copy,
    CopyRegion,
    Resolve,
};

// Writes bytes into a buffer at an offset. A dynamic buffer is written as a ring: mapped with
// discard when the write starts it again at 0, else without overwriting what draws still read.
void FrameCommands_Upload(CGpuContext* context, CGpuBuffer* buffer, uint32_t offset, uint32_t size,
                          const void* data);
