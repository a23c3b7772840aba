// CGrid: a motion-planning grid over a rectangle of the room, cells free (0) or blocked (-1),
// stored column by column inside a border of blocked cells; and the grid table. Routes are found
// by breadth-first search from the start cell, labelling cells with their distance + 1 in the
// grid itself while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;
class CPath;

constexpr int32_t GRID_FREE = 0;
constexpr int32_t GRID_BLOCKED = -1;

class CGrid {
  public:
    CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
          int32_t cellHeight);
    virtual ~CGrid() = default;

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }
    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }
    bool Inside(int32_t column, int32_t row) const {
        return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
    }
    // The cell's value; -1 outside the grid.
    int32_t Get(int32_t column, int32_t row) const;
    // Nothing outside the grid.
    void Set(int32_t column, int32_t row, int32_t value);
    void SetAll(int32_t value);
    // The cells the rectangle (room pixels) covers, clamped to the grid, := value.
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    // Blocks the cells the instance's box covers (testing each against its mask when asked).
    void AddInstance(CInstance* instance, bool precise);
    // The shortest route between the cells of the two points written into the path (start
    // point, cell centres, goal point); false, the path untouched, when there is none.
    bool FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);

  private:
    // The stored index of a cell: columns of rows + 2 values, the first and last column and
    // the first and last value of each column being the border.
    size_t Index(int32_t column, int32_t row) const {
        return size_t(column + 1) * m_stride + size_t(row + 1);
    }
    int32_t& At(int32_t column, int32_t row) { return m_cells[Index(column, row)]; }
    bool Search(size_t start, size_t goal, bool diagonal);
    void WriteRoute(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, size_t start,
                    size_t goal, bool diagonal);
    void ClearLabels();

    int32_t m_left;
    int32_t m_top;
    int32_t m_cellWidth;
    int32_t m_cellHeight;
    int32_t m_columns;
    int32_t m_rows;
    size_t m_stride;
    std::vector<int32_t> m_cells;
};

// The grid table: a new grid takes the lowest empty slot.
int32_t Grid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                    int32_t cellHeight);
void Grid_Destroy(int32_t id);
// The grid of the id, or null for an id outside the table or an empty slot.
CGrid* Grid_Get(int32_t id);
// The number of live grids, with the highest live id (-1 for none) and the number of slots.
int32_t Grid_Count(int32_t* maxIndex, int32_t* slotCount);
void Grid_FreeAll();
