// The R-tree: Guttman's insertion with the quadratic split, removal with re-insertion of the
// branches of dissolved nodes, and the searches; nodes come from blocks of a pool.
#include "runner/run/collision/rtree.h"

#include <algorithm>

namespace {

// Keeps rectangles and their data in a balanced tree whose leaves sit at level 0 and whose inner
// branches each carry a rectangle covering their child. Insertion descends to a given level, adds
// a branch and carries any split upwards, if need be to a new root. Removal takes out one entry,
// queues nodes left under-full and inserts their branches again at the level they came from.
// Searches descend only into branches that meet the query. Nodes are recycled through a free list,
// and m_root points to a node from construction onwards, even when the tree is empty.
constexpr int32_t kNodesPerBlock = 1024;

} // namespace

// The two macros spell out the template header and the qualified class name for the definitions
// below, so the parameter list must stay in step with the class in rtree.h.
#define RTREE_TEMPLATE                                                                             \
    template <class DATATYPE, class ELEMTYPE, class ELEMTYPEREAL, int TMAXNODES, int TMINNODES>
#define RTREE_QUAL RTree<DATATYPE, ELEMTYPE, ELEMTYPEREAL, TMAXNODES, TMINNODES>

RTREE_TEMPLATE
struct RTREE_QUAL::Block {
    // Blocks are chained only so that the destructor can find them; single nodes go back to the
    // free list, not to the heap.
    Block* next;
    Node nodes[kNodesPerBlock];
};

// A dissolved node whose branches wait for re-insertion.
RTREE_TEMPLATE
struct RTREE_QUAL::ReinsertNode {
    Node* node;
    ReinsertNode* next;
};

RTREE_TEMPLATE
RTREE_QUAL::RTree() {
    m_root = AllocNode(0);
}

RTREE_TEMPLATE
RTREE_QUAL::~RTree() {
    // Deleting the blocks releases every node at once, in use or free, so the tree itself need not
    // be walked.
    while (m_blocks) {
        Block* next = m_blocks->next;
        delete m_blocks;
        m_blocks = next;
    }
}

RTREE_TEMPLATE
typename RTREE_QUAL::Node* RTREE_QUAL::AllocNode(int32_t level) {
    // An empty free list is refilled with a whole block, each node pushed in turn, so the block's
    // last node is handed out first.
    if (!m_free) {
        auto* block = new Block;
        block->next = m_blocks;
        m_blocks = block;
        for (Node& n : block->nodes) {
            n.nextFree = m_free;
            m_free = &n;
        }
    }
    Node* node = m_free;
    m_free = node->nextFree;
    // A recycled node still holds its old branches; resetting the count is what makes them void.
    node->count = 0;
    node->level = level;
    node->nextFree = nullptr;
    return node;
}

RTREE_TEMPLATE
void RTREE_QUAL::FreeNode(Node* node) {
    node->nextFree = m_free;
    m_free = node;
}

RTREE_TEMPLATE
void RTREE_QUAL::FreeTree(Node* node) {
    // Only nodes above level 0 have children; a leaf branch carries data and a null child.
    if (node->level > 0)
        for (int32_t i = 0; i < node->count; ++i)
            FreeTree(node->branch[i].child);
    FreeNode(node);
}

RTREE_TEMPLATE
void RTREE_QUAL::RemoveAll() {
    FreeTree(m_root);
    // The blocks stay allocated, so refilling the tree reuses their nodes. A fresh leaf becomes
    // the root because the other methods read m_root without a null check.
    m_root = AllocNode(0);
    m_count = 0;
}

RTREE_TEMPLATE
typename RTREE_QUAL::Rect RTREE_QUAL::Combine(const Rect& a, const Rect& b) {
    Rect r;
    for (int k = 0; k < 2; ++k) {
        r.min[k] = std::min(a.min[k], b.min[k]);
        r.max[k] = std::max(a.max[k], b.max[k]);
    }
    return r;
}

RTREE_TEMPLATE
ELEMTYPEREAL RTREE_QUAL::Area(const Rect& r) {
    return static_cast<ELEMTYPEREAL>(r.max[0] - r.min[0]) *
           static_cast<ELEMTYPEREAL>(r.max[1] - r.min[1]);
}

RTREE_TEMPLATE
bool RTREE_QUAL::Overlap(const Rect& a, const Rect& b) {
    // Strict comparisons make touching edges count: spans 0 to 10 and 10 to 20 overlap.
    for (int k = 0; k < 2; ++k)
        if (a.min[k] > b.max[k] || b.min[k] > a.max[k]) return false;
    return true;
}

RTREE_TEMPLATE
typename RTREE_QUAL::Rect RTREE_QUAL::NodeCover(const Node* node) {
    // Reads the first branch unconditionally, so the node must not be empty; Bounds and Remove
    // check the root's count before calling.
    Rect r = node->branch[0].rect;
    for (int32_t i = 1; i < node->count; ++i)
        r = Combine(r, node->branch[i].rect);
    return r;
}

RTREE_TEMPLATE
bool RTREE_QUAL::Bounds(ELEMTYPE min[2], ELEMTYPE max[2]) const {
    if (m_root->count == 0) return false;
    Rect r = NodeCover(m_root);
    for (int k = 0; k < 2; ++k) {
        min[k] = r.min[k];
        max[k] = r.max[k];
    }
    return true;
}

RTREE_TEMPLATE
void RTREE_QUAL::Insert(const ELEMTYPE min[2], const ELEMTYPE max[2], const DATATYPE& data) {
    Branch b{{{min[0], min[1]}, {max[0], max[1]}}, nullptr, data};
    InsertAtLevel(b, 0);
    // Counted here and not in InsertAtLevel, because re-insertion after a removal also goes
    // through that method and adds no new entry.
    ++m_count;
}

RTREE_TEMPLATE
void RTREE_QUAL::InsertAtLevel(const Branch& branch, int32_t level) {
    Node* newNode = nullptr;
    if (!InsertRec(branch, m_root, &newNode, level)) return;
    // The root split: a new root one level higher holds both halves.
    Node* root = AllocNode(m_root->level + 1);
    // Both covers are computed afresh, since the split moved some of the old root's branches into
    // newNode.
    root->branch[0] = Branch{NodeCover(m_root), m_root, DATATYPE()};
    root->branch[1] = Branch{NodeCover(newNode), newNode, DATATYPE()};
    root->count = 2;
    m_root = root;
}

// True when the node split, with the second half in newNode.
RTREE_TEMPLATE
bool RTREE_QUAL::InsertRec(const Branch& branch, Node* node, Node** newNode, int32_t level) {
    // For data the level is 0. A branch from a dissolved node goes into a node of that same level,
    // which keeps all leaves at equal depth.
    if (node->level == level) return AddBranch(branch, node, newNode);
    int32_t i = PickBranch(branch.rect, node);
    Node* other = nullptr;
    if (!InsertRec(branch, node->branch[i].child, &other, level)) {
        // Without a split the child only gained a branch, so widening the old cover is enough.
        node->branch[i].rect = Combine(branch.rect, node->branch[i].rect);
        return false;
    }
    // After a split the child may have lost branches, so its cover is rebuilt and can shrink; the
    // new half then needs a place in this node, which may split in turn.
    node->branch[i].rect = NodeCover(node->branch[i].child);
    return AddBranch(Branch{NodeCover(other), other, DATATYPE()}, node, newNode);
}

RTREE_TEMPLATE
bool RTREE_QUAL::AddBranch(const Branch& branch, Node* node, Node** newNode) {
    if (node->count < TMAXNODES) {
        node->branch[node->count++] = branch;
        return false;
    }
    SplitNode(node, branch, newNode);
    return true;
}

// Least area enlargement; ties to the smaller rectangle, then to the first.
RTREE_TEMPLATE
int32_t RTREE_QUAL::PickBranch(const Rect& rect, const Node* node) const {
    int32_t best = 0;
    ELEMTYPEREAL bestGrowth = 0, bestArea = 0;
    for (int32_t i = 0; i < node->count; ++i) {
        ELEMTYPEREAL area = Area(node->branch[i].rect);
        // Growth is the extra area needed: a 10 by 10 branch that must reach x 12 grows by 20,
        // while a larger one already containing the rectangle grows by 0 and wins.
        ELEMTYPEREAL growth = Area(Combine(rect, node->branch[i].rect)) - area;
        if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
            best = i;
            bestGrowth = growth;
            bestArea = area;
        }
    }
    return best;
}

// The quadratic split of a full node and one more branch into the node and a new one.
RTREE_TEMPLATE
void RTREE_QUAL::SplitNode(Node* node, const Branch& extra, Node** newNode) {
    constexpr int32_t total = TMAXNODES + 1;
    Branch all[total];
    for (int32_t i = 0; i < TMAXNODES; ++i)
        all[i] = node->branch[i];
    // Everything is copied out first because the full node is emptied and refilled below as one of
    // the two halves.
    all[TMAXNODES] = extra;

    int32_t group[total];
    std::fill(group, group + total, -1);
    Rect cover[2];
    ELEMTYPEREAL area[2];
    int32_t count[2] = {0, 0};
    auto classify = [&](int32_t i, int32_t g) {
        group[i] = g;
        cover[g] = count[g] == 0 ? all[i].rect : Combine(cover[g], all[i].rect);
        area[g] = Area(cover[g]);
        ++count[g];
    };

    // Seeds: the pair whose covering rectangle wastes the most area.
    int32_t seed0 = 0, seed1 = 1;
    ELEMTYPEREAL worst = 0;
    // Waste is negative for overlapping rectangles, as with two equal 10 by 10 squares at 100 -
    // 200 = -100, so the first pair must be taken whatever its value.
    bool first = true;
    for (int32_t i = 0; i < total - 1; ++i) {
        for (int32_t j = i + 1; j < total; ++j) {
            ELEMTYPEREAL waste =
                Area(Combine(all[i].rect, all[j].rect)) - Area(all[i].rect) - Area(all[j].rect);
            if (first || waste > worst) {
                first = false;
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }
    }
    classify(seed0, 0);
    classify(seed1, 1);

    // With 7 branches and a minimum of 2, the loop ends once a group holds 5, so that the rest can
    // still fill the other group to its minimum.
    while (count[0] + count[1] < total && count[0] < total - TMINNODES &&
           count[1] < total - TMINNODES) {
        // The branch with the strongest preference for one group is placed first. Starting at -1
        // lets a branch with no preference, a difference of 0, be chosen as well; equal
        // differences go to the smaller group.
        ELEMTYPEREAL biggestDiff = -1;
        int32_t chosen = -1, betterGroup = 0;
        for (int32_t i = 0; i < total; ++i) {
            if (group[i] >= 0) continue;
            ELEMTYPEREAL grow0 = Area(Combine(all[i].rect, cover[0])) - area[0];
            ELEMTYPEREAL grow1 = Area(Combine(all[i].rect, cover[1])) - area[1];
            ELEMTYPEREAL diff = grow1 - grow0;
            int32_t g = diff >= 0 ? 0 : 1;
            if (diff < 0) diff = -diff;
            if (diff > biggestDiff || (diff == biggestDiff && count[g] < count[betterGroup])) {
                biggestDiff = diff;
                chosen = i;
                betterGroup = g;
            }
        }
        classify(chosen, betterGroup);
    }
    if (count[0] + count[1] < total) {
        // The group that reached its limit takes no more; all leftovers go to the other one,
        // whatever the growth.
        int32_t g = count[0] >= total - TMINNODES ? 1 : 0;
        for (int32_t i = 0; i < total; ++i)
            if (group[i] < 0) classify(i, g);
    }

    Node* other = AllocNode(node->level);
    node->count = 0;
    for (int32_t i = 0; i < total; ++i) {
        Node* target = group[i] == 0 ? node : other;
        target->branch[target->count++] = all[i];
    }
    *newNode = other;
}

RTREE_TEMPLATE
bool RTREE_QUAL::Remove(const ELEMTYPE min[2], const ELEMTYPE max[2], const DATATYPE& data) {
    Rect r{{min[0], min[1]}, {max[0], max[1]}};
    bool removed = RemoveRect(r, data);
    // The given rectangle may miss the stored one, so a second pass uses the cover of the whole
    // tree, which every entry overlaps.
    if (!removed && m_root->count > 0) removed = RemoveRect(NodeCover(m_root), data);
    if (removed) --m_count;
    return removed;
}

RTREE_TEMPLATE
bool RTREE_QUAL::RemoveRect(const Rect& rect, const DATATYPE& data) {
    ReinsertNode* reinsert = nullptr;
    if (!RemoveRec(rect, data, m_root, &reinsert)) return false;
    // Re-insertion runs before the root is shortened: the root is then still higher than each
    // queued node, so the level asked for exists.
    while (reinsert) {
        Node* node = reinsert->node;
        for (int32_t i = 0; i < node->count; ++i)
            InsertAtLevel(node->branch[i], node->level);
        ReinsertNode* next = reinsert->next;
        FreeNode(node);
        delete reinsert;
        reinsert = next;
    }
    // A root with a single child only adds depth. The loop lets the tree lose several levels after
    // one removal.
    while (m_root->count == 1 && m_root->level > 0) {
        Node* child = m_root->branch[0].child;
        FreeNode(m_root);
        m_root = child;
    }
    return true;
}

// True when the entry was found and removed below the node; under-full children are taken out
// and queued for re-insertion.
RTREE_TEMPLATE
bool RTREE_QUAL::RemoveRec(const Rect& rect, const DATATYPE& data, Node* node,
                           ReinsertNode** reinsert) {
    if (node->level == 0) {
        for (int32_t i = 0; i < node->count; ++i) {
            if (node->branch[i].data == data && Overlap(rect, node->branch[i].rect)) {
                // The last branch fills the gap, so the order within a node is not kept. Only the
                // first match is removed, even when the data was inserted twice.
                node->branch[i] = node->branch[--node->count];
                return true;
            }
        }
        return false;
    }
    for (int32_t i = 0; i < node->count; ++i) {
        if (!Overlap(rect, node->branch[i].rect)) continue;
        Node* child = node->branch[i].child;
        if (!RemoveRec(rect, data, child, reinsert)) continue;
        if (child->count >= TMINNODES) {
            // The cover is shrunk to what remains, on each level of the way back up.
            node->branch[i].rect = NodeCover(child);
        } else {
            *reinsert = new ReinsertNode{child, *reinsert};
            node->branch[i] = node->branch[--node->count];
        }
        return true;
    }
    return false;
}

RTREE_TEMPLATE
int32_t RTREE_QUAL::Search(const ELEMTYPE min[2], const ELEMTYPE max[2], Visitor visitor,
                           void* user) {
    Rect r{{min[0], min[1]}, {max[0], max[1]}};
    // The old value is put back afterwards, so a search started from inside a visitor does not
    // clear the flag for the outer one.
    bool wasSearching = m_searching;
    m_searching = true;
    int32_t found = 0;
    SearchRec(m_root, r, visitor, user, &found);
    m_searching = wasSearching;
    return found;
}

// False once the visitor asked to stop.
RTREE_TEMPLATE
bool RTREE_QUAL::SearchRec(const Node* node, const Rect& rect, Visitor visitor, void* user,
                           int32_t* found) const {
    for (int32_t i = 0; i < node->count; ++i) {
        const Branch& b = node->branch[i];
        if (!Overlap(rect, b.rect)) continue;
        if (node->level > 0) {
            if (!SearchRec(b.child, rect, visitor, user, found)) return false;
        } else {
            // Counted before the visitor is asked, so the entry at which the search stops is
            // included in the result.
            ++*found;
            if (!visitor(b.data, user)) return false;
        }
    }
    return true;
}

// The segment (left end first) clipped to the rectangle's x range, each maximum extended by 1,
// has a y range meeting the rectangle's.
RTREE_TEMPLATE
bool RTREE_QUAL::SegmentMeets(const Rect& r, const ELEMTYPE seg[4]) {
    ELEMTYPE minX = r.min[0], maxX = r.max[0] + 1, minY = r.min[1], maxY = r.max[1] + 1;
    ELEMTYPE x1 = seg[0], y1 = seg[1], x2 = seg[2], y2 = seg[3];
    if (x2 < minX || x1 > maxX) return false;
    ELEMTYPE ya = y1, yb = y2;
    // A vertical segment would divide by zero; its own y range is used as it stands. Otherwise,
    // for x 10 to 19 and a segment from (0, 0) to (40, 40), the clip runs from x 10 to 20 and
    // gives y 10 to 20.
    if (x2 != x1) {
        ELEMTYPE xa = std::max(x1, minX), xb = std::min(x2, maxX);
        ya = y1 + (y2 - y1) * (xa - x1) / (x2 - x1);
        yb = y1 + (y2 - y1) * (xb - x1) / (x2 - x1);
    }
    return std::max(ya, yb) >= minY && std::min(ya, yb) <= maxY;
}

RTREE_TEMPLATE
int32_t RTREE_QUAL::SearchSegment(ELEMTYPE x1, ELEMTYPE y1, ELEMTYPE x2, ELEMTYPE y2,
                                  Visitor visitor, void* user) {
    // Both coordinates of an end move together, because SegmentMeets relies on x1 not exceeding
    // x2.
    const ELEMTYPE seg[4] = {x1 <= x2 ? x1 : x2, x1 <= x2 ? y1 : y2, x1 <= x2 ? x2 : x1,
                             x1 <= x2 ? y2 : y1};
    bool wasSearching = m_searching;
    m_searching = true;
    int32_t found = 0;
    SearchSegmentRec(m_root, seg, visitor, user, &found);
    m_searching = wasSearching;
    return found;
}

RTREE_TEMPLATE
bool RTREE_QUAL::SearchSegmentRec(const Node* node, const ELEMTYPE seg[4], Visitor visitor,
                                  void* user, int32_t* found) const {
    for (int32_t i = 0; i < node->count; ++i) {
        const Branch& b = node->branch[i];
        if (!SegmentMeets(b.rect, seg)) continue;
        if (node->level > 0) {
            if (!SearchSegmentRec(b.child, seg, visitor, user, found)) return false;
        } else {
            ++*found;
            if (!visitor(b.data, user)) return false;
        }
    }
    return true;
}

// The member definitions live in this source file, so each set of template arguments in use needs
// its own instantiation here, matching the extern declaration in rtree.h.
template class RTree<CInstance*, float, float, 6, 2>;
