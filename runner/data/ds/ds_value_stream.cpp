// WriteValue and ReadValue. Every count read is capped at what the rest of the record can hold
// (each value takes at least its 4-byte kind word), and nesting is bounded, so no text makes
// the reader allocate or recurse without bound.
#include "runner/data/ds/ds_value_stream.h"

#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/values/visited_set.h"
#include "runner/data/buffers/stream.h"

#include <cstring>

namespace {

// Deeper arrays read as empty ones.
constexpr int32_t kMaxDepth = 256;
// An undefined value is written as its kind word alone, and a row of an array needs at least its
// int32 length, so 4 bytes is the floor for both.
constexpr int64_t kMinValueBytes = 4;

int32_t CappedCount(int32_t count, const CStream* stream) {
    if (count <= 0) return 0;
    // With 10 bytes left, a claimed count of 1000 becomes 2.
    int64_t most = stream->Remaining() / kMinValueBytes;
    return count < most ? count : static_cast<int32_t>(most);
}

// Declared early because arrays recurse: ReadElements calls ReadAt, which can come back to
// ReadElements for a nested array.
void ReadAt(RValue* value, CStream* stream, int32_t mode, int32_t depth);

// A new array in the value with count elements read in the mode.
void ReadElements(RValue* value, CStream* stream, int32_t mode, int32_t count, int32_t depth) {
    // At the depth limit the count becomes 0, so an empty array is still made but nothing recurses
    // further.
    count = depth < kMaxDepth ? CappedCount(count, stream) : 0;
    RValueArray* array = Array_MakeNew(value);
    if (!Array_SetLength(array, count)) return;
    // The array's owner is on the stack while its elements are read. The early return above comes
    // before the push, so each push meets its pop.
    GCOwner_Push(array->owner);
    for (int32_t i = 0; i < count; ++i)
        ReadAt(array->Item(i), stream, mode, depth + 1);
    GCOwner_Pop(1);
}

// count rows, each an int32 length and that many elements, in a new array of arrays.
void ReadRows(RValue* value, CStream* stream, int32_t mode, int32_t count, int32_t depth) {
    count = depth < kMaxDepth ? CappedCount(count, stream) : 0;
    RValueArray* rows = Array_MakeNew(value);
    if (!Array_SetLength(rows, count)) return;
    GCOwner_Push(rows->owner);
    // Each row's length sits right before its elements. A row uses up a level of depth itself, so
    // values in the rows of an outermost array are read at depth 2.
    for (int32_t i = 0; i < count; ++i)
        ReadElements(rows->Item(i), stream, mode, stream->ReadInt32(), depth + 1);
    GCOwner_Pop(1);
}

void ReadString(RValue* value, CStream* stream) {
    char* text = stream->ReadString();
    // ReadAt has already released the old value, so the string can be initialised in place; a null
    // text becomes "".
    RValue_InitString(value, text ? text : "");
    MM_FREE(text);
}

void ReadCurrentOrSecond(RValue* value, CStream* stream, int32_t mode, uint32_t kind,
                         int32_t depth) {
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        value->val = stream->ReadDouble();
        value->kind = kind;
        return;
    case VALUE_STRING:
        ReadString(value, stream);
        return;
    case VALUE_ARRAY: {
        int32_t count = stream->ReadInt32();
        // In the second format the first number counts rows. Exactly one row is read as a flat
        // array, with the next int32 as its length: 1, 4 and four values give an array of 4, while
        // 3 gives an array of three arrays. In the current format the number is the element count
        // itself.
        if (mode == DS_READ_SECOND && count != 1)
            ReadRows(value, stream, mode, count, depth);
        else
            ReadElements(value, stream, mode, mode == DS_READ_SECOND ? stream->ReadInt32() : count,
                         depth);
        return;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        value->v64 = stream->ReadInt64();
        value->kind = kind;
        return;
    case VALUE_UNDEFINED:
        // Nothing follows the kind word, and ReadAt has already made the value undefined.
        return;
    case VALUE_INT32:
        value->v32 = stream->ReadInt32();
        value->kind = kind;
        return;
    default:
        // The value stays undefined and no further bytes are consumed.
        RunnerConsole->Output("Attempting to ReadValue for unsupported type %d\n",
                              static_cast<int32_t>(kind));
        return;
    }
}

void ReadFirst(RValue* value, CStream* stream, uint32_t kind, int32_t depth) {
    switch (kind) {
    case VALUE_REAL:
        value->val = stream->ReadDouble();
        value->kind = kind;
        return;
    case VALUE_STRING:
        ReadString(value, stream);
        return;
    case VALUE_ARRAY:
        ReadRows(value, stream, DS_READ_FIRST, stream->ReadInt32(), depth);
        return;
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        // In this format only reals, strings and arrays have bytes after the kind word; for these
        // kinds the kind alone is taken.
        value->kind = kind;
        return;
    default:
        return;
    }
}

void ReadAt(RValue* value, CStream* stream, int32_t mode, int32_t depth) {
    // The value is released first, so callers must pass one that is zeroed or holds a valid value.
    // Starting from undefined also covers the paths that store nothing.
    RValue_Free(value);
    RValue_InitUndefined(value);
    auto kind = static_cast<uint32_t>(stream->ReadInt32());
    switch (mode) {
    case DS_READ_LEGACY: {
        // A legacy value has a double and a string after its kind word, whatever the kind. The
        // double is read only to move past it, and the string becomes the value.
        stream->ReadDouble();
        ReadString(value, stream);
        return;
    }
    case DS_READ_FIRST:
        ReadFirst(value, stream, kind, depth);
        return;
    default:
        ReadCurrentOrSecond(value, stream, mode, kind, depth);
        return;
    }
}

} // namespace

void WriteValue(CStream* stream, const RValue* value) {
    uint32_t kind = value->Kind();
    stream->WriteInt32(static_cast<int32_t>(kind));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        stream->WriteDouble(value->val);
        return;
    case VALUE_STRING:
        stream->WriteString(RValue_GetText(value));
        return;
    case VALUE_ARRAY: {
        RValueArray* array = value->pRefArray;
        // An array still being written higher up is cut off with length 0, which ends cycles: an
        // array holding only itself is written as length 1, then a nested array of length 0.
        if (!array || VisitedSet_Contains(array)) {
            stream->WriteInt32(0);
            return;
        }
        VisitedSet_Add(array);
        stream->WriteInt32(array->length);
        for (int32_t i = 0; i < array->length; ++i)
            WriteValue(stream, array->Item(i));
        // The set holds only the arrays around the current one, so an array that appears twice
        // side by side is written in full both times.
        VisitedSet_Remove(array);
        return;
    }
    case VALUE_UNDEFINED:
        return;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        stream->WriteInt64(value->v64);
        return;
    case VALUE_INT32:
        stream->WriteInt32(value->v32);
        return;
    default:
        // The kind word is already in the stream with nothing after it, and the current reader
        // likewise takes only that word for an unknown kind, so the values that follow stay
        // aligned.
        RunnerConsole->Output("Attempting to WriteValue for unsupported type %d\n",
                              static_cast<int32_t>(value->kind));
        return;
    }
}

void ReadValue(RValue* value, CStream* stream, int32_t mode) {
    // Depth starts at 0 for each value read from outside, so the nesting limit applies to each one
    // separately.
    ReadAt(value, stream, mode, 0);
}
