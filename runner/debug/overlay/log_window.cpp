// The Log window: the tail of the console output and a command line with name completion and
// a history of entered lines.
#include "runner/code/settings/debug_flags.h"
#include "runner/core/system/console.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/debug/overlay_console.h"

#include <imgui.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts the terminator, so a line holds at most 1023 bytes.
constexpr int kInputSize = 1024;

void DrawLog(const char* text, void*) {
    ImGui::TextUnformatted(text);
}

// Contents draws the log and the command line, whose callbacks search for candidates, move the
// highlight and insert the choice. Enter or a click in the popup only records the choice in
// chosen; the field's next callback puts it into the text, since ImGui edits its own copy while
// the field is active.
class LFLogWindow : public LFDebugWindowBase {
  public:
    LFLogWindow() : LFDebugWindowBase("Log", DEBUG_FLAG_LOG) {}

    void DrawContents() override {
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
        bool consoleFocused = false;
        bool drawn = false;
        if (ImGui::Begin("console", &open)) {
            drawn = true;
            Contents();
        }
        PostDraw();
        // Has to be read before End, while the console is still the current window.
        consoleFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
        ImGui::End();
        // The popup is a window of its own, so it is drawn after End. It needs the position and
        // size that Contents has just measured.
        if (popupOpen && drawn) {
            const bool popupFocused = Popup();
            // A click in the popup takes the focus from the console, so the list closes only when
            // neither has it.
            if (!consoleFocused && !popupFocused) popupOpen = false;
        }
    }

  private:
    void Contents() {
        const ImGuiStyle& style = ImGui::GetStyle();
        // The negative child height below leaves this much room under the log for the separator
        // and the command line.
        const float reserve = style.ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("scrolling", ImVec2(0, -reserve), false,
                          ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
        OverlayLog_WithText(&DrawLog, nullptr);
        // Runs on each draw, which keeps the newest output in view.
        ImGui::SetScrollHereY(1.0f);
        ImGui::PopStyleVar();
        ImGui::EndChild();
        ImGui::Separator();
        if (ImGui::IsWindowAppearing() || refocus) {
            // Applies to the next widget, so it must come before the InputText.
            ImGui::SetKeyboardFocusHere();
            refocus = false;
        }
        ImGui::PushItemWidth(-12 * style.ItemSpacing.x);
        ImGuiInputTextFlags flags =
            ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
            ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways;
        if (popupOpen) flags |= ImGuiInputTextFlags_AlwaysOverwrite;
        if (ImGui::InputText("##Console", input, kInputSize, flags, &Callback, this)) Enter();
        // The choice is inserted by a callback that runs only while the field is active, and Enter
        // or a click in the popup has just deactivated it. The -1 refers to the widget before this
        // line.
        if (chosen != -1) ImGui::SetKeyboardFocusHere(-1);
        popupPos = ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
        popupSize = ImVec2(ImGui::GetItemRectSize().x - 60, ImGui::GetFrameHeight() * 4);
        // Returns the focus to the command line when nothing is active. A mouse click is left out
        // so that the buttons and the log can still be used.
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
            !ImGui::IsAnyItemActive() && !ImGui::IsMouseClicked(0)) {
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
                popupOpen = false;
                chosen = highlighted = -1;
                input[0] = 0;
            }
            ImGui::SetKeyboardFocusHere(-1);
        }
        ImGui::PopItemWidth();
        ImGui::SameLine();
        if (ImGui::Button("Clear")) OverlayLog_Clear();
        ImGui::SameLine();
        if (ImGui::Button("Copy")) ImGui::LogToClipboard();
    }

    void Enter() {
        // With the popup open, Enter picks the highlighted candidate and does not run the line.
        if (popupOpen) {
            chosen = highlighted;
            return;
        }
        const std::string line = input;
        const std::vector<std::string> tokens = OverlayConsole_Tokenize(line);
        // A blank line is neither remembered nor run, but the reset below still happens.
        if (!tokens.empty()) {
            history.Append(line);
            RunnerConsole->Output(">%s\n", line.c_str());
            OverlayConsole_Execute(tokens, false);
        }
        input[0] = 0;
        // Enter deactivates the field, so the next draw must focus it again for further typing.
        refocus = true;
        history.ResetCursor();
        popupOpen = false;
        highlighted = -1;
    }

    // The candidates as selectable items under the command line; true when it has the focus.
    bool Popup() {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
        ImGui::SetNextWindowPos(popupPos);
        ImGui::SetNextWindowSize(popupSize);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoNav |
                                       ImGuiWindowFlags_HorizontalScrollbar;
        ImGui::Begin("input_popup", nullptr, flags);
        ImGui::PushAllowKeyboardFocus(false);
        for (int i = 0; i < int(candidates.size()); ++i) {
            // Only records the click; Always inserts the candidate and closes the popup.
            if (ImGui::Selectable(candidates[size_t(i)], i == highlighted)) chosen = i;
            if (i == highlighted && scrollToSelected) {
                ImGui::SetScrollHereY(0.5f);
                scrollToSelected = false;
            }
        }
        const bool focused = ImGui::IsWindowFocused();
        ImGui::PopAllowKeyboardFocus();
        ImGui::End();
        ImGui::PopStyleVar();
        return focused;
    }

    // The word before the cursor: back to white space (which belongs to it) or the start.
    static int WordStart(const ImGuiInputTextCallbackData* data) {
        // The scan starts at the character under the cursor, which is the terminator at the end of
        // the text. For "ab cd" with the cursor at 5 it stops at the space and returns 2.
        int p = data->CursorPos;
        while (p > 0 && !std::isspace(static_cast<unsigned char>(data->Buf[p])))
            --p;
        return p;
    }

    void Complete(ImGuiInputTextCallbackData* data) {
        const int start = WordStart(data);
        const int length = data->CursorPos - start;
        // Always calls this on every callback while the popup is open; skipping an unchanged
        // length avoids a search each time. Words shorter than 2 characters, counting the leading
        // space, are not searched.
        if (length < 2 || length == lastWordLength) return;
        lastWordLength = length;
        candidates = OverlayConsole_FindCandidates(std::string(data->Buf + start, size_t(length)));
        if (candidates.empty()) return;
        popupOpen = true;
        highlighted = 0;
        refocus = true;
    }

    void History(ImGuiInputTextCallbackData* data) {
        const bool up = data->EventKey == ImGuiKey_UpArrow;
        if (popupOpen) {
            const int count = int(candidates.size());
            if (count == 0) return;
            // Wraps at both ends: with 3 candidates, up from 0 gives 2 and down from 2 gives 0.
            highlighted = up ? (highlighted - 1 < 0 ? count - 1 : highlighted - 1) % count
                             : (highlighted + 1) % count;
            scrollToSelected = true;
            return;
        }
        const std::string* line = history.Move(up);
        // Null means there is no line to move to, and the text stays as it is.
        if (!line) return;
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, line->c_str());
    }

    void Always(ImGuiInputTextCallbackData* data) {
        if (popupOpen && chosen == -1) Complete(data);
        if (chosen == -1) return;
        // The list may have become shorter or empty since the choice was made; the popup then
        // closes without inserting anything.
        if (chosen < int(candidates.size())) {
            const int start = WordStart(data);
            // Only the part of the word before the cursor is replaced; the text after it stays.
            data->DeleteChars(start, data->CursorPos - start);
            data->InsertChars(start, candidates[size_t(chosen)]);
        }
        popupOpen = false;
        chosen = highlighted = -1;
    }

    // ImGui takes a plain function, so the window arrives through UserData, set from this in
    // Contents.
    static int Callback(ImGuiInputTextCallbackData* data) {
        auto* window = static_cast<LFLogWindow*>(data->UserData);
        if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion) window->Complete(data);
        if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory) window->History(data);
        if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) window->Always(data);
        return 0;
    }

    bool refocus = true;
    char input[kInputSize] = {};
    bool scrollToSelected = false;
    bool popupOpen = false;
    // The candidate waiting to be inserted, or -1 for none.
    int chosen = -1;
    int highlighted = -1;
    int lastWordLength = -1;
    // Pointers only: the names must outlive the list.
    std::vector<const char*> candidates;
    OverlayHistory history;
    ImVec2 popupPos, popupSize;
};

} // namespace

LFDebugWindowBase* LogWindow_Create() {
    return new LFLogWindow();
}
