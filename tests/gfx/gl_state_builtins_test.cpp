// The GPU-state, matrix and light built-ins: the state tables and their round trip through a
// ds_map, blending seen in drawn pixels, matrices against numpy, the script matrix stack, and
// the two light tables with what a game shader receives.
#include "runner/draw/gpu/light_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/gfx/gl_draw_helpers.h"
#include "tests/support/python_run.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Runs the state, matrix and light built-ins by name as a script would and reads the results back
// through their getters, the global tables or the drawn pixels. Errors collect until TakeError
// fetches them, so a test takes an expected error before it provokes the next. Matrix results are
// compared with answers that a Python script computes in one run.
class StateBuiltinTest : public GlBuiltinTest {
  protected:
    void SetUp() override {
        GlBuiltinTest::SetUp();
        // The lights kept for shaders are global and outlive a test; without this reset, lights
        // defined by one test would show up in the next. It follows the base set-up, which
        // prepares the runner first.
        g_ShaderLights = ShaderLights();
    }

    double Get(const char* name, std::initializer_list<RValue*> args = {}) {
        return Number(Call(name, args));
    }

    // One line of numbers per request, from a single run of the reference.
    static std::vector<std::vector<double>> Numpy(const std::vector<std::string>& requests) {
        std::string output, error;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(
            Python_Run(TEST_SOURCE_DIR "/matrix_builtins_reference.py", requests, &output, &error))
            << error;
        std::vector<std::vector<double>> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            std::istringstream numbers(line);
            lines.emplace_back();
            for (double v; numbers >> v;)
                lines.back().push_back(v);
        }
        // Makes the result match the requests even when the script failed or printed too little. A
        // missing answer becomes an empty line, so indexing stays in range and ExpectNear fails on
        // the size.
        lines.resize(requests.size());
        return lines;
    }

    // std::to_string writes six decimals, so {2, -1} becomes "2.000000,-1.000000"; inputs finer
    // than that would reach the script rounded.
    static std::string Join(const std::vector<double>& values) {
        std::string text;
        for (double v : values)
            text += (text.empty() ? "" : ",") + std::to_string(v);
        return text;
    }
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    // A size mismatch leaves this function only; the calling test goes on with its next check.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST_F(StateBuiltinTest, BlendModesAndEquationsFollowTheirTables) {
    // The mode is recognised from the factors, not remembered: mode 5 has the factors of mode 1
    // and reads back as 1, while the factors of mode 4 read back as -1. The unknown modes 7 and -1
    // act as mode 0. Mode 0 after mode 5 also shows that the equation returns to 0.
    const struct {
        int32_t mode;
        std::vector<double> factors; // src, dest, srcalpha, destalpha
        double equation;
        double recognised;
    } rows[] = {{1, {5, 2, 5, 2}, 0, 1},  {2, {5, 4, 5, 4}, 0, 2}, {3, {1, 4, 1, 4}, 0, 3},
                {4, {2, 2, 2, 2}, 3, -1}, {5, {5, 2, 5, 2}, 2, 1}, {0, {5, 6, 5, 6}, 0, 0},
                {7, {5, 6, 5, 6}, 0, 0},  {-1, {5, 6, 5, 6}, 0, 0}};
    for (const auto& row : rows) {
        TV mode = Real(row.mode);
        Call("gpu_set_blendmode", {&mode});
        EXPECT_EQ(Reals(Call("gpu_get_blendmode_ext_sepalpha")), row.factors) << row.mode;
        EXPECT_EQ(Get("gpu_get_blendequation"), row.equation) << row.mode;
        EXPECT_EQ(Get("gpu_get_blendmode"), row.recognised) << row.mode;
    }
    // Pairs of the script's constant and the value read back. The unknown 9 comes right after 5,
    // which left a 2, so its 0 is a real fallback and not a leftover.
    const double mapped[][2] = {{1, 0}, {2, 4}, {3, 1}, {4, 3}, {5, 2}, {9, 0}};
    for (const auto& m : mapped) {
        TV e = Real(m[0]);
        Call("gpu_set_blendequation", {&e});
        EXPECT_EQ(Get("gpu_get_blendequation"), m[1]) << m[0];
    }
    // The two-factor setter takes 7 and 8 and ignores the third value; the separate-alpha setter
    // refuses the same array because it needs exactly four.
    TV three{7, 8, 9};
    Call("gpu_set_blendmode_ext", {&three});
    EXPECT_EQ(Reals(Call("gpu_get_blendmode_ext")), (std::vector<double>{7, 8}));
    Call("gpu_set_blendmode_ext_sepalpha", {&three});
    EXPECT_EQ(TakeError(), "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    // The mask is kept as flags: the 5 given for blue reads back as 1.
    TV r = Real(1), g = Real(0), b = Real(5), a = Real(0);
    Call("gpu_set_colourwriteenable", {&r, &g, &b, &a});
    EXPECT_EQ(Reals(Call("gpu_get_colourwriteenable")), (std::vector<double>{1, 0, 1, 0}));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(StateBuiltinTest, SettersCheckTheirRangesAndCounts) {
    TV on = Real(1), red = Real(0xFF), start = Real(10), end = Real(20), off = Real(0);
    Call("gpu_set_fog", {&on, &red, &start, &end});
    // Switching fog off with zeros for the rest changes only the first value; colour, start and
    // end stay as set before. The colour 0xFF reads back as 0xFF0000FF, with full alpha added.
    Call("gpu_set_fog", {&off, &off, &off, &off});
    EXPECT_EQ(Reals(Call("gpu_get_fog")), (std::vector<double>{0, 0xFF0000FF, 10, 20}));
    // 0 and 9 must be refused by both the comparison and the stencil operation setter, each with
    // its own message.
    for (double bad : {0.0, 9.0}) {
        TV f = Real(bad);
        Call("gpu_set_stencil_func", {&f});
        EXPECT_EQ(TakeError(), "Invalid argument cmp_func - should be one of the cmpfunc_* "
                               "constants");
        Call("gpu_set_stencil_pass", {&f});
        EXPECT_EQ(TakeError(), "Invalid argument stencil_op - should be one of the stencilop_* "
                               "constants");
    }
    // Unlike the stencil setters, this one keeps a number outside the constants and gives it back.
    TV odd = Real(77);
    Call("gpu_set_zfunc", {&odd});
    EXPECT_EQ(Get("gpu_get_zfunc"), 77);
    TV depth = Real(20000);
    Call("gpu_set_depth", {&depth});
    EXPECT_EQ(Get("gpu_get_depth"), 20000);
    TV seventeen = Real(17), four = Real(4), nine = Real(9), eight = Real(8);
    Call("gpu_set_tex_max_aniso", {&seventeen});
    EXPECT_NE(console.find("gpu_set_tex_max_aniso() - value must be between 1 and 16"),
              std::string::npos);
    const double before = Get("gpu_get_tex_max_aniso");
    // Stage 9 does not exist for this setter, so the value that the plain getter reports must not
    // move.
    Call("gpu_set_tex_max_aniso_ext", {&nine, &four});
    EXPECT_EQ(Get("gpu_get_tex_max_aniso"), before);
    // Drops whatever the anisotropy calls reported, so that the later check sees only its own
    // error.
    TakeError();
    // Reading stage 8 gives fixed answers instead of stored state: 0 for the filter and -1 for the
    // mip bias.
    EXPECT_EQ(Get("gpu_get_texfilter_ext", {&eight}), 0);
    EXPECT_EQ(Get("gpu_get_tex_mip_bias_ext", {&eight}), -1);
    Call("gpu_get_blendmode", {&on});
    EXPECT_EQ(TakeError(), "gpu_get_blendmode() - shouldn't take any arguments");
    // The comparison below is for the whole console text, so earlier messages must go first. One
    // message in 32 pushes means that 31 fit and the last was refused; of the 32 pops, the last
    // then finds nothing left.
    console.clear();
    for (int i = 0; i < 32; ++i)
        Call("gpu_push_state");
    EXPECT_EQ(console, "GPU state stack has run out of space\n");
    for (int i = 0; i < 32; ++i)
        Call("gpu_pop_state");
    EXPECT_NE(console.find("Attempting to drop below bottom of GPU state stack\n"),
              std::string::npos);
}

TEST_F(StateBuiltinTest, TheStateMapRestoresEveryKeyedState) {
    TV mode = Real(3), cull = Real(2), linear = Real(1), stage = Real(5), bias = Real(1.5);
    Call("gpu_set_blendmode", {&mode});
    Call("gpu_set_cullmode", {&cull});
    Call("gpu_set_texfilter_ext", {&stage, &linear});
    Call("gpu_set_tex_mip_bias_ext", {&stage, &bias});
    // The snapshot is taken while the unusual values are set. They are then overwritten, so the
    // values read after gpu_set_state can only come from the map.
    auto map = Call("gpu_get_state");
    TV zero = Real(0);
    Call("gpu_set_blendmode", {&zero});
    Call("gpu_set_cullmode", {&zero});
    Call("gpu_set_texfilter", {&zero});
    Call("gpu_set_tex_mip_bias", {&zero});
    EXPECT_EQ(Number(Call("gpu_set_state", {&map->v})), -1);
    EXPECT_EQ(Get("gpu_get_blendmode"), 3);
    EXPECT_EQ(Get("gpu_get_cullmode"), 2);
    EXPECT_EQ(Get("gpu_get_texfilter_ext", {&stage}), 1);
    // The filter was set for stage 5 alone, so the plain getter must still say 0 after the
    // restore.
    EXPECT_EQ(Get("gpu_get_texfilter"), 0);
    EXPECT_EQ(Get("gpu_get_tex_mip_bias_ext", {&stage}), 1.5);

    auto keys = Call("ds_map_create");
    // The stage number is the end of the key. A map holding only these keys is accepted, and stage
    // 3 must get its 8 although a key with the two-digit number 12 stands beside it.
    TV three = Str("maxaniso3"), twelve = Str("maxaniso12"), value = Real(8);
    Call("ds_map_add", {&keys->v, &three, &value});
    Call("ds_map_add", {&keys->v, &twelve, &value});
    Call("gpu_set_state", {&keys->v});
    TV s3 = Real(3);
    EXPECT_EQ(Get("gpu_get_tex_max_aniso_ext", {&s3}), 8);
    TV bad = Real(12345);
    Call("gpu_set_state", {&bad});
    EXPECT_EQ(TakeError(), "gpu_set_state() - ds_map index is invalid");
}

TEST_F(StateBuiltinTest, AdditiveBlendingAndTheColourMaskShowInThePixels) {
    GR_D3D_BeginFrame();
    GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
    auto rect = [](float l, float r, uint32_t colour) {
        DrawRectangle<ColourVertex16>(VERTEX_FORMAT_COLOUR, nullptr, l, 0, r, kHeight,
                                      [colour](float x, float y, float, float) {
                                          return ColourVertex16{x, y, 0, colour};
                                      });
    };
    TV additive = Real(1);
    Call("gpu_set_blendmode", {&additive});
    rect(0, 32, 0x80000080);  // half-alpha red
    rect(16, 48, 0x80008000); // half-alpha green over it
    TV r = Real(1), g = Real(0), b = Real(0), a = Real(1);
    // The mask must not reach the two rectangles before it: they have to be drawn before it
    // changes, or the green at x = 20 and x = 40 would be missing.
    Call("gpu_set_colourwriteenable", {&r, &g, &b, &a});
    rect(48, 64, 0xFFFFFFFF); // white with only red written
    VertexBuilder_Flush();
    const std::vector<Pixel> screen = ReadScreen();
    // Additive: destination + source × source alpha (128/255) per channel.
    const int half = int(std::lround(128.0 * 128.0 / 255.0));
    EXPECT_TRUE(Near(screen[8], Pixel{uint8_t(half), 0, 0, 255}, 1)) << screen[8];
    EXPECT_TRUE(Near(screen[20], Pixel{uint8_t(half), uint8_t(half), 0, 255}, 1)) << screen[20];
    EXPECT_TRUE(Near(screen[40], Pixel{0, uint8_t(half), 0, 255}, 1)) << screen[40];
    EXPECT_TRUE(Near(screen[56], Pixel{255, 0, 0, 255}, 1)) << screen[56];
}

TEST_F(StateBuiltinTest, MatricesAgreeWithNumpy) {
    // The nine numbers are position, rotation in degrees and scale, three each: a plain quarter
    // turn, a move with uneven scale, and a mix in which a wrong order of the steps would show.
    const std::vector<std::vector<double>> builds = {{0, 0, 0, 0, 0, 90, 1, 1, 1},
                                                     {5, 6, 7, 0, 0, 0, 2, 3, 4},
                                                     {1, -2, 3, 30, 45, 60, 2, 1, 0.5}};
    // Neither matrix is symmetric, so a transposed or swapped product differs: a runs from -3 to
    // 4.5 in steps of 0.5, and b starts -4, 3, -1, 6.
    std::vector<double> a(16, 0), b(16, 0);
    for (int i = 0; i < 16; ++i)
        a[size_t(i)] = i * 0.5 - 3, b[size_t(i)] = (i * 7 % 11) - 4.0;
    std::vector<double> both = a;
    both.insert(both.end(), b.begin(), b.end());
    std::vector<double> point = a;
    point.insert(point.end(), {2, -1, 0.5, 0.25});
    std::vector<double> pointW1 = point;
    // Element 19 is w, after the 16 matrix elements and x, y, z. The call without a w is compared
    // with this request, as it must act like w = 1.
    pointW1[19] = 1;
    // The order here fixes the indices into the answers: 0 to 2 the builds, 3 the product, 4 the
    // point with w = 0.25, 5 the point with w = 1.
    std::vector<std::string> requests;
    for (const auto& args : builds)
        requests.push_back("build:" + Join(args));
    requests.push_back("multiply:" + Join(both));
    requests.push_back("transform:" + Join(point));
    requests.push_back("transform:" + Join(pointW1));
    const std::vector<std::vector<double>> want = Numpy(requests);

    for (size_t k = 0; k < builds.size(); ++k) {
        // The values are held by pointer so that they stay in place while the call uses their
        // addresses.
        std::vector<std::unique_ptr<TV>> v;
        for (double n : builds[k])
            v.push_back(std::make_unique<TV>(VALUE_REAL, std::bit_cast<uint64_t>(n)));
        auto m = Call("matrix_build", {&v[0]->v, &v[1]->v, &v[2]->v, &v[3]->v, &v[4]->v, &v[5]->v,
                                       &v[6]->v, &v[7]->v, &v[8]->v});
        ExpectNear(Reals(m), want[k], 1e-5);
    }
    auto array = [](const std::vector<double>& v) {
        auto t = std::make_unique<TV>();
        t->v.pRefArray = Array_Create();
        t->v.kind = VALUE_ARRAY;
        // The length is set before the loop so that an element exists for each index written.
        Array_SetLength(t->v.pRefArray, int32_t(v.size()));
        for (size_t i = 0; i < v.size(); ++i) {
            t->v.pRefArray->Item(int32_t(i))->val = v[i];
            t->v.pRefArray->Item(int32_t(i))->kind = VALUE_REAL;
        }
        return t;
    };
    auto ma = array(a), mb = array(b);
    ExpectNear(Reals(Call("matrix_multiply", {&ma->v, &mb->v})), want[3], 1e-4);
    TV x = Real(2), y = Real(-1), z = Real(0.5), w = Real(0.25);
    ExpectNear(Reals(Call("matrix_transform_vertex", {&ma->v, &x, &y, &z, &w})), want[4], 1e-4);
    std::vector<double> three = want[5];
    // A call with three coordinates returns three, so the fourth number of the reference is cut
    // off before comparing.
    three.resize(3);
    ExpectNear(Reals(Call("matrix_transform_vertex", {&ma->v, &x, &y, &z})), three, 1e-4);

    auto shortArray = array({1, 2, 3});
    Call("matrix_transform_vertex", {&shortArray->v, &x, &y, &z});
    EXPECT_EQ(TakeError(), "Illegal matrix");
    Call("matrix_transform_vertex", {&ma->v, &x});
    EXPECT_EQ(TakeError(), "Illegal argument count");
    Call("matrix_multiply", {&ma->v, &shortArray->v});
    EXPECT_EQ(TakeError(), "Illegal matrix expected array with 16 elements");
    Call("matrix_build", {&x});
    EXPECT_EQ(TakeError(), "Illegal argument count or type");

    // A width of zero would mean a division by zero. The orthographic builder answers with the
    // identity matrix, the perspective one with an error.
    TV zeroWidth = Real(0), one = Real(1), ten = Real(10);
    EXPECT_EQ(Reals(Call("matrix_build_projection_ortho", {&zeroWidth, &one, &one, &ten})),
              Reals(Call("matrix_build_identity")));
    Call("matrix_build_projection_perspective", {&zeroWidth, &one, &one, &ten});
    EXPECT_EQ(TakeError(),
              "matrix_build_projection_perspective() - can't have width or height of zero");
    TV o = Real(0);
    // Eye, target and up vector are all zero, so there is no direction to normalise; the result
    // must still hold no NaN.
    auto lookAt = Call("matrix_build_lookat", {&o, &o, &o, &o, &o, &o, &o, &o, &o});
    for (double v : Reals(lookAt))
        EXPECT_FALSE(std::isnan(v));
}

TEST_F(StateBuiltinTest, TheMatrixStackHoldsFiftyPushes) {
    EXPECT_EQ(Get("matrix_stack_is_empty"), 1);
    TV scale{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    TV move{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    Call("matrix_stack_push", {&move});
    Call("matrix_stack_push", {&scale});
    // The new matrix applies first: scale, then move.
    EXPECT_EQ(Reals(Call("matrix_stack_top"))[12], 10);
    Call("matrix_stack_pop");
    Call("matrix_stack_pop");
    EXPECT_EQ(Get("matrix_stack_is_empty"), 1);
    // Setting replaces the top without adding a level. The pop after it is at the bottom of the
    // stack and must leave the identity there, not the scale.
    Call("matrix_stack_set", {&scale});
    Call("matrix_stack_pop");
    EXPECT_EQ(Reals(Call("matrix_stack_top")), Reals(Call("matrix_build_identity")));
    // Pushes without an argument count as well: fifty go through silently and the next one reports
    // a full stack.
    for (int i = 0; i < 50; ++i)
        Call("matrix_stack_push");
    EXPECT_EQ(TakeError(), "");
    Call("matrix_stack_push");
    EXPECT_EQ(TakeError(), "matrix_stack_push() - stack is full");
    Call("matrix_stack_clear");
    EXPECT_EQ(Get("matrix_stack_is_empty"), 1);
}

TEST_F(StateBuiltinTest, LightsAreKeptForShadersAndForTheBuiltInShaders) {
    EXPECT_EQ(Get("draw_light_get_ambient"), 4294967295.0);
    TV index = Real(0), zero = Real(0), two = Real(2), colour = Real(0x0080FF);
    Call("draw_light_define_direction", {&index, &zero, &zero, &two, &colour});
    // The direction (0, 0, 2) is stored reversed and with length 1, as (-0, -0, -1), and the
    // colour gains full alpha. The first value is 0 because defining a light does not enable it.
    EXPECT_EQ(Reals(Call("draw_light_get", {&index})),
              (std::vector<double>{0, 0, -0.0, -0.0, -1, 1, double(0xFF0080FFu)}));
    TV eight = Real(8), minus = Real(-1);
    for (RValue* bad : {&eight, &minus}) {
        Call("draw_light_define_direction", {bad, &zero, &zero, &two, &colour});
        EXPECT_EQ(TakeError(), "Light index out of range - must be between 0 and 7 (inclusive)");
    }
    TV one = Real(1), on = Real(1), range = Real(50);
    // A zero direction has no length to divide by, yet no NaN may end up in the table.
    Call("draw_light_define_direction", {&one, &zero, &zero, &zero, &colour});
    for (double v : Reals(Call("draw_light_get", {&one})))
        EXPECT_FALSE(std::isnan(v));
    // Enabled before it becomes a point light, so the checks below show that a new definition
    // keeps the enabled flag, in the script's view and in g_Lights alike.
    Call("draw_light_enable", {&one, &on});
    TV x = Real(3), y = Real(4), z = Real(5);
    Call("draw_light_define_point", {&one, &x, &y, &z, &range, &colour});
    EXPECT_EQ(Reals(Call("draw_light_get", {&one})),
              (std::vector<double>{1, 1, 3, 4, 5, 50, double(0xFF0080FFu)}));
    EXPECT_EQ(g_Lights[1].kind, LIGHT_POINT);
    EXPECT_EQ(g_Lights[1].enabled, 1);

    TV green = Real(0x00FF00);
    Call("draw_light_define_ambient", {&green});
    EXPECT_EQ(std::vector<float>(g_AmbientColour, g_AmbientColour + 4),
              (std::vector<float>{0, 1, 0, 1}));
    Call("draw_set_lighting", {&on});
    EXPECT_EQ(Get("draw_get_lighting"), 1);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_LIGHTING), 1u);

    datafile::DataFileWriter w;
    // The pixel stage uses the ambient colour, the light colours and the lighting flag together,
    // so all three have uniforms to read back. It is loaded after the lights were set, so
    // selecting it must bring the current values along.
    w.AddShader({"sh_lit", 1,
                 "#version 330 core\nin vec3 in_Position;\nvoid main() { gl_Position = "
                 "vec4(in_Position, 1.0); }\n",
                 "#version 330 core\nuniform vec4 lf_AmbientColour;\nuniform vec4 "
                 "lf_Lights_Colour[8];\nuniform int lf_LightingEnabled;\nout vec4 c;\nvoid main() "
                 "{ c = lf_AmbientColour + lf_Lights_Colour[1] * float(lf_LightingEnabled); }\n",
                 "", ""});
    Load(w);
    Call("shader_set", {&zero});
    const ShaderRecord* shader = Shader_Get(0);
    const NativeShader* native = NativeShader_Current();
    ASSERT_NE(native, nullptr);
    float ambient[4], lightOne[4];
    int32_t lighting;
    std::memcpy(ambient, native->uniforms[size_t(shader->ambientHandle)].data, 16);
    // The colours are vec4 elements of 16 bytes, so light 1 starts 16 bytes in.
    std::memcpy(lightOne, native->uniforms[size_t(shader->lightColourHandle)].data + 16, 16);
    std::memcpy(&lighting, native->uniforms[size_t(shader->lightingHandle)].data, 4);
    // The shader gets an ambient alpha of 0, although g_AmbientColour holds 1 for the same colour.
    // The green of the light is 0x80, that is 128 / 255.
    EXPECT_EQ(std::vector<float>(ambient, ambient + 4), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_NEAR(lightOne[0], 1.0f, 1e-6);
    EXPECT_NEAR(lightOne[1], 128 / 255.0f, 1e-6);
    EXPECT_EQ(lighting, 1);
    Call("shader_reset");
    EXPECT_EQ(TakeError(), "");
}

} // namespace
