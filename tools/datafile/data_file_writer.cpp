// Builds a game data file: the FORM container and its chunks, with every file offset fixed up.
#include "tools/datafile/data_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "tools/datafile/build_context.h"

namespace datafile {

// Collects a game's records in memory and lays them out as one binary file. Most Add methods
// append a record and return its index; Build then runs the chunk writers over this object, and
// Assemble sorts the chunks, gives each its file position and turns recorded references into
// absolute offsets. The writers share the chunks and the string table through BuildContext, so
// references are resolved only after the last writer has run. Save puts the result of Build on
// disk.
void DataFileWriter::SetVariableCounts(const VariableCounts& counts) {
    // Once counts are set, the variable chunk is written even with no variables added.
    m_variableCounts = counts;
}

uint32_t DataFileWriter::AddVariable(VariableRecord variable) {
    m_variables.push_back(std::move(variable));
    return uint32_t(m_variables.size() - 1);
}

uint32_t DataFileWriter::AddFunction(FunctionRecord function) {
    m_functions.push_back(std::move(function));
    return uint32_t(m_functions.size() - 1);
}

void DataFileWriter::AddCodeLocals(CodeLocals locals) {
    m_codeLocals.push_back(std::move(locals));
}

uint32_t DataFileWriter::AddCode(CodeEntry entry) {
    m_code.push_back(std::move(entry));
    return uint32_t(m_code.size() - 1);
}

uint32_t DataFileWriter::AddScript(ScriptRecord script) {
    // The script chunk's offset table follows this order, so returned indices stay right only
    // while records are appended, never removed or reordered.
    m_scripts.emplace_back(std::move(script));
    return uint32_t(m_scripts.size() - 1);
}

uint32_t DataFileWriter::AddEmptyScript() {
    // An empty slot still uses up an index: after one filled script this returns 1, and the chunk
    // writer leaves offset 0 there.
    m_scripts.emplace_back();
    return uint32_t(m_scripts.size() - 1);
}

uint32_t DataFileWriter::AddFont(FontRecord font) {
    m_fonts.emplace_back(std::move(font));
    return uint32_t(m_fonts.size() - 1);
}

uint32_t DataFileWriter::AddEmptyFont() {
    m_fonts.emplace_back();
    return uint32_t(m_fonts.size() - 1);
}

uint32_t DataFileWriter::AddObject(ObjectRecord object) {
    m_objects.emplace_back(std::move(object));
    return uint32_t(m_objects.size() - 1);
}

uint32_t DataFileWriter::AddEmptyObject() {
    m_objects.emplace_back();
    return uint32_t(m_objects.size() - 1);
}

uint32_t DataFileWriter::AddTimeline(TimelineRecord timeline) {
    m_timelines.emplace_back(std::move(timeline));
    return uint32_t(m_timelines.size() - 1);
}

uint32_t DataFileWriter::AddEmptyTimeline() {
    m_timelines.emplace_back();
    return uint32_t(m_timelines.size() - 1);
}

uint32_t DataFileWriter::AddAnimCurve(AnimCurveRecord curve) {
    m_animCurves.emplace_back(std::move(curve));
    return uint32_t(m_animCurves.size() - 1);
}

uint32_t DataFileWriter::AddSequence(SequenceRecord sequence) {
    m_sequences.emplace_back(std::move(sequence));
    return uint32_t(m_sequences.size() - 1);
}

uint32_t DataFileWriter::AddEmptySequence() {
    m_sequences.emplace_back();
    return uint32_t(m_sequences.size() - 1);
}

uint32_t DataFileWriter::AddEmptyAnimCurve() {
    m_animCurves.emplace_back();
    return uint32_t(m_animCurves.size() - 1);
}

uint32_t DataFileWriter::AddPath(PathRecord path) {
    m_paths.emplace_back(std::move(path));
    return uint32_t(m_paths.size() - 1);
}

uint32_t DataFileWriter::AddEmptyPath() {
    m_paths.emplace_back();
    return uint32_t(m_paths.size() - 1);
}

uint32_t DataFileWriter::AddShader(ShaderAsset shader) {
    m_shaders.emplace_back(std::move(shader));
    return uint32_t(m_shaders.size() - 1);
}

uint32_t DataFileWriter::AddEmptyShader() {
    m_shaders.emplace_back();
    return uint32_t(m_shaders.size() - 1);
}

uint32_t DataFileWriter::AddSprite(SpriteRecord sprite) {
    m_sprites.emplace_back(std::move(sprite));
    return uint32_t(m_sprites.size() - 1);
}

uint32_t DataFileWriter::AddEmptySprite() {
    m_sprites.emplace_back();
    return uint32_t(m_sprites.size() - 1);
}

uint32_t DataFileWriter::AddRoom(RoomRecord room) {
    m_rooms.emplace_back(std::move(room));
    return uint32_t(m_rooms.size() - 1);
}

uint32_t DataFileWriter::AddEmptyRoom() {
    m_rooms.emplace_back();
    return uint32_t(m_rooms.size() - 1);
}

GameOptions& DataFileWriter::Options() {
    if (!m_options) m_options.emplace();
    return *m_options;
}

LanguageTable& DataFileWriter::Languages() {
    if (!m_languages) m_languages.emplace();
    return *m_languages;
}

uint32_t DataFileWriter::AddSound(SoundRecord sound) {
    m_sounds.emplace_back(std::move(sound));
    return uint32_t(m_sounds.size() - 1);
}

uint32_t DataFileWriter::AddEmptySound() {
    m_sounds.emplace_back();
    return uint32_t(m_sounds.size() - 1);
}

uint32_t DataFileWriter::AddAudioGroup(std::string name) {
    m_audioGroups.emplace_back(std::move(name));
    return uint32_t(m_audioGroups.size() - 1);
}

uint32_t DataFileWriter::AddEmptyAudioGroup() {
    m_audioGroups.emplace_back();
    return uint32_t(m_audioGroups.size() - 1);
}

uint32_t DataFileWriter::AddAudioData(std::vector<uint8_t> bytes) {
    m_audioData.emplace_back(std::move(bytes));
    return uint32_t(m_audioData.size() - 1);
}

uint32_t DataFileWriter::AddEmptyAudioData() {
    m_audioData.emplace_back();
    return uint32_t(m_audioData.size() - 1);
}

TagTable& DataFileWriter::Tags() {
    // Calling this is enough to get a tags chunk, even if the table stays empty.
    if (!m_tags) m_tags.emplace();
    return *m_tags;
}

uint32_t DataFileWriter::AddTexturePage(TexturePageRecord page) {
    m_texturePages.push_back(std::move(page));
    return uint32_t(m_texturePages.size() - 1);
}

uint32_t DataFileWriter::AddPageEntry(PageEntryRecord entry) {
    m_pageEntries.push_back(entry);
    return uint32_t(m_pageEntries.size() - 1);
}

uint32_t DataFileWriter::AddEmbeddedImage(EmbeddedImageRecord image) {
    m_embeddedImages.push_back(std::move(image));
    return uint32_t(m_embeddedImages.size() - 1);
}

uint32_t DataFileWriter::AddTextureGroup(TextureGroupRecord group) {
    m_textureGroups.push_back(std::move(group));
    return uint32_t(m_textureGroups.size() - 1);
}

uint32_t DataFileWriter::AddBackground(BackgroundRecord background) {
    m_backgrounds.emplace_back(std::move(background));
    return uint32_t(m_backgrounds.size() - 1);
}

uint32_t DataFileWriter::AddEmptyBackground() {
    m_backgrounds.emplace_back();
    return uint32_t(m_backgrounds.size() - 1);
}

// The array reference takes exactly five chars, four for the tag and one for the closing zero. The
// bytes go out as given, so offsets inside them are not fixed up. If a chunk writer also produces
// this tag, the file holds both chunks, the raw one second.
void DataFileWriter::AddRawChunk(const char (&tag)[5], std::vector<uint8_t> data) {
    m_raw.push_back({ChunkTag(tag), std::move(data)});
}

ChunkBuffer& BuildContext::NewChunk(uint32_t tag) {
    // Chunks are held by pointer, so a ChunkBuffer reference stays valid when the list grows; the
    // sprite writer relies on this when the page-entry chunk is created while its own is being
    // filled.
    chunks.push_back(std::make_unique<ChunkBuffer>(tag, strings));
    return *chunks.back();
}

namespace {

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

// The FORM container around the chunks in file order, with every offset fixed up.
std::vector<uint8_t> Assemble(const BuildContext& ctx, const StringTable& strings) {
    std::vector<const ChunkBuffer*> order;
    for (const auto& chunk : ctx.chunks)
        order.push_back(chunk.get());
    // Creation order can differ from file order, as with page entries made during the sprite
    // chunk. The stable sort keeps creation order among equal ranks.
    std::stable_sort(order.begin(), order.end(), [](const ChunkBuffer* a, const ChunkBuffer* b) {
        return ChunkOrder_Rank(a->Tag()) < ChunkOrder_Rank(b->Tag());
    });

    // Starts behind the FORM tag and length. Two chunks with 12 and 20 data bytes get data
    // positions 16 and 36; the size ends at 56, and the length stored for FORM is 48.
    uint64_t size = 8;
    std::unordered_map<const ChunkBuffer*, uint32_t> dataAt;
    for (const ChunkBuffer* chunk : order) {
        // The cast can wrap close to 4 GiB, but then the size check below throws in the same pass.
        dataAt[chunk] = uint32_t(size + 8);
        size += 8 + uint64_t(chunk->Size());
        if (size > std::numeric_limits<uint32_t>::max())
            throw std::invalid_argument("data file larger than 4 GiB");
    }

    std::vector<uint8_t> out(size);
    std::copy_n("FORM", 4, out.begin());
    PutU32(out, 4, uint32_t(size - 8));
    for (const ChunkBuffer* chunk : order) {
        const uint32_t at = dataAt[chunk];
        PutU32(out, at - 8, chunk->Tag());
        PutU32(out, at - 4, chunk->Size());
        std::copy(chunk->Data().begin(), chunk->Data().end(), out.begin() + at);
        // Each fixup becomes the target chunk's data position plus the offset within it: place 12
        // in a chunk whose data starts at 36 gives 48. The lookup with at() throws if the target's
        // chunk is not in this context.
        for (const ChunkBuffer::Fixup& fix : chunk->Fixups()) {
            const Place target =
                fix.string >= 0 ? strings.PlaceOf(uint32_t(fix.string)) : fix.target;
            PutU32(out, at + fix.at, dataAt.at(target.chunk) + target.at);
        }
    }
    return out;
}

} // namespace

std::vector<uint8_t> DataFileWriter::Build() const {
    // A copy, so texts and places entered during a build leave m_strings unchanged and Build can
    // stay const.
    StringTable strings = m_strings;
    BuildContext ctx{*this, strings, {}, nullptr, {}, {}, {}, nullptr, {}};

    // Every writer runs in file order (the code chunk before the names that point into it),
    // except the string chunk, which waits until every text has been entered.
    const uint32_t strg = ChunkTag("STRG");
    // An entry without a writer is skipped here, though a raw chunk can still supply its tag.
    for (uint32_t i = 0; i < kChunkOrderCount; ++i)
        if (kChunkOrder[i].write && kChunkOrder[i].tag != strg) kChunkOrder[i].write(ctx);
    Chunk_WriteSTRG(ctx);
    for (const RawChunk& raw : m_raw) {
        ChunkBuffer& chunk = ctx.NewChunk(raw.tag);
        chunk.Bytes(raw.data.data(), uint32_t(raw.data.size()));
    }
    return Assemble(ctx, strings);
}

std::vector<uint8_t> DataFileWriter::BuildAudioGroup() const {
    StringTable strings = m_strings;
    BuildContext ctx{*this, strings, {}, nullptr, {}, {}, {}, nullptr, {}};
    // Only the audio writer runs, so a fixup to a place in another chunk would make Assemble
    // throw.
    Chunk_WriteAUDO(ctx);
    return Assemble(ctx, strings);
}

bool DataFileWriter::Save(const std::string& path) const {
    // Built before the file is opened, so an exception from Build leaves nothing on disk.
    const std::vector<uint8_t> bytes = Build();
    // Written under another name and renamed, so that no reader ever sees half a file.
    const std::string part = path + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The flush pushes buffered bytes out so that a full disk shows up here. A failed open or
        // write is caught too, since the stream stays in its failed state.
        if (!file.flush()) {
            file.close();
            std::remove(part.c_str());
            return false;
        }
    }
    // The stream's scope has ended, so the file is closed before the rename; if that fails, the
    // part file is dropped.
    if (std::rename(part.c_str(), path.c_str()) == 0) return true;
    std::remove(part.c_str());
    return false;
}

} // namespace datafile
