// The parts of the context's state that the next draw must apply to GL again.
#pragma once

#include <cstdint>

inline constexpr uint32_t GL_DIRTY_PROGRAM = 0x1;
inline constexpr uint32_t GL_DIRTY_FRAMEBUFFER = 0x2;
inline constexpr uint32_t GL_DIRTY_BLEND = 0x4;
inline constexpr uint32_t GL_DIRTY_DEPTH_STENCIL = 0x8;
inline constexpr uint32_t GL_DIRTY_RASTERIZER = 0x10;
inline constexpr uint32_t GL_DIRTY_VIEWPORT = 0x20;
inline constexpr uint32_t GL_DIRTY_CONSTANTS = 0x40;
inline constexpr uint32_t GL_DIRTY_TEXTURES = 0x80;
inline constexpr uint32_t GL_DIRTY_VERTICES = 0x100;
