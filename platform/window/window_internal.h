// State and helpers shared by the window layer's own files: the window record, the window
// list, queue entry points for the event translation, and the per-part resets.
#pragma once

#include "platform/window/window.h"

#include <string>
#include <vector>

struct OsEvent;

enum class OsShowState : uint8_t { Normal, Minimized, Maximized };

class CWindow {
  public:
    uint32_t id = 0; // the backend's id
    OsWindowProc proc = nullptr;
    std::string caption;
    uint32_t style = 0;
    OsRect client; // client area in screen coordinates
    OsCursorShape cursor = OsCursorShape::Arrow;
    OsFullscreen fullscreen = OsFullscreen::Off;
    OsShowState showState = OsShowState::Normal;
    bool visible = false;
    bool focus = false;
};

// Live windows in creation order.
const std::vector<CWindow*>& OsWindow_All();
CWindow* OsWindow_FromId(uint32_t id);
// The frame around the client area of a window of this style: left, top, right, bottom.
OsRect OsWindow_FrameInsets(uint32_t style);
// Focus moved to or from the window: the activation messages are queued.
void OsWindow_ApplyFocus(CWindow* window, bool focus);
// The window lost the focus and with it the capture: WM_CAPTURECHANGED is queued.
void OsWindow_DropCapture(CWindow* window);
void OsWindow_DestroyAll();

// Queues a message from the main thread without waking a waiting backend.
void OsQueue_Post(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Drops the messages queued for the window; a WM_QUIT among them becomes a thread message.
void OsQueue_Forget(CWindow* window);
void OsQueue_Reset();
int64_t OsClock_Now();

// Whether a quit signal has come since the last call.
bool OsWindow_TakeQuitSignal();
// Turns one backend event into messages.
void OsTranslate_Event(const OsEvent& event);
void OsTranslate_Key(CWindow* window, const OsEvent& event);
void OsTranslate_Text(CWindow* window, const OsEvent& event);
void OsTranslate_Mouse(CWindow* window, const OsEvent& event);
void OsTranslate_Touch(CWindow* window, const OsEvent& event);
// Modifier bits of the last key event (OSMOD_*).
uint16_t OsTranslate_Modifiers();
void OsTranslate_ResetKeys();
void OsTranslate_ResetPointers();

// Key state as of the key messages taken from the queue.
void OsKeyState_Take(const OsMessage& message);
void OsKeyState_Reset();

// A due WM_TIMER, if any, restarting its timer when removed.
bool OsTimer_TakeDue(OsMessage& out, bool remove);
// Microseconds until the next timer is due: 0 when one is due, -1 when there is none.
int64_t OsTimer_TimeToNext();
void OsTimer_KillWindow(CWindow* window);
void OsTimer_Reset();

void OsWindow_SetLastError(const char* text);
// Frees the cursors made for the shapes.
void OsCursor_Release();
