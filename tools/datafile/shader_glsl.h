// Reflection of a GLSL 330 stage for its shader blob: the loose uniforms move into one std140
// block (row-major matrices) whose members get their byte offsets, samplers get slots in
// declaration order, and vertex inputs get semantics from their names ("in_Position" is
// POSITION 0, "in_TextureCoord1" TEXCOORD 1; an unknown name takes the next free TEXCOORD).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

// Type codes of the variable rows.
constexpr int32_t SHADER_TYPE_BOOL = 1;
constexpr int32_t SHADER_TYPE_INT = 2;
constexpr int32_t SHADER_TYPE_FLOAT = 3;
constexpr int32_t SHADER_TYPE_MATRIX = 5;

struct GlslVariable {
    std::string name;
    int32_t offset = 0;
    int32_t size = 0;
    int32_t type = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t elements = 0; // 0: not an array
};

struct GlslInput {
    std::string semantic;
    int32_t semanticIndex = 0;
    std::string attribute;
};

struct GlslStage {
    std::string source;    // with the uniform block in place of the loose uniforms
    std::string blockName; // empty when the stage has no loose uniform
    int32_t blockSize = 0;
    std::vector<GlslVariable> variables;
    std::vector<std::string> samplers; // slot = position
    std::vector<GlslInput> inputs;     // vertex stage only
};

// Throws std::invalid_argument for a declaration it cannot lay out (a struct or block).
GlslStage Glsl_Reflect(const std::string& source, bool vertexStage);

// The blob of a reflected stage (tables, names, then the source and a NUL).
std::vector<uint8_t> Glsl_BuildBlob(const GlslStage& stage);

} // namespace datafile
