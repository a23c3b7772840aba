// load_csv against Python's csv module: random texts with quoted commas, quotes and line ends,
// every kind of line end and blank lines read into a grid, called through the registry.
#include "runner/data/ds/ds_functions.h"
#include "tests/data/builtin_fixture.h"
#include "tests/support/hex_text.h"
#include "tests/support/python_run.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

struct CsvCase {
    std::string text;
    std::vector<std::vector<std::string>> rows;
};

std::vector<CsvCase> ReferenceCases() {
    std::string output, error;
    EXPECT_TRUE(Python_Run(TEST_SOURCE_DIR "/csv_reference.py", {}, &output, &error)) << error;
    std::vector<CsvCase> cases;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string hex;
        size_t rows = 0;
        fields >> hex >> rows;
        CsvCase c{FromHex(hex), std::vector<std::vector<std::string>>(rows)};
        for (auto& row : c.rows) {
            size_t cells = 0;
            fields >> cells;
            row.resize(cells);
            for (std::string& cell : row) {
                fields >> hex;
                cell = FromHex(hex);
            }
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

class CsvLoadTest : public BuiltinTest {
  protected:
    void TearDown() override {
        DS_FreeAll();
        BuiltinTest::TearDown();
    }
};

TEST_F(CsvLoadTest, TheGridHoldsTheCellsPythonsReaderFinds) {
    const std::vector<CsvCase> cases = ReferenceCases();
    ASSERT_GT(cases.size(), 100u);
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        WriteFile(GameFolder() + "table.csv", c.text);
        auto grid = Call("load_csv", {&Str("table.csv")});
        ASSERT_EQ(grid->v.Kind(), VALUE_REAL);
        ASSERT_EQ(Number(Call("ds_grid_height", {&grid->v})), double(c.rows.size()));
        // No row is wider than the first.
        ASSERT_EQ(Number(Call("ds_grid_width", {&grid->v})), double(c.rows[0].size()));
        for (size_t r = 0; r < c.rows.size(); ++r) {
            for (size_t k = 0; k < c.rows[0].size(); ++k) {
                auto cell = Call("ds_grid_get", {&grid->v, &Real(double(k)), &Real(double(r))});
                if (k < c.rows[r].size()) {
                    ASSERT_EQ(cell->v.Kind(), VALUE_STRING) << r << "," << k;
                    EXPECT_EQ(TextOf(&cell->v), c.rows[r][k]) << r << "," << k;
                } else {
                    // A short row leaves the rest of its cells at the grid's initial value.
                    ASSERT_EQ(cell->v.Kind(), VALUE_REAL) << r << "," << k;
                    EXPECT_EQ(cell->v.val, 0.0);
                }
            }
        }
        Call("ds_grid_destroy", {&grid->v});
    }
}

} // namespace
