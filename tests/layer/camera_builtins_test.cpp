// The camera and view built-ins through the built-in registry, on the test game's room with two
// views whose cameras the loader made.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/rooms/room.h"
#include "tests/layer/layer_fixture.h"

namespace {

// The fixture enters room 1, and the tests then run camera and view built-ins by name. Call
// returns the error text, empty on success, and leaves the value in the shared result, which
// Number, Numbers and direct checks read before the next Call replaces it. Framing setters only
// mark a camera for rebuilding, and asking for its view matrix does the rebuild. Tests look at the
// camera through CameraManager::Find, or at the room's view, where the built-ins do not show that
// state.
class CameraBuiltinsTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        Enter(1);
    }

    // An error text fails the test without stopping it, and the number is read from the result
    // either way.
    double Get(const char* name, double id) {
        EXPECT_EQ(Call(name, {Num(id)}), "") << name;
        return Number();
    }

    // The result as 16 numbers, or none when it is no array.
    std::vector<double> Numbers() const {
        std::vector<double> numbers;
        // The empty vector lets a caller's check for 16 entries stop the test before it indexes a
        // missing matrix.
        if (result.Kind() != VALUE_ARRAY) return numbers;
        for (int32_t i = 0; i < result.pRefArray->length; ++i)
            numbers.push_back(result.pRefArray->items[i].val);
        return numbers;
    }
};

TEST_F(CameraBuiltinsTest, CreateViewFramesAndBuildsAtOnce) {
    ASSERT_EQ(Call("camera_create_view", {Num(0), Num(0), Num(640), Num(480)}), "");
    const double id = Number();
    // Only the rectangle is passed, so the other rows show what is filled in: no angle or border,
    // and -1 for the target and both speeds.
    const struct {
        const char* name;
        double value;
    } rows[] = {
        {"camera_get_view_x", 0},        {"camera_get_view_y", 0},
        {"camera_get_view_width", 640},  {"camera_get_view_height", 480},
        {"camera_get_view_angle", 0},    {"camera_get_view_target", -1},
        {"camera_get_view_speed_x", -1}, {"camera_get_view_speed_y", -1},
        {"camera_get_view_border_x", 0}, {"camera_get_view_border_y", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Get(row.name, id), row.value) << row.name;
    const CCamera* camera = CameraManager::Find(int32_t(id));
    ASSERT_NE(camera, nullptr);
    // Creating a view builds its matrices straight away, unlike the setters, which leave the
    // rebuild pending.
    EXPECT_FALSE(camera->rebuildPending);
    // The view looks at the centre: (320, 240) maps to the origin.
    ASSERT_EQ(Call("camera_get_view_mat", {Num(id)}), "");
    const std::vector<double> view = Numbers();
    ASSERT_EQ(view.size(), 16u);
    // The matrix is stored by rows and multiplies a row vector, so x' = x * m[0] + y * m[4] +
    // m[12]. The centre is 640 / 2 = 320 and 480 / 2 = 240.
    EXPECT_FLOAT_EQ(320 * view[0] + 240 * view[4] + view[12], 0);
    EXPECT_FLOAT_EQ(320 * view[1] + 240 * view[5] + view[13], 0);

    // The long form adds angle, target, two speeds and two borders in that order, so 30 is the
    // angle and the last value, 8, the vertical border.
    ASSERT_EQ(Call("camera_create_view", {Num(1), Num(2), Num(3), Num(4), Num(30), Num(100010),
                                          Num(5), Num(6), Num(7), Num(8)}),
              "");
    const double full = Number();
    EXPECT_EQ(Get("camera_get_view_angle", full), 30);
    EXPECT_EQ(Get("camera_get_view_border_y", full), 8);
    ASSERT_EQ(Call("camera_get_view_target", {Num(full)}), "");
    EXPECT_EQ(result.Kind(), VALUE_REF);
    // A reference keeps its type in the upper 32 bits and its id in the lower 32, which v32 reads.
    EXPECT_EQ(uint32_t(result.v64 >> 32), REF_TYPE_INSTANCE);
    EXPECT_EQ(result.v32, 100010);
}

TEST_F(CameraBuiltinsTest, SettersChangeFramingAndRebuildOnQuery) {
    ASSERT_EQ(Call("camera_create", {}), "");
    const double id = Number();
    ASSERT_EQ(Call("camera_set_view_size", {Num(id), Num(200), Num(100)}), "");
    ASSERT_EQ(Call("camera_set_view_pos", {Num(id), Num(50), Num(60)}), "");
    EXPECT_EQ(Get("camera_get_view_x", id), 50);
    // Reading the position does not rebuild, so the flag set by the two setters is still up here.
    // The matrix query below clears it.
    EXPECT_TRUE(CameraManager::Find(int32_t(id))->rebuildPending);
    ASSERT_EQ(Call("camera_get_view_mat", {Num(id)}), "");
    EXPECT_FALSE(CameraManager::Find(int32_t(id))->rebuildPending);
    const std::vector<double> view = Numbers();
    // The centre follows both setters: 50 + 200 / 2 = 150 and 60 + 100 / 2 = 110.
    EXPECT_FLOAT_EQ(150 * view[0] + 110 * view[4] + view[12], 0);

    const struct {
        const char* setter;
        const char* first;
        const char* second;
    } pairs[] = {
        {"camera_set_view_speed", "camera_get_view_speed_x", "camera_get_view_speed_y"},
        {"camera_set_view_border", "camera_get_view_border_x", "camera_get_view_border_y"},
    };
    for (const auto& p : pairs) {
        ASSERT_EQ(Call(p.setter, {Num(id), Num(4), Num(9)}), "");
        // The setters' own result is -1, not the value they stored.
        EXPECT_EQ(Number(), -1);
        EXPECT_EQ(Get(p.first, id), 4) << p.setter;
        EXPECT_EQ(Get(p.second, id), 9) << p.setter;
    }
    ASSERT_EQ(Call("camera_set_view_angle", {Num(id), Num(90)}), "");
    EXPECT_EQ(Get("camera_get_view_angle", id), 90);
    ASSERT_EQ(Call("camera_set_view_target", {Num(id), Num(0)}), "");
    // The setter answers with a plain number, while the getter below wraps the same target as a
    // reference.
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    ASSERT_EQ(Call("camera_get_view_target", {Num(id)}), "");
    EXPECT_EQ(result.Kind(), VALUE_REF);

    ASSERT_EQ(Call("camera_set_update_script", {Num(id), Num(12)}), "");
    EXPECT_EQ(Get("camera_get_update_script", id), 12);
    // Setting the update script leaves the begin script unset, which reads as -1.
    EXPECT_EQ(Get("camera_get_begin_script", id), -1);
    EXPECT_EQ(Call("camera_set_begin_script", {Num(id), Text("scr")}),
              "camera_set_begin_script :: invalid script reference");
}

TEST_F(CameraBuiltinsTest, MatricesGoInAndComeOutAsApplied) {
    ASSERT_EQ(Call("camera_create", {}), "");
    const double id = Number();
    // A new camera's projection is the identity: read back, it is y-flipped.
    ASSERT_EQ(Call("camera_get_proj_mat", {Num(id)}), "");
    std::vector<double> identityFlipped = Numbers();
    ASSERT_EQ(identityFlipped.size(), 16u);
    EXPECT_EQ(identityFlipped[5], -1); // diag(1, -1, 1, 1)
    EXPECT_EQ(identityFlipped[0], 1);

    // Round trip: setting what was read back flips the second column again.
    RValue array{};
    // The matrix is copied out of result because later calls write there. The copy is owned by
    // this test and is freed below.
    RValue_CopyInto(&array, &result);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("camera_set_proj_mat", &index));
    RValue camera{};
    camera.val = id;
    camera.kind = VALUE_REAL;
    // The array is passed as a raw argument, so this call goes through the registry by hand
    // instead of through Call.
    RValue* args[] = {&camera, &array};
    RValue out{};
    Builtin_Call(nullptr, nullptr, &out, 2, index, args);
    RValue_Free(&out);
    RValue_Free(&array);
    ASSERT_EQ(Call("camera_get_proj_mat", {Num(id)}), "");
    const std::vector<double> back = Numbers();
    // The first read gave -1. Setting that stores -1 and reading flips it again, so -1 * -1 = 1. A
    // set and get pair therefore does not return the matrix it was given.
    EXPECT_EQ(back[5], 1);

    // A number and an undefined value are both refused with the message for a bad array.
    EXPECT_EQ(Call("camera_set_view_mat", {Num(id), Num(3)}),
              "camera_set_view_mat() - array invalid (has it been created properly?)");
    EXPECT_EQ(Call("camera_set_proj_mat", {Num(id), Undefined()}),
              "camera_set_proj_mat() - array invalid (has it been created properly?)");
}

TEST_F(CameraBuiltinsTest, CountsMissingCamerasAndCopies) {
    // Wrong argument counts give an error text, while getters and setters on a missing camera stay
    // silent and just return -1. The copy built-in takes the destination first, so {999, 1}
    // complains about the camera to copy to and {1, 999} about the one to copy from.
    const struct {
        const char* name;
        std::vector<TestValue> args;
        double number;
        const char* error;
    } rows[] = {
        {"camera_create", {Num(1)}, -1, "camera_create() - doesn't take any arguments"},
        {"camera_create_view",
         {Num(1)},
         -1,
         "camera_create_view() - must have at least 4 arguments"},
        {"camera_apply", {}, -1, "camera_apply() - wrong number of arguments"},
        {"camera_get_view_x", {Num(999)}, -1, ""},
        {"camera_get_view_mat", {Num(999)}, -1, ""},
        {"camera_set_view_pos", {Num(999), Num(1), Num(2)}, -1, ""},
        {"camera_copy_transforms",
         {Num(999), Num(1)},
         -1,
         "camera_copy_transforms() - camera to copy to doesn't exist"},
        {"camera_copy_transforms",
         {Num(1), Num(999)},
         -1,
         "camera_copy_transforms() - camera to copy from doesn't exist"},
        {"camera_copy_transforms",
         {Num(1), Num(1)},
         -1,
         "camera_copy_transforms() - source and destination cameras are the same"},
    };
    for (const auto& row : rows) {
        std::string error;
        // The argument list is written out for each count. The default case passes exactly three
        // values, so a row with more would lose the rest and needs a case of its own.
        switch (row.args.size()) {
        case 0:
            error = Call(row.name, {});
            break;
        case 1:
            error = Call(row.name, {row.args[0]});
            break;
        case 2:
            error = Call(row.name, {row.args[0], row.args[1]});
            break;
        default:
            error = Call(row.name, {row.args[0], row.args[1], row.args[2]});
            break;
        }
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_EQ(Number(), row.number) << row.name;
    }

    // Copying takes the framing of the second view's camera but not its target.
    const int32_t source = Run_CurrentRoom->views[1].cameraId;
    ASSERT_EQ(Call("camera_create", {}), "");
    const double to = Number();
    // The target is set before the copy, so finding 100011 afterwards shows that the copy left it
    // alone.
    ASSERT_EQ(Call("camera_set_view_target", {Num(to), Num(100011)}), "");
    ASSERT_EQ(Call("camera_copy_transforms", {Num(to), Num(source)}), "");
    EXPECT_EQ(Get("camera_get_view_x", to), 500);
    EXPECT_EQ(Get("camera_get_view_width", to), 320);
    EXPECT_EQ(Get("camera_get_view_speed_x", to), -1);
    ASSERT_EQ(Call("camera_get_view_target", {Num(to)}), "");
    EXPECT_EQ(result.v32, 100011);
}

TEST_F(CameraBuiltinsTest, ActiveDefaultAndDestroy) {
    // Get passes one argument here, which the built-in accepts without an error. The default is 0
    // until this test sets another.
    EXPECT_EQ(Get("camera_get_default", 0), 0);
    ASSERT_EQ(Call("camera_create", {}), "");
    const double id = Number();
    ASSERT_EQ(Call("camera_set_default", {Num(id)}), "");
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    ASSERT_EQ(Call("camera_get_default", {}), "");
    EXPECT_EQ(Number(), id);
    // An id without a camera is ignored without an error, and the earlier default stays.
    ASSERT_EQ(Call("camera_set_default", {Num(999)}), "");
    ASSERT_EQ(Call("camera_get_default", {}), "");
    EXPECT_EQ(Number(), id);

    // The draw pass makes a view's camera active; here the manager does it.
    CameraManager::SetActive(int32_t(id));
    ASSERT_EQ(Call("camera_apply", {Num(id)}), "");
    ASSERT_EQ(Call("camera_get_active", {}), "");
    EXPECT_EQ(Number(), id);
    // The camera is both active and default at this point. Destroying it must reset both to -1, or
    // they would name a camera that no longer exists.
    ASSERT_EQ(Call("camera_destroy", {Num(id)}), "");
    ASSERT_EQ(Call("camera_get_active", {}), "");
    EXPECT_EQ(Number(), -1);
    EXPECT_EQ(CameraManager::Find(int32_t(id)), nullptr);
    ASSERT_EQ(Call("camera_get_default", {}), "");
    EXPECT_EQ(Number(), -1);
}

TEST_F(CameraBuiltinsTest, ViewsOfTheCurrentRoom) {
    // Read from the room as it was loaded, before the setters below change view 3.
    const struct {
        const char* name;
        double view;
        double value;
    } getters[] = {
        {"view_get_visible", 1, 1},
        {"view_get_xport", 1, 320},
        {"view_get_yport", 1, 0},
        {"view_get_wport", 1, 320},
        {"view_get_hport", 1, 240},
        // Outside 0 to 7: view 0.
        {"view_get_xport", 9, 0},
        {"view_get_wport", -1, 320},
    };
    for (const auto& g : getters)
        EXPECT_EQ(Get(g.name, g.view), g.value) << g.name << " " << g.view;
    EXPECT_EQ(Get("view_get_camera", 1), Run_CurrentRoom->views[1].cameraId);

    // Fractions are rounded to the nearest whole number: 10.6 becomes 11, 2.4 becomes 2 and camera
    // 2.2 becomes 2. Visibility turns on between 0.4 and 0.6.
    const struct {
        const char* setter;
        double value;
        const char* getter;
        double expected;
    } changes[] = {
        {"view_set_xport", 10.6, "view_get_xport", 11},
        {"view_set_yport", 2.4, "view_get_yport", 2},
        {"view_set_wport", 100, "view_get_wport", 100},
        {"view_set_hport", 50, "view_get_hport", 50},
        {"view_set_visible", 0.4, "view_get_visible", 0},
        {"view_set_visible", 0.6, "view_get_visible", 1},
        {"view_set_camera", 2.2, "view_get_camera", 2},
    };
    for (const auto& c : changes) {
        ASSERT_EQ(Call(c.setter, {Num(3), Num(c.value)}), "") << c.setter;
        EXPECT_EQ(Get(c.getter, 3), c.expected) << c.setter;
    }
    // The surface reference must come back whole, with its type in the upper 32 bits and its id 7
    // in the lower, and not be reduced to a plain number.
    ASSERT_EQ(Call("view_set_surface_id", {Num(3), Ref(0x08000004, 7)}), "");
    ASSERT_EQ(Call("view_get_surface_id", {Num(3)}), "");
    EXPECT_EQ(result.Kind(), VALUE_REF);
    EXPECT_EQ(uint32_t(result.v64 >> 32), 0x08000004u);
    EXPECT_EQ(result.v32, 7);
}

} // namespace
