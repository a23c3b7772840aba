// The collector against a model of the object graph: random graphs of structs, arrays,
// methods, weak references and containers are changed through the barrier helpers while
// incremental, young and full collections run, with freeing on the thread and on the main
// thread. After every step nothing reachable may be gone or changed; after a full collection
// nothing unreachable may be left; weak references must never point at a freed object.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gc_test_world.h"
#include "manual_clock.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_verify.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"

namespace {

using namespace gc_test;

// A plain model and the real collector are driven in step. Each Node stands for one collected
// object and is named by its index, and every change is made to the real object and recorded as an
// edge in the model. Run draws changes and collections from a seeded generator, and each
// collection ends in Check. Check works out reachability from the model alone, then looks up
// object addresses in the object table before it reads through them. The fixture at the end runs
// all this once for each way of freeing.
enum class Kind { Struct, Array, Method, Weak, Container };
constexpr int kFields = 4;
constexpr int kRoots = 6;

// Edges are indexes into m_nodes, with -1 for none. A freed node keeps its place so that the
// indexes stay valid, but its object pointer must no longer be followed.
struct Node {
    Kind kind;
    VVObjectBase* object; // the holder for an array
    // Entries a kind does not use stay at -1, so Reachable can walk all four for every node
    // without asking its kind.
    int fields[kFields] = {-1, -1, -1, -1};
    std::unordered_set<int> members; // containers
    // This edge does not keep the target alive. It works the other way round: a reachable target
    // keeps the weak reference reachable.
    int target = -1;                 // weak references
    bool freed = false;
};

class Oracle {
  public:
    explicit Oracle(uint32_t seed) : m_random(seed), m_seed(seed) {
        for (int i = 0; i < kRoots; ++i)
            m_roots[i] = -1;
        for (int i = 0; i < kFields; ++i)
            m_fieldSlots[i] = Slot("f" + std::to_string(i));
        for (int i = 0; i < kRoots; ++i)
            m_rootSlots[i] = Slot("r" + std::to_string(i));
    }

    // Clearing the roots turns this graph into garbage and leaves the world's root members empty,
    // which is what the next Oracle's model assumes at its start.
    ~Oracle() {
        for (int i = 0; i < kRoots; ++i)
            StoreRoot(i, -1);
    }

    void Run(int operations) {
        // The loop stops at the first failure, since a model that no longer matches the heap would
        // only produce follow-up errors.
        for (m_step = 0; m_step < operations && !::testing::Test::HasFailure(); ++m_step) {
            // Out of 100 draws, 30 create, 30 link, 7 unlink, 6 retarget and 5 resurrect. Another
            // 18 collect without naming a generation, and 4 name one from 0 to 4, so one in five
            // of those is full.
            int what = Pick(100);
            if (what < 30)
                Create();
            else if (what < 60)
                Link();
            else if (what < 67)
                Unlink();
            else if (what < 73)
                Retarget();
            else if (what < 78)
                Resurrect();
            else if (what < 96)
                Collect(-1);
            else
                Collect(Pick(5));
        }
        // A closing full collection checks the garbage left by the last steps too.
        Collect(4);
    }

  private:
    // The result lies in 0 to n - 1. n must be positive because it is a divisor, so callers rule
    // out empty lists and containers first.
    int Pick(int n) { return static_cast<int>(m_random() % static_cast<uint32_t>(n)); }

    std::string Where() const {
        return "seed " + std::to_string(m_seed) + " step " + std::to_string(m_step);
    }

    // The value a field holds to refer to the node.
    void ValueOf(RValue* v, int id) {
        if (id < 0) {
            ObjectValue(v, nullptr);
            return;
        }
        Node& n = m_nodes[static_cast<size_t>(id)];
        // Values refer to the array inside the holder, while the node records the holder, which is
        // the object that has a table slot.
        if (n.kind == Kind::Array) {
            v->pRefArray = static_cast<GCArrayThing*>(n.object)->array;
            v->flags = 0;
            v->kind = VALUE_ARRAY;
        } else {
            ObjectValue(v, n.object);
        }
    }

    // This must agree with FieldCell: it bounds the index passed there. Containers return 0, so
    // callers have to handle them before picking a field.
    int FieldCount(const Node& n) const {
        switch (n.kind) {
        case Kind::Method:
            return 2;
        case Kind::Container:
            return 0;
        default:
            return kFields;
        }
    }

    RValue* FieldCell(Node& n, int field) {
        switch (n.kind) {
        case Kind::Array:
            return static_cast<GCArrayThing*>(n.object)->array->Item(field);
        case Kind::Method: {
            auto* method = static_cast<CScriptRef*>(n.object);
            return field == 0 ? &method->boundSelf : &method->staticScope;
        }
        default:
            // Weak references come here as well. They have four ordinary fields like a struct,
            // which do keep what they refer to alive, besides their target.
            return n.object->GetSlot(m_fieldSlots[field]);
        }
    }

    void StoreField(int holder, int field, int id) {
        Node& n = m_nodes[static_cast<size_t>(holder)];
        RValue v{};
        ValueOf(&v, id);
        // Methods hold objects only.
        if (n.kind == Kind::Method && id >= 0 &&
            m_nodes[static_cast<size_t>(id)].kind == Kind::Array)
            return;
        // The refused case has returned before this point, so either both the cell and the model
        // change or neither does.
        GC_StoreValue(n.object, FieldCell(n, field), &v);
        n.fields[field] = id;
    }

    void StoreRoot(int root, int id) {
        RValue v{};
        ValueOf(&v, id);
        GC_StoreMember(World(), m_rootSlots[root], &v);
        m_roots[root] = id;
    }

    void SetTarget(int weak, int id) {
        Node& w = m_nodes[static_cast<size_t>(weak)];
        auto* ref = static_cast<CWeakRef*>(w.object);
        VVObjectBase* target = id >= 0 ? m_nodes[static_cast<size_t>(id)].object : nullptr;
        // An unchanged target is skipped, so that AddChild is not called again for a pair already
        // joined.
        if (ref->target != target) {
            ref->SetTarget(target);
            if (target) target->AddChild(ref);
        }
        w.target = id;
    }

    int New(Kind kind) {
        Node n{kind, nullptr, {-1, -1, -1, -1}, {}, -1, false};
        switch (kind) {
        case Kind::Struct:
            n.object = NewStruct();
            break;
        case Kind::Array: {
            RValueArray* array = Array_Create();
            // The length is set at once so that all four items exist before FieldCell asks for
            // them.
            Array_SetLength(array, kFields);
            n.object = array->owner;
            break;
        }
        case Kind::Method:
            n.object = new CScriptRef(0, VALUE_UNSET);
            break;
        case Kind::Weak:
            n.object = new CWeakRef();
            break;
        case Kind::Container:
            n.object = new GCObjectContainer();
            break;
        }
        // Growing the vector can move the nodes, so a Node reference taken before a call to New
        // must not be used after it.
        m_nodes.push_back(n);
        int id = static_cast<int>(m_nodes.size()) - 1;
        // An address can be used again once its object is freed. Check erases the entry of a freed
        // node, so a lookup finds the node now living there.
        m_byObject[n.object] = id;
        return id;
    }

    // Reachable nodes: from the roots through fields, members and each target's weak list.
    std::vector<bool> Reachable() const {
        std::vector<bool> seen(m_nodes.size(), false);
        std::vector<int> work;
        auto visit = [&](int id) {
            if (id >= 0 && !seen[static_cast<size_t>(id)]) {
                // A node is flagged before it is queued, so cycles end and no node is queued
                // twice.
                seen[static_cast<size_t>(id)] = true;
                work.push_back(id);
            }
        };
        for (int r : m_roots)
            visit(r);
        // This map turns the target edges round. If a root holds A and weak reference W targets A,
        // W is reachable even though nothing stores it. If a root holds only W, A is not.
        std::unordered_map<int, std::vector<int>> weakOf;
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (!m_nodes[i].freed && m_nodes[i].kind == Kind::Weak && m_nodes[i].target >= 0)
                weakOf[m_nodes[i].target].push_back(static_cast<int>(i));
        while (!work.empty()) {
            int id = work.back();
            work.pop_back();
            const Node& n = m_nodes[static_cast<size_t>(id)];
            for (int f : n.fields)
                visit(f);
            for (int m : n.members)
                visit(m);
            auto w = weakOf.find(id);
            if (w != weakOf.end())
                for (int x : w->second)
                    visit(x);
        }
        return seen;
    }

    int RandomReachable(const std::vector<bool>& reachable) {
        std::vector<int> ids;
        for (size_t i = 0; i < reachable.size(); ++i)
            if (reachable[i]) ids.push_back(static_cast<int>(i));
        // Nothing is reachable while all roots are empty, as at the first step, and -1 then tells
        // the caller to use a root or do nothing.
        return ids.empty() ? -1 : ids[static_cast<size_t>(Pick(static_cast<int>(ids.size())))];
    }

    // Stores id into a random place of a reachable node or a root.
    void StoreSomewhere(int id, const std::vector<bool>& reachable) {
        int holder = RandomReachable(reachable);
        // One store in four goes to a root even when a holder exists, and all do when there is
        // none, so the graph can start growing again after it has lost its roots.
        if (holder < 0 || Pick(4) == 0) {
            StoreRoot(Pick(kRoots), id);
            return;
        }
        Node& h = m_nodes[static_cast<size_t>(holder)];
        if (h.kind == Kind::Container) {
            if (id < 0) return;
            static_cast<GCObjectContainer*>(h.object)->Add(m_nodes[static_cast<size_t>(id)].object);
            // Members form a set, so adding the same node twice counts once. CheckContents
            // compares counts and so expects the same of the real container.
            h.members.insert(id);
            return;
        }
        // The field may already hold something. Overwriting it drops that edge, so linking
        // produces garbage as well.
        StoreField(holder, Pick(FieldCount(h)), id);
    }

    void Create() {
        static const Kind kinds[] = {Kind::Struct, Kind::Struct, Kind::Struct, Kind::Array,
                                     Kind::Array,  Kind::Method, Kind::Weak,   Kind::Container};
        // Reachability is taken before the node is made, so the new node can be neither its own
        // holder nor its own target.
        std::vector<bool> reachable = Reachable();
        int id = New(kinds[Pick(8)]);
        if (m_nodes[static_cast<size_t>(id)].kind == Kind::Weak) {
            int target = RandomReachable(reachable);
            if (target >= 0) SetTarget(id, target);
        }
        // One node in five is not stored. A weak reference given a target above is still reachable
        // then, through the target's list.
        if (Pick(5) != 0) StoreSomewhere(id, reachable); // else garbage from the start
    }

    void Link() {
        std::vector<bool> reachable = Reachable();
        int id = RandomReachable(reachable);
        // The holder is drawn independently of id and may be the same node, so self-references and
        // longer cycles arise here.
        if (id >= 0) StoreSomewhere(id, reachable);
    }

    void Unlink() {
        std::vector<bool> reachable = Reachable();
        int holder = RandomReachable(reachable);
        if (holder < 0 || Pick(5) == 0) {
            StoreRoot(Pick(kRoots), -1);
            return;
        }
        Node& h = m_nodes[static_cast<size_t>(holder)];
        if (h.kind == Kind::Container) {
            // An empty container would ask for Pick(0), which divides by zero.
            if (h.members.empty()) return;
            auto it = h.members.begin();
            std::advance(it, Pick(static_cast<int>(h.members.size())));
            static_cast<GCObjectContainer*>(h.object)->Remove(
                m_nodes[static_cast<size_t>(*it)].object);
            // The iterator is erased last because the removal above still reads the member's index
            // through it.
            h.members.erase(it);
            return;
        }
        StoreField(holder, Pick(FieldCount(h)), -1);
    }

    void Retarget() {
        std::vector<bool> reachable = Reachable();
        std::vector<int> weaks;
        for (size_t i = 0; i < reachable.size(); ++i)
            if (reachable[i] && m_nodes[i].kind == Kind::Weak) weaks.push_back(static_cast<int>(i));
        if (weaks.empty()) return;
        int weak = weaks[static_cast<size_t>(Pick(static_cast<int>(weaks.size())))];
        // One time in four the target is cleared. Otherwise any reachable node can be chosen,
        // including the weak reference itself.
        SetTarget(weak, Pick(4) == 0 ? -1 : RandomReachable(reachable));
    }

    // Reads a weak reference's target as a script does, which may be unreachable but not yet
    // freed, and stores it.
    void Resurrect() {
        std::vector<bool> reachable = Reachable();
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            if (!reachable[i] || m_nodes[i].kind != Kind::Weak) continue;
            VVObjectBase* target = static_cast<CWeakRef*>(m_nodes[i].object)->Live();
            if (!target) continue;
            // The target is looked up by address alone, without reading the object, so a freed one
            // is reported rather than touched.
            auto found = m_byObject.find(target);
            ASSERT_NE(found, m_byObject.end())
                << Where() << ": a weak reference points at a freed object";
            // The target may be unreachable in the model. Storing it makes it reachable again,
            // possibly in the middle of a marking run, and the collector must then keep it. One
            // such store is enough for a step.
            StoreSomewhere(found->second, reachable);
            return;
        }
    }

    void Collect(int generation) {
        GC_Update(generation);
        bool full = generation == 4;
        // Freeing can lag behind marking, so the pending work is finished before Check demands
        // that no unreachable node is left in the table.
        if (full) GC_ProcessDecrementList();
        Check(full);
    }

    void Check(bool full) {
        // The snapshot allows every node to be tested by address, without reading memory that may
        // already be released.
        std::unordered_set<const void*> table;
        for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
            if (g_GCObjectTable.slots[i]) table.insert(g_GCObjectTable.slots[i]);
        std::vector<bool> reachable = Reachable();
        // Freed objects leave the model before anything new can take their addresses.
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            Node& n = m_nodes[i];
            if (n.freed || reachable[i]) continue;
            if (!table.count(n.object)) {
                n.freed = true;
                m_byObject.erase(n.object);
            } else {
                // A partial or unfinished collection may leave garbage behind; only a full one may
                // not.
                EXPECT_FALSE(full)
                    << Where() << ": unreachable node " << i << " survived a full collection";
            }
        }
        // This needs a second pass because CheckWeak reads the freed flag of the target. Weak node
        // 2 may target node 7, whose flag is set later in the first pass.
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            Node& n = m_nodes[i];
            if (n.freed) continue;
            if (reachable[i]) {
                ASSERT_TRUE(table.count(n.object))
                    << Where() << ": reachable node " << i << " was freed";
                // The object is read only now, after the table has shown that it still exists.
                ASSERT_EQ(g_GCObjectTable.slots[n.object->gcSlot], n.object) << Where();
                CheckContents(n);
            }
            // Weak references are checked even when they are unreachable themselves, as long as
            // they have not been freed.
            if (n.kind == Kind::Weak) CheckWeak(n);
        }
        // The set holds distinct pointers, so an object listed in two slots would show up here as
        // a mismatch.
        EXPECT_EQ(static_cast<int32_t>(table.size()), g_GCObjectTable.liveCount) << Where();
    }

    void CheckContents(Node& n) {
        if (n.kind == Kind::Container) {
            auto* c = static_cast<GCObjectContainer*>(n.object);
            // Equal counts, together with every modelled member being found, mean that the two
            // sets are the same.
            EXPECT_EQ(c->members->count, static_cast<int32_t>(n.members.size())) << Where();
            for (int m : n.members)
                EXPECT_NE(c->members->FindPtr(m_nodes[static_cast<size_t>(m)].object), nullptr)
                    << Where();
            return;
        }
        for (int f = 0; f < FieldCount(n); ++f) {
            const RValue* cell = FieldCell(n, f);
            int id = n.fields[f];
            if (id < 0) {
                // An empty field may hold any kind that refers to nothing, since a cell never
                // written need not match one that was cleared.
                EXPECT_TRUE(cell->Kind() != VALUE_OBJECT && cell->Kind() != VALUE_ARRAY) << Where();
                continue;
            }
            const Node& target = m_nodes[static_cast<size_t>(id)];
            if (target.kind == Kind::Array) {
                ASSERT_EQ(cell->Kind(), static_cast<uint32_t>(VALUE_ARRAY)) << Where();
                EXPECT_EQ(cell->pRefArray->owner, target.object) << Where();
            } else {
                ASSERT_EQ(cell->Kind(), static_cast<uint32_t>(VALUE_OBJECT)) << Where();
                EXPECT_EQ(cell->pObj, target.object) << Where();
            }
        }
    }

    void CheckWeak(Node& n) {
        VVObjectBase* target = static_cast<CWeakRef*>(n.object)->target;
        if (n.target >= 0 && m_nodes[static_cast<size_t>(n.target)].freed) {
            EXPECT_EQ(target, nullptr) << Where() << ": a weak reference kept a freed target";
            // The dead index is dropped so that later checks expect null instead of the address of
            // a freed object.
            n.target = -1;
            return;
        }
        // A target that is unreachable but not yet freed must still be in place, so the comparison
        // does not ask about reachability.
        VVObjectBase* expected =
            n.target >= 0 ? m_nodes[static_cast<size_t>(n.target)].object : nullptr;
        EXPECT_EQ(target, expected) << Where();
    }

    std::mt19937 m_random;
    uint32_t m_seed;
    int m_step = 0;
    std::vector<Node> m_nodes;
    std::unordered_map<const void*, int> m_byObject;
    int m_roots[kRoots];
    int32_t m_fieldSlots[kFields];
    int32_t m_rootSlots[kRoots];
};

struct GCOracleTest : ::testing::TestWithParam<bool> {
    // Every clock reading passes the marking budget, so collections run in slices between
    // the changes. The clock outlives the thread, which TearDown stops.
    ManualClock clock{0, 400};
    // Declared after the clock, so it is destroyed first and does not outlive the object it points
    // to.
    ScopedClock scoped{&clock};

    // The failure count carries on from earlier tests, so TearDown compares with this starting
    // value.
    void SetUp() override { failures = StartCollector(GetParam()); }
    void TearDown() override {
        // Everything is collected while the chosen way of freeing is still active. The thread is
        // stopped next, and multithreading is switched on again for later tests.
        CollectEverything();
        GC_StopThread();
        GC_SetMultithreaded(true);
        EXPECT_EQ(GC_VerifyFailures(), failures) << "a store skipped the write barrier";
    }
    int32_t failures = 0;
};

TEST_P(GCOracleTest, RandomGraphsKeepExactlyWhatIsReachable) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Each seed gets a fresh model but shares the world, so later seeds also run among the
        // garbage of earlier ones.
        Oracle oracle(seed);
        oracle.Run(3000);
        if (HasFailure()) break;
    }
}

// The parameter goes to StartCollector, where false selects freeing on the main thread and true
// starts the collector thread.
INSTANTIATE_TEST_SUITE_P(Freeing, GCOracleTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "OnTheThread" : "OnTheMainThread";
                         });

} // namespace
