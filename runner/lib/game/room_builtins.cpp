// The room built-ins over the room table: the room order, names, new and duplicated rooms,
// the definitions' sizes, flags, views and instance records; and sleep and the scheduler
// resolution.
#include "runner/lib/game/room_builtins.h"

#include <algorithm>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/threads/timing.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/lib/game/instance_target.h"
#include "runner/run/frame/scheduler_resolution.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"

namespace {

// In microseconds, so one call of sleep lasts three seconds at most.
constexpr int64_t kLongestSleep = 3000000;

// The room count is asked for at each call, so the bound follows the table as it grows.
int32_t RoomArgument(RValue* args, int32_t position) {
    return Arg_GetHandle(args, position, GLOBAL_REF_ROOM, Room_Number(), nullptr, false, false);
}

// The definition of the room argument, or null.
CRoom* RoomDefinition(RValue* args, int32_t position) {
    return Room_Data(RoomArgument(args, position));
}

// The view of the room argument and the view argument after it; null when either is missing.
CView* RoomView(RValue* args) {
    CRoom* room = RoomDefinition(args, 0);
    const int32_t view = Arg_GetInt32(args, 1);
    // The view is an index into the room's fixed array of views, so it must be checked against
    // both ends before use.
    if (!room || view < 0 || view >= ROOM_VIEW_COUNT) return nullptr;
    return &room->views[view];
}

// The room the step away from the room in the room order, -1 past either end or for a room
// outside the order.
double RoomInOrder(int32_t room, int32_t step) {
    const std::vector<int32_t>& order = Room_Order();
    const auto at = std::find(order.begin(), order.end(), room);
    if (at == order.end()) return -1;
    // The index is signed, so stepping back from the first room gives -1, which the range test
    // catches. An unsigned index would wrap to a huge number instead.
    const auto index = (at - order.begin()) + step;
    return index >= 0 && index < std::ssize(order) ? order[size_t(index)] : -1;
}

void F_room_next(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, RoomInOrder(RoomArgument(a, 0), 1));
}

void F_room_previous(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, RoomInOrder(RoomArgument(a, 0), -1));
}

void F_room_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const int32_t room = Arg_GetRefIndex(a, 0, GLOBAL_REF_ROOM, true);
    Result_SetReal(r, Room_Exists(room) ? 1 : 0);
}

// A room that does not exist, or one without a name, answers with the text "<undefined>" and not
// with an undefined value.
void F_room_get_name(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const int32_t room = Arg_GetRefIndex(a, 0, GLOBAL_REF_ROOM, false);
    const char* name = Room_Exists(room) ? Room_GetName(room) : nullptr;
    RValue_SetString(r, name ? name : "<undefined>");
}

void F_room_add(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, Room_Add());
}

// Answers with the number of the copy, then marks the cameras of the copy's views as not owned by
// the room. Views without a camera hold -1 and are skipped, as are ids for which no camera is
// found.
void F_room_duplicate(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const int32_t copy = Room_Duplicate(RoomArgument(a, 0));
    Result_SetReal(r, copy);
    if (CRoom* room = Room_Data(copy))
        for (CView& view : room->views)
            if (view.cameraId != -1)
                if (CCamera* camera = CameraManager::Find(view.cameraId)) camera->roomOwned = false;
}

// Adds an instance record to the room's definition and answers with an instance reference to the
// new record's id, or to -1 when the room is missing. The object may be given as a number or as a
// reference.
void F_room_instance_add(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    CRoom* room = RoomDefinition(a, 0);
    const float x = Arg_GetFloat(a, 1), y = Arg_GetFloat(a, 2);
    const int32_t object = InstanceTarget_Read(a, 3);
    InstanceTarget_SetRef(r, room ? room->AddInstanceRecord(x, y, object) : -1);
}

// A missing room is ignored, and the result is undefined in both cases.
void F_room_instance_clear(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    if (CRoom* room = RoomDefinition(a, 0)) room->ClearInstanceRecords();
    Result_SetUndefined(r);
}

// The field is a pointer to member fixed at compile time, so one body serves both room_set_width
// and room_set_height. The value is stored as converted, and a missing room is ignored.
template <int32_t CRoom::*Field>
void F_room_set_size(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    CRoom* room = RoomDefinition(a, 0);
    const int32_t value = Arg_GetInt32(a, 1);
    if (room) room->*Field = value;
    Result_SetUndefined(r);
}

// The counterpart for boolean fields, used for persistence and for enabling the views.
template <bool CRoom::*Field>
void F_room_set_flag(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    CRoom* room = RoomDefinition(a, 0);
    const bool value = Arg_GetBool(a, 1);
    if (room) room->*Field = value;
    Result_SetUndefined(r);
}

// Sets the colour and whether it is drawn together. Two rows of the table lead here, one for each
// spelling of the name.
void F_room_set_background_colour(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    CRoom* room = RoomDefinition(a, 0);
    const uint32_t colour = Arg_GetUInt32(a, 1);
    const bool show = Arg_GetBool(a, 2);
    if (room) {
        room->colour = colour;
        room->drawBackgroundColour = show;
    }
    Result_SetUndefined(r);
}

// Stores the view's visibility and its port rectangle in the room definition. All arguments are
// converted before the view is tested, so conversion does not depend on whether the room and view
// exist.
void F_room_set_viewport(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    CView* view = RoomView(a);
    const bool visible = Arg_GetBool(a, 2);
    const int32_t x = Arg_GetInt32(a, 3), y = Arg_GetInt32(a, 4);
    const int32_t width = Arg_GetInt32(a, 5), height = Arg_GetInt32(a, 6);
    if (view) {
        view->visible = visible;
        view->portX = x;
        view->portY = y;
        view->portWidth = width;
        view->portHeight = height;
    }
    Result_SetUndefined(r);
}

// Answers with an array in the order visible, x, y, width, height, which matches the arguments of
// room_set_viewport after the view. A missing room or view gives five zeros, so a script cannot
// tell it from an invisible view with an empty port at the origin.
void F_room_get_viewport(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const CView* view = RoomView(a);
    RValueArray* array = Array_MakeNew(r);
    Array_SetLength(array, 5);
    const double values[5] = {view && view->visible ? 1.0 : 0.0, view ? double(view->portX) : 0.0,
                              view ? double(view->portY) : 0.0,
                              view ? double(view->portWidth) : 0.0,
                              view ? double(view->portHeight) : 0.0};
    // The cells are written directly as reals, so value, flags and kind must all be set for each
    // one.
    for (int32_t i = 0; i < 5; ++i) {
        RValue* item = array->Item(i);
        item->val = values[i];
        item->flags = 0;
        item->kind = VALUE_REAL;
    }
}

void F_room_set_camera(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    CView* view = RoomView(a);
    const int32_t camera = Arg_GetInt32(a, 2);
    if (view) view->cameraId = camera;
    Result_SetUndefined(r);
}

// Answers -1 both for a missing view and for a view that has no camera.
void F_room_get_camera(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const CView* view = RoomView(a);
    Result_SetReal(r, view ? view->cameraId : -1);
}

void F_sleep(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    // The argument is in milliseconds. It is widened before the multiplication because anything
    // above 2147483 times 1000 would overflow 32 bits.
    const int64_t micro = int64_t(Arg_GetInt32(a, 0)) * 1000;
    // Zero and negative times do not sleep at all. A request of 5000 milliseconds becomes 5000000
    // microseconds and is cut to 3000000.
    if (micro > 0) Timing_Sleep(std::min(micro, kLongestSleep), false);
    Result_SetUndefined(r);
}

void F_scheduler_resolution_set(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    SchedulerResolution_Set(Arg_GetInt32(a, 0));
    Result_SetUndefined(r);
}

void F_scheduler_resolution_get(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    const uint32_t period = SchedulerResolution_Get();
    // A period of 0 is reported to scripts as -1.
    Result_SetReal(r, period == 0 ? -1.0 : double(period));
}

template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// The template rows name the field they write, so a new size or flag setter needs only a row here
// and a matching field in the room. The number in each row is the argument count the handler
// relies on when it reads its arguments by position.
const BuiltinFunction kRows[] = {
    Row<1, F_room_next>("room_next"),
    Row<1, F_room_previous>("room_previous"),
    Row<1, F_room_exists>("room_exists"),
    Row<1, F_room_get_name>("room_get_name"),
    Row<0, F_room_add>("room_add"),
    Row<1, F_room_duplicate>("room_duplicate"),
    Row<4, F_room_instance_add>("room_instance_add"),
    Row<1, F_room_instance_clear>("room_instance_clear"),
    Row<2, F_room_set_size<&CRoom::width>>("room_set_width"),
    Row<2, F_room_set_size<&CRoom::height>>("room_set_height"),
    Row<2, F_room_set_flag<&CRoom::persistent>>("room_set_persistent"),
    Row<3, F_room_set_background_colour>("room_set_background_colour"),
    Row<3, F_room_set_background_colour>("room_set_background_color"),
    Row<2, F_room_set_flag<&CRoom::viewsEnabled>>("room_set_view_enabled"),
    Row<7, F_room_set_viewport>("room_set_viewport"),
    Row<2, F_room_get_viewport>("room_get_viewport"),
    Row<3, F_room_set_camera>("room_set_camera"),
    Row<2, F_room_get_camera>("room_get_camera"),
    Row<1, F_sleep>("sleep"),
    Row<1, F_scheduler_resolution_set>("scheduler_resolution_set"),
    Row<0, F_scheduler_resolution_get>("scheduler_resolution_get"),
};

} // namespace

void RoomBuiltins_AddRows() {
    Function_AddRows(kRows);
}
