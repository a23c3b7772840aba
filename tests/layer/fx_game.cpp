// The layer-effect tests' game data file.
#include "tests/layer/fx_game.h"

#include <string>

#include "tests/layer/layer_game.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Builds in memory a small game for testing effects on layers. The constants hold effect
// definitions as JSON and shader sources as text; FxGame_Build hands them to a DataFileWriter
// together with one texture page and one sprite, adds two rooms and returns the bytes. Effects,
// shaders and sampler defaults refer to other records by name, while sprites, page entries and
// rooms are referred to by the index of their insertion, so moving an Add call can change what an
// index means.
const char* const kFxTintJson = R"({
  "name": "_filter_tint", "displayname": "Tint", "type": "filter",
  "parameters": [
    {"name": "g_Tint", "type": "float", "elements": 4, "defaults": [1, 0.5, 0.25, 1]},
    {"name": "g_Amount", "type": "float", "elements": 1, "default": 0.5,
     "convertValueToTimeModulated": 2},
    {"name": "g_Count", "type": "int", "elements": 1, "default": 3},
    {"name": "g_Flags", "type": "bool", "elements": 1, "arraysize": 2, "defaults": [true, false]},
    {"name": "g_Noise", "type": "sampler", "elements": 1, "default": "spr_quads",
     "options": "repeat|filter"}
  ]
})";

namespace {

// The time is added times 0.0, so the uniform stays in use without moving a vertex.
const char* const kVertex = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 lf_Matrices[5];
uniform float lf_vTime;
out vec2 v_Uv;
void main() {
    gl_Position = lf_Matrices[4] * vec4(in_Position, 1.0) + 0.0 * lf_vTime;
    v_Uv = in_TextureCoord;
}
)";

// Each uniform that the picture does not need is summed into `unused` and multiplied by 0.0: a
// GLSL compiler may drop a uniform that nothing reads, and it would then have no location to set.
// Reading g_Flags[1] rather than [0] keeps both elements of the array in use.
const char* const kTintPixel = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D lf_BaseTexture;
uniform sampler2D g_Noise;
uniform vec4 g_Tint;
uniform float g_Amount;
uniform int g_Count;
uniform int g_Flags[2];
uniform float lf_pTime;
uniform vec2 lf_pSurfaceDimensions;
uniform vec2 lf_pSurfaceTexelSize;
uniform vec2 lf_pCamOffset;
uniform float lf_pPreMultiplyAlpha;
uniform vec2 g_NoiseDimensions;
uniform vec2 g_NoiseTexelSize;
out vec4 out_Colour;
void main() {
    float unused = g_Amount + float(g_Count + g_Flags[1]) + lf_pTime + lf_pSurfaceDimensions.x +
                   lf_pSurfaceTexelSize.x + lf_pCamOffset.x + lf_pPreMultiplyAlpha +
                   g_NoiseDimensions.x + g_NoiseTexelSize.x + texture(g_Noise, v_Uv).r;
    out_Colour = texture(lf_BaseTexture, v_Uv) * g_Tint + 0.0 * unused;
}
)";

const char* const kWavePixel = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D lf_BaseTexture;
uniform vec2 lf_pSurfaceDimensions;
out vec4 out_Colour;
void main() {
    out_Colour = texture(lf_BaseTexture, v_Uv) + 0.0 * lf_pSurfaceDimensions.x;
}
)";

// Covers the target with g_Pattern, one texel per pixel from the top-left corner.
const char* const kPatternPixel = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D lf_BaseTexture;
uniform sampler2D g_Pattern;
uniform vec2 lf_pSurfaceDimensions;
out vec4 out_Colour;
void main() {
    out_Colour = texture(g_Pattern, v_Uv * lf_pSurfaceDimensions / 8.0) +
                 0.0 * texture(lf_BaseTexture, v_Uv);
}
)";

// The name and options are pasted in without escaping, so neither may hold a quote or a backslash.
// The shared pattern shader divides the pixel position by 8, so its coordinate passes 1 after
// eight pixels, and from there the sampler's options decide what is seen.
std::string PatternJson(const char* name, const char* options) {
    return std::string(R"({"name": ")") + name + R"(", "type": "filter", "parameters": [)" +
           R"({"name": "g_Pattern", "type": "sampler", "elements": 1, "default": "spr_quads", )" +
           R"("options": ")" + options + R"("}]})";
}

RoomLayer Empty(const char* name, int32_t id, int32_t depth) {
    RoomLayer layer;
    layer.name = name;
    layer.id = id;
    layer.kind = 3;
    layer.depth = depth;
    return layer;
}

} // namespace

std::vector<uint8_t> FxGame_Build(bool wholeTarget, bool scriptEffect) {
    DataFileWriter w;
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = {0, 1};
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    std::vector<uint8_t> image;
    // Appends the low byte first, so 0x20574152 becomes the bytes 52 41 57 20, which read "RAW ".
    auto word = [&](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            image.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t v : {0x20574152u, 8u, 8u, 0u})
        word(v);
    // The index counts quadrants 0 to 3 by rows: x = 5, y = 2 gives 1, and x = 1, y = 6 gives 2.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            word(kPictureQuadrants[1][(y / 4) * 2 + x / 4]);
    TexturePageRecord page;
    page.width = page.height = 8;
    page.image = image;
    w.AddTexturePage(page);
    SpriteRecord quads;
    quads.name = "spr_quads";
    quads.width = quads.height = 8;
    // The box edges are inclusive, so a sprite 8 wide ends at 7.
    quads.bboxRight = quads.bboxBottom = 7;
    quads.collisionKind = 0;
    PageEntryRecord entry;
    entry.width = entry.targetWidth = entry.frameWidth = 8;
    entry.height = entry.targetHeight = entry.frameHeight = 8;
    quads.frames.push_back(int32_t(w.AddPageEntry(entry)));
    w.AddSprite(quads);
    w.AddShader({"_filter_tint_shader", 1, kVertex, kTintPixel, "", ""});
    w.AddShader({"_filter_wave_shader", 1, kVertex, kWavePixel, "", ""});
    w.AddEffect({"_filter_tint", kFxTintJson});
    w.AddShader({"_filter_wrap_shader", 1, kVertex, kPatternPixel, "", ""});
    w.AddShader({"_filter_clamp_shader", 1, kVertex, kPatternPixel, "", ""});
    w.AddEffect({"_filter_wrap", PatternJson("_filter_wrap", "repeat")});
    w.AddEffect({"_filter_clamp", PatternJson("_filter_clamp", "")});
    if (scriptEffect) {
        CodeEntry code;
        code.name = kFxRainCodeName;
        w.AddCode(code);
        // A negative code index marks a constructor.
        w.AddScript({kFxRainCodeName, static_cast<int32_t>(0x80000000u)});
    }

    RoomRecord r;
    r.name = "rm_fx";
    r.width = 64;
    r.height = 48;
    r.colour = kPictureRoomColour;
    RoomLayer back;
    back.name = "Back";
    back.id = 1;
    back.kind = 1;
    back.depth = 100;
    back.background.sprite = 0;
    back.background.htiled = back.background.vtiled = true;
    RoomLayer glow = Empty("Glow", 2, 50);
    RoomLayerSprite sprite;
    sprite.name = "quads";
    sprite.sprite = 0;
    sprite.x = kFxSpriteX;
    sprite.y = kFxSpriteY;
    // Twice 8 x 8 covers 16 x 16 pixels, from (16, 8) to (31, 23).
    sprite.xScale = sprite.yScale = 2;
    glow.sprites = {sprite};
    glow.effectEnabled = true;
    glow.effectType = "_filter_tint";
    // The value is text and differs from the JSON default of 0.5, so a reader can tell which of
    // the two was used.
    glow.effectProperties = {{0, "g_Amount", "0.75"}};
    // The list is not sorted: depth 10 comes before depth 20 here, and the optional layers are
    // appended after both.
    r.layers = {back, glow, Empty("filter_wave", 4, 10), Empty("filter_none", 5, 20)};
    if (scriptEffect) r.layers.push_back(Empty("effect_rain", 7, 30));
    if (wholeTarget) {
        RoomLayer tint;
        tint.name = "Tint";
        tint.id = 3;
        tint.kind = 6;
        tint.effectEnabled = true;
        tint.effectType = "_filter_tint";
        r.layers.push_back(tint);
    }
    w.AddRoom(r);
    RoomRecord other;
    other.name = "rm_other";
    other.layers = {Empty("Plain", 6, 0)};
    w.AddRoom(other);
    return w.Build();
}
