// The global object pointer and the global-scope flags.
#include "runner/core/variables/variable_global.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"

#include <algorithm>

// Holds one byte per user slot id telling whether the variable is global, beside the pointers to
// the global object and scope. Ids outside the array read as false and are ignored on writing.
VVObjectBase* g_GlobalObject = nullptr;
VVObjectBase* g_GlobalScope = nullptr;

namespace {

constexpr int32_t kInitialFlagCount = 10000;

uint8_t* g_flags = nullptr;
int32_t g_flagCount = 0;

}  // namespace

void Variable_Global_Init() {
    MM_FREE(g_flags);
    g_flags = static_cast<uint8_t*>(MM_ALLOC(kInitialFlagCount, true));
    g_flagCount = kInitialFlagCount;
}

bool Variable_Global_GetFlag(int32_t slotId) {
    // Slot id 100025 uses byte 25, while built-in id 12 gives -99988 and fails the range test.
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

void Variable_Global_ReplaceFlags(const uint8_t* flags, int32_t count) {
    MM_FREE(g_flags);
    // Pointer and count are both reset before the early return, so a count of zero or less leaves
    // an empty array, not a freed pointer.
    g_flags = nullptr;
    g_flagCount = count > 0 ? count : 0;
    if (g_flagCount == 0) return;
    g_flags = static_cast<uint8_t*>(MM_ALLOC(g_flagCount, false));
    std::copy(flags, flags + g_flagCount, g_flags);
}
