// Line information of bytecode units from the debug file: bytecode offsets to source lines.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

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
// A line of a source text: from the code point `position` on, line `line` of the script that the
// last "#line name N" marker named (none before the first marker).
struct LineEntry {
    int32_t position;
    int32_t line;
    const char* name;
};

// The lines of a source text: one entry per line and one that closes the last line.
struct LineMap {
    std::vector<LineEntry> entries;
    std::deque<std::string> names;
};

// The line map of a text, built on its first use and kept, by the text's address, for the run.
const LineMap& LineInfo_Map(const char* text);
// The line (from 1) of a code-point position in the text, with the marker name when asked; -1
// when no line holds the position.
int32_t LineInfo_GetSourceLine(const char* text, int32_t position, const char** name);
// The source line of an instruction of a running unit; -1 when unknown.
int32_t LineInfo_LineOfFrame(const VMContext* ctx, int32_t offset);
