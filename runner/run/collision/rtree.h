// RTree: a two-dimensional R-tree of axis-aligned rectangles with quadratic splits, node
// removal by dissolving under-full nodes, rectangle and segment searches, and a node pool.
#pragma once

#include <cstdint>

template <class DATATYPE, class ELEMTYPE, class ELEMTYPEREAL, int TMAXNODES, int TMINNODES>
class RTree {
  public:
    // Answers false to stop the search.
    using Visitor = bool (*)(DATATYPE data, void* user);

    RTree();
    ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const ELEMTYPE min[2], const ELEMTYPE max[2], const DATATYPE& data);
    // Removes the entry of the data whose rectangle overlaps the given one; when there is none
    // the whole tree is searched once more. False when the data is not in the tree.
    bool Remove(const ELEMTYPE min[2], const ELEMTYPE max[2], const DATATYPE& data);
    // Visits every entry whose rectangle overlaps the query (touching edges overlap); the number
    // of entries visited.
    int32_t Search(const ELEMTYPE min[2], const ELEMTYPE max[2], Visitor visitor, void* user);
    // Visits every entry whose rectangle, each maximum extended by 1, meets the segment.
    int32_t SearchSegment(ELEMTYPE x1, ELEMTYPE y1, ELEMTYPE x2, ELEMTYPE y2, Visitor visitor,
                          void* user);
    void RemoveAll();

    // The root's level: 0 while the root is a leaf.
    int32_t Height() const { return m_root->level; }
    int32_t Count() const { return m_count; }
    // Set while a search walks the tree.
    bool IsSearching() const { return m_searching; }
    // The rectangle covering every entry; false for an empty tree.
    bool Bounds(ELEMTYPE min[2], ELEMTYPE max[2]) const;

  private:
    struct Rect {
        ELEMTYPE min[2];
        ELEMTYPE max[2];
    };
    struct Node;
    struct Branch {
        Rect rect;
        Node* child;
        DATATYPE data;
    };
    struct Node {
        int32_t count;
        int32_t level;
        Branch branch[TMAXNODES];
        Node* nextFree;
    };
    struct Block;
    struct ReinsertNode;

    Node* m_root = nullptr;
    int32_t m_count = 0;
    bool m_searching = false;
    Block* m_blocks = nullptr;
    Node* m_free = nullptr;

    Node* AllocNode(int32_t level);
    void FreeNode(Node* node);
    void FreeTree(Node* node);
    bool InsertRec(const Branch& branch, Node* node, Node** newNode, int32_t level);
    void InsertAtLevel(const Branch& branch, int32_t level);
    bool AddBranch(const Branch& branch, Node* node, Node** newNode);
    void SplitNode(Node* node, const Branch& extra, Node** newNode);
    int32_t PickBranch(const Rect& rect, const Node* node) const;
    bool RemoveRec(const Rect& rect, const DATATYPE& data, Node* node, ReinsertNode** reinsert);
    bool RemoveRect(const Rect& rect, const DATATYPE& data);
    bool SearchRec(const Node* node, const Rect& rect, Visitor visitor, void* user,
                   int32_t* found) const;
    bool SearchSegmentRec(const Node* node, const ELEMTYPE seg[4], Visitor visitor, void* user,
                          int32_t* found) const;
    static Rect NodeCover(const Node* node);
    static Rect Combine(const Rect& a, const Rect& b);
    static ELEMTYPEREAL Area(const Rect& r);
    static bool Overlap(const Rect& a, const Rect& b);
    static bool SegmentMeets(const Rect& r, const ELEMTYPE seg[4]);
};

class CInstance;
using CollisionRTree = RTree<CInstance*, float, float, 6, 2>;
extern template class RTree<CInstance*, float, float, 6, 2>;
