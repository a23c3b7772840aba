// The fake backend and the fixture of the window-layer tests.
#include "window_fake_backend.h"

#include "platform/window/window_codes.h"

#include <cstring>

// Stands in for the operating system under the window layer, so tests run with scripted events and
// a clock that does not follow real time. Events queued by a test or by the backend itself are
// handed out through PollEvent, and requests are kept as plain records to check. Windows made by
// the fixture share one procedure, which logs each call and lets the test's handler answer before
// the default does. SetUp must install the clock and backend before a window is made, and TearDown
// removes them.
int64_t g_fakeNow = 0;

namespace {

// The window procedure is a plain function with no fixture argument, so it reaches the running
// test through this pointer, set only between SetUp and TearDown.
WindowLayerTest* g_current = nullptr;

int64_t FakeNow() {
    return g_fakeNow;
}

intptr_t RecordingProc(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace

bool FakeWindowBackend::PollEvent(OsEvent& out) {
    if (events.empty()) return false;
    out = events.front();
    events.pop_front();
    return true;
}

// Returns at once instead of sleeping. Every timeout is recorded, but only a positive one moves
// the clock: waiting 5000 at time 0 makes it 5000, while zero or a negative value leaves it alone.
void FakeWindowBackend::WaitEvent(int64_t timeoutMicros) {
    waits.push_back(timeoutMicros);
    if (timeoutMicros > 0) g_fakeNow += timeoutMicros;
}

// Only queues the event, as a system would report the change later; the window's record is not
// touched.
void FakeWindowBackend::Minimize(uint32_t id) {
    events.push_back(WindowEvent(id, OsEventKind::Minimized));
}

void FakeWindowBackend::Maximize(uint32_t id) {
    events.push_back(WindowEvent(id, OsEventKind::Maximized));
}

void FakeWindowBackend::Restore(uint32_t id) {
    events.push_back(WindowEvent(id, OsEventKind::Restored));
}

uint32_t FakeWindowBackend::CreateWindow(const char* caption, const OsRect& client, bool bordered,
                                         bool resizable, bool visible, bool opengl) {
    const uint32_t id = nextId++;
    FakeWindow& window = windows[id];
    window.caption = caption;
    window.client = client;
    window.bordered = bordered;
    window.resizable = resizable;
    window.visible = visible;
    window.opengl = opengl;
    return id;
}

void FakeWindowBackend::SetDecoration(uint32_t id, bool bordered, bool resizable) {
    // Unlike the indexing in CreateWindow, at() throws for an unknown id rather than adding a
    // window.
    windows.at(id).bordered = bordered;
    windows.at(id).resizable = resizable;
}

void FakeWindowBackend::SetSizeLimits(uint32_t id, int32_t minWidth, int32_t minHeight,
                                      int32_t maxWidth, int32_t maxHeight) {
    FakeWindow& window = windows.at(id);
    window.minWidth = minWidth;
    window.minHeight = minHeight;
    window.maxWidth = maxWidth;
    window.maxHeight = maxHeight;
}

OsEvent KeyEvent(uint32_t windowId, uint16_t usage, bool down, uint16_t modifiers, uint32_t keySym,
                 bool repeat) {
    OsEvent event;
    event.kind = OsEventKind::Key;
    event.windowId = windowId;
    event.scancode = usage;
    event.down = down;
    event.modifiers = modifiers;
    event.keySym = keySym;
    event.repeat = repeat;
    return event;
}

OsEvent TextEvent(uint32_t windowId, const char* utf8) {
    OsEvent event;
    event.kind = OsEventKind::Text;
    event.windowId = windowId;
    // Text longer than the buffer is cut by bytes, which may fall inside a UTF-8 character.
    std::strncpy(event.text, utf8, sizeof(event.text) - 1);
    return event;
}

OsEvent WindowEvent(uint32_t windowId, OsEventKind kind, int32_t a, int32_t b) {
    OsEvent event;
    event.kind = kind;
    event.windowId = windowId;
    // Both pairs are filled, so the same helper serves events that carry a position and events
    // that carry a size.
    event.x = event.width = a;
    event.y = event.height = b;
    return event;
}

namespace {

intptr_t RecordingProc(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const ProcCall call{window, message, wParam, lParam};
    // Logged before the handler runs, so messages sent from inside it appear after this one. The
    // handler gets the local copy, which stays valid if such calls make the list grow.
    g_current->calls.push_back(call);
    intptr_t result = 0;
    if (g_current->handler && g_current->handler(call, result)) return result;
    return OsWindow_DefProc(window, message, wParam, lParam);
}

} // namespace

void WindowLayerTest::SetUp() {
    g_current = this;
    g_fakeNow = 0;
    OsWindow_SetClock(&FakeNow);
    OsWindow_SetBackend(&backend);
}

void WindowLayerTest::TearDown() {
    handler = nullptr; // it may hold the test body's locals
    // Done while g_current is still set, so a procedure called during the removal would still find
    // its fixture.
    OsWindow_SetBackend(nullptr);
    OsWindow_SetClock(nullptr);
    g_current = nullptr;
}

CWindow* WindowLayerTest::MakeWindow(uint32_t style, OsRect rect, OsCursorShape cursor) {
    OsWindowDesc desc;
    desc.caption = "test";
    desc.style = style;
    desc.rect = rect;
    desc.proc = &RecordingProc;
    desc.cursor = cursor;
    CWindow* window = OsWindow_Create(desc);
    // Drops the messages sent during creation, so a test sees only what follows. A handler set
    // earlier has already been given them.
    calls.clear();
    return window;
}

uint32_t WindowLayerTest::IdOf(CWindow* window) {
    // The native handle is compared with the record's address, so records must not move while
    // their windows exist.
    for (const auto& [id, fake] : backend.windows)
        if (OsWindow_GetNativeHandle(window) == &fake) return id;
    ADD_FAILURE() << "window unknown to the backend";
    return 0;
}

std::vector<OsMessage> WindowLayerTest::Drain() {
    std::vector<OsMessage> out;
    OsMessage message;
    // Messages are taken off without being dispatched, so a test can inspect them.
    while (OsMessage_Peek(message, true))
        out.push_back(message);
    return out;
}

void WindowLayerTest::Pump() {
    OsMessage message;
    // Messages posted during a dispatch are handled in the same loop, so a handler that posts a
    // new one every time would keep it from ending.
    while (OsMessage_Peek(message, true))
        OsMessage_Dispatch(message);
}

std::vector<uint32_t> WindowLayerTest::CalledMessages() const {
    std::vector<uint32_t> out;
    for (const ProcCall& call : calls)
        out.push_back(call.message);
    return out;
}
