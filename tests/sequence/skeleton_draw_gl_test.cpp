// Skeletal sprites of the data file drawn on real OpenGL and read back: the default pose, the
// pose at a frame, rotation about the origin, the colour tint, and an instance whose draws
// advance its animation and raise its Animation Update and Animation Event; clipping polygons.
#include <algorithm>

#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/sequence/skeleton_instance.h"
#include "runner/sequence/skeleton_sprite.h"
#include "tests/sequence/skeleton_game.h"

namespace {

struct Probe {
    int32_t x, y;
    uint32_t colour;
};

class SkeletonDraw : public SkeletonGameTest {
  protected:
    void ExpectProbes(const std::vector<Probe>& probes, const char* what) {
        for (const Probe& p : probes)
            EXPECT_EQ(At(p.x, p.y), p.colour) << what << " at " << p.x << "," << p.y;
    }
};

TEST_F(SkeletonDraw, TheSpriteLoadsItsSkeletonAndBindsItsPage) {
    LoadGame();
    CSprite* s = Sprite_Get(0);
    ASSERT_TRUE(s && s->skeletonData);
    ASSERT_TRUE(s->skeletonData->IsValid()) << s->skeletonData->error;
    EXPECT_EQ(s->skeletonData->GetAtlasPageCount(), 1);
    // Page numbers out of range give page 0's texture: the sprite's first entry's.
    for (const int32_t n : {0, -5, 1})
        EXPECT_EQ(s->skeletonData->GetAtlasPageTexture(n), s->GetFrameTPE(0)->texture) << n;
    EXPECT_EQ(s->skeletonData->data->animations[1].name, "idle");
}

TEST_F(SkeletonDraw, AnUnreadableSkeletonIsReportedAndDrawsNothing) {
    CaptureConsole capture;
    tagIConsole* saved = RunnerConsole;
    RunnerConsole = &capture;
    LoadGame(std::string(kSkeletonGameJson).replace(0, 1, "["));
    RunnerConsole = saved;
    EXPECT_NE(capture.text.find("Spine Error Detected: spr_skel - Invalid JSON"), std::string::npos)
        << capture.text;
    EXPECT_FALSE(Sprite_Get(0)->skeletonData->IsValid());
    DrawToSurface([&] { Run(nullptr, "draw_sprite", {0.0, 0.0, 32.0, 24.0}); });
    ExpectProbes({{32, 24, kClear}, {32, 12, kClear}}, "nothing");
}

TEST_F(SkeletonDraw, PosesAtTheFrameAboutTheOrigin) {
    LoadGame();
    // The body is 24 x 8 about the origin; the head 8 x 8, 12 above it (y grows downward),
    // moving 30 right over the 30 frames of "nod".
    const struct {
        double frame, angle;
        std::vector<Probe> probes;
    } cases[] = {
        {0,
         0,
         {{32, 24, kRed},
          {43, 27, kRed},
          {32, 12, kGreen},
          {32, 18, kClear},
          {47, 12, kClear},
          {32, 30, kClear},
          {45, 24, kClear}}},
        {15, 0, {{32, 24, kRed}, {47, 12, kGreen}, {32, 12, kClear}}},
        // A quarter turn: what lay 10 right of the origin lies 10 above it; the head moves left.
        {0, 90, {{32, 14, kRed}, {42, 24, kClear}, {20, 24, kGreen}, {32, 10, kClear}}},
    };
    for (const auto& c : cases) {
        DrawToSurface([&] {
            Run(nullptr, "draw_sprite_ext",
                {0.0, c.frame, 32.0, 24.0, 1.0, 1.0, c.angle, double(0xFFFFFF), 1.0});
        });
        ExpectProbes(
            c.probes,
            ("frame " + std::to_string(c.frame) + " angle " + std::to_string(c.angle)).c_str());
    }
}

TEST_F(SkeletonDraw, TheColourTintsEverySlot) {
    LoadGame();
    DrawToSurface([&] {
        Run(nullptr, "draw_sprite_ext", {0.0, 0.0, 32.0, 24.0, 1.0, 1.0, 0.0, 65280.0, 1.0});
    });
    // Red times a green tint is black; green stays green.
    ExpectProbes({{32, 24, kBlack}, {32, 12, kGreen}}, "tinted");
}

TEST_F(SkeletonDraw, AnInstanceAdvancesByItsImageIndexAndRaisesItsEvents) {
    LoadGame();
    CInstance* i = MakeInstance(32, 24);
    CSprite* s = Sprite_Get(0);
    ASSERT_TRUE(i->GetSkeletonAnimation());
    const struct {
        float imageIndex;
        int32_t headX; // where the head's middle is drawn
        std::vector<std::string> log;
    } steps[] = {
        {0, 32, {"update"}},
        {10, 42, {"update"}},
        {20, 52, {"event hit 0 3 1.5 boom", "update"}}, // the key at frame 15 is passed
        {20, 52, {"update"}},                           // nothing moved: no event
        {10, 42, {"update"}},                           // going back passes no key
    };
    for (const auto& step : steps) {
        g_SkeletonGameLog.clear();
        i->image_index = step.imageIndex;
        DrawToSurface([&] { s->DrawInstance(i); });
        EXPECT_EQ(g_SkeletonGameLog, step.log) << step.imageIndex;
        EXPECT_EQ(At(step.headX, 12), kGreen) << step.imageIndex;
        EXPECT_EQ(At(step.headX - 6, 12), kClear) << step.imageIndex;
    }
    EXPECT_EQ(i->skeleton->lastFrame, 10.0f);
    EXPECT_EQ(Skeleton_CurrentInstance, nullptr);
}

// A skeleton whose clipping polygon (on a slot drawn first) clips the slots up to its end slot.
std::string ClippedJson(const std::string& vertices, const std::string& end) {
    return R"({
"skeleton": { "spine": "3.8.99" },
"bones": [ { "name": "root" }, { "name": "neck", "parent": "root", "y": 12 } ],
"slots": [
  { "name": "clip", "bone": "root", "attachment": "mask" },
  { "name": "body", "bone": "root", "attachment": "red" },
  { "name": "head", "bone": "neck", "attachment": "green" }
],
"skins": [ { "name": "default", "attachments": {
  "clip": { "mask": { "type": "clipping", "end": ")" +
           end + R"(", "vertexCount": )" +
           std::to_string(std::count(vertices.begin(), vertices.end(), ',') / 2 + 1) +
           R"(, "vertices": [ )" + vertices + R"( ] } },
  "body": { "red": { "width": 24, "height": 8 } },
  "head": { "green": { "width": 8, "height": 8 } } } } ]
})";
}

TEST_F(SkeletonDraw, AClippingPolygonClipsTheSlotsUpToItsEnd) {
    // The body spans x 20-44, y 20-28 on the screen; the head x 28-36, y 4-12 (the neck 12 up).
    const struct {
        const char* what;
        std::string vertices, end;
        std::vector<Probe> probes;
    } cases[] = {
        {"a square right of the origin",
         "0, -10, 8, -10, 8, 10, 0, 10",
         "body",
         {{34, 24, kRed}, {39, 24, kRed}, {30, 24, kClear}, {41, 24, kClear}, {30, 8, kGreen}}},
        // Clockwise, concave: the left column whole, the right part above the origin only.
        {"an L, clockwise",
         "-12, -10, -12, 10, 12, 10, 12, 0, -4, 0, -4, -10",
         "body",
         {{22, 26, kRed}, {36, 22, kRed}, {36, 26, kClear}, {30, 26, kClear}, {34, 8, kGreen}}},
        // Without an end slot the polygon clips every slot after it.
        {"no end",
         "0, -10, 8, -10, 8, 10, 0, 10",
         "none",
         {{34, 24, kRed}, {30, 24, kClear}, {34, 15, kGreen}, {30, 15, kClear}, {34, 10, kClear}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadGame(ClippedJson(c.vertices, c.end));
        ASSERT_TRUE(Sprite_Get(0)->skeletonData->IsValid()) << Sprite_Get(0)->skeletonData->error;
        DrawToSurface([&] { Run(nullptr, "draw_sprite", {0.0, 0.0, 32.0, 24.0}); });
        ExpectProbes(c.probes, c.what);
        EXPECT_FALSE(Sprite_Get(0)->skeletonData->clipper->IsClipping());
        surface.reset();
        Sprite_FreeAll();
    }
}

} // namespace
