// The shader assets and layer-effect definitions a data file is written from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datafile {

// A shader asset of the SHDR chunk. A stage with source gets a blob compiled from it (the
// GLSL 330 text with its reflection tables); a stage without source but with an error text
// points at that text instead; a stage with neither is absent.
struct ShaderAsset {
    std::string name;
    int32_t kind = 1; // 1: 4x4 matrix uniforms are stored transposed
    std::optional<std::string> vertexSource;
    std::optional<std::string> pixelSource;
    std::string vertexError;
    std::string pixelError;
};

// A layer-effect definition of the FEDS chunk: its name and its JSON text.
struct EffectDefinition {
    std::string name;
    std::string json;
};

} // namespace datafile
