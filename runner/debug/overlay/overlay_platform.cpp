// The interface library's platform side: display size, time, mouse and keys from the runner's
// input state, typed characters, and whether the interface wants the keyboard or the mouse.
#include "runner/code/settings/debug_flags.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_overlay_input.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/input/io_state.h"
#include "runner/run/frame/frame.h"

#include <imgui.h>

#include <algorithm>

namespace {

// The interface's named keys at their virtual-key codes (the key array is indexed by them).
struct NamedKey {
    ImGuiKey key;
    int32_t virtualKey;
};
constexpr NamedKey kNamedKeys[] = {
    {ImGuiKey_Tab, 9},       {ImGuiKey_LeftArrow, 37}, {ImGuiKey_RightArrow, 39},
    {ImGuiKey_UpArrow, 38},  {ImGuiKey_DownArrow, 40}, {ImGuiKey_PageUp, 33},
    {ImGuiKey_PageDown, 34}, {ImGuiKey_Home, 36},      {ImGuiKey_End, 35},
    {ImGuiKey_Insert, 45},   {ImGuiKey_Delete, 46},    {ImGuiKey_Backspace, 8},
    {ImGuiKey_Space, 32},    {ImGuiKey_Enter, 13},     {ImGuiKey_Escape, 27},
    {ImGuiKey_A, 'A'},       {ImGuiKey_C, 'C'},        {ImGuiKey_V, 'V'},
    {ImGuiKey_X, 'X'},       {ImGuiKey_Y, 'Y'},        {ImGuiKey_Z, 'Z'},
};

bool Held(int32_t key) {
    return g_IOState.keyHeld[key] != 0;
}

// The interface wants the input only while the overlay is shown.
bool Shown() {
    return g_Overlay.ready && (DebugOverlay_State().flags & DEBUG_FLAG_SHOWN);
}

} // namespace

void OverlayPlatform_FeedInput() {
    ImGuiIO& io = ImGui::GetIO();
    const float scale = float(DebugOverlay_State().scale);
    io.DisplaySize = ImVec2(float(g_DisplayDevice.windowWidth) / scale,
                            float(g_DisplayDevice.windowHeight) / scale);
    // The library refuses a frame without time passing.
    io.DeltaTime = std::max(float(Run_FrameDelta) / 1000000.0f, 1.0f / 1000000.0f);
    io.MousePos = ImVec2(float(g_IOState.mouseX) / scale, float(g_IOState.mouseY) / scale);
    for (int button = 0; button < 3; ++button)
        io.MouseDown[button] = g_IOState.buttonHeld[0][button] != 0;
    for (const NamedKey& named : kNamedKeys)
        io.KeyMap[named.key] = named.virtualKey;
    io.KeyCtrl = Held(17);
    io.KeyShift = Held(16);
    io.KeyAlt = Held(18);
    io.KeySuper = Held(91) || Held(92);
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key)
        io.KeysDown[key] = Held(key);
}

void DebugOverlay_BeginFrame() {
    if (!g_Overlay.ready || g_Overlay.uiFrameBegun) return;
    OverlayFonts_ProcessRequests();
    OverlayPlatform_FeedInput();
    if (!g_Overlay.fontTexture) OverlayRender_CreateFontTexture();
    ImGui::NewFrame();
    ++g_Overlay.uiFrameBegun;
}

bool DebugOverlay_WantsKeyboard() {
    return Shown() && ImGui::GetIO().WantCaptureKeyboard;
}

bool DebugOverlay_WantsMouse() {
    return Shown() && ImGui::GetIO().WantCaptureMouse;
}

void DebugOverlay_AddInputChar(uint32_t codePoint) {
    if (g_Overlay.ready) ImGui::GetIO().AddInputCharacter(codePoint);
}
