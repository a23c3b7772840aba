// Screen-space drawing for the debug texts and the overlay: the render states and matrices
// saved, window pixels (y down) mapped onto the screen, and everything restored afterwards.
#include "runner/debug/debug_text.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/matrix.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"

#include <cmath>
#include <vector>

namespace {

using RSM = RenderStateManager;

// Switches drawing to window pixels and back. Begin pushes the render state manager's states,
// copies four states and the three matrices into a record on a stack, then installs the pixel
// matrices; End takes the newest record and puts its contents back. Pairs may nest, since each End
// undoes the latest Begin. The setup function saves nothing, so its changes stay when it is called
// alone.
constexpr int32_t kRememberedStates[] = {RS_ZTESTENABLE, RS_CULLMODE, RS_LIGHTING, RS_FOGENABLE};

// states[i] holds the value of kRememberedStates[i], so the array size and both loops of four must
// change with that list.
struct SavedStates {
    uint32_t states[4];
    Matrix world, view, projection;
};

std::vector<SavedStates> g_saved;

} // namespace

void DebugDraw_SetupRenderState() {
    const float w = float(g_DisplayDevice.windowWidth);
    const float h = float(g_DisplayDevice.windowHeight);
    Matrix view = Matrix_Identity();
    // Half the window is subtracted so that pixel (0, 0) lands in the top left corner: 1280 by 720
    // shifts by about -640 and -360.
    view.m[3][0] = -std::floor(w / 2) - 1.0f / w;
    view.m[3][1] = -std::floor(h / 2) + 1.0f / h;
    view.m[3][2] = 16000.0f;
    Matrix projection;
    // The negative height turns y downwards.
    Matrix_BuildOrtho(projection, w, -h, 1.0f, 32000.0f);
    const Matrix world = Matrix_Identity();
    GR_SetMatrices(&world, &view, &projection);
    for (int32_t state : kRememberedStates)
        RSM::SetRenderState(state, 0);
    RSM::SetRenderState(RS_BLENDENABLE, 1);
}

void DebugDraw_BeginScreenSpace() {
    SavedStates saved;
    RSM::PushStates();
    for (int i = 0; i < 4; ++i)
        saved.states[i] = RSM::GetRenderState(kRememberedStates[i]);
    GR_GetMatrix(MATRIX_WORLD, saved.world);
    GR_GetMatrix(MATRIX_VIEW, saved.view);
    GR_GetMatrix(MATRIX_PROJECTION, saved.projection);
    g_saved.push_back(saved);
    DebugDraw_SetupRenderState();
}

void DebugDraw_EndScreenSpace() {
    // An End without a Begin stops here, before PopStates is reached.
    if (g_saved.empty()) return;
    const SavedStates saved = g_saved.back();
    g_saved.pop_back();
    for (int i = 0; i < 4; ++i)
        RSM::SetRenderState(kRememberedStates[i], saved.states[i]);
    RSM::SetRenderState(RS_BLENDENABLE, 1);
    GR_SetMatrices(&saved.world, &saved.view, &saved.projection);
    RSM::PopStates(false);
}
