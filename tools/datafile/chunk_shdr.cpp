// The shader chunk: u32 n, n entry offsets (0 = empty slot); an entry holds the name, the kind,
// six unused offsets, the offsets of the vertex and pixel blobs (or of an error text), and the
// vertex attribute names. The blobs follow the entries.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"
#include "tools/datafile/shader_glsl.h"

namespace datafile {

namespace {

struct Stage {
    std::vector<uint8_t> bytes; // a blob, or an error text with its NUL
    std::vector<std::string> attributes;
};

Stage MakeStage(const std::optional<std::string>& source, const std::string& error, bool vertex) {
    Stage stage;
    if (source) {
        const GlslStage reflected = Glsl_Reflect(*source, vertex);
        stage.bytes = Glsl_BuildBlob(reflected);
        for (const GlslInput& input : reflected.inputs)
            stage.attributes.push_back(input.attribute);
    } else if (!error.empty()) {
        stage.bytes.assign(error.begin(), error.end());
        stage.bytes.push_back(0);
    }
    return stage;
}

} // namespace

void Chunk_WriteSHDR(BuildContext& ctx) {
    const auto& shaders = ctx.file.Shaders();
    if (shaders.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("SHDR"));
    c.U32(uint32_t(shaders.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(shaders.size()));
    for (size_t i = 0; i < shaders.size(); ++i) {
        if (!shaders[i]) continue;
        const ShaderAsset& shader = *shaders[i];
        const Stage vertex = MakeStage(shader.vertexSource, shader.vertexError, true);
        const Stage pixel = MakeStage(shader.pixelSource, shader.pixelError, false);
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(shader.name);
        c.I32(shader.kind & 0x7FFFFFFF);
        c.Zeros(24);
        const uint32_t blobs = c.Size();
        c.Zeros(8);
        c.U32(uint32_t(vertex.attributes.size()));
        for (const std::string& attribute : vertex.attributes)
            c.String(attribute);
        const Stage* stages[2] = {&vertex, &pixel};
        for (int s = 0; s < 2; ++s) {
            if (stages[s]->bytes.empty()) continue;
            c.Align4();
            c.SetOffset(blobs + 4 * uint32_t(s), c.Here());
            c.Bytes(stages[s]->bytes.data(), uint32_t(stages[s]->bytes.size()));
        }
        c.Align4();
    }
}

} // namespace datafile
