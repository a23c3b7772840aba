// The instance built-in variables in registration order, and the helpers of their getters.
#include "runner/core/instances/instance_builtins.h"

#include <cstring>
#include <initializer_list>

#include "runner/code/builtins/builtin_result.h"
#include "runner/core/instances/instance.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

// Slot order: every instance variable's slot id is its position here.
constexpr const char* kOrder[] = {
    "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction",
    "speed", "friction", "gravity", "gravity_direction", "in_collision_tree", "object_index", "id",
    "alarm", "solid", "visible", "managed", "persistent", "depth", "bbox_left", "bbox_right",
    "bbox_top", "bbox_bottom", "sprite_index", "image_index", "image_single", "image_number",
    "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "image_xscale",
    "image_yscale", "image_angle", "image_alpha", "image_blend", "image_speed", "mask_index",
    "path_index", "path_position", "path_positionprevious", "path_speed", "path_scale",
    "path_orientation", "path_endaction", "timeline_index", "timeline_position", "timeline_speed",
    "timeline_running", "timeline_loop", "async_load", "event_data", "phy_rotation",
    "phy_position_x", "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x",
    "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping",
    "phy_linear_damping", "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass",
    "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic", "phy_kinematic",
    "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious", "phy_collision_points",
    "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y", "display_aa",
    "delta_time", "webgl_enabled", "layer", "in_sequence", "sequence_instance",
    "drawn_by_sequence",
};

const InstanceBuiltinRow* FindRow(const char* name,
                                  std::initializer_list<const InstanceBuiltinGroup*> groups) {
    for (const InstanceBuiltinGroup* group : groups)
        for (int32_t i = 0; i < group->count; ++i)
            if (std::strcmp(group->rows[i].name, name) == 0) return &group->rows[i];
    return nullptr;
}

} // namespace

CInstance* InstanceBuiltin_Self(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

void InstanceBuiltin_Real(RValue* out, double value) {
    RealResult(out, value);
}

void InstanceBuiltin_Ref(RValue* out, uint32_t tag, int32_t index) {
    RValue_SetRef(out, tag, index);
}

void InstanceBuiltin_AddInOrder(std::span<const char* const> names,
                                std::initializer_list<const InstanceBuiltinGroup*> groups) {
    for (const char* name : names) {
        const InstanceBuiltinRow* row = FindRow(name, groups);
        Variable_BuiltIn_Add(row->name, row->getter, row->setter);
    }
}

void InstanceBuiltin_AddRows() {
    InstanceBuiltin_AddInOrder(kOrder, {&g_InstanceMotionRows, &g_InstanceDrawingRows,
                                        &g_InstanceRecordRows, &g_InstancePhysicsRows});
}
