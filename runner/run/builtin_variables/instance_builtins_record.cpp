// Instance built-in variables of the path and timeline record, the current event's data, the
// system values read through an instance and the instance's sequence.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/async/async_load.h"
#include "runner/gfx/device/display_aa.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/builtin_variables/builtin_setter_value.h"
#include "runner/run/builtin_variables/instance_builtin_accessors.h"
#include "runner/run/frame/frame.h"
#include "runner/sequence/event_data.h"

#include <cmath>

namespace {

using RecordFloat = float CInstancePathState::*;

// A field of the record, or the fallback when the instance has none.
template <RecordFloat Field, int Fallback>
bool GetRecord(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // Without a record the row's own fallback is answered, such as 1 for path_scale and -1 for
    // timeline_position. The cast makes both arms of the choice a double.
    InstanceBuiltin_Real(out, i->pathState ? static_cast<double>(i->pathState->*Field) : Fallback);
    return true;
}

// The integer twin of GetRecord, for record fields declared as int32_t; the type of the member
// pointer keeps the two apart.
template <int32_t CInstancePathState::*Field, int Fallback>
bool GetRecordInt(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Real(out, i->pathState ? i->pathState->*Field : Fallback);
    return true;
}

// The number narrowed to a 32-bit float, then rounded.
template <void (CInstance::*Setter)(int32_t)>
bool SetRoundedFloat(VVObjectBase* self, int32_t, const RValue* value) {
    // The narrowing can change the outcome: 3.4999999999 becomes 3.5 as a float and then rounds to
    // 4, where the double would have given 3. In the default rounding mode halves go to the even
    // neighbour, so 2.5 gives 2.
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    (i->*Setter)(Double_TruncInt32(std::nearbyint(static_cast<float>(BuiltinSet_Real(value)))));
    return true;
}

bool GV_PathIndex(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // Without a record the answer is still a path reference, with index -1.
    InstanceBuiltin_Ref(out, INSTANCE_REF_PATH, i->pathState ? i->pathState->pathIndex : -1);
    return true;
}

// The template argument is the address of a global, so the index is read at the moment of access
// and follows later changes. self is not used, and the read cannot fail.
template <int32_t* MapIndex> bool GetMapRef(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Ref(out, INSTANCE_REF_DS_MAP, *MapIndex);
    return true;
}

bool GV_DisplayAA(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_DisplayAALevels);
    return true;
}

bool GV_DeltaTime(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, static_cast<double>(Run_FrameDelta));
    return true;
}

// A constant answer that consults neither self nor any setting.
bool GV_WebglEnabled(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, 1.0);
    return true;
}

bool GV_SequenceInstance(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // Whatever out held is released first, because both branches below overwrite it. The empty
    // case writes the fields by hand and would otherwise drop a held value without freeing it.
    RValue_Free(out);
    if (i->sequenceInstance) {
        out->flags = 0;
        RValue_SetObject(out, i->sequenceInstance);
    } else {
        out->v64 = 0;
        out->flags = 0;
        out->kind = VALUE_UNDEFINED;
    }
    return true;
}

// The path and timeline setters are members of CInstance and not pointers into the record, since
// pathState may be null when a script writes. path_index has a getter only, so a plain assignment
// cannot change it.
constexpr InstanceBuiltinRow kRows[] = {
    {"path_index", GV_PathIndex, nullptr},
    {"path_position", GetRecord<&CInstancePathState::pathPosition, 0>,
     SetThrough<&CInstance::SetPathPosition>},
    {"path_positionprevious", GetRecord<&CInstancePathState::pathPositionPrevious, 0>,
     SetThrough<&CInstance::SetPathPositionPrevious>},
    {"path_speed", GetRecord<&CInstancePathState::pathSpeed, 0>,
     SetThrough<&CInstance::SetPathSpeed>},
    {"path_scale", GetRecord<&CInstancePathState::pathScale, 1>,
     SetThrough<&CInstance::SetPathScale>},
    {"path_orientation", GetRecord<&CInstancePathState::pathOrientation, 0>,
     SetThrough<&CInstance::SetPathOrientation>},
    {"path_endaction", GetRecordInt<&CInstancePathState::pathEndAction, 0>,
     SetRoundedFloat<&CInstance::SetPathEndAction>},
    {"timeline_index", GetRecordInt<&CInstancePathState::timelineIndex, -1>,
     SetRoundedFloat<&CInstance::SetTimelineIndex>},
    {"timeline_position", GetRecord<&CInstancePathState::timelinePosition, -1>,
     SetThrough<&CInstance::SetTimelinePosition>},
    {"timeline_speed", GetRecord<&CInstancePathState::timelineSpeed, -1>,
     SetThrough<&CInstance::SetTimelineSpeed>},
    {"async_load", GetMapRef<&g_AsyncLoad>, nullptr},
    {"event_data", GetMapRef<&g_EventDataMap>, nullptr},
    {"display_aa", GV_DisplayAA, nullptr},
    {"delta_time", GV_DeltaTime, nullptr},
    {"webgl_enabled", GV_WebglEnabled, nullptr},
    {"sequence_instance", GV_SequenceInstance, nullptr},
};

} // namespace

const InstanceBuiltinGroup g_InstanceRecordRows{kRows, sizeof kRows / sizeof kRows[0]};
