// Window objects on the fake backend: outer and client geometry, what creation and changes
// send, style changes, size limits, and the backend's window events as messages.
#include "window_fake_backend.h"

#include "platform/window/window_codes.h"

namespace {

using WindowObject = WindowLayerTest;

// A caption without a sizing border: the backend window is bordered but not resizable.
constexpr uint32_t kCaptioned = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Without a frame the outer and the client rectangle are the same, so tests with this style can
// use plain numbers for both.
constexpr uint32_t kBorderless = WS_POPUP | WS_SYSMENU;

// Argument-dependent lookup does not reach into an unnamed namespace, so EXPECT_EQ would not find
// this operator. That is why rectangles are compared inside EXPECT_TRUE.
bool operator==(const OsRect& a, const OsRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Drops the window so that a whole sequence can be compared in one go. This overload is for calls
// that reached the procedure directly, as changes made through the OsWindow functions do.
std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> Triples(const std::vector<ProcCall>& calls) {
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> out;
    for (const ProcCall& call : calls)
        out.emplace_back(call.message, call.wParam, call.lParam);
    return out;
}

// The same for messages taken from the queue, which is where the backend's events end up.
std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>>
Triples(const std::vector<OsMessage>& messages) {
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> out;
    for (const OsMessage& m : messages)
        out.emplace_back(m.message, m.wParam, m.lParam);
    return out;
}

TEST_F(WindowObject, AdjustRectAddsTheFrameOfTheStyle) {
    // The expected frame is built from the layer's own metrics, so the test holds whatever their
    // values are.
    const OsFrameMetrics frame = OsWindow_GetFrameMetrics();
    const int32_t side = frame.frameWidth;
    // The caption adds to the top edge alone; the bottom gets just the frame height.
    const int32_t top = frame.frameHeight + frame.captionHeight;
    // The sizing border of WS_OVERLAPPEDWINDOW adds no thickness over a plain caption, and the two
    // popup styles leave the rectangle as it was.
    const std::pair<uint32_t, OsRect> cases[] = {
        {WS_OVERLAPPEDWINDOW, {100 - side, 100 - top, 900 + side, 580 + frame.frameHeight}},
        {kCaptioned, {100 - side, 100 - top, 900 + side, 580 + frame.frameHeight}},
        {kBorderless, {100, 100, 900, 580}},
        {WS_POPUP, {100, 100, 900, 580}},
    };
    for (const auto& [style, expected] : cases) {
        OsRect rect{100, 100, 900, 580};
        OsWindow_AdjustRect(rect, style);
        EXPECT_TRUE(rect == expected) << std::hex << style;
    }
}

// Creation calls the procedure three times before it returns: first for the size limits, then with
// the client size, then with the client position.
TEST_F(WindowObject, CreationTellsTheProcedureItsLimitsSizeAndPlace) {
    OsRect outer{100, 100, 900, 580};
    // Starts from the wanted client area, 800 by 480 at (100, 100), and grows it to the outer
    // rectangle that creation takes. The checks below then expect the round numbers back.
    OsWindow_AdjustRect(outer, kCaptioned | WS_VISIBLE);
    std::vector<ProcCall> seen;
    // Set before the window exists, because the calls come during creation. They are kept in a
    // list of their own, since the other tests here find "calls" empty once MakeWindow has
    // returned. Returning false leaves the messages to default handling.
    handler = [&seen](const ProcCall& call, intptr_t&) {
        seen.push_back(call);
        return false;
    };
    CWindow* window = MakeWindow(kCaptioned | WS_VISIBLE, outer);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_GETMINMAXINFO);
    EXPECT_EQ(std::make_tuple(seen[1].message, seen[1].wParam, seen[1].lParam),
              std::make_tuple(WM_SIZE, uintptr_t{SIZE_RESTORED}, Os_MakeLParam(800, 480)));
    EXPECT_EQ(std::make_tuple(seen[2].message, seen[2].lParam),
              std::make_tuple(WM_MOVE, Os_MakeLParam(100, 100)));

    const FakeWindow& fake = backend.windows.at(IdOf(window));
    // The backend is given the client rectangle, while OsWindow_GetRect reports the outer one; the
    // layer converts between them.
    EXPECT_TRUE(fake.client == (OsRect{100, 100, 900, 580}));
    EXPECT_TRUE(fake.bordered);
    EXPECT_FALSE(fake.resizable);
    EXPECT_TRUE(fake.visible);
    EXPECT_TRUE(fake.opengl);
    EXPECT_EQ(fake.caption, "test");
    EXPECT_TRUE(OsWindow_GetRect(window) == outer);
    int32_t width = 0, height = 0;
    OsWindow_GetClientSize(window, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(OsWindow_GetStyle(window), kCaptioned | WS_VISIBLE);
    // Client point (5, 6) plus the client origin (100, 100) is (105, 106) on the screen, and the
    // way back must undo it exactly.
    int32_t x = 5, y = 6;
    OsWindow_ClientToScreen(window, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(105, 106));
    OsWindow_ScreenToClient(window, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 6));
}

// With no backend creation returns null and leaves an error text that a caller can show.
TEST_F(WindowObject, CreationFailsWithoutABackend) {
    OsWindow_SetBackend(nullptr);
    EXPECT_EQ(OsWindow_Create(OsWindowDesc{}), nullptr);
    EXPECT_STRNE(OsWindow_LastError(), "");
}

TEST_F(WindowObject, SetRectSendsOnlyWhatChanged) {
    CWindow* window = MakeWindow(kBorderless, {0, 0, 640, 480});
    // Setting the rectangle the window already has must send nothing.
    OsWindow_SetRect(window, {0, 0, 640, 480});
    EXPECT_TRUE(calls.empty());
    // The corner moves but the size is still 640 by 480, so WM_MOVE comes without WM_SIZE.
    OsWindow_SetRect(window, {10, 20, 650, 500});
    EXPECT_EQ(Triples(calls), (std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>>{
                                  {WM_MOVE, 0, Os_MakeLParam(10, 20)}}));
    calls.clear();
    // The corner stays at (10, 20) and the size becomes 1034 - 10 = 1024 by 788 - 20 = 768, so
    // this time WM_SIZE comes alone.
    OsWindow_SetRect(window, {10, 20, 1034, 788});
    EXPECT_EQ(Triples(calls), (std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>>{
                                  {WM_SIZE, SIZE_RESTORED, Os_MakeLParam(1024, 768)}}));
    EXPECT_TRUE(backend.windows.at(IdOf(window)).client == (OsRect{10, 20, 1034, 788}));
}

// With the outer rectangle fixed, taking the frame away makes the client area grow into its place.
// Its corner moves from (100, 100) to the outer corner and its size becomes the outer size, so the
// procedure hears of both, the move first.
TEST_F(WindowObject, StyleChangesKeepTheOuterRectangle) {
    OsRect outer{100, 100, 900, 580};
    OsWindow_AdjustRect(outer, kCaptioned);
    CWindow* window = MakeWindow(kCaptioned, outer);
    OsWindow_SetStyle(window, kBorderless | WS_VISIBLE);
    EXPECT_TRUE(OsWindow_GetRect(window) == outer);
    const FakeWindow& fake = backend.windows.at(IdOf(window));
    EXPECT_FALSE(fake.bordered);
    // WS_VISIBLE is part of the style, so setting the style also shows or hides the window.
    EXPECT_TRUE(fake.visible);
    EXPECT_TRUE(fake.client == outer);
    EXPECT_EQ(Triples(calls),
              (std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>>{
                  {WM_MOVE, 0, Os_MakeLParam(outer.left, outer.top)},
                  {WM_SIZE, SIZE_RESTORED,
                   Os_MakeLParam(outer.right - outer.left, outer.bottom - outer.top)}}));
    EXPECT_EQ(OsWindow_GetStyle(window), kBorderless | WS_VISIBLE);

    // This style replaces the old one as a whole. It has no WS_VISIBLE, so the window is hidden
    // again.
    OsWindow_SetStyle(window, WS_OVERLAPPEDWINDOW);
    EXPECT_TRUE(backend.windows.at(IdOf(window)).resizable);
    EXPECT_FALSE(OsWindow_IsVisible(window));
}

// Desktop full screen covers the window's display at the display's own size; a refused mode
// changes nothing; without a display full screen leaves the window where it is.
TEST_F(WindowObject, DesktopFullScreenCoversTheDisplay) {
    CWindow* window = MakeWindow(kBorderless, {100, 50, 740, 410});
    // The fake has no displays yet. The call still succeeds, but there are no bounds to take over.
    EXPECT_TRUE(OsWindow_SetFullscreen(window, OsFullscreen::Desktop));
    EXPECT_TRUE(OsWindow_GetRect(window) == (OsRect{100, 50, 740, 410})) << "no display";
    // Back to windowed, so that the refused attempt below starts from Off and can be seen to stay
    // there.
    EXPECT_TRUE(OsWindow_SetFullscreen(window, OsFullscreen::Off));

    OsDisplay display;
    display.bounds = display.workArea = {0, 0, 1366, 768};
    backend.displays = {display};
    calls.clear();
    backend.refuseFullscreen = true;
    // A refusal must leave the mode as it was and send no message, so the layer's own state may
    // change after the backend has agreed, not before.
    EXPECT_FALSE(OsWindow_SetFullscreen(window, OsFullscreen::Desktop));
    EXPECT_EQ(OsWindow_GetFullscreen(window), OsFullscreen::Off);
    EXPECT_TRUE(calls.empty());

    backend.refuseFullscreen = false;
    EXPECT_TRUE(OsWindow_SetFullscreen(window, OsFullscreen::Desktop));
    EXPECT_EQ(backend.windows.at(IdOf(window)).fullscreen, OsFullscreen::Desktop);
    EXPECT_TRUE(OsWindow_GetRect(window) == display.bounds);
    // Position and size both change, from (100, 50) and 640 by 360 to the display's, and the move
    // is told before the size.
    EXPECT_EQ(Triples(calls), (std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>>{
                                  {WM_MOVE, 0, Os_MakeLParam(0, 0)},
                                  {WM_SIZE, SIZE_RESTORED, Os_MakeLParam(1366, 768)}}));
    // The fake's record still has the windowed rectangle because the layer sent it no new one,
    // though its own rectangle already covers the display.
    EXPECT_TRUE(backend.windows.at(IdOf(window)).client == (OsRect{100, 50, 740, 410}))
        << "the backend places a full-screen window itself";
}

// The procedure answers in outer sizes, as WM_GETMINMAXINFO does on Windows, while the backend
// takes client sizes. The layer has to take the frame off in between.
TEST_F(WindowObject, SizeLimitsFromTheProcedureBecomeClientLimits) {
    CWindow* window = MakeWindow(WS_OVERLAPPEDWINDOW);
    // Adjusting an empty rectangle leaves the frame by itself, so its width and height are what
    // both sides together add.
    OsRect frame{};
    OsWindow_AdjustRect(frame, WS_OVERLAPPEDWINDOW);
    const int32_t frameWidth = frame.right - frame.left;
    const int32_t frameHeight = frame.bottom - frame.top;
    handler = [&](const ProcCall& call, intptr_t&) {
        if (call.message != WM_GETMINMAXINFO) return false;
        // lParam carries the address of the structure, and the handler answers by changing it in
        // place.
        auto* info = reinterpret_cast<OsMinMaxInfo*>(call.lParam);
        // An outer limit of 320 plus the frame must reach the backend as 320.
        info->minTrackWidth = 320 + frameWidth;
        info->maxTrackHeight = 600 + frameHeight;
        return true;
    };
    // The handler was set after creation, so the limits have to be asked for again.
    OsWindow_UpdateSizeLimits(window);
    const FakeWindow& fake = backend.windows.at(IdOf(window));
    EXPECT_EQ(fake.minWidth, 320);
    // Limits that the handler left alone arrive as 0; taking the frame off must not turn them into
    // something else.
    EXPECT_EQ(fake.minHeight, 0);
    EXPECT_EQ(fake.maxWidth, 0);
    EXPECT_EQ(fake.maxHeight, 600);
}

// The window's state carries over from case to case, so the order of the table matters. A size
// that arrives while the window is minimised is kept without a message and told on restoring, as
// 1024 by 768. Repeating the current size, place or focus gives nothing.
TEST_F(WindowObject, BackendWindowEventsBecomeMessagesWhenSomethingChanged) {
    CWindow* window = MakeWindow(kBorderless, {0, 0, 640, 480});
    const uint32_t id = IdOf(window);
    using Triple = std::tuple<uint32_t, uintptr_t, intptr_t>;
    struct Case {
        const char* name;
        OsEvent event;
        std::vector<Triple> expected;
    };
    // While the window is maximised a new size is reported with SIZE_MAXIMIZED, not SIZE_RESTORED.
    // Gaining focus activates the application before the window, and losing it goes the other way
    // round. Device changes and quitting come with window id 0, yet their messages go to the
    // window.
    const Case cases[] = {
        {"same size", WindowEvent(id, OsEventKind::Resized, 640, 480), {}},
        {"new size",
         WindowEvent(id, OsEventKind::Resized, 800, 600),
         {{WM_SIZE, SIZE_RESTORED, Os_MakeLParam(800, 600)}}},
        {"moved",
         WindowEvent(id, OsEventKind::Moved, -10, 20),
         {{WM_MOVE, 0, Os_MakeLParam(-10, 20)}}},
        {"same place", WindowEvent(id, OsEventKind::Moved, -10, 20), {}},
        {"minimised", WindowEvent(id, OsEventKind::Minimized), {{WM_SIZE, SIZE_MINIMIZED, 0}}},
        {"resized while minimised", WindowEvent(id, OsEventKind::Resized, 1024, 768), {}},
        {"restored",
         WindowEvent(id, OsEventKind::Restored),
         {{WM_SIZE, SIZE_RESTORED, Os_MakeLParam(1024, 768)}}},
        {"restored again", WindowEvent(id, OsEventKind::Restored), {}},
        {"exposed", WindowEvent(id, OsEventKind::Exposed), {{WM_PAINT, 0, 0}}},
        {"maximised",
         WindowEvent(id, OsEventKind::Maximized),
         {{WM_SIZE, SIZE_MAXIMIZED, Os_MakeLParam(1024, 768)}}},
        {"resized while maximised",
         WindowEvent(id, OsEventKind::Resized, 1280, 720),
         {{WM_SIZE, SIZE_MAXIMIZED, Os_MakeLParam(1280, 720)}}},
        {"focus gained",
         WindowEvent(id, OsEventKind::FocusGained),
         {{WM_ACTIVATEAPP, 1, 0},
          {WM_NCACTIVATE, 1, 0},
          {WM_ACTIVATE, WA_ACTIVE, 0},
          {WM_SETFOCUS, 0, 0}}},
        {"focus gained again", WindowEvent(id, OsEventKind::FocusGained), {}},
        {"focus lost",
         WindowEvent(id, OsEventKind::FocusLost),
         {{WM_NCACTIVATE, 0, 0},
          {WM_ACTIVATE, WA_INACTIVE, 0},
          {WM_ACTIVATEAPP, 0, 0},
          {WM_KILLFOCUS, 0, 0}}},
        {"close", WindowEvent(id, OsEventKind::Close), {{WM_CLOSE, 0, 0}}},
        {"device change",
         WindowEvent(0, OsEventKind::DeviceChanged),
         {{WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0}}},
        {"quit asks the first window to close",
         WindowEvent(0, OsEventKind::Quit),
         {{WM_CLOSE, 0, 0}}},
        {"other window", WindowEvent(id + 1, OsEventKind::Close), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.events = {c.event};
        // Taking without dispatching keeps default handling away, so the WM_CLOSE of one case does
        // not destroy the window for the next.
        const std::vector<OsMessage> messages = Drain();
        EXPECT_EQ(Triples(messages), c.expected);
        for (const OsMessage& m : messages)
            EXPECT_EQ(m.window, window);
    }
    // The resize that followed the maximising did not end that state, and neither did the focus
    // changes.
    EXPECT_TRUE(OsWindow_IsMaximized(window));
    int32_t x = 0, y = 0;
    // The client origin is where the "moved" case left it, so (0, 0) maps to (-10, 20).
    OsWindow_ClientToScreen(window, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-10, 20));

    OsWindow_Destroy(window);
    // With no window left to ask, quitting gives WM_QUIT in place of WM_CLOSE.
    backend.events = {WindowEvent(0, OsEventKind::Quit)};
    const std::vector<OsMessage> quit = Drain();
    // Exactly one message also shows that destroying the window left nothing in the queue.
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0].message, WM_QUIT);
}

TEST_F(WindowObject, FocusIsGrantedAtOnceWhenTheBackendCannotMoveIt) {
    CWindow* first = MakeWindow();
    CWindow* second = MakeWindow();
    // The backend accepts the request, so the layer waits for its focus event. The fake sends
    // none, and the window stays without focus.
    backend.canFocus = true;
    OsWindow_SetFocus(first);
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(OsWindow_HasFocus(first));

    backend.canFocus = false;
    // The backend declines, so the layer grants the focus itself. OsWindow_HasFocus is true at
    // once, before the messages about it are taken.
    OsWindow_SetFocus(first);
    EXPECT_TRUE(OsWindow_HasFocus(first));
    // Moving the focus on must first take it from the window that has it.
    OsWindow_SetFocus(second);
    EXPECT_FALSE(OsWindow_HasFocus(first));
    EXPECT_TRUE(OsWindow_HasFocus(second));
    std::vector<std::pair<CWindow*, uint32_t>> got;
    for (const OsMessage& m : Drain())
        got.emplace_back(m.window, m.message);
    // Twelve messages in three groups of four: the first window gains focus, loses it, then the
    // second gains it. The loss is complete before the second window hears anything.
    const std::vector<std::pair<CWindow*, uint32_t>> expected = {
        {first, WM_ACTIVATEAPP}, {first, WM_NCACTIVATE}, {first, WM_ACTIVATE},
        {first, WM_SETFOCUS},    {first, WM_NCACTIVATE}, {first, WM_ACTIVATE},
        {first, WM_ACTIVATEAPP}, {first, WM_KILLFOCUS},  {second, WM_ACTIVATEAPP},
        {second, WM_NCACTIVATE}, {second, WM_ACTIVATE},  {second, WM_SETFOCUS}};
    EXPECT_EQ(got, expected);
}

} // namespace
