// The code-locals table: for each code entry of the data file, the names of its locals in slot
// order; kept for the run.
#pragma once

#include <cstdint>

struct CodeLocalsRow {
    char* codeName;
    int32_t count;
    char** names;
};

// Frees every row.
void CodeLocals_Clear();
// Appends a row with copies of the code name (null for none) and of the count local names.
void CodeLocals_Add(const char* codeName, int32_t count, const char* const* names);
int32_t CodeLocals_Count();
// The row, or null outside the table.
const CodeLocalsRow* CodeLocals_Row(int32_t index);
