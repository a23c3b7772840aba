// Reading atlas and skeleton texts: pages and regions in both atlas layouts, the skeleton's
// parts in order, and the reasons given for texts that cannot be read.
#include <gtest/gtest.h>

#include "skeleton_fixture.h"

// Checks the atlas and skeleton readers against short texts whose results can be worked out by
// hand. Good input comes from the shared fixture or a literal in the newer atlas layout, and the
// checks include links between parts, such as a region's page or a bone's parent. Bad input is the
// good JSON cut or altered in one place, or JSON of the wrong shape; it must leave no skeleton
// data and give the expected reason.
TEST(SkeletonAtlas, ReadsPagesAndRegionsInBothLayouts) {
    // The older layout opens with a blank line and gives xy, size, orig and offset; the newer
    // one gives bounds and offsets, and a page may be premultiplied.
    const std::string newer = "a.png\nsize: 100, 50\npma: true\nleft\nbounds: 10, 20, 30, 40\n"
                              "offsets: 1, 2, 32, 44\nrotate: 90\n\nb.png\nsize: 8,8\none\n"
                              "bounds: 0, 0, 8, 8\n";
    std::vector<std::string> created;
    int disposed = 0;
    // The hooks write to locals declared outside the inner block, so these still exist when the
    // atlas is destroyed at its end.
    CSkelAtlasHooks hooks;
    hooks.createPage = [&](CSkelAtlasPage&, const std::string& path) { created.push_back(path); };
    hooks.disposePage = [&](CSkelAtlasPage&) { ++disposed; };
    {
        std::string error;
        auto atlas = SkelAtlas_Read(newer.data(), newer.size(), "dir/", hooks, &error);
        ASSERT_TRUE(atlas) << error;
        ASSERT_EQ(atlas->pages.size(), 2u);
        EXPECT_TRUE(atlas->pages[0]->premultiplied);
        EXPECT_EQ(atlas->pages[1]->width, 8);
        const CSkelAtlasRegion* left = atlas->FindRegion("left");
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->rotated);
        // The offsets 1, 2, 32, 44 give the offset first and the original size after it.
        EXPECT_EQ(left->originalWidth, 32);
        EXPECT_FLOAT_EQ(left->offsetY, 2.0f);
        // Turned on the page, the region spans its height across and its width down.
        EXPECT_FLOAT_EQ(left->u, 0.1f);
        // On the 100 by 50 page, u2 is (10 + 40) / 100 and v2 is (20 + 30) / 50.
        EXPECT_FLOAT_EQ(left->u2, 0.5f);
        EXPECT_FLOAT_EQ(left->v2, 1.0f);
        EXPECT_EQ(atlas->FindRegion("one")->page, atlas->pages[1].get());
        EXPECT_EQ(created, (std::vector<std::string>{"dir/a.png", "dir/b.png"}));
    }
    // The atlas went out of scope with the block, and the hook ran once for each of its two pages.
    EXPECT_EQ(disposed, 2);

    CSkelFixture f;
    ASSERT_TRUE(f.atlas) << f.error;
    const CSkelAtlasRegion* head = f.atlas->FindRegion("head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->width, 16);
    EXPECT_FLOAT_EQ(head->u, 0.5f);
    // (32 + 16) / 64; v2 is 16 / 32.
    EXPECT_FLOAT_EQ(head->u2, 0.75f);
    EXPECT_FLOAT_EQ(head->v2, 0.5f);
    EXPECT_FALSE(f.atlas->FindRegion("tail"));
}

TEST(SkeletonJson, ReadsTheSkeletonInOrder) {
    CSkelFixture f;
    ASSERT_TRUE(f.data) << f.error;
    const CSkelData& d = *f.data;
    ASSERT_EQ(d.bones.size(), 3u);
    EXPECT_EQ(d.bones[2].parent, 1);
    EXPECT_FLOAT_EQ(d.bones[1].length, 20.0f);
    EXPECT_FLOAT_EQ(d.bones[2].scaleX, 2.0f);
    ASSERT_EQ(d.slots.size(), 4u);
    EXPECT_EQ(d.slots[1].blendMode, SKEL_BLEND_ADDITIVE);
    // The slot's colour is ff8040ff, whose second byte, 0x80, is 128.
    EXPECT_NEAR(d.slots[1].colour.g, 128 / 255.0, 1e-6);
    ASSERT_EQ(d.skins.size(), 2u);
    EXPECT_EQ(d.defaultSkin, d.skins[0].get());
    EXPECT_EQ(d.skins[1]->Find(1, "head")->path, "body");
    const CSkelAttachment* cape = d.defaultSkin->Find(3, "cape");
    ASSERT_TRUE(cape);
    EXPECT_EQ(cape->kind, SKEL_ATTACHMENT_MESH);
    EXPECT_EQ(cape->vertexCount, 3);
    // Each vertex gives its bone count and then its bone indices: 1, 0 for the root, 1, 1 for the
    // arm, and 2, 0, 1 for both. Positions and weights are not in this list.
    EXPECT_EQ(cape->bones, (std::vector<int32_t>{1, 0, 1, 1, 2, 0, 1}));
    // The mesh's own uvs, 0 to 1, are mapped into the head region, which spans u 0.5 to 0.75 and v
    // 0 to 0.5.
    EXPECT_EQ(cape->uvs, (std::vector<float>{0.5f, 0.0f, 0.75f, 0.0f, 0.5f, 0.5f}));
    EXPECT_EQ(d.defaultSkin->Find(2, "hitbox")->kind, SKEL_ATTACHMENT_BOUNDING_BOX);
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[0].stringValue, "thud");
    ASSERT_EQ(d.animations.size(), 2u);
    EXPECT_EQ(d.animations[0].name, "wave");
    EXPECT_FLOAT_EQ(d.animations[0].duration, 1.0f);
    // The duration comes from the latest key: walk's translate and colour keys end at 2.
    EXPECT_FLOAT_EQ(d.animations[1].duration, 2.0f);
}

TEST(SkeletonJson, NamesWhatItCannotRead) {
    const std::string good = kSkelJsonText;
    // Changes the first match only. The piece must occur in the text, since std::string::replace
    // throws when given npos as its position.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // The altered cape cases break one rule each: triangle index 3 with only three vertices, a
    // bone entry lacking its weight, and bone 7 among three bones.
    const struct {
        std::string json;
        const char* reason;
    } cases[] = {
        {good.substr(0, good.size() / 2), "Invalid JSON"},
        {"[1, 2]", "Invalid JSON"},
        {replaced("\"parent\": \"arm\"", "\"parent\": \"leg\""), "Parent bone not found: leg"},
        {replaced("\"bone\": \"root\", \"attachment\": \"body\"", "\"bone\": \"tail\""),
         "Slot bone not found: tail"},
        {replaced("\"path\": \"body\"", "\"path\": \"tail\""), "Region not found in atlas: tail"},
        {replaced("\"triangles\": [ 0, 1, 2 ]", "\"triangles\": [ 0, 1, 3 ]"),
         "Triangle index out of range"},
        {replaced("1, 10, 0, 0.5 ]", "1, 10, 0 ]"), "cut short"},
        {replaced("1, 10, 0, 0.5 ]", "7, 10, 0, 0.5 ]"), "Vertex bone out of range"},
        {replaced("\"name\": \"beep\", \"string\"", "\"name\": \"boop\", \"string\""),
         "Event not found: boop"},
    };
    for (const auto& c : cases) {
        CSkelFixture f(c.json);
        EXPECT_FALSE(f.data) << c.reason;
        // The reason need only appear somewhere in the error, so the reader may put other words
        // around it.
        EXPECT_NE(f.error.find(c.reason), std::string::npos) << f.error;
    }
}
