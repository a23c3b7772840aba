// The messages queued for the debugger and the restart flag.
#include "runner/debug/debugger_link.h"

#include <cstdarg>
#include <cstdio>

// Keeps the debugger's messages in one list, created on first use, next to a flag that records
// whether any were lost.
bool Debug_RestartInProgress = false;

namespace {

constexpr size_t kMessageSize = 512;
constexpr size_t kQueueLimit = 4096;

} // namespace

void Debug_QueueMessage(int32_t kind, const char* format, ...) {
    std::vector<DebugMessage>& queue = Debug_QueuedMessages();
    // The limit is checked before any formatting, so a full queue keeps its older messages and
    // loses the new one.
    if (queue.size() >= kQueueLimit) {
        Debug_MessagesOverflowed() = true;
        return;
    }
    char text[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    queue.push_back(DebugMessage{kind, text});
}

std::vector<DebugMessage>& Debug_QueuedMessages() {
    static std::vector<DebugMessage> messages;
    return messages;
}

bool& Debug_MessagesOverflowed() {
    static bool overflowed = false;
    return overflowed;
}
