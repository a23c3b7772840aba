// CodeLinkRecord: the tables the compiled game hands the runner at start-up.
#pragma once

#include <cstdint>

struct NameRef {
    const char* name;
    int32_t index;
};

struct StackTraceRecord {
    StackTraceRecord* previous;
    const char* functionName;
    int32_t line;
};

struct CodeEntry;

struct CodeLinkRecord {
    const void* gameImage = nullptr;
    int32_t imageSize = 0;
    int32_t variableNameTableSize = 0;
    int32_t userVariableTableSize = 0;  // also the slot count of new plain structs
    int32_t codeEntryCount = 0;
    NameRef** variableRefs = nullptr;
    NameRef** functionRefs = nullptr;
    CodeEntry* codeEntries = nullptr;
    StackTraceRecord** callTraceHead = nullptr;
};

// The record of the linked game; all zero until the game fills it.
extern CodeLinkRecord g_CodeLink;

// Written by the compiled game: fills the record with its tables; returns 0.
int32_t CodeLink_Fill(CodeLinkRecord* record);
