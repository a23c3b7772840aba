// ArgumentVector: pointers and cells in one memory-manager block.
#include "runner/core/memory/argument_vector.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

// Builds a call's argument array in a single block, pointers first and cells after, and later
// releases it. Init copies the passed values and marks missing ones undefined; Free must release
// the cells before the block that holds them.
void ArgumentVector_Init(ArgumentVector* vector, int32_t passed, int32_t declared,
                         RValue* const* values) {
    if (passed < 0) passed = 0;
    // With 2 passed and 4 declared, count is 4 and cells 2 and 3 become undefined; extra passed
    // values are kept too.
    int32_t count = passed > declared ? passed : declared;
    vector->count = count;
    vector->slots = nullptr;
    if (count <= 0) {
        vector->count = 0;
        return;
    }
    uint64_t bytes = static_cast<uint64_t>(count) * (sizeof(RValue*) + sizeof(RValue));
    vector->slots = static_cast<RValue**>(MM_ALLOC(bytes, true));
    auto* cells = reinterpret_cast<RValue*>(vector->slots + count);
    for (int32_t i = 0; i < count; ++i) {
        vector->slots[i] = &cells[i];
        if (i < passed)
            RValue_Copy(&cells[i], values[i]);
        else
            cells[i].kind = VALUE_UNDEFINED;
    }
}

void ArgumentVector_Free(ArgumentVector* vector) {
    for (int32_t i = 0; i < vector->count; ++i) {
        RValue_Free(vector->slots[i]);
        vector->slots[i]->kind = VALUE_UNDEFINED;
    }
    MM_FREE(vector->slots);
    vector->slots = nullptr;
    // With count zero, a repeated call releases no cell.
    vector->count = 0;
}
