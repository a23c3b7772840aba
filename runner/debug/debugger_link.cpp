// The messages queued for the debugger and the restart flag.
#include "runner/debug/debugger_link.h"

#include <cstdarg>
#include <cstdio>

bool Debug_RestartInProgress = false;

namespace {

constexpr size_t kMessageSize = 512;

} // namespace

void Debug_QueueMessage(int32_t kind, const char* format, ...) {
    char text[kMessageSize + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Debug_QueuedMessages().push_back(DebugMessage{kind, text});
}

std::vector<DebugMessage>& Debug_QueuedMessages() {
    static std::vector<DebugMessage> messages;
    return messages;
}
