// The modeless dialogs as SDL windows whose title carries the text and the typed fields. The
// window layer drains SDL's queue; an event watch hands this layer its own windows' events.
#include "platform/dialog/dialog_line.h"
#include "platform/dialog/dialog_modeless.h"
#include "platform/dialog/dialog_prompt.h"

#include <SDL.h>

#include <map>
#include <strings.h>

namespace {

// Keeps each dialog in a map under its handle, from Open until Close. SDL's event watch finds the
// dialog by window id, edits its fields or settles its state, and marks the title as stale. The
// owner's Poll then redraws the title and reads the answer. An answered dialog keeps its window
// and entry until Close, so the owner must close each handle it opened.
constexpr int kDialogWidth = 480;
constexpr int kDialogHeight = 64;

// One dialog from Open to Close; window stays null when it is windowless or could not be shown.
struct Dialog {
    OsDialogRequest request;
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    OsDialogState state = OsDialogState::Open;
    int32_t field = 0; // the field being typed in
    // Set by the event watch and cleared by Poll, which does the actual title change.
    bool retitle = false;
    bool typing = false; // text input was on before the window opened
};

// Handles only count up, so the map's key order is also the order of opening.
std::map<int32_t, Dialog> g_dialogs;
int32_t g_nextHandle = 1;
bool g_windowless = false;
// One watch serves all dialogs: added with the first window, removed when the map becomes empty.
bool g_watching = false;

// explicit_bzero is used because a plain memset before the clear could be optimised away. It must
// run first, while size() still covers the text.
void Wipe(std::string& text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

void Forget(Dialog& dialog) {
    for (std::string& field : dialog.request.fields)
        Wipe(field);
    Wipe(dialog.request.text);
}

std::string Title(const Dialog& dialog) {
    const OsDialogRequest& r = dialog.request;
    // The underscore marks the field being typed in, so on a login Tab visibly moves it.
    const auto field = [&dialog](int32_t i, bool hidden) {
        return DialogLine_Shown(dialog.request.fields[i], hidden) + (dialog.field == i ? "_" : "");
    };
    switch (r.kind) {
    case OsDialogKind::Prompt:
        return r.text + " " + field(0, false);
    case OsDialogKind::Question:
        return r.text + " [Enter: Yes, Esc: No]";
    case OsDialogKind::Message:
        return r.text + " [Enter: OK]";
    case OsDialogKind::Login:
        return "Username: " + field(0, false) + "  Password: " + field(1, true);
    }
    return r.text;
}

// The first answer stands; later calls change nothing. A message counts as accepted even when
// Escape or the window's close button ends it.
void Settle(Dialog& dialog, bool accept) {
    if (dialog.state != OsDialogState::Open) return;
    if (dialog.request.kind == OsDialogKind::Message) accept = true;
    dialog.state = accept ? OsDialogState::Accepted : OsDialogState::Cancelled;
}

// Null for windows that are not dialogs, such as the game's own, so their events pass by
// untouched.
Dialog* FindByWindow(Uint32 windowId) {
    for (auto& [handle, dialog] : g_dialogs)
        if (dialog.window && dialog.windowId == windowId) return &dialog;
    return nullptr;
}

bool Typed(const Dialog& dialog) {
    return dialog.request.kind == OsDialogKind::Prompt ||
           dialog.request.kind == OsDialogKind::Login;
}

void OnKey(Dialog& dialog, SDL_Keycode key) {
    std::string& line = dialog.request.fields[dialog.field];
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        Settle(dialog, true);
    else if (key == SDLK_ESCAPE)
        Settle(dialog, false);
    else if (key == SDLK_BACKSPACE && Typed(dialog))
        DialogLine_Backspace(line);
    else if (key == SDLK_TAB && dialog.request.kind == OsDialogKind::Login)
        dialog.field = 1 - dialog.field;
}

// Called by SDL as each event is queued; only the dialogs' window events are taken (the others
// may come from any thread).
int SDLCALL Watch(void*, SDL_Event* event) {
    Dialog* dialog = nullptr;
    switch (event->type) {
    case SDL_TEXTINPUT:
        dialog = FindByWindow(event->text.windowID);
        // Text that arrives after the answer is dropped, so it can't alter an accepted line.
        if (dialog && Typed(*dialog) && dialog->state == OsDialogState::Open)
            dialog->request.fields[dialog->field] += event->text.text;
        break;
    case SDL_KEYDOWN:
        dialog = FindByWindow(event->key.windowID);
        if (dialog) OnKey(*dialog, event->key.keysym.sym);
        break;
    case SDL_WINDOWEVENT:
        dialog = FindByWindow(event->window.windowID);
        if (dialog && event->window.event == SDL_WINDOWEVENT_CLOSE) Settle(*dialog, false);
        break;
    default:
        break;
    }
    if (dialog) dialog->retitle = true;
    // SDL ignores an event watch's result, so the event still reaches the normal queue.
    return 0;
}

void OpenWindow(Dialog& dialog) {
    dialog.window = SDL_CreateWindow(dialog.request.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, kDialogWidth, kDialogHeight,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!dialog.window) {
        // A failed window counts as a cancel, so an owner that polls gets an answer instead of
        // waiting forever.
        dialog.state = OsDialogState::Cancelled;
        return;
    }
    dialog.windowId = SDL_GetWindowID(dialog.window);
    if (!g_watching) SDL_AddEventWatch(Watch, nullptr);
    g_watching = true;
    // Must be read before SDL_StartTextInput, since Close uses it to decide whether to turn text
    // input off again.
    dialog.typing = SDL_IsTextInputActive();
    if (Typed(dialog)) SDL_StartTextInput();
    SDL_SetWindowTitle(dialog.window, Title(dialog).c_str());
    SDL_RaiseWindow(dialog.window);
}

} // namespace

int32_t OsDialog_Open(const OsDialogRequest& request) {
    const int32_t handle = g_nextHandle++;
    Dialog& dialog = g_dialogs[handle];
    dialog.request = request;
    // Left open without a window: only OsDialog_Answer can settle it.
    if (g_windowless) return handle;
    if (OsDialog_CanShow())
        OpenWindow(dialog);
    else
        dialog.state = OsDialogState::Cancelled;
    return handle;
}

OsDialogState OsDialog_Poll(int32_t handle, std::string (&fields)[OS_DIALOG_FIELDS]) {
    auto it = g_dialogs.find(handle);
    // An unknown or already closed handle reads as cancelled.
    if (it == g_dialogs.end()) return OsDialogState::Cancelled;
    Dialog& dialog = it->second;
    if (dialog.retitle && dialog.window) SDL_SetWindowTitle(dialog.window, Title(dialog).c_str());
    dialog.retitle = false;
    // Only an accepted dialog writes to the caller's fields; while open or after a cancel they
    // keep their contents.
    if (dialog.state == OsDialogState::Accepted)
        for (int32_t i = 0; i < OS_DIALOG_FIELDS; ++i)
            fields[i] = dialog.request.fields[i];
    return dialog.state;
}

void OsDialog_Close(int32_t handle) {
    auto it = g_dialogs.find(handle);
    if (it == g_dialogs.end()) return;
    Dialog& dialog = it->second;
    if (dialog.window) {
        // Text input that was already on before this dialog opened is left running.
        if (Typed(dialog) && !dialog.typing) SDL_StopTextInput();
        SDL_DestroyWindow(dialog.window);
    }
    // The texts, a password among them, are wiped before erase releases their memory.
    Forget(dialog);
    g_dialogs.erase(it);
    if (g_watching && g_dialogs.empty()) {
        SDL_DelEventWatch(Watch, nullptr);
        g_watching = false;
    }
}

void OsDialog_Answer(int32_t handle, bool accept, const std::vector<std::string>& fields) {
    auto it = g_dialogs.find(handle);
    if (it == g_dialogs.end() || it->second.state != OsDialogState::Open) return;
    // Entries beyond the second are ignored, and fields not given keep the text they have.
    for (size_t i = 0; i < fields.size() && i < size_t(OS_DIALOG_FIELDS); ++i)
        it->second.request.fields[i] = fields[i];
    Settle(it->second, accept);
}

void OsDialog_SetWindowless(bool on) {
    g_windowless = on;
}

std::vector<std::pair<int32_t, OsDialogRequest>> OsDialog_OpenDialogs() {
    std::vector<std::pair<int32_t, OsDialogRequest>> open;
    // Answered dialogs that have not been closed yet are left out.
    for (const auto& [handle, dialog] : g_dialogs)
        if (dialog.state == OsDialogState::Open) open.emplace_back(handle, dialog.request);
    return open;
}
