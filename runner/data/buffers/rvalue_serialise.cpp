// Value serialisation through the typed buffer operations, little-endian, unpadded.
#include "runner/data/buffers/rvalue_serialise.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"

#include <algorithm>
#include <vector>

namespace {

// Turns a value into a kind word followed by a payload that depends on the kind, and back. Write
// and Read are recursive mirrors of each other, so a change to the payload of a kind in one needs
// the same change in the other. Write tracks the arrays it is inside to stop at cycles and at the
// depth limit, while Read needs only a depth counter because the form has no references.
void Write64(IBuffer* buffer, int64_t bits) {
    RValue v{};
    v.v64 = bits;
    v.kind = VALUE_INT64;
    buffer->Write(BUFFER_U64, &v);
}

// The arrays being written, outermost first.
using ArrayPath = std::vector<const RValueArray*>;

void Write(const RValue* value, IBuffer* buffer, ArrayPath& path) {
    // The full kind word is written. Read masks it with KIND_MASK only to choose the case.
    Buffer_WriteNumber(buffer, BUFFER_U32, value->kind);
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        Buffer_WriteNumber(buffer, BUFFER_F64, value->val);
        break;
    case VALUE_STRING:
        buffer->WriteString(value->pRefString && value->pRefString->text ? value->pRefString->text
                                                                         : "");
        break;
    case VALUE_ARRAY: {
        // The form has no references: an array inside itself can only be cut short.
        const RValueArray* array = value->pRefArray;
        // Fails for a null array, at the depth limit, or when this array is already being written
        // further out; the count is then 0.
        bool whole = array && path.size() < static_cast<size_t>(RVALUE_SERIALISE_MAX_DEPTH) &&
                     std::find(path.begin(), path.end(), array) == path.end();
        int32_t count = whole ? array->length : 0;
        Buffer_WriteNumber(buffer, BUFFER_S32, count);
        // Pushed even when cut short, so that the pop below always matches.
        path.push_back(array);
        for (int32_t i = 0; i < count; ++i)
            Write(value->pRefArray->Item(i), buffer, path);
        path.pop_back();
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        Write64(buffer, value->v64);
        break;
    case VALUE_INT32:
        Buffer_WriteNumber(buffer, BUFFER_S32, value->v32);
        break;
    // Other kinds are their kind word alone, and Read takes no payload for them either.
    default:
        break;
    }
}

bool Read(RValue* value, IBuffer* buffer, int32_t depth) {
    RValue word{};
    // Starts as a zeroed undefined, so the value is well formed even if the first read fails.
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
    if (buffer->Read(BUFFER_S32, &word) != BUFFER_OK) return false;
    uint32_t kind = static_cast<uint32_t>(word.v32);
    value->kind = kind;
    RValue number{};
    switch (kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (buffer->Read(BUFFER_F64, &number) != BUFFER_OK) return false;
        value->val = number.val;
        return true;
    case VALUE_STRING: {
        char* text = buffer->ReadString();
        if (!text) return false;
        RValue_InitString(value, text);
        // The block from ReadString belongs to this function and is released once the value has
        // been made from it.
        MM_FREE(text);
        // A text without its terminating zero ran into the end of the bytes.
        return buffer->type == BUFFER_WRAP || buffer->position <= buffer->size;
    }
    case VALUE_ARRAY: {
        // Stays undefined until an array exists, so a failure before that leaves no array kind
        // without an array.
        value->kind = VALUE_UNDEFINED;
        if (buffer->Read(BUFFER_S32, &number) != BUFFER_OK) return false;
        int32_t count = number.v32;
        // A count of 0 passes at any depth, because that is what Write leaves at the limit.
        if (count > 0 && depth >= RVALUE_SERIALISE_MAX_DEPTH) return false;
        // Every element takes at least its 4-byte kind word.
        int32_t most = (buffer->usedSize - buffer->position) / 4;
        // With 20 bytes left most is 5, so a count of 8 reads at most 5 elements and still returns
        // false. A negative count gives an empty array and false.
        bool whole = count >= 0 && count <= most;
        if (!whole) count = count < 0 ? 0 : most;
        RValueArray* array = Array_Create();
        // Attached before its elements are read, so those read before a failure are kept in the
        // value.
        value->pRefArray = array;
        value->kind = kind;
        Array_SetLength(array, count);
        for (int32_t i = 0; i < count; ++i)
            if (!Read(array->Item(i), buffer, depth + 1)) return false;
        return whole;
    }
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        // Only the kind word was saved; a null object would be read through later.
        value->kind = VALUE_UNDEFINED;
        return true;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        if (buffer->Read(BUFFER_U64, &number) != BUFFER_OK) return false;
        value->v64 = number.v64;
        return true;
    case VALUE_INT32:
        if (buffer->Read(BUFFER_S32, &number) != BUFFER_OK) return false;
        value->v32 = number.v32;
        return true;
    default:
        return true;
    }
}

} // namespace

void RValue_Serialise(const RValue* value, IBuffer* buffer) {
    ArrayPath path;
    Write(value, buffer, path);
}

bool RValue_Deserialise(RValue* value, IBuffer* buffer) {
    return Read(value, buffer, 0);
}
