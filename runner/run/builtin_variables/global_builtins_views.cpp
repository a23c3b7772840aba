// Global built-in variables of the current room's eight views. The array index selects the
// view; any index outside 0 to 7 selects view 0.
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/gfx/state/views_dirty.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/builtin_variables/builtin_setter_value.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/rooms/room.h"

namespace {

// Maps the view variables onto the CView entries of the current room, with view_enabled kept on
// the room and view_current in the run state. ViewOf turns an array index into a pointer into the
// room's own array, so setters change the room directly, and it returns null when there is no
// room. Getters then give a fallback value and setters store nothing, yet both still return true.
// Setters convert the script value before looking up the view, so the conversion runs even without
// a room. Rectangle, angle and port setters also mark the views dirty.
CView* ViewOf(int32_t index) {
    if (!Run_CurrentRoom) return nullptr;
    return &Run_CurrentRoom->views[index >= 0 && index < ROOM_VIEW_COUNT ? index : 0];
}

// T is the type of the field, so float and integer fields share one body. Without a room the
// result is -1, which a script cannot tell apart from a field that really holds -1.
template <class T, T CView::*Field> bool GV_Field(VVObjectBase*, int32_t index, RValue* out) {
    const CView* view = ViewOf(index);
    InstanceBuiltin_Real(out, view ? static_cast<double>(view->*Field) : -1.0);
    return true;
}

// View rectangle and angle: the number as a 32-bit float.
template <float CView::*Field> bool SV_Float(VVObjectBase*, int32_t index, const RValue* value) {
    // Narrowing limits whole numbers to 24 significant bits: 16777217 is stored as 16777216.
    const auto number = static_cast<float>(BuiltinSet_Real(value));
    if (CView* view = ViewOf(index)) view->*Field = number;
    // Runs even when there was no view to change.
    GR_MarkViewsDirty();
    return true;
}

// Ports (marking the views dirty) and the following settings: the rounded number.
template <int32_t CView::*Field, bool MarkDirty>
bool SV_Int(VVObjectBase*, int32_t index, const RValue* value) {
    const int32_t number = BuiltinSet_Int(value);
    if (CView* view = ViewOf(index)) view->*Field = number;
    // MarkDirty is fixed per table row: true for the four port fields, false for borders, speeds,
    // the object and the camera.
    if (MarkDirty) GR_MarkViewsDirty();
    return true;
}

// These aliases fix the field type, so a row names just the field; a field of the wrong type fails
// to compile.
template <float CView::*Field> constexpr auto GetFloat = GV_Field<float, Field>;
template <int32_t CView::*Field> constexpr auto GetInt = GV_Field<int32_t, Field>;

bool GV_Visible(VVObjectBase*, int32_t index, RValue* out) {
    const CView* view = ViewOf(index);
    // Three results are possible: 1 for visible, 0 for hidden and -1 without a room.
    InstanceBuiltin_Real(out, view ? (view->visible ? 1.0 : 0.0) : -1.0);
    return true;
}

bool SV_Visible(VVObjectBase*, int32_t index, const RValue* value) {
    const bool visible = BuiltinSet_Bool(BOOL_TEST_B2, value);
    if (CView* view = ViewOf(index)) view->visible = visible;
    return true;
}

bool GV_Enabled(VVObjectBase*, int32_t, RValue* out) {
    // The flag belongs to the room and not to a view, so the array index plays no part.
    InstanceBuiltin_Real(out, Run_CurrentRoom ? (Run_CurrentRoom->viewsEnabled ? 1.0 : 0.0) : -1.0);
    return true;
}

bool SV_Enabled(VVObjectBase*, int32_t, const RValue* value) {
    const bool enabled = BuiltinSet_Bool(BOOL_TEST_B2, value);
    if (Run_CurrentRoom) Run_CurrentRoom->viewsEnabled = enabled;
    return true;
}

bool GV_Current(VVObjectBase*, int32_t, RValue* out) {
    // Read from the run state, so this works without a room, and the array index is ignored.
    InstanceBuiltin_Real(out, g_RunState.viewCurrent);
    return true;
}

bool GV_SurfaceId(VVObjectBase*, int32_t index, RValue* out) {
    const CView* view = ViewOf(index);
    // Without a room the result is still a surface reference, holding -1.
    InstanceBuiltin_Ref(out, GLOBAL_REF_SURFACE, view ? view->surfaceId : -1);
    return true;
}

// Without a room there is no view to give the surface to.
bool SV_SurfaceId(VVObjectBase*, int32_t index, const RValue* value) {
    const int32_t surface = BuiltinSet_Handle(value, GLOBAL_REF_SURFACE);
    if (CView* view = ViewOf(index)) view->surfaceId = surface;
    return true;
}

bool GV_Camera(VVObjectBase*, int32_t index, RValue* out) {
    const CView* view = ViewOf(index);
    // The fallback without a room is 0 here, where the other numeric view getters give -1.
    InstanceBuiltin_Real(out, view ? view->cameraId : 0);
    return true;
}

// view_camera pairs its own getter with the shared integer setter, because only its fallback value
// differs from GetInt.
constexpr InstanceBuiltinRow kRows[] = {
    {"view_enabled", GV_Enabled, SV_Enabled},
    {"view_current", GV_Current, nullptr},
    {"view_visible", GV_Visible, SV_Visible},
    {"view_xview", GetFloat<&CView::viewX>, SV_Float<&CView::viewX>},
    {"view_yview", GetFloat<&CView::viewY>, SV_Float<&CView::viewY>},
    {"view_wview", GetFloat<&CView::viewWidth>, SV_Float<&CView::viewWidth>},
    {"view_hview", GetFloat<&CView::viewHeight>, SV_Float<&CView::viewHeight>},
    {"view_xport", GetInt<&CView::portX>, SV_Int<&CView::portX, true>},
    {"view_yport", GetInt<&CView::portY>, SV_Int<&CView::portY, true>},
    {"view_wport", GetInt<&CView::portWidth>, SV_Int<&CView::portWidth, true>},
    {"view_hport", GetInt<&CView::portHeight>, SV_Int<&CView::portHeight, true>},
    {"view_angle", GetFloat<&CView::angle>, SV_Float<&CView::angle>},
    {"view_hborder", GetInt<&CView::hBorder>, SV_Int<&CView::hBorder, false>},
    {"view_vborder", GetInt<&CView::vBorder>, SV_Int<&CView::vBorder, false>},
    {"view_hspeed", GetInt<&CView::hSpeed>, SV_Int<&CView::hSpeed, false>},
    {"view_vspeed", GetInt<&CView::vSpeed>, SV_Int<&CView::vSpeed, false>},
    {"view_object", GetInt<&CView::object>, SV_Int<&CView::object, false>},
    {"view_surface_id", GV_SurfaceId, SV_SurfaceId},
    {"view_camera", GV_Camera, SV_Int<&CView::cameraId, false>},
};

} // namespace

const InstanceBuiltinGroup g_GlobalViewRows{kRows, sizeof kRows / sizeof kRows[0]};
