// The globals block of a saved game: the global count, each global's value, the global-scope
// flags.
#pragma once

#include <cstdint>
#include <vector>

class IBuffer;
struct RValue;

// Writes the global count, each global's value by slot key 0 to count - 1, then the flags.
void Variable_Global_Save(IBuffer* buffer);
// Reads a block written by Variable_Global_Save. A block of another global count raises "Save
// game format has changed"; a block that ends early changes nothing. False in both cases.
bool Variable_Global_Load(IBuffer* buffer);

// A globals block read and not yet applied; it frees the values it still holds.
struct GlobalsBlock {
    int32_t count = 0;
    RValue* values = nullptr;
    std::vector<uint8_t> flags;

    GlobalsBlock() = default;
    ~GlobalsBlock();
    GlobalsBlock(const GlobalsBlock&) = delete;
    GlobalsBlock& operator=(const GlobalsBlock&) = delete;
};
// The reading half of Variable_Global_Load: the block into the record, nothing applied.
bool Variable_Global_Read(IBuffer* buffer, GlobalsBlock* block);
// The applying half: the record's values and flags replace the globals; the record is emptied.
void Variable_Global_Apply(GlobalsBlock* block);
