// CSV scanning: one quote rule for lines, column counts and cells.
#include "runner/core/util/csv_text.h"

namespace {

// The first line end outside quotes at or after p, or the terminator.
const char* LineEnd(const char* p) {
    // The scan assumes that p is outside quotes, so callers must pass the start of a line.
    bool quoted = false;
    for (;; ++p) {
        char c = *p;
        if (c == '\0') return p;
        // A doubled quote inside quotes is a literal one and is skipped whole. An unclosed quote
        // makes the line run to the terminator.
        if (c == '"') {
            if (quoted && p[1] == '"')
                ++p;
            else
                quoted = !quoted;
        } else if (!quoted && (c == '\r' || c == '\n')) {
            return p;
        }
    }
}

// Characters in the line end at e: a "\r\n" or "\n\r" pair counts as one end.
int EndLength(const char* e) {
    if (*e == '\0') return 0;
    if ((e[0] == '\r' && e[1] == '\n') || (e[0] == '\n' && e[1] == '\r')) return 2;
    return 1;
}

} // namespace

int32_t CSV_CountRows(const char* text) {
    int32_t rows = 0;
    for (const char* p = text;;) {
        const char* e = LineEnd(p);
        // Empty lines are not rows: "a\n\nb" counts 2. CSV_CutLines skips them in the same way, so
        // the two agree.
        if (e != p) ++rows;
        if (*e == '\0') return rows;
        p = e + EndLength(e);
    }
}

// The pointers lead into text, which must outlive them. If the text ends before rows lines are
// found, the remaining entries are left unset.
void CSV_CutLines(char* text, char** lines, int32_t rows) {
    int32_t found = 0;
    for (char* p = text; found < rows;) {
        char* e = const_cast<char*>(LineEnd(p));
        int length = EndLength(e);
        if (e != p) lines[found++] = p;
        for (int i = 0; i < length; ++i)
            e[i] = '\0';
        if (length == 0) return;
        p = e + length;
    }
}

int32_t CSV_CountColumns(const char* line) {
    // Counting separators from 1 gives an empty line one column; a,"b,c",d has three.
    int32_t columns = 1;
    bool quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '"') {
            if (quoted && p[1] == '"')
                ++p;
            else
                quoted = !quoted;
        } else if (*p == ',' && !quoted) {
            ++columns;
        }
    }
    return columns;
}

// Cells are unquoted in place, which destroys the line, so columns must be counted first. The cell
// "a ""b""" is passed on as a "b".
void CSV_SplitCells(char* line, int32_t columns, CSVCellFn cell, void* user) {
    int32_t column = 0;
    bool quoted = false;
    char* start = line;
    char* out = line;
    for (char* p = line;; ++p) {
        // The character is copied because out may equal p, and ending the cell would then
        // overwrite the comma that is tested again below.
        char c = *p;
        if (quoted && c != '\0') {
            if (c != '"')
                *out++ = c;
            else if (p[1] == '"')
                *out++ = *++p;
            else
                quoted = false;
        } else if (c == ',' || c == '\0') {
            *out = '\0';
            // Surplus cells are dropped, and a short line makes fewer calls than columns.
            if (column < columns) cell(user, column, start);
            ++column;
            if (c == '\0') return;
            start = out = p + 1;
        } else if (c == '"') {
            quoted = true;
        } else {
            *out++ = c;
        }
    }
}
