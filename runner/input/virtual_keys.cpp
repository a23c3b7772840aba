// The virtual-key table: its slots, the per-frame hit test of the pointers, and its block
// in saved games.
#include "runner/input/virtual_keys.h"

#include "runner/core/values/rvalue_convert.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/input/gui_transform.h"
#include "runner/input/io_state.h"

#include <algorithm>

namespace {

// Keeps the table of on-screen keys and turns pointer positions into key and mouse button states.
// VirtualKey_Update tests the pointers against the keys, compares the result with the hit mask of
// the previous update and writes held, pressed and released flags into g_IOState. Saving writes
// the slots up to the count; loading first reads a whole block aside and only then copies it over
// the table, so a block that is refused changes nothing.
constexpr int32_t kSavedVersion = 852;
constexpr int32_t kHitMaskSlots = 32;
// Two s16 and ten s32 values.
constexpr int64_t kSlotBytes = 2 * 2 + 10 * 4;

} // namespace

VirtualKeyTable g_VirtualKeys;
uint32_t g_VirtualKeyHitMask = 0;

// The position is stored in each slot because it is also written to saved games.
VirtualKeyTable::VirtualKeyTable() {
    for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i)
        slots[i].index = static_cast<int16_t>(i);
}

void IO_SaveVirtualKeys(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    out.S32(kSavedVersion);
    out.S32(g_VirtualKeys.count);
    // Free slots are written too, so positions, and with them the script handles, survive a load.
    // A full table takes 8 + 128 * 44 = 5640 bytes.
    for (int32_t i = 0; i < g_VirtualKeys.count; ++i) {
        const VirtualKey& k = g_VirtualKeys.slots[i];
        Buffer_WriteNumber(buffer, BUFFER_S16, k.flags);
        Buffer_WriteNumber(buffer, BUFFER_S16, k.index);
        // This order is the saved format and must stay the same as in IO_ReadVirtualKeys.
        for (int32_t v : {k.left, k.top, k.right, k.bottom, k.width, k.height, k.reserved[0],
                          k.reserved[1], k.key, k.button})
            out.S32(v);
    }
}

bool IO_ReadVirtualKeys(IBuffer* buffer, VirtualKeyBlock* block) {
    BufferRecordReader in(buffer);
    if (in.S32() != kSavedVersion || !in.Whole()) return false;
    const int32_t stored = in.S32();
    // A count of 0 or less leaves an empty table; the table has no room beyond its slots.
    if (!in.Whole() || stored > VIRTUAL_KEY_SLOTS) return false;
    const int32_t count = stored > 0 ? stored : 0;
    // Checks the size of all slots before reading one, so the loop below needs no checks of its
    // own. With a count of 128, 5632 bytes must remain.
    if (count * kSlotBytes > int64_t{buffer->size} - buffer->position) return false;
    std::vector<VirtualKey> keys(static_cast<size_t>(count));
    for (VirtualKey& k : keys) {
        RValue v{};
        buffer->Read(BUFFER_S16, &v);
        k.flags = static_cast<int16_t>(RValue_AsInt(&v));
        buffer->Read(BUFFER_S16, &v);
        k.index = static_cast<int16_t>(RValue_AsInt(&v));
        for (int32_t* field : {&k.left, &k.top, &k.right, &k.bottom, &k.width, &k.height,
                               &k.reserved[0], &k.reserved[1], &k.key, &k.button})
            *field = in.S32();
    }
    // Handed over only after everything is read, so the caller's block is untouched on failure.
    block->keys = std::move(keys);
    return true;
}

void IO_ApplyVirtualKeys(const VirtualKeyBlock& block) {
    // The block may hold at most VIRTUAL_KEY_SLOTS keys, which IO_ReadVirtualKeys ensures. Slots
    // past a smaller count keep their old contents, but the loops that stop at the count pass over
    // them.
    g_VirtualKeys.count = static_cast<int32_t>(block.keys.size());
    for (size_t i = 0; i < block.keys.size(); ++i)
        g_VirtualKeys.slots[i] = block.keys[i];
}

bool IO_LoadVirtualKeys(IBuffer* buffer) {
    VirtualKeyBlock block;
    if (!IO_ReadVirtualKeys(buffer, &block)) return false;
    IO_ApplyVirtualKeys(block);
    return true;
}

void VirtualKey_CreateTable() {
    g_VirtualKeys = VirtualKeyTable();
    g_VirtualKeyHitMask = 0;
}

// Takes the lowest free slot below the count, so a table loaded with a count of 0 gives -1.
int32_t VirtualKey_FindFree() {
    for (int32_t i = 0; i < g_VirtualKeys.count; ++i)
        if (g_VirtualKeys.slots[i].flags == 0) return i;
    return -1;
}

void VirtualKey_Delete(int32_t index) {
    if (index >= 0 && index < g_VirtualKeys.count) g_VirtualKeys.slots[index].flags = 0;
}

void VirtualKey_DeleteAll() {
    // Goes through the whole array, not just the slots below the count.
    for (VirtualKey& key : g_VirtualKeys.slots)
        key.flags = 0;
}

void VirtualKey_Update() {
    VirtualKeyTable& table = g_VirtualKeys;
    InputState& s = g_IOState;
    // The hit mask has one bit per slot for the first 32 slots only.
    const int32_t hitSlots = std::min(table.count, kHitMaskSlots);
    uint32_t hits = 0;
    for (TouchSlot& pointer : s.pointerCopy) {
        if (!(pointer.state & POINTER_STATE_IN_USE)) continue;
        int32_t gx = 0, gy = 0;
        // Key rectangles are in GUI coordinates, so the window position has to be converted before
        // the comparison.
        Display_WindowToGUI(pointer.x, pointer.y, gx, gy);
        for (int32_t i = 0; i < hitSlots; ++i) {
            const VirtualKey& k = table.slots[i];
            // Does not ask for the visible bit. Where keys overlap, one pointer hits them all.
            if ((k.flags & VIRTUAL_KEY_IN_USE) && k.left <= gx && gx < k.right && k.top <= gy &&
                gy < k.bottom)
                hits |= 1u << i;
        }
        // The copy is used up here, so a pointer counts again only once its slot has been filled
        // anew.
        pointer.state = 0;
    }
    for (int32_t i = 0; i < hitSlots; ++i) {
        const VirtualKey& k = table.slots[i];
        if (!(k.flags & VIRTUAL_KEY_IN_USE)) continue;
        const bool hit = (hits >> i) & 1u;
        // True in the frame in which the key goes from not hit to hit, or back.
        const bool changed = hit != (((g_VirtualKeyHitMask >> i) & 1u) != 0);
        // A key code takes precedence; the button is used only when the code is 0.
        if (k.key != 0) {
            // Keys outside the key table drive nothing.
            if (k.key < 0 || k.key >= IO_KEY_COUNT) continue;
            if (hit) {
                s.keyHeld[k.key] = 1;
                if (changed) s.keyPressed[k.key] = 1;
            } else if (changed) {
                s.keyHeld[k.key] = 0;
                s.keyReleased[k.key] = 1;
            }
        } else if (k.button >= 1 && k.button <= IO_MOUSE_BUTTON_COUNT) {
            const int32_t b = k.button - 1;
            // A button is marked pressed in the first frame of a hit and held from the second on,
            // whereas a key gets both flags in the first.
            if (hit && changed) s.buttonPressed[0][b] = 1;
            if (hit && !changed) s.buttonHeld[0][b] = 1;
            if (!hit && changed) s.buttonReleased[0][b] = 1;
        }
    }
    // Stored last, because the loop above still needs the previous mask to find changes.
    g_VirtualKeyHitMask = hits;
}
