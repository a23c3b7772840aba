// The main window on the window layer's fake backend: how the header's flags shape it, and
// what each message does to the input state, the focus, the capture, the display-change
// countdown, full screen, the cursor and the quit request.
#include "platform/window/window_codes.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/input/gamepad_slots.h"
#include "runner/input/io_state.h"
#include "runner/lib/system/os_pause_event.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/window/game_change.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/window_proc.h"
#include "tests/core/capture_console.h"
#include "tests/platform/window_fake_backend.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// HID usages of the keys used here.
constexpr uint16_t kUsageA = 4;
constexpr uint16_t kUsageEnter = 40;
constexpr uint16_t kUsageF4 = 61;
constexpr uint16_t kUsageLeftShift = 225;
constexpr uint16_t kUsageLeftAlt = 226;
constexpr uint16_t kUsageRightControl = 228;

// A window that cannot be resized by hand: unlike WS_OVERLAPPEDWINDOW it has neither the sizing
// border nor the maximise box.
constexpr uint32_t kCaptioned = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

OsEvent Button(uint32_t id, OsMouseButton button, bool down, int32_t x, int32_t y) {
    OsEvent event;
    event.kind = OsEventKind::MouseButton;
    event.windowId = id;
    event.button = button;
    event.down = down;
    event.x = x;
    event.y = y;
    return event;
}

// Right and bottom are one past the last pixel: Display(1366, 0, 1920, 1080) spans 1366 to 3286.
// The display at the origin counts as the primary one, so a test places one there.
OsDisplay Display(int32_t left, int32_t top, int32_t width, int32_t height) {
    OsDisplay display;
    display.bounds = {left, top, left + width, top + height};
    display.workArea = display.bounds;
    display.primary = left == 0 && top == 0;
    return display;
}

// A test calls Create, feeds the window through Events or Send, and then reads the globals that
// the window code changed. Events goes through the fake backend's queue, while Send gives one
// message to the window and returns its answer.
class MainWindow : public WindowLayerTest {
  protected:
    CWindow* window = nullptr;
    uint32_t id = 0;
    CaptureConsole runner;
    CaptureConsole startup;

    void SetUp() override {
        WindowLayerTest::SetUp();
        // The consoles are swapped before a window exists, so text printed during creation is
        // captured too.
        m_swapRunner.emplace(RunnerConsole, &runner);
        m_swapStartup.emplace(StartupConsole, &startup);
        g_RunnerSettings = RunnerSettings();
        g_GameOptions = GameOptionsState();
        g_DisplayChange = DisplayChange();
        SharedRunnerBlock_Init();
        IO_Init();
        // A pause request left from an earlier test would be taken for this test's own, so it is
        // consumed here.
        OS_TakePauseEventRequest();
    }
    void TearDown() override {
        // The window goes while its consoles and the backend are still in place; the base fixture
        // is torn down last.
        Window_Destroy();
        Gamepad_Shutdown(); // the window made the pads: no slot keeps pointing at them
        m_swapStartup.reset();
        m_swapRunner.reset();
        WindowLayerTest::TearDown();
    }
    // Ends a previous window first, so a test can call it for several rows. Drain then clears what
    // creation queued. A failed ASSERT here returns from this helper alone, and the calling test
    // runs on.
    void Create(uint32_t flags = WINDOW_FLAG_SHOW_CURSOR | WINDOW_FLAG_RESIZABLE) {
        if (window) Window_Destroy();
        WindowCreateArgs args;
        args.width = 640;
        args.height = 480;
        args.optionFlags = flags;
        args.displayName = "My Game";
        window = Window_Create(args);
        ASSERT_NE(window, nullptr);
        id = IdOf(window);
        Drain();
    }
    // The whole list is queued before one Pump, so a key and its modifier arrive as one sequence.
    void Events(std::initializer_list<OsEvent> events) {
        for (const OsEvent& event : events)
            backend.events.push_back(event);
        Pump();
    }
    intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return OsMessage_Send(window, message, wParam, lParam);
    }
    // Takes the queue; true when WM_QUIT was in it.
    bool QuitAsked() {
        // The loop goes on after WM_QUIT and dispatches the rest, so other queued messages take
        // effect and the next call starts from an empty queue.
        bool quit = false;
        OsMessage message;
        while (OsMessage_Peek(message, true)) {
            if (message.message == WM_QUIT)
                quit = true;
            else
                OsMessage_Dispatch(message);
        }
        return quit;
    }

    // Starts as the game that `game_change` started does: the block is handed down by its
    // handle in the environment.
    static bool InheritBlock() {
        // The duplicate descriptor keeps the memory file open even if SharedRunnerBlock_Init
        // closes the first one.
        const int handle = dup(SharedRunnerBlock_Handle());
        char text[32];
        // The handle travels as hexadecimal digits without a prefix; a 32-bit int needs at most
        // eight.
        std::snprintf(text, sizeof text, "%X", handle);
        setenv(kRunnerBlockVariable, text, 1);
        SharedRunnerBlock_Init();
        return SharedRunnerBlock_Inherited();
    }

  private:
    // Optional, because the swap is made in SetUp and undone in TearDown, in reverse order, and
    // does not span the fixture's whole lifetime.
    std::optional<ConsoleSwap> m_swapRunner;
    std::optional<ConsoleSwap> m_swapStartup;
};

TEST_F(MainWindow, AGameStartedByGameChangeOpensWhereTheOldWindowWas) {
    // The old game's block, handed over through the environment as game_change does.
    SharedRunnerBlock& old = SharedRunnerBlock_Get();
    // These differ from the 640 x 480 that Create asks for, so a match below shows that the block
    // wins over the arguments.
    old.clientWidth = 800;
    old.clientHeight = 600;
    old.x = 300;
    old.y = 200;
    old.createStyle = WS_CAPTION | WS_SYSMENU;
    old.style = WS_CAPTION | WS_SYSMENU;
    ASSERT_TRUE(InheritBlock());
    // The variable is dropped once it has been read, so the SharedRunnerBlock_Init at the end of
    // the test makes a fresh block instead of inheriting again.
    EXPECT_EQ(std::getenv(kRunnerBlockVariable), nullptr);

    Create();
    // x and y start as the client area's corner (0, 0); the conversion gives its place on the
    // screen.
    int32_t width, height, x = 0, y = 0;
    OsWindow_GetClientSize(window, width, height);
    OsWindow_ClientToScreen(window, x, y);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(OsWindow_GetStyle(window), uint32_t(WS_CAPTION | WS_SYSMENU));
    SharedRunnerBlock_Init();
}

// The launch is only recorded: this process goes on.
int32_t SpawnNothing(const std::string&, const std::vector<std::string>&, const std::string&, int) {
    return 4242;
}
bool EndedAtOnce(int32_t) {
    return true;
}
// With shut-down and exit doing nothing, Shell_Execute returns and the test can inspect the window
// and the block it left.
void Stay() {}
void StayAfterExit(int32_t) {}

TEST_F(MainWindow, AMaximisedWindowIsHandedOverWithItsPlacement) {
    Create();
    // Taken before maximising: this normal rectangle is what must be handed over, not the
    // maximised one.
    const OsRect restored = OsWindow_GetRect(window);
    OsWindow_Maximize(window);
    Pump();
    ASSERT_TRUE(OsWindow_IsMaximized(window));
    const ShellHooks hooks = {SpawnNothing, EndedAtOnce, Stay, StayAfterExit};
    Shell_SetHooks(&hooks);
    Shell_Execute("next-game", "", "/");
    Shell_SetHooks(nullptr);
    const SharedWindowPlacement& p = SharedRunnerBlock_Get().placement;
    // Eleven four-byte values: length, flags, show command, two positions of two values and a
    // rectangle of four, so 11 x 4 = 44.
    EXPECT_EQ(p.length, 44u);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_EQ(p.showCommand, SW_SHOWMAXIMIZED);
    EXPECT_EQ(std::vector<int32_t>({p.minX, p.minY, p.maxX, p.maxY}),
              std::vector<int32_t>({-1, -1, -1, -1}));
    EXPECT_EQ(std::vector<int32_t>({p.left, p.top, p.right, p.bottom}),
              std::vector<int32_t>({restored.left, restored.top, restored.right, restored.bottom}));

    // The new game's window takes the rectangle and is maximised.
    ASSERT_TRUE(InheritBlock());
    Create();
    const OsRect placed = OsWindow_GetRect(window);
    EXPECT_EQ(std::vector<int32_t>({placed.left, placed.top, placed.right, placed.bottom}),
              std::vector<int32_t>({restored.left, restored.top, restored.right, restored.bottom}));
    EXPECT_TRUE(OsWindow_IsMaximized(window));
    SharedRunnerBlock_Init();
}

// game_change from exclusive full screen: before this game ends its window leaves full screen
// for a borderless window over the monitor, and the block still asks the new game for full
// screen.
TEST_F(MainWindow, GameChangeFromExclusiveFullScreenLeavesABorderlessWindow) {
    // One monitor, whose bounds are the rectangle the borderless window is expected to cover.
    backend.displays = {Display(0, 0, 1920, 1080)};
    Create();
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    // Sets the game's wish for full screen, which the block must still hold at the end. The
    // window's exclusive mode is set separately below.
    Window_SetFullscreen(true);
    // The game's own full screen is desktop full screen; a window can still be put into
    // exclusive mode through the window layer.
    ASSERT_TRUE(OsWindow_SetFullscreen(window, OsFullscreen::Exclusive));
    ASSERT_EQ(backend.windows[id].fullscreen, OsFullscreen::Exclusive);
    const ShellHooks hooks = {SpawnNothing, EndedAtOnce, Stay, StayAfterExit};
    Shell_SetHooks(&hooks);
    Shell_Execute("next-game", "", "/");
    Shell_SetHooks(nullptr);
    const FakeWindow& w = backend.windows[id];
    EXPECT_EQ(w.fullscreen, OsFullscreen::Off);
    EXPECT_FALSE(w.bordered);
    EXPECT_EQ(std::vector<int32_t>({w.client.left, w.client.top, w.client.right, w.client.bottom}),
              std::vector<int32_t>({0, 0, 1920, 1080}));
    EXPECT_TRUE(block.fullscreenWanted);
    // Searched for and not compared whole, since the launch may print other lines too.
    EXPECT_NE(runner.text.find("WARNING: game_change() called while in full-screen mode!"),
              std::string::npos);
    SharedRunnerBlock_Init();
}

TEST_F(MainWindow, HeaderFlagsShapeTheWindow) {
    // The borderless row also asks for resizing and still gets a fixed window. The wallpaper comes
    // from the runner settings instead of a flag, yet expects the same style and stored size as
    // full screen.
    const struct {
        const char* name;
        uint32_t flags;
        bool wallpaper;
        uint32_t style;
        bool resizable;
        OsCursorShape cursor;
        bool fullscreenSize;
    } cases[] = {
        {"captioned, arrow", WINDOW_FLAG_SHOW_CURSOR, false, kCaptioned, false,
         OsCursorShape::Arrow, false},
        {"resizable, no cursor", WINDOW_FLAG_RESIZABLE, false, WS_OVERLAPPEDWINDOW, true,
         OsCursorShape::None, false},
        {"borderless", WINDOW_FLAG_BORDERLESS | WINDOW_FLAG_RESIZABLE, false, WS_POPUP | WS_SYSMENU,
         false, OsCursorShape::None, false},
        {"full screen", WINDOW_FLAG_FULLSCREEN | WINDOW_FLAG_SHOW_CURSOR, false, WS_POPUP, false,
         OsCursorShape::Arrow, true},
        {"wallpaper", WINDOW_FLAG_SHOW_CURSOR, true, WS_POPUP, false, OsCursorShape::Arrow, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_RunnerSettings.wallpaper = c.wallpaper;
        // The block is renewed for each row, so that sizes stored by one row cannot satisfy the
        // checks of the next.
        SharedRunnerBlock_Init();
        Create(c.flags);
        const SharedRunnerBlock& block = SharedRunnerBlock_Get();
        EXPECT_EQ(OsWindow_GetStyle(window), c.style);
        EXPECT_EQ(backend.windows[id].resizable, c.resizable);
        EXPECT_FALSE(OsWindow_IsVisible(window));
        EXPECT_STREQ(OsWindow_GetCaption(window), "My Game");
        EXPECT_EQ(block.window, window);
        int32_t width, height;
        OsWindow_GetClientSize(window, width, height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_EQ(block.clientWidth, 640);
        const OsRect outer = OsWindow_GetRect(window);
        EXPECT_EQ(block.outerWidth, outer.right - outer.left);
        EXPECT_EQ(block.outerHeight, outer.bottom - outer.top);
        EXPECT_EQ(block.x, outer.left);
        // -1 is the block's start value, so ordinary windows leave the full-screen size unset.
        EXPECT_EQ(block.fullscreenWidth, c.fullscreenSize ? 640 : -1);
        // A shape that no row expects is set first, so the check proves the message changed it.
        OsCursor_SetShape(OsCursorShape::Wait);
        EXPECT_EQ(Send(WM_SETCURSOR, 0, Os_MakeLParam(HTCLIENT, 0)), 1);
        EXPECT_EQ(OsCursor_GetShape(), c.cursor);
    }
    // The show-cursor game option hides the arrow as well.
    g_RunnerSettings.wallpaper = false;
    g_GameOptions.showCursor = false;
    Create(WINDOW_FLAG_SHOW_CURSOR);
    Send(WM_SETCURSOR, 0, Os_MakeLParam(HTCLIENT, 0));
    EXPECT_EQ(OsCursor_GetShape(), OsCursorShape::None);
    // Destroying the windows between rows is not a request to quit, so no game_end line was
    // printed.
    EXPECT_EQ(startup.text, "");
}

// A display for the fake backend: its bounds, no panels, the primary one first.
TEST_F(MainWindow, AWindowLargerThanTheScreenIsFittedAndCentred) {
    backend.displays = {Display(0, 0, 1366, 768), Display(1366, 0, 1920, 1080)};
    const OsFrameMetrics frame = OsWindow_GetFrameMetrics();
    // Height lost to the frame: the caption and a border above and below. If it were 30, the first
    // row would expect a client area 1366 x 738 / 768 = 1312 wide and 738 high.
    const int32_t caption = frame.captionHeight + 2 * frame.frameHeight;
    struct Case {
        uint32_t flags;
        int32_t width, height; // the client size on the 1366 x 768 primary screen
    } cases[] = {
        // 1366 wide first (1080 x 1366 / 1920 = 768.4), then the caption's room: 1366 x
        // (768 - caption) / 768.
        {WINDOW_FLAG_KEEP_ASPECT, 1366 * (768 - caption) / 768, 768 - caption},
        {0, 1366, 768 - caption},
        {WINDOW_FLAG_BORDERLESS | WINDOW_FLAG_KEEP_ASPECT, 1366, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        if (window) Window_Destroy();
        WindowCreateArgs args;
        args.width = 1920;
        args.height = 1080;
        args.optionFlags = c.flags;
        window = Window_Create(args);
        ASSERT_NE(window, nullptr);
        int32_t width, height;
        OsWindow_GetClientSize(window, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        const OsRect outer = OsWindow_GetRect(window);
        // Left plus right equals the screen width when the gaps match. An odd remainder moves the
        // sum by one: gaps of 27 and 28 give 27 + 1338 = 1365.
        EXPECT_LE(std::abs(outer.left + outer.right - 1366), 1) << "centred on the primary screen";
        EXPECT_LE(std::abs(outer.top + outer.bottom - 768), 1);
        // The top edge must stay on the screen, or the caption could not be reached.
        EXPECT_GE(outer.top, 0);
    }
}

TEST_F(MainWindow, AWallpaperCoversTheMonitor) {
    backend.displays = {Display(0, 0, 1366, 768), Display(1366, 0, 1920, 1080)};
    g_RunnerSettings.wallpaper = true;
    g_RunnerSettings.monitorMode = MONITOR_MODE_INDEX;
    for (const int32_t index : {1, 5}) { // 5: no such monitor, the primary one
        SCOPED_TRACE(index);
        g_RunnerSettings.monitorIndex = index;
        if (window) Window_Destroy();
        WindowCreateArgs args;
        // Window_Create writes the monitor's size back into args, which is why the width and
        // height are read from it below.
        window = Window_Create(args);
        ASSERT_NE(window, nullptr);
        const OsRect expected = backend.displays[index == 1 ? 1 : 0].bounds;
        EXPECT_EQ(args.width, expected.right - expected.left);
        EXPECT_EQ(args.height, expected.bottom - expected.top);
        const OsRect outer = OsWindow_GetRect(window);
        EXPECT_EQ(
            std::vector<int32_t>({outer.left, outer.top, outer.right, outer.bottom}),
            std::vector<int32_t>({expected.left, expected.top, expected.right, expected.bottom}));
        EXPECT_EQ(SharedRunnerBlock_Get().fullscreenWidth, args.width);
    }
}

TEST_F(MainWindow, SizeMessagesRaiseADisplayChange) {
    Create();
    EXPECT_EQ(g_DisplayChange.countdown, 0) << "the first WM_SIZE is ignored";

    // Meant as the client area. OsWindow_AdjustRect grows it by the frame, so the window set from
    // it has a client area of exactly 800 x 600.
    OsRect outer = {0, 0, 800, 600};
    OsWindow_AdjustRect(outer, WS_OVERLAPPEDWINDOW);
    OsWindow_SetRect(window, outer);
    EXPECT_EQ(g_DisplayChange.countdown, DISPLAY_CHANGE_FRAMES);
    EXPECT_EQ(g_DisplayChange.width, 800);
    EXPECT_EQ(g_DisplayChange.height, 600);

    // Nothing new while one is pending.
    Events({WindowEvent(id, OsEventKind::Resized, 700, 500)});
    // The countdown is still running, so 700 x 500 is not taken.
    EXPECT_EQ(g_DisplayChange.width, 800);

    // Zero means no change is pending, which lets the next size message count. The later resets
    // serve the same purpose.
    g_DisplayChange.countdown = 0;
    Events({WindowEvent(id, OsEventKind::Resized, 0, 500)});
    // One zero side is enough: the valid height of 500 is dropped as well.
    EXPECT_EQ(g_DisplayChange.width, -1) << "a zero side gives an unknown size";
    EXPECT_EQ(g_DisplayChange.height, -1);

    // Minimised, or in full screen, or with a full-screen state the display was not reset
    // for: no display change.
    g_DisplayChange.countdown = 0;
    Events({WindowEvent(id, OsEventKind::Minimized)});
    EXPECT_EQ(g_DisplayChange.countdown, 0);
    Events({WindowEvent(id, OsEventKind::Maximized)});
    EXPECT_EQ(g_DisplayChange.countdown, DISPLAY_CHANGE_FRAMES);
    Window_SetFullscreen(true);
    // Asking for full screen can start the countdown itself, so it is cleared before the size
    // event under test.
    g_DisplayChange.countdown = 0;
    Events({WindowEvent(id, OsEventKind::Resized, 300, 200)});
    EXPECT_EQ(g_DisplayChange.countdown, 0);
    Window_SetFullscreen(false);
    g_DisplayChange.countdown = 0;
    // The window is not in full screen here; the mismatch between that and the last state is what
    // blocks the change.
    g_DisplayChange.lastFullscreen = true;
    Events({WindowEvent(id, OsEventKind::Resized, 310, 200)});
    EXPECT_EQ(g_DisplayChange.countdown, 0);
    g_DisplayChange.lastFullscreen = false;

    // A sizing drag reports once, when it ends, with each side at least 1.
    EXPECT_EQ(Send(WM_SIZING), 0);
    // During the drag, 320 x 0 is held back. WM_EXITSIZEMOVE then reports it as 320 x 1, unlike a
    // zero side outside a drag, which gave -1 for both.
    Events({WindowEvent(id, OsEventKind::Resized, 320, 0)});
    EXPECT_EQ(g_DisplayChange.countdown, 0);
    EXPECT_EQ(Send(WM_EXITSIZEMOVE), 0);
    EXPECT_EQ(g_DisplayChange.countdown, DISPLAY_CHANGE_FRAMES);
    EXPECT_EQ(g_DisplayChange.width, 320);
    EXPECT_EQ(g_DisplayChange.height, 1);
    g_DisplayChange.countdown = 0;
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(g_DisplayChange.countdown, 0) << "no drag, nothing ends";
}

TEST_F(MainWindow, CloseAndAltF4AskToQuit) {
    Create();
    // Queued without a Pump, so that QuitAsked is the one to meet WM_QUIT.
    backend.events.push_back(WindowEvent(id, OsEventKind::Close));
    EXPECT_TRUE(QuitAsked());
    EXPECT_TRUE(OsWindow_IsAlive(window)) << "the runner ends the game itself";
    EXPECT_EQ(startup.text, "###game_end###254\n");

    startup.text.clear();
    // Alt goes down first and F4 carries its modifier bit, as a keyboard would send them.
    backend.events.push_back(KeyEvent(id, kUsageLeftAlt, true, OSMOD_LALT));
    backend.events.push_back(KeyEvent(id, kUsageF4, true, OSMOD_LALT));
    EXPECT_TRUE(QuitAsked());
    EXPECT_EQ(startup.text, "###game_end###254\n");
    EXPECT_FALSE(g_IOState.message.keyPressed[VK_F4]) << "Alt+F4 is not a game key";

    // Closing as a thread message does the same.
    startup.text.clear();
    Runner_HandleThreadMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(QuitAsked());
    EXPECT_EQ(startup.text, "###game_end###254\n");

    // Destroying the window forgets it and leaves a quit behind.
    Window_Destroy();
    EXPECT_EQ(g_MainWindow, nullptr);
    EXPECT_EQ(SharedRunnerBlock_Get().window, nullptr);
    // The pointer is dead now; once cleared, it cannot make a later Create destroy the window
    // twice.
    window = nullptr;
    EXPECT_TRUE(QuitAsked());
}

TEST_F(MainWindow, AltEnterTogglesFullScreenWhenTheOptionIsOn) {
    Create();
    // Both keys are released at the end, so the next call is a new press and not a repeat.
    const auto altEnter = [&] {
        Events({KeyEvent(id, kUsageLeftAlt, true, OSMOD_LALT),
                KeyEvent(id, kUsageEnter, true, OSMOD_LALT),
                KeyEvent(id, kUsageEnter, false, OSMOD_LALT),
                KeyEvent(id, kUsageLeftAlt, false, 0)});
    };
    // Asked for now, applied by the display reset at the end of the countdown.
    altEnter();
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(g_DisplayChange.countdown, DISPLAY_CHANGE_FRAMES);
    // The second press undoes the wish at once, without waiting for the countdown of the first.
    altEnter();
    EXPECT_FALSE(Window_GetFullscreen());

    g_GameOptions.altEnterTogglesFullscreen = false;
    altEnter();
    EXPECT_FALSE(Window_GetFullscreen());
    // The option is off here, yet the answer is 0 as for a handled message; 13 is the Enter key.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_KEYMENU, 13), 0) << "taken either way";

    // An input-method candidate window leaves full screen.
    Window_SetFullscreen(true);
    // Code 4 changes nothing; it takes code 5 to end full screen.
    Send(WM_IME_NOTIFY, 4);
    EXPECT_TRUE(Window_GetFullscreen());
    Send(WM_IME_NOTIFY, 5);
    EXPECT_FALSE(Window_GetFullscreen());
}

TEST_F(MainWindow, KeysReachTheInputModuleWithTheirSides) {
    Create();
    // Bound to the live global state, so it shows the result of each event without being fetched
    // again.
    const InputMessageState& io = g_IOState.message;
    Events({KeyEvent(id, kUsageRightControl, true, OSMOD_CTRL)});
    // A side key marks two entries, the common one and its own, and the other side stays
    // untouched.
    EXPECT_TRUE(io.keyHeld[VK_CONTROL]);
    EXPECT_TRUE(io.keyHeld[VK_RCONTROL]);
    EXPECT_FALSE(io.keyHeld[VK_LCONTROL]);
    EXPECT_EQ(io.lastKey, VK_RCONTROL) << "17 first, then the side";

    // The control bit stays set because the right control key from above is still down.
    Events({KeyEvent(id, kUsageLeftAlt, true, OSMOD_LALT | OSMOD_CTRL)});
    Events({KeyEvent(id, kUsageLeftAlt, false, OSMOD_CTRL)});
    EXPECT_TRUE(io.keyReleased[VK_MENU]);
    EXPECT_TRUE(io.keyReleased[VK_LMENU]);
    EXPECT_FALSE(io.keyHeld[VK_LMENU]);
    EXPECT_FALSE(io.keyReleased[VK_RMENU]);

    // Shift held: the modifier state read as the key arrives.
    Events({KeyEvent(id, kUsageLeftShift, true, OSMOD_SHIFT),
            KeyEvent(id, kUsageA, true, OSMOD_SHIFT, 'A')});
    EXPECT_TRUE(io.keyPressed['A']);

    // An auto-repeat holds the key without a new press.
    IO_Init();
    Events({KeyEvent(id, kUsageA, true, 0, 'a', true)});
    // IO_Init cleared the earlier press, so the held state comes from the repeat itself.
    EXPECT_TRUE(io.keyHeld['A']);
    EXPECT_FALSE(io.keyPressed['A']);

    // Input-method keys are not game keys; key messages are taken.
    EXPECT_EQ(Send(WM_KEYDOWN, 229, 1), 0);
    EXPECT_EQ(Send(WM_KEYDOWN, 242, 1), 0);
    EXPECT_FALSE(io.keyHeld[229]);
    EXPECT_FALSE(io.keyHeld[242]);

    // Typed text, and losing the application clears the keys.
    Events({TextEvent(id, "h\xC3\xA9")});
    EXPECT_EQ(io.keyboardString[0], uint32_t('h'));
    // The bytes C3 A9 are one UTF-8 character: 3 x 64 + 0x29 = 0xE9. The string holds code points,
    // so it takes one entry. The 'a' of the repeated key event is absent, since typed text comes
    // from text events.
    EXPECT_EQ(io.keyboardString[1], 0xE9u);
    EXPECT_EQ(io.lastChar, 0xE9);
    // Held keys must be dropped with the application's focus, since their release may go to
    // another program.
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(io.keyHeld['A']);
    EXPECT_EQ(SharedRunnerBlock_Get().focus, 0);
}

TEST_F(MainWindow, ButtonsCaptureTheMouseOnce) {
    Create();
    const InputMessageState& io = g_IOState.message;
    Events({Button(id, OsMouseButton::Left, true, 10, 20)});
    EXPECT_EQ(OsWindow_GetCapture(), window);
    EXPECT_TRUE(io.buttonHeld[0]);
    EXPECT_EQ(g_PointerSlots[0].x, 10) << "the left button holds a pointer slot";
    EXPECT_EQ(g_PointerSlots[0].y, 20);
    // Two buttons are down now. The capture follows the number of held buttons, so it lasts until
    // the second release.
    Events({Button(id, OsMouseButton::X2, true, 11, 21)});
    EXPECT_TRUE(io.buttonHeld[4]);
    Events({Button(id, OsMouseButton::Left, false, 12, 22)});
    EXPECT_EQ(OsWindow_GetCapture(), window) << "one button still held";
    EXPECT_TRUE(io.buttonReleased[0]);
    Events({Button(id, OsMouseButton::X2, false, 13, 23)});
    EXPECT_EQ(OsWindow_GetCapture(), nullptr);
    EXPECT_FALSE(io.buttonHeld[4]);

    // Capture taken away while a button is held: its release does not unbalance the count.
    Events({Button(id, OsMouseButton::Right, true, 0, 0)});
    OsWindow_ReleaseCapture();
    Events({Button(id, OsMouseButton::Right, false, 0, 0)});
    // Had the release after the lost capture lowered the count below zero, this press would not
    // start from zero and could fail to capture.
    Events({Button(id, OsMouseButton::Middle, true, 0, 0)});
    EXPECT_EQ(OsWindow_GetCapture(), window);
    EXPECT_TRUE(io.buttonHeld[2]);
    Events({Button(id, OsMouseButton::Middle, false, 0, 0)});
    EXPECT_EQ(OsWindow_GetCapture(), nullptr);

    // Non-client releases count as releases; the wallpaper never captures.
    Send(WM_NCRBUTTONUP, 0, Os_MakeLParam(5, 6));
    EXPECT_TRUE(io.buttonReleased[1]);
    // The setting is read at the press, so changing it on an existing window is enough.
    g_RunnerSettings.wallpaper = true;
    Events({Button(id, OsMouseButton::Left, true, 0, 0)});
    EXPECT_EQ(OsWindow_GetCapture(), nullptr);
    EXPECT_TRUE(io.buttonHeld[0]);
}

TEST_F(MainWindow, WheelAndMovement) {
    Create();
    const InputMessageState& io = g_IOState.message;
    // An answer of 1 means the message was not used; the real turns below give 0.
    EXPECT_EQ(Send(WM_MOUSEWHEEL, 0, 0), 1) << "no turn";
    EXPECT_FALSE(io.wheelUp || io.wheelDown);
    // The turn is the signed high word of wParam, here WHEEL_DELTA (120), and a positive one is
    // up.
    EXPECT_EQ(Send(WM_MOUSEWHEEL, static_cast<uintptr_t>(WHEEL_DELTA) << 16, Os_MakeLParam(7, 8)),
              0);
    EXPECT_TRUE(io.wheelUp);
    EXPECT_FALSE(io.wheelDown);
    // 0xFF88 as a signed 16-bit value is 65416 - 65536 = -120, one notch down.
    EXPECT_EQ(Send(WM_MOUSEWHEEL, static_cast<uintptr_t>(0xFF88u) << 16, 0), 0);
    EXPECT_TRUE(io.wheelDown);

    // Coordinates are signed 16-bit halves, since a captured mouse can be left of the window; -3
    // must not come out as 65533.
    Send(WM_MOUSEMOVE, 0, Os_MakeLParam(-3, 40));
    EXPECT_EQ(io.mouseX, -3);
    EXPECT_EQ(io.mouseY, 40);
}

TEST_F(MainWindow, TouchPointersTakeRecords) {
    Create();
    const TouchSlot* slots = g_PointerSlots;
    const InputState& io = g_IOState;
    // Pointer messages carry screen positions, while the slots hold client ones. The point is
    // converted here, so 30, 40 must come back out.
    int32_t sx = 30, sy = 40;
    OsWindow_ClientToScreen(window, sx, sy);
    EXPECT_EQ(Send(WM_POINTERDOWN, 7, Os_MakeLParam(sx, sy)), 0);
    EXPECT_EQ(slots[0].id, 7);
    EXPECT_EQ(slots[0].state, static_cast<int32_t>(0x80000003u));
    EXPECT_EQ(slots[0].x, 30);
    EXPECT_EQ(slots[0].y, 40);
    EXPECT_EQ(io.message.deviceMask[0], 1);
    EXPECT_EQ(Send(WM_POINTERUPDATE, 7, Os_MakeLParam(sx + 5, sy)), 0);
    EXPECT_EQ(slots[0].x, 35);
    // A move keeps the top bit and drops the lowest one, so the low part goes from 3 to 2 and a
    // first touch differs from later movement.
    EXPECT_EQ(slots[0].state, static_cast<int32_t>(0x80000002u));
    EXPECT_EQ(io.deviceX[0], 35) << "slots 0 to 9 are pointer devices";
    EXPECT_EQ(Send(WM_POINTERUP, 7, Os_MakeLParam(sx, sy)), 0);
    // -1 marks a free slot, which a later pointer may take.
    EXPECT_EQ(slots[0].id, -1);
    EXPECT_EQ(slots[0].state, 0);
    EXPECT_EQ(io.message.deviceMask[0], 0);

    // Unknown pointers and a full table go to default handling and change nothing.
    Send(WM_POINTERUPDATE, 9, 0);
    for (int32_t i = 0; i < IO_POINTER_SLOT_COUNT; ++i)
        Send(WM_POINTERDOWN, static_cast<uintptr_t>(100 + i), Os_MakeLParam(sx, sy));
    // The new ids fill the table from slot 0, which starts with 100. Had the unknown pointer 9
    // taken a slot, this id would not have reached the last one.
    EXPECT_EQ(slots[IO_POINTER_SLOT_COUNT - 1].id, 100 + IO_POINTER_SLOT_COUNT - 1);
    Send(WM_POINTERDOWN, 999, 0);
    for (int32_t i = 0; i < IO_POINTER_SLOT_COUNT; ++i)
        EXPECT_NE(slots[i].id, 999);

    // Losing the focus frees the records in use.
    Send(WM_KILLFOCUS);
    // Without this, a touch that ends while another window has the focus could keep its slot
    // occupied.
    for (int32_t i = 0; i < IO_POINTER_SLOT_COUNT; ++i) {
        EXPECT_EQ(slots[i].id, -1);
        EXPECT_EQ(slots[i].state, 0);
    }
}

TEST_F(MainWindow, FocusActivationAndTrackSizes) {
    Create();
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    Events({WindowEvent(id, OsEventKind::FocusGained)});
    EXPECT_EQ(block.focus, 1);
    EXPECT_FALSE(OS_TakePauseEventRequest());
    Events({WindowEvent(id, OsEventKind::FocusLost)});
    EXPECT_EQ(block.focus, 0);
    EXPECT_TRUE(OS_TakePauseEventRequest()) << "deactivation asks for the pause event";

    // Activation of the frame while the game wants full screen it does not have.
    block.fullscreenWanted = true;
    Send(WM_NCACTIVATE, 1);
    // The focus was lost above, so this activation is a real change. The second one finds the
    // focus already at 1 and starts no countdown.
    EXPECT_EQ(block.focus, 1);
    EXPECT_EQ(runner.text, "Trying to reset display as we're not in fullscreen\n");
    EXPECT_EQ(g_DisplayChange.countdown, DISPLAY_CHANGE_FRAMES);
    g_DisplayChange.countdown = 0;
    Send(WM_NCACTIVATE, 1);
    EXPECT_EQ(g_DisplayChange.countdown, 0) << "already focused";

    // The block's track sizes of the client area become the window's limits.
    block.minWidth = 320;
    block.maxHeight = 900;
    // The limits are taken from the block when this is called. Sides left at -1 reach the backend
    // as 0.
    OsWindow_UpdateSizeLimits(window);
    EXPECT_EQ(backend.windows[id].minWidth, 320);
    EXPECT_EQ(backend.windows[id].maxHeight, 900);
    EXPECT_EQ(backend.windows[id].minHeight, 0);
    EXPECT_EQ(backend.windows[id].maxWidth, 0);

    EXPECT_EQ(Send(WM_ERASEBKGND), 1);
    // 0x10000 has 1 in its high word, the MNC_CLOSE answer, which closes the menu.
    EXPECT_EQ(Send(WM_MENUCHAR), 0x10000);
}

TEST_F(MainWindow, ThreadMessagesCarryInput) {
    Create();
    const InputMessageState& io = g_IOState.message;
    // The modifier bits sit one place up, above the repeat bit, so this is a repeated Q with Alt
    // held.
    Runner_HandleThreadMessage(RUNNER_MSG_KEYDOWN, 'Q', (IO_MODIFIER_ALT << 1) | 1);
    EXPECT_TRUE(io.keyHeld['Q']);
    EXPECT_FALSE(io.keyPressed['Q']) << "bit 0 is the repeat bit";
    Runner_HandleThreadMessage(RUNNER_MSG_KEYUP, 'Q', 0);
    EXPECT_TRUE(io.keyReleased['Q']);
    // Button numbers count from 1 here, so 2 is entry 1, the right button.
    Runner_HandleThreadMessage(RUNNER_MSG_BUTTONDOWN, 2, Os_MakeLParam(4, -5));
    EXPECT_TRUE(io.buttonHeld[1]);
    Runner_HandleThreadMessage(RUNNER_MSG_BUTTONUP, 2, Os_MakeLParam(4, 5));
    EXPECT_FALSE(io.buttonHeld[1]);
    // A character message goes straight into the typed text; the Q key above added nothing to it.
    Runner_HandleThreadMessage(WM_CHAR, 'z', 0);
    EXPECT_EQ(io.keyboardString[0], uint32_t('z'));
}

} // namespace
