// The in-game windows played by a recording of mouse clicks and keys on a new game: the
// player's inventory opened, stacks moved, split, merged and laid one by one, a stack carried
// through a close, the creative window, the player's crafting recipe, the keyboard cursor over
// every control, a throw, and the saved player file.
#include <gtest/gtest.h>

#include <set>

#include "tests/game/gui_test_support.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

constexpr int32_t kKeyE = 'E';
constexpr int32_t kKeyI = 'I';
constexpr int32_t kKeyQ = 'Q';
constexpr int32_t kEscape = 27;
constexpr int32_t kUp = 38;
constexpr int32_t kDown = 40;
constexpr int32_t kRight = 39;

// The first frame of input; the world is ready well before it.
constexpr int32_t kInputFrom = 360;
constexpr int32_t T(int32_t frame) {
    return kInputFrom + frame;
}
constexpr int32_t kSweepFrom = T(290);
constexpr int32_t kFrames = T(470);

// What the probe prints in a snap, after the frame.
enum { kState, kWindows, kHand, kGrid, kWorld };

void Click(CGameRecording& r, int32_t frame, GuiPoint p, int32_t button = 1) {
    GuiTest_Click(r, frame, p.x, p.y, button);
}

GuiPoint P(int32_t column, int32_t row, bool beside = false) {
    return GuiTest_PlayerCell(column, row, beside);
}

CGameRecording Session() {
    CGameRecording r(kFrames);
    GuiTest_Tap(r, T(0), kKeyE);
    Click(r, T(12), P(0, 1));
    Click(r, T(22), P(4, 2));
    Click(r, T(32), P(1, 1), 2);
    Click(r, T(42), P(4, 2));
    Click(r, T(52), P(1, 1));
    Click(r, T(62), P(4, 2));
    Click(r, T(72), P(2, 1));
    Click(r, T(82), P(0, 4));
    Click(r, T(92), P(4, 2));
    Click(r, T(102), P(5, 2), 2);
    Click(r, T(112), P(5, 2), 2);
    Click(r, T(122), P(4, 2));
    Click(r, T(132), P(3, 1));
    GuiTest_Tap(r, T(142), kKeyE);
    GuiTest_Tap(r, T(160), kKeyE);
    Click(r, T(172), P(6, 3));
    GuiTest_Tap(r, T(182), kEscape);
    GuiTest_Tap(r, T(210), kKeyI);
    Click(r, T(222), GuiTest_CreativeCell(2, 4));
    Click(r, T(232), P(4, 2, true));
    GuiTest_Tap(r, T(242), kKeyE);
    GuiTest_Tap(r, T(256), kKeyE);
    Click(r, T(268), P(0, 0));
    Click(r, T(278), GuiTest_RecipeRow(0));
    // Keyboard alone: a first arrow shows the cursor, then a walk down and across every column
    // of both windows that keeps off the tab row's blank cells.
    int32_t f = kSweepFrom;
    r.Hold(kDown, f, 1);
    // One group per column: crafting 0 and 1, then inventory 0 to 6.
    for (char key : std::string("DDDDR DR DDDDR DDDDR DDDDR DDDR UUUR DDDR UUU"))
        if (key != ' ') r.Hold(key == 'D' ? kDown : key == 'U' ? kUp : kRight, f += 2, 1);
    GuiTest_Tap(r, T(420), kEscape);
    GuiTest_Tap(r, T(440), kKeyQ);
    return r;
}

E2EFolder* g_folder = nullptr;
ProbeFacts g_facts;

std::string At(int32_t frame, int32_t field) {
    const GuiSnap snap = GuiTest_At(GuiTest_Snaps(g_facts, "snap"), frame);
    return field < int32_t(snap.fields.size()) ? snap.fields[field] : "(none)";
}

void CheckStacks() {
    EXPECT_EQ(At(T(-1), kWindows), "none");
    EXPECT_EQ(At(T(-1), kGrid), "0.1=88:5 1.1=88:3 2.1=75:4 3.1=85:1");

    // Each row: the frame checked, then the state, windows, hand and grid seen there.
    struct Case {
        int32_t frame;
        const char* state;
        const char* windows;
        const char* hand;
        const char* grid;
    } cases[] = {
        {T(10), "IN_MENU", "50", "empty", "0.1=88:5 1.1=88:3 2.1=75:4 3.1=85:1"},
        // A stack moved to an empty slot.
        {T(18), "IN_MENU", "50", "88:5", "1.1=88:3 2.1=75:4 3.1=85:1"},
        {T(30), "IN_MENU", "50", "empty", "1.1=88:3 2.1=75:4 3.1=85:1 4.2=88:5"},
        // Split: the smaller half comes up.
        {T(40), "IN_MENU", "50", "88:1", "1.1=88:2 2.1=75:4 3.1=85:1 4.2=88:5"},
        {T(50), "IN_MENU", "50", "empty", "1.1=88:2 2.1=75:4 3.1=85:1 4.2=88:6"},
        // Merge a whole stack.
        {T(70), "IN_MENU", "50", "empty", "2.1=75:4 3.1=85:1 4.2=88:8"},
        // Onto the hotbar.
        {T(90), "IN_MENU", "50", "empty", "0.4=75:4 3.1=85:1 4.2=88:8"},
        // Units laid one by one, the rest put back.
        {T(100), "IN_MENU", "50", "88:8", "0.4=75:4 3.1=85:1"},
        {T(110), "IN_MENU", "50", "88:7", "0.4=75:4 3.1=85:1 5.2=88:1"},
        {T(120), "IN_MENU", "50", "88:6", "0.4=75:4 3.1=85:1 5.2=88:2"},
        {T(130), "IN_MENU", "50", "empty", "0.4=75:4 3.1=85:1 4.2=88:6 5.2=88:2"},
        // A sword held at the close goes back into the grid, so the reopened inventory holds
        // nothing and the click on 6.3 finds nothing to lay.
        {T(152), "IDLE", "none", "empty", "0.4=75:4 1.4=85:1 4.2=88:6 5.2=88:2"},
        {T(170), "IN_MENU", "50", "empty", "0.4=75:4 1.4=85:1 4.2=88:6 5.2=88:2"},
        {T(180), "IN_MENU", "50", "empty", "0.4=75:4 1.4=85:1 4.2=88:6 5.2=88:2"},
        {T(200), "IDLE", "none", "empty", "0.4=75:4 1.4=85:1 4.2=88:6 5.2=88:2"},
        // The creative window beside the inventory gives a full stack.
        {T(220), "IN_MENU", "45,50", "empty", "0.4=75:4 1.4=85:1 4.2=88:6 5.2=88:2"},
        {T(230), "IN_MENU", "45,50", "88:99", "0.4=75:4 1.4=85:1 4.2=88:6 5.2=88:2"},
        {T(240), "IN_MENU", "45,50", "empty", "0.4=75:4 1.4=85:1 4.2=88:105 5.2=88:2"},
        // The Crafting tab, then two wood make a crafting station on the hotbar.
        {T(276), "IN_MENU", "49,50", "empty", "0.4=75:4 1.4=85:1 4.2=88:105 5.2=88:2"},
        {T(288), "IN_MENU", "49,50", "empty", "0.4=75:4 1.4=85:1 2.4=62:1 4.2=88:103 5.2=88:2"},
        {T(430), "IDLE", "none", "empty", "0.4=75:4 1.4=85:1 2.4=62:1 4.2=88:103 5.2=88:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        EXPECT_EQ(At(c.frame, kState), c.state);
        EXPECT_EQ(At(c.frame, kWindows), c.windows);
        EXPECT_EQ(At(c.frame, kHand), c.hand);
        EXPECT_EQ(At(c.frame, kGrid), c.grid);
    }
    // Q throws one rock from the hotbar into the world.
    EXPECT_EQ(At(T(450), kGrid), "0.4=75:3 1.4=85:1 2.4=62:1 4.2=88:103 5.2=88:2");
    EXPECT_EQ(At(T(450), kWorld), "1,0");
}

// Every control of the two windows holds the cursor at some point of the keyboard walk, and
// the cursor rests on nothing else.
void CheckCursor() {
    std::set<std::string> reached;
    std::string path;
    for (const GuiSnap& snap : GuiTest_Snaps(g_facts, "cursor")) {
        if (snap.frame < kSweepFrom || snap.fields.size() != 3) continue;
        const std::string cell = snap.fields[0] + ":" + snap.fields[1] + "." + snap.fields[2];
        reached.insert(cell);
        path += " " + cell;
    }
    std::set<std::string> controls;
    // The player crafting window: four recipe rows and two scroll buttons.
    for (int32_t row = 0; row < 4; ++row)
        controls.insert("49:0." + std::to_string(row));
    controls.insert("49:1.0");
    controls.insert("49:1.1");
    // The player inventory: three tab-row stops and 4 rows of 7 slots.
    for (int32_t column = 0; column < 7; ++column)
        for (int32_t row = column < 3 ? 0 : 1; row < 5; ++row)
            controls.insert("50:" + std::to_string(column) + "." + std::to_string(row));
    SCOPED_TRACE("cursor path:" + path);
    for (const std::string& control : controls)
        EXPECT_TRUE(reached.count(control)) << control << " never held the cursor";
    for (const std::string& cell : reached)
        EXPECT_TRUE(controls.count(cell)) << "the cursor rested on " << cell;
}

void CheckSavedFile() {
    const char* check = R"(
import json, sys
kinds = {'obj_item_rock': 75, 'obj_item_crafting_station': 62, 'obj_item_wood': 88,
         'obj_item_wood_sword': 85}
def kind(asset):
    if isinstance(asset, str) and asset.startswith('@ref object('):
        return kinds.get(asset[12:-1], asset)
    return int(asset)
p = json.load(open(sys.argv[1] + '/player0.json'))
for c, column in enumerate(p['inventory']):
    for r, s in enumerate(column):
        if kind(s['item_asset']) != -4:
            print('%d.%d=%s:%d' % (c, r, kind(s['item_asset']), s['amount']), end=' ')
)";
    std::string output;
    std::string error;
    ASSERT_TRUE(Python_Run("-c", {check, g_folder->Path() + "/xdg/" GAME_NAME}, &output, &error))
        << error;
    EXPECT_EQ(output, "0.4=75:3 1.4=85:1 2.4=62:1 4.2=88:103 5.2=88:2 ");
}

// One played session, checked three ways: the stacks after each action, the cursor's walk,
// and the file saved at the end.
TEST(GuiSessionTest, ARecordedSessionMovesStacksThroughTheWindows) {
    E2EFolder folder;
    g_folder = &folder;
    const std::string path = folder.Path() + "/session.rec";
    ASSERT_TRUE(Session().Write(path));
    const E2ERun run = Probe_RunRecorded("gui_session", folder.Path(), path);
    Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
    g_facts = Probe_ReadFacts(E2E_GameLines(run.output));
    ASSERT_FALSE(g_facts["ready_frame"].empty()) << "the world never loaded";
    ASSERT_LT(std::stoi(g_facts["ready_frame"][0]), kInputFrom) << "the world loaded late";
    {
        SCOPED_TRACE("stacks");
        CheckStacks();
    }
    {
        SCOPED_TRACE("cursor");
        CheckCursor();
    }
    {
        SCOPED_TRACE("saved file");
        CheckSavedFile();
    }
}

} // namespace
