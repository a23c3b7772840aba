// Item conservation under random input: seeded bursts of clicks, drags and keys over the open
// player inventory (and the crafting window its tab opens), with throws between the bursts.
// Nothing appears or vanishes but by crafting, which turns two wood into one crafting station,
// and by throwing, which only moves units into the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/game/gui_test_support.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

constexpr int32_t kInputFrom = 360;
constexpr int32_t kFrames = 900;
constexpr int32_t kSessions = 6;
constexpr int32_t kBurstActions = 16;
constexpr int32_t kKeyE = 'E';
constexpr int32_t kKeyQ = 'Q';
constexpr int32_t kBackspace = 8;
constexpr int32_t kAlt = 18;
constexpr int32_t kSpace = 32;
// Arrows, confirm and attack: the keys that act inside the menu.
constexpr int32_t kMenuKeys[] = {37, 38, 39, 40, kSpace, kAlt};

// A point over the windows: a slot or tab of the inventory (alone or beside the crafting
// window), a recipe row or scroll button, or anywhere on the layer.
GuiPoint RandomPoint(std::mt19937& random) {
    const int32_t kind = int32_t(random() % 10);
    if (kind < 4)
        return GuiTest_PlayerCell(int32_t(random() % 7), int32_t(random() % 5), random() % 2);
    if (kind < 6) return GuiTest_PlayerCell(int32_t(random() % 3), 0, random() % 2);
    if (kind < 7) return GuiTest_RecipeRow(0);
    if (kind < 8) return GuiTest_RecipeRow(int32_t(random() % 4));
    if (kind < 9) return {640 + 134, 540 - 196 + 100 + 192 * int32_t(random() % 2)};
    return {int32_t(random() % 1920), int32_t(random() % 1080)};
}

// Each session opens the inventory, may open the crafting window beside it, acts on them every
// three frames and closes them; a throw may follow while the player walks free.
CGameRecording RandomSessions(uint32_t seed) {
    std::mt19937 random(seed);
    CGameRecording r(kFrames);
    int32_t f = kInputFrom;
    for (int32_t session = 0; session < kSessions; ++session) {
        GuiTest_Tap(r, f, kKeyE);
        f += 4;
        if (random() % 2) {
            const GuiPoint tab = GuiTest_PlayerCell(0, 0);
            GuiTest_Click(r, f, tab.x, tab.y);
            f += 4;
        }
        for (int32_t i = 0; i < kBurstActions; ++i, f += 3) {
            const GuiPoint p = RandomPoint(random);
            switch (random() % 5) {
            case 0:
            case 1:
                GuiTest_Click(r, f, p.x, p.y, 1);
                break;
            case 2:
                GuiTest_Click(r, f, p.x, p.y, 2);
                break;
            case 3: {
                // A drag: pressed at one point, moved while held, released at another.
                const GuiPoint to = RandomPoint(random);
                GuiTest_Click(r, f, p.x, p.y, 1);
                r.MouseAt(f + 2, to.x, to.y);
                break;
            }
            default:
                r.Hold(kMenuKeys[random() % 6], f, 1);
            }
        }
        GuiTest_Tap(r, f, random() % 2 ? kKeyE : kBackspace);
        f += 14;
        if (random() % 2) GuiTest_Tap(r, f, kKeyQ);
        f += 14;
    }
    return r;
}

TEST(GuiRandomTest, RandomClicksDragsAndKeysNeitherMakeNorLoseItems) {
    E2EFolder folder;
    const std::string path = folder.Path() + "/random.rec";
    ASSERT_TRUE(RandomSessions(20261214).Write(path));
    const E2ERun run = Probe_RunRecorded("gui_random", folder.Path(), path);
    Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    ASSERT_FALSE(facts["ready_frame"].empty()) << "the world never loaded";
    ASSERT_LT(std::stoi(facts["ready_frame"][0]), kInputFrom) << "the world loaded late";
    ASSERT_FALSE(facts["grid_changes"].empty()) << "the game ended early";
    EXPECT_GT(std::stoi(facts["grid_changes"][0]), 20) << "the input hardly moved anything";

    enum { kWood, kStation, kRock, kSword, kThrown };
    const std::vector<GuiSnap> counts = GuiTest_Snaps(facts, "count");
    int32_t crafted = 0;
    int32_t thrown = 0;
    ASSERT_FALSE(counts.empty());
    for (const GuiSnap& count : counts) {
        SCOPED_TRACE("frame " + std::to_string(count.frame));
        ASSERT_EQ(count.fields.size(), 5u);
        const int32_t wood = std::stoi(count.fields[kWood]);
        const int32_t stations = std::stoi(count.fields[kStation]);
        EXPECT_EQ(wood + 2 * stations, 10);
        EXPECT_EQ(std::stoi(count.fields[kRock]), 5);
        EXPECT_EQ(std::stoi(count.fields[kSword]), 1);
        crafted = std::max(crafted, stations);
        thrown = std::max(thrown, std::stoi(count.fields[kThrown]));
    }
    // The seed's input crafts and throws, so both exceptions were really taken.
    EXPECT_GT(crafted, 0);
    EXPECT_GT(thrown, 0);
}

} // namespace
