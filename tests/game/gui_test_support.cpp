// Recording helpers, window geometry and snap facts for the window tests.
#include "tests/game/gui_test_support.h"

#include <sstream>

namespace {

constexpr int32_t kCell = 88;
// The player inventory window: 616 x 488 around its centre; rows 1 to 3 sit 24 pixels lower,
// the hotbar 48.
constexpr int32_t kPlayerRowY[] = {340, 452, 540, 628, 740};

} // namespace

void GuiTest_Click(CGameRecording& recording, int32_t frame, int32_t x, int32_t y, int32_t button) {
    recording.MouseAt(frame, x, y);
    recording.HoldButton(button, frame + 1, 2);
}

void GuiTest_Tap(CGameRecording& recording, int32_t frame, int32_t key) {
    recording.Hold(key, frame, 2);
}

// Alone the window is centred at 960; beside another it is the second of two, at 1280.
GuiPoint GuiTest_PlayerCell(int32_t column, int32_t row, bool beside) {
    const int32_t left = (beside ? 1280 : 960) - 308;
    return {left + 44 + kCell * column, kPlayerRowY[row]};
}

// The 7 x 7 creative grid, 616 pixels square, centred at (640, 540).
GuiPoint GuiTest_CreativeCell(int32_t column, int32_t row) {
    return {640 - 308 + 44 + kCell * column, 540 - 308 + 44 + kCell * row};
}

// The recipe window's background is 376 x 392, centred at (640, 540); rows are 88 high on a
// 96 pitch from 8 pixels in, 268 wide from 8 pixels in.
GuiPoint GuiTest_RecipeRow(int32_t row) {
    return {640 - 188 + 8 + 134, 540 - 196 + 52 + 96 * row};
}

GuiPoint GuiTest_RecipeScrollDown() {
    return {774, 636};
}

void GuiTest_AimAt(CGameRecording& recording, int32_t frame, int32_t dx, int32_t dy) {
    const int32_t x = 960 + 200 * dx, y = 540 + 200 * dy;
    recording.MouseAt(frame - 1, x + 1, y);
    recording.MouseAt(frame, x, y);
}

std::vector<GuiSnap> GuiTest_Snaps(const ProbeFacts& facts, const std::string& name) {
    std::vector<GuiSnap> snaps;
    auto it = facts.find(name);
    if (it == facts.end()) return snaps;
    for (std::string value : it->second) {
        if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
        GuiSnap snap;
        std::stringstream in(value);
        std::string field;
        std::getline(in, field, '|');
        snap.frame = std::stoi(field);
        while (std::getline(in, field, '|'))
            snap.fields.push_back(field);
        if (!value.empty() && value.back() == '|') snap.fields.push_back("");
        snaps.push_back(snap);
    }
    return snaps;
}

GuiSnap GuiTest_At(const std::vector<GuiSnap>& snaps, int32_t frame) {
    GuiSnap found;
    for (const GuiSnap& snap : snaps)
        if (snap.frame <= frame) found = snap;
    return found;
}
