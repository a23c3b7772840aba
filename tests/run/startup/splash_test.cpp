// The splash: the image letterboxed into the window, and a runner that finds splash.png in
// the game folder shows it during the start-up.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runner/run/startup/splash_screen.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

TEST(Splash, TheImageKeepsItsAspectInsideTheWindow) {
    struct Case {
        int32_t W, H, w, h;
        SplashRect expected;
    };
    // The expected numbers are edges, not sizes. 1000x500 in 800x600 scales by 0.8 to 800x400,
    // which leaves 200 rows, so top is 100 and bottom 500. 300x600 keeps its size and leaves 500
    // columns, so left is 250 and right 550.
    const Case cases[] = {
        {800, 600, 1000, 500, {0, 100, 800, 500}}, // wider: margins above and below
        {800, 600, 300, 600, {250, 0, 550, 600}},  // narrower: margins left and right
        {800, 600, 400, 300, {0, 0, 800, 600}},    // equal aspects fill
        {800, 0, 400, 300, {0, 0, 800, 0}},        // no window height: no letterbox
        {800, 600, 400, 0, {0, 0, 800, 600}},      // no image height: no letterbox
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.W << "x" << c.H);
        const SplashRect r = Splash_Fit(c.W, c.H, c.w, c.h);
        EXPECT_FLOAT_EQ(r.left, c.expected.left);
        EXPECT_FLOAT_EQ(r.top, c.expected.top);
        EXPECT_FLOAT_EQ(r.right, c.expected.right);
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
    }
}

// Runs one data file twice, with a readable splash.png and then with a broken one; both runs must
// reach the main loop and exit with 0.
TEST(Splash, ARunnerStartsWithAGoodOrABrokenSplashImage) {
    E2EFolder folder;
    DataFileWriter w;
    w.Header().gameName = "SplashGame";
    w.Header().gameSpeed = 30.0f;
    w.Header().roomOrder = {0};
    w.SetVariableCounts({1, 2, 0});
    w.AddVariable({"points", -5, 0, {}});
    w.AddFunction({"@@Global@@", {}});
    ObjectRecord ender;
    // The name and the Step event belong to the one code entry of the linked game, which ends the
    // run on its third step.
    ender.name = "obj_end";
    ender.events = {{3, 0, 0}};
    w.AddObject(ender);
    RoomRecord room;
    room.name = "rm_only";
    room.format = 1;
    RoomInstance placed;
    placed.object = 0;
    placed.id = 100001;
    room.instances = {placed};
    w.AddRoom(room);
    ASSERT_TRUE(w.Save(folder.Path() + "/game.win"));

    const std::string splash = folder.Path() + "/splash.png";
    std::string output, error;
    ASSERT_TRUE(Python_Run(std::string(TEST_SOURCE_DIR) + "/startup/splash_png.py", {splash, "64", "32"},
                           &output, &error))
        << error;
    for (const char* image : {"good", "broken"}) {
        SCOPED_TRACE(image);
        // Opening the stream truncates the file, so the good image is gone and its run has to come
        // first. The new content keeps the first four bytes of the PNG signature and goes on as
        // plain text.
        if (std::string(image) == "broken") std::ofstream(splash) << "\x89PNG not an image";
        const E2ERun r = E2E_Run(STARTUP_GAME, folder.Path(), {"-game", "game.win"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("Entering main loop."), std::string::npos) << r.output;
    }
}

} // namespace
