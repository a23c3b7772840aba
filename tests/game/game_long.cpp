// The long played round's recordings.
#include "tests/game/game_long.h"

#include "tests/game/game_long_frames.h"
#include "tests/game/game_played.h"
#include "tests/game/gui_test_support.h"

using namespace LongFrames;

namespace {

constexpr int32_t kKeyE = 'E';
constexpr int32_t kKeyI = 'I';
constexpr int32_t kSpace = 32;

// The pointer over the point a frame before the left button goes down on the frame.
void Click(CGameRecording& r, int32_t frame, GuiPoint p) {
    GuiTest_Click(r, frame - 1, p.x, p.y);
}

// A stack taken from the creative window's cell into the player's slot beside it.
void TakeCreative(CGameRecording& r, int32_t frame, GuiPoint from, int32_t column, int32_t row) {
    Click(r, frame, from);
    Click(r, frame + 10, GuiTest_PlayerCell(column, row, true));
}

// The hotbar slot chosen by its digit key and the pointer aimed at the neighbour a few frames
// before the use key on the frame.
void UseAt(CGameRecording& r, int32_t frame, int32_t slot, int32_t dx, int32_t dy) {
    GuiTest_AimAt(r, frame - 6, dx, dy);
    if (slot >= 0) GuiTest_Tap(r, frame - 6, '1' + slot);
    GuiTest_Tap(r, frame, kSpace);
}

} // namespace

CGameRecording GameLong_Day() {
    CGameRecording r(kDayFrames);
    GamePlayed_ToTheSave(r);
    // Left beside the tree, which falls in three blows of the bare hand; over its drops.
    r.Hold('A', 430, 30);
    GuiTest_AimAt(r, 465, -1, 0);
    r.HoldButton(1, 466, 50);
    r.Hold('A', 530, 26);
    r.Hold('D', 570, 26);
    // The inventory's Crafting tab: a crafting station from two of the wood.
    GuiTest_Tap(r, 610, kKeyE);
    Click(r, 622, GuiTest_PlayerCell(0, 0));
    Click(r, 634, GuiTest_RecipeRow(0));
    GuiTest_Tap(r, 646, kKeyE);
    // The creative window: wood onto the wood, rock, garlic and bread above the hotbar.
    GuiTest_Tap(r, 660, kKeyI);
    TakeCreative(r, 672, GuiTest_CreativeCell(2, 4), 1, 4);
    TakeCreative(r, 692, GuiTest_CreativeCell(3, 2), 0, 3);
    TakeCreative(r, 712, GuiTest_CreativeCell(6, 1), 1, 3);
    TakeCreative(r, 732, GuiTest_CreativeCell(1, 0), 2, 3);
    GuiTest_Tap(r, 752, kKeyE);
    // To the tile where the game began.
    r.Hold('D', 765, 50);
    r.Hold('W', 820, 30);
    // The crafting station above, used: a sword, then on its second page the cooking and the
    // smelting stations.
    UseAt(r, 866, 3, 0, -1);
    UseAt(r, 876, -1, 0, -1);
    Click(r, 888, GuiTest_RecipeRow(2));
    Click(r, 898, GuiTest_RecipeScrollDown());
    Click(r, 908, GuiTest_RecipeRow(0));
    Click(r, 918, GuiTest_RecipeRow(1));
    GuiTest_Tap(r, 930, kKeyE);
    // The cooking station up-left, the smelting station left; a rock smelted, garlic bread put on.
    UseAt(r, 950, 4, -1, -1);
    UseAt(r, 966, 5, -1, 0);
    UseAt(r, 976, -1, -1, 0);
    Click(r, 988, GuiTest_RecipeRow(0));
    UseAt(r, 1006, -1, -1, -1);
    Click(r, 1018, GuiTest_RecipeRow(2));
    // A hole drill from the creative window onto the hotbar, placed down-left and started: its
    // hole opens below the player.
    GuiTest_Tap(r, 1030, kKeyI);
    TakeCreative(r, 1042, GuiTest_CreativeCell(0, 2), 4, 4);
    GuiTest_Tap(r, 1062, kKeyE);
    UseAt(r, 1082, 4, -1, 1);
    UseAt(r, 1092, -1, -1, 1);
    // The garlic bread served; the sword in hand.
    UseAt(r, 1150, -1, -1, -1);
    GuiTest_Tap(r, 1160, '4');
    // Out right onto open ground, where the player waits for the night creature; it comes
    // from above, runs into the walls and along them, so the player goes up-left to meet it in
    // the open column.
    r.Hold('D', 1165, 102);
    r.Hold('A', 1310, 25);
    r.Hold('W', 1335, 51);
    r.Hold('A', 1386, 26);
    // Up to it and a blow of the sword, again and again.
    GuiTest_AimAt(r, 1418, 0, -1);
    for (int32_t f = 1420; f < kFightEnd; f += 40) {
        r.Hold('W', f, 8);
        r.HoldButton(1, f + 8, 32);
    }
    GamePlayed_Save(r, kDaySaveAt);
    GamePlayed_QuitToMenu(r, kDaySaveAt + 30, true);
    GamePlayed_Click(r, kDaySaveAt + 70, kQuit);
    return r;
}

CGameRecording GameLong_Caves() {
    CGameRecording r(kCavesFrames);
    GamePlayed_Click(r, kNewGameAt, kLoadGame);
    // From where the fight ended back beside the hole, which the driller made meanwhile, and
    // down it.
    constexpr int32_t back = kNewGameAt + kLoadedAfter + 40;
    r.Hold('D', back, 20);
    r.Hold('S', back + 22, 84);
    r.Hold('A', back + 110, 43);
    static_assert(kEnterHoleAt == back + 160, "the walk ends beside the hole");
    UseAt(r, kEnterHoleAt, -1, -1, 1);
    return r;
}
