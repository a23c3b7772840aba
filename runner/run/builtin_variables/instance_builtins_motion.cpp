// Instance built-in variables of position and motion, and the read-only state: identity,
// collision-tree membership and the bounding box.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/values/rvalue.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/builtin_variables/builtin_setter_value.h"
#include "runner/run/builtin_variables/instance_builtin_accessors.h"

#include <cstring>

namespace {

// Connects a script's reads and writes of an instance's position, motion and state to the
// CInstance behind self, through a table of rows holding a name, a getter and a setter. The
// handlers written out here resolve self with InstanceBuiltin_Self and answer false when that
// gives no instance. Fields that can be stored alone use the shared SetField, while x, y, the
// speeds and the direction go through CInstance's own setters. A null setter leaves a row without
// a way to write it.
bool SV_X(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    i->SetPosition(static_cast<float>(BuiltinSet_Real(value)), i->y);
    return true;
}

// SetPosition takes both coordinates at once, so the current x is handed back unchanged beside the
// new y.
bool SV_Y(VVObjectBase* self, int32_t, const RValue* value) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    i->SetPosition(i->x, static_cast<float>(BuiltinSet_Real(value)));
    return true;
}

bool GV_ObjectIndex(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Ref(out, INSTANCE_REF_OBJECT, i->object_index);
    return true;
}

bool GV_Id(VVObjectBase* self, int32_t, RValue* out) {
    // This test comes before the instance lookup, so a self of class "Object" answers a plain real
    // -1 and not a reference. The null checks must stay ahead of strcmp, which needs a valid
    // string.
    if (self && self->className && std::strcmp(self->className, "Object") == 0) {
        InstanceBuiltin_Real(out, -1.0);
        return true;
    }
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    InstanceBuiltin_Ref(out, INSTANCE_REF_INSTANCE, i->id);
    return true;
}

template <InstanceFloatField Field> bool GetBBox(VVObjectBase* self, int32_t, RValue* out) {
    CInstance* i = InstanceBuiltin_Self(self);
    if (!i) return false;
    // A dirty box is recomputed before the edge is read; without this a script could see edges
    // that no longer match the instance.
    if (i->IsBBoxDirty()) i->ComputeBoundingBox(true);
    InstanceBuiltin_Real(out, i->*Field);
    return true;
}

// hspeed and vspeed describe the same velocity as speed and direction, so these four are written
// through setters; a bare store to one would leave the others out of step.
constexpr InstanceBuiltinRow kRows[] = {
    {"x", GetField<&CInstance::x>, SV_X},
    {"y", GetField<&CInstance::y>, SV_Y},
    {"xprevious", GetField<&CInstance::xprevious>, SetField<&CInstance::xprevious>},
    {"yprevious", GetField<&CInstance::yprevious>, SetField<&CInstance::yprevious>},
    {"xstart", GetField<&CInstance::xstart>, SetField<&CInstance::xstart>},
    {"ystart", GetField<&CInstance::ystart>, SetField<&CInstance::ystart>},
    {"hspeed", GetField<&CInstance::hspeed>, SetThrough<&CInstance::SetHSpeed>},
    {"vspeed", GetField<&CInstance::vspeed>, SetThrough<&CInstance::SetVSpeed>},
    {"direction", GetField<&CInstance::direction>, SetThrough<&CInstance::SetDirection>},
    {"speed", GetField<&CInstance::speed>, SetThrough<&CInstance::SetSpeed>},
    {"friction", GetField<&CInstance::friction>, SetField<&CInstance::friction>},
    {"gravity", GetField<&CInstance::gravity>, SetField<&CInstance::gravity>},
    {"gravity_direction", GetField<&CInstance::gravity_direction>,
     SetField<&CInstance::gravity_direction>},
    {"in_collision_tree", GetFlag<INSTANCE_FLAG_IN_TREE>, nullptr},
    {"object_index", GV_ObjectIndex, nullptr},
    {"id", GV_Id, nullptr},
    {"managed", GetFlag<INSTANCE_FLAG_MANAGED>, nullptr},
    {"bbox_left", GetBBox<&CInstance::bbox_left>, nullptr},
    {"bbox_right", GetBBox<&CInstance::bbox_right>, nullptr},
    {"bbox_top", GetBBox<&CInstance::bbox_top>, nullptr},
    {"bbox_bottom", GetBBox<&CInstance::bbox_bottom>, nullptr},
    {"in_sequence", GetFlag<INSTANCE_FLAG_IN_SEQUENCE>, nullptr},
};

} // namespace

const InstanceBuiltinGroup g_InstanceMotionRows{kRows, sizeof kRows / sizeof kRows[0]};
