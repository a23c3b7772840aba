// RollbackSerializer: instance records and values of the saved state.
#include <algorithm>

#include "runner/code/compiled/method.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_kind_name.h"
#include "runner/core/variables/variable_names.h"
#include "runner/rollback/instance_fields.h"
#include "runner/rollback/state_serializer.h"
#include "runner/sequence/anim_curve.h"

namespace {

// Turns instances into the bytes of a saved state: fixed field lists, an optional path block, then
// the variables by name. WriteInstance starts the walk and passes the instance down as owner;
// variables, values, arrays and objects then call one another to follow nested data. The id map
// and its counter belong to the serializer and WriteInstance does not clear them, so an array or
// object met again, even under a later instance, becomes a short reference. Ids follow the order
// of writing, so a change in that order changes the bytes.
void WriteFields(CStateWriter& out, const std::vector<StateField>& fields) {
    for (const StateField& f : fields) {
        switch (f.type) {
        case FIELD_U32:
            out.U32(uint32_t(f.value));
            break;
        case FIELD_S32:
            out.S32(int32_t(f.value));
            break;
        case FIELD_F32:
            out.F32(f.value);
            break;
        case FIELD_S16:
            out.S16(int16_t(f.value));
            break;
        }
    }
}

const char* NameText(const std::optional<std::string>& name) {
    // An absent name and an empty one give the same text, so the written state does not tell them
    // apart.
    return name ? name->c_str() : "";
}

} // namespace

// Maps each instance id to its place in the list: with ids 100005 and 100007, the second maps to
// 1. An empty list leaves the map empty, which makes WriteRValue write refs by their raw number.
RollbackSerializer::RollbackSerializer(const std::vector<CInstance*>& instances) {
    for (size_t i = 0; i < instances.size(); ++i)
        m_positions[instances[i]->id] = int32_t(i);
}

void RollbackSerializer::WriteInstance(CStateWriter& out, CInstance* instance) {
    // The bounding box is brought up to date before the field lists are gathered, so saving can
    // change the instance's cached box.
    if (instance->IsBBoxDirty()) instance->ComputeBoundingBox(true);
    WriteFields(out, Rollback_HeadFields(instance));
    // The flag comes first because the path block is there only for an instance with a path state.
    out.S32(instance->pathState ? 1 : 0);
    if (instance->pathState) WriteFields(out, Rollback_PathFields(*instance->pathState));
    WriteFields(out, Rollback_TailFields(instance));
    WriteVariables(out, instance, instance);
}

void RollbackSerializer::WriteVariables(CStateWriter& out, VVObjectBase* owner,
                                        VVObjectBase* object) {
    // The count is not known until unset variables are filtered out, so a zero holds its place and
    // is patched at the end. An object without a variable map keeps that zero as its complete
    // record.
    const size_t countAt = out.Size();
    out.S32(0);
    if (!object->variables) return;
    std::vector<std::pair<int32_t, RValue*>> set;
    for (auto& entry : *object->variables)
        if (entry.value->Kind() != VALUE_UNSET) set.emplace_back(entry.key, entry.value);
    // Sorting by slot makes the output independent of the hash map's iteration order. Without it,
    // equal states could give different bytes and different checksums, and nested objects could
    // get different ids.
    std::sort(set.begin(), set.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [slot, value] : set) {
        out.String(Variable_GetName(-1, slot));
        WriteRValue(out, owner, value);
    }
    out.PatchS32(countAt, int32_t(set.size()));
}

void RollbackSerializer::WriteRValue(CStateWriter& out, VVObjectBase* owner, const RValue* value) {
    const uint32_t kind = value->Kind();
    // With a position table, a ref is written as the place of its instance in the list instead of
    // its id. A number missing from the table is written as undefined, with no payload after the
    // kind.
    if (kind == VALUE_REF && !m_positions.empty()) {
        auto found = m_positions.find(value->v32);
        if (found == m_positions.end()) {
            out.U32(VALUE_UNDEFINED);
            return;
        }
        out.U32(value->kind);
        out.S32(found->second);
        return;
    }
    // The kind goes out ahead of the payload, since the payload's size depends on it: eight bytes
    // for a real, four for an int32, none for undefined or null.
    out.U32(value->kind);
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out.F64(value->val);
        return;
    case VALUE_STRING:
        out.String(value->pRefString ? value->pRefString->text : nullptr);
        return;
    case VALUE_ARRAY:
        WriteArray(out, owner, value);
        return;
    case VALUE_PTR:
    case VALUE_INT64:
        out.U64(uint64_t(value->v64));
        return;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return;
    case VALUE_OBJECT:
        WriteObject(out, owner, value->pObj);
        return;
    case VALUE_INT32:
        out.S32(value->v32);
        return;
    // Reached only when the position table is empty, because the branch above returns for refs in
    // both of its outcomes.
    case VALUE_REF:
        out.S32(value->v32);
        return;
    default:
        Error_Report("Can't serialize RValue with kind=%d (%s).", int32_t(value->kind),
                     RValue_KindName(value));
    }
}

void RollbackSerializer::WriteArray(CStateWriter& out, VVObjectBase* owner, const RValue* value) {
    RValueArray* array = value->pRefArray;
    // A missing array is written as an anonymous reference of length 0, so it takes no id from the
    // counter.
    if (!array) {
        out.U8(STATE_REF_ANONYMOUS);
        out.S32(0);
        return;
    }
    // The reference is registered before the elements are written. An array that contains itself
    // therefore meets its own id on the inner visit and the recursion ends.
    if (WriteReference(out, owner, RValueArray_Identity(array)))
        return;
    out.S32(array->length);
    for (int32_t i = 0; i < array->length; ++i)
        WriteRValue(out, owner, array->Item(i));
}

// Writes the mark for an array or object and answers whether that is enough. True means it is the
// owner or was seen before; false means it has just been given a new id and the caller must write
// its contents next.
bool RollbackSerializer::WriteReference(CStateWriter& out, VVObjectBase* owner,
                                        const void* object) {
    // The owner is tested before the map, so it takes no id and its mark is the same whatever was
    // written earlier.
    if (object == owner) {
        out.U8(STATE_REF_OWNER);
        return true;
    }
    auto found = m_ids.find(object);
    if (found != m_ids.end()) {
        out.U8(STATE_REF_SEEN);
        out.S32(found->second);
        return true;
    }
    const int32_t id = m_nextId++;
    m_ids[object] = id;
    out.U8(STATE_REF_NEW);
    out.S32(id);
    return false;
}

void RollbackSerializer::WriteObject(CStateWriter& out, VVObjectBase* owner, VVObjectBase* object) {
    // The leading number is 1 for a null object and 0 when a record follows.
    out.S32(object ? 0 : 1);
    if (!object) return;
    out.S32(object->kind);
    // Instances are named by id and object index and not expanded, so a variable that points at
    // another instance does not pull that instance's state in here. The owner is written as -1 in
    // place of its id.
    if (object->kind == OBJECT_KIND_INSTANCE) {
        auto* instance = static_cast<CInstance*>(object);
        out.S32(object == owner ? -1 : instance->id);
        out.S32(instance->object_index);
        return;
    }
    if (WriteReference(out, owner, object)) return;
    WriteObjectContents(out, owner, object);
    WriteVariables(out, owner, object);
}

// Writes only the data special to the object's kind. Kinds without a case add nothing here, and
// WriteObject still writes their variables afterwards.
void RollbackSerializer::WriteObjectContents(CStateWriter& out, VVObjectBase* owner,
                                             VVObjectBase* object) {
    switch (object->kind) {
    case OBJECT_KIND_SCRIPTREF: {
        auto* method = static_cast<CScriptRef*>(object);
        out.S32(Method_GetFunctionIndex(method));
        const uint32_t bound = method->boundSelf.Kind();
        // An unset and an undefined bound self are both written as flag 0 with no value. Any other
        // value goes through WriteRValue, so a bound object shares the ids of the rest of the
        // state.
        const bool set = bound != VALUE_UNSET && bound != VALUE_UNDEFINED;
        out.S32(set ? 1 : 0);
        if (set) WriteRValue(out, owner, &method->boundSelf);
        return;
    }
    case OBJECT_KIND_ANIMCURVE: {
        auto* curve = static_cast<CAnimCurve*>(object);
        out.String(NameText(curve->name));
        out.S32(int32_t(curve->channels.size()));
        out.S32(curve->fromDataFile ? 1 : 0);
        // Channels, and the points inside them, are written without null flag, kind, id or
        // variables. Their place after the count already tells what they are.
        for (CAnimCurveChannel* channel : curve->channels)
            WriteObjectContents(out, owner, channel);
        return;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL: {
        auto* channel = static_cast<CAnimCurveChannel*>(object);
        out.String(NameText(channel->name));
        out.S32(channel->type);
        out.S32(channel->iterations);
        out.S32(int32_t(channel->points.size()));
        for (CCurvePoint* point : channel->points)
            WriteObjectContents(out, owner, point);
        return;
    }
    case OBJECT_KIND_CURVE_POINT: {
        auto* p = static_cast<CCurvePoint*>(object);
        for (float f :
             {p->posx, p->value, p->inHandleX, p->inHandleY, p->outHandleX, p->outHandleY})
            out.F32(f);
        return;
    }
    default:
        return;
    }
}
