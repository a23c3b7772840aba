// The system, digest, secured-map and debug built-ins called by their registered names, with
// files in temporary file areas: digests and secured files checked by Python, addresses handed
// to a recording spawner, and the debug messages read from the console.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/lib/system/debug_builtins.h"
#include "runner/lib/system/init_functions.h"
#include "runner/lib/system/os_pause_event.h"
#include "runner/lib/system/os_system.h"
#include "runner/run/window/error_display.h"
#include "tests/data/builtin_fixture.h"
#include "tests/support/python_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One argument list per attempted launch, in order. It is global because the spawner is a plain
// function pointer.
std::vector<std::vector<std::string>> g_spawned;
bool g_spawnWorks = true;

// The attempt is recorded before the result is given, so a launch made to fail through
// g_spawnWorks shows up in g_spawned as well.
bool RecordSpawn(const std::vector<std::string>& argv) {
    g_spawned.push_back(argv);
    return g_spawnWorks;
}

class SystemBuiltinTest : public BuiltinTest {
  protected:
    // The spawner, the startup console and the overlay state are global to the process, so they
    // are set anew for every test here. The recording spawner keeps url_open from starting a real
    // browser.
    void SetUp() override {
        BuiltinTest::SetUp();
        // The previous pointer is kept so that TearDown can put it back; output sent to
        // StartupConsole meanwhile lands in the fixture's console, where TakeConsole reads it.
        m_startup = StartupConsole;
        StartupConsole = &console;
        g_spawned.clear();
        g_spawnWorks = true;
        OS_SetSpawner(RecordSpawn);
        DebugOverlay_State() = DebugOverlayState{};
    }
    // What the test created is freed and the global pointers are put back before the base class
    // tears down, so StartupConsole no longer refers to the fixture's console by then.
    void TearDown() override {
        OS_SetSpawner(nullptr);
        DS_FreeAll();
        Buffer_FreeAll();
        StartupConsole = m_startup;
        BuiltinTest::TearDown();
    }

    // The kind is checked first, so a built-in that answers with something other than a string is
    // reported as such and not just as a wrong text.
    static std::string Text(const std::unique_ptr<TV>& result) {
        EXPECT_EQ(result->v.Kind(), VALUE_STRING);
        return TextOf(&result->v);
    }
    static std::string Text1(const char* builtin, const char* argument) {
        return Text(Call(builtin, {&Str(argument)}));
    }

  private:
    tagIConsole* m_startup = nullptr;
};

std::string Hex(const std::string& bytes) {
    std::string out;
    // Two hex digits and the terminating zero.
    char pair[3];
    // The bytes are taken as unsigned: a negative char would be widened with its sign and 0xc3
    // would print as "ff" after the cut to two digits.
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        out += pair;
    }
    return out;
}

// Works out the udid that SystemQueries expects on the machine running the test. A missing or
// empty file leaves the id empty, which gives the fallback text.
std::string MachineIdOrNone() {
    std::ifstream file("/etc/machine-id");
    std::string id;
    std::getline(file, id);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\n'))
        id.pop_back();
    return id.empty() ? "NOT SUPPORTED" : id;
}

TEST_F(SystemBuiltinTest, DigestsOfTextsMatchHashlib) {
    // The texts cover the empty input, characters of two and four UTF-8 bytes, and 3000 bytes,
    // which run over many of the 64-byte blocks that MD5 and SHA-1 work on.
    const std::vector<std::string> texts = {"", "abc", "h\xc3\xa9llo w\xc3\xb6rld",
                                            "\xf0\x9f\x98\x80x", std::string(3000, 'q')};
    // The first argument selects the script's mode. The texts follow as hex, so their exact bytes
    // survive the command line whatever they contain.
    std::vector<std::string> args = {"digest"};
    for (const std::string& t : texts)
        args.push_back(Hex(t));
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/digest_reference.py", args, &output, &error)) << error;
    std::istringstream lines(output);
    // The script's output has to be read in the order in which the texts were passed, four digests
    // per text. If output runs out, the fresh strings stay empty and the comparisons fail.
    for (const std::string& t : texts) {
        std::string md5, sha1, md5u, sha1u;
        lines >> md5 >> sha1 >> md5u >> sha1u;
        SCOPED_TRACE(t.substr(0, 20));
        EXPECT_EQ(Text1("md5_string_utf8", t.c_str()), md5);
        EXPECT_EQ(Text1("sha1_string_utf8", t.c_str()), sha1);
        EXPECT_EQ(Text1("md5_string_unicode", t.c_str()), md5u);
        EXPECT_EQ(Text1("sha1_string_unicode", t.c_str()), sha1u);
    }
}

TEST_F(SystemBuiltinTest, Base64EncodesPadsAndDecodesToTheFirstStop) {
    // Decoding stops at the first character outside the alphabet, a space or an early "="
    // included: "YW=Jj" has 12 bits before the stop, enough for the one byte "a". Missing padding
    // at the end is accepted. "YQBi" decodes to "a", a zero byte and "b", and the zero byte ends
    // the resulting string after "a".
    const struct {
        const char* builtin;
        const char* in;
        const char* out;
    } cases[] = {
        {"base64_encode", "abc", "YWJj"}, {"base64_encode", "ab", "YWI="},
        {"base64_encode", "a", "YQ=="},   {"base64_encode", "", ""},
        {"base64_decode", "YWJj", "abc"}, {"base64_decode", "YWJjZA==", "abcd"},
        {"base64_decode", "YW=Jj", "a"},  {"base64_decode", "YWJj ZGVm", "abc"},
        {"base64_decode", "YQBi", "a"},   {"base64_decode", "YWJjZA", "abcd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text1(c.builtin, c.in), c.out) << c.builtin << " " << c.in;
    // The text is 28 bytes long, one more than a multiple of three, so the round trip includes
    // padding.
    const std::string text = "round \xe2\x82\xac trip of any length";
    auto encoded = Call("base64_encode", {&Str(text.c_str())});
    EXPECT_EQ(Text(Call("base64_decode", {&encoded->v})), text);
}

TEST_F(SystemBuiltinTest, FileDigestsPreferTheSaveAreaAndReadLongFilesWhole) {
    // Both areas hold a file of the same name with different content, so the digest tells which of
    // the two was read.
    WriteFile(GameFolder() + "both.txt", "game copy");
    WriteFile(SaveFolder() + "both.txt", "save copy");
    // The string digests serve as the reference here; DigestsOfTextsMatchHashlib checks them
    // against Python.
    EXPECT_EQ(Text1("md5_file", "both.txt"), Text1("md5_string_utf8", "save copy"));
    EXPECT_EQ(Text1("sha1_file", "both.txt"), Text1("sha1_string_utf8", "save copy"));
    WriteFile(GameFolder() + "game.txt", "game copy");
    EXPECT_EQ(Text1("md5_file", "game.txt"), Text1("md5_string_utf8", "game copy"));
    std::string big;
    // The numbered lines all differ, so a block that was skipped, repeated or read out of order
    // would change the digest. Together they make 6190 bytes.
    for (int i = 0; i < 700; ++i)
        big += "line " + std::to_string(i) + "\n";
    ASSERT_GT(big.size(), 4096u);
    WriteFile(SaveFolder() + "big.txt", big);
    EXPECT_EQ(Text1("sha1_file", "big.txt"), Text1("sha1_string_utf8", big.c_str()));
    EXPECT_EQ(Text1("md5_file", "missing.txt"), "");
    // A path climbing out of the file areas gives the same empty string as a missing file.
    EXPECT_EQ(Text1("sha1_file", "../outside/x.txt"), "");
}

// A map with two entries through the ds built-ins.
std::unique_ptr<TV> MakeMap() {
    // The calls name the fixture class because this helper stands outside it. The map lives on in
    // the global table until DS_FreeAll in TearDown.
    auto map = BuiltinTest::Call("ds_map_create", {});
    BuiltinTest::Call("ds_map_add", {&map->v, &Str("name"), &Str("ann")});
    BuiltinTest::Call("ds_map_add", {&map->v, &Str("score"), &Real(5)});
    return map;
}

TEST_F(SystemBuiltinTest, SecuredMapFilesCarryTheMachineHeaderAndReadBack) {
    auto map = MakeMap();
    EXPECT_EQ(Number(Call("ds_map_secure_save", {&map->v, &Str("s.dat")})), 0);
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/digest_reference.py",
                           {"secured", SaveFolder() + "s.dat"}, &output, &error))
        << error;
    // The 20 characters are the script's two lines of 10 and 8 characters and the opening brace
    // and quote of the JSON text.
    EXPECT_EQ(output.substr(0, 20), "header ok\nzero ok\n{\"") << output;
    // Searching for the member instead of comparing the whole text leaves the order of the map's
    // entries open.
    EXPECT_NE(output.find("\"name\":\"ann\""), std::string::npos) << output;

    auto loaded = Call("ds_map_secure_load", {&Str("s.dat")});
    ASSERT_EQ(loaded->v.Kind(), VALUE_REF);
    EXPECT_EQ(Text(Call("ds_map_find_value", {&loaded->v, &Str("name")})), "ann");
    EXPECT_EQ(Number(Call("ds_map_find_value", {&loaded->v, &Str("score")})), 5);

    const std::string good = ReadFile(SaveFolder() + "s.dat");
    std::string foreign = good;
    // The replacement differs from the first byte whatever that byte was, so the header is certain
    // to be changed.
    foreign[0] = foreign[0] == 'a' ? 'b' : 'a';
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {{"another machine's header", foreign},
                   {"shorter than the header", good.substr(0, 79)},
                   {"empty", ""}};
    for (const auto& c : refused) {
        WriteFile(SaveFolder() + "bad.dat", c.bytes);
        auto r = Call("ds_map_secure_load", {&Str("bad.dat")});
        // The number -1 must come as a real and not as a reference, which is how a script can tell
        // a refusal from a loaded map.
        EXPECT_EQ(r->v.Kind(), VALUE_REAL) << c.what;
        EXPECT_EQ(Number(r), -1) << c.what;
    }
    EXPECT_EQ(Number(Call("ds_map_secure_load", {&Str("missing.dat")})), -1);
    // Refused and missing files are reported through the return value alone; no error is raised.
    EXPECT_EQ(TakeError(), "");
}

TEST_F(SystemBuiltinTest, SecuredMapsGoThroughBuffers) {
    auto map = MakeMap();
    auto buffer = Call("buffer_create", {&Real(16), &Real(1), &Real(1)});
    EXPECT_EQ(Number(Call("ds_map_secure_save_buffer", {&map->v, &buffer->v})), 0);
    // Saving moves the buffer's position past the written bytes, so it must go back to the start
    // before the load can read them.
    Call("buffer_seek", {&buffer->v, &Real(0), &Real(0)});
    auto loaded = Call("ds_map_secure_load_buffer", {&buffer->v});
    ASSERT_EQ(loaded->v.Kind(), VALUE_REF);
    EXPECT_EQ(Text(Call("ds_map_find_value", {&loaded->v, &Str("name")})), "ann");

    // No buffer has index 99 here. Without the variable names in place the call reports the error
    // and still returns -1, which is why its result can be checked.
    EXPECT_EQ(Number(Call("ds_map_secure_save_buffer", {&map->v, &Real(99)})), -1);
    EXPECT_EQ(TakeError(), "Illegal Buffer Index 99");
    // With the game's variable names in place the error is thrown, as in a game.
    Variable_GetIdOrAdd("points");
    // The return value is not looked at this time, since a thrown error ends the call before it
    // delivers one.
    Call("ds_map_secure_save_buffer", {&map->v, &Real(99)});
    EXPECT_EQ(TakeError(), "Illegal Buffer Index 99");
    auto empty = Call("buffer_create", {&Real(16), &Real(1), &Real(1)});
    // A fresh buffer holds no secured data, so loading is refused with -1, as for a bad file.
    EXPECT_EQ(Number(Call("ds_map_secure_load_buffer", {&empty->v})), -1);
}

TEST_F(SystemBuiltinTest, UrlOpenHandsOnlyWebAddressesToTheOpener) {
    // The address is tidied before it is handed over: backslashes become slashes and runs of
    // slashes shrink to one, but the pair after the scheme stays.
    EXPECT_EQ(Number(Call("url_open", {&Str("https://example.com//a\\b///c")})), 0);
    EXPECT_EQ(Number(Call("url_open_ext", {&Str("http://x.org/p"), &Str("_blank")})), 0);
    // The scheme is matched without regard to case, yet the address is passed on in its original
    // spelling. The window arguments of the _ext and _full forms do not reach the opener.
    EXPECT_EQ(Number(Call("url_open_full", {&Str("HTTPS://y.org"), &Str("_self"), &Str("")})), 0);
    // This must hold before the elements are indexed, so a failure ends the test here.
    ASSERT_EQ(g_spawned.size(), 3u);
    EXPECT_EQ(g_spawned[0], (std::vector<std::string>{"xdg-open", "https://example.com/a/b/c"}));
    EXPECT_EQ(g_spawned[1], (std::vector<std::string>{"xdg-open", "http://x.org/p"}));
    EXPECT_EQ(g_spawned[2], (std::vector<std::string>{"xdg-open", "HTTPS://y.org"}));

    g_spawnWorks = false;
    // The return value is 0 when the opener was started and 1 when it was not.
    EXPECT_EQ(Number(Call("url_open", {&Str("https://example.com")})), 1);
    g_spawnWorks = true;
    // The failed attempt was recorded too and would spoil the check for an empty list below.
    g_spawned.clear();
    // The file must exist: a name without a scheme that matches a saved file returns 1 without an
    // error, while an unknown name such as "nothing.html" below raises one.
    WriteFile(SaveFolder() + "page.html", "<p>");
    EXPECT_EQ(Number(Call("url_open", {&Str("mailto:a@b.c")})), 1);
    EXPECT_EQ(Number(Call("url_open", {&Str("page.html")})), 1);
    EXPECT_TRUE(g_spawned.empty()) << "only http and https reach the opener";
    EXPECT_EQ(TakeError(), "");

    // The file and javascript schemes are refused by name, in mixed case as well. "C:nothing.html"
    // gets the message about a missing protocol, so its single letter before the colon does not
    // count as a scheme.
    const struct {
        const char* text;
        const char* error;
    } errors[] = {
        {"FiLe:/etc/passwd", "Requested URI protocol is not supported."},
        {"javascript:alert(1)", "Requested URI protocol is not supported."},
        {"nothing.html", "Protocol missing from URL. Should start with http, https, mailto etc "
                         "or reference a saved or included file."},
        {"C:nothing.html", "Protocol missing from URL. Should start with http, https, mailto etc "
                           "or reference a saved or included file."},
    };
    for (const auto& e : errors) {
        Call("url_open", {&Str(e.text)});
        EXPECT_EQ(TakeError(), e.error) << e.text;
    }
    Call("url_open", {});
    EXPECT_EQ(TakeError(), "Illegal argument count");
    Call("url_open", {&Real(3)});
    EXPECT_EQ(TakeError(), "Illegal argument type");
    EXPECT_TRUE(g_spawned.empty());
}

TEST_F(SystemBuiltinTest, SystemQueries) {
    Call("os_is_network_connected", {&Real(4)});
    EXPECT_EQ(TakeError(),
              "os_is_network_connected called with unsupported attempt_connection parameter (4)\n");
    // Whether the machine is online is unknown to the test, so just the kind of the answer is
    // checked.
    EXPECT_EQ(Call("os_is_network_connected", {})->v.Kind(), VALUE_BOOL);
    EXPECT_EQ(TakeError(), "");

    const char* saved = std::getenv("LC_ALL");
    // The text is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable has been changed.
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    // The language is the part before the underscore, and the region follows it up to the dot, or
    // to the end as in "pt_BR".
    EXPECT_EQ(Text(Call("os_get_language", {})), "en");
    EXPECT_EQ(Text(Call("os_get_region", {})), "GB");
    setenv("LC_ALL", "pt_BR", 1);
    EXPECT_EQ(Text(Call("os_get_region", {})), "BR");
    // A variable that was not set is removed again, since an empty LC_ALL is not the same as none.
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");

    auto first = Call("os_get_info", {});
    auto second = Call("os_get_info", {});
    ASSERT_EQ(first->v.Kind(), VALUE_REF);
    // The two references are compared by their raw 64 bits; equal bits would mean that both calls
    // returned the same map.
    EXPECT_NE(first->v.v64, second->v.v64) << "a new map on every call";
    EXPECT_EQ(Number(Call("ds_map_find_value", {&first->v, &Str("is64bit")})), 1);
    EXPECT_EQ(Text(Call("ds_map_find_value", {&first->v, &Str("udid")})), MachineIdOrNone());
    EXPECT_EQ(Text(Call("os_get_config", {})), "Default");
    EXPECT_EQ(Text(Call("url_get_domain", {&Real(0)})), "localhost");
    EXPECT_EQ(Number(Call("os_lock_orientation", {&Real(1)})), 0);
    EXPECT_EQ(Call("os_powersave_enable", {&Real(1)})->v.Kind(), VALUE_UNDEFINED);
}

TEST_F(SystemBuiltinTest, APauseEventLastsOneFrameAndIsAnnouncedOnTheConsole) {
    // The first update clears a pause that may be left from earlier, and TakeConsole throws away
    // the message it may print, so the checks below start from a known state.
    OS_UpdatePauseEvent();
    TakeConsole();
    OS_RequestPauseEvent();
    // A request takes effect at the next update, which announces it. The update after that ends
    // the pause and announces this too, and a further one changes nothing and stays silent.
    OS_UpdatePauseEvent();
    EXPECT_EQ(Number(Call("os_is_paused", {})), 1);
    EXPECT_EQ(TakeConsole(), "Pause event has been registered for this frame\n");
    OS_UpdatePauseEvent();
    EXPECT_EQ(Number(Call("os_is_paused", {})), 0);
    EXPECT_EQ(TakeConsole(), "Pause event has been unregistered\n");
    OS_UpdatePauseEvent();
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(SystemBuiltinTest, DebugMessagesFormatAndPrintInPieces) {
    Call("show_debug_message", {&Str("a {0} b {1} {2}"), &Real(1), &Str("x")});
    Call("show_debug_message", {&Real(5)});
    // A first argument that is not a string is printed alone, just as string ignores the further
    // values in that case.
    Call("show_debug_message", {&Real(5), &Str("ignored")});
    Call("show_debug_message_ext", {&Str("{1}-{0}"), &TV({1, 2})});
    // TakeConsole returns what the four calls printed together. {2} has no value and stays as
    // written, and each message ends with one newline.
    EXPECT_EQ(TakeConsole(), "a 1 b x {2}\n5\n5\n2-1\n");
    Call("show_debug_message_ext", {&Str("{0}"), &Real(1)});
    EXPECT_EQ(TakeError(), "string_build_ext :: argument 1 is not an array");
    Call("show_debug_message_ext", {&Real(1), &TV({1})});
    EXPECT_EQ(TakeError(), "string_build_ext :: argument 0 is not a string");

    // Drops whatever the failed calls above may have left on the console, so the next check sees
    // the long message alone.
    TakeConsole();
    // However the 2500 characters are divided on their way out, the console must show them without
    // gaps and with a single newline at the end.
    const std::string longText(2500, 'z');
    Call("show_debug_message", {&Str(longText.c_str())});
    EXPECT_EQ(TakeConsole(), longText + "\n");
}

TEST_F(SystemBuiltinTest, OverlaySwitchesAndCollectorSettings) {
    auto open = [] { return Call("is_debug_overlay_open", {}); };
    EXPECT_EQ(open()->v.Kind(), VALUE_BOOL);
    EXPECT_EQ(Number(open()), 0);
    // Scale and alpha are clamped: 10 comes down to 4 and -1 goes up to 0. The undefined second
    // argument leaves that choice at its default, which gives a different window value than the
    // explicit false below.
    Call("show_debug_overlay", {&Bool(true), &Undefined(), &Real(10), &Real(-1)});
    EXPECT_EQ(Number(open()), 1);
    EXPECT_EQ(DebugOverlay_State().scale, 4.0);
    EXPECT_EQ(DebugOverlay_State().alpha, 0.0);
    EXPECT_EQ(DebugOverlay_State().windows, 0x40000002u);
    Call("show_debug_overlay", {&Bool(true), &Bool(false)});
    EXPECT_EQ(DebugOverlay_State().windows, 0x40000000u);
    Call("show_debug_log", {&Bool(true)});
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000006u);
    Call("show_debug_log", {&Bool(false)});
    EXPECT_EQ(Number(open()), 0) << "closing the log closes the overlay";

    Call("gc_target_frame_time", {&Real(250)});
    auto budget = Call("gc_get_target_frame_time", {});
    EXPECT_EQ(budget->v.Kind(), VALUE_INT64);
    // The budget is set as a real but comes back as a 64-bit integer, so it is read from v64.
    EXPECT_EQ(budget->v.v64, 250);
    // The budget lies outside the state that this fixture's SetUp resets, so it is set to 100 here
    // instead of being left at 250.
    Call("gc_target_frame_time", {&Real(100)});

    auto stats = Call("gc_get_stats", {});
    ASSERT_EQ(stats->v.Kind(), VALUE_OBJECT);
    auto generations = Call("variable_struct_get", {&stats->v, &Str("num_objects_in_generation")});
    ASSERT_EQ(generations->v.Kind(), VALUE_ARRAY);
    EXPECT_EQ(generations->v.pRefArray->length, 5);

    auto used = Call("debug_event", {&Str("GetUsedMem"), &Bool(true)});
    ASSERT_EQ(used->v.Kind(), VALUE_OBJECT);
    auto bytes = Call("variable_struct_get", {&used->v, &Str("usedMem")});
    EXPECT_EQ(bytes->v.Kind(), VALUE_INT64);
    // The amount varies from run to run, so it is only required to be above zero.
    EXPECT_GT(bytes->v.v64, 0);
    Call("debug_event", {&Str("OutputDebugOn")});
    EXPECT_TRUE(g_RunnerSettings.outputDebugString);
    Call("debug_event", {&Str("OutputDebugOff")});
    EXPECT_FALSE(g_RunnerSettings.outputDebugString);
    auto nothing = Call("debug_event", {&Str("NoSuchCommand")});
    // An unknown command is no error: it returns a struct without members.
    EXPECT_EQ(Number(Call("variable_struct_names_count", {&nothing->v})), 0);
}

// The interpreter's switches and the resource counts: each family's live count, highest live index
// and table size as int32 members, printed unless silent.
TEST_F(SystemBuiltinTest, DebugEventSwitchesAndResourceCounts) {
    Call("debug_event", {&Str("VMTraceOn")});
    EXPECT_TRUE(g_RunnerSettings.vmTrace);
    Call("debug_event", {&Str("VMTraceOff")});
    EXPECT_FALSE(g_RunnerSettings.vmTrace);
    Call("debug_event", {&Str("BreakOnError")});
    EXPECT_TRUE(g_RunnerSettings.breakOnError);
    // With no debugger to take the breakpoint the dialog goes on (here: none can be shown).
    EXPECT_FALSE(Error_PresentDialog("an error", true));
    // Cleared by hand because the setting is global and would otherwise stay on for the tests that
    // follow.
    g_RunnerSettings.breakOnError = false;

    // Destroying the first of two lists makes the live count and the highest live index mean
    // different things: one list is left, and it sits at index 1. An empty table reports -1 as its
    // highest index, as the maps do below.
    auto first = Call("ds_list_create", {});
    Call("ds_list_create", {});
    Call("ds_list_destroy", {&first->v});
    TakeConsole();
    auto counts = Call("debug_event", {&Str("ResourceCounts"), &Bool(true)});
    // The second argument silences the printing; the struct is returned all the same.
    EXPECT_EQ(TakeConsole(), "");
    ASSERT_EQ(counts->v.Kind(), VALUE_OBJECT);
    // Reads one count and checks that it is a 32-bit integer, so a count stored as a real fails
    // under its own name.
    auto member = [&](const char* name) {
        auto value = Call("variable_struct_get", {&counts->v, &Str(name)});
        EXPECT_EQ(value->v.Kind(), VALUE_INT32) << name;
        return value->v.v32;
    };
    EXPECT_EQ(member("listCount"), 1);
    EXPECT_EQ(member("listMaxIndex"), 1);
    EXPECT_EQ(member("mapCount"), 0);
    EXPECT_EQ(member("mapMaxIndex"), -1);
    EXPECT_EQ(member("bufferMaxIndex"), -1);
    EXPECT_EQ(member("surfaceCount"), 0);
    EXPECT_EQ(member("timelineCount"), 0);
    EXPECT_EQ(Number(Call("variable_struct_exists", {&counts->v, &Str("instanceCount")})), 0)
        << "no room is current";

    Call("debug_event", {&Str("ResourceCounts")});
    const std::string printed = TakeConsole();
    // rfind with position 0 can match at the very start only, so this is a prefix test. It ends
    // before the allocated size of the lists, whose value is left open.
    EXPECT_EQ(printed.rfind("Resource Counts\nDS Lists: 1 (Max Index 1 Allocated Size ", 0), 0u)
        << printed;
    EXPECT_NE(printed.find("\nDS Maps: 0 (Max Index -1 Allocated Size "), std::string::npos);
    EXPECT_NE(printed.find("\nSurfaces: 0\nAudio Emitters : 0 (Max Index -1 Allocated Size 0)\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\nTimelines: 0\n"), std::string::npos) << printed;
}

} // namespace
