// The code chunk: a count, one offset per code entry, the entries, and their bytecode. The
// old layout keeps each entry's bytecode inside it; the new one puts the blocks after the
// entries and points at them relative to the entry's offset field.
#include <stdexcept>

#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// Name 4, length 4, locals 2, args with flags 2, block offset 4, shared offset 4. WriteNewLayout
// computes block positions from this before it writes any entry, so a field added there must be
// counted here.
constexpr uint32_t kNewEntrySize = 20;

uint32_t BlockLength(const CodeEntry& entry) {
    return 4 * uint32_t(entry.bytecode.size());
}

// Nesting goes one level deep: the owner must be another entry that has its own block. An entry
// with negative sharedWith passes unchecked.
void CheckNested(const std::vector<CodeEntry>& code, size_t i) {
    const CodeEntry& entry = code[i];
    const std::string what = "code entry " + entry.name;
    if (entry.sharedWith < 0) return;
    if (size_t(entry.sharedWith) >= code.size() || size_t(entry.sharedWith) == i ||
        code[entry.sharedWith].sharedWith >= 0)
        throw std::invalid_argument(what + ": nested in an entry that has no block");
    if (!entry.bytecode.empty()) throw std::invalid_argument(what + ": nested with own bytecode");
    const CodeEntry& block = code[entry.sharedWith];
    // Offset 0 is refused too, so in a 20-byte block the valid starts are 4, 8, 12 and 16.
    if (entry.sharedOffset == 0 || entry.sharedOffset % 4 != 0 ||
        entry.sharedOffset >= BlockLength(block))
        throw std::invalid_argument(what + ": offset outside its block");
    // The length counts from the block's start, not from sharedOffset, so it must exceed the
    // offset: offset 8 with length 16 ends at byte 16. Zero means the whole block.
    if (entry.sharedLength != 0 &&
        (entry.sharedLength % 4 != 0 || entry.sharedLength > BlockLength(block) ||
         entry.sharedLength <= entry.sharedOffset))
        throw std::invalid_argument(what + ": length outside its block");
}

// The length a code entry's record gives: a nested entry may cover only the start of its block.
uint32_t EntryLength(const std::vector<CodeEntry>& code, const CodeEntry& entry) {
    if (entry.sharedWith < 0) return BlockLength(entry);
    return entry.sharedLength != 0 ? entry.sharedLength
                                   : BlockLength(code[size_t(entry.sharedWith)]);
}

void WriteOldLayout(BuildContext& ctx, ChunkBuffer& c, const std::vector<CodeEntry>& code) {
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(code.size()));
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i].sharedWith >= 0)
            throw std::invalid_argument("code entry " + code[i].name +
                                        ": nested entries need the new code layout");
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        c.String(code[i].name);
        c.I32(int32_t(BlockLength(code[i])));
        // Taken after the name and length words, so it is the position of the first bytecode word.
        ctx.bytecodeAt[i] = c.Size();
        for (uint32_t word : code[i].bytecode)
            c.U32(word);
    }
}

void WriteNewLayout(BuildContext& ctx, ChunkBuffer& c, const std::vector<CodeEntry>& code) {
    const uint32_t count = uint32_t(code.size());
    const uint32_t entries = c.Size() + 4 * count;
    // Blocks are placed before any entry is written, because a nested entry may come before its
    // owner. With two entries and the table at 4, entries start at 12 and blocks at 52.
    uint32_t blockAt = entries + kNewEntrySize * count;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i].sharedWith >= 0) continue;
        ctx.bytecodeAt[i] = blockAt;
        blockAt += BlockLength(code[i]);
    }
    for (uint32_t i = 0; i < count; ++i)
        c.Offset(c.At(entries + kNewEntrySize * i));
    for (size_t i = 0; i < code.size(); ++i) {
        const CodeEntry& entry = code[i];
        // Must come before sharedWith is used as an index below.
        CheckNested(code, i);
        const size_t owner = entry.sharedWith >= 0 ? size_t(entry.sharedWith) : i;
        ctx.bytecodeAt[i] = ctx.bytecodeAt[owner];
        c.String(entry.name);
        c.I32(int32_t(EntryLength(code, entry)));
        c.U16(entry.locals);
        // Args take the low 13 bits and flags the top three: args 2 with flags 4 gives 0x8002.
        c.U16(uint16_t((entry.args & 0x1FFF) | (entry.flags & 0x7) << 13));
        // Size() is read before the word is added, so the distance runs from this field itself:
        // field at 20, block at 28, stored 8.
        c.I32(int32_t(ctx.bytecodeAt[i] - c.Size()));
        c.U32(entry.sharedWith >= 0 ? entry.sharedOffset : 0);
    }
    // Same order as the placing loop; nested entries add nothing, since CheckNested refused any
    // with bytecode.
    for (const CodeEntry& entry : code)
        for (uint32_t word : entry.bytecode)
            c.U32(word);
}

} // namespace

void Chunk_WriteCODE(BuildContext& ctx) {
    const std::vector<CodeEntry>& code = ctx.file.Code();
    if (code.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("CODE"));
    ctx.code = &c;
    ctx.bytecodeAt.assign(code.size(), 0);
    ctx.bytecodeLength.clear();
    // A nested entry gets its owner's full block length, whatever its sharedLength. The index is
    // range-checked here because the layout writers, which throw on a bad one, run later.
    for (const CodeEntry& entry : code)
        ctx.bytecodeLength.push_back(BlockLength(
            entry.sharedWith >= 0 && size_t(entry.sharedWith) < code.size() ? code[entry.sharedWith]
                                                                            : entry));
    c.U32(uint32_t(code.size()));
    if (ctx.file.NewCodeLayout())
        WriteNewLayout(ctx, c, code);
    else
        WriteOldLayout(ctx, c, code);
}

} // namespace datafile
