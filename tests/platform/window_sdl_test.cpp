// The window layer on SDL's offscreen video driver: a real window that an OpenGL 3.3 core
// context can be made on, sized and pumped, with the clipboard; the driver has no display.
#include "platform/window/window.h"
#include "platform/window/window_codes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// The GL driver leaves allocations behind when it is unloaded; leak checks of this binary in
// sanitizer builds would report only those.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

std::vector<uint32_t> g_messages;

intptr_t Proc(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    g_messages.push_back(message);
    return OsWindow_DefProc(window, message, wParam, lParam);
}

class WindowSdl : public testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(OsWindow_Startup()) << OsWindow_LastError();
        g_messages.clear();
    }
    void TearDown() override { OsWindow_Shutdown(); }
};

TEST_F(WindowSdl, RealWindowIsSizedAndPumped) {
    OsRect outer{40, 30, 360, 270};
    OsWindow_AdjustRect(outer, WS_OVERLAPPEDWINDOW);
    OsWindowDesc desc;
    desc.caption = "sdl test";
    desc.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    desc.rect = outer;
    desc.proc = &Proc;
    CWindow* window = OsWindow_Create(desc);
    ASSERT_NE(window, nullptr) << OsWindow_LastError();
    EXPECT_EQ(g_messages, (std::vector<uint32_t>{WM_GETMINMAXINFO, WM_SIZE, WM_MOVE}));

    auto* native = static_cast<SDL_Window*>(OsWindow_GetNativeHandle(window));
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_OPENGL);
    EXPECT_STREQ(SDL_GetWindowTitle(native), "sdl test");
    int width = 0, height = 0;
    SDL_GetWindowSize(native, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    SDL_GLContext context = SDL_GL_CreateContext(native);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    // The context's own answer: GL_MAJOR_VERSION, GL_MINOR_VERSION, GL_CONTEXT_PROFILE_MASK.
    using GetIntegerv = void (*)(unsigned, int*);
    auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    ASSERT_NE(getIntegerv, nullptr);
    int major = 0, minor = 0, profile = 0;
    getIntegerv(0x821B, &major);
    getIntegerv(0x821C, &minor);
    getIntegerv(0x9126, &profile);
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_EQ(profile & 0x1, 0x1) << "core profile";
    SDL_GL_DeleteContext(context);

    // A size the layer sets is told once, though SDL reports it again.
    g_messages.clear();
    OsRect bigger{40, 30, 680, 510};
    OsWindow_AdjustRect(bigger, WS_OVERLAPPEDWINDOW);
    OsWindow_SetRect(window, bigger);
    EXPECT_EQ(g_messages, std::vector<uint32_t>{WM_SIZE});
    OsMessage_Post(window, WM_USER, 0, 0);
    OsMessage message;
    std::vector<uint32_t> taken;
    while (OsMessage_Peek(message, true))
        taken.push_back(message.message);
    EXPECT_EQ(taken, std::vector<uint32_t>{WM_USER});
    SDL_GetWindowSize(native, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // The offscreen driver cannot move the focus, so the layer grants it.
    OsWindow_SetFocus(window);
    EXPECT_TRUE(OsWindow_HasFocus(window));

    // Events pushed into SDL's queue come out as messages.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(native);
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    bool closed = false;
    while (OsMessage_Peek(message, true))
        closed = closed || message.message == WM_CLOSE;
    EXPECT_TRUE(closed);

    OsWindow_Destroy(window);
    EXPECT_EQ(g_messages.back(), WM_DESTROY);
}

TEST_F(WindowSdl, ClipboardAndDisplays) {
    EXPECT_TRUE(OsClipboard_SetText("h\xC3\xA9llo"));
    EXPECT_TRUE(OsClipboard_HasText());
    EXPECT_EQ(OsClipboard_GetText(), "h\xC3\xA9llo");

    // The display the offscreen driver reports stands for no screen: windows are not fitted to
    // it, and full screen leaves a window as it is.
    EXPECT_EQ(OsDisplay_Count(), 0);
    OsDisplay display;
    EXPECT_FALSE(OsDisplay_Get(0, display));

    OsCursor_SetShape(OsCursorShape::None);
    EXPECT_EQ(OsCursor_GetShape(), OsCursorShape::None);
    OsCursor_SetShape(OsCursorShape::IBeam);
    EXPECT_EQ(OsCursor_GetShape(), OsCursorShape::IBeam);
}

} // namespace
