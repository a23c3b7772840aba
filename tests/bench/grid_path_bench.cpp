// Grid routes on a 256 × 256 grid with 30 % of its cells walls: mp_grid_path's search beside a
// plain A* over the same cells (binary heap, Manhattan or Chebyshev distance to the goal, the
// same moves and the same corner rule), for the far corners and for a set of random pairs,
// with and without diagonals. Each round times both on the same work, alternated; the best
// round counts. A*'s heap grows on the C library's malloc, as in a program without the runtime.
// Prints the times and A*'s over ours (above 1: ours is faster).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

#include "runner/motion/paths/motion_grid.h"
#include "runner/motion/paths/motion_path.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/c_heap_allocator.h"

namespace {

// Times two grid searches on the same random maze and prints one line per workload. MakeMaze fixes
// the walls and the endpoint pairs, main copies the walls into a CGrid, and AStar reads them
// straight from the Maze, which must outlive it. Each Work selects a slice of the endpoint lists
// and says whether diagonal moves are allowed. AStar also writes out its route as points, so that
// is part of its time.
constexpr int32_t kSide = 256;
constexpr int32_t kCellSize = 16;
constexpr int32_t kPairs = 64;
constexpr int32_t kRounds = 15;

struct Cell {
    int32_t c, r;
};

struct Maze {
    std::vector<uint8_t> wall; // row by row
    // Parallel lists: from[k] goes with to[k]. Entry 0 is the pair of far corners, and the kPairs
    // random pairs follow.
    std::vector<Cell> from, to;
    // Cells off the grid count as not free. The bounds tests come first, so wall is indexed only
    // for a cell on the grid.
    bool Free(int32_t c, int32_t r) const {
        return c >= 0 && r >= 0 && c < kSide && r < kSide && !wall[size_t(r * kSide + c)];
    }
};

// The cells of the start's component, by flood fill.
std::vector<uint8_t> Reachable(const Maze& m, Cell start) {
    std::vector<uint8_t> seen(size_t(kSide * kSide), 0);
    std::vector<Cell> stack = {start};
    seen[size_t(start.r * kSide + start.c)] = 1;
    while (!stack.empty()) {
        const Cell a = stack.back();
        stack.pop_back();
        // Four directions are enough for both move sets: a diagonal step needs both cells beside
        // it free, so it never joins areas that straight steps leave apart.
        const Cell next[] = {{a.c - 1, a.r}, {a.c + 1, a.r}, {a.c, a.r - 1}, {a.c, a.r + 1}};
        for (Cell n : next) {
            if (!m.Free(n.c, n.r) || seen[size_t(n.r * kSide + n.c)]) continue;
            // Marked when pushed, not when popped, so a cell enters the stack at most once.
            seen[size_t(n.r * kSide + n.c)] = 1;
            stack.push_back(n);
        }
    }
    return seen;
}

Maze MakeMaze() {
    Maze m;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    m.wall.resize(size_t(kSide * kSide));
    for (uint8_t& w : m.wall)
        w = unit(rng) < 0.3f ? 1 : 0;
    // The corners are opened before the flood fill, which does not test its start cell.
    m.wall[0] = 0;
    m.wall.back() = 0;
    const std::vector<uint8_t> main = Reachable(m, {0, 0});
    if (!main.back()) {
        std::fprintf(stderr, "the corners are not connected\n");
        std::exit(1);
    }
    m.from.push_back({0, 0});
    m.to.push_back({kSide - 1, kSide - 1});
    std::uniform_int_distribution<int32_t> any(0, kSide - 1);
    while (int32_t(m.from.size()) < 1 + kPairs) {
        const Cell a{any(rng), any(rng)};
        const Cell b{any(rng), any(rng)};
        // Both ends lie in the component of cell (0, 0), so a route exists with or without
        // diagonals. The two may be the same cell.
        if (main[size_t(a.r * kSide + a.c)] && main[size_t(b.r * kSide + b.c)]) {
            m.from.push_back(a);
            m.to.push_back(b);
        }
    }
    return m;
}

// A plain A*: unit moves, a binary heap keyed by g + h, the route written as cell centres.
class AStar {
  public:
    explicit AStar(const Maze& m) : m_maze(m) {}

    // The number of points of the route (start and goal points included), 0 without one.
    size_t Route(Cell s, Cell g, bool diagonal, std::vector<PathPoint>* out) {
        const size_t n = size_t(kSide * kSide);
        // assign resets all cells but keeps the vectors' storage from the last call, while the
        // open heap starts empty and grows anew in each search.
        m_cost.assign(n, INT32_MAX);
        m_parent.assign(n, -1);
        m_closed.assign(n, 0);
        using Entry = std::pair<int32_t, int32_t>; // f, cell
        std::priority_queue<Entry, std::vector<Entry, CHeapAllocator<Entry>>, std::greater<Entry>>
            open;
        const auto h = [&](int32_t c, int32_t r) {
            const int32_t dc = std::abs(c - g.c);
            const int32_t dr = std::abs(r - g.r);
            // With dc = 3 and dr = 5 this is 5 with diagonals and 8 without, the fewest unit moves
            // on an empty grid. It never overestimates, and one move changes it by at most 1, so a
            // cell's cost is final when it is closed.
            return diagonal ? std::max(dc, dr) : dc + dr;
        };
        const int32_t start = s.r * kSide + s.c;
        const int32_t goal = g.r * kSide + g.c;
        m_cost[size_t(start)] = 0;
        open.push({h(s.c, s.r), start});
        bool found = false;
        while (!open.empty()) {
            const int32_t at = open.top().second;
            open.pop();
            // A cell is pushed again whenever its cost drops, since the heap cannot change an
            // entry in place; the outdated entries are dropped here.
            if (m_closed[size_t(at)]) continue;
            m_closed[size_t(at)] = 1;
            if (at == goal) {
                found = true;
                break;
            }
            const int32_t c = at % kSide;
            const int32_t r = at / kSide;
            const int32_t next = m_cost[size_t(at)] + 1;
            static const int32_t kMoves[8][2] = {{-1, 0}, {1, 0},   {0, -1}, {0, 1},
                                                 {-1, 1}, {-1, -1}, {1, 1},  {1, -1}};
            for (int32_t k = 0; k < (diagonal ? 8 : 4); ++k) {
                const int32_t nc = c + kMoves[k][0];
                const int32_t nr = r + kMoves[k][1];
                if (!m_maze.Free(nc, nr)) continue;
                // Moves 4 to 7 are diagonal and may not cut a corner: going from (2, 2) to (3, 3)
                // needs both (3, 2) and (2, 3) free.
                if (k >= 4 && (!m_maze.Free(nc, r) || !m_maze.Free(c, nr))) continue;
                const int32_t to = nr * kSide + nc;
                if (next >= m_cost[size_t(to)]) continue;
                m_cost[size_t(to)] = next;
                m_parent[size_t(to)] = at;
                open.push({next + h(nc, nr), to});
            }
        }
        out->clear();
        if (!found) return 0;
        out->push_back(Centre(goal));
        // The start keeps parent -1, which ends the walk. The points come out goal first and are
        // reversed afterwards; a start equal to the goal gives one point.
        for (int32_t at = m_parent[size_t(goal)]; at >= 0; at = m_parent[size_t(at)])
            out->push_back(Centre(at));
        std::reverse(out->begin(), out->end());
        return out->size();
    }

  private:
    static PathPoint Centre(int32_t cell) {
        // Cell 257 is column 1, row 1, so its centre is (24, 24).
        return PathPoint{float((cell % kSide) * kCellSize) + kCellSize * 0.5f,
                         float((cell / kSide) * kCellSize) + kCellSize * 0.5f, 100.0f};
    }

    const Maze& m_maze;
    std::vector<int32_t> m_cost;
    std::vector<int32_t> m_parent;
    std::vector<uint8_t> m_closed;
};

// Takes a column or a row, not a cell index like the AStar member: column 255 gives 4088. The grid
// is created at origin 0, so no offset is added.
int32_t Centre(int32_t cell) {
    return cell * kCellSize + kCellSize / 2;
}

struct Work {
    const char* what;
    size_t first, count;
    bool diagonal;
};

} // namespace

int main() {
    const Maze maze = MakeMaze();
    const int32_t id = Grid_Create(0, 0, kSide, kSide, kCellSize, kCellSize);
    CGrid* grid = Grid_Get(id);
    for (int32_t r = 0; r < kSide; ++r)
        for (int32_t c = 0; c < kSide; ++c)
            if (maze.wall[size_t(r * kSide + c)]) grid->Set(c, r, GRID_BLOCKED);
    CPath* path = Path_Get(Path_Add());
    AStar astar(maze);
    std::vector<PathPoint> route;

    const Work works[] = {
        {"far corners", 0, 1, false},
        {"far corners, diagonal", 0, 1, true},
        {"64 random pairs", 1, kPairs, false},
        {"64 random pairs, diagonal", 1, kPairs, true},
    };
    std::printf("%-28s %12s %12s %8s %10s %10s\n", "work", "ours ms", "A* ms", "A*/ours",
                "our points", "A* points");
    for (const Work& w : works) {
        double bestOurs = 1e30;
        double bestPeer = 1e30;
        size_t ourPoints = 0;
        size_t peerPoints = 0;
        for (int32_t round = 0; round < kRounds; ++round) {
            // Cleared each round, so the printed counts are those of one pass over the work. A*'s
            // corner route has at least 511 points without diagonals and 256 with them.
            ourPoints = peerPoints = 0;
            double t0 = Bench_ThreadCpuMs();
            for (size_t k = w.first; k < w.first + w.count; ++k) {
                const Cell s = maze.from[k];
                const Cell g = maze.to[k];
                if (grid->FindPath(path, Centre(s.c), Centre(s.r), Centre(g.c), Centre(g.r),
                                   w.diagonal))
                    ourPoints += size_t(path->GetPointCount());
            }
            double t1 = Bench_ThreadCpuMs();
            bestOurs = std::min(bestOurs, t1 - t0);
            t0 = Bench_ThreadCpuMs();
            for (size_t k = w.first; k < w.first + w.count; ++k)
                peerPoints += astar.Route(maze.from[k], maze.to[k], w.diagonal, &route);
            t1 = Bench_ThreadCpuMs();
            bestPeer = std::min(bestPeer, t1 - t0);
        }
        std::printf("%-28s %12.3f %12.3f %8.2f %10zu %10zu\n", w.what, bestOurs, bestPeer,
                    bestPeer / bestOurs, ourPoints, peerPoints);
    }
    Grid_FreeAll();
    Path_FreeAll();
    return 0;
}
