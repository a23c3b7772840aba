// What the runner tells the external debugger and the state the debugger's commands set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DebugMessage {
    int32_t kind;
    std::string text;
};

// Set by the debugger's restart command while the restart is carried out.
extern bool Debug_RestartInProgress;

// Queues a message for the debugger (at most 511 characters kept); beyond 4096 queued
// messages it is dropped and the overflow flag set.
void Debug_QueueMessage(int32_t kind, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The messages queued and not yet sent.
std::vector<DebugMessage>& Debug_QueuedMessages();
// Set when a message was dropped; cleared when the queue is sent.
bool& Debug_MessagesOverflowed();
