// Objects read from writer-built object chunks: flags and physics by bytecode version, parents,
// flattened event maps, collision expansion over descendants, lookups, and broken chunks refused.
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace datafile;

namespace {

// Builds small game data images in memory, loads their object chunk and checks the object table
// that results. Build returns an image with the place and size of its OBJT payload, Load hands
// these to Object_Load, and the tests query the outcome by object index, which follows the order
// of the AddObject and AddEmptyObject calls. Table and collision pairs are global, so a loaded
// table is freed before the next test or loop round loads its own.
struct ObjtFile {
    std::vector<uint8_t> image;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Walks the chunks from byte 8, past the image's own header. Each has a 4-byte tag, a 4-byte
// payload size and the payload, so a chunk of size 20 at byte 8 puts the next at 8 + 8 + 20 = 36.
// Without an OBJT chunk the test is marked failed and offset and size stay 0.
ObjtFile Build(DataFileWriter& writer) {
    ObjtFile file;
    file.image = writer.Build();
    for (size_t at = 8; at + 8 <= file.image.size();) {
        uint32_t size;
        std::memcpy(&size, file.image.data() + at + 4, 4);
        if (std::memcmp(file.image.data() + at, "OBJT", 4) == 0) {
            file.offset = static_cast<uint32_t>(at + 8);
            file.size = size;
            return file;
        }
        at += 8 + size;
    }
    ADD_FAILURE() << "no OBJT chunk";
    return file;
}

// The whole image goes along with the chunk, since offsets stored in the chunk count from the
// start of the image.
bool Load(const ObjtFile& f, int32_t version = 17) {
    return Object_Load(f.image.data() + f.offset, f.size, f.image.data(),
                       static_cast<uint32_t>(f.image.size()), version);
}

ObjectRecord Obj(const char* name, int32_t parent, std::vector<ObjectEvent> events) {
    ObjectRecord o;
    o.name = name;
    o.parent = parent;
    o.events = std::move(events);
    return o;
}

class ObjectLoadTest : public ::testing::Test {
  protected:
    void TearDown() override {
        ObjectLists_Free();
        Object_Free();
    }
};

TEST_F(ObjectLoadTest, InheritedEventsKeepTheirOwnerAndOverridesWin) {
    DataFileWriter w;
    // An event starts with its type and subtype: {0, 0} is Create, {3, 0} Step and {2, 0} Alarm 0.
    w.AddObject(Obj("base", -1, {{0, 0, -1}, {3, 0, -1}, {2, 0, -1}}));
    w.AddObject(Obj("child", 0, {{3, 0, -1}}));
    w.AddObject(Obj("grand", 1, {}));
    w.AddEmptyObject();
    w.AddObject(Obj("orphan", 100000, {}));
    w.AddObject(Obj("Base", -5, {}));
    ASSERT_TRUE(Load(Build(w)));

    CObject* base = Object_Get(0);
    CObject* child = Object_Get(1);
    CObject* grand = Object_Get(2);
    ASSERT_TRUE(base && child && grand);
    EXPECT_EQ(child->parent, base);
    EXPECT_EQ(grand->parent, child);
    EXPECT_EQ(Object_Get(4)->parent, nullptr);
    EXPECT_EQ(Object_Get(5)->parent, nullptr);

    // Inherited events are shared: both objects yield the same CEvent, whose owner stays the
    // object that defined it.
    EXPECT_EQ(child->FindEvent(EVENT_CREATE, 0), base->FindEvent(EVENT_CREATE, 0));
    EXPECT_EQ(child->FindEvent(EVENT_CREATE, 0)->owner, 0);
    EXPECT_EQ(child->FindEvent(EVENT_STEP, 0)->owner, 1);
    EXPECT_EQ(grand->FindEvent(EVENT_STEP, 0)->owner, 1);
    EXPECT_EQ(grand->FindEvent(EVENT_ALARM, 0)->owner, 0);
    EXPECT_FALSE(grand->HasEvent(EVENT_ALARM, 1));
    EXPECT_FALSE(Object_Get(4)->HasEvent(EVENT_CREATE, 0));

    EXPECT_TRUE(Object_IsDescendantOf(2, 0));
    EXPECT_TRUE(Object_IsDescendantOf(2, 1));
    EXPECT_FALSE(Object_IsDescendantOf(2, 2));
    EXPECT_FALSE(Object_IsDescendantOf(0, 1));

    // Gap, internal object, names and ids.
    EXPECT_FALSE(Object_Exists(3));
    EXPECT_STREQ(Object_GetName(3), "<undefined>");
    // The file fills slots 0 to 5, the empty slot 3 included, so the internal object takes 6 and
    // the object number becomes 7.
    EXPECT_EQ(g_InternalObjectIndex, 6);
    EXPECT_EQ(g_ObjectNumber, 7);
    EXPECT_TRUE(Object_Exists(6));
    EXPECT_STREQ(Object_GetName(6), "__VVInternalObject__6");
    EXPECT_EQ(Object_Find("base"), 0);
    EXPECT_EQ(Object_Find("Base"), 5);
    EXPECT_EQ(Object_Find("BASE"), -1);
    EXPECT_EQ(Object_GetAllIds(), (std::vector<int32_t>{0, 1, 2, 4, 5}));
}

TEST_F(ObjectLoadTest, CollisionEventsCoverThePartnersDescendants) {
    DataFileWriter w;
    w.AddObject(Obj("P", -1, {}));                       // 0
    w.AddObject(Obj("C", 0, {}));                        // 1
    w.AddObject(Obj("G", 1, {}));                        // 2
    w.AddObject(Obj("D", 0, {}));                        // 3
    w.AddObject(Obj("X", -1, {{4, 0, -1}, {4, 1, -1}})); // 4: with P, and its own with C
    w.AddObject(Obj("Y", 4, {}));                        // 5: inherits X's
    ASSERT_TRUE(Load(Build(w)));

    CObject* x = Object_Get(4);
    CEvent* withP = x->FindEvent(EVENT_COLLISION, 0);
    CEvent* withC = x->FindEvent(EVENT_COLLISION, 1);
    ASSERT_TRUE(withP && withC);
    EXPECT_NE(withP, withC);
    // The nearest partner up the parent chain decides: D (3) has only P above it and gets the
    // event with P, while G (2) reaches C before P and gets the one with C.
    EXPECT_EQ(x->FindEvent(EVENT_COLLISION, 3), withP);
    EXPECT_EQ(x->FindEvent(EVENT_COLLISION, 2), withC);
    CObject* y = Object_Get(5);
    for (int32_t partner : {0, 1, 2, 3})
        EXPECT_EQ(y->FindEvent(EVENT_COLLISION, partner), x->FindEvent(EVENT_COLLISION, partner))
            << partner;
    EXPECT_TRUE(x->HasFlag(OBJECT_COLLISION_LISTS_BUILT));
}

TEST_F(ObjectLoadTest, CollisionPairsAreBuiltOnlyWhenSomethingNeedsThem) {
    struct Case {
        bool managed;
        bool physics;
        uint64_t usage;
        int32_t pairs;
    };
    const Case cases[] = {
        {false, false, 0, 0},
        {true, false, 0, 2},
        {false, true, 0, 2},
        {false, false, 1ull << 57, 2},
    };
    for (const Case& c : cases) {
        DataFileWriter w;
        // a names b and c, b names a. The events between a and b make one pair, a with c the
        // second, hence 2.
        w.AddObject(Obj("a", -1, {{4, 1, -1}, {4, 2, -1}}));
        w.AddObject(Obj("b", -1, {{4, 0, -1}}));
        ObjectRecord other = Obj("c", -1, {});
        other.managed = c.managed;
        other.usesPhysics = c.physics;
        w.AddObject(other);
        w.AddObject(Obj("d", -1, {}));
        ASSERT_TRUE(Load(Build(w)));
        ObjectLists_Build(c.usage);
        EXPECT_EQ(ObjectLists_PairCount(), c.pairs);
        EXPECT_EQ(ObjectLists_HasPair(1, 0), c.pairs > 0);
        EXPECT_EQ(ObjectLists_HasPair(0, 2), c.pairs > 0);
        // The flag marks both sides of a collision event, with or without pairs: c has no events
        // but is a's partner, while d takes part in no collision.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(Object_Get(i)->HasFlag(OBJECT_COLLISIONS)) << i;
        EXPECT_FALSE(Object_Get(3)->HasFlag(OBJECT_COLLISIONS));
        ObjectLists_Free();
        Object_Free();
    }
}

TEST_F(ObjectLoadTest, FlagsSpriteAndPhysicsFollowTheBytecodeVersion) {
    // The versions sit around two limits: 5 lies below 6, where physics data begins, 8 yields
    // vertices but default friction, kinematic and awake values, and from 9 on the record's own
    // values count.
    for (int32_t version : {5, 8, 9, 17}) {
        SCOPED_TRACE(version);
        DataFileWriter w;
        w.Header().bytecodeVersion = static_cast<uint8_t>(version);
        ObjectRecord o = Obj("thing", -1, {{3, 2, -1}, {3, 2, -1}, {0, 0, -1}});
        o.sprite = static_cast<int32_t>(0x80000007u);
        o.visible = false;
        o.solid = true;
        o.persistent = true;
        o.managed = true;
        o.depth = -30;
        o.mask = 4;
        o.usesPhysics = true;
        o.friction = 0.75f;
        o.kinematic = true;
        o.awake = false;
        o.vertices = {{1, 2}, {3, 4}, {5, 6}};
        w.AddObject(o);
        ASSERT_TRUE(Load(Build(w), version));
        CObject* t = Object_Get(0);
        EXPECT_EQ(t->spriteIndex, 7);
        // Compared as a whole, so an unexpected bit fails too. The lists count as built even
        // though the object has no collision event.
        EXPECT_EQ(t->flags, OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_MANAGED |
                                OBJECT_MAY_ENTER_TREE | OBJECT_COLLISION_LISTS_BUILT);
        EXPECT_TRUE(g_SomeObjectManaged);
        EXPECT_EQ(t->depth, -30);
        EXPECT_EQ(t->maskIndex, 4);
        EXPECT_TRUE(t->HasEvent(EVENT_STEP, STEP_END));
        EXPECT_TRUE(t->HasEvent(EVENT_CREATE, 0));
        EXPECT_EQ(t->usesPhysics, version >= 6);
        EXPECT_EQ(t->physicsVertexCount, version >= 6 ? 3 : 0);
        if (version >= 6) {
            EXPECT_EQ(t->physicsVertices[2].y, 6.0f);
        }
        if (version >= 9) {
            EXPECT_EQ(t->physicsFriction, 0.75f);
            EXPECT_TRUE(t->physicsKinematic);
            EXPECT_FALSE(t->physicsAwake);
        } else if (version >= 6) {
            EXPECT_EQ(t->physicsFriction, 0.2f);
            EXPECT_FALSE(t->physicsKinematic);
            EXPECT_TRUE(t->physicsAwake);
        }
        Object_Free();
    }
}

TEST_F(ObjectLoadTest, SpriteKeepsBit31WhenHigherBitsAreSet) {
    DataFileWriter w;
    ObjectRecord o = Obj("s", -1, {});
    // All 32 bits are set. Clearing bit 31, as happens for 0x80000007, would turn this into
    // 0x7FFFFFFF.
    o.sprite = -1;
    w.AddObject(o);
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_EQ(Object_Get(0)->spriteIndex, -1);
}

TEST_F(ObjectLoadTest, BrokenChunksAreRefused) {
    DataFileWriter w;
    ObjectRecord o = Obj("thing", -1, {{0, 0, -1}});
    o.vertices = {{1, 2}};
    w.AddObject(o);
    const ObjtFile good = Build(w);
    const uint32_t image = static_cast<uint32_t>(good.image.size());
    uint32_t entry;
    std::memcpy(&entry, good.image.data() + good.offset + 4, 4);
    uint32_t lists = entry + 84 + 8; // past the fields and one vertex
    uint32_t firstList;
    // The word at lists is the number of type lists, followed by their 4-byte offsets from the
    // image start. The first offset is read here, and the list it leads to opens with its event
    // count.
    std::memcpy(&firstList, good.image.data() + lists + 4, 4);

    struct Case {
        const char* what;
        uint32_t at; // file offset of the word to replace; 0 to shrink the chunk instead
        uint32_t value;
    };
    // Sums in 32 bits can wrap on these values: 0x40000000 list offsets of 4 bytes come to 2^32,
    // which is 0, and 0xFFFFFFFE + 4 is 2. A bounds check done that way would let them pass.
    const Case cases[] = {
        {"count beyond the chunk", good.offset, 1000},
        {"entry beyond the image", good.offset + 4, image - 8},
        {"name outside the image", entry, image + 10},
        {"negative vertex count", entry + 68, 0xFFFFFFFFu},
        {"vertex count beyond the image", entry + 68, 0x10000000u},
        {"type list count beyond the image", lists, 0x40000000u},
        {"event count beyond the image", firstList, 0x3FFFFFFFu},
        {"event list offset huge", lists + 4, 0xFFFFFFFEu},
        {"chunk too short", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per round keeps it to one broken value at a time. In the last row a size of
        // 2 cannot even hold the 4-byte object count.
        ObjtFile bad = good;
        if (c.at == 0)
            bad.size = c.value;
        else
            std::memcpy(bad.image.data() + c.at, &c.value, 4);
        EXPECT_FALSE(Load(bad));
        EXPECT_FALSE(Object_Exists(0));
        EXPECT_EQ(g_InternalObjectIndex, -1);
    }
    // The unpatched image still loads after nine refusals, so these came from the changed values
    // and block no later load.
    EXPECT_TRUE(Load(good));
}

TEST_F(ObjectLoadTest, AParentLoopIsCutSoWalksEnd) {
    DataFileWriter w;
    // a and b name each other as parent. The link from b, which would close the loop, is dropped:
    // a inherits b's Step, while b does not get a's Create.
    w.AddObject(Obj("a", 1, {{0, 0, -1}}));
    w.AddObject(Obj("b", 0, {{3, 0, -1}}));
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_EQ(Object_Get(0)->parent, Object_Get(1));
    EXPECT_EQ(Object_Get(1)->parent, nullptr);
    EXPECT_TRUE(Object_Get(0)->HasEvent(EVENT_STEP, 0));
    EXPECT_FALSE(Object_Get(1)->HasEvent(EVENT_CREATE, 0));
}

} // namespace
