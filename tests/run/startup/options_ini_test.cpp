// options.ini: where it is read from, the settings it sets and which the command line wins,
// and the pre-graphics libraries, loaded only from the game's folder.
#include "runner/code/settings/debug_flags.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/data/files/ini_file.h"
#include "runner/motion/physics/physics_error_hook.h"
#include "runner/run/startup/command_line.h"
#include "runner/run/startup/options_ini.h"
#include "tests/core/capture_console.h"
#include "tests/data/file_area_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Fixture for tests that feed options text to Runner_ReadOptionsIni and then look at process-wide
// state: the runner settings, the sleep margin and the debug overlay. That state outlives a test,
// so it is reset both before and after one. Library calls are seen through a file outside the game
// and save folders, which the test library appends to.
class OptionsIni : public FileAreaTest {
  protected:
    void SetUp() override {
        FileAreaTest::SetUp();
        Runner_ParseCommandLine(nullptr); // installs the consoles the swaps below replace
        // Comes after the parse, so that whatever the parse set is back at its default when the
        // test body starts.
        Reset();
        // The test library asks for this variable when it is called, so it must be set before a
        // Read that loads one. The final 1 replaces the value an earlier test left in the process.
        setenv("PREGRAPHICS_TEST_OUT", CallsFile().c_str(), 1);
    }
    void TearDown() override {
        Reset();
        FileAreaTest::TearDown();
    }
    static void Reset() {
        g_RunnerSettings = RunnerSettings();
        g_SleepMargin = 10;
        DebugOverlay_State() = DebugOverlayState();
    }
    static std::string CallsFile() { return Outside() + "calls.txt"; }
    // Parses the text in memory and applies it without a reset, so a second Read in a test works
    // on what the first one left.
    static void Read(const std::string& text) {
        IniFile ini;
        ini.OpenFromString(text.c_str());
        Runner_ReadOptionsIni(&ini);
    }
    // copy_file does not make folders, so the parents are created first, for targets such as
    // ext/libpre.so.
    static void CopyLibrary(const char* from, const std::string& to) {
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(OptionsIni, PathIsBesideTheGameFile) {
    EXPECT_EQ(OptionsIni_Path("/games/demo/data.win"), "/games/demo/options.ini");
    // A backslash ends the folder as well, but the name is joined with '/', hence the mixed
    // separators.
    EXPECT_EQ(OptionsIni_Path("C:\\games\\demo.win"), "C:\\games/options.ini");
    EXPECT_EQ(OptionsIni_Path("/data.win"), "/options.ini");
    // With no separator there is no folder to look in, and the result is the empty path, as for
    // null.
    EXPECT_EQ(OptionsIni_Path("data.win"), "");
    EXPECT_EQ(OptionsIni_Path(nullptr), "");
}

TEST_F(OptionsIni, ReadFromTheGameFolderOnlyNeverFromTheSaveArea) {
    const std::string path = OptionsIni_Path((GameFolder() + "data.win").c_str());
    // The two copies set different keys, Trace here and Debug in the game folder, so the settings
    // tell which copy was read.
    WriteFile(SaveFolder() + "options.ini", "[DEFAULT]\nTrace=1\n");
    IniFile ini;
    EXPECT_FALSE(OptionsIni_Read(ini, path)) << "only a save-area copy exists";

    WriteFile(GameFolder() + "options.ini", "[DEFAULT]\nDebug=1\n");
    ASSERT_TRUE(OptionsIni_Read(ini, path));
    Runner_ReadOptionsIni(&ini);
    EXPECT_TRUE(g_RunnerSettings.debugMode);
    EXPECT_FALSE(g_RunnerSettings.codeTrace);
    // The file is never written back.
    MM_FREE(ini.Write());
    EXPECT_EQ(ReadFile(GameFolder() + "options.ini"), "[DEFAULT]\nDebug=1\n");
}

TEST_F(OptionsIni, SettingsFromTheFile) {
    Read("[Windows]\nVertexBufferMethod=2\nAlternateSyncMethod=1\nSleepMargin=7\n"
         "[DEFAULT]\nOrientLandscape=True\nOrientLandscapeFlipped=true\nOrientPortrait=5\n"
         "OrientPortraitFlipped=False\nDebug=1\nTrace=3\n");
    // A reference to the global, so the checks after the later reads see the new values.
    const RunnerSettings& s = g_RunnerSettings;
    EXPECT_FALSE(s.vertexBufferSingle);
    EXPECT_TRUE(s.vertexBufferNone);
    EXPECT_TRUE(s.manualVSync);
    EXPECT_EQ(g_SleepMargin, 7);
    EXPECT_TRUE(s.orientLandscape);
    EXPECT_FALSE(s.orientLandscapeFlipped) << "\"true\" is neither True nor False: atoi gives 0";
    // 5 is neither True nor False either, but as a number it is not zero, which counts as true.
    EXPECT_TRUE(s.orientPortrait);
    EXPECT_FALSE(s.orientPortraitFlipped);
    EXPECT_TRUE(s.debugMode);
    EXPECT_EQ(s.audioDebugFlags, 0x40000002u);
    // The Debug key opens the overlay with its frame-time window, as -debug does.
    EXPECT_EQ(s.debugOverlayFlags, 0x40000002u);
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000002u);
    EXPECT_TRUE(Physics_ErrorHookInstalled());
    EXPECT_TRUE(s.codeTrace);

    const struct {
        const char* value;
        bool single;
        bool none;
    } methods[] = {{"0", true, false}, {"1", false, false}, {"2", false, true}, {"3", true, true}};
    for (const auto& m : methods) {
        SCOPED_TRACE(m.value);
        // With both flags true beforehand, a false in the table shows a flag that was cleared: 1
        // clears both, 3 clears neither.
        g_RunnerSettings.vertexBufferSingle = g_RunnerSettings.vertexBufferNone = true;
        Read(std::string("[Windows]\nVertexBufferMethod=") + m.value + "\n");
        EXPECT_EQ(s.vertexBufferSingle, m.single);
        EXPECT_EQ(s.vertexBufferNone, m.none);
    }

    Read("[Windows]\nSleepMargin=-4\n[DEFAULT]\nDebug=0\nTrace=0\n");
    EXPECT_EQ(g_SleepMargin, 0) << "a negative margin gives 0";
    EXPECT_FALSE(s.debugMode);
    EXPECT_FALSE(s.codeTrace);
}

TEST_F(OptionsIni, CommandLineWins) {
    // The command line is parsed before the ini is read, and each key below contradicts a switch:
    // 7 against 3, method 2 against -multivb, 0 against -manualvsync.
    Runner_ParseCommandLine("-sleepmargin 3 -multivb -manualvsync");
    Read("[Windows]\nSleepMargin=7\nVertexBufferMethod=2\nAlternateSyncMethod=0\n");
    EXPECT_EQ(g_SleepMargin, 3);
    EXPECT_FALSE(g_RunnerSettings.vertexBufferNone);
    EXPECT_TRUE(g_RunnerSettings.manualVSync);
}

TEST_F(OptionsIni, NoIniChangesNothing) {
    Runner_ReadOptionsIni(nullptr);
    EXPECT_EQ(g_SleepMargin, 10);
    EXPECT_FALSE(g_RunnerSettings.debugMode);
}

TEST_F(OptionsIni, PreGraphicsLibrariesComeFromTheGameFolder) {
    // Declared before the swaps that take their addresses, so the captures are destroyed after
    // them.
    CaptureConsole runner, debug;
    ConsoleSwap swapRunner(RunnerConsole, &runner);
    ConsoleSwap swapDebug(DebugConsole, &debug);

    // Sections are taken in the order of their names; a missing argument is empty.
    CopyLibrary(PRE_GRAPHICS_LIBRARY, GameFolder() + "ext/libpre.so");
    Read("[b]\nPreGraphicsInitFile=missing.so|ext/libpre.so\nPreGraphicsInitArg=second\n"
         "[a]\nPreGraphicsInitFile=ext/libpre.so\n");
    // Section a runs first although it is written last, and its missing argument gives "[]".
    // Section b then passes over missing.so to the next name after the '|' and adds "[second]".
    EXPECT_EQ(ReadFile(CallsFile()), "[][second]");
    EXPECT_EQ(debug.text, "");

    // A library that lies only in the writable save area is not loaded.
    std::filesystem::remove(CallsFile());
    CopyLibrary(PRE_GRAPHICS_LIBRARY, SaveFolder() + "saved.so");
    Read("[x]\nPreGraphicsInitFile=saved.so||/etc/passwd\n");
    EXPECT_EQ(ReadFile(CallsFile()), "<missing>");
    // The message repeats the list as it was written, with its empty entry. The calls file was
    // removed above, so "<missing>" means that no library was called.
    EXPECT_EQ(debug.text, "Failed to initialized extension, tried files: saved.so||/etc/passwd.\n");

    CopyLibrary(NO_EXPORT_LIBRARY, GameFolder() + "plain.so");
    Read("[x]\nPreGraphicsInitFile=plain.so\n");
    // The capture holds all runner console text since the start of the test, so the equality also
    // shows that the earlier cases wrote nothing there.
    EXPECT_EQ(runner.text, "Could not find function \"PreGraphicsInitialisation\" in \"" +
                               GameFolder() + "plain.so\" with argument types [1].\n");

    runner.text.clear();
    WriteFile(GameFolder() + "broken.so", "not a library");
    Read("[x]\nPreGraphicsInitFile=broken.so\n");
    // rfind from position 0 tests for a prefix; the rest of the message is left open and is
    // printed if the check fails.
    EXPECT_EQ(runner.text.rfind("LoadLibraryW(\"" + GameFolder() + "broken.so\") failed", 0), 0u)
        << runner.text;

    runner.text.clear();
    g_RunnerSettings.wallpaper = true;
    // The same library that loaded at the start of the test is now refused, so the wallpaper
    // setting alone makes the difference.
    Read("[x]\nPreGraphicsInitFile=ext/libpre.so\n");
    EXPECT_EQ(runner.text,
              "Unable to load DLL " + GameFolder() + "ext/libpre.so in Live Wallpaper\n");
    EXPECT_EQ(ReadFile(CallsFile()), "<missing>");
}

} // namespace
