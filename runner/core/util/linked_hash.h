// CLinkedHash: integer keys over a power-of-two array of buckets, each a doubly linked list.
#pragma once

#include "runner/core/memory/memory_manager.h"

#include <cstdint>

// With OwnsValues the table deletes a value when its node is deleted or cleared.
template <class T, bool OwnsValues = false> struct CLinkedHash {
    struct Node {
        Node* prev;
        Node* next;
        int32_t key;
        T* value;
    };
    struct Bucket {
        Node* first;
        Node* last;
    };

    Bucket* buckets;
    int32_t mask;
    int32_t count;

    // The bucket count is a power of two.
    explicit CLinkedHash(int32_t bucketCount)
        : buckets(static_cast<Bucket*>(MM_ALLOC(sizeof(Bucket) * bucketCount, true))),
          mask(bucketCount - 1), count(0) {}
    ~CLinkedHash() {
        Clear();
        MM_FREE(buckets);
    }
    CLinkedHash(const CLinkedHash&) = delete;
    CLinkedHash& operator=(const CLinkedHash&) = delete;

    // Appends a node at the tail of the key's bucket; an existing node of the key stays first.
    void Insert(int32_t key, T* value) {
        auto* node = static_cast<Node*>(MM_ALLOC(sizeof(Node), false));
        Bucket& b = buckets[key & mask];
        *node = Node{b.last, nullptr, key, value};
        if (b.last)
            b.last->next = node;
        else
            b.first = node;
        b.last = node;
        count += 1;
    }

    // The value of the first node with the key, or null.
    T* Find(int32_t key) const {
        for (Node* n = buckets[key & mask].first; n; n = n->next) {
            if (n->key == key) return n->value;
        }
        return nullptr;
    }

    // Unlinks and frees the first node with the key.
    void Delete(int32_t key) {
        Bucket& b = buckets[key & mask];
        Node* n = b.first;
        while (n && n->key != key)
            n = n->next;
        if (!n) return;
        if (n->prev)
            n->prev->next = n->next;
        else
            b.first = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            b.last = n->prev;
        ReleaseValue(n->value);
        MM_FREE(n);
        count -= 1;
    }

    // Empties every bucket, last bucket first; each list is detached before its nodes go.
    void Clear() {
        for (int32_t i = mask; i >= 0; --i) {
            Node* n = buckets[i].first;
            buckets[i] = Bucket{nullptr, nullptr};
            while (n) {
                Node* next = n->next;
                ReleaseValue(n->value);
                MM_FREE(n);
                count -= 1;
                n = next;
            }
        }
    }

    // Nodes by bucket, each bucket from head to tail.
    class Iterator {
      public:
        Iterator(const CLinkedHash* table, int32_t bucket) : m_table(table), m_bucket(bucket) {
            NextBucket();
        }
        Node& operator*() const { return *m_node; }
        Node* operator->() const { return m_node; }
        Iterator& operator++() {
            m_node = m_node->next;
            if (!m_node) {
                ++m_bucket;
                NextBucket();
            }
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

      private:
        void NextBucket() {
            for (; m_bucket <= m_table->mask; ++m_bucket) {
                m_node = m_table->buckets[m_bucket].first;
                if (m_node) return;
            }
            m_node = nullptr;
        }
        const CLinkedHash* m_table;
        int32_t m_bucket;
        Node* m_node = nullptr;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, mask + 1); }

  private:
    static void ReleaseValue([[maybe_unused]] T* value) {
        if constexpr (OwnsValues) delete value;
    }
};
