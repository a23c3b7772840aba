// The base of the overlay's windows: the open flag and the collapsed state kept in the flag
// words.
#include "runner/debug/overlay/overlay_state.h"

#include "runner/code/settings/debug_flags.h"

#include <imgui.h>

namespace {
// Carries a window's open and collapsed state between ImGui and the overlay's shared flag words.
// PreDraw has to run before ImGui::Begin and PostDraw between Begin and End, since one sets up the
// next window and the other asks about the current one. The mask keeps DEBUG_FLAG_SHOWN from being
// read or cleared as a window's bit.
constexpr uint32_t kWindowBits = ~DEBUG_FLAG_SHOWN;
}

LFDebugWindowBase::LFDebugWindowBase(const char* windowName, uint32_t windowBit)
    : name(windowName), bit(windowBit) {}

void LFDebugWindowBase::ReadVisibility() {
    // Without a bit there is no stored state, so open keeps its value.
    if (bit) open = (bit & DebugOverlay_State().flags & kWindowBits) != 0;
}

void LFDebugWindowBase::PreDraw() {
    ImGui::SetNextWindowCollapsed((bit & DebugOverlay_State().windows & kWindowBits) != 0,
                                  ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(float(DebugOverlay_State().alpha));
}

void LFDebugWindowBase::PostDraw() {
    uint32_t& collapsed = DebugOverlay_State().windows;
    if (ImGui::IsWindowCollapsed())
        collapsed |= bit;
    else
        collapsed &= ~(bit & kWindowBits);
}

void LFDebugWindowBase::ApplyVisibility() {
    if (!bit) return;
    uint32_t& flags = DebugOverlay_State().flags;
    if (open)
        flags |= bit;
    else
        flags &= ~(bit & kWindowBits);
}
