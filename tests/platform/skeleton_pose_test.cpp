// Posed skeletons: bone world transforms (y up and y down) against values worked out by hand,
// region corners and mesh vertices in world space, skins, and the bounding polygons' tests.
#include <gtest/gtest.h>

#include "platform/skeleton/skeleton_attachment.h"
#include "platform/skeleton/skeleton_bounds.h"
#include "platform/skeleton/skeleton_pose.h"
#include "skeleton_fixture.h"

namespace {

struct YDown {
    explicit YDown(bool on) { Skel_SetYDown(on); }
    ~YDown() { Skel_SetYDown(false); }
};

void ExpectNear(const float* got, const std::vector<float>& want, const char* what) {
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-3) << what << " [" << i << "]";
}

} // namespace

TEST(SkeletonPose, BoneWorldTransforms) {
    CSkelFixture f;
    ASSERT_TRUE(f.data) << f.error;
    // arm turned to 135 degrees; cos 135 = -0.70711, sin 135 = 0.70711.
    const float h = 0.70711f;
    const struct {
        bool yDown;
        int bone;
        std::vector<float> abcdxy;
    } cases[] = {
        {false, 0, {1, 0, 0, 1, 100, 50}},
        {false, 1, {-h, -h, h, -h, 110, 54}},
        // The hand sits 20 along the arm and doubles its x axis.
        {false, 2, {-2 * h, -h, 2 * h, -h, 110 - 20 * h, 54 + 20 * h}},
        {true, 0, {1, 0, 0, -1, 100, 50}},
        {true, 1, {-h, -h, -h, h, 110, 46}},
        {true, 2, {-2 * h, -h, -2 * h, h, 110 - 20 * h, 46 - 20 * h}},
    };
    for (const auto& c : cases) {
        YDown flag(c.yDown);
        CSkelSkeleton s(f.data.get());
        s.x = 100;
        s.y = 50;
        s.bones[1].rotation = 135;
        s.UpdateWorldTransform();
        const CSkelBone& b = s.bones[size_t(c.bone)];
        const float got[6] = {b.a, b.b, b.c, b.d, b.worldX, b.worldY};
        ExpectNear(got, c.abcdxy, b.data->name.c_str());
    }
}

TEST(SkeletonPose, BoneWorldQueriesAndConversions) {
    CSkelFixture f;
    CSkelSkeleton s(f.data.get());
    s.scaleX = 3;
    s.UpdateWorldTransform();
    const CSkelBone& hand = s.bones[2];
    EXPECT_NEAR(hand.WorldRotationX(), 90, 1e-3);
    EXPECT_NEAR(hand.WorldScaleX(), 2, 1e-4); // the skeleton's x scale lies across the hand
    EXPECT_NEAR(hand.WorldScaleY(), 3, 1e-4);
    float wx, wy, lx, ly;
    hand.LocalToWorld(4, -2, &wx, &wy);
    hand.WorldToLocal(wx, wy, &lx, &ly);
    EXPECT_NEAR(lx, 4, 1e-4);
    EXPECT_NEAR(ly, -2, 1e-4);
}

TEST(SkeletonPose, AttachmentGeometryInWorldSpace) {
    CSkelFixture f;
    CSkelSkeleton s(f.data.get());
    s.x = 100;
    s.y = 50;
    s.UpdateWorldTransform();
    const CSkelSlot& body = s.slots[0];
    ASSERT_TRUE(body.attachment);
    float corners[8];
    SkelRegion_WorldVertices(*body.attachment, s.bones[0], corners);
    ExpectNear(corners, {84, 42, 84, 58, 116, 58, 116, 42}, "body corners");
    ExpectNear(body.attachment->regionUVs, {0, 0.5f, 0, 0, 0.5f, 0, 0.5f, 0.5f}, "body uvs");
    // The head is 5 along the hand, whose x axis points up at double length: its 16-wide
    // square spans 2 × (5 ± 8) upward and 8 either side.
    SkelRegion_WorldVertices(*s.slots[1].attachment, s.bones[2], corners);
    ExpectNear(corners, {118, 68, 102, 68, 102, 100, 118, 100}, "head corners");
    // Mesh vertices weighted between root (100, 50) and arm (110, 54), the arm pointing up.
    const CSkelSlot& cape = s.slots[3];
    float mesh[6];
    SkelVertices_World(*cape.attachment, s, cape, mesh);
    ExpectNear(mesh, {100, 50, 110, 54, 110, 57}, "cape");
    EXPECT_TRUE(Skel_PointInMesh(mesh, *cape.attachment, 108, 54));
    EXPECT_FALSE(Skel_PointInMesh(mesh, *cape.attachment, 100, 56));
}

TEST(SkeletonPose, SkinsFillSlots) {
    CSkelFixture f;
    CSkelSkeleton s(f.data.get());
    CSkelSkin* alt = f.data->FindSkin("alt");
    // Without a skin the default skin fills the slots.
    EXPECT_EQ(s.slots[1].attachment, f.data->defaultSkin->Find(1, "head"));
    // Going from no skin, slots take the new skin's setup attachments.
    s.SetSkin(alt);
    EXPECT_EQ(s.slots[1].attachment, alt->Find(1, "head"));
    EXPECT_EQ(s.slots[0].attachment, f.data->defaultSkin->Find(0, "body"));
    EXPECT_EQ(s.GetAttachment(1, "head"), alt->Find(1, "head"));
    EXPECT_EQ(s.GetAttachment(0, "head"), nullptr);
    EXPECT_FALSE(s.SetSkinByName("missing"));
    CSkelSkin merged;
    merged.AddSkin(*alt);
    merged.AddSkin(*f.data->defaultSkin);
    EXPECT_EQ(merged.attachments.size(), 4u);
    EXPECT_EQ(merged.Find(1, "head"), alt->Find(1, "head"));
}

TEST(SkeletonBounds, PolygonsBoxAndTests) {
    CSkelFixture f;
    CSkelSkeleton s(f.data.get());
    s.x = 100;
    s.y = 50;
    s.UpdateWorldTransform();
    CSkelBounds bounds;
    bounds.Update(s, true);
    ASSERT_EQ(bounds.polygons.size(), 1u);
    EXPECT_EQ(bounds.boxes[0]->name, "hitbox");
    // The arm at (110, 54) points up: the square of half-size 5 turns a quarter.
    ExpectNear(bounds.polygons[0].data(), {115, 49, 115, 59, 105, 59, 105, 49}, "hitbox");
    EXPECT_FLOAT_EQ(bounds.minX, 105);
    EXPECT_FLOAT_EQ(bounds.maxY, 59);
    const struct {
        float x1, y1, x2, y2;
        bool point, segment;
    } cases[] = {
        {110, 54, 120, 54, true, true},   // from inside to outside
        {100, 54, 120, 54, false, true},  // across
        {100, 40, 120, 40, false, false}, // below
        {106, 50, 114, 58, true, false},  // wholly inside: no edge crossed
        {115.5f, 50, 130, 50, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bounds.ContainsPoint(c.x1, c.y1), c.point) << c.x1 << "," << c.y1;
        EXPECT_EQ(bounds.IntersectsSegment(c.x1, c.y1, c.x2, c.y2), c.segment)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    s.slots[2].attachment = nullptr;
    bounds.Update(s, true);
    EXPECT_TRUE(bounds.polygons.empty());
    EXPECT_FALSE(bounds.ContainsPoint(110, 54));
}
