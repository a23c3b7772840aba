// The grid table: grids by id, a destroyed grid leaving its slot empty for the next one.
#include "runner/motion/paths/motion_grid.h"

namespace {

// A static inside the function is built on first use, so the table is ready however early a grid
// is created.
std::vector<CGrid*>& Grids() {
    static std::vector<CGrid*> grids;
    return grids;
}

} // namespace

int32_t Grid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                    int32_t cellHeight) {
    auto* grid = new CGrid(left, top, columns, rows, cellWidth, cellHeight);
    auto& grids = Grids();
    for (size_t i = 0; i < grids.size(); ++i) {
        if (!grids[i]) {
            grids[i] = grid;
            return int32_t(i);
        }
    }
    grids.push_back(grid);
    return int32_t(grids.size() - 1);
}

void Grid_Destroy(int32_t id) {
    if (CGrid* grid = Grid_Get(id)) {
        delete grid;
        // The slot is emptied, not erased, since erasing would shift the ids of all later grids.
        Grids()[size_t(id)] = nullptr;
    }
}

CGrid* Grid_Get(int32_t id) {
    const auto& grids = Grids();
    return id >= 0 && size_t(id) < grids.size() ? grids[size_t(id)] : nullptr;
}

// Slots holding a grid, nothing and a grid give a result of 2, maxIndex 2 and slotCount 3.
int32_t Grid_Count(int32_t* maxIndex, int32_t* slotCount) {
    const auto& grids = Grids();
    int32_t live = 0;
    *maxIndex = -1;
    for (size_t i = 0; i < grids.size(); ++i) {
        if (!grids[i]) continue;
        ++live;
        *maxIndex = int32_t(i);
    }
    *slotCount = int32_t(grids.size());
    return live;
}

void Grid_FreeAll() {
    auto& grids = Grids();
    // Empty slots need no test, as deleting null does nothing. After the clear, ids start from 0
    // again.
    for (CGrid* grid : grids)
        delete grid;
    grids.clear();
    grids.shrink_to_fit();
}
