// Making the overlay: the interface context once per process, the windows on every call.
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_text.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/debug/overlay_console.h"
#include "runner/run/startup/tconsole.h"

#include <imgui.h>

#include <memory>

// Owns the overlay's shared state and its windows. DebugOverlay_Init creates the interface context
// only while g_Overlay.ready is unset, but makes the windows anew on every call and links them
// through next for the draw code to walk.
OverlayState g_Overlay;

namespace {

char g_platformData = 0;
// Owns the windows; g_Overlay.windows and the next pointers only borrow them.
std::unique_ptr<LFDebugWindowBase> g_windows[6];

void CreateContext() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformUserData = &g_platformData;
    io.BackendPlatformName = "imgui_impl_LF";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.BackendRendererUserData = &g_Overlay;
    io.BackendRendererName = "imgui_impl_lf_gfx";
    // Commands may then carry a VtxOffset, which DrawCommand adds before it reads the indices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    g_Overlay.ready = true;
    TConsole_SetOutputCallback(&DebugOverlay_LogSink);
}

} // namespace

void DebugOverlay_Init() {
    DebugText_CreateFontTexture();
    if (!g_Overlay.ready) CreateContext();
    g_windows[0].reset(FPSWindow_Create());
    g_windows[1].reset(LogWindow_Create());
    g_windows[2].reset(AudioWindow_Create());
    g_windows[3].reset(MemoryWindow_Create());
    g_windows[4].reset(TextureWindow_Create());
    g_windows[5].reset(DebugViewWindow_Create());
    g_Overlay.windows = g_windows[0].get();
    // The list order is the array order, and the last window's next stays null.
    for (int i = 0; i + 1 < 6; ++i)
        g_windows[i]->next = g_windows[i + 1].get();
}

void DebugOverlay_Shutdown() {}
