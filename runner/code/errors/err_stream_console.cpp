// TErrStreamConsole: appends formatted texts to a block that grows as it fills.
#include "runner/code/errors/err_stream_console.h"

#include "runner/core/memory/memory_manager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Collects formatted text in one null-terminated block that belongs to the stream. Output and
// Printf both pass through Append, which formats into the shared scratch buffer and copies the
// result behind the text already held. A pointer from Printf holds only until a later append,
// which may move the block.
constexpr uint32_t kInitialCapacity = 102400;
constexpr size_t kScratchSize = 16384;

// Shared by every stream (main thread only).
char g_scratch[kScratchSize];

char* Append(TErrStreamConsole* stream, const char* format, va_list args) {
    int n = std::vsnprintf(g_scratch, kScratchSize, format, args);
    // The length is measured again because vsnprintf returns the uncut length: a text of 20000
    // characters gives n = 20000, but only 16383 are in the buffer.
    uint32_t added = n < 0 ? 0 : static_cast<uint32_t>(std::strlen(g_scratch));
    uint32_t used = static_cast<uint32_t>(std::strlen(stream->text));
    // With 102000 used and 500 added, 102502 passes 102400, so the capacity grows to 103924.
    if (used + added + 2 >= stream->capacity) {
        stream->capacity += added + 1024;
        stream->text = static_cast<char*>(MM_REALLOC(stream->text, stream->capacity));
    }
    std::memcpy(stream->text + used, g_scratch, added + 1);
    return stream->text + used;
}

} // namespace

TErrStreamConsole::TErrStreamConsole() : capacity(kInitialCapacity) {
    text = static_cast<char*>(MM_ALLOC(capacity, false));
    // Append finds the end of the text with strlen, so even an empty block needs its terminator.
    text[0] = 0;
}

TErrStreamConsole::~TErrStreamConsole() {
    MM_FREE(text);
}

void TErrStreamConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Append(this, format, args);
    va_end(args);
}

char* TErrStreamConsole::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* start = Append(this, format, args);
    va_end(args);
    return start;
}
