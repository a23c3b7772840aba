// The ACRV chunk through the writer and the loader: curves in their list positions with every
// field, empty slots, names found as assets, a new game starting without the last one's curves,
// and records that run past the chunk or the file.
#include "runner/lib/assets/asset_names.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "tests/sequence/curve_game.h"

#include <cstring>

namespace {

// Adds nothing to CurveGameTest but a suite name; loading and clean-up come from the base.
class AnimCurveLoadTest : public CurveGameTest {};

// Copied out because a file offset need not be aligned. The word is read in the host's byte order,
// and the caller keeps at + 4 within the file.
uint32_t U32At(const std::vector<uint8_t>& file, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, &file[at], 4);
    return v;
}

void PutU32(std::vector<uint8_t>& file, uint32_t at, uint32_t v) {
    std::memcpy(&file[at], &v, 4);
}

// The file offset of the chunk's data, 0 when the file has no such chunk.
uint32_t ChunkData(const std::vector<uint8_t>& file, const char* tag) {
    // A chunk is a four-byte tag, a four-byte size and its data, so a chunk at 8 with size 12 has
    // its data at 16 and the next header at 28. The walk starts at 8, past the file's outer
    // header.
    for (uint32_t at = 8; at + 8 <= file.size(); at += 8 + U32At(file, at + 4))
        if (std::memcmp(&file[at], tag, 4) == 0) return at + 8;
    // Real data starts at 16 or later, so 0 is free to mean absent.
    return 0;
}

// Type 7, -3 iterations and an empty point list are values the load must keep, not correct. The
// damage test relies on the first channel following the curve's header.
datafile::AnimCurveRecord MixedCurve() {
    datafile::AnimCurveRecord curve;
    curve.name = "ac_mixed";
    curve.channels.push_back(CurveGame_Channel(0, 16, {{0, 1}, {1, 2}}));
    curve.channels.push_back(CurveGame_Channel(1, 8, {{0, -1}, {0.5f, 3}, {1, 0}}, "wave"));
    datafile::CurveChannelRecord arc = CurveGame_Channel(2, 4, {{0, 0}, {1, 1}}, "arc");
    arc.points[0].outHandleX = 0.25f;
    arc.points[0].outHandleY = 0.5f;
    arc.points[1].inHandleX = -0.125f;
    arc.points[1].inHandleY = 0.75f;
    curve.channels.push_back(arc);
    curve.channels.push_back(CurveGame_Channel(7, -3, {}, "odd"));
    return curve;
}

TEST_F(AnimCurveLoadTest, CurvesTakeTheirListPositionsWithEveryField) {
    datafile::DataFileWriter writer;
    datafile::AnimCurveRecord first;
    first.name = "ac_first";
    first.channels.push_back(CurveGame_Channel(0, 16, {{0, 0.3f}, {0.35f, 0.4f}, {1, 0.3f}}));
    writer.AddAnimCurve(first);
    // The empty entry still takes position 1, so the mixed curve lands at 2 and the bare one at 3.
    writer.AddEmptyAnimCurve();
    writer.AddAnimCurve(MixedCurve());
    datafile::AnimCurveRecord bare;
    bare.name = "ac_bare";
    writer.AddAnimCurve(bare);
    Load(writer);

    EXPECT_EQ(AnimCurveManager_Capacity(), 4);
    EXPECT_EQ(AnimCurveManager_Get(1), nullptr);
    EXPECT_FALSE(AnimCurve_Exists(1));
    std::vector<int32_t> ids;
    AnimCurve_GetAllIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3}));

    const CAnimCurve* mixed = AnimCurveManager_Get(2);
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->index, 2);
    EXPECT_TRUE(mixed->fromDataFile);
    EXPECT_EQ(mixed->name, "ac_mixed");
    ASSERT_EQ(mixed->channels.size(), 4u);
    struct Want {
        std::optional<std::string> name;
        int32_t type, iterations;
        size_t points;
    };
    // An empty name in the record must load as no name at all, not as an empty string, hence
    // nullopt for the first channel.
    const Want wants[] = {
        {std::nullopt, 0, 16, 2}, {"wave", 1, 8, 3}, {"arc", 2, 4, 2}, {"odd", 7, -3, 0}};
    for (size_t c = 0; c < 4; ++c) {
        const CAnimCurveChannel* channel = mixed->channels[c];
        EXPECT_EQ(channel->kind, OBJECT_KIND_ANIMCURVE_CHANNEL);
        EXPECT_EQ(channel->name, wants[c].name) << c;
        EXPECT_EQ(channel->type, wants[c].type) << c;
        EXPECT_EQ(channel->iterations, wants[c].iterations) << c;
        EXPECT_EQ(channel->points.size(), wants[c].points) << c;
    }
    const CCurvePoint* p = mixed->channels[1]->points[1];
    EXPECT_EQ(p->kind, OBJECT_KIND_CURVE_POINT);
    EXPECT_EQ(p->posx, 0.5f);
    EXPECT_EQ(p->value, 3.0f);
    const CCurvePoint* a = mixed->channels[2]->points[0];
    const CCurvePoint* b = mixed->channels[2]->points[1];
    // Each vector holds in x, in y, out x, out y. Handles the record left unset come back as 0;
    // the others are exact binary fractions, so plain equality is enough.
    EXPECT_EQ(std::vector<float>({a->inHandleX, a->inHandleY, a->outHandleX, a->outHandleY}),
              std::vector<float>({0, 0, 0.25f, 0.5f}));
    EXPECT_EQ(std::vector<float>({b->inHandleX, b->inHandleY, b->outHandleX, b->outHandleY}),
              std::vector<float>({-0.125f, 0.75f, 0, 0}));
    EXPECT_TRUE(AnimCurveManager_Get(3)->channels.empty());

    // Names are asset names: exact, first slot first.
    EXPECT_EQ(AnimCurve_Find("ac_bare"), 3);
    EXPECT_EQ(AnimCurve_Find("ac_Bare"), -1);
    EXPECT_EQ(AnimCurve_Find("nothing"), -1);
    EXPECT_STREQ(AnimCurve_GetName(0), "ac_first");
    EXPECT_EQ(AnimCurve_GetName(1), nullptr);
    EXPECT_EQ(AnimCurve_GetName(9), nullptr);
    EXPECT_EQ(AnimCurveManager_Get(-1), nullptr);
    int32_t type = -1;
    EXPECT_EQ(Asset_FindByName("ac_mixed", &type), 2);
    EXPECT_EQ(type, ASSET_ANIMCURVE);
    EXPECT_EQ(Asset_GetIds(ASSET_ANIMCURVE), (std::vector<int32_t>{0, 2, 3}));
}

TEST_F(AnimCurveLoadTest, TheNextGameStartsWithoutTheLastGamesCurves) {
    datafile::DataFileWriter withCurves;
    CurveGame_AddGameCurves(withCurves);
    Load(withCurves);
    ASSERT_EQ(AnimCurveManager_Capacity(), 8);
    EXPECT_EQ(AnimCurve_Find("ac_item_bob"), 7);

    datafile::DataFileWriter without;
    // The fixture's Unload does not call AnimCurveManager_Clear, TearDown does, so the empty table
    // must come from the unload or load of the game itself.
    Load(without);
    EXPECT_EQ(AnimCurveManager_Capacity(), 0);
    EXPECT_EQ(AnimCurve_Find("ac_item_bob"), -1);
}

TEST_F(AnimCurveLoadTest, CountsAndOffsetsOutsideTheChunkEndTheLoad) {
    datafile::DataFileWriter writer;
    writer.AddAnimCurve(MixedCurve());
    const std::vector<uint8_t> good = writer.Build();
    const uint32_t data = ChunkData(good, "ACRV");
    ASSERT_NE(data, 0u);
    const uint32_t size = U32At(good, data - 4);
    // The word at data + 4 is the curve count, and data + 8 starts the list of record offsets,
    // counted from the start of the file. One curve makes a list of one entry, so its record must
    // follow at data + 12.
    const uint32_t curve = U32At(good, data + 8);
    ASSERT_EQ(curve, data + 12);
    const uint32_t channel = curve + 12; // its first channel: two points
    struct Damage {
        uint32_t at;
        uint32_t value;
        const char* message;
    };
    // Each row spoils one word. The large counts also overflow a 32-bit byte size: 0x40000000
    // entries of 4 bytes wrap to 0, which a 32-bit bounds check would let through, and 0x10000000
    // entries of 24 bytes wrap to 2147483648. A record at data + size - 4 starts inside the chunk
    // but has 4 bytes left, and 5 channels is one more than the curve has.
    const Damage damages[] = {
        {data + 4, 0x40000000, "the curve list of 1073741824 entries of 4 bytes at 8"},
        {data + 8, data + size - 4, "the record of curve 0 (at"},
        {data + 8, 4, "the record of curve 0 (at 4) lies outside the chunk"},
        {curve + 8, 1000, "a curve's channel list of 1000 entries"},
        {curve + 8, 0xFFFFFFFF, "a curve's channel list has a negative count (-1)"},
        {curve + 8, 5, "passes the end of its"},
        {channel + 12, 0x10000000, "a channel's point list of 268435456 entries of 24 bytes"},
        {channel + 12, 0x80000000, "a channel's point list has a negative count (-2147483648)"},
        {curve, uint32_t(good.size() + 16), "lies outside the file"},
        {channel, uint32_t(good.size()), "lies outside the file"},
    };
    for (const Damage& d : damages) {
        // A fresh copy for each row keeps one damage from hiding another.
        std::vector<uint8_t> file = good;
        PutU32(file, d.at, d.value);
        const std::string error = LoadError(file);
        EXPECT_NE(error.find("Chunk ACRV: "), std::string::npos) << error;
        EXPECT_NE(error.find(d.message), std::string::npos) << error;
    }
}

} // namespace
