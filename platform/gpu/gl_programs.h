// GL programs, one per pair of vertex and pixel shader, linked on first use and kept until
// one of the two is released.
#pragma once

#include "platform/gpu/gl_api.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct GlProgram {
    // A sampler uniform reads the texture of one slot through the sampler of another; both
    // are bound to its own texture unit.
    struct Sampler {
        GLuint unit = 0;
        uint32_t textureSlot = 0;
        uint32_t samplerSlot = 0;
    };
    uint64_t serial = 0;
    GLuint name = 0;
    bool linked = false;
    std::vector<Sampler> samplers;
};

template <class Interface> class GlShader;
class CGpuVertexShader;
class CGpuPixelShader;

class GlProgramCache {
  public:
    // The program of the pair (no pixel shader: null); a failed link leaves its log in `log`
    // and is not tried again.
    const GlProgram& Get(const GlShader<CGpuVertexShader>& vertex,
                         const GlShader<CGpuPixelShader>* pixel, uint64_t serial, std::string& log);
    // Deletes the programs that use the shader.
    void Forget(uint64_t shaderSerial);
    void DeleteAll();

  private:
    std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<GlProgram>> programs_;
};
