// Global-scope flags, and the globals block of a saved game.
#pragma once

#include <cstdint>
#include <vector>

class IBuffer;
struct RValue;

// Sizes the flags to 10,000 zero bytes.
void Variable_Global_Init();
// The flag of a user slot id; false outside the array.
bool Variable_Global_GetFlag(int32_t slotId);
void Variable_Global_SetFlag(int32_t slotId, bool global);
void Variable_Global_FreeFlags();
// The number of flag bytes.
int32_t Variable_Global_FlagCount();
// Replaces the flags with count bytes (none for a count of 0).
void Variable_Global_ReplaceFlags(const uint8_t* flags, int32_t count);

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
