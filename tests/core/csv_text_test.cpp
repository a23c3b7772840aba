// CSV lines and cells: line ends, quotes across lines, doubled quotes and the grid width.
#include "runner/core/util/csv_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Cells by (row, column), as a grid reader would store them.
using Cells = std::map<std::pair<int, int>, std::string>;

struct Parsed {
    int32_t rows = 0;
    int32_t columns = 0;
    Cells cells;
};

Parsed Parse(std::string text) {
    Parsed p;
    p.rows = CSV_CountRows(text.c_str());
    std::vector<char*> lines(p.rows);
    CSV_CutLines(text.data(), lines.data(), p.rows);
    if (p.rows == 0) return p;
    p.columns = CSV_CountColumns(lines[0]);
    struct Sink {
        Cells* cells;
        int row;
    };
    for (int r = 0; r < p.rows; ++r) {
        Sink sink{&p.cells, r};
        CSV_SplitCells(
            lines[r], p.columns,
            [](void* user, int32_t column, const char* cell) {
                auto* s = static_cast<Sink*>(user);
                (*s->cells)[{s->row, column}] = cell;
            },
            &sink);
    }
    return p;
}

TEST(CSVText, EmptyLineIsSkippedAndAShortRowKeepsItsGap) {
    Parsed p = Parse("a,\"b,c\"\n\nd");
    EXPECT_EQ(p.rows, 2);
    EXPECT_EQ(p.columns, 2);
    EXPECT_EQ(p.cells, (Cells{{{0, 0}, "a"}, {{0, 1}, "b,c"}, {{1, 0}, "d"}}));
}

TEST(CSVText, LineEnds) {
    struct Case {
        const char* text;
        int32_t rows;
    };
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
    Parsed p = Parse("a\r\nb\n\rc\rd\n");
    EXPECT_EQ(p.cells, (Cells{{{0, 0}, "a"}, {{1, 0}, "b"}, {{2, 0}, "c"}, {{3, 0}, "d"}}));
}

TEST(CSVText, Cells) {
    struct Case {
        const char* line;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"\"x\"\"y\"", {"x\"y"}},
        {"ab\"c,d\"e", {"abc,de"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\"\",\"\"\"\"", {"", "\""}},
        {"\"open, never closed", {"open, never closed"}},
        {"1,two,\"3,4\",5", {"1", "two", "3,4", "5"}},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.line);
        ASSERT_EQ(p.columns, static_cast<int32_t>(c.cells.size())) << c.line;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ((p.cells[{0, static_cast<int>(i)}]), c.cells[i]) << c.line;
        }
    }
}

TEST(CSVText, QuotedLineEndsStayInTheCell) {
    Parsed p = Parse("\"two\r\nlines\",x\ny,z");
    EXPECT_EQ(p.rows, 2);
    EXPECT_EQ(p.cells,
              (Cells{{{0, 0}, "two\r\nlines"}, {{0, 1}, "x"}, {{1, 0}, "y"}, {{1, 1}, "z"}}));
}

TEST(CSVText, TheFirstLineSetsTheWidth) {
    Parsed p = Parse("a,b\nc,d,e\nf");
    EXPECT_EQ(p.columns, 2);
    EXPECT_EQ(p.cells,
              (Cells{{{0, 0}, "a"}, {{0, 1}, "b"}, {{1, 0}, "c"}, {{1, 1}, "d"}, {{2, 0}, "f"}}));
}

} // namespace
