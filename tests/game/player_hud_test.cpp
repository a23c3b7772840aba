// The player's tile selection and action label as tables of chosen tiles, items and aims, and
// facts of what its Draw and Draw GUI put on a surface: the hotbar slots, the frame on the
// selected one, the key hints, the held item with its amount, the fishing bar, the fade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

// The pixels a probe saved: rows top first, four bytes a pixel, alpha last.
class CImage {
  public:
    CImage(const std::string& path, int32_t width) : m_width(width) {
        std::ifstream in(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool Loaded(int32_t height) const { return m_bytes.size() == size_t(m_width) * height * 4; }
    uint8_t At(int32_t x, int32_t y, int32_t channel) const {
        return uint8_t(m_bytes[(size_t(y) * m_width + x) * 4 + channel]);
    }
    bool Drawn(int32_t x, int32_t y) const { return At(x, y, 3) != 0; }
    bool White(int32_t x, int32_t y) const {
        return At(x, y, 0) > 240 && At(x, y, 1) > 240 && At(x, y, 2) > 240 && At(x, y, 3) > 240;
    }
    // Pixels drawn in the box [x0, x1] x [y0, y1].
    int32_t Count(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                n += Drawn(x, y);
        return n;
    }
    // Pixels of the box that differ from the other image.
    int32_t Differences(const CImage& other, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                for (int32_t c = 0; c < 4; ++c)
                    if (At(x, y, c) != other.At(x, y, c)) {
                        ++n;
                        break;
                    }
        return n;
    }

  private:
    int32_t m_width;
    std::vector<char> m_bytes;
};

constexpr int32_t kGuiWidth = 1920;
constexpr int32_t kGuiHeight = 1080;
constexpr int32_t kWorldSide = 400;

class PlayerHudTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = new E2EFolder();
        // Checked by the first test: a failure here would only skip the tests.
        s_run = new E2ERun(Probe_Run("player_hud", s_folder->Path(), ProbePicture::Full));
        s_facts = new ProbeFacts(Probe_ReadFacts(E2E_GameLines(s_run->output)));
    }
    static void TearDownTestSuite() {
        delete s_facts;
        delete s_run;
        delete s_folder;
    }

    void SetUp() override {
        ASSERT_TRUE((*s_facts)["no_world"].empty()) << "the world never loaded";
    }

    static std::string Text(const std::string& name) {
        const std::vector<std::string>& values = (*s_facts)[name];
        return values.empty() ? "(none)" : values[0];
    }

    static CImage Image(const std::string& name, int32_t width) {
        return CImage(s_folder->Path() + "/xdg/" GAME_NAME "/" + name + ".bin", width);
    }

    static E2EFolder* s_folder;
    static E2ERun* s_run;
    static ProbeFacts* s_facts;
};

E2EFolder* PlayerHudTest::s_folder = nullptr;
E2ERun* PlayerHudTest::s_run = nullptr;
ProbeFacts* PlayerHudTest::s_facts = nullptr;

TEST_F(PlayerHudTest, TheSelectedTileFollowsTheMovementTheMouseAndAClaimingObject) {
    Probe_ExpectClean(*s_run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    const struct {
        const char* name;
        int32_t dx, dy;
    } kSelected[] = {
        // With the keys: the neighbour the last movement points at, the own tile before any.
        {"move_still", 0, 0},
        {"move_right", 1, 0},
        {"move_up_left", -1, -1},
        {"move_down", 0, 1},
        {"move_slight", 1, 0},
        // An object on the own tile keeps the cursor there.
        {"claimed", 0, 0},
        // The mouse: one of the eight neighbours, rounded from its direction.
        {"mouse_0", 1, 0},
        {"mouse_29", 1, 0},
        {"mouse_31", 1, -1},
        {"mouse_45", 1, -1},
        {"mouse_90", 0, -1},
        {"mouse_135", -1, -1},
        {"mouse_180", -1, 0},
        {"mouse_200", -1, 0},
        {"mouse_270", 0, 1},
        {"mouse_315", 1, 1},
        // After 60 still steps the movement aims again.
        {"rested", 1, 0},
    };
    for (const auto& s : kSelected) {
        EXPECT_EQ(Text(std::string(s.name) + "_dx"), std::to_string(s.dx)) << s.name;
        EXPECT_EQ(Text(std::string(s.name) + "_dy"), std::to_string(s.dy)) << s.name;
    }
    EXPECT_EQ(Text("mouse_controller"), "0");
    EXPECT_EQ(Text("mouse_delay"), "60");
    EXPECT_EQ(Text("rest_59"), "0");
    EXPECT_EQ(Text("rest_60"), "1");
    EXPECT_EQ(Text("outside"), "'noone'");
}

TEST_F(PlayerHudTest, TheActionLabelNamesWhatTheUseActionWouldDo) {
    const struct {
        const char* name;
        const char* label;
    } kLabels[] = {
        {"empty", ""},
        {"bread", "Eat"},
        {"lasso", "Lasso"},
        {"boat_water", "Place"},
        {"boat_land", ""},
        {"chest_land", "Place"},
        {"chest_water", "Place"},
        {"floor", "Place"},
        {"hoe_grass", "Till"},
        {"hoe_sand", ""},
        {"pole_water", "Fish"},
        {"pole_land", ""},
        {"seed_tilled", "Plant"},
        {"seed_untilled", ""},
        {"sword", ""},
        {"pickaxe", ""},
        {"bread_chest", "Open"},
        {"bread_gone_chest", "Eat"},
        {"boat_exit", "Exit Boat"},
        {"boat_exit_empty", "Exit Boat"},
        {"boat_on_water", ""},
        {"boat_chest", "Open"},
        {"no_tile", ""},
    };
    for (const auto& l : kLabels)
        EXPECT_EQ(Text(std::string("label_") + l.name), std::string("'") + l.label + "'") << l.name;
}

// Hotbar slot c's position at 1920 x 1080 with 7 columns; the hint row and the fixed hints.
int32_t SlotX(int32_t c) {
    return 648 + 104 * c;
}
constexpr int32_t kHotbarY = 1026;
constexpr int32_t kHintY = 950;
constexpr int32_t kActivateIconX = 1152;
constexpr int32_t kAttackIconX = 768;

int32_t Icon(const CImage& image, int32_t x, int32_t y) {
    return image.Count(x - 16, y - 16, x + 15, y + 15);
}

TEST_F(PlayerHudTest, TheHotbarAndTheHintsStandWhereTheLayoutPutsThem) {
    const struct {
        const char* name;
        int32_t selected;
        bool activate, attack;
    } kHuds[] = {
        {"hud_eat", 2, true, true},       // bread over a bare tile: "Eat" and "Attack"
        {"hud_break", 4, false, true},    // an empty hand over a wall: "Break" only
        {"hud_sprint", 2, false, false},  // sprinting hides both
        {"hud_no_tile", 2, false, false}, // no tile, no label and no attack hint
    };
    for (const auto& h : kHuds) {
        SCOPED_TRACE(h.name);
        const CImage image = Image(h.name, kGuiWidth);
        ASSERT_TRUE(image.Loaded(kGuiHeight));
        for (int32_t c = 0; c < 7; ++c) {
            // The slot's light border, and the selection frame's ring just outside it.
            EXPECT_TRUE(image.Drawn(SlotX(c) - 35, kHotbarY)) << "slot " << c;
            EXPECT_EQ(image.White(SlotX(c) - 39, kHotbarY), c == h.selected) << "frame " << c;
            EXPECT_EQ(image.Drawn(SlotX(c) - 39, kHotbarY), c == h.selected) << "frame " << c;
        }
        EXPECT_EQ(Icon(image, kActivateIconX, kHintY) > 0, h.activate);
        EXPECT_EQ(image.Count(1000, kHintY - 15, 1110, kHintY + 15) > 0, h.activate);
        EXPECT_EQ(Icon(image, kAttackIconX, kHintY) > 0, h.attack);
        EXPECT_EQ(image.Count(810, kHintY - 15, 950, kHintY + 15) > 0, h.attack);
        EXPECT_GT(Icon(image, 38, 972), 0) << "inventory hint";
        EXPECT_GT(Icon(image, 38, 1037), 0) << "roll hint";
        EXPECT_GT(image.Count(77, 960, 250, 985), 0) << "inventory text";
    }
    // "Attack" and "Break" are different words.
    EXPECT_GT(Image("hud_eat", kGuiWidth)
                  .Differences(Image("hud_break", kGuiWidth), 810, kHintY - 15, 950, kHintY + 15),
              0);
    // Faded out or while the world loads nothing shows; the draw alpha is back to 1 after.
    for (const char* name : {"hud_faded", "hud_loading"}) {
        const CImage image = Image(name, kGuiWidth);
        ASSERT_TRUE(image.Loaded(kGuiHeight)) << name;
        EXPECT_EQ(image.Count(0, 0, kGuiWidth - 1, kGuiHeight - 1), 0) << name;
    }
    for (const char* name : {"hud_eat", "hud_faded"})
        EXPECT_EQ(Text(std::string(name) + "_alpha_after"), "1") << name;
}

TEST_F(PlayerHudTest, ThePlayerHoldsItsItemOverItsHeadAndFishesBesideTheBar) {
    const CImage none = Image("held_none", kWorldSide);
    const CImage one = Image("held_one", kWorldSide);
    const CImage two = Image("held_two", kWorldSide);
    ASSERT_TRUE(none.Loaded(kWorldSide) && one.Loaded(kWorldSide) && two.Loaded(kWorldSide));
    // The player stands at (200, 200): the icon is centred 72 pixels above, at 0.66 size.
    EXPECT_EQ(none.Count(180, 108, 220, 140), 0);
    EXPECT_GT(one.Count(180, 108, 220, 140), 200);
    // The amount is written beside the icon only from 2 units on.
    EXPECT_EQ(one.Differences(two, 160, 80, 260, 143), two.Differences(one, 216, 120, 260, 143));
    EXPECT_GT(two.Differences(one, 216, 120, 260, 143), 0);
    EXPECT_EQ(two.Differences(one, 160, 80, 215, 143), 0);

    // The fishing bar stands 64 pixels behind the player, on the side it faces away from.
    const CImage right = Image("fish_right", kWorldSide);
    const CImage left = Image("fish_left", kWorldSide);
    ASSERT_TRUE(right.Loaded(kWorldSide) && left.Loaded(kWorldSide));
    EXPECT_GT(right.Differences(none, 128, 105, 143, 199), 400);
    EXPECT_EQ(right.Differences(none, 250, 100, 280, 205), 0);
    EXPECT_GT(left.Differences(none, 256, 105, 271, 199), 400);
    EXPECT_EQ(left.Differences(none, 120, 100, 150, 205), 0);

    const CImage loading = Image("world_loading", kWorldSide);
    ASSERT_TRUE(loading.Loaded(kWorldSide));
    EXPECT_EQ(loading.Count(0, 0, kWorldSide - 1, kWorldSide - 1), 0);
}

} // namespace
