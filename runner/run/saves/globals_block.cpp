// The globals block of a saved game: the global count, each global's value, the global-scope
// flags.
#include "runner/run/saves/globals_block.h"

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_global.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/rvalue_serialise.h"

#include <memory>
#include <vector>

namespace {

// Stores the script globals in a buffer as a count, that many values, a flag count and 0/1 flags,
// and brings them back. Reading and applying are separate halves joined by a GlobalsBlock, so a
// caller can parse the rest of a snapshot before the live globals change; Variable_Global_Load
// runs both at once. Values are matched by slot number alone, so saving and loading must walk the
// slots in the same order.
void WriteInt(IBuffer* buffer, int32_t number) {
    RValue v{};
    RValue_InitReal(&v, number);
    buffer->Write(BUFFER_S32, &v);
}

bool ReadInt(IBuffer* buffer, int32_t* number) {
    RValue v{};
    if (buffer->Read(BUFFER_S32, &v) != BUFFER_OK) return false;
    *number = RValue_AsInt(&v);
    return true;
}

void FreeValues(RValue* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        RValue_Free(&values[i]);
}

} // namespace

void Variable_Global_Save(IBuffer* buffer) {
    int32_t count = Variable_GlobalNameCount();
    WriteInt(buffer, count);
    for (int32_t k = 0; k < count; ++k) {
        // Without a global object an unset value is still written for each slot, so the values
        // always match the count before them.
        RValue unset;
        RValue_InitUnset(&unset);
        RValue_Serialise(g_GlobalObject ? g_GlobalObject->GetSlot(k) : &unset, buffer);
    }
    int32_t flagCount = Variable_Global_FlagCount();
    WriteInt(buffer, flagCount);
    for (int32_t i = 0; i < flagCount; ++i)
        WriteInt(buffer, Variable_Global_GetFlag(USER_VARIABLE_BASE + i) ? 1 : 0);
}

GlobalsBlock::~GlobalsBlock() {
    FreeValues(values, count);
    delete[] values;
}

bool Variable_Global_Read(IBuffer* buffer, GlobalsBlock* block) {
    int32_t count = 0;
    if (!ReadInt(buffer, &count)) return false;
    // Checked before the array is allocated, so its size is this game's own global count.
    if (count != Variable_GlobalNameCount()) {
        Error_Report("Save game format has changed");
        return false;
    }
    // Everything is read before anything is replaced, so a short block leaves the globals as
    // they were.
    std::unique_ptr<RValue[]> values(new RValue[count]());
    bool whole = true;
    for (int32_t k = 0; k < count && whole; ++k)
        whole = RValue_Deserialise(&values[k], buffer);
    int32_t flagCount = 0;
    // Each flag takes 4 bytes, so 40 bytes left allow at most 10 flags. A larger or negative count
    // fails here and never sizes the vector.
    whole = whole && ReadInt(buffer, &flagCount) && flagCount >= 0 &&
            flagCount <= (buffer->size - buffer->position) / 4;
    std::vector<uint8_t> flags(static_cast<size_t>(whole ? flagCount : 0));
    for (int32_t i = 0; i < flagCount && whole; ++i) {
        RValue v{};
        whole = buffer->Read(BUFFER_S32, &v) == BUFFER_OK;
        // The argument readers' truth value: above 0.5.
        flags[i] = RValue_AsReal(&v) > 0.5 ? 1 : 0;
    }
    if (!whole) {
        // Slots not reached are still zeroed from the allocation, so the full count can be freed.
        FreeValues(values.get(), count);
        return false;
    }
    // The block may hold an earlier read; its values go before the new array is taken over.
    FreeValues(block->values, block->count);
    delete[] block->values;
    block->count = count;
    block->values = values.release();
    block->flags = std::move(flags);
    return true;
}

void Variable_Global_Apply(GlobalsBlock* block) {
    if (g_GlobalObject) {
        // The global object is the GC owner while its slots are assigned; the push and the pop
        // must stay paired.
        GCOwner_Push(g_GlobalObject);
        for (int32_t k = 0; k < block->count; ++k)
            *g_GlobalObject->GetSlot(k) = block->values[k];
        GCOwner_Pop(1);
    }
    FreeValues(block->values, block->count);
    delete[] block->values;
    // Cleared together with the count so that the block's destructor does not free the values
    // again.
    block->values = nullptr;
    block->count = 0;
    Variable_Global_ReplaceFlags(block->flags.data(), static_cast<int32_t>(block->flags.size()));
    block->flags.clear();
}

bool Variable_Global_Load(IBuffer* buffer) {
    GlobalsBlock block;
    if (!Variable_Global_Read(buffer, &block)) return false;
    Variable_Global_Apply(&block);
    return true;
}
