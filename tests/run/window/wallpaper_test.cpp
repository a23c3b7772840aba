// The live-wallpaper link against a companion on loopback played by the test: the settings the
// game declares, the messages each side sends, a length past the bound closing the link, and the
// Other events that reach a game's instances.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/data/json/json_convert.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/frame_timer.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/room.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/wallpaper.h"
#include "runner/run/window/wallpaper_link.h"
#include "runner/run/window/wallpaper_occlusion.h"
#include "tests/core/capture_console.h"
#include "tests/core/manual_clock.h"
#include "tests/platform/window_fake_backend.h"
#include "tests/run/frame/frame_fixture.h"
#include "tests/run/window/wallpaper_game.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <json-c/json.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the wallpaper link from both ends on one thread: a test calls a builtin or writes
// length-prefixed JSON to the companion socket, runs Wallpaper_Process, then checks the settings
// variables, the messages sent back and the event log. A derived fixture loads a small game and
// puts instances in a room so that its events can be logged. Two further fixtures use a fake
// window layer instead of a socket, to count ticks until a covered desktop stops the frames and to
// step the frame timer on a manual clock. The runner's state is global, so it has to be reset
// between tests.
class Wallpaper : public testing::Test {
  protected:
    CaptureConsole console;
    // The console in place before the test; TearDown puts it back because the capturing one dies
    // with the fixture.
    tagIConsole* saved = nullptr;
    int listener = -1;
    // Stays -1 until accept succeeds, which tells TearDown whether there is a socket to close.
    int companion = -1;

    void SetUp() override {
        saved = RunnerConsole;
        RunnerConsole = &console;
        g_RunnerSettings.wallpaper = true;
        // The function table is emptied before it is filled, so entries left by an earlier test
        // cannot mix with these.
        Function_FreeAll();
        InitLFCFunctions();
        Variable_BuiltIn_Init();
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one and getsockname reads it
        // back below.
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        // The listener must already be listening, since the runner connects to this port; ntohs
        // turns the network-order port into a plain number.
        Wallpaper_Start(ntohs(address.sin_port));
        // The connection can complete through the listen backlog before accept is called, so no
        // second thread is needed.
        companion = accept(listener, nullptr, nullptr);
        ASSERT_GE(companion, 0);
        // Each write goes out at once, so the runner's next step sees it.
        int on = 1;
        setsockopt(companion, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    // Runs even when an assertion in SetUp failed, hence the check on companion. The link is reset
    // before its socket, the function table and the settings go away.
    void TearDown() override {
        Wallpaper_Reset();
        if (companion >= 0) close(companion);
        close(listener);
        Function_FreeAll();
        Variable_BuiltIn_Clear();
        g_RunnerSettings = RunnerSettings();
        RunnerConsole = saved;
    }

    // Runs a builtin by name as a script would, with the parsed JSON as its one argument and no
    // self or other. A failed assertion here ends this helper, not the calling test.
    static void Call(const char* name, const char* json) {
        RValue arg{};
        ASSERT_TRUE(Json_Parse(&arg, json)) << json;
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index));
        RValue* pointers[1] = {&arg};
        RValue result{};
        Builtin_Call(nullptr, nullptr, &result, 1, index, pointers);
        RValue_Free(&arg);
        RValue_Free(&result);
    }

    // Expects send to take all bytes in one go; a short write would leave a cut frame on the
    // stream and upset the messages after it.
    void Write(const std::string& bytes) {
        ASSERT_EQ(send(companion, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    // Puts a four-byte length in host byte order before the text. The length leaves itself out:
    // "[1]" gives a length of 3 and a frame of 7 bytes.
    static std::string Frame(const std::string& text) {
        std::string frame(4, '\0');
        const uint32_t n = uint32_t(text.size());
        std::memcpy(frame.data(), &n, 4);
        return frame + text;
    }
    // The next message the runner sent, as compact JSON with sorted keys; "" when none came.
    std::string Received() {
        uint8_t head[4];
        // A timeout, an error and a closed link all give the empty string too, both here and for
        // the body below.
        if (!ReadExactly(head, 4)) return "";
        uint32_t n;
        std::memcpy(&n, head, 4);
        std::string text(n, '\0');
        if (!ReadExactly(reinterpret_cast<uint8_t*>(text.data()), n)) return "";
        return Canonical(text);
    }
    // TCP may hand over a message in pieces, so this loops until n bytes are in. The 2000 ms limit
    // applies to each wait and not to the whole read; recv returning 0 means the other end closed.
    bool ReadExactly(uint8_t* out, size_t n) {
        size_t got = 0;
        while (got < n) {
            pollfd p{companion, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) return false;
            const ssize_t r = recv(companion, out + got, n - got, 0);
            if (r <= 0) return false;
            got += size_t(r);
        }
        return true;
    }
    // Waits 50 ms for silence. A closed link also makes the socket readable, so it counts as
    // something received.
    bool NothingReceived() {
        pollfd p{companion, POLLIN, 0};
        return poll(&p, 1, 50) == 0;
    }
    // Parses and reprints the text to drop differences in white space. Members stay in the order
    // they were parsed, so texts whose order may differ need SameJson. Text that does not parse
    // comes back marked, which makes a failed comparison readable.
    static std::string Canonical(const std::string& text) {
        json_object* json = json_tokener_parse(text.c_str());
        if (!json) return "<not json: " + text + ">";
        std::string out = json_object_to_json_string_ext(json, JSON_C_TO_STRING_PLAIN |
                                                                   JSON_C_TO_STRING_NOSLASHESCAPE);
        // The printed string belongs to the json object, so it had to be copied into out before
        // this release.
        json_object_put(json);
        return out;
    }
    // The config variable as JSON, or "<fails>" when it cannot be read.
    static std::string Config() { return Variable("wallpaper_config"); }
    // Reads a builtin variable through its getter, as game code would, and turns the value into
    // JSON. The two marker texts tell a missing variable from one whose getter refuses.
    static std::string Variable(const char* name) {
        const int32_t row = Variable_BuiltIn_Find(name);
        if (row < 0) return "<no row>";
        RValue value{};
        value.kind = VALUE_UNDEFINED;
        if (!g_BuiltinVariables[row].getter(nullptr, -1, &value)) return "<fails>";
        // The JSON tree is built from the value before the value is freed; the smart pointer
        // releases the tree on return.
        JsonObjectPtr json(Json_FromRValue(nullptr, &value));
        RValue_Free(&value);
        return Canonical(json_object_to_json_string_ext(json.get(), JSON_C_TO_STRING_PLAIN));
    }
};

// json-c keeps members in insertion order; the runner's structs follow their map. Compare by
// member, whatever the order.
bool SameJson(const std::string& a, const std::string& b) {
    // Text that does not parse gives null, which makes the result false; json_object_put accepts
    // null, so both releases below are fine.
    json_object* x = json_tokener_parse(a.c_str());
    json_object* y = json_tokener_parse(b.c_str());
    // json-c treats an integer and a double as different types, so 2 does not equal 2.0. Expected
    // texts have to spell reals with a decimal point.
    const bool same = x && y && json_object_equal(x, y);
    json_object_put(x);
    json_object_put(y);
    return same;
}

// Covers a section with a child, a number with an extra label, and a bool.
constexpr const char* kDefinition =
    R"([{"type": "section", "name": "colours", "children": [{"name": "sky", "value": "blue"}]},
        {"name": "speed", "value": 2.0, "label": "Speed"}, {"name": "on", "value": true}])";
// Numbers and bools become reals.
constexpr const char* kDefaults = R"({"colours": {"sky": "blue"}, "speed": 2.0, "on": 1.0})";

// Reading the settings fails until a definition is given. Setting one then sends two messages, the
// definition first and the resulting settings second, and the two reads below rely on that order.
TEST_F(Wallpaper, TheDefinitionBuildsTheSettingsAndIsSentWithThem) {
    EXPECT_EQ(Config(), "<fails>");
    Call("wallpaper_set_config", kDefinition);
    EXPECT_TRUE(SameJson(Config(), kDefaults)) << Config();
    const std::string definition = Received();
    EXPECT_TRUE(SameJson(definition, std::string(R"({"type": "config_definition", "value": )") +
                                         kDefinition + "}"))
        << definition;
    const std::string config = Received();
    EXPECT_TRUE(SameJson(config, std::string(R"({"type": "config", "value": )") + kDefaults + "}"))
        << config;
}

TEST_F(Wallpaper, UpdatesFromTheCompanionReplaceTheSettings) {
    // An update before the game declares its settings changes nothing.
    Write(Frame(R"({"type": "config_update", "value": {"speed": 9}})"));
    Wallpaper_Process();
    EXPECT_EQ(Config(), "<fails>");

    Call("wallpaper_set_config", kDefinition);
    // Takes the definition and the settings off the socket, so that the next read further down
    // sees the reply to the reset.
    Received();
    Received();
    // Two frames in one read are handled in order.
    Write(Frame(R"({"type": "config_update", "value": {"speed": 6}})") +
          Frame(R"({"type": "config_update", "value": {"speed": 7}})"));
    Wallpaper_Process();
    // An update replaces the whole object instead of merging: "colours" and "on" are gone, and of
    // 6 and 7 the later one stays.
    EXPECT_EQ(Config(), R"({"speed":7.0})");
    // A frame split across two steps is handled once whole, and the next one after it.
    const std::string split = Frame(R"({"type": "config_update", "value": {"speed": 8}})");
    // Ten bytes are the four of the length and six of the text, so the runner knows the size but
    // lacks most of the body.
    Write(split.substr(0, 10));
    Wallpaper_Process();
    // The partial frame must be kept without being acted on, so the value is still 7.
    EXPECT_EQ(Config(), R"({"speed":7.0})");
    Write(split.substr(10) + Frame(R"({"type": "config_update", "value": {"speed": 9}})"));
    Wallpaper_Process();
    // Both 8 and 9 were complete in this step; 9 stands because it came last.
    EXPECT_EQ(Config(), R"({"speed":9.0})");

    // A reset restores the defaults and sends them.
    Write(Frame(R"({"type": "config_reset"})"));
    Wallpaper_Process();
    EXPECT_TRUE(SameJson(Config(), kDefaults)) << Config();
    // This is the next unread message, so it also shows that the updates above were not echoed to
    // the companion.
    EXPECT_TRUE(
        SameJson(Received(), std::string(R"({"type": "config", "value": )") + kDefaults + "}"));
    // Unknown types are ignored.
    Write(Frame(R"({"type": "something", "value": 1})"));
    Wallpaper_Process();
    EXPECT_TRUE(NothingReceived());

    // A message that raises an error is not read again; the one after it comes next step.
    Write(Frame("[1]") + Frame(R"({"type": "config_update", "value": {"speed": 5}})"));
    // The error leaves Wallpaper_Process before the second frame is handled. The bad frame must
    // already be consumed by then, or the next call would raise the same error again.
    EXPECT_EQ(ScriptError_Of([] { Wallpaper_Process(); }), "Unsupported structure of packet.");
    Wallpaper_Process();
    EXPECT_EQ(Config(), R"({"speed":5.0})");
}

// Follows the subscription list from the builtin to the companion, to the frame pacing and back
// through the data variable, then checks what a "connected" message triggers.
TEST_F(Wallpaper, ConnectedResendsEverythingAndSubscriptionsSwitchTheDesktopMouse) {
    Call("wallpaper_set_config", kDefinition);
    Received();
    Received();
    Call("wallpaper_set_subscriptions", R"(["desktop_mouse", "cpu"])");
    // Having "desktop_mouse" in the list is what switches the runner to timer-driven frames.
    EXPECT_TRUE(Run_TimerDriven());
    const std::string subscriptions = Received();
    EXPECT_TRUE(SameJson(subscriptions,
                         R"({"type": "subscriptions", "value": {"subscriber": "win_runner",
                              "subscriptions": ["desktop_mouse", "cpu"]}})"))
        << subscriptions;
    // After subscribing, the data variable is readable but empty until the companion sends some.
    EXPECT_EQ(Variable("wallpaper_subscription_data"), "{}");
    Call("wallpaper_set_subscriptions", R"(["cpu"])");
    // A new list replaces the old one, so leaving "desktop_mouse" out turns timer pacing off
    // again.
    EXPECT_FALSE(Run_TimerDriven());
    // Drops the message for the second list; otherwise it would be taken for the first answer to
    // "connected".
    Received();

    Write(Frame(R"({"type": "subscription_data", "value": {"cpu": 0.5}})"));
    Wallpaper_Process();
    EXPECT_EQ(Variable("wallpaper_subscription_data"), R"({"cpu":0.5})");

    Write(Frame(R"({"type": "connected"})"));
    Wallpaper_Process();
    // The answer comes in a fixed order: definition, settings, subscriptions.
    EXPECT_NE(Received().find("config_definition"), std::string::npos);
    EXPECT_TRUE(
        SameJson(Received(), std::string(R"({"type": "config", "value": )") + kDefaults + "}"));
    // The latest list is the one resent. The search text has no spaces because Received returns
    // compact JSON.
    EXPECT_NE(Received().find(R"("subscriptions":["cpu"])"), std::string::npos);
    EXPECT_TRUE(SameJson(Config(), kDefaults));
}

// Pairs malformed input with the exact error text, first through the two builtins and then through
// the message handler.
TEST_F(Wallpaper, DefinitionsAndMessagesThatCannotBeUsedAreReported) {
    // In order: not an array, an array member that is not an object, a value of an unsupported
    // kind, and a section whose children are not an array.
    const struct {
        const char* definition;
        const char* error;
    } definitions[] = {
        {R"({"name": "x"})", "Error in LiveWallpaper config definition. Expected array."},
        {R"([1])", "Error in LiveWallpaper config definition. Array members should be objects."},
        {R"([{"name": "list", "value": [1, 2]}])",
         "Error in LiveWallpaper config definition. Unsupported value of property 'list' of kind "
         "'2'."},
        {R"([{"type": "section", "name": "s", "children": 3}])",
         "Error in LiveWallpaper config definition. Expected array in children property in "
         "section."},
    };
    for (const auto& d : definitions)
        EXPECT_EQ(ScriptError_Of([&] { Call("wallpaper_set_config", d.definition); }), d.error)
            << d.definition;
    // None of the rejected definitions left settings behind, so the variable still cannot be read.
    EXPECT_EQ(Config(), "<fails>");
    EXPECT_EQ(ScriptError_Of([&] { Call("wallpaper_set_subscriptions", R"(["a", 1])"); }),
              "Error in LiveWallpaper subscriptions definition. Array members should be strings.");
    // The handler is called directly with bare text, so no length prefix and no socket are
    // involved from here on.
    EXPECT_EQ(ScriptError_Of([&] { Wallpaper_HandleMessage("{oops"); }),
              "JSON parse error of packet.");
    EXPECT_EQ(ScriptError_Of([&] { Wallpaper_HandleMessage("[1]"); }),
              "Unsupported structure of packet.");
    // A missing "value" is reported in the same way as one that is not an object.
    EXPECT_EQ(ScriptError_Of([&] { Wallpaper_HandleMessage(R"({"type": "config_update"})"); }),
              "Error in LiveWallpaper config update. Expected object as argument.");
}

TEST_F(Wallpaper, ALengthPastTheBoundClosesTheLink) {
    ASSERT_TRUE(g_WallpaperLink->Connected());
    // One more than the bound, the smallest length that has to be refused.
    const uint32_t n = WALLPAPER_MAX_MESSAGE + 1;
    std::string head(4, '\0');
    std::memcpy(head.data(), &n, 4);
    // Two bytes of body follow the header, far fewer than announced, so the link must close on the
    // length alone and not wait for the rest.
    Write(head + "{}");
    Wallpaper_Process();
    EXPECT_FALSE(g_WallpaperLink->Connected());
    // Sending on the closed link reports failure through its result and raises no error.
    EXPECT_EQ(g_WallpaperLink->Send("x", 1), -1);
}


// The game's events: each logs its number, the instance and the settings it reads.
std::vector<std::string> g_eventLog;

// Reads one member of a settings variable as a whole number, cutting off any fraction: 6.0 gives
// "6". A missing variable, a failing getter, a value that is not an object and a member that is
// absent or not a real all give "none".
std::string Setting(const char* variable, const char* member) {
    const int32_t row = Variable_BuiltIn_Find(variable);
    RValue value{};
    // Set before the getter runs, so the checks and the free below see a definite kind even if
    // nothing was stored.
    value.kind = VALUE_UNDEFINED;
    std::string text = "none";
    if (row >= 0 && g_BuiltinVariables[row].getter(nullptr, -1, &value) &&
        value.Kind() == VALUE_OBJECT)
        if (RValue* m = value.pObj->FindVarByName(member); m && m->Kind() == VALUE_REAL)
            text = std::to_string(int(m->val));
    RValue_Free(&value);
    return text;
}

// Reads the settings while the event runs, so an entry shows which values were already in force.
// An entry looks like "79 i100000 on 1 cpu none".
void LogEvent(VVObjectBase* self) {
    g_eventLog.push_back(std::to_string(g_EventNumber) + " i" +
                         std::to_string(static_cast<CInstance*>(self)->id) + " on " +
                         Setting("wallpaper_config", "on") + " cpu " +
                         Setting("wallpaper_subscription_data", "cpu"));
}
void lfc_Object_obj_wallpaper_Other_79(VVObjectBase* self, VVObjectBase*) {
    LogEvent(self);
}
void lfc_Object_obj_wallpaper_Other_81(VVObjectBase* self, VVObjectBase*) {
    LogEvent(self);
}

// The row order matters: the event records in WallpaperGame_Build refer to these by index, 0 for
// Other 79 and 1 for Other 81.
CodeEntry g_entries[] = {
    {"lfc_Object_obj_wallpaper_Other_79", {.event = lfc_Object_obj_wallpaper_Other_79}, nullptr},
    {"lfc_Object_obj_wallpaper_Other_81", {.event = lfc_Object_obj_wallpaper_Other_81}, nullptr},
};

// Hands the code table to the loader; the table is static, so the pointer stays valid after the
// return.
int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

// Adds a loaded game and a current room with three instances to the link, so that incoming
// messages have somewhere to raise events.
class WallpaperGame : public Wallpaper {
  protected:
    CRoom room;
    // Owns the instances; the room just links them, and TearDown deletes them.
    std::vector<CInstance*> instances;

    void SetUp() override {
        Wallpaper::SetUp();
        // The log is a global and would otherwise still hold entries from the test before.
        g_eventLog.clear();
        // The game has to be loaded before the object lists are built and before instances of its
        // objects are made.
        ASSERT_TRUE(TestGame_Load(WallpaperGame_Build(), FillLink));
        ObjectLists_Build(0);
        Run_SetCurrentRoom(&room);
        // Gives ids 100000, 100001 and 100002. The middle one is of the object without events, so
        // its id must be absent from the log.
        for (int32_t object : {0, 1, 0}) {
            auto* i = new CInstance(0, 0, 100000 + int32_t(instances.size()), object, true);
            room.active.Append(i);
            instances.push_back(i);
        }
    }
    void TearDown() override {
        for (CInstance* i : instances) {
            // Unlinked before it is deleted, or the room's list would be left pointing at freed
            // memory.
            room.active.Unlink(i);
            delete i;
        }
        Run_SetCurrentRoom(nullptr);
        ObjectLists_Free();
        TestGame_Unload();
        // The base goes last, undoing SetUp in reverse.
        Wallpaper::TearDown();
    }
};

TEST_F(WallpaperGame, SettingsAndSubscriptionDataReachTheInstancesAfterTheyChange) {
    Call("wallpaper_set_config", kDefinition);
    // Declaring the settings already raises Other 79 in both listening instances. The bool true
    // reads as 1, and no subscription data exists yet.
    EXPECT_EQ(g_eventLog, (std::vector<std::string>{"79 i100000 on 1 cpu none",
                                                    "79 i100002 on 1 cpu none"}));
    Received();
    Received();
    Call("wallpaper_set_subscriptions", R"(["cpu"])");
    Received();
    g_eventLog.clear();

    Write(Frame(R"({"type": "config_update", "value": {"on": 6}})") +
          Frame(R"({"type": "subscription_data", "value": {"cpu": 3}})"));
    Wallpaper_Process();
    // The events for 79 still see no cpu value although its message was in the same read: a
    // message's events run before the next message is applied. Those for 81 then see both changes.
    EXPECT_EQ(g_eventLog, (std::vector<std::string>{
                              "79 i100000 on 6 cpu none", "79 i100002 on 6 cpu none",
                              "81 i100000 on 6 cpu 3", "81 i100002 on 6 cpu 3"}));
    g_eventLog.clear();

    // A reset is an update too; an update that is not an object sends nothing.
    Write(Frame(R"({"type": "config_reset"})"));
    Wallpaper_Process();
    // The reset puts "on" back to 1 but leaves the subscription data alone, so cpu is still 3.
    EXPECT_EQ(g_eventLog, (std::vector<std::string>{"79 i100000 on 1 cpu 3",
                                                    "79 i100002 on 1 cpu 3"}));
    g_eventLog.clear();
    Write(Frame(R"({"type": "subscription_data", "value": 4})"));
    // Subscription data that is not an object raises the same text as a bad settings update.
    EXPECT_EQ(ScriptError_Of([] { Wallpaper_Process(); }),
              "Error in LiveWallpaper config update. Expected object as argument.");
    EXPECT_TRUE(g_eventLog.empty());
}


class WallpaperOcclusion : public WindowLayerTest {};

// Ticks until the answer is `occluded`; the number of ticks taken, or -1 past 100.
int32_t TicksUntil(const CWindow* window, bool occluded) {
    // Counting starts at 1, so an answer that is right at once gives 1. The limit of 100 lies well
    // above the 60 and 10 ticks the tests allow.
    for (int32_t n = 1; n <= 100; ++n)
        if (Wallpaper_TickOccluded(window) == occluded) return n;
    return -1;
}

TEST_F(WallpaperOcclusion, CoveredFramesStopWithinSixtyTicksAndResumeWithinTen) {
    // The occlusion state outlives a test, so it is cleared before and after.
    Wallpaper_ResetOcclusion();
    CWindow* window = MakeWindow();
    EXPECT_EQ(TicksUntil(window, true), -1); // nothing covers it
    // From here the backend reports the desktop as covered; the answer may lag behind because a
    // bound is tested, not an exact tick.
    backend.desktopCovered = true;
    const int32_t covered = TicksUntil(window, true);
    EXPECT_GE(covered, 1);
    EXPECT_LE(covered, 60);
    backend.desktopCovered = false;
    const int32_t shown = TicksUntil(window, false);
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 10);
    // Without a window the desktop cannot be asked: the wallpaper shows.
    backend.desktopCovered = true;
    Wallpaper_ResetOcclusion();
    // Even with the backend still reporting a covered desktop, a null window gives "not occluded"
    // for all 100 ticks.
    EXPECT_EQ(TicksUntil(nullptr, true), -1);
    Wallpaper_ResetOcclusion();
}

// A running wallpaper game's real frame tick on a manual runner clock, its window on the window
// layer's fake backend; object 1's Step event logs each frame.
class WallpaperFrames : public FrameFixture {
  protected:
    // The fake layer's fixture, set up and torn down with this one.
    struct FakeLayer : WindowLayerTest {
        // testing::Test leaves TestBody pure virtual, so an empty one is needed to create the
        // fixture as a plain member.
        void TestBody() override {}
    } layer;
    ManualClock clock{1000000, 1};
    // Declared after clock, so it is destroyed first and does not outlast the clock it points to.
    ScopedClock scope{&clock};

    void SetUp() override {
        FrameFixture::SetUp();
        layer.SetUp();
        g_RunnerSettings.wallpaper = true;
        // The window comes from the fake layer, so layer.SetUp has to run first.
        g_MainWindow = layer.MakeWindow();
        layer.Drain();
        Wallpaper_ResetOcclusion();
        // 50 frames per second make a period of 20 ms, which the timer test counts on.
        g_FrameClock.SetFPS(50.0);
        g_TimingMethod = TIMING_METHOD_NONE;
        Run_ResetFrameTiming();
        Run_GameRunning = true;
        // Makes the instance whose Step event writes to g_FrameLog.
        Make(1);
    }
    void TearDown() override {
        Run_GameRunning = false;
        Wallpaper_Reset();
        Wallpaper_ResetOcclusion();
        g_TimingMethod = TIMING_METHOD_VBLANK;
        g_FrameClock.SetFPS(0);
        // The window is destroyed while the fake layer still exists, and the global is cleared so
        // nothing keeps the old pointer.
        OsWindow_Destroy(g_MainWindow);
        g_MainWindow = nullptr;
        layer.TearDown();
        g_RunnerSettings = RunnerSettings();
        FrameFixture::TearDown();
    }

    // Ticks until a tick runs a frame (or, with `runs` false, runs none); the ticks taken, -1
    // past 100. A tick that runs no frame returns 60 and leaves no Step behind.
    int32_t TicksUntil(bool runs) {
        for (int32_t n = 1; n <= 100; ++n) {
            const uint64_t frames = g_FrameCounter;
            // Cleared before each tick, so one frame shows up as exactly one Step entry and a
            // skipped frame as none.
            g_FrameLog.clear();
            const int32_t rate = Run_FrameTick();
            const bool ran = g_FrameCounter == frames + 1;
            EXPECT_EQ(g_FrameLog.size(), ran ? 1u : 0u);
            if (!ran) {
                EXPECT_EQ(rate, 60);
            }
            if (ran == runs) return n;
        }
        return -1;
    }
    // Does for one builtin what Call does in the link's fixture, which this class does not derive
    // from.
    static void Subscribe(const char* names) {
        RValue arg{};
        ASSERT_TRUE(Json_Parse(&arg, names));
        int32_t index = -1;
        ASSERT_TRUE(Function_Find("wallpaper_set_subscriptions", &index));
        RValue* pointers[1] = {&arg};
        RValue result{};
        Builtin_Call(nullptr, nullptr, &result, 1, index, pointers);
        RValue_Free(&arg);
        RValue_Free(&result);
    }
};

TEST_F(WallpaperFrames, CoveredTicksRunNoFrameUntilTheDesktopShowsTheWallpaperAgain) {
    EXPECT_EQ(TicksUntil(true), 1);
    // With the desktop uncovered, all 100 ticks run a frame, so the search for one without gives
    // -1.
    EXPECT_EQ(TicksUntil(false), -1);
    layer.backend.desktopCovered = true;
    const int32_t covered = TicksUntil(false);
    EXPECT_GE(covered, 1);
    EXPECT_LE(covered, 60);
    // Every tick stays without a frame while covered.
    for (int32_t n = 0; n < 25; ++n)
        EXPECT_EQ(TicksUntil(false), 1);
    layer.backend.desktopCovered = false;
    // The bounds match those of the occlusion test, now seen through the real frame tick.
    const int32_t shown = TicksUntil(true);
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 10);
}

TEST_F(WallpaperFrames, TheDesktopMouseHandsThePacingToTheFrameTimer) {
    console.text.clear();
    Subscribe(R"(["cpu", "desktop_mouse"])");
    ASSERT_TRUE(Run_TimerDriven());
    // The loop's own sleep is off while the timer sets the pace.
    EXPECT_FALSE(g_FrameSleepEnabled);
    EXPECT_EQ(console.text, "#######!!!!!####### Hooking Mouse Input\n");
    console.text.clear();
    // 50 frames per second: the frame comes when the timer is due, 20 ms after it was armed;
    // until then the loop waits for messages at most as long as the timer has left.
    const uint64_t frames = g_FrameCounter;
    layer.backend.waits.clear();
    // 19 of the 20 ms have passed, so no frame is due and about 1000 microseconds are left to
    // wait.
    clock.Advance(19000);
    Run_WaitForFrameTimer();
    EXPECT_EQ(g_FrameCounter, frames);
    ASSERT_EQ(layer.backend.waits.size(), 1u);
    EXPECT_NEAR(layer.backend.waits[0], 1000, 10);
    // The last millisecond brings the total to 20 ms, and the timer is due.
    clock.Advance(1000);
    Run_WaitForFrameTimer();
    EXPECT_EQ(g_FrameCounter, frames + 1);
    EXPECT_EQ(g_FrameLog, std::vector<std::string>{"3.0 i100000"});
    // Armed again a whole period ahead; a wait never lasts more than 33 ms.
    Run_WaitForFrameTimer();
    EXPECT_EQ(g_FrameCounter, frames + 1);
    EXPECT_NEAR(layer.backend.waits.back(), 20000, 10);
    // The timer is already armed for 20 ms, so the slower rate takes effect when it is armed again
    // after the next frame.
    g_FrameClock.SetFPS(10.0);
    clock.Advance(20000);
    Run_WaitForFrameTimer();
    EXPECT_EQ(g_FrameCounter, frames + 2);
    Run_WaitForFrameTimer();
    // The new period is 100 ms and the wait is cut to 33 ms, but the timer itself keeps the full
    // period: no frame at 99 ms, one at 100 ms.
    EXPECT_EQ(layer.backend.waits.back(), 33000);
    clock.Advance(99000);
    Run_WaitForFrameTimer();
    EXPECT_EQ(g_FrameCounter, frames + 2);
    clock.Advance(1000);
    Run_WaitForFrameTimer();
    EXPECT_EQ(g_FrameCounter, frames + 3);

    // Subscribing without it gives the frames back to the loop and its sleep.
    Subscribe(R"(["cpu"])");
    EXPECT_FALSE(Run_TimerDriven());
    EXPECT_TRUE(g_FrameSleepEnabled);
    // A full second is ten periods at this rate, so a timer still in charge would have run a
    // frame.
    clock.Advance(1000000);
    Run_WaitForFrameTimer();
    EXPECT_EQ(g_FrameCounter, frames + 3);
    // The text was cleared after the first subscription, so this shows that the hook line was not
    // printed again.
    EXPECT_EQ(console.text.find("Hooking"), std::string::npos);
}

} // namespace
