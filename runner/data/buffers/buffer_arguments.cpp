// Buffer arguments read through the handle check, and buffer references as results.
#include "runner/data/buffers/buffer_arguments.h"

#include "runner/code/builtins/arguments.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer_table.h"

// Turns script arguments into buffers and table indices into script results; an index within the
// table can still name an empty entry, so callers must handle null.
IBuffer* BufferArgument(RValue* args, int32_t position, const char* emptyText) {
    int32_t limit = Buffer_TableLength();
    int32_t index = Arg_GetHandle(args, position, REF_TAG_BUFFER, limit, nullptr, false, false);
    if (index < 0 || index >= limit) return nullptr;
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) Error_Report(emptyText, index);
    return buffer;
}

// A negative index never becomes a reference, so a script can test the result for -1.
void BufferResult(RValue* result, int32_t index) {
    if (index < 0) {
        RealResult(result, -1);
        return;
    }
    RValue_SetRef(result, REF_TAG_BUFFER, index);
}
