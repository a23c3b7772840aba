// CSV lines and cells: line ends, quotes across lines, doubled quotes, a quote inside a cell and
// the cells a line hands over.
#include "runner/core/util/csv_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each non-empty line's cells, the line split at its own commas.
using Lines = std::vector<std::vector<std::string>>;

// Takes CSV text through the helpers in order: count the rows, cut the text into that many lines,
// count a line's columns, then split it into cells through a callback. Split does this for a whole
// text and returns nested vectors that tests can compare directly. The cutting and splitting
// helpers get writable pointers, so Split takes its text by value and works on a copy.
Lines Split(std::string text) {
    const int32_t rows = CSV_CountRows(text.c_str());
    std::vector<char*> cut(static_cast<size_t>(rows));
    CSV_CutLines(text.data(), cut.data(), rows);
    Lines lines;
    for (char* line : cut) {
        // The row is sized before splitting because the callback writes by column index, and the
        // reference stays valid because lines does not grow until the callbacks are done.
        std::vector<std::string>& cells = lines.emplace_back(CSV_CountColumns(line));
        CSV_SplitCells(
            line, static_cast<int32_t>(cells.size()),
            [](void* user, int32_t column, const char* cell) {
                (*static_cast<std::vector<std::string>*>(user))[size_t(column)] = cell;
            },
            &cells);
    }
    return lines;
}

TEST(CSVText, EmptyLineIsSkipped) {
    EXPECT_EQ(Split("a,\"b,c\"\n\nd"), (Lines{{"a", "b,c"}, {"d"}}));
}

TEST(CSVText, LineEnds) {
    struct Case {
        const char* text;
        int32_t rows;
    };
    // Line ends count only outside quotes. In "a""\nb" the doubled quote leaves the cell open,
    // giving 1 row. In ""\nx the empty cell is closed before the line end, giving 2.
    const Case cases[] = {
        {"", 0},
        {"\n\r\n", 0},
        {"a", 1},
        {"a\n", 1},
        {"a\r\nb", 2},
        {"a\n\rb", 2},
        {"a\rb\nc", 3},
        {"a\r\n\r\nb", 2},
        {"a\n\n\nb\n", 2},
        {"\"a\nb\"\nc", 2},
        {"\"a\"\"\nb\"", 1},
        {"\"\"\nx", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSV_CountRows(c.text), c.rows) << c.text;
    EXPECT_EQ(Split("a\r\nb\n\rc\rd\n"), (Lines{{"a"}, {"b"}, {"c"}, {"d"}}));
}

TEST(CSVText, Cells) {
    struct Case {
        const char* line;
        std::vector<std::string> cells;
    };
    // Quotes in mid-cell protect the comma and then vanish, so ab"c,d"e is one cell. Four quotes
    // in a row read as open, doubled, close, which leaves one quote.
    const Case cases[] = {
        {"\"x\"\"y\"", {"x\"y"}},
        {"ab\"c,d\"e", {"abc,de"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\"\",\"\"\"\"", {"", "\""}},
        {"\"open, never closed", {"open, never closed"}},
        {"1,two,\"3,4\",5", {"1", "two", "3,4", "5"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line), Lines{c.cells}) << c.line;
}

TEST(CSVText, QuotedLineEndsStayInTheCell) {
    EXPECT_EQ(Split("\"two\r\nlines\",x\ny,z"), (Lines{{"two\r\nlines", "x"}, {"y", "z"}}));
}

TEST(CSVText, EachLineCountsItsOwnCells) {
    EXPECT_EQ(Split("a,b\nc,d,e\nf"), (Lines{{"a", "b"}, {"c", "d", "e"}, {"f"}}));
}

TEST(CSVText, OnlyTheFirstCellsAreHandedOver) {
    std::string line = "a,b,c";
    std::vector<std::string> cells;
    // The limit of 2 is below the line's three cells, so c never reaches the callback.
    CSV_SplitCells(
        line.data(), 2,
        [](void* user, int32_t, const char* cell) {
            static_cast<std::vector<std::string>*>(user)->push_back(cell);
        },
        &cells);
    EXPECT_EQ(cells, (std::vector<std::string>{"a", "b"}));
}

} // namespace
