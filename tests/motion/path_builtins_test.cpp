// The path built-ins on a loaded game: the file's paths and their names, paths made, copied
// and deleted at run time, edits, queries with and without a path, and the error texts.
#include <functional>

#include "runner/lib/assets/asset_names.h"
#include "runner/motion/paths/motion_path.h"
#include "tests/motion/path_game_fixture.h"

namespace {

using PathBuiltins = PathGameTest;

TEST_F(PathBuiltins, TheFilesPathsKeepTheirSlotsNamesAndSettings) {
    // Path_GetCount counts slots and Path_Count the paths in them. The fixture's file has slots 0
    // to 4 with slot 1 empty; the other tests here build on that.
    EXPECT_EQ(Path_GetCount(), 5);
    EXPECT_EQ(Path_Count(), 4);
    EXPECT_EQ(Text("path_get_name", 0), "'pth_square'");
    // An empty slot and an index past the end give the same name.
    EXPECT_EQ(Text("path_get_name", 1), "'<undefined>'");
    EXPECT_EQ(Text("path_get_name", 3), "''");
    EXPECT_EQ(Text("path_get_name", 99), "'<undefined>'");
    EXPECT_EQ(Number("path_exists", 1), 0);
    EXPECT_EQ(Number("path_exists", "pth_square"), 0);
    // Index 0 is a living path, but under another kind's tag it doesn't count as one. Only a
    // reference with the path tag is looked up, as two lines below.
    EXPECT_EQ(Number("path_exists", Ref(0x01000001, 0)), 0);
    EXPECT_EQ(Number("path_exists", Undefined()), 0);
    EXPECT_EQ(Number("path_exists", Ref(kPathTag, 2)), 1);
    EXPECT_EQ(Number("path_get_closed", 0), 1);
    EXPECT_EQ(Number("path_get_length", 0), 400);
    EXPECT_EQ(Number("path_get_kind", 2), 1);
    EXPECT_EQ(Number("path_get_x", 2, 0.5), Path_Get(2)->GetX(0.5f));
    // The file's kind and precision are kept as stored.
    EXPECT_EQ(Number("path_get_kind", 3), 5);
    // Loading doesn't pass through the limits of the setters: path_set_kind would turn 5 into 0
    // and path_set_precision 12 into 8, as the edit test shows.
    EXPECT_EQ(Number("path_get_precision", 3), 12);
    // This path has a single point, so its speed applies at any position.
    EXPECT_EQ(Number("path_get_speed", 3, 0.4), 50);

    int32_t type = -1;
    EXPECT_EQ(Asset_FindByName("pth_curve", &type), 2);
    EXPECT_EQ(type, 4);
    EXPECT_STREQ(Asset_GetName(0, 4), "pth_square");
    // Slot 1 is left out, so the ids are not simply 0 to count - 1.
    EXPECT_EQ(Asset_GetIds(4), (std::vector<int32_t>{0, 2, 3, 4}));
}

TEST_F(PathBuiltins, RunTimePathsAreAppendedAndNeverReuseASlot) {
    const RValue* made = Call("path_add");
    ASSERT_EQ(made->Kind(), VALUE_REF);
    // A reference holds the kind's tag in its upper 32 bits and the index in the lower 32, which
    // v32 reads.
    EXPECT_EQ(uint32_t(uint64_t(made->v64) >> 32), kPathTag);
    EXPECT_EQ(made->v32, 5);
    EXPECT_EQ(Text("path_get_name", 5), "'__newpath5'");
    // New: closed, straight, precision 4, no points.
    EXPECT_EQ(Number("path_get_closed", 5), 1);
    EXPECT_EQ(Number("path_get_kind", 5), 0);
    EXPECT_EQ(Number("path_get_precision", 5), 4);
    EXPECT_EQ(Number("path_get_number", 5), 0);

    EXPECT_EQ(Number("path_delete", 0), 1);
    // Deleting empties the slot but doesn't remove it: six slots stay, with 4 + 1 - 1 = 4 paths in
    // them. The indexes of the other paths therefore remain valid.
    EXPECT_EQ(Path_GetCount(), 6);
    EXPECT_EQ(Path_Count(), 4);
    EXPECT_EQ(Text("path_get_name", 0), "'<undefined>'");
    // Slot 0 is empty by now, yet the new path gets 6. The mp_grid table differs here, as it fills
    // its empty slots first.
    EXPECT_EQ(Call("path_add")->v32, 6);
    EXPECT_EQ(Number("path_duplicate", 2), 7);
    // A copy is named after its own slot and doesn't take over the name of its source.
    EXPECT_EQ(Text("path_get_name", 7), "'__newpath7'");
    EXPECT_EQ(Number("path_get_kind", 7), 1);
    EXPECT_EQ(Number("path_get_length", 7), Number("path_get_length", 2));

    // Assigning into the empty slot 0 makes a path there again.
    Call("path_assign", 0, 3);
    // The assigned path brings its one point and its stored kind 5 along unchanged.
    EXPECT_EQ(Number("path_get_number", 0), 1);
    EXPECT_EQ(Number("path_get_kind", 0), 5);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(PathBuiltins, EditsAndQueriesThroughTheBuiltIns) {
    const int32_t p = Call("path_add")->v32;
    Call("path_set_closed", p, 0);
    Call("path_add_point", p, 0, 0, 100);
    Call("path_add_point", p, 100, 0, 50);
    Call("path_insert_point", p, 2, 100, 100, 100); // at the count: appended
    Call("path_insert_point", p, 7, 1, 1, 1);       // out of range: nothing
    EXPECT_EQ(Number("path_get_number", p), 3);
    // (0, 0), (100, 0) and (100, 100) on an open path: 100 + 100.
    EXPECT_EQ(Number("path_get_length", p), 200);
    // A quarter of 200 is 50 units along, the middle of the first segment, so the speed is halfway
    // between 100 and 50.
    EXPECT_EQ(Number("path_get_x", p, 0.25), 50);
    EXPECT_EQ(Number("path_get_speed", p, 0.25), 75);
    EXPECT_EQ(Number("path_get_y", p, 2), 100); // clamped
    EXPECT_EQ(Number("path_get_point_x", p, 1), 100);
    EXPECT_EQ(Number("path_get_point_speed", p, 1), 50);
    EXPECT_EQ(Number("path_get_point_y", p, 3), 0); // n = count
    Call("path_change_point", p, 1, 50, 0, 100);
    EXPECT_EQ(Number("path_get_point_x", p, 1), 50);
    Call("path_delete_point", p, 0);
    EXPECT_EQ(Number("path_get_number", p), 2);
    // The points are (50, 0) and (100, 100) by now, and the shift makes them (60, 20) and (110,
    // 120).
    Call("path_shift", p, 10, 20);
    EXPECT_EQ(Number("path_get_point_y", p, 1), 120);
    Call("path_rotate", p, 180); // about the centre (85, 70)
    // Half a turn swaps the two points. The rotation isn't exact in floating point, hence the
    // tolerance from here on.
    EXPECT_NEAR(Number("path_get_point_x", p, 0), 110, 1e-4);
    EXPECT_NEAR(Number("path_get_point_y", p, 0), 120, 1e-4);
    Call("path_rescale", p, 2, 0);
    // Scaling also works from the centre: 85 + (60 - 85) * 2 = 35, and a factor of 0 puts both
    // points at y 70.
    EXPECT_NEAR(Number("path_get_point_x", p, 1), 35, 1e-4);
    EXPECT_NEAR(Number("path_get_point_y", p, 1), 70, 1e-4);
    Call("path_mirror", p);
    Call("path_flip", p);
    Call("path_reverse", p);
    // The mirror swaps x 35 and 135, the flip leaves y 70 as it is, and the reversal brings 135
    // back to the front.
    EXPECT_NEAR(Number("path_get_point_x", p, 0), 135, 1e-4);
    EXPECT_NEAR(Number("path_get_point_y", p, 0), 70, 1e-4);
    Call("path_set_kind", p, 5);
    EXPECT_EQ(Number("path_get_kind", p), 0);
    Call("path_set_precision", p, 12);
    EXPECT_EQ(Number("path_get_precision", p), 8);
    Call("path_append", p, 0);
    // Two points of its own and the four of path 0.
    EXPECT_EQ(Number("path_get_number", p), 6);
    Call("path_clear_points", p);
    EXPECT_EQ(Number("path_get_number", p), 0);
    EXPECT_EQ(Number("path_get_length", p), 0);
    // With no points left there is no speed to read, and 100 is the answer.
    EXPECT_EQ(Number("path_get_speed", p, 0.5), 100);
    EXPECT_EQ(TakeError(), "");

    // An empty slot: edits do nothing and queries answer -1 (closed 0).
    struct Query {
        const char* name;
        double answer;
    };
    for (Query q : {Query{"path_get_closed", 0},
                    {"path_get_kind", -1},
                    {"path_get_precision", -1},
                    {"path_get_number", -1},
                    {"path_get_length", -1}}) {
        EXPECT_EQ(Number(q.name, 1), q.answer) << q.name;
    }
    EXPECT_EQ(Number("path_get_point_x", 1, 0), -1);
    EXPECT_EQ(Number("path_get_x", 1, 0.5), -1);
    Call("path_add_point", 1, 5, 5, 100);
    // Adding a point doesn't create a path in an empty slot; of the calls tested here, path_assign
    // does.
    EXPECT_EQ(Path_Get(1), nullptr);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(PathBuiltins, ErrorTexts) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string error;
    };
    // Two layers refuse a call. An index outside the slots or a reference of another kind gets the
    // argument error, where "max" is the number of slots, so 5 itself is already out. Slot 1 is in
    // range but empty and gets the built-in's own text.
    const Case cases[] = {
        {"delete empty", [&] { EXPECT_EQ(Number("path_delete", 1), 0); },
         "Trying to delete non-existing path."},
        {"duplicate empty", [&] { EXPECT_EQ(Number("path_duplicate", 1), 0); },
         "Trying to duplicate non-existing path."},
        {"assign itself", [&] { Call("path_assign", 2, 2); },
         "ERROR: Can not assign a path to itself!"},
        {"assign from empty", [&] { Call("path_assign", 0, 1); }, "Error assigning a path."},
        {"append to empty", [&] { Call("path_append", 1, 0); }, "Appending to non-existing path."},
        {"append empty", [&] { Call("path_append", 0, 1); }, "Appending a non-existing path."},
        {"out of range", [&] { Call("path_get_length", 5); },
         "path_get_length argument 1 invalid reference to (path) - requested 5 max is 5"},
        {"negative", [&] { Call("path_add_point", -1, 0, 0, 100); },
         "path_add_point argument 1 invalid reference to (path) - requested -1 max is 5"},
        {"another kind", [&] { Call("path_get_kind", Ref(0x01000001, 0)); },
         "path_get_kind argument 1 incorrect type (sprite) expecting a path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        EXPECT_EQ(TakeError(), c.error);
    }
    // Nothing changed by the refused calls.
    EXPECT_EQ(Path_Count(), 4);
    // Path 0 was the target of an assignment and an append whose sources were empty. It keeps its
    // four points, so the source must be checked before the target is touched.
    EXPECT_EQ(Number("path_get_number", 0), 4);
    EXPECT_EQ(Number("path_get_number", 2), 3);
}

} // namespace
