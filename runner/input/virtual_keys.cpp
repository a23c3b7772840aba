// The virtual-key table and its saved-game block.
#include "runner/input/virtual_keys.h"

#include "runner/core/rvalue_convert.h"
#include "runner/data/buffer.h"
#include "runner/data/buffer_record.h"

namespace {

constexpr int32_t kSavedVersion = 852;
// Two s16 and ten s32 values.
constexpr int64_t kSlotBytes = 2 * 2 + 10 * 4;

void WriteS16(IBuffer* buffer, int16_t value) {
    RValue v{};
    v.val = value;
    v.kind = VALUE_REAL;
    buffer->Write(BUFFER_S16, &v);
}

} // namespace

VirtualKeyTable g_VirtualKeys;

VirtualKeyTable::VirtualKeyTable() {
    for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i)
        slots[i].index = static_cast<int16_t>(i);
}

void IO_SaveVirtualKeys(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    out.S32(kSavedVersion);
    out.S32(g_VirtualKeys.count);
    for (int32_t i = 0; i < g_VirtualKeys.count; ++i) {
        const VirtualKey& k = g_VirtualKeys.slots[i];
        WriteS16(buffer, k.flags);
        WriteS16(buffer, k.index);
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
    block->keys = std::move(keys);
    return true;
}

void IO_ApplyVirtualKeys(const VirtualKeyBlock& block) {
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
