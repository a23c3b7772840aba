// Shader assets from a writer-built SHDR chunk on real OpenGL: the reflection finds the
// uniforms and samplers by name, uniform values follow the packing rules, a custom shader
// draws what its uniforms say, and broken assets report their errors when selected.
#include "runner/draw/gpu/shader_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/loader/load_error.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/gfx/gl_draw_helpers.h"

#include <cstring>

namespace {

// Together with kPixel this makes the pair that LoadWith puts in as shader 0. The position goes
// through entry 4 of lf_Matrices and the vertex colour passes unchanged to the pixel stage, so a
// white vertex leaves the drawn colour to u_Tint alone.
const char* const kVertex = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
uniform mat4 lf_Matrices[5];
out vec4 v_Colour;
void main() {
    gl_Position = lf_Matrices[4] * vec4(in_Position, 1.0);
    v_Colour = in_Colour;
}
)";

// The term multiplied by 0.0 adds nothing to the colour; it keeps u_Weights, u_Pairs and u_Matrix
// in use, since a GLSL compiler may drop uniforms that do not affect the result. lf_BaseTexture is
// declared but not sampled, and the tests still expect it at slot 0.
const char* const kPixel = R"(#version 330 core
in vec4 v_Colour;
uniform vec4 u_Tint;    // the colour drawn
uniform float u_Weights[4];
uniform vec2 u_Pairs[2];
uniform mat4 u_Matrix;
uniform sampler2D lf_BaseTexture;
out vec4 out_Colour;
void main() {
    out_Colour = u_Tint * v_Colour + 0.0 * (u_Weights[0] + u_Pairs[1].x + u_Matrix[0][0]);
}
)";

// Tests load a file through LoadWith, make a shader current with Select, set uniforms through the
// script built-ins, and then either read the stored bytes back with Stored or look at drawn
// pixels. Uniform handles come from shader 0, so Stored fits them only while shader 0 is the
// current one.
class ShaderAssetTest : public GlBuiltinTest {
  protected:
    // Shader 0 the drawing pair of the given kind; then the assets added by the test.
    void LoadWith(int32_t kind, std::vector<datafile::ShaderAsset> more = {}) {
        datafile::DataFileWriter w;
        // Added first so that the drawing pair has index 0; the test's own assets follow from
        // index 1 in the order given.
        w.AddShader({"sh_tint", kind, kVertex, kPixel, "", ""});
        for (auto& asset : more)
            w.AddShader(std::move(asset));
        Load(w);
    }

    // Asks shader 0 by its index, so it works before any shader is selected. The result is -1 for
    // an unknown name; otherwise it is the index that Stored uses into the uniforms of the current
    // shader.
    int32_t Uniform(const char* name) {
        TV shader = Real(0);
        TV text = Str(name);
        return int32_t(Number(Call("shader_get_uniform", {&shader, &text})));
    }

    // The bytes of a uniform of the current shader.
    template <typename T> std::vector<T> Stored(int32_t handle, int32_t count) {
        // Needs a selected shader and a handle that was found. The count is in elements of T and
        // includes padding: reading four floats that lie 16 bytes apart takes 13, not 4.
        const NativeShader* native = NativeShader_Current();
        std::vector<T> out(static_cast<size_t>(count));
        std::memcpy(out.data(), native->uniforms[size_t(handle)].data, sizeof(T) * size_t(count));
        return out;
    }

    // The message of an error shown under a shader heading.
    static std::string ShaderError() {
        const std::string shown = TakeError();
        // The message lies between the heading's three line feeds and the trailer. With the line
        // feeds at 10 and the trailer at 27, the result starts at 13 and has 27 - 10 - 3 = 14
        // characters, the length of "Invalid shader".
        const size_t start = shown.find("\n\n\n");
        const size_t end = shown.rfind("\n\nat unknown\n");
        // Without both marks the whole text is returned, so a failed comparison prints what was
        // really shown.
        if (start == std::string::npos || end == std::string::npos || end < start) return shown;
        return shown.substr(start + 3, end - start - 3);
    }

    void Select(int32_t index) {
        TV shader = Real(index);
        Call("shader_set", {&shader});
    }
};

TEST_F(ShaderAssetTest, TheWrittenShaderCompilesAndFindsItsNames) {
    LoadWith(1);
    TV shader = Real(0);
    EXPECT_EQ(Number(Call("shader_is_compiled", {&shader})), 1);
    const ShaderRecord* record = Shader_Get(0);
    // The shader declares lf_Matrices, so its handle must be found; it declares no lighting
    // uniform, and that handle must be -1 rather than an index.
    EXPECT_GE(record->matricesHandle, 0);
    EXPECT_EQ(record->baseTextureSlot, 0);
    EXPECT_EQ(record->lightingHandle, -1);
    EXPECT_GE(Uniform("u_Tint"), 0);
    EXPECT_EQ(Uniform("u_Missing"), -1);
    TV sampler = Str("lf_BaseTexture");
    EXPECT_EQ(Number(Call("shader_get_sampler_index", {&shader, &sampler})), 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ShaderAssetTest, UniformValuesFollowThePackingRules) {
    LoadWith(1);
    Select(0);
    TV handle = Real(Uniform("u_Weights"));
    TV four{1, 2, 3, 4};
    Call("shader_set_uniform_f_array", {&handle, &four});
    // Array elements start 16 bytes apart, so the four weights lie at floats 0, 4, 8 and 12, and
    // 13 floats reach just past the last one.
    const std::vector<float> weights = Stored<float>(int32_t(handle.v.val), 13);
    EXPECT_EQ(weights[0], 1);
    EXPECT_EQ(weights[4], 2);
    EXPECT_EQ(weights[8], 3);
    EXPECT_EQ(weights[12], 4);
    // One value more than u_Weights has elements: the call must report the error instead of
    // writing past the array.
    TV five{1, 2, 3, 4, 5};
    Call("shader_set_uniform_f_array", {&handle, &five});
    EXPECT_EQ(TakeError(), "shader_set_uniform_f_array: Array too large for shader");

    TV tint = Real(Uniform("u_Tint"));
    TV x = Real(0.25), y = Real(0.5), z = Real(0.75), w = Real(1);
    Call("shader_set_uniform_f", {&tint, &x, &y, &z, &w});
    // Two values set only the first two components; 0.75 and 1 stay from the call before, which
    // gives {9, 8, 0.75, 1}.
    TV a = Real(9), b = Real(8);
    Call("shader_set_uniform_f", {&tint, &a, &b});
    EXPECT_EQ(Stored<float>(int32_t(tint.v.val), 4), (std::vector<float>{9, 8, 0.75f, 1}));

    TV pairs = Real(Uniform("u_Pairs"));
    TV values{5, 6, 7, 8};
    Call("shader_set_uniform_f_array", {&pairs, &values});
    // A vec2 in an array is padded to four floats too: the second pair starts at float 4, after
    // two zeros.
    const std::vector<float> stored = Stored<float>(int32_t(pairs.v.val), 6);
    EXPECT_EQ(stored, (std::vector<float>{5, 6, 0, 0, 7, 8}));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ShaderAssetTest, MatricesAreStoredTransposedOnlyForKindOne) {
    for (int32_t kind : {1, 2}) {
        LoadWith(kind);
        Select(0);
        TV handle = Real(Uniform("u_Matrix"));
        // Each element holds its own index, so a stored value tells which input element it came
        // from.
        TV matrix{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        Call("shader_set_uniform_matrix_array", {&handle, &matrix});
        const std::vector<float> stored = Stored<float>(int32_t(handle.v.val), 16);
        for (int i = 0; i < 16; ++i) {
            // Kind 1 swaps rows and columns: stored element 6 comes from (6 % 4) * 4 + 6 / 4 = 9.
            // Kind 2 keeps the order given, so element 6 stays 6.
            const int given = kind == 1 ? (i % 4) * 4 + i / 4 : i;
            EXPECT_EQ(stored[size_t(i)], given) << "kind " << kind << " element " << i;
        }
        Call("shader_reset");
        // Clears the shader table so that the next kind is loaded as shader 0 again; the reset
        // before it makes sure that no freed shader is still selected.
        Shader_FreeAll();
    }
}

TEST_F(ShaderAssetTest, ACustomShaderDrawsItsUniformColour) {
    LoadWith(1);
    GR_D3D_BeginFrame();
    GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
    Select(0);
    TV tint = Real(Uniform("u_Tint"));
    TV r = Real(0), g = Real(1), b = Real(0.5), a = Real(1);
    Call("shader_set_uniform_f", {&tint, &r, &g, &b, &a});
    DrawRectangle<ColourVertex16>(VERTEX_FORMAT_COLOUR, nullptr, 0, 0, kWidth / 2.0f, kHeight,
                                  [](float x, float y, float, float) {
                                      return ColourVertex16{x, y, 0, 0xFFFFFFFF};
                                  });
    // The reset comes before the flush on purpose: it has to draw the waiting rectangle with the
    // custom shader first. Drawn after the reset, the rectangle would come out in its white vertex
    // colour.
    Call("shader_reset");
    VertexBuilder_Flush();
    const std::vector<Pixel> screen = ReadScreen();
    // White times the tint (0, 1, 0.5) gives a blue of 127.5, which may round either way, hence
    // the tolerance of 1. The pixel at x = 50 lies right of the rectangle and must keep the clear
    // colour exactly.
    EXPECT_TRUE(Near(screen[size_t(10 * kWidth + 5)], Pixel{0, 255, 128, 255}, 1))
        << screen[size_t(10 * kWidth + 5)];
    EXPECT_TRUE(Near(screen[size_t(10 * kWidth + 50)], Pixel{0, 0, 0, 255}, 0))
        << screen[size_t(10 * kWidth + 50)];
    EXPECT_EQ(TakeError(), "");
}

// A setter or a reset that changes nothing leaves the batch open; a new value draws the batch
// with the old one first.
TEST_F(ShaderAssetTest, OnlyAChangeOfValueEndsTheBatch) {
    LoadWith(1);
    GR_D3D_BeginFrame();
    GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
    const auto half = [](float left) {
        DrawRectangle<ColourVertex16>(VERTEX_FORMAT_COLOUR, nullptr, left, 0, left + kWidth / 2.0f,
                                      kHeight, [](float x, float y, float, float) {
                                          return ColourVertex16{x, y, 0, 0xFFFFFFFF};
                                      });
    };
    TV tint = Real(Uniform("u_Tint"));
    TV zero = Real(0), one = Real(1);
    half(0);
    // No custom shader is selected yet, so this reset changes nothing and the vertices must still
    // be waiting.
    Call("shader_reset");
    EXPECT_GT(g_VertexBatch.count, 0u);
    VertexBuilder_Flush();
    Select(0);
    Call("shader_set_uniform_f", {&tint, &one, &zero, &zero, &one});
    half(0);
    // Taken while the red half is still waiting. Setting the same red again must leave this number
    // alone; setting green must raise it by exactly one, as the red half is drawn before the new
    // value is stored.
    const int32_t drawn = g_VertexBatch.batchesDrawn;
    Call("shader_set_uniform_f", {&tint, &one, &zero, &zero, &one});
    EXPECT_EQ(g_VertexBatch.batchesDrawn, drawn);
    EXPECT_GT(g_VertexBatch.count, 0u);
    Call("shader_set_uniform_f", {&tint, &zero, &one, &zero, &one});
    EXPECT_EQ(g_VertexBatch.batchesDrawn, drawn + 1);
    // Same vertices on the right side, now under green. If the change of value had not ended the
    // batch, both halves would show one colour.
    half(kWidth / 2.0f);
    Call("shader_reset");
    const std::vector<Pixel> screen = ReadScreen();
    EXPECT_TRUE(Near(screen[size_t(10 * kWidth + 5)], Pixel{255, 0, 0, 255}, 0))
        << screen[size_t(10 * kWidth + 5)];
    EXPECT_TRUE(Near(screen[size_t(10 * kWidth + kWidth - 5)], Pixel{0, 255, 0, 255}, 0))
        << screen[size_t(10 * kWidth + kWidth - 5)];
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ShaderAssetTest, BrokenAssetsLoadAndReportWhenSelected) {
    // Three ways to fail, at indices 1 to 3: no sources at all, no sources but a stored error
    // text, and a pixel source that does not compile. Loading must get through all of them.
    datafile::ShaderAsset missing{"sh_missing", 1, std::nullopt, std::nullopt, "", ""};
    datafile::ShaderAsset vertexError{"sh_verr", 1, std::nullopt, std::nullopt, "line 3: oops", ""};
    datafile::ShaderAsset broken{"sh_broken", 1, kVertex, "#version 330 core\nvoid main() { x }\n",
                                 "",          ""};
    LoadWith(1, {missing, vertexError, broken});
    EXPECT_NE(console.find("Invalid shader (is it marked as incompatible type for this target?) "
                           "\"sh_missing\":\n"),
              std::string::npos)
        << console;
    for (int32_t index : {1, 2, 3}) {
        TV shader = Real(index);
        EXPECT_EQ(Number(Call("shader_is_compiled", {&shader})), 0) << index;
        TV name = Str("u_Tint");
        EXPECT_EQ(Number(Call("shader_get_uniform", {&shader, &name})), -1) << index;
    }
    Select(1);
    EXPECT_EQ(ShaderError(), "Invalid shader");
    Select(2);
    EXPECT_EQ(ShaderError(), "line 3: oops");
    Select(3);
    const std::string error = ShaderError();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The size check then asks for some text after the prefix without fixing its wording, which
    // depends on the driver.
    EXPECT_EQ(error.rfind("Pixel shader not compatible with this device\n", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Pixel shader not compatible with this device\n").size());
    // Only indices 0 to 3 are loaded, so 7 names no shader.
    TV bad = Real(7);
    Call("shader_set", {&bad});
    EXPECT_EQ(ShaderError(), "Illegal shader handle");
}

TEST_F(ShaderAssetTest, AChunkPointingOutsideTheFileFailsTheLoad) {
    // Read as little-endian words, the bodies are 0x7FFFFFFF alone, and 1 followed by 0x0FFFFFF0;
    // both large numbers lie far beyond the small file written here.
    for (const std::vector<uint8_t>& body :
         {std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F}, std::vector<uint8_t>{1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x0F}}) {
        datafile::DataFileWriter w;
        w.AddRawChunk("SHDR", body);
        try {
            Load(w);
            // Reached only when Load returns normally, which must count as a failure because no
            // expectation would have run.
            ADD_FAILURE() << "the load went on";
        } catch (const CLoadError& e) {
            EXPECT_STREQ(e.what(), "Error on load\nChunk SHDR: the shaders cannot be read\n");
        }
    }
}

} // namespace
