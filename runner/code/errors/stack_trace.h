// The call-trace chain: every compiled function keeps a StackTraceRecord in its own frame,
// linked from the innermost call outward.
#pragma once

#include <cstdint>

#include "runner/core/system/code_link.h"

// The innermost record; null between top-level calls.
extern StackTraceRecord* g_StackTraceHead;

// Fills the record (previous = the current head) and makes it the head.
inline void StackTrace_Push(StackTraceRecord* record, const char* name, int32_t line) {
    record->previous = g_StackTraceHead;
    record->functionName = name;
    record->line = line;
    g_StackTraceHead = record;
}

// The head becomes the record's previous record.
inline void StackTrace_Pop(StackTraceRecord* record) {
    g_StackTraceHead = record->previous;
}

// The record of one compiled function: pushed on entry, popped on every exit (exceptions
// included). The function updates `line` as it runs.
class CStackTraceScope : public StackTraceRecord {
  public:
    CStackTraceScope(const char* name, int32_t firstLine) {
        StackTrace_Push(this, name, firstLine);
    }
    ~CStackTraceScope() { StackTrace_Pop(this); }
    CStackTraceScope(const CStackTraceScope&) = delete;
    CStackTraceScope& operator=(const CStackTraceScope&) = delete;
};
