// room_assign: a room's definition replaced by a copy of another's, used the next time the
// room starts.
#include "runner/lib/game/room_edit.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/run/rooms/room_table.h"

namespace {

// Both arguments pass through the same handle lookup, limited by Room_Number, and the two indexes
// then go to Room_Assign in the order target, source. A false return from Room_Assign is reported
// as an error. The built-in has no value of its own to give back, so its result is undefined.
int32_t RoomArgument(RValue* args, int32_t position) {
    return Arg_GetHandle(args, position, GLOBAL_REF_ROOM, Room_Number(), nullptr, false, false);
}

void F_room_assign(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t target = RoomArgument(args, 0);
    const int32_t source = RoomArgument(args, 1);
    if (!Room_Assign(target, source)) Error_Report("Error assigning a room.");
    Result_SetUndefined(result);
}

const BuiltinFunction kRows[] = {
    {"room_assign", Builtin_Fixed<2, F_room_assign>, 2},
};

} // namespace

void RoomEdit_AddRows() {
    Function_AddRows(kRows);
}
