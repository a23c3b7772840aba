// The built-in shaders. Positions are row vectors multiplied on the left of row-major
// matrices; the blocks keep the byte layout the state cache uploads.
#include "runner/gfx/shaders/builtin_shader_source.h"

// Builds the GLSL sources of the built-in shaders by joining string literals, and describes each
// stage with tables of its inputs, uniform blocks and textures. The vertex stages pass colour, fog
// and, where used, texture coordinates to the pixel stages, which send their colour through
// Finish. The three arrays at the end share one index, the pair, so a vertex shader and either of
// its pixel shaders must sit in the same position. Names in the tables must match the names in the
// GLSL text.
#define VERTEX_BLOCKS                                                                              \
    "layout(std140, row_major) uniform ModelViewProjectionConstantBuffer {\n"                      \
    "    mat4 worldmat;\n"                                                                         \
    "    mat4 worldviewmat;\n"                                                                     \
    "    mat4 worldviewprojmat;\n"                                                                 \
    "};\n"                                                                                         \
    "layout(std140) uniform MaterialConstantBuffer {\n"                                            \
    "    bool lightingenable;\n"                                                                   \
    "    bool fogenable;\n"                                                                        \
    "    float fogstart;\n"                                                                        \
    "    float rcpfogrange;\n"                                                                     \
    "} material;\n"                                                                                \
    "float FogFactor(vec3 position) {\n"                                                           \
    "    if (!material.fogenable) return 0.0;\n"                                                   \
    "    return ((vec4(position, 1.0) * worldviewmat).z - material.fogstart) * "                   \
    "material.rcpfogrange;\n"                                                                      \
    "}\n"

// Under std140 this block is 32 bytes: six 4-byte values, with alpharef at byte 20, then the
// padding at 24. The alpha test discards on equality too, so alpharef 0.5 drops a pixel of alpha
// 0.5. Fog is clamped here, after interpolation, and changes only rgb: a channel of 0.2 with fog
// colour 1.0 and factor 0.5 becomes 0.6.
#define PIXEL_BLOCK                                                                                \
    "layout(std140) uniform PixelMaterialConstantBuffer {\n"                                       \
    "    bool fogenable;\n"                                                                        \
    "    float fogcol_r;\n"                                                                        \
    "    float fogcol_g;\n"                                                                        \
    "    float fogcol_b;\n"                                                                        \
    "    bool alphatestenable;\n"                                                                  \
    "    float alpharef;\n"                                                                        \
    "    vec2 padding;\n"                                                                          \
    "} material;\n"                                                                                \
    "out vec4 out_Colour;\n"                                                                       \
    "void Finish(vec4 c, float fog) {\n"                                                           \
    "    if (material.alphatestenable && material.alpharef >= c.a) discard;\n"                     \
    "    if (material.fogenable) {\n"                                                              \
    "        vec3 fogcol = vec3(material.fogcol_r, material.fogcol_g, material.fogcol_b);\n"       \
    "        c.rgb = c.rgb + clamp(fog, 0.0, 1.0) * (fogcol - c.rgb);\n"                           \
    "    }\n"                                                                                      \
    "    out_Colour = c;\n"                                                                        \
    "}\n"

// The same stage for draws with alpha test and fog off: the colour goes out as it is.
#define PLAIN_PIXEL_BLOCK                                                                          \
    "out vec4 out_Colour;\n"                                                                       \
    "void Finish(vec4 c, float fog) {\n"                                                           \
    "    out_Colour = c;\n"                                                                        \
    "}\n"

// Needs Finish to be defined earlier in the source. Both pixel blocks give it the same signature,
// so this body works with either one, and v_Fog is passed even where it is ignored.
#define COLOUR_PIXEL_MAIN                                                                          \
    "in vec4 v_Colour;\n"                                                                          \
    "in float v_Fog;\n"                                                                            \
    "void main() {\n"                                                                              \
    "    Finish(v_Colour, v_Fog);\n"                                                               \
    "}\n"

// The texel is multiplied by the vertex colour before Finish, so the alpha test sees the product:
// texel alpha 0.5 with vertex alpha 0.5 is tested as 0.25.
#define TEXTURED_PIXEL_MAIN                                                                        \
    "uniform sampler2D simpleTexture;\n"                                                           \
    "in vec4 v_Colour;\n"                                                                          \
    "in vec2 v_TextureCoord;\n"                                                                    \
    "in float v_Fog;\n"                                                                            \
    "void main() {\n"                                                                              \
    "    Finish(texture(simpleTexture, v_TextureCoord) * v_Colour, v_Fog);\n"                      \
    "}\n"

namespace {

// FogFactor applies worldviewmat itself, so it is given the untransformed position. With fogstart
// 100 and rcpfogrange 0.0025, a view depth of 300 gives 0.5; values below 0 or above 1 are left
// for the pixel stage to clamp.
const char* const kUntexturedVertex =
    "#version 330 core\n" VERTEX_BLOCKS "in vec3 in_Position;\n"
    "in vec4 in_Colour;\n"
    "out vec4 v_Colour;\n"
    "out float v_Fog;\n"
    "void main() {\n"
    "    gl_Position = vec4(in_Position, 1.0) * worldviewprojmat;\n"
    "    v_Colour = in_Colour;\n"
    "    v_Fog = FogFactor(in_Position);\n"
    "}\n";

// Adds the texture coordinate to the untextured stage; v_TextureCoord must be written here because
// the textured pixel body reads it.
const char* const kTexturedVertex = "#version 330 core\n" VERTEX_BLOCKS "in vec3 in_Position;\n"
                                    "in vec4 in_Colour;\n"
                                    "in vec2 in_TextureCoord;\n"
                                    "out vec4 v_Colour;\n"
                                    "out vec2 v_TextureCoord;\n"
                                    "out float v_Fog;\n"
                                    "void main() {\n"
                                    "    gl_Position = vec4(in_Position, 1.0) * worldviewprojmat;\n"
                                    "    v_Colour = in_Colour;\n"
                                    "    v_TextureCoord = in_TextureCoord;\n"
                                    "    v_Fog = FogFactor(in_Position);\n"
                                    "}\n";

// Declares in_Normal without reading it, so this stage and the lit one can share a single input
// table. A GLSL linker may drop such an unused input, so its location can be missing.
const char* const kNormalUnlitVertex =
    "#version 330 core\n" VERTEX_BLOCKS "in vec3 in_Position;\n"
    "in vec3 in_Normal;\n"
    "in vec4 in_Colour;\n"
    "in vec2 in_TextureCoord;\n"
    "out vec4 v_Colour;\n"
    "out vec2 v_TextureCoord;\n"
    "out float v_Fog;\n"
    "void main() {\n"
    "    gl_Position = vec4(in_Position, 1.0) * worldviewprojmat;\n"
    "    v_Colour = in_Colour;\n"
    "    v_TextureCoord = in_TextureCoord;\n"
    "    v_Fog = FogFactor(in_Position);\n"
    "}\n";

const char* const kNormalLitVertex =
    "#version 330 core\n" VERTEX_BLOCKS "struct DirectionalLight {\n"
    "    vec4 direction;\n"
    "    vec4 colour;\n"
    "};\n"
    "struct PointLight {\n"
    "    vec4 position; // w: range\n"
    "    vec4 colour;\n"
    "};\n"
    "layout(std140) uniform LightingConstantBuffer {\n"
    "    vec4 ambientcol;\n"
    "    DirectionalLight m_dirlights[8];\n"
    "    PointLight m_pointlights[8];\n"
    "};\n"
    "in vec3 in_Position;\n"
    "in vec3 in_Normal;\n"
    "in vec4 in_Colour;\n"
    "in vec2 in_TextureCoord;\n"
    "out vec4 v_Colour;\n"
    "out vec2 v_TextureCoord;\n"
    "out float v_Fog;\n"
    "vec4 Light(vec4 colour) {\n"
    "    vec3 n = normalize(in_Normal * mat3(worldmat));\n"
    "    vec3 w = (vec4(in_Position, 1.0) * worldmat).xyz;\n"
    "    vec3 sum = vec3(0.0);\n"
    "    for (int i = 0; i < 8; ++i)\n"
    "        sum += max(dot(-n, m_dirlights[i].direction.xyz), 0.0) * m_dirlights[i].colour.rgb;\n"
    "    for (int i = 0; i < 8; ++i) {\n"
    "        vec3 d = w - m_pointlights[i].position.xyz;\n"
    "        float distance = length(d);\n"
    "        float inRange = distance < m_pointlights[i].position.w ? 1.0 : 0.0;\n"
    "        sum += inRange * max(dot(-n, d / distance), 0.0) * m_pointlights[i].colour.rgb;\n"
    "    }\n"
    "    return vec4(min(sum * colour.rgb + ambientcol.rgb, vec3(1.0)), colour.a);\n"
    "}\n"
    "void main() {\n"
    "    gl_Position = vec4(in_Position, 1.0) * worldviewprojmat;\n"
    "    v_Colour = material.lightingenable ? Light(in_Colour) : in_Colour;\n"
    "    v_TextureCoord = in_TextureCoord;\n"
    "    v_Fog = FogFactor(in_Position);\n"
    "}\n";

// The #version line has to come first in GLSL, so it leads each source, and its newline keeps the
// next text off the directive.
const char* const kColourPixel = "#version 330 core\n" PIXEL_BLOCK COLOUR_PIXEL_MAIN;
const char* const kTexturedPixel = "#version 330 core\n" PIXEL_BLOCK TEXTURED_PIXEL_MAIN;
// The plain sources declare no uniform block, so their descriptions must not list one.
const char* const kPlainColourPixel = "#version 330 core\n" PLAIN_PIXEL_BLOCK COLOUR_PIXEL_MAIN;
const char* const kPlainTexturedPixel =
    "#version 330 core\n" PLAIN_PIXEL_BLOCK TEXTURED_PIXEL_MAIN;

// The last string of each row must be spelled like the vertex stage's "in" variable.
const GpuShaderInput kColourInputs[] = {
    {"POSITION", 0, "in_Position"},
    {"COLOR", 0, "in_Colour"},
};
const GpuShaderInput kTexturedInputs[] = {
    {"POSITION", 0, "in_Position"},
    {"COLOR", 0, "in_Colour"},
    {"TEXCOORD", 0, "in_TextureCoord"},
};
// Shared by the unlit and lit stages, so a change to the inputs of one must be made in both
// sources and here.
const GpuShaderInput kNormalInputs[] = {
    {"POSITION", 0, "in_Position"},
    {"NORMAL", 0, "in_Normal"},
    {"COLOR", 0, "in_Colour"},
    {"TEXCOORD", 0, "in_TextureCoord"},
};

// These are the block names, not the instance name "material", because OpenGL looks uniform blocks
// up by block name. Under std140 the matrices fill 192 bytes, at 0, 64 and 128, and the material
// block 16. Each bool takes 4 bytes, so the uploaded data needs a 32-bit value for it.
const GpuShaderBinding kVertexBuffers[] = {
    {"ModelViewProjectionConstantBuffer", 0, 0},
    {"MaterialConstantBuffer", 1, 0},
};
// The lighting block takes 528 bytes: ambient at 0, eight directional lights of 32 bytes from 16,
// and eight point lights of 32 bytes from 272.
const GpuShaderBinding kLitVertexBuffers[] = {
    {"ModelViewProjectionConstantBuffer", 0, 0},
    {"MaterialConstantBuffer", 1, 0},
    {"LightingConstantBuffer", 2, 0},
};
// Only the full pixel sources declare this block; the vertex stage's material block has another
// name and layout, though both use the instance name "material".
const GpuShaderBinding kPixelBuffers[] = {
    {"PixelMaterialConstantBuffer", 0, 0},
};
const GpuShaderBinding kPixelTextures[] = {
    {"simpleTexture", 0, 0},
};

// The arrays arrive as plain pointers, so the counts cannot be checked here and must equal the
// real array lengths. Vertex stages have no textures, hence the final null and 0.
constexpr GpuShaderDesc Vertex(const char* source, const GpuShaderInput* inputs, uint32_t count,
                               const GpuShaderBinding* buffers, uint32_t bufferCount) {
    return GpuShaderDesc{source, inputs, count, buffers, bufferCount, nullptr, 0};
}

// The flags must agree with the source: textured only for one that declares simpleTexture, and
// plain only for one built from PLAIN_PIXEL_BLOCK, which has no uniform block to bind.
constexpr GpuShaderDesc Pixel(const char* source, bool textured, bool plain = false) {
    return GpuShaderDesc{source,
                         nullptr,
                         0,
                         plain ? nullptr : kPixelBuffers,
                         plain ? 0u : 1u,
                         textured ? kPixelTextures : nullptr,
                         textured ? 1u : 0u};
}

} // namespace

// The order is normal unlit, normal lit, untextured, textured. Only the lit stage reads the
// lighting block, so it alone lists three buffers.
const GpuShaderDesc g_BuiltInVertexShaders[BUILTIN_PAIR_COUNT] = {
    Vertex(kNormalUnlitVertex, kNormalInputs, 4, kVertexBuffers, 2),
    Vertex(kNormalLitVertex, kNormalInputs, 4, kLitVertexBuffers, 3),
    Vertex(kUntexturedVertex, kColourInputs, 2, kVertexBuffers, 2),
    Vertex(kTexturedVertex, kTexturedInputs, 3, kVertexBuffers, 2),
};

// Lighting is finished in the vertex stage, so the unlit, lit and textured pairs can share one
// pixel source; only the untextured pair needs its own.
const GpuShaderDesc g_BuiltInPixelShaders[BUILTIN_PAIR_COUNT] = {
    Pixel(kTexturedPixel, true),
    Pixel(kTexturedPixel, true),
    Pixel(kColourPixel, false),
    Pixel(kTexturedPixel, true),
};

// Follows the same order as the full table, so one pair index serves both. A draw with alpha test
// or fog on must use the full table, since the plain Finish neither discards nor blends.
const GpuShaderDesc g_BuiltInPlainPixelShaders[BUILTIN_PAIR_COUNT] = {
    Pixel(kPlainTexturedPixel, true, true),
    Pixel(kPlainTexturedPixel, true, true),
    Pixel(kPlainColourPixel, false, true),
    Pixel(kPlainTexturedPixel, true, true),
};
