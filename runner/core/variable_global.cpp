// The global object pointer, the global-scope flags and the globals block of a saved game.
#include "runner/core/variable_global.h"

#include "runner/code/arguments.h"
#include "runner/code/error.h"
#include "runner/core/gc_owner_stack.h"
#include "runner/core/global_object.h"
#include "runner/core/memory_manager.h"
#include "runner/core/object_base.h"
#include "runner/core/rvalue.h"
#include "runner/core/rvalue_convert.h"
#include "runner/core/rvalue_copy.h"
#include "runner/core/rvalue_serialise.h"
#include "runner/core/variable_names.h"
#include "runner/data/buffer.h"

#include <algorithm>
#include <memory>
#include <vector>

// Holds the global object pointers and a byte table telling which user slot ids carry the global
// flag, and moves both values and flags through a saved game. The block is the name count, one
// value per name, the flag count, then one 32-bit integer per flag. Load must read in exactly the
// order Save writes. It collects everything in temporaries first and replaces the live state only
// when the whole block was read.
VVObjectBase* g_GlobalObject = nullptr;
VVObjectBase* g_GlobalScope = nullptr;

namespace {

constexpr int32_t kInitialFlagCount = 10000;

uint8_t* g_flags = nullptr;
int32_t g_flagCount = 0;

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

}  // namespace

void Variable_Global_Init() {
    MM_FREE(g_flags);
    g_flags = static_cast<uint8_t*>(MM_ALLOC(kInitialFlagCount, true));
    g_flagCount = kInitialFlagCount;
}

bool Variable_Global_GetFlag(int32_t slotId) {
    // Slot ids are offset by USER_VARIABLE_BASE, so that id uses byte 0. Ids outside the table
    // read as false here and are ignored by the setter, which does not grow the table.
    int32_t i = slotId - USER_VARIABLE_BASE;
    return i >= 0 && i < g_flagCount && g_flags[i] != 0;
}

void Variable_Global_SetFlag(int32_t slotId, bool global) {
    int32_t i = slotId - USER_VARIABLE_BASE;
    if (i >= 0 && i < g_flagCount) g_flags[i] = global ? 1 : 0;
}

void Variable_Global_FreeFlags() {
    MM_FREE(g_flags);
    g_flags = nullptr;
    g_flagCount = 0;
}

int32_t Variable_Global_FlagCount() {
    return g_flagCount;
}

void Variable_Global_Save(IBuffer* buffer) {
    int32_t count = Variable_GlobalNameCount();
    WriteInt(buffer, count);
    for (int32_t k = 0; k < count; ++k) {
        RValue unset;
        RValue_InitUnset(&unset);
        // Without a global object an unset value is still written for each name, so the layout
        // matches the count.
        RValue_Serialise(g_GlobalObject ? g_GlobalObject->GetSlot(k) : &unset, buffer);
    }
    WriteInt(buffer, g_flagCount);
    for (int32_t i = 0; i < g_flagCount; ++i)
        WriteInt(buffer, g_flags[i]);
}

bool Variable_Global_Load(IBuffer* buffer) {
    int32_t count = 0;
    if (!ReadInt(buffer, &count)) return false;
    // The values carry no names and are matched by position alone, so a different number of names
    // makes the block unusable.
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
    // Each flag takes 4 bytes, so 400 remaining bytes allow at most 100 flags. This bounds the
    // count before memory is reserved for it.
    whole = whole && ReadInt(buffer, &flagCount) && flagCount >= 0 &&
            flagCount <= (buffer->size - buffer->position) / 4;
    std::vector<uint8_t> flags(static_cast<size_t>(whole ? flagCount : 0));
    for (int32_t i = 0; i < flagCount && whole; ++i) {
        RValue v{};
        whole = buffer->Read(BUFFER_S32, &v) == BUFFER_OK;
        flags[i] = Arg_GetBool(&v, 0) ? 1 : 0;
    }
    if (!whole) {
        // The array was value-initialised, so cells that were never reached can be released along
        // with those that were read.
        FreeValues(values.get(), count);
        return false;
    }
    if (g_GlobalObject) {
        // The global object is the top of the owner stack during the assignments, so it is the
        // current owner for whatever they store.
        GCOwner_Push(g_GlobalObject);
        for (int32_t k = 0; k < count; ++k)
            *g_GlobalObject->GetSlot(k) = values[k];
        GCOwner_Pop(1);
    }
    FreeValues(values.get(), count);
    MM_FREE(g_flags);
    g_flags = nullptr;
    // The table takes the saved size, which may differ from the initial 10,000. With zero flags it
    // stays null and every lookup gives false.
    g_flagCount = flagCount;
    if (flagCount > 0) {
        g_flags = static_cast<uint8_t*>(MM_ALLOC(flagCount, false));
        std::copy(flags.begin(), flags.end(), g_flags);
    }
    return true;
}
