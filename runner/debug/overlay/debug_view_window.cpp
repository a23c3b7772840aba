// The DebugView window: every game view in its own window, its sections and their controls.
// Button clicks are queued and called once the overlay's frame is drawn.
#include "platform/window/window.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/objects/rvalue_callable.h"
#include "runner/code/settings/debug_flags.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/debug/debug_controls.h"
#include "runner/debug/debug_refs.h"
#include "runner/debug/overlay/overlay_state.h"

#include <imgui.h>

#include <memory>
#include <vector>

namespace {

// Filled by button clicks while the views are drawn and emptied by DebugView_RunQueuedCalls. Each
// entry owns its own copy of the callable.
std::vector<std::unique_ptr<CHeldValue>> g_pendingCalls;

class LFDebugViewControl : public LFDebugWindowBase {
  public:
    LFDebugViewControl() : LFDebugWindowBase("DebugView", DEBUG_FLAG_DEBUG_VIEW) {}
    void DrawContents() override {
        // The cast relies on this list holding views only.
        for (DBGView* v = DebugViews_First(); v; v = static_cast<DBGView*>(v->next))
            v->Draw();
    }
};

} // namespace

// The view list is cleared first, so views have to be added after this call to be drawn.
LFDebugWindowBase* DebugViewWindow_Create() {
    DebugViews_Clear();
    return new LFDebugViewControl();
}

void DebugView_QueueCall(const RValue* callable) {
    auto held = std::make_unique<CHeldValue>();
    // The caller's value is freed when the button's Draw returns, so the queue needs a copy.
    RValue_Copy(held->Get(), callable);
    g_pendingCalls.push_back(std::move(held));
}

void DebugView_RunQueuedCalls() {
    std::vector<std::unique_ptr<CHeldValue>> calls;
    // The swap empties the queue before anything is called. A callable that queues another then
    // adds to the fresh list, not to the one being walked, and its call waits for the next run.
    calls.swap(g_pendingCalls);
    for (const auto& callable : calls) {
        // Every callable receives one argument, the real 0, with the global object in both object
        // slots.
        RValue argument{};
        argument.kind = VALUE_REAL;
        RValue* args[] = {&argument};
        CHeldValue result;
        Method_Call(g_GlobalObject, g_GlobalObject, result.Get(), 1, callable->Get(), args);
    }
}

void DBGView::Draw() {
    // Only -1 for both coordinates means no position. ImGuiCond_Once lets the user move the window
    // afterwards.
    if (x != -1 || y != -1) ImGui::SetNextWindowPos(ImVec2(float(x), float(y)), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(float(width), float(height)), ImGuiCond_Once);
    // The field drives the window on every draw, and the state read back after Begin stores the
    // user's own collapsing in it.
    ImGui::SetNextWindowCollapsed(collapsed, ImGuiCond_Always);
    if (!visible) return;
    if (ImGui::Begin(name.c_str(), &visible)) {
        ImGui::BeginChild("##Sections");
        for (DBGControl* s = first; s; s = s->next) {
            // The ID keeps sections with equal names apart.
            ImGui::PushID(s->id);
            s->Draw();
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    collapsed = ImGui::IsWindowCollapsed();
    ImGui::End();
}

void DBGSection::Draw() {
    // Lets the two buttons laid over the header take their own clicks.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_AllowItemOverlap;
    if (openByDefault) flags |= ImGuiTreeNodeFlags_DefaultOpen;
    const bool open = ImGui::CollapsingHeader(name.c_str(), flags);
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Two buttons 60 wide with a gap of 2 end at the right edge. They come before the open test,
    // so they also work on a closed section.
    ImGui::SameLine(right - 122);
    if (ImGui::Button("Copy##foo", ImVec2(60, 20))) OsClipboard_SetText(CopyValues().c_str());
    ImGui::SameLine(right - 60);
    if (ImGui::Button("Paste##foo", ImVec2(60, 20)) && OsClipboard_HasText())
        PasteValues(OsClipboard_GetText().c_str());
    if (!open) return;
    int32_t previousWidth = 1;
    ImGui::Columns(1);
    for (DBGControl* c = first; c; c = c->next) {
        ImGui::PushID(c->id);
        // Columns change only when the width kind does, so a run of like controls shares one set.
        // The control's ID is already pushed, which gives each set an ID of its own.
        if (c->fullWidth != previousWidth) ImGui::Columns(c->fullWidth ? 1 : 2, nullptr, true);
        previousWidth = c->fullWidth;
        c->Draw();
        ImGui::PopID();
    }
    ImGui::Columns(1);
}
