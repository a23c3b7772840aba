// The virtual-key table: on-screen rectangles that act as keys, and their block in saved games.
#pragma once

#include <cstdint>
#include <vector>

class IBuffer;

constexpr int32_t VIRTUAL_KEY_SLOTS = 128;

struct VirtualKey {
    int16_t flags = 0; // bit 0 in use, bit 1 visible
    int16_t index = 0; // the slot's position
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved[2] = {0, 0};
    int32_t key = 0;
    int32_t button = 0;
};

// The table's slots and its slot count (128 until a saved game changes it).
struct VirtualKeyTable {
    VirtualKey slots[VIRTUAL_KEY_SLOTS];
    int32_t count = VIRTUAL_KEY_SLOTS;

    // Each slot empty with its index set to its position.
    VirtualKeyTable();
};

// The table; IO_Init makes it afresh.
extern VirtualKeyTable g_VirtualKeys;
// The hit mask of the last update: bit i for slot i, so slots 32 and above never register.
extern uint32_t g_VirtualKeyHitMask;

constexpr int16_t VIRTUAL_KEY_IN_USE = 0x1;
constexpr int16_t VIRTUAL_KEY_VISIBLE = 0x2;

// A fresh table of 128 free slots, and no key hit.
void VirtualKey_CreateTable();
// The first slot whose flags are 0; -1 when every slot has flags.
int32_t VirtualKey_FindFree();
// Flags 0 for an index 0..count-1; others are ignored.
void VirtualKey_Delete(int32_t index);
// Every slot free; rooms end with it.
void VirtualKey_DeleteAll();
// The per-frame hit test of the pointer copy against the keys in use.
void VirtualKey_Update();
// Draws the visible keys as white rectangles over the frame, in window pixels; once per frame
// before the present.
void IO_DrawVirtualKeys();
// Registers virtual_key_add, virtual_key_show, virtual_key_hide and virtual_key_delete.
void VirtualKeyBuiltins_AddRows();

// A saved virtual-key block, read and not yet applied.
struct VirtualKeyBlock {
    std::vector<VirtualKey> keys;
};

// Writes the version 852, the slot count and each slot.
void IO_SaveVirtualKeys(IBuffer* buffer);
// Reads a block written by IO_SaveVirtualKeys; false, with nothing read into the record, for
// another version, more slots than the table holds or a block that ends early.
bool IO_ReadVirtualKeys(IBuffer* buffer, VirtualKeyBlock* block);
// The slot count becomes the record's, and its slots are read over the table.
void IO_ApplyVirtualKeys(const VirtualKeyBlock& block);
// Read and apply.
bool IO_LoadVirtualKeys(IBuffer* buffer);
