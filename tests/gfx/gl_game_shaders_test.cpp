// The game's fourteen shaders from the assets, built into a data file by mkdata's shader
// statement and loaded on real OpenGL: each compiles and links, takes every uniform the game
// sets with as many values as it uploads, and a few of them draw pixels worked out here.
#include "runner/draw/gpu/shader_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/gfx/gl_draw_helpers.h"
#include "tools/datafile/description_reader.h"
#include "tools/datafile/shader_glsl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

// The order matters: the shaders are loaded in this order, and the first test checks that each
// gets its place here as its index. The enum below and the first column of kUniforms use the same
// numbers, so a name inserted or moved means changing those too.
const char* const kShaders[] = {"shd_shadow",    "shd_lighting",  "shd_glow",     "shd_outline",
                                "shd_bloom",     "shd_chromatic", "shd_crt",      "shd_palette",
                                "shd_greyscale", "shd_invert",    "shd_pixelate", "shd_taa",
                                "shd_sepia",     "shd_vignette"};

// Places in kShaders, counted from 0, of the shaders that the pixel tests draw with.
enum { kLighting = 1, kGreyscale = 8, kInvert = 9 };

// A uniform the game sets and the number of values it uploads at once.
struct UniformUse {
    // Index into kShaders.
    int32_t shader;
    const char* name;
    // Counts single numbers and not vectors: 32 positions of x and y are 64 values.
    int32_t values;
    // Chooses the integer upload built-in and the type that the uniform must have been declared
    // with.
    bool integer;
};

// The lighting arrays have room for 32 lights: 64 position values are 32 pairs, and 96 colour
// values are 32 triples. Shaders 8, 9 and 12 have no row because the table lists no uniform for
// them.
const UniformUse kUniforms[] = {
    {0, "u_texelSize", 2, false},
    {1, "u_lightCount", 1, true},
    {1, "u_lightPositions", 64, false},
    {1, "u_lightIntensities", 32, false},
    {1, "u_lightRadii", 32, false},
    {1, "u_lightColors", 96, false},
    {1, "u_ambientLight", 3, false},
    {2, "u_time", 1, false},
    {2, "u_texel_size", 2, false},
    {2, "u_glow_strength", 1, false},
    {2, "u_glow_size", 1, false},
    {3, "u_texelSize", 2, false},
    {3, "u_outlineColor", 4, false},
    {3, "u_outlineWidth", 1, false},
    {4, "blurSize", 1, false},
    {4, "intensity", 1, false},
    {5, "u_resolution", 2, false},
    {5, "u_aberration_strength", 1, false},
    {6, "u_time", 1, false},
    {6, "u_resolution", 2, false},
    {6, "u_scanline_intensity", 1, false},
    {6, "u_curvature", 1, false},
    {6, "u_brightness", 1, false},
    {6, "u_contrast", 1, false},
    {6, "u_color_shift", 3, false},
    {7, "size", 3, false},
    {10, "size", 2, false},
    {11, "u_texel", 2, false},
    {11, "u_strength", 1, false},
    {13, "u_vignette_strength", 1, false},
    {13, "u_vignette_radius", 1, false},
    {13, "u_vignette_softness", 1, false},
    {13, "u_vignette_color", 3, false},
};

// The sprite: a 2 x 2 texture drawn over 32 x 24 pixels, so each texel covers 16 x 12.
constexpr uint32_t kTexels[4] = {0xFF5A28C8, 0xFF3CB40A, 0xFF14FAFA, 0xFFF03C1E};
// The same four texels as separate channels, red being the lowest byte: 0xFF5A28C8 is red 0xC8 =
// 200, green 0x28 = 40, blue 0x5A = 90. The order is top left, top right, bottom left, bottom
// right, and the two tables must change together.
const Pixel kTexelColours[4] = {
    {200, 40, 90, 255}, {10, 180, 60, 255}, {250, 250, 20, 255}, {30, 60, 240, 255}};
const Pixel kBlack = {0, 0, 0, 255};

// Loads the whole set of shaders anew for each test, as the base fixture's TearDown frees the
// shaders and unloads the game. The tests upload uniforms, draw the sprite through DrawSprite and
// compare the pixels read back with values worked out on the CPU.
class GameShaderTest : public GlBuiltinTest {
  protected:
    void SetUp() override {
        GlBuiltinTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that method, so without this check
        // the loading would go on without a device.
        if (HasFatalFailure()) return;
        std::string text;
        for (const char* name : kShaders) {
            const std::string stem = std::string(ASSETS_DIR "/shaders/game/") + name;
            // Writes one statement per shader, such as "shader shd_glow 1" followed by the paths
            // of shd_glow.vsh and shd_glow.fsh under the assets directory.
            text += std::string("shader ") + name + " 1 " + stem + ".vsh " + stem + ".fsh\n";
        }
        std::istringstream description(text);
        datafile::DataFileWriter writer;
        std::string error;
        ASSERT_TRUE(datafile::Description_Read(description, writer, error)) << error;
        // Nothing follows that would need a check: if the load fails fatally, GoogleTest skips the
        // test body.
        Load(writer);
    }

    // Makes the shader current. SetArray uploads to the current shader, so this has to come first.
    static void Select(int32_t index) {
        TV shader = Real(index);
        Call("shader_set", {&shader});
    }

    // Gives the uniform's handle, which the first test also uses as an index into the current
    // shader's uniform list; that test takes a negative one as a failure.
    static int32_t Uniform(int32_t shader, const char* name) {
        TV index = Real(shader);
        TV text = Str(name);
        return int32_t(Number(Call("shader_get_uniform", {&index, &text})));
    }

    // Uploads the values to the uniform of the current shader as an array.
    static void SetArray(int32_t handle, const std::vector<double>& values, bool integer) {
        TV h = Real(handle);
        TV array;
        array.v.pRefArray = Array_Create();
        array.v.kind = VALUE_ARRAY;
        Array_SetLength(array.v.pRefArray, int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            // Items are stored as reals even for an integer uniform; only the built-in called
            // below differs.
            array.v.pRefArray->Item(int32_t(i))->val = values[i];
            array.v.pRefArray->Item(int32_t(i))->kind = VALUE_REAL;
        }
        Call(integer ? "shader_set_uniform_i_array" : "shader_set_uniform_f_array", {&h, &array});
    }

    // The frame after the sprite was drawn at (0, 0) through the shader, its uniforms set by
    // the caller once the shader is current.
    std::vector<Pixel> DrawSprite(int32_t shader, const std::function<void()>& uniforms) {
        // The texture is not freed here; the fixture's TearDown frees the remaining ones.
        const int32_t id =
            GR_Texture_CreateFromData(2, 2, kTexels, sizeof kTexels, SURFACE_FORMAT_RGBA8UNORM);
        EXPECT_GE(id, 0);
        // Without interpolation each pixel shows exactly one texel, so the expected colours need
        // no blending at the texel borders.
        GR_SetTextureInterpolation(false);
        EXPECT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
        Select(shader);
        // Runs after Select, since the uploads go to the shader that is current at that moment.
        uniforms();
        DrawRectangle<TexturedVertex24>(VERTEX_FORMAT_TEXTURED, GR_Texture_GetEntry(id)->gpu, 0, 0,
                                        32, 24, [](float x, float y, float u, float v) {
                                            return TexturedVertex24{u, v, 0xFFFFFFFF, x, y, 0};
                                        });
        Call("shader_reset");
        // Read while the frame is still open, before EndFrame.
        std::vector<Pixel> screen = ReadScreen();
        GR_D3D_EndFrame(false);
        EXPECT_EQ(TakeError(), "");
        return screen;
    }

    static const Pixel& At(const std::vector<Pixel>& screen, int32_t x, int32_t y) {
        // Rows run from the top, 64 pixels each: (24, 6) is element 6 * 64 + 24 = 408.
        return screen[size_t(y * kWidth + x)];
    }

    // The texel drawn at the pixel of a sprite whose left edge is at `left`.
    static const Pixel& Texel(int32_t x, int32_t y, int32_t left = 0) {
        // Holds only for pixels inside the sprite, that is x - left from 0 to 31 and y from 0 to
        // 23. For (24, 6) with left 16 the row is 6 / 12 = 0 and the column 8 / 16 = 0, which is
        // the first texel.
        return kTexelColours[(y / 12) * 2 + (x - left) / 16];
    }
};

TEST_F(GameShaderTest, EveryShaderCompilesAndTakesItsUniformsAtTheUploadedSizes) {
    for (int32_t i = 0; i < int32_t(std::size(kShaders)); ++i) {
        SCOPED_TRACE(kShaders[i]);
        // The rest of the file relies on this: a shader's index is its place in kShaders.
        ASSERT_EQ(Shader_FindByName(kShaders[i]), i);
        TV shader = Real(i);
        EXPECT_EQ(Number(Call("shader_is_compiled", {&shader})), 1)
            << (Shader_Get(i)->errorText ? Shader_Get(i)->errorText : "");
        EXPECT_GE(Shader_Get(i)->matricesHandle, 0);
        EXPECT_EQ(Shader_Get(i)->baseTextureSlot, 0);
    }
    // Looks up each uniform by name, checks its declared type and uploads an array of the full
    // size the game uses.
    for (const UniformUse& use : kUniforms) {
        SCOPED_TRACE(std::string(kShaders[use.shader]) + " " + use.name);
        const int32_t handle = Uniform(use.shader, use.name);
        ASSERT_GE(handle, 0);
        // The type check below reads the current shader's uniform list, so the shader is selected
        // before it.
        Select(use.shader);
        EXPECT_EQ(NativeShader_Current()->uniforms[size_t(handle)].type,
                  use.integer ? datafile::SHADER_TYPE_INT : datafile::SHADER_TYPE_FLOAT);
        // Filled with 1, 2, 3 and so on, one number for each value the game uploads.
        std::vector<double> values(size_t(use.values));
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = double(k + 1);
        SetArray(handle, values, use.integer);
        EXPECT_EQ(TakeError(), "");
    }
    Call("shader_reset");
    // Also looks for a complaint that was only written to the console, which TakeError would not
    // show.
    EXPECT_EQ(console.find("Trying to set"), std::string::npos) << console;
}

// Leaves the weights of the greyscale open: the three channels must be equal and lie between the
// texel's smallest and largest channel, as a weighted average does. For the first texel that means
// 40 to 200. The inverted picture is checked by value.
TEST_F(GameShaderTest, GreyscaleEvensTheChannelsAndInvertTurnsThemOver) {
    const std::vector<Pixel> grey = DrawSprite(kGreyscale, [] {});
    const std::vector<Pixel> inverted = DrawSprite(kInvert, [] {});
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The sprite covers 32 x 24 pixels; beyond it the cleared black must remain in both
            // pictures.
            if (x >= 32 || y >= 24) {
                ASSERT_EQ(At(grey, x, y), kBlack);
                ASSERT_EQ(At(inverted, x, y), kBlack);
                continue;
            }
            const Pixel& texel = Texel(x, y);
            const Pixel& g = At(grey, x, y);
            ASSERT_TRUE(g.r == g.g && g.g == g.b && g.a == 255) << g;
            ASSERT_GE(g.r, std::min({texel.r, texel.g, texel.b}));
            ASSERT_LE(g.r, std::max({texel.r, texel.g, texel.b}));
            // The first texel (200, 40, 90) becomes (55, 215, 165), and alpha stays 255.
            const Pixel flipped = {uint8_t(255 - texel.r), uint8_t(255 - texel.g),
                                   uint8_t(255 - texel.b), 255};
            ASSERT_TRUE(Near(At(inverted, x, y), flipped, 1)) << At(inverted, x, y);
        }
}

// With an ambient of 1 in each channel and no lights the factor is 1, so the texels must come
// through unchanged, give or take one step of rounding.
TEST_F(GameShaderTest, FullAmbientLeavesTheSpriteAsItIs) {
    const std::vector<Pixel> lit = DrawSprite(kLighting, [] {
        SetArray(Uniform(kLighting, "u_ambientLight"), {1, 1, 1}, false);
        SetArray(Uniform(kLighting, "u_lightCount"), {0}, true);
    });
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_TRUE(Near(At(lit, x, y), Texel(x, y), 1)) << x << "," << y << At(lit, x, y);
}

// The sprite is drawn 16 pixels to the right by the world matrix, so the light, placed in room
// coordinates, shows only where the pixel's room position (not its sprite position) is near it.
TEST_F(GameShaderTest, WithoutAmbientOnlyTheLightsSurroundingsShow) {
    Matrix world = Matrix_Identity();
    // The fourth row of the matrix holds the translation. The sprite now covers the pixels 16 to
    // 47 across.
    world.m[3][0] = 16;
    GR_SetMatrix(MATRIX_WORLD, world);
    const std::vector<Pixel> lit = DrawSprite(kLighting, [] {
        std::vector<double> positions(64), intensities(32), radii(32), colours(96);
        // The centre of pixel (24, 6). There the distance is 0 and the falloff 1, so with white
        // light of intensity 1 the texel shows at its own colour.
        positions[0] = 24.5;
        positions[1] = 6.5;
        intensities[0] = 1;
        radii[0] = 8;
        colours[0] = colours[1] = colours[2] = 1;
        SetArray(Uniform(kLighting, "u_lightCount"), {1}, true);
        SetArray(Uniform(kLighting, "u_lightPositions"), positions, false);
        SetArray(Uniform(kLighting, "u_lightIntensities"), intensities, false);
        SetArray(Uniform(kLighting, "u_lightRadii"), radii, false);
        SetArray(Uniform(kLighting, "u_lightColors"), colours, false);
        SetArray(Uniform(kLighting, "u_ambientLight"), {0, 0, 0}, false);
    });
    // The world matrix is global state, so it is put back before the checks.
    GR_SetMatrix(MATRIX_WORLD, Matrix_Identity());
    EXPECT_TRUE(Near(At(lit, 24, 6), Texel(24, 6, 16), 1)) << At(lit, 24, 6);
    // Each of these lies on the shifted sprite but further than 8 from the light; (33, 6) is 9
    // away. (40, 6) tells the two coordinate systems apart: its place within the sprite is (24,
    // 6), so a light taken in sprite coordinates would shine exactly there.
    for (const auto& [x, y] : {std::pair{17, 20}, {33, 6}, {40, 6}, {46, 6}, {40, 20}})
        EXPECT_EQ(At(lit, x, y), kBlack) << x << "," << y;
}

// Every light up to the count adds colour x intensity x (1 - distance / radius) squared within
// its radius, in slot order, over the ambient: one that reaches half the sprite, one of negative
// radius at the sprite's centre, one of negative intensity that adds nothing (a light never
// darkens), one out of reach, and a bright one past the count, which shows nowhere.
TEST_F(GameShaderTest, LightsUpToTheCountAddTheirFalloffOverTheAmbient) {
    // Mirrors one slot of the shader's arrays, so that the upload and the expected picture come
    // from the same numbers.
    struct Light {
        double x, y, intensity, radius, red, green, blue;
    };
    const Light lights[] = {{4, 4, 0.9, 20, 1, 0.8, 0.4},
                            {16, 12, 5, -6, 1, 1, 1},
                            {28, 20, -0.6, 14, 1, 1, 1},
                            {200, 10, 1, 50, 1, 1, 1},
                            {16, 12, 5, 40, 1, 1, 1}};
    // One less than the number of lights in the table. The fifth is uploaded too, and the picture
    // would turn out far brighter if it were counted.
    constexpr int32_t kCount = 4;
    const double ambient[3] = {0.3, 0.35, 0.4};
    const std::vector<Pixel> lit = DrawSprite(kLighting, [&] {
        std::vector<double> positions(64), intensities(32), radii(32), colours(96);
        for (size_t i = 0; i < std::size(lights); ++i) {
            const Light& l = lights[i];
            // Packs the lights without gaps, two numbers for a position and three for a colour:
            // light 2 takes positions 4 and 5 and colours 6, 7 and 8.
            positions[2 * i] = l.x;
            positions[2 * i + 1] = l.y;
            intensities[i] = l.intensity;
            radii[i] = l.radius;
            colours[3 * i] = l.red;
            colours[3 * i + 1] = l.green;
            colours[3 * i + 2] = l.blue;
        }
        SetArray(Uniform(kLighting, "u_lightCount"), {kCount}, true);
        SetArray(Uniform(kLighting, "u_lightPositions"), positions, false);
        SetArray(Uniform(kLighting, "u_lightIntensities"), intensities, false);
        SetArray(Uniform(kLighting, "u_lightRadii"), radii, false);
        SetArray(Uniform(kLighting, "u_lightColors"), colours, false);
        SetArray(Uniform(kLighting, "u_ambientLight"), {ambient[0], ambient[1], ambient[2]}, false);
    });
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // Works out the light on the CPU. At pixel (10, 10) only the first light adds
            // anything: distance 9.19, falloff 0.54 squared = 0.292, times 0.9 = 0.263. Red light
            // is then 0.3 + 0.263 = 0.563, and the texel's 200 becomes 113.
            double light[3] = {ambient[0], ambient[1], ambient[2]};
            for (int32_t i = 0; i < kCount; ++i) {
                const Light& l = lights[i];
                // Measured from the pixel's centre, half a pixel in from its corner, which is
                // where the fragment is shaded.
                const double distance = std::hypot(x + 0.5 - l.x, y + 0.5 - l.y);
                // A radius of zero or less is skipped before the division below. The light at x =
                // 200 ends here as well, being at least 168 from the sprite with a radius of 50.
                if (l.radius <= 0 || distance >= l.radius) continue;
                const double near = 1 - distance / l.radius;
                // The intensity of -0.6 counts as 0, so that light neither adds nor takes away.
                const double strength = std::max(l.intensity, 0.0) * near * near;
                light[0] += l.red * strength;
                light[1] += l.green * strength;
                light[2] += l.blue * strength;
            }
            const Pixel& texel = Texel(x, y);
            const auto channel = [](uint8_t value, double factor) {
                // Rounds to the nearest step and keeps the result within a byte; without the clamp
                // 260 would wrap round to 4.
                return uint8_t(std::clamp(std::lround(value * std::max(factor, 0.0)), 0L, 255L));
            };
            const Pixel expected = {channel(texel.r, light[0]), channel(texel.g, light[1]),
                                    channel(texel.b, light[2]), 255};
            ASSERT_TRUE(Near(At(lit, x, y), expected, 1)) << x << "," << y << At(lit, x, y);
        }
}

} // namespace
