// The data-file writer: file offsets resolved across chunks, string sharing, chunk placement
// and the records it refuses.
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

using namespace datafile;

namespace {

// Builds data files in memory with DataFileWriter and reads the bytes back by offset, so the
// layout itself is checked without the runner's loader. U32 and TextAt read at absolute file
// offsets, Chunks walks the chunk headers from byte 8, and DataOf finds a chunk's data by tag.
// With these the tests follow pointers from chunk to chunk and check the chunk order; the last
// test checks that Build throws on records that don't fit together.
uint32_t U32(const std::vector<uint8_t>& f, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}

// Reads up to the first null byte, so the offset must point at the characters and not at the
// length before them.
std::string TextAt(const std::vector<uint8_t>& f, uint32_t at) {
    return reinterpret_cast<const char*>(f.data() + at);
}

// Chunk tags in file order, with the offset of each chunk's data.
std::vector<std::pair<std::string, uint32_t>> Chunks(const std::vector<uint8_t>& f) {
    std::vector<std::pair<std::string, uint32_t>> chunks;
    // A header is four bytes of tag and four of size, and the size leaves the header out: a chunk
    // at 8 with 10 bytes of data is followed by one at 26.
    for (uint32_t at = 8; at < f.size(); at += 8 + U32(f, at + 4))
        chunks.emplace_back(std::string(f.begin() + at, f.begin() + at + 4), at + 8);
    return chunks;
}

uint32_t DataOf(const std::vector<uint8_t>& f, const std::string& tag) {
    // The first chunk with the tag wins when a tag occurs twice, as GEN8 does in the raw chunk
    // test.
    for (const auto& [t, at] : Chunks(f))
        if (t == tag) return at;
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

} // namespace

TEST(DataFileWriter, OffsetsPointIntoTheRightChunks) {
    DataFileWriter w;
    w.Header().gameName = "Shared";
    // Indices follow the order of the first additions; adding "first" again gives back 0 instead
    // of a new entry.
    EXPECT_EQ(w.AddString("first"), 0u);
    EXPECT_EQ(w.AddString("Shared"), 1u);
    EXPECT_EQ(w.AddString("first"), 0u);
    w.AddScript({"Shared", 3});
    w.AddCode({"c0", {0xC005FFFF, 0x80000000}, 0, 0});
    w.AddCode({"c1", {0x9C000000}, 0, 0});
    w.AddVariable({"v", -1, 100000, {{0, 0}}});
    const std::vector<uint8_t> f = w.Build();
    // The size word at 4 leaves out the first 8 bytes of the file.
    ASSERT_EQ(U32(f, 4), f.size() - 8);

    // The header's name and the script's name are the same text in the string chunk, and the
    // string chunk's own entry points at its record: the text's length, then the text.
    const uint32_t strg = DataOf(f, "STRG");
    const uint32_t nameAt = U32(f, DataOf(f, "GEN8") + 40);
    EXPECT_EQ(TextAt(f, nameAt), "Shared");
    // Past the count, index 1 is "Shared". The entry points at the length, 4 bytes before the
    // text, while other chunks point at the text itself.
    EXPECT_EQ(U32(f, strg + 4 + 4 * 1), nameAt - 4);
    EXPECT_EQ(U32(f, nameAt - 4), 6u);
    const uint32_t script = U32(f, DataOf(f, "SCPT") + 4);
    EXPECT_EQ(U32(f, script), nameAt);
    EXPECT_EQ(U32(f, script + 4), 3u);

    // New layout: each entry's bytecode offset is relative to its own field.
    const uint32_t code = DataOf(f, "CODE");
    const uint32_t entry1 = U32(f, code + 8);
    EXPECT_EQ(TextAt(f, U32(f, entry1)), "c1");
    // The stored value is added to the position of its own field, entry1 + 12, and not to the
    // start of the entry or the file.
    const uint32_t bytecode1 = entry1 + 12 + U32(f, entry1 + 12);
    EXPECT_EQ(U32(f, bytecode1), 0x9C000000u);

    // The variable's first use is the instruction of entry 0, inside the code chunk.
    const uint32_t vari = DataOf(f, "VARI");
    const uint32_t entry0 = U32(f, code + 4);
    const uint32_t firstUse = U32(f, vari + 12 + 16);
    EXPECT_EQ(firstUse, entry0 + 12 + U32(f, entry0 + 12));
    EXPECT_EQ(U32(f, firstUse + 4), 0x80000000u);
}

TEST(DataFileWriter, RawChunksTakeTheirPlaceInTheOrder) {
    DataFileWriter w;
    w.AddRawChunk("ZZZZ", {1, 2, 3});
    w.AddRawChunk("NINE", {});
    w.AddRawChunk("GEN8", {9});
    w.SetFeatures({});
    std::vector<std::string> tags;
    const std::vector<uint8_t> f = w.Build();
    for (const auto& [tag, at] : Chunks(f))
        tags.push_back(tag);
    // The writer's own GEN8 precedes the raw one, and ZZZZ comes last although it was added first.
    // NINE has no data but still gets a header.
    EXPECT_EQ(tags, (std::vector<std::string>{"GEN8", "GEN8", "STRG", "FEAT", "NINE", "ZZZZ"}));
    EXPECT_EQ(U32(f, DataOf(f, "NINE") - 4), 0u);
    EXPECT_EQ(f.size(), DataOf(f, "ZZZZ") + 3) << "a raw chunk keeps its size unpadded";
}

TEST(DataFileWriter, RefusesInconsistentRecords) {
    const std::map<std::string, void (*)(DataFileWriter&)> cases = {
        {"use without code",
         [](DataFileWriter& w) {
             w.AddVariable({"v", 0, 0, {{0, 0}}});
         }},
        {"use past the bytecode",
         [](DataFileWriter& w) {
             // A use covers two words, the instruction and its operand, and this entry has just
             // one.
             w.AddCode({"c", {0xC005FFFF}, 0, 0});
             w.AddFunction({"f", {{0, 0}}});
         }},
        {"misaligned use",
         [](DataFileWriter& w) {
             // Offsets are in bytes, so 2 falls inside the first word.
             w.AddCode({"c", {1, 2, 3}, 0, 0});
             w.AddFunction({"f", {{0, 2}}});
         }},
        {"operand used twice",
         [](DataFileWriter& w) {
             w.AddCode({"c", {1, 2}, 0, 0});
             w.AddVariable({"v", 0, 0, {{0, 0}}});
             w.AddFunction({"f", {{0, 0}}});
         }},
        {"nested in a nested entry",
         [](DataFileWriter& w) {
             // The last two values are the enclosing entry and the byte offset in it: b lies in a,
             // and c in b, which is itself nested.
             w.AddCode({"a", {1, 2}, 0, 0});
             w.AddCode({"b", {}, 0, 0, 0, 0, 4});
             w.AddCode({"c", {}, 0, 0, 0, 1, 4});
         }},
        {"nested at offset 0",
         [](DataFileWriter& w) {
             w.AddCode({"a", {1, 2}, 0, 0});
             w.AddCode({"b", {}, 0, 0, 0, 0, 0});
         }},
        {"code locals in the old layout",
         [](DataFileWriter& w) {
             w.Header().bytecodeVersion = 14;
             w.AddCodeLocals({"c", {"x"}});
         }},
        {"language without a text per key",
         [](DataFileWriter& w) {
             w.Languages().keys = {"a", "b"};
             w.Languages().languages.push_back({"English", "en", {"A"}});
         }},
    };
    for (const auto& [name, make] : cases) {
        DataFileWriter w;
        // Outside the EXPECT_THROW, so the refusal has to come from Build and not from adding the
        // records.
        make(w);
        EXPECT_THROW(w.Build(), std::invalid_argument) << name;
    }
}
