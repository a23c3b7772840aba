// CGrid cells, rectangles and the route search; the search queue is shared by all grids.
#include "runner/motion/motion_grid.h"

#include <algorithm>

#include "runner/motion/motion_path.h"

namespace {

struct QueuedCell {
    int32_t x;
    int32_t y;
};

// A ring buffer kept between searches; one slot always stays empty.
struct SearchQueue {
    std::vector<QueuedCell> items;
    size_t head = 0;
    size_t tail = 0;

    void Reset() {
        if (items.empty()) items.resize(4096);
        head = tail = 0;
    }
    bool Empty() const { return head == tail; }
    void Push(int32_t x, int32_t y) {
        items[tail] = QueuedCell{x, y};
        tail = (tail + 1) & (items.size() - 1);
        if (tail == head) Grow();
    }
    QueuedCell Pop() {
        const QueuedCell cell = items[head];
        head = (head + 1) & (items.size() - 1);
        return cell;
    }
    // Called when the push just made filled the last slot: the items move to the start of a
    // buffer twice the size, in queue order.
    void Grow() {
        const size_t size = items.size();
        std::vector<QueuedCell> bigger(size * 2);
        std::copy(items.begin() + ptrdiff_t(head), items.end(), bigger.begin());
        std::copy(items.begin(), items.begin() + ptrdiff_t(head),
                  bigger.begin() + ptrdiff_t(size - head));
        items.swap(bigger);
        head = 0;
        tail = size;
    }
};

SearchQueue& Queue() {
    static SearchQueue queue;
    return queue;
}

// Integer division toward zero; 0 for a zero divisor (a grid with a zero cell size).
int32_t CellOf(int32_t offset, int32_t size) {
    return size == 0 ? 0 : offset / size;
}

} // namespace

CGrid::CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
             int32_t cellHeight)
    : m_left(left), m_top(top), m_cellWidth(cellWidth), m_cellHeight(cellHeight),
      m_columns(std::max(columns, 0)), m_rows(std::max(rows, 0)),
      m_cells(size_t(m_columns) * size_t(m_rows), GRID_FREE) {}

int32_t CGrid::Get(int32_t column, int32_t row) const {
    if (!Inside(column, row)) return GRID_BLOCKED;
    return m_cells[size_t(column) * size_t(m_rows) + size_t(row)];
}

void CGrid::Set(int32_t column, int32_t row, int32_t value) {
    if (Inside(column, row)) At(column, row) = value;
}

void CGrid::SetAll(int32_t value) {
    std::fill(m_cells.begin(), m_cells.end(), value);
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    if (m_cellWidth == 0 || m_cellHeight == 0) return;
    const int32_t c1 = std::max(CellOf(std::min(x1, x2) - m_left, m_cellWidth), 0);
    const int32_t c2 = std::min(CellOf(std::max(x1, x2) - m_left, m_cellWidth), m_columns - 1);
    const int32_t r1 = std::max(CellOf(std::min(y1, y2) - m_top, m_cellHeight), 0);
    const int32_t r2 = std::min(CellOf(std::max(y1, y2) - m_top, m_cellHeight), m_rows - 1);
    for (int32_t c = c1; c <= c2; ++c)
        for (int32_t r = r1; r <= r2; ++r)
            At(c, r) = value;
}

bool CGrid::FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    if (!path || m_cellWidth == 0 || m_cellHeight == 0) return false;
    const int32_t sx = CellOf(xs - m_left, m_cellWidth);
    const int32_t sy = CellOf(ys - m_top, m_cellHeight);
    const int32_t gx = CellOf(xg - m_left, m_cellWidth);
    const int32_t gy = CellOf(yg - m_top, m_cellHeight);
    if (Get(sx, sy) == GRID_BLOCKED || Get(gx, gy) == GRID_BLOCKED) return false;
    const bool found = Search(sx, sy, gx, gy, diagonal);
    if (found) WriteRoute(path, xs, ys, xg, yg, sx, sy, gx, gy, diagonal);
    ClearLabels();
    return found;
}

// Labels the cells by distance + 1 from the start until the goal is taken from the queue.
bool CGrid::Search(int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool diagonal) {
    SearchQueue& queue = Queue();
    queue.Reset();
    int32_t* cells = m_cells.data();
    const int32_t rows = m_rows;
    const int32_t columns = m_columns;
    cells[size_t(sx) * size_t(rows) + size_t(sy)] = 1;
    queue.Push(sx, sy);
    while (!queue.Empty()) {
        const QueuedCell b = queue.Pop();
        if (b.x == gx && b.y == gy) return true;
        int32_t* here = cells + size_t(b.x) * size_t(rows) + size_t(b.y);
        const int32_t next = *here + 1;
        // Open: inside and neither blocked nor labelled, judged before any is labelled.
        const bool left = b.x > 0 && here[-rows] == 0;
        const bool right = b.x < columns - 1 && here[rows] == 0;
        const bool up = b.y > 0 && here[-1] == 0;
        const bool down = b.y < rows - 1 && here[1] == 0;
        if (left) {
            here[-rows] = next;
            queue.Push(b.x - 1, b.y);
        }
        if (right) {
            here[rows] = next;
            queue.Push(b.x + 1, b.y);
        }
        if (up) {
            here[-1] = next;
            queue.Push(b.x, b.y - 1);
        }
        if (down) {
            here[1] = next;
            queue.Push(b.x, b.y + 1);
        }
        if (!diagonal) continue;
        if (down && left && here[1 - rows] == 0) {
            here[1 - rows] = next;
            queue.Push(b.x - 1, b.y + 1);
        }
        if (up && left && here[-1 - rows] == 0) {
            here[-1 - rows] = next;
            queue.Push(b.x - 1, b.y - 1);
        }
        if (down && right && here[1 + rows] == 0) {
            here[1 + rows] = next;
            queue.Push(b.x + 1, b.y + 1);
        }
        if (up && right && here[-1 + rows] == 0) {
            here[-1 + rows] = next;
            queue.Push(b.x + 1, b.y - 1);
        }
    }
    return false;
}

// Walks back from the goal through labels one less each step, preferring left, right, up,
// down, then the diagonals whose two orthogonal cells are not blocked.
void CGrid::WriteRoute(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, int32_t sx,
                       int32_t sy, int32_t gx, int32_t gy, bool diagonal) {
    struct Step {
        int32_t dx, dy;
    };
    static const Step kOrthogonal[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static const Step kDiagonal[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    const float halfWidth = float(m_cellWidth) * 0.5f;
    const float halfHeight = float(m_cellHeight) * 0.5f;
    std::vector<PathPoint> points;
    points.push_back(PathPoint{float(xg), float(yg), 100.0f});
    int32_t c = gx;
    int32_t r = gy;
    while (c != sx || r != sy) {
        const int32_t want = Get(c, r) - 1;
        bool moved = false;
        for (const Step& s : kOrthogonal) {
            if (Inside(c + s.dx, r + s.dy) && Get(c + s.dx, r + s.dy) == want) {
                c += s.dx;
                r += s.dy;
                moved = true;
                break;
            }
        }
        for (size_t k = 0; diagonal && !moved && k < 4; ++k) {
            const Step& s = kDiagonal[k];
            if (Inside(c + s.dx, r + s.dy) && Get(c + s.dx, r + s.dy) == want &&
                Get(c + s.dx, r) != GRID_BLOCKED && Get(c, r + s.dy) != GRID_BLOCKED) {
                c += s.dx;
                r += s.dy;
                moved = true;
            }
        }
        // Labels always lead back to the start; this only guards against a broken grid.
        if (!moved) break;
        if (c == sx && r == sy) break;
        points.push_back(PathPoint{float(m_left) + float(c) * float(m_cellWidth) + halfWidth,
                                   float(m_top) + float(r) * float(m_cellHeight) + halfHeight,
                                   100.0f});
    }
    points.push_back(PathPoint{float(xs), float(ys), 100.0f});
    std::reverse(points.begin(), points.end());
    path->Load(PATH_KIND_STRAIGHT, false, path->GetPrecision(), std::move(points));
}

// Labels (positive) back to free; blocked cells stay.
void CGrid::ClearLabels() {
    for (int32_t& cell : m_cells)
        cell = std::min(cell, GRID_FREE);
}
