// CLinkedHash: duplicate keys, unlinking at every position, bucket-order iteration, and the
// owning table's value release.
#include "runner/core/util/linked_hash.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <vector>

namespace {

// Each destructor run adds to the shared counter, including those of copies a growing vector
// discards, so a test that reads it sets it to zero first.
struct Item {
    static int destroyed;
    int id;
    explicit Item(int i) : id(i) {}
    ~Item() { ++destroyed; }
};
int Item::destroyed = 0;

// Every bucket's links agree forwards and backwards, and the nodes add up to the count.
template <class Table> void ExpectLinksConsistent(const Table& t) {
    int32_t nodes = 0;
    // The mask is also the last bucket's index, hence <=. A failed ASSERT here leaves only this
    // helper; the calling test carries on.
    for (int32_t b = 0; b <= t.mask; ++b) {
        std::vector<const typename Table::Node*> forward;
        const typename Table::Node* prev = nullptr;
        for (auto* n = t.buckets[b].first; n; n = n->next) {
            ASSERT_EQ(n->prev, prev);
            ASSERT_EQ(n->key & t.mask, b);
            forward.push_back(n);
            prev = n;
        }
        // For an empty bucket prev is still null, so last must be null too.
        ASSERT_EQ(t.buckets[b].last, prev);
        nodes += static_cast<int32_t>(forward.size());
    }
    ASSERT_EQ(nodes, t.count);
}

TEST(LinkedHash, SameKeyTwiceKeepsBothAndFindsTheFirst) {
    Item a(1), b(2);
    CLinkedHash<Item> table(16);
    table.Insert(5, &a);
    table.Insert(5, &b);
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.Find(5), &a);
    table.Delete(5);
    EXPECT_EQ(table.Find(5), &b);
    table.Delete(5);
    EXPECT_EQ(table.Find(5), nullptr);
    // Deleting a key that is already gone must leave the count at 0, not push it below.
    table.Delete(5);
    EXPECT_EQ(table.count, 0);
}

TEST(LinkedHash, RandomOperationsAgainstPerKeyQueues) {
    std::mt19937 rng(99);
    std::vector<Item> items;
    // The vector is filled before any address is taken, as growth would move the items and leave
    // the table's pointers dangling.
    for (int i = 0; i < 4000; ++i)
        items.emplace_back(i);
    CLinkedHash<Item> table(64);
    // The front of each queue is the oldest surviving insert for that key, the one Find must
    // return and Delete must remove.
    std::map<int32_t, std::deque<Item*>> oracle;
    int32_t count = 0;
    for (int step = 0; step < 20000; ++step) {
        // Keys collide in buckets (mask 63) and repeat; negative keys use the low bits too.
        int32_t key = static_cast<int32_t>(rng() % 300) - 100;
        // About two steps in three insert, so chains keep growing while deletes still unlink at
        // varied positions.
        if (rng() % 3 != 0) {
            Item* v = &items[rng() % items.size()];
            table.Insert(key, v);
            oracle[key].push_back(v);
            ++count;
        } else {
            table.Delete(key);
            auto it = oracle.find(key);
            // An emptied queue stays in the map, so a missing key shows up either as no entry or
            // as an empty one.
            if (it != oracle.end() && !it->second.empty()) {
                it->second.pop_front();
                --count;
            }
        }
        auto it = oracle.find(key);
        Item* expected = (it == oracle.end() || it->second.empty()) ? nullptr : it->second.front();
        ASSERT_EQ(table.Find(key), expected);
        ASSERT_EQ(table.count, count);
        if (step % 1000 == 0) ExpectLinksConsistent(table);
    }
    ExpectLinksConsistent(table);
}

TEST(LinkedHash, IteratesBucketsInOrderEachFromHeadToTail) {
    Item items[5] = {Item(0), Item(1), Item(2), Item(3), Item(4)};
    CLinkedHash<Item> table(4);
    table.Insert(6, &items[0]);  // bucket 2
    table.Insert(1, &items[1]);  // bucket 1
    table.Insert(2, &items[2]);  // bucket 2, after 6
    table.Insert(-3, &items[3]); // bucket 1 (-3 & 3), after 1
    table.Insert(8, &items[4]);  // bucket 0
    std::vector<int> order;
    for (auto& node : table)
        order.push_back(node.value->id);
    // Bucket 0 gives id 4 (key 8), bucket 1 ids 1 and 3 (keys 1, -3), bucket 2 ids 0 and 2 (keys
    // 6, 2); bucket 3 is empty.
    EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 0, 2}));
}

TEST(LinkedHash, OwningTableDestroysValuesOnDeleteClearAndDestruction) {
    Item::destroyed = 0;
    {
        CLinkedHash<Item, true> table(8);
        for (int i = 0; i < 10; ++i)
            table.Insert(i, new Item(i));
        table.Delete(3);
        EXPECT_EQ(Item::destroyed, 1);
        table.Clear();
        // One from Delete plus the nine that Clear releases.
        EXPECT_EQ(Item::destroyed, 10);
        EXPECT_EQ(table.count, 0);
        EXPECT_EQ(table.Find(4), nullptr);
        table.Insert(1, new Item(1));
        table.Insert(2, new Item(2));
    }
    // The two items inserted after Clear go with the table: 10 + 2.
    EXPECT_EQ(Item::destroyed, 12);
}

TEST(LinkedHash, PlainTableLeavesValuesAlone) {
    Item::destroyed = 0;
    Item a(1);
    {
        CLinkedHash<Item> table(8);
        table.Insert(1, &a);
        table.Clear();
        // Refilled after Clear so that the table's destructor also meets a live value.
        table.Insert(1, &a);
    }
    // Read while a is still in scope, before its own destructor would count.
    EXPECT_EQ(Item::destroyed, 0);
}

} // namespace
