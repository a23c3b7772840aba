// RollbackDeserializer: instance records and values of the saved state read back.
#include "runner/code/compiled/method.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/rollback/instance_fields.h"
#include "runner/rollback/state_serializer.h"
#include "runner/run/objects/object_table.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"

namespace {

// Reads instance records back from a saved state. ReadInstance takes the built-in fields first,
// then ReadVariables reads named values, with ReadRValue, ReadObject and ReadObjectContents
// calling each other for nested data. Shared objects are created at their first mention and kept
// by id in m_objects, so later mentions find them. An instance that cannot be found yet goes to
// m_pending, and ResolvePendingInstances fills it in once the instances exist. The bytes carry no
// field names, so the order of reads is the format and must match what was written.
void ReadFields(CStateReader& in, std::vector<StateField>& fields) {
    for (StateField& f : fields) {
        switch (f.type) {
        case FIELD_U32:
            f.value = in.U32();
            break;
        case FIELD_S32:
            f.value = in.S32();
            break;
        case FIELD_F32:
            f.value = in.F32();
            break;
        case FIELD_S16:
            f.value = in.S16();
            break;
        }
    }
}

// The old content is released before the new object goes in, and the collector is told of the new
// link from parent to object. Without a parent or with a null object there is no link to report.
void SetObjectValue(RValue* out, VVObjectBase* object, VVObjectBase* parent) {
    RValue_Free(out);
    RValue_SetObject(out, object);
    if (parent && object) GC_WriteBarrier(parent, object);
}

// Smallest record of one variable: a one-byte name and a kind word.
constexpr size_t kVariableBytes = 5;

} // namespace

// An empty table switches the mapping off, and instance references then keep the ids read from the
// state.
RollbackDeserializer::RollbackDeserializer(std::vector<int32_t> table, bool detached)
    : m_table(std::move(table)), m_detached(detached) {}

// The map owns the memory of the values, but the references inside them have to be given up by
// hand before it goes.
RollbackDeserializer::~RollbackDeserializer() {
    for (auto& [id, value] : m_objects)
        RValue_Free(value.get());
}

// Keeps a copy rather than the address, as the cell read into may be a local of ReadVariables. An
// id that turns up twice replaces the earlier value, which is freed first.
void RollbackDeserializer::Remember(int32_t id, const RValue* value) {
    auto copy = std::make_unique<RValue>();
    RValue_CopyInto(copy.get(), value);
    auto& slot = m_objects[id];
    if (slot) RValue_Free(slot.get());
    slot = std::move(copy);
}

// The fields are all read before the first is applied, so a record cut short within them leaves
// the instance unchanged. A failure in the variables comes later, with the fields already set.
bool RollbackDeserializer::ReadInstance(CStateReader& in, CInstance* instance, bool setObject) {
    std::vector<StateField> head = Rollback_HeadLayout();
    ReadFields(in, head);
    const bool hasPath = in.S32() != 0;
    std::vector<StateField> path = Rollback_PathLayout();
    if (hasPath) ReadFields(in, path);
    std::vector<StateField> tail = Rollback_TailLayout();
    // The tail follows whether or not there was a path; only the path block itself is optional.
    ReadFields(in, tail);
    if (!in.Whole()) return false;
    Rollback_ApplyHeadFields(instance, head, setObject);
    if (hasPath) Rollback_ApplyPathFields(instance, path);
    Rollback_ApplyTailFields(instance, tail);
    return ReadVariables(in, instance, instance);
}

bool RollbackDeserializer::ReadVariables(CStateReader& in, VVObjectBase* owner,
                                         VVObjectBase* object) {
    const int32_t count = in.Count(kVariableBytes);
    for (int32_t n = 0; n < count && in.Whole(); ++n) {
        const std::string name = in.String();
        RValue value{};
        // A missing instance notes the address of the cell it belongs in, which here is the local
        // value. Entries added from this index on that point to it are moved to the variable's
        // real cell, because the local is gone after this pass. Entries for cells deeper inside
        // keep their address.
        const size_t pendingBefore = m_pending.size();
        const bool whole = ReadRValue(in, owner, object, &value);
        if (in.Whole()) {
            object->AddRValue(name.c_str(), &value, 0);
            RValue* cell = object->FindVarByName(name.c_str());
            for (size_t p = pendingBefore; p < m_pending.size(); ++p)
                if (m_pending[p].cell == &value) m_pending[p].cell = cell;
        }
        // Comes before the failure check so that the value is released on both ways out.
        RValue_Free(&value);
        if (!whole) return false;
    }
    return in.Whole();
}

// The owner is the instance whose record is being read and stays the same through the recursion;
// the parent is the object that will hold the value, needed for the collector's links. The
// destination is undefined from the start, so a missing kind word leaves it that way.
bool RollbackDeserializer::ReadRValue(CStateReader& in, VVObjectBase* owner, VVObjectBase* parent,
                                      RValue* out) {
    RValue_Free(out);
    RValue_InitUndefined(out);
    const auto kindWord = uint32_t(in.S32());
    if (!in.Whole()) return false;
    const uint32_t kind = kindWord & KIND_MASK;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out->val = in.F64();
        break;
    case VALUE_STRING: {
        const std::string text = in.String();
        RValue_SetString(out, text.c_str());
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
        out->v64 = int64_t(in.U64());
        break;
    case VALUE_INT32:
        out->v32 = in.S32();
        break;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        break;
    case VALUE_OBJECT:
        return ReadObject(in, owner, parent, out);
    // With a table the number is a position in it, not an id: with the table {100005, 100002}, 1
    // becomes 100002, while 2 is out of range and fails the read.
    case VALUE_REF: {
        int32_t id = in.S32();
        if (!m_table.empty()) {
            if (id < 0 || size_t(id) >= m_table.size()) {
                Error_Report("Instance mapping is enabled but we tried to deserialise an out of "
                             "range index. %d is not in [0, %d].",
                             id, int32_t(m_table.size()));
                return false;
            }
            id = m_table[size_t(id)];
        }
        RValue_SetRef(out, INSTANCE_REF_INSTANCE, id);
        return in.Whole();
    }
    case VALUE_ARRAY: {
        if (ReadReference(in, owner, parent, out, OBJECT_KIND_ARRAY)) return in.Whole();
        RValueArray* array = out->Kind() == VALUE_ARRAY ? out->pRefArray : nullptr;
        // An item takes at least 4 bytes, its kind word; an undefined one has nothing more.
        const int32_t length = in.Count(4);
        if (!array || !in.Whole()) return false;
        // The full length is set before the first item is read, because an unresolved instance
        // among the items notes the address of its cell and a later resize could move it.
        if (!Array_SetLength(array, length)) return false;
        VVObjectBase* holder = array->owner;
        for (int32_t i = 0; i < length; ++i)
            if (!ReadRValue(in, owner, holder, array->Item(i))) return false;
        return true;
    }
    default:
        Error_Report("Invalid RValue in deserialisation.");
        return false;
    }
    // Reached by the plain kinds only; references, arrays and objects return above. The whole kind
    // word is put back, including the bits that KIND_MASK took off for the switch.
    out->flags = 0;
    out->kind = kindWord;
    return in.Whole();
}

bool RollbackDeserializer::ReadObject(CStateReader& in, VVObjectBase* owner, VVObjectBase* parent,
                                      RValue* out) {
    const bool none = in.S32() == 1;
    if (none) {
        RValue_SetObject(out, nullptr);
        return in.Whole();
    }
    const int32_t kind = in.S32();
    if (kind == OBJECT_KIND_INSTANCE) {
        const int32_t id = in.S32();
        const int32_t objectIndex = in.S32();
        if (!in.Whole()) return false;
        // An id of -1 stands for the instance being read itself, so it needs no lookup.
        if (id == -1) {
            SetObjectValue(out, owner, parent);
            return true;
        }
        CInstance* instance = Instance_FindById(id);
        if (instance) {
            SetObjectValue(out, instance, parent);
            return true;
        }
        // The cell holds a null object until ResolvePendingInstances runs. This is no failure, as
        // the instance may come later in the same state.
        RValue_SetObject(out, nullptr);
        m_pending.push_back({parent, out, id, objectIndex});
        return true;
    }
    if (ReadReference(in, owner, parent, out, kind)) return in.Whole();
    // A new object is in the destination now. Its own contents come first in the bytes, then its
    // variables.
    VVObjectBase* object = RValue_AsObject(out);
    if (!object || !in.Whole()) return false;
    if (!ReadObjectContents(in, owner, object)) return false;
    return ReadVariables(in, owner, object);
}

// Reads what a kind holds besides variables; kinds without a case here take no bytes. Channels and
// points inside a curve come through here directly, so they have no kind, reference tag or
// variables of their own in the state.
bool RollbackDeserializer::ReadObjectContents(CStateReader& in, VVObjectBase* owner,
                                              VVObjectBase* object) {
    switch (object->kind) {
    case OBJECT_KIND_ANIMCURVE: {
        auto* curve = static_cast<CAnimCurve*>(object);
        curve->name = in.String();
        const int32_t channels = in.Count(16);
        curve->fromDataFile = in.S32() != 0;
        for (int32_t c = 0; c < channels && in.Whole(); ++c) {
            auto* channel = new CAnimCurveChannel();
            GC_WriteBarrier(curve, channel);
            curve->AddChannel(channel);
            ReadObjectContents(in, owner, channel);
        }
        break;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL: {
        auto* channel = static_cast<CAnimCurveChannel*>(object);
        channel->name = in.String();
        channel->type = in.S32();
        channel->iterations = in.S32();
        // A point is six floats of 4 bytes, 24 in all.
        const int32_t points = in.Count(24);
        for (int32_t p = 0; p < points && in.Whole(); ++p) {
            auto* point = new CCurvePoint();
            GC_WriteBarrier(channel, point);
            channel->AddPoint(point);
            ReadObjectContents(in, owner, point);
        }
        break;
    }
    case OBJECT_KIND_CURVE_POINT: {
        auto* p = static_cast<CCurvePoint*>(object);
        for (float* f :
             {&p->posx, &p->value, &p->inHandleX, &p->inHandleY, &p->outHandleX, &p->outHandleY})
            *f = in.F32();
        break;
    }
    default:
        break;
    }
    return in.Whole();
}

bool RollbackDeserializer::ReadReference(CStateReader& in, VVObjectBase* owner,
                                         VVObjectBase* parent, RValue* out, int32_t kind) {
    const uint8_t reference = in.U8();
    // True also stands for input that ran out; the callers then return Whole(), which turns it
    // into a failure.
    if (!in.Whole()) return true;
    switch (reference) {
    case STATE_REF_NEW: {
        const int32_t id = in.S32();
        if (!in.Whole()) return true;
        if (kind == OBJECT_KIND_SCRIPTREF) {
            const int32_t index = in.S32();
            // A method is made by the runtime's own method function, called with the object to
            // bind and the script index as a real. The parent is only a first binding: the saved
            // one replaces it below.
            RValue args[2] = {};
            if (parent)
                RValue_SetObject(&args[0], parent);
            else
                RValue_InitUndefined(&args[0]);
            args[1].val = index;
            args[1].kind = VALUE_REAL;
            RValue_Free(out);
            RValue_InitUndefined(out);
            method(out, nullptr, nullptr, 2, args);
            VVObjectBase* made = RValue_AsObject(out);
            if (!made || made->kind != OBJECT_KIND_SCRIPTREF) {
                Error_Report("No idea how to create OBJECT_KIND=%d.", kind);
                return true;
            }
            if (parent) GC_WriteBarrier(parent, made);
            auto* m = static_cast<CScriptRef*>(made);
            const bool bound = in.S32() == 1;
            if (bound) ReadRValue(in, owner, m, &m->boundSelf);
            // A method is bound to an object or to nothing: it frees no other value it holds.
            if (!bound || m->boundSelf.Kind() != VALUE_OBJECT) {
                RValue_Free(&m->boundSelf);
                RValue_InitUnset(&m->boundSelf);
            }
        } else if (!CreateObject(out, kind, parent)) {
            return true;
        }
        // Noted before the caller reads items or variables, so a struct with a variable that
        // points back to it finds its own id.
        Remember(id, out);
        return false;
    }
    case STATE_REF_SEEN: {
        const int32_t id = in.S32();
        auto found = m_objects.find(id);
        if (found == m_objects.end()) {
            Error_Report("RefID %d has no object (malformed input?).", id);
            return true;
        }
        RValue_Free(out);
        RValue_CopyInto(out, found->second.get());
        return true;
    }
    case STATE_REF_OWNER:
        SetObjectValue(out, owner, parent);
        return true;
    // Made without an id, so no later reference can name it. The result is turned round because a
    // created object means that its contents still follow.
    case STATE_REF_ANONYMOUS:
        return !CreateObject(out, kind, parent);
    default:
        Error_Report("Invalid ReferenceKind %d (malformed input?).", reference);
        return true;
    }
}

bool RollbackDeserializer::CreateObject(RValue* out, int32_t kind, VVObjectBase* parent) {
    RValue_Free(out);
    RValue_InitUndefined(out);
    switch (kind) {
    case OBJECT_KIND_STRUCT: {
        VVObjectBase* s = Struct_CreateValue(out);
        if (parent) GC_WriteBarrier(parent, s);
        return true;
    }
    case OBJECT_KIND_ARRAY:
        if (parent)
            Array_MakeNew(out, parent);
        else
            Array_MakeNew(out);
        return true;
    case OBJECT_KIND_ANIMCURVE: {
        // A detached reader keeps its curves out of the curve table. Either way the curve is
        // listed, so the caller can get at it through Curves().
        CAnimCurve* curve = m_detached ? new CAnimCurve() : AnimCurveManager_Add();
        m_curves.push_back(curve);
        SetObjectValue(out, curve, parent);
        return true;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        SetObjectValue(out, new CAnimCurveChannel(), parent);
        return true;
    case OBJECT_KIND_CURVE_POINT:
        SetObjectValue(out, new CCurvePoint(), parent);
        return true;
    default:
        Error_Report("No idea how to create OBJECT_KIND=%d.", kind);
        return false;
    }
}

// To be called when the instances of the state exist and while the noted cells are still alive. An
// instance still missing is reported and its cell stays null; the list is emptied so that a second
// call does not write to old cells.
void RollbackDeserializer::ResolvePendingInstances() {
    for (const Pending& p : m_pending) {
        CInstance* instance = Instance_FindById(p.id);
        if (!instance) {
            Error_Report("Couldn't find instance %d of object %d (%s) referenced in rollback data.",
                         p.id, p.objectIndex, Object_GetName(p.objectIndex));
            continue;
        }
        SetObjectValue(p.cell, instance, p.holder);
    }
    m_pending.clear();
}
