// The camera built-ins (making, destroying, framing and querying cameras, their matrices and
// scripts) and the view built-ins (the current room's eight views).
#include "runner/layer/cameras/camera_builtins.h"

#include <cmath>
#include <iterator>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/state/views_dirty.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/rooms/room.h"

namespace {

// Lets game scripts make, frame and query cameras and set up the current room's views, through
// handlers listed in kRows and registered at the end. The camera handlers share CameraOf, which
// sets the result to -1, tests the argument count and finds the camera, so a handler that gets
// null just returns. Templates over member pointers serve the groups of similar getters and
// setters. Changes to the view rectangle or angle only mark the camera for a rebuild, while
// reading or setting a matrix does the pending rebuild first. The view handlers go through ViewOf
// instead and test no argument count.
constexpr int32_t kMatrixEntries = 16;

using Handler = void (*)(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*);

// The result -1, then the count test; false after a wrong count.
bool Start(RValue* result, int32_t argc, int32_t wanted, const char* name) {
    // Set before the count test, so that a handler which returns early leaves -1 as its result.
    Result_SetReal(result, -1);
    if (argc == wanted) return true;
    Layer_WrongCount(name);
    return false;
}

// The camera of argument 0 after the count test; null when it names none.
CCamera* CameraOf(RValue* result, int32_t argc, RValue* args, int32_t wanted, const char* name) {
    // A wrong count has been reported by the time null is returned; an id that names no camera
    // gets no message here.
    if (!Start(result, argc, wanted, name)) return nullptr;
    return CameraManager::Find(Arg_GetInt32(args, 0));
}

void F_camera_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    Result_SetReal(result, -1);
    if (argc != 0) {
        Error_Report("camera_create() - doesn't take any arguments");
        return;
    }
    Result_SetReal(result, CameraManager::CreateCamera()->id);
}

void F_camera_create_view(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    Result_SetReal(result, -1);
    if (argc < 4) {
        Error_Report("camera_create_view() - must have at least 4 arguments");
        return;
    }
    // Everything is read before the camera is created, so no half-filled camera is in the table
    // while arguments are being converted.
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const float width = Arg_GetFloat(args, 2);
    const float height = Arg_GetFloat(args, 3);
    // Arguments from the fifth on are optional and positional: to give a border, a script must
    // also give the angle, target and speeds before it.
    const float angle = argc > 4 ? Arg_GetFloat(args, 4) : 0.0f;
    // RunUpdate follows targets of 0 and above, so -1 follows nothing.
    const int32_t target = argc > 5 ? Arg_GetInt32(args, 5) : -1;
    // Follow limits the step for speeds of 0 and above, so -1 lets the view move any distance at
    // once.
    const float speedX = argc > 6 ? Arg_GetFloat(args, 6) : -1.0f;
    const float speedY = argc > 7 ? Arg_GetFloat(args, 7) : -1.0f;
    const float borderX = argc > 8 ? Arg_GetFloat(args, 8) : 0.0f;
    const float borderY = argc > 9 ? Arg_GetFloat(args, 9) : 0.0f;
    CCamera* camera = CameraManager::CreateCamera();
    camera->viewX = x;
    camera->viewY = y;
    camera->viewWidth = width;
    camera->viewHeight = height;
    camera->angle = angle;
    camera->followTarget = target;
    camera->speedX = speedX;
    camera->speedY = speedY;
    camera->borderX = borderX;
    camera->borderY = borderY;
    // LookAt takes the centre, not the corner: x 100 with width 640 gives 420. Calling it here
    // gives the new camera orthographic matrices at once, with no rebuild pending.
    camera->LookAt(x + width / 2.0f, y + height / 2.0f);
    Result_SetReal(result, camera->id);
}

// The result stays -1 whether or not a camera was destroyed.
void F_camera_destroy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (CCamera* camera = CameraOf(result, argc, args, 1, "camera_destroy"))
        CameraManager::Destroy(camera->id);
}

// Sends the camera's matrices to the device at once, but does not make it the active camera.
void F_camera_apply(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (CCamera* camera = CameraOf(result, argc, args, 1, "camera_apply")) camera->Apply();
}

void F_camera_copy_transforms(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    // Uses Start and its own lookups instead of CameraOf, so that each missing camera gets its own
    // message.
    if (!Start(result, argc, 2, "camera_copy_transforms")) return;
    CCamera* to = CameraManager::Find(Arg_GetInt32(args, 0));
    if (!to) {
        Error_Report("camera_copy_transforms() - camera to copy to doesn't exist");
        return;
    }
    CCamera* from = CameraManager::Find(Arg_GetInt32(args, 1));
    if (!from) {
        Error_Report("camera_copy_transforms() - camera to copy from doesn't exist");
        return;
    }
    if (to == from) {
        Error_Report("camera_copy_transforms() - source and destination cameras are the same");
        return;
    }
    // The framing, speeds and borders are copied; the follow target and the scripts stay those of
    // the destination.
    to->viewX = from->viewX;
    to->viewY = from->viewY;
    to->viewWidth = from->viewWidth;
    to->viewHeight = from->viewHeight;
    to->speedX = from->speedX;
    to->speedY = from->speedY;
    to->borderX = from->borderX;
    to->borderY = from->borderY;
    to->angle = from->angle;
    // The setters also renew the destination's inverses, view-projection and 2D flag, which a
    // plain copy of two matrices would leave stale. Either order works, since the second call
    // combines both. The destination's pending flag is not touched.
    to->SetProjectionMatrix(from->GetProjectionMatrix());
    to->SetViewMatrix(from->GetViewMatrix());
}

void F_camera_get_active(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    const CCamera* active = CameraManager::GetActive();
    Result_SetReal(result, active ? active->id : -1);
}

void F_camera_get_default(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The stored id is looked up again, so a default camera that has since been destroyed gives -1
    // and not a dead id.
    Result_SetReal(result, CameraManager::Find(g_DefaultCameraId) ? g_DefaultCameraId : -1);
}

void F_camera_set_default(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t id = Arg_GetInt32(args, 0);
    // An id that names no camera is ignored and the earlier default stays.
    if (CameraManager::Find(id)) g_DefaultCameraId = id;
}

// The 16 numbers of a script array, row by row; false after the raised error.
bool MatrixFromArg(RValue* args, const char* name, Matrix& out) {
    const RValue& value = args[1];
    // A value of array kind may still have no array behind it, so the pointer is tested too before
    // the length is read.
    if (value.Kind() != VALUE_ARRAY || !value.pRefArray) {
        Error_Report("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    const RValueArray* array = value.pRefArray;
    if (array->length != kMatrixEntries) {
        Error_Report("%s() - must be 16 entries in array", name);
        return false;
    }
    // Entry i goes to row i / 4 and column i % 4: entry 7 to row 1, column 3, and entry 12 to row
    // 3, column 0, which holds the x translation of a view.
    for (int32_t i = 0; i < kMatrixEntries; ++i)
        out.m[i / 4][i % 4] = static_cast<float>(RValue_AsReal(&array->items[i]));
    return true;
}

void SetMatrix(RValue* result, int32_t argc, RValue* args, const char* name, bool projection) {
    CCamera* camera = CameraOf(result, argc, args, 2, name);
    if (!camera) return;
    // Uses up pending framing first. If the flag stayed set, the next Apply or RunUpdate would
    // rebuild from the framing values and overwrite the matrix set here.
    if (camera->rebuildPending) camera->BuildViewFromPosition();
    Matrix m;
    // A bad array has been reported by now and leaves the camera without a new matrix, though a
    // pending rebuild has been done.
    if (!MatrixFromArg(args, name, m)) return;
    if (projection)
        camera->SetProjectionMatrix(m);
    else
        camera->SetViewMatrix(m);
}

void F_camera_set_view_mat(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetMatrix(r, c, a, "camera_set_view_mat", false);
}
void F_camera_set_proj_mat(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetMatrix(r, c, a, "camera_set_proj_mat", true);
}

void GetMatrix(RValue* result, int32_t argc, RValue* args, const char* name, bool projection) {
    CCamera* camera = CameraOf(result, argc, args, 1, name);
    if (!camera) return;
    // Without this a script that has just set the position, size or angle would get matrices from
    // before the change.
    if (camera->rebuildPending) camera->BuildViewFromPosition();
    // A copy, so the flip below does not reach the camera's own projection.
    Matrix m = projection ? camera->GetProjectionMatrix() : camera->GetViewMatrix();
    // The projection as it is applied: y flipped on the target.
    if (projection)
        for (auto& row : m.m)
            row[1] = -row[1];
    RValueArray* array = ArrayResult_Make(result, kMatrixEntries);
    // Row by row, the same layout that MatrixFromArg reads.
    for (int32_t i = 0; i < kMatrixEntries; ++i) {
        RValue number{};
        number.val = m.m[i / 4][i % 4];
        ArrayResult_Store(array, i, &number);
    }
}

void F_camera_get_view_mat(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetMatrix(r, c, a, "camera_get_view_mat", false);
}
void F_camera_get_proj_mat(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetMatrix(r, c, a, "camera_get_proj_mat", true);
}

using ScriptSetter = void (CCamera::*)(const RValue*, const char*);

// The setter is a template argument, so one body serves all three scripts. The setter itself
// checks the value, with the name for its message, and keeps the old script if the value is
// refused.
template <ScriptSetter Set>
void SetScript(RValue* result, int32_t argc, RValue* args, const char* name) {
    if (CCamera* camera = CameraOf(result, argc, args, 2, name)) (camera->*Set)(&args[1], name);
}

void F_camera_set_update_script(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetScript<&CCamera::SetUpdateScript>(r, c, a, "camera_set_update_script");
}
void F_camera_set_begin_script(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetScript<&CCamera::SetBeginScript>(r, c, a, "camera_set_begin_script");
}
void F_camera_set_end_script(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetScript<&CCamera::SetEndScript>(r, c, a, "camera_set_end_script");
}

template <RValue CCamera::*Field>
void GetScript(RValue* result, int32_t argc, RValue* args, const char* name) {
    CCamera* camera = CameraOf(result, argc, args, 1, name);
    if (!camera) return;
    // The result holds the -1 from CameraOf, so it is released before the script is copied over
    // it. The copy is whatever was stored, a method or a script index.
    RValue_Free(result);
    RValue_CopyInto(result, &(camera->*Field));
}

void F_camera_get_update_script(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetScript<&CCamera::updateScript>(r, c, a, "camera_get_update_script");
}
void F_camera_get_begin_script(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetScript<&CCamera::beginScript>(r, c, a, "camera_get_begin_script");
}
void F_camera_get_end_script(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetScript<&CCamera::endScript>(r, c, a, "camera_get_end_script");
}

// Two framing values at once; the view rectangle's changes make the rebuild pending.
template <float CCamera::*First, float CCamera::*Second, bool Rebuild>
void SetPair(RValue* result, int32_t argc, RValue* args, const char* name) {
    CCamera* camera = CameraOf(result, argc, args, 3, name);
    if (!camera) return;
    camera->*First = Arg_GetFloat(args, 1);
    camera->*Second = Arg_GetFloat(args, 2);
    // Marking is enough: a script that sets the position and then the size causes one rebuild, at
    // the next apply, update or matrix access. Speeds and borders are used just for following a
    // target, so they pass false and leave the matrices alone.
    if (Rebuild) camera->rebuildPending = true;
}

void F_camera_set_view_pos(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPair<&CCamera::viewX, &CCamera::viewY, true>(r, c, a, "camera_set_view_pos");
}
// The position stays the top-left corner, so a new size moves the centre: at x 100, going from
// width 640 to 320 moves it from 420 to 260.
void F_camera_set_view_size(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPair<&CCamera::viewWidth, &CCamera::viewHeight, true>(r, c, a, "camera_set_view_size");
}
// A negative speed removes the limit on that axis, and 0 stops the view from following along it.
void F_camera_set_view_speed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPair<&CCamera::speedX, &CCamera::speedY, false>(r, c, a, "camera_set_view_speed");
}
// A border of half the view size or more keeps the target centred on that axis.
void F_camera_set_view_border(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetPair<&CCamera::borderX, &CCamera::borderY, false>(r, c, a, "camera_set_view_border");
}

void F_camera_set_view_angle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    CCamera* camera = CameraOf(result, argc, args, 2, "camera_set_view_angle");
    if (!camera) return;
    // In degrees, converted when the matrices are built. The view turns about its centre, not its
    // corner.
    camera->angle = Arg_GetFloat(args, 1);
    camera->rebuildPending = true;
}

void F_camera_set_view_target(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    // Takes an instance id or an object index, which FindTarget tells apart by size; a negative
    // number ends the following. The target is not checked here, and one that names nothing usable
    // simply leaves the view where it is.
    if (CCamera* camera = CameraOf(result, argc, args, 2, "camera_set_view_target"))
        camera->followTarget = Arg_GetInt32(args, 1);
}

// Reads the framing value itself, which may be newer than the matrices, and so needs no rebuild.
template <float CCamera::*Field>
void GetFloat(RValue* result, int32_t argc, RValue* args, const char* name) {
    if (CCamera* camera = CameraOf(result, argc, args, 1, name))
        Result_SetReal(result, camera->*Field);
}

void F_camera_get_view_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::viewX>(r, c, a, "camera_get_view_x");
}
void F_camera_get_view_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::viewY>(r, c, a, "camera_get_view_y");
}
void F_camera_get_view_width(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::viewWidth>(r, c, a, "camera_get_view_width");
}
void F_camera_get_view_height(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::viewHeight>(r, c, a, "camera_get_view_height");
}
// A result of -1 does not prove that the camera is missing, since it is also the speed a camera
// made by camera_create_view has by default.
void F_camera_get_view_speed_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::speedX>(r, c, a, "camera_get_view_speed_x");
}
void F_camera_get_view_speed_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::speedY>(r, c, a, "camera_get_view_speed_y");
}
void F_camera_get_view_border_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::borderX>(r, c, a, "camera_get_view_border_x");
}
void F_camera_get_view_border_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::borderY>(r, c, a, "camera_get_view_border_y");
}
void F_camera_get_view_angle(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CCamera::angle>(r, c, a, "camera_get_view_angle");
}

void F_camera_get_view_target(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    CCamera* camera = CameraOf(result, argc, args, 1, "camera_get_view_target");
    if (!camera) return;
    // A negative target goes out as a plain number, so a script can compare it with -1; any other
    // goes out as an instance reference, even when the stored number is an object index.
    if (camera->followTarget < 0)
        Result_SetReal(result, camera->followTarget);
    else
        Layer_SetRef(result, REF_TYPE_INSTANCE, camera->followTarget);
}

// The view of an index in the current room; indices outside 0 to 7 address view 0.
CView* ViewOf(RValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Null while there is no current room, which each caller tests before it uses the view.
    if (!Run_CurrentRoom) return nullptr;
    // An index of 9 or -1 therefore reads and also changes view 0, without an error.
    return &Run_CurrentRoom->views[index >= 0 && index < ROOM_VIEW_COUNT ? index : 0];
}

void F_view_get_camera(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CView* view = ViewOf(args);
    // Without a room this gives 0, unlike view_get_visible and the port getters, which give -1.
    Result_SetReal(result, view ? view->cameraId : 0);
}

void F_view_get_visible(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CView* view = ViewOf(args);
    // Three results are possible: 1 for visible, 0 for hidden and -1 without a room.
    Result_SetReal(result, view ? (view->visible ? 1 : 0) : -1);
}

// The member pointer picks one of the port's position and size fields, so the four getters in
// kRows share this body.
template <int32_t CView::*Field>
void F_view_get_port(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CView* view = ViewOf(args);
    Result_SetReal(result, view ? view->*Field : -1);
}

void F_view_get_surface_id(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CView* view = ViewOf(args);
    // The result is a surface reference even without a room, when it carries -1.
    Layer_SetRef(result, REF_TAG_SURFACE, view ? view->surfaceId : -1);
}

// The value argument rounded to the nearest integer.
int32_t Rounded(RValue* args) {
    // With the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return Double_TruncInt32(std::nearbyint(Arg_GetReal(args, 1)));
}

void F_view_set_camera(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CView* view = ViewOf(args);
    const int32_t camera = Rounded(args);
    // The id is stored without a lookup, so a view can name a camera that does not exist.
    if (view) view->cameraId = camera;
}

void F_view_set_visible(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CView* view = ViewOf(args);
    // The value is already whole, so this means 1 or more: 0.5 rounds to 0 and hides the view, 0.6
    // rounds to 1 and shows it, and negative values hide it.
    const bool visible = Rounded(args) > 0.5;
    if (view) view->visible = visible;
}

template <int32_t CView::*Field>
void F_view_set_port(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CView* view = ViewOf(args);
    const int32_t value = Rounded(args);
    if (!view) return;
    view->*Field = value;
    // Marks the views as changed after a port's position or size is stored. The camera, visibility
    // and surface setters do not do this, and without a room nothing is marked.
    GR_MarkViewsDirty();
}

void F_view_set_surface_id(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CView* view = ViewOf(args);
    // Read as a handle with the tag that view_get_surface_id puts on its result, not rounded like
    // the other view values.
    const int32_t surface = Arg_GetHandle(args, 1, REF_TAG_SURFACE, 0, nullptr, true, false);
    if (view) view->surfaceId = surface;
}

// The handler is bound at compile time, so the wrapped form is still a plain function pointer that
// fits in a row.
template <int32_t N, Handler H> constexpr Handler Fixed = Builtin_Fixed<N, H>;

// Each row gives the name scripts use, the handler and an argument count. In the wrapped rows the
// number given to Fixed equals the last column, and both must match the count the handler tests,
// if it tests one: camera_set_view_pos has 3 throughout, for the camera, x and y. For
// camera_create_view the 4 is a minimum.
const BuiltinFunction kRows[] = {
    {"camera_create", F_camera_create, 0},
    {"camera_create_view", Fixed<4, F_camera_create_view>, 4},
    {"camera_destroy", Fixed<1, F_camera_destroy>, 1},
    {"camera_apply", Fixed<1, F_camera_apply>, 1},
    {"camera_copy_transforms", Fixed<2, F_camera_copy_transforms>, 2},
    {"camera_get_active", F_camera_get_active, 0},
    {"camera_get_default", F_camera_get_default, 0},
    {"camera_set_default", Fixed<1, F_camera_set_default>, 1},
    {"camera_set_view_mat", Fixed<2, F_camera_set_view_mat>, 2},
    {"camera_set_proj_mat", Fixed<2, F_camera_set_proj_mat>, 2},
    {"camera_set_update_script", Fixed<2, F_camera_set_update_script>, 2},
    {"camera_set_begin_script", Fixed<2, F_camera_set_begin_script>, 2},
    {"camera_set_end_script", Fixed<2, F_camera_set_end_script>, 2},
    {"camera_set_view_pos", Fixed<3, F_camera_set_view_pos>, 3},
    {"camera_set_view_size", Fixed<3, F_camera_set_view_size>, 3},
    {"camera_set_view_speed", Fixed<3, F_camera_set_view_speed>, 3},
    {"camera_set_view_border", Fixed<3, F_camera_set_view_border>, 3},
    {"camera_set_view_angle", Fixed<2, F_camera_set_view_angle>, 2},
    {"camera_set_view_target", Fixed<2, F_camera_set_view_target>, 2},
    {"camera_get_view_mat", Fixed<1, F_camera_get_view_mat>, 1},
    {"camera_get_proj_mat", Fixed<1, F_camera_get_proj_mat>, 1},
    {"camera_get_update_script", Fixed<1, F_camera_get_update_script>, 1},
    {"camera_get_begin_script", Fixed<1, F_camera_get_begin_script>, 1},
    {"camera_get_end_script", Fixed<1, F_camera_get_end_script>, 1},
    {"camera_get_view_x", Fixed<1, F_camera_get_view_x>, 1},
    {"camera_get_view_y", Fixed<1, F_camera_get_view_y>, 1},
    {"camera_get_view_width", Fixed<1, F_camera_get_view_width>, 1},
    {"camera_get_view_height", Fixed<1, F_camera_get_view_height>, 1},
    {"camera_get_view_speed_x", Fixed<1, F_camera_get_view_speed_x>, 1},
    {"camera_get_view_speed_y", Fixed<1, F_camera_get_view_speed_y>, 1},
    {"camera_get_view_border_x", Fixed<1, F_camera_get_view_border_x>, 1},
    {"camera_get_view_border_y", Fixed<1, F_camera_get_view_border_y>, 1},
    {"camera_get_view_angle", Fixed<1, F_camera_get_view_angle>, 1},
    {"camera_get_view_target", Fixed<1, F_camera_get_view_target>, 1},
    {"view_get_camera", Fixed<1, F_view_get_camera>, 1},
    {"view_get_visible", Fixed<1, F_view_get_visible>, 1},
    {"view_get_xport", Fixed<1, F_view_get_port<&CView::portX>>, 1},
    {"view_get_yport", Fixed<1, F_view_get_port<&CView::portY>>, 1},
    {"view_get_wport", Fixed<1, F_view_get_port<&CView::portWidth>>, 1},
    {"view_get_hport", Fixed<1, F_view_get_port<&CView::portHeight>>, 1},
    {"view_get_surface_id", Fixed<1, F_view_get_surface_id>, 1},
    {"view_set_camera", Fixed<2, F_view_set_camera>, 2},
    {"view_set_visible", Fixed<2, F_view_set_visible>, 2},
    {"view_set_xport", Fixed<2, F_view_set_port<&CView::portX>>, 2},
    {"view_set_yport", Fixed<2, F_view_set_port<&CView::portY>>, 2},
    {"view_set_wport", Fixed<2, F_view_set_port<&CView::portWidth>>, 2},
    {"view_set_hport", Fixed<2, F_view_set_port<&CView::portHeight>>, 2},
    {"view_set_surface_id", Fixed<2, F_view_set_surface_id>, 2},
};

} // namespace

// The rows are a constant table that lives as long as the program. A new built-in needs a handler
// and a row there, with no change here.
void Camera_RegisterBuiltins() {
    Function_AddRows(kRows);
}
