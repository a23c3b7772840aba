// A window-layer backend without SDL for tests: it records what the layer asks of it, hands
// out injected events and advances a fake clock where the layer would wait.
#pragma once

#include "platform/window/window.h"
#include "platform/window/window_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct FakeWindow {
    std::string caption;
    OsRect client;
    bool bordered = false;
    bool resizable = false;
    bool visible = false;
    bool opengl = false;
    OsFullscreen fullscreen = OsFullscreen::Off;
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

class FakeWindowBackend final : public OsWindowBackend {
  public:
    std::deque<OsEvent> events;
    std::map<uint32_t, FakeWindow> windows;
    std::vector<int64_t> waits;
    std::atomic<int> wakes{0};
    bool canFocus = false;
    bool captured = false;
    bool desktopCovered = false;
    bool refuseFullscreen = false;
    bool textInput = true;
    std::vector<OsDisplay> displays; // none unless a test adds them
    uint32_t nextId = 1;

    bool PollEvent(OsEvent& out) override;
    void WaitEvent(int64_t timeoutMicros) override;
    void Wake() override { ++wakes; }
    uint32_t CreateWindow(const char* caption, const OsRect& client, bool bordered, bool resizable,
                          bool visible, bool opengl) override;
    void DestroyWindow(uint32_t id) override { windows.erase(id); }
    void* NativeHandle(uint32_t id) override { return &windows.at(id); }
    void SetCaption(uint32_t id, const char* utf8) override { windows.at(id).caption = utf8; }
    void SetIcon(uint32_t, const uint32_t*, int32_t, int32_t) override {}
    void SetClientRect(uint32_t id, const OsRect& client) override {
        windows.at(id).client = client;
    }
    void SetDecoration(uint32_t id, bool bordered, bool resizable) override;
    void SetSizeLimits(uint32_t id, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                       int32_t maxHeight) override;
    void SetVisible(uint32_t id, bool visible) override { windows.at(id).visible = visible; }
    // The state changes come back as events, as a backend reports them.
    void Minimize(uint32_t id) override;
    void Maximize(uint32_t id) override;
    void Restore(uint32_t id) override;
    void Raise(uint32_t) override {}
    bool SetFullscreen(uint32_t id, OsFullscreen mode) override {
        if (refuseFullscreen) return false;
        windows.at(id).fullscreen = mode;
        return true;
    }
    int32_t DisplayIndex(uint32_t) override { return 0; }
    bool SetFocus(uint32_t) override { return canFocus; }
    void SetCapture(bool on) override { captured = on; }
    void SetTextInput(bool on) override { textInput = on; }
    bool TextInputActive() override { return textInput; }
    bool DesktopOccluded(uint32_t) override { return desktopCovered; }
    int32_t DisplayCount() override { return int32_t(displays.size()); }
    bool GetDisplay(int32_t index, OsDisplay& out) override {
        out = displays.at(size_t(index));
        return true;
    }
};

// The fake clock the layer reads during tests, in microseconds.
extern int64_t g_fakeNow;

// One call of the recording window procedure.
struct ProcCall {
    CWindow* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Events as a backend reports them.
OsEvent KeyEvent(uint32_t windowId, uint16_t usage, bool down, uint16_t modifiers = 0,
                 uint32_t keySym = 0, bool repeat = false);
OsEvent TextEvent(uint32_t windowId, const char* utf8);
OsEvent WindowEvent(uint32_t windowId, OsEventKind kind, int32_t a = 0, int32_t b = 0);

// Installs the fake backend and clock; windows get a procedure that records every call and
// then passes it to an optional handler, else to default handling.
class WindowLayerTest : public testing::Test {
  public:
    FakeWindowBackend backend;
    std::vector<ProcCall> calls;
    std::function<bool(const ProcCall&, intptr_t&)> handler; // true: handled, result set

    void SetUp() override;
    void TearDown() override;

    CWindow* MakeWindow(uint32_t style = 0, OsRect rect = {100, 50, 740, 530},
                        OsCursorShape cursor = OsCursorShape::Arrow);
    uint32_t IdOf(CWindow* window);
    // Takes every waiting message without dispatching.
    std::vector<OsMessage> Drain();
    // Takes and dispatches every waiting message.
    void Pump();
    std::vector<uint32_t> CalledMessages() const;
};
