// Item conservation under random input: seeded bursts of clicks, drags and keys over the open
// windows (the player inventory with the crafting window its tab opens, or the creative window
// beside it), with throws between the bursts. Nothing appears or vanishes but by crafting, which
// turns two wood into one crafting station, by the creative window, which brings a full set
// when it opens and takes what it holds when it closes, and by throwing, which only moves units
// into the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "tests/game/gui_test_support.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

constexpr int32_t kInputFrom = 360;
constexpr int32_t kFrames = 900;
constexpr int32_t kSessions = 6;
constexpr int32_t kBurstActions = 16;
constexpr int32_t kKeyE = 'E';
constexpr int32_t kKeyI = 'I';
constexpr int32_t kKeyQ = 'Q';
constexpr int32_t kBackspace = 8;
constexpr int32_t kWood = 88;
constexpr int32_t kStation = 62;
// Arrows, confirm and attack: the keys that act inside the menu.
constexpr int32_t kMenuKeys[] = {37, 38, 39, 40, 32, 18};

// A point over the player inventory session's windows: a slot or a tab (the inventory alone or
// beside the crafting window), a recipe row or scroll button, or anywhere on the layer.
GuiPoint InventoryPoint(std::mt19937& random) {
    const int32_t kind = int32_t(random() % 10);
    // Mostly the corner of the grid where the stacks start, so that they meet often.
    const bool beside = random() % 2;
    if (kind < 5) return GuiTest_PlayerCell(int32_t(random() % 3), random() % 2 ? 1 : 4, beside);
    if (kind < 6) return GuiTest_PlayerCell(int32_t(random() % 7), int32_t(random() % 5), beside);
    if (kind < 7) return GuiTest_PlayerCell(int32_t(random() % 3), 0, beside);
    if (kind < 8) return GuiTest_RecipeRow(random() % 2 ? 0 : int32_t(random() % 4));
    if (kind < 9) return {640 + 134, 540 - 196 + 100 + 192 * int32_t(random() % 2)};
    return {int32_t(random() % 1920), int32_t(random() % 1080)};
}

// A point over the creative session's windows: a creative slot, an inventory slot beside it,
// or anywhere.
GuiPoint CreativePoint(std::mt19937& random) {
    const int32_t kind = int32_t(random() % 10);
    if (kind < 5) return GuiTest_CreativeCell(int32_t(random() % 7), int32_t(random() % 7));
    if (kind < 9) return GuiTest_PlayerCell(int32_t(random() % 7), 1 + int32_t(random() % 4), true);
    return {int32_t(random() % 1920), int32_t(random() % 1080)};
}

// Each session opens the inventory (perhaps with the crafting window beside it) or the creative
// window, acts on them every three frames and closes them; a throw may follow while the player
// walks free.
CGameRecording RandomSessions(uint32_t seed) {
    std::mt19937 random(seed);
    CGameRecording r(kFrames);
    int32_t f = kInputFrom;
    for (int32_t session = 0; session < kSessions; ++session) {
        const bool creative = random() % 3 == 0;
        GuiTest_Tap(r, f, creative ? kKeyI : kKeyE);
        f += 4;
        if (!creative && random() % 2) {
            const GuiPoint tab = GuiTest_PlayerCell(0, 0);
            GuiTest_Click(r, f, tab.x, tab.y);
            f += 4;
        }
        auto point = [&] { return creative ? CreativePoint(random) : InventoryPoint(random); };
        for (int32_t i = 0; i < kBurstActions; ++i, f += 3) {
            const GuiPoint p = point();
            switch (random() % 6) {
            case 0:
            case 1:
                GuiTest_Click(r, f, p.x, p.y, 1);
                break;
            case 2:
            case 3:
                GuiTest_Click(r, f, p.x, p.y, 2);
                break;
            case 4: {
                // A drag: pressed at one point, moved while held, released at another.
                const GuiPoint to = point();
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

// "kind:units,..." as a map.
std::map<int32_t, int64_t> Units(const std::string& text) {
    std::map<int32_t, int64_t> units;
    std::stringstream in(text);
    for (std::string entry; std::getline(in, entry, ',');) {
        const size_t colon = entry.find(':');
        units[std::stoi(entry.substr(0, colon))] = std::stoll(entry.substr(colon + 1));
    }
    return units;
}

// Crafting keeps wood + 2 stations; every other kind keeps its units.
std::map<int32_t, int64_t> Conserved(std::map<int32_t, int64_t> units) {
    units[kWood] += 2 * units[kStation];
    units.erase(kStation);
    std::erase_if(units, [](const auto& entry) { return entry.second == 0; });
    return units;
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

    enum { kEpoch, kUnits, kThrown };
    const std::vector<GuiSnap> counts = GuiTest_Snaps(facts, "count");
    ASSERT_FALSE(counts.empty());
    const std::map<int32_t, int64_t> start = {{75, 7}, {85, 1}, {88, 11}};
    EXPECT_EQ(Units(counts.front().fields[kUnits]), start);
    int64_t crafted = 0;
    int64_t thrown = 0;
    int32_t epochs = 0;
    bool gained = false;
    for (size_t i = 0; i < counts.size(); ++i) {
        const GuiSnap& count = counts[i];
        SCOPED_TRACE("frame " + std::to_string(count.frame));
        ASSERT_EQ(count.fields.size(), 3u);
        const int32_t epoch = std::stoi(count.fields[kEpoch]);
        const std::map<int32_t, int64_t> units = Units(count.fields[kUnits]);
        if (i > 0 && epoch == std::stoi(counts[i - 1].fields[kEpoch])) {
            std::map<int32_t, int64_t> before = Units(counts[i - 1].fields[kUnits]);
            EXPECT_EQ(Conserved(units), Conserved(before));
            if (units.count(kStation) && units.at(kStation) > before[kStation]) ++crafted;
        }
        if (epoch == 0) {
            EXPECT_EQ(Conserved(units), Conserved(start));
        }
        // After a creative session the player may keep kinds it did not start with.
        for (const auto& entry : units)
            if (epoch % 2 == 0 && epoch > 0 && !start.count(entry.first) && entry.first != kStation)
                gained = true;
        epochs = std::max(epochs, epoch);
        thrown = std::max<int64_t>(thrown, std::stoll(count.fields[kThrown]));
    }
    // The seed's input crafts, throws and takes from the creative window, so every exception
    // was really taken.
    EXPECT_GT(crafted, 0);
    EXPECT_GT(thrown, 0);
    EXPECT_GE(epochs, 2);
    EXPECT_TRUE(gained);
}

} // namespace
