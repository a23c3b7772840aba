// TextBuffer: grows by half again, through the memory manager.
#include "runner/core/util/text_buffer.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue_to_string.h"

#include <cstring>

// Builds text in one heap block that keeps room for a terminator. Reserve grows the block but
// leaves length alone, so whoever writes at the returned position must advance length and set the
// new terminator, as TextBuffer_AppendValue does. A growth may move the block, which ends the use
// of earlier pointers into it.
char* TextBuffer_Reserve(TextBuffer* buffer, int32_t n) {
    int64_t need = int64_t{buffer->length} + n + 1;
    if (need > buffer->capacity) {
        int64_t grown =
            buffer->capacity > 0 ? int64_t{buffer->capacity} * 3 / 2 : int64_t{n} * 3 / 2;
        // With capacity 100, length 90 and n 20, need is 111, grown 150 and wanted 165, so 165 is
        // allocated.
        int64_t wanted = (int64_t{buffer->length} + n) * 3 / 2;
        if (wanted > grown) grown = wanted;
        // Rounding down can fall short for tiny sizes: an empty buffer with n 1 gives 1, but needs
        // 2.
        if (grown < need) grown = need;
        buffer->text = static_cast<char*>(MM_REALLOC(buffer->text, static_cast<uint64_t>(grown)));
        buffer->capacity = static_cast<int32_t>(grown);
        buffer->text[buffer->length] = 0;
    }
    return buffer->text + buffer->length;
}

void TextBuffer_AppendValue(TextBuffer* buffer, const RValue* value) {
    int32_t capacity = 256;
    auto* start = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(capacity), true));
    char* position = start;
    // The conversion gets the addresses of start, position and capacity, so the length is taken
    // from the updated pointers and the updated start is what gets freed.
    RValue_ToString(&start, &position, &capacity, value);
    auto n = static_cast<int32_t>(position - start);
    char* at = TextBuffer_Reserve(buffer, n);
    std::memcpy(at, start, static_cast<size_t>(n));
    buffer->length += n;
    buffer->text[buffer->length] = 0;
    MM_FREE(start);
}

void TextBuffer_FreeStorage(TextBuffer* buffer) {
    MM_FREE(buffer->text);
    buffer->text = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}

void TextBuffer_Free(TextBuffer* buffer) {
    TextBuffer_FreeStorage(buffer);
}
