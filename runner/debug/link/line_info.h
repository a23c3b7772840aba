// Line information of bytecode units from the debug file: bytecode offsets to source lines.
#pragma once

#include <cstdint>

struct VMContext;

// The line table of a code unit: pairs {bytecode offset, source position}; null when none.
struct LineTable {
    const uint8_t* pairs = nullptr;
    uint32_t count = 0;
};

LineTable LineInfo_TableOf(int32_t codeIndex);
// The source text of a code unit from the debug file, or null.
const char* LineInfo_SourceOf(int32_t codeIndex);
// The k-th instance creation-code name of the debug file, or null.
const char* LineInfo_InstanceName(uint32_t k);
// The last pair whose offset is not past the given one; -1 when none (its source position).
int32_t LineInfo_FindPosition(const LineTable& table, int32_t offset);
// The line (from 1) of a code-point position in the text; -1 when it lies past the end.
int32_t LineInfo_LineOfPosition(const char* text, int32_t position);
// The source line of an instruction of a running unit; -1 when unknown.
int32_t LineInfo_LineOfFrame(const VMContext* ctx, int32_t offset);
