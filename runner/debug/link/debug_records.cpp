// Writers of the value, variable and instance records of the debugger's replies.
#include "runner/debug/link/debug_records.h"

#include <cstring>

#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/debug/link/debug_link.h"
#include "runner/run/rooms/room.h"

namespace {

// Visits the occupied slots in slot order, which says nothing about the order of creation. A null
// object or one without variables visits nothing. The map is walked in place, so a visitor must
// not add or remove variables.
template <class Visit> void ForEachVariable(VVObjectBase* object, Visit visit) {
    if (!object || !object->variables) return;
    const VariableMap* map = object->variables;
    for (int32_t i = 0; i < map->capacity; ++i)
        if (map->entries[i].hash > 0 && map->entries[i].value)
            visit(int32_t(map->entries[i].key), map->entries[i].value);
}

// Asks the built-in variable's getter by name. An unknown name and a result that is neither real
// nor bool both read as 0, so callers cannot tell them from a true 0.
float BuiltinFloat(CInstance* instance, const char* name) {
    const int32_t row = Variable_BuiltIn_Find(name);
    if (row < 0) return 0.0f;
    RValue out{};
    out.kind = VALUE_UNSET;
    Variable_BuiltIn_Get(instance, row, ARRAY_INDEX_NONE, &out);
    const float v = out.Kind() == VALUE_REAL || out.Kind() == VALUE_BOOL ? float(out.val) : 0.0f;
    RValue_Free(&out);
    return v;
}

} // namespace

// Writes the kind word and then a payload whose size depends on it. Kinds that are not listed,
// undefined among them, have no payload, so a reader has to know every kind to find the next
// value.
void Debug_WriteValue(CDebugWriter& out, const RValue* value) {
    out.U32(value->kind);
    // The payload is chosen by the lower 28 bits, while the word sent above keeps the upper four.
    switch (value->kind & 0x0FFFFFFF) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out.F64(value->val);
        break;
    case VALUE_STRING:
        out.String(RValue_GetText(value));
        break;
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        // Arrays go out as their address; Debug_LiveArray turns such an address back into an array
        // if it still exists.
        out.U64(uint64_t(value->v64));
        break;
    case VALUE_OBJECT:
        out.U64(reinterpret_cast<uint64_t>(value->pObj));
        out.S32(value->pObj ? value->pObj->kind : 0);
        break;
    case VALUE_INT32:
        out.S32(value->v32);
        break;
    default:
        break;
    }
}

// With the section switched off, the reserved count stays 0 and nothing follows, so the reply
// keeps its shape. The other section writers do the same.
void Debug_WriteObjectVariables(CDebugWriter& out, VVObjectBase* object, bool on) {
    const size_t count = out.Count();
    if (!on) return;
    uint32_t n = 0;
    ForEachVariable(object, [&](int32_t id, RValue* value) {
        out.S32(id);
        Debug_WriteValue(out, value);
        ++n;
    });
    out.Patch(count, n);
}

void Debug_WriteInstanceVariables(CDebugWriter& out, VVObjectBase* instance, bool on) {
    const size_t count = out.Count();
    if (!on) return;
    uint32_t n = 0;
    ForEachVariable(instance, [&](int32_t id, RValue* value) {
        // Unset variables are passed over before the counter moves, so the patched count matches
        // the entries.
        if (value->Kind() == VALUE_UNSET) return;
        // An id the tool has a name for is sent alone. From the limit on, -1 announces that the
        // name follows in its place.
        if (id < g_DebugLink.userVariableLimit) {
            out.S32(id);
        } else {
            out.S32(-1);
            out.String(Variable_GetName(0, id));
        }
        Debug_WriteValue(out, value);
        ++n;
    });
    out.Patch(count, n);
}

// Lists the variables of the object and of its prototypes, at most 64 levels, always by name. A
// name found on two levels is written and counted twice.
void Debug_WriteStructVariables(CDebugWriter& out, VVObjectBase* object, bool on) {
    const size_t count = out.Count();
    if (!on || !object) return;
    uint32_t n = 0;
    // Stays on the starting object while the loop climbs, so values found on a prototype are still
    // read on behalf of the struct asked about.
    VVObjectBase* self = object;
    // A chain that loops back is walked once.
    for (int32_t depth = 0; object && depth < 64; object = object->prototype, ++depth) {
        // These two prototypes are left out, but the walk goes on to the ones above them.
        const char* name = object->className;
        if (name && (!std::strcmp(name, "[[Instance]]") || !std::strcmp(name, "[[Method]]")))
            continue;
        ForEachVariable(object, [&](int32_t id, RValue* value) {
            if (value->kind == VALUE_UNSET) return;
            out.String(Variable_GetName(0, id));
            if (value->Kind() == VALUE_UNDEFINED) {
                Debug_WriteValue(out, value);
            } else {
                // The value is read into a temporary instead of being sent as stored; the
                // temporary is freed once it is written.
                RValue read{};
                read.kind = VALUE_UNDEFINED;
                RValue_GetIndexed(&read, value, self, ARRAY_INDEX_NONE, false, false);
                Debug_WriteValue(out, &read);
                RValue_Free(&read);
            }
            ++n;
        });
    }
    out.Patch(count, n);
}

void Debug_WriteGlobals(CDebugWriter& out, bool on) {
    const size_t count = out.Count();
    if (!on) return;
    uint32_t n = 0;
    ForEachVariable(g_GlobalObject, [&](int32_t id, RValue* value) {
        // Ids below the user range are not listed, which also keeps the relative id below from
        // ever being the -1 marker.
        if (id < USER_VARIABLE_BASE || value->Kind() == VALUE_UNSET) return;
        // Null objects, script references and containers are kept out of the globals list.
        if (value->Kind() == VALUE_OBJECT &&
            (!value->pObj || value->pObj->kind == OBJECT_KIND_SCRIPTREF ||
             value->pObj->kind == OBJECT_KIND_CONTAINER))
            return;
        const char* name = Variable_GetName(0, id);
        if (id >= g_DebugLink.userVariableLimit && name) {
            out.S32(-1);
            out.String(name);
        } else {
            // Relative to the base, unlike the instance writer, which sends the full id:
            // USER_VARIABLE_BASE + 7 goes out as 7.
            out.S32(id - USER_VARIABLE_BASE);
        }
        Debug_WriteValue(out, value);
        ++n;
    });
    out.Patch(count, n);
}

// The fields up to the sequence value are untagged and recognised by position alone. Parts an
// instance lacks therefore write placeholders of the same width, and adding or moving a field
// changes the format for the tool.
void Debug_WriteInstance(CDebugWriter& out, CInstance* in) {
    out.U32(uint32_t(in->id));
    out.U32(uint32_t(in->object_index));
    for (float f : {in->x, in->y, in->direction, in->friction, in->gravity, in->gravity_direction,
                    in->hspeed, in->vspeed, in->speed, in->xprevious, in->yprevious})
        out.F32(f);
    out.U32(uint32_t(in->sprite_index));
    out.F32(in->image_alpha);
    out.F32(in->image_angle);
    out.U32(in->image_blend);
    out.F32(in->GetImageIndex());
    out.U32(uint32_t(in->GetImageNumber()));
    out.F32(in->image_speed);
    out.F32(in->image_xscale);
    out.F32(in->image_yscale);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        out.U32(uint32_t(in->GetAlarm(i)));
    // Without a path the same seven fields are written: index -1, scale 1 and 0 for the rest.
    const bool path = in->pathState != nullptr;
    // The detour through int32_t turns -1.0 into 0xFFFFFFFF; converting a negative float straight
    // to unsigned is undefined.
    out.U32(path ? uint32_t(int32_t(BuiltinFloat(in, "path_index"))) : 0xFFFFFFFFu);
    out.F32(path ? BuiltinFloat(in, "path_position") : 0.0f);
    out.F32(path ? BuiltinFloat(in, "path_positionprevious") : 0.0f);
    out.U32(path ? uint32_t(BuiltinFloat(in, "path_endaction")) : 0);
    out.F32(path ? BuiltinFloat(in, "path_scale") : 1.0f);
    out.F32(path ? BuiltinFloat(in, "path_speed") : 0.0f);
    out.F32(path ? BuiltinFloat(in, "path_orientation") : 0.0f);
    out.F32(in->xstart);
    out.F32(in->ystart);
    out.U32(in->IsPersistent() ? 1 : 0);
    out.F32(in->depth);
    out.U32(in->IsVisible() ? 1 : 0);
    out.S32(in->mask_index);
    out.U32(in->IsSolid() ? 1 : 0);
    for (const char* name : {"bbox_top", "bbox_bottom", "bbox_left", "bbox_right", "sprite_width",
                             "sprite_height", "sprite_xoffset", "sprite_yoffset"})
        out.F32(BuiltinFloat(in, name));
    // This branch writes 18 four-byte fields, the number of zero words in the other branch. A
    // field added here needs one more there.
    if (in->physicsObject) {
        out.U32(BuiltinFloat(in, "phy_active") != 0 ? 1 : 0);
        out.U32(BuiltinFloat(in, "phy_fixed_rotation") != 0 ? 1 : 0);
        out.F32(BuiltinFloat(in, "phy_angular_velocity"));
        for (const char* name : {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x",
                                 "phy_speed_y", "phy_position_x", "phy_position_y"})
            out.F32(BuiltinFloat(in, name));
        out.F32(BuiltinFloat(in, "phy_rotation"));
        out.U32(BuiltinFloat(in, "phy_bullet") != 0 ? 1 : 0);
        out.F32(BuiltinFloat(in, "phy_com_x"));
        out.F32(BuiltinFloat(in, "phy_com_y"));
        out.U32(BuiltinFloat(in, "phy_dynamic") != 0 ? 1 : 0);
        out.U32(BuiltinFloat(in, "phy_kinematic") != 0 ? 1 : 0);
        out.F32(BuiltinFloat(in, "phy_inertia"));
        out.F32(BuiltinFloat(in, "phy_mass"));
        out.U32(BuiltinFloat(in, "phy_sleeping") != 0 ? 1 : 0);
    } else {
        for (int32_t i = 0; i < 18; ++i)
            out.U32(0);
    }
    // A negative index means no timeline; index, speed and position are then all sent as -1.
    const bool timeline = BuiltinFloat(in, "timeline_index") >= 0;
    out.U32(timeline ? uint32_t(int32_t(BuiltinFloat(in, "timeline_index"))) : 0xFFFFFFFFu);
    out.U32(in->IsTimelineRunning() ? 1 : 0);
    out.F32(timeline ? BuiltinFloat(in, "timeline_speed") : -1.0f);
    out.F32(timeline ? BuiltinFloat(in, "timeline_position") : -1.0f);
    out.U32(in->IsTimelineLoop() ? 1 : 0);
    out.F32(in->IsOnLayer() ? float(in->layer) : -1.0f);
    // Only borrows the instance's pointer, so it is not freed. Without a sequence the value stays
    // undefined and takes up just its kind word.
    RValue sequence{};
    sequence.kind = VALUE_UNDEFINED;
    if (in->sequenceInstance) {
        sequence.kind = VALUE_OBJECT;
        sequence.pObj = in->sequenceInstance;
    }
    Debug_WriteValue(out, &sequence);
    Debug_WriteInstanceVariables(out, in, true);
}

// Lists every instance in the room's active list without testing its flags, whereas the mouse pick
// skips those that are not live.
void Debug_WriteInstanceList(CDebugWriter& out, bool on) {
    const size_t count = out.Count();
    if (!on || !Run_CurrentRoom) return;
    uint32_t n = 0;
    for (CInstance* in = Run_CurrentRoom->active.first; in; in = in->nextInRoom, ++n) {
        out.U32(uint32_t(in->id));
        out.U32(uint32_t(in->object_index));
    }
    out.Patch(count, n);
}

// Looks for the address among the slots of the collector's table and never reads through the
// number itself, so a stale address gives null. The search is linear over the table's capacity.
VVObjectBase* Debug_LiveObject(uint64_t address) {
    if (address == 0) return nullptr;
    const GCObjectTable& table = g_GCObjectTable;
    for (int32_t i = 0; i < table.capacity; ++i) {
        VVObjectBase* object = table.slots[i];
        if (object && reinterpret_cast<uint64_t>(object) == address)
            return object->kind >= 0 && object->kind < OBJECT_KIND_COUNT ? object : nullptr;
    }
    return nullptr;
}

RValueArray* Debug_LiveArray(uint64_t address) {
    if (address == 0) return nullptr;
    const GCObjectTable& table = g_GCObjectTable;
    for (int32_t i = 0; i < table.capacity; ++i) {
        VVObjectBase* object = table.slots[i];
        // Arrays stand in the table through a wrapper object. The address compared is that of the
        // array inside, the form in which array values are sent, not that of the wrapper.
        if (!object || object->kind != OBJECT_KIND_ARRAY) continue;
        auto* thing = static_cast<GCArrayThing*>(object);
        if (reinterpret_cast<uint64_t>(thing->array) == address) return thing->array;
    }
    return nullptr;
}
