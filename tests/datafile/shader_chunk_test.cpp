// The shader chunk the writer makes from GLSL sources (through a mkdata description): each
// stage's blob holds the std140 offsets of its loose uniforms, its samplers in declaration
// order and its inputs' semantics, and the source with the uniforms gathered in one block.
#include "tools/datafile/data_file_writer.h"
#include "tools/datafile/description_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace datafile;

namespace {

// Copies the bytes out because a table offset need not be aligned for a uint32_t. The value is
// taken in host byte order, and nothing checks the range, so at + 4 must not pass the end of f.
uint32_t U32(const std::vector<uint8_t>& f, uint64_t at) {
    uint32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}

// Reads up to the first zero byte, so the offset must land on terminated text inside f.
std::string Text(const std::vector<uint8_t>& f, uint64_t at) {
    return reinterpret_cast<const char*>(f.data() + at);
}

// Walks the chunks from byte 8, past the outer header. Each has a 4-byte tag and a 4-byte payload
// length, so the next one starts at + 8 + length. Returns the payload's offset, or 0 after
// recording a failure that does not stop the test.
uint32_t ChunkData(const std::vector<uint8_t>& f, const char* tag) {
    for (uint32_t at = 8; at < f.size(); at += 8 + U32(f, at + 4))
        if (std::memcmp(f.data() + at, tag, 4) == 0) return at + 8;
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

// Mixes the cases the parser must separate: two uniforms on one line, one inside a comment, an
// array, two samplers in one declaration, and an input with no semantic hint in its name.
const char* const kVertex = "#version 330 core\n"
                            "in vec3 in_Position;\n"
                            "in vec4 in_Colour;  // COLOR 0\n"
                            "in vec2 in_TextureCoord1;\n"
                            "in vec2 in_Extra;\n"
                            "uniform float u_A; uniform vec2 u_B;\n"
                            "uniform vec3 u_C;\n"
                            "/* uniform float u_Hidden; */\n"
                            "uniform float u_D[2];\n"
                            "uniform mat4 u_M;\n"
                            "uniform sampler2D u_First, u_Second;\n"
                            "void main() { gl_Position = vec4(in_Position, u_A); }\n";

TEST(ShaderChunk, BlobsReflectTheStd140LayoutAndTheInputs) {
    const std::string folder = testing::TempDir();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // description is read.
    std::ofstream(folder + "/t.vsh") << kVertex;
    std::ofstream(folder + "/t.fsh") << "out vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    std::istringstream description("shader sh_t 1 " + folder + "/t.vsh " + folder + "/t.fsh\n");
    DataFileWriter w;
    std::string error;
    ASSERT_TRUE(Description_Read(description, w, error)) << error;
    const std::vector<uint8_t> f = w.Build();
    const uint32_t shdr = ChunkData(f, "SHDR");
    ASSERT_EQ(U32(f, shdr), 1u);
    const uint32_t entry = U32(f, shdr + 4);
    EXPECT_EQ(Text(f, U32(f, entry)), "sh_t");
    EXPECT_EQ(U32(f, entry + 4), 1u);
    ASSERT_EQ(U32(f, entry + 0x28), 4u); // attribute names
    // The name offsets start at 0x2C, four bytes each, so + 8 picks the third attribute.
    EXPECT_EQ(Text(f, U32(f, entry + 0x2C + 8)), "in_TextureCoord1");

    // The entry's offsets count from the start of the file, but those inside a blob count from the
    // blob, hence the added base below.
    const uint64_t blob = U32(f, entry + 0x20);
    EXPECT_EQ(U32(f, blob + 4), 1u);  // one block
    // u_Hidden is commented out and the samplers are counted apart, which leaves five.
    EXPECT_EQ(U32(f, blob + 8), 5u);  // u_A, u_B, u_C, u_D, u_M
    EXPECT_EQ(U32(f, blob + 12), 2u); // samplers
    const uint64_t block = blob + U32(f, blob + 28);
    EXPECT_EQ(Text(f, blob + U32(f, block)), "lf_VertexUniforms");
    // The last member, u_M, starts at 64 and takes 64 bytes, giving 128.
    EXPECT_EQ(U32(f, block + 16), 128u);
    // std140: float at 0, vec2 at 8, vec3 at 16, float[2] at 32 (stride 16), mat4 at 64.
    const struct {
        const char* name;
        // An array's size leaves out the padding after its last element: u_D takes one stride of
        // 16 plus a 4-byte float, 20 rather than 32. A non-array has 0 elements, not 1.
        uint32_t offset, size, type, columns, rows, elements;
    } expected[] = {{"u_A", 0, 4, 3, 1, 1, 0},
                    {"u_B", 8, 8, 3, 2, 1, 0},
                    {"u_C", 16, 12, 3, 3, 1, 0},
                    {"u_D", 32, 20, 3, 1, 1, 2},
                    {"u_M", 64, 64, 5, 4, 4, 0}};
    const uint64_t variables = blob + U32(f, blob + 32);
    for (uint32_t i = 0; i < 5; ++i) {
        const uint64_t row = variables + 32 * i;
        const auto& e = expected[i];
        EXPECT_EQ(Text(f, blob + U32(f, row)), e.name);
        const uint32_t got[7] = {U32(f, row + 4),  U32(f, row + 8),  U32(f, row + 12),
                                 U32(f, row + 16), U32(f, row + 20), U32(f, row + 24),
                                 U32(f, row + 28)};
        const uint32_t want[7] = {0, e.offset, e.size, e.type, e.columns, e.rows, e.elements};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(got[k], want[k]) << e.name << " field " << k;
    }
    const uint64_t samplers = blob + U32(f, blob + 36);
    EXPECT_EQ(Text(f, blob + U32(f, samplers)), "u_First");
    // Sampler rows are 12 bytes, so this reads the second row, u_Second, whose number follows
    // declaration order.
    EXPECT_EQ(U32(f, samplers + 12 + 4), 1u);
    const uint64_t inputs = blob + U32(f, blob + 44);
    const char* semantics[4] = {"POSITION", "COLOR", "TEXCOORD", "TEXCOORD"};
    // in_TextureCoord1 keeps its own digit as index 1, and in_Extra, which has none, gets the next
    // TEXCOORD index, 2.
    const uint32_t indices[4] = {0, 0, 1, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(f, blob + U32(f, inputs + 20 * i)), semantics[i]) << i;
        EXPECT_EQ(U32(f, inputs + 20 * i + 4), indices[i]) << i;
    }
    const std::string source = Text(f, blob + U32(f, blob + 48));
    EXPECT_EQ(source.find("uniform float u_A"), std::string::npos);
    EXPECT_NE(source.find("uniform lf_VertexUniforms {"), std::string::npos);
    // Gathering the uniforms must keep the line count, so a line number in the rewritten source
    // still matches the original.
    EXPECT_EQ(std::count(source.begin(), source.end(), '\n'),
              std::count(kVertex, kVertex + std::strlen(kVertex), '\n'));

    // The pixel stage has no loose uniform: no block.
    const uint64_t pixel = U32(f, entry + 0x24);
    EXPECT_EQ(U32(f, pixel + 4), 0u);
}

TEST(ShaderChunk, UnsupportedDeclarationsAndMissingFilesAreRefused) {
    DataFileWriter w;
    // AddShader takes the source as it is; the ready-made uniform block is refused only when Build
    // runs.
    w.AddShader({"sh_block", 1, "uniform Block { float a; };\nvoid main() {}\n", "", "", ""});
    EXPECT_THROW(w.Build(), std::invalid_argument);
    std::istringstream description("shader sh 1 /nonexistent/a.vsh /nonexistent/a.fsh\n");
    DataFileWriter other;
    std::string error;
    EXPECT_FALSE(Description_Read(description, other, error));
    // The vertex path is the one reported though both are absent, and description lines count from
    // 1.
    EXPECT_EQ(error, "line 1: cannot read /nonexistent/a.vsh");
}

} // namespace
