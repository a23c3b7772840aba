// The comparison of two saved frames, down to single variables, array elements and curve
// points, printed on the console.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/system/console.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/double_saturate.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/variables/variable_names.h"
#include "runner/rollback/game_state.h"
#include "runner/rollback/instance_fields.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/run/objects/object_table.h"
#include "runner/sequence/anim_curve.h"

namespace {

// Compares two saved frames and prints where they differ on the console. Rollback_StateDiff finds
// the first differing byte, reads both states back into detached instances and, when the counts
// agree, hands them pairwise to one RollbackStateComparer. Instances compares the built-in fields,
// then Maps walks the variables; Values picks the comparison by kind and goes down through Arrays,
// Objects, Channels and Points, the label growing at each level to name the place. The visited set
// is shared by the whole run, so both sets of instances must stay alive until the last pair is
// done.
class RollbackStateComparer {
  public:
    explicit RollbackStateComparer(bool verbose) : m_verbose(verbose) {}

    void Instances(int32_t at, CInstance* a, CInstance* b);

  private:
    void Fields(const std::vector<StateField>& a, const std::vector<StateField>& b);
    void Int(const std::string& label, int64_t a, int64_t b) {
        if (a != b || m_verbose)
            Line("Instance %d (%s) diff in %s: %d %d\n", label, int32_t(a), int32_t(b));
    }
    void Unsigned(const std::string& label, uint32_t a, uint32_t b) {
        if (a != b || m_verbose) Line("Instance %d (%s) diff in %s: %u %u\n", label, a, b);
    }
    // NaN is tested by itself so that a line with NaN on either side gets printed, also when both
    // sides hold it.
    void Float(const std::string& label, float a, float b) {
        if (std::isnan(a) || std::isnan(b) || a != b || m_verbose)
            Line("Instance %d (%s) diff in %s: %f %f\n", label, double(a), double(b));
    }
    void U64(const std::string& label, uint64_t a, uint64_t b) {
        if (a != b || m_verbose)
            Line("Instance %d (%s) diff in %s: %lu %lu\n", label, (unsigned long)a,
                 (unsigned long)b);
    }
    // A null text and an empty one count as different, though both print as nothing: null against
    // "" gives a line with two blank values.
    void Text(const std::string& label, const char* a, const char* b) {
        const bool same = (!a && !b) || (a && b && std::strcmp(a, b) == 0);
        if (!same || m_verbose)
            Line("Instance %d (%s) diff in %s: %s %s\n", label, a ? a : "", b ? b : "");
    }
    void Values(const std::string& label, const RValue* a, const RValue* b);
    void Arrays(const std::string& label, RValueArray* a, RValueArray* b);
    void Objects(const std::string& label, VVObjectBase* a, VVObjectBase* b);
    void Maps(const std::string& label, VVObjectBase* a, VVObjectBase* b);
    void Channels(const std::string& label, CAnimCurveChannel* a, CAnimCurveChannel* b);
    void Points(const std::string& label, CCurvePoint* a, CCurvePoint* b);
    // Puts the position, object name and label in front of the caller's arguments, so each format
    // passed here must start with %d, %s and %s in that order.
    template <class... Args> void Line(const char* format, const std::string& label, Args... args) {
        RunnerConsole->Output(format, m_at, m_name, label.c_str(), args...);
    }

    // When set, the scalar comparisons print equal values too; the checks of kinds, lengths and
    // existence still print only differences.
    bool m_verbose;
    // Addresses of the value cells already compared, from both sides in one set. It ends the walk
    // on cyclic data and shows where sharing differs between the sides.
    std::set<const void*> m_visited;
    // Position in the saved order, not the instance id. Set with m_name at the start of Instances
    // and used by each line printed for that pair.
    int32_t m_at = 0;
    const char* m_name = "";
};

void RollbackStateComparer::Fields(const std::vector<StateField>& a,
                                   const std::vector<StateField>& b) {
    // Fields are paired by index, with label and type taken from the first list, so both lists
    // must come from the same field builder.
    for (size_t n = 0; n < a.size() && n < b.size(); ++n) {
        const std::string label = a[n].label;
        if (a[n].type == FIELD_U32)
            Unsigned(label, uint32_t(a[n].value), uint32_t(b[n].value));
        else if (a[n].type == FIELD_F32)
            Float(label, float(a[n].value), float(b[n].value));
        else
            Int(label, int64_t(a[n].value), int64_t(b[n].value));
    }
}

void RollbackStateComparer::Instances(int32_t at, CInstance* a, CInstance* b) {
    m_at = at;
    m_name = Object_GetName(a->object_index);
    Fields(Rollback_HeadFields(a), Rollback_HeadFields(b));
    // Path fields can be compared only if both sides have a path; if just one has, its absence is
    // the difference and a single line says so.
    if (a->pathState && b->pathState)
        Fields(Rollback_PathFields(*a->pathState), Rollback_PathFields(*b->pathState));
    else if (a->pathState || b->pathState)
        RunnerConsole->Output("Diff in paths %d: orig path exists: %d rollback path exists: %d\n",
                              at, a->pathState ? 1 : 0, b->pathState ? 1 : 0);
    Fields(Rollback_TailFields(a), Rollback_TailFields(b));
    if (a->variables && b->variables)
        Maps("varMap", a, b);
    else if (a->variables || b->variables)
        RunnerConsole->Output("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap "
                              "exists: %u\n",
                              at, a->variables ? 1u : 0u, b->variables ? 1u : 0u);
}

// Both variable maps must exist; the callers check that. The maps are walked in step, not looked
// up by key, so one extra variable shifts the pairs behind it. With keys 1, 2, 3 against 1, 3, the
// pair 1 and 1 is compared, 2 and 3 are printed as differing ids, and the 3 left over gives the
// states 1 and 0 at the end.
void RollbackStateComparer::Maps(const std::string& label, VVObjectBase* a, VVObjectBase* b) {
    auto ia = a->variables->begin(), ea = a->variables->end();
    auto ib = b->variables->begin(), eb = b->variables->end();
    // An unset cell counts as no variable at all, so one that exists on one side only does not
    // push the two walks out of step.
    auto skipUnset = [](auto& it, auto& end) {
        while (it != end && it->value->Kind() == VALUE_UNSET)
            ++it;
    };
    skipUnset(ia, ea);
    skipUnset(ib, eb);
    while (ia != ea && ib != eb) {
        if (ia->key == ib->key)
            Values(label + "." + Variable_GetName(-1, ia->key), ia->value, ib->value);
        else
            RunnerConsole->Output("Instance %d (%s) diff in variable ids %s: %d %d\n", m_at, m_name,
                                  label.c_str(), ia->key, ib->key);
        ++ia;
        ++ib;
        skipUnset(ia, ea);
        skipUnset(ib, eb);
    }
    // The loop ends once either side runs out, so this holds exactly when the other side still has
    // a set variable left.
    if ((ia != ea) != (ib != eb))
        RunnerConsole->Output("Diff in number of hashmap elements [%d]: orig iter state: %u "
                              "rollback iter state: %u\n",
                              m_at, ia != ea ? 1u : 0u, ib != eb ? 1u : 0u);
}

void RollbackStateComparer::Values(const std::string& label, const RValue* a, const RValue* b) {
    if (a->Kind() != b->Kind())
        Line("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", label, int32_t(a->Kind()),
             int32_t(b->Kind()));
    // Both inserts must run before either result is tested, so that each cell is marked even if
    // the other was met before. What is marked is the cell, not the object it points to: a struct
    // that holds itself is entered again once and stops at its variables.
    const bool seenA = !m_visited.insert(a).second;
    const bool seenB = !m_visited.insert(b).second;
    if (seenA && seenB) return;
    // One side comes back to a known cell where the other has a new one. If two variables of the
    // first state share a one-item array and those of the second hold an array each, the second
    // variable finds item 0 seen on the first side only and prints 1 and 0.
    if (seenA != seenB) {
        RunnerConsole->Output("Instance %d (%s) diff in graph structure: orig instance seen: %u "
                              "rollback instance seens: %u\n",
                              m_at, m_name, seenA ? 1u : 0u, seenB ? 1u : 0u);
        return;
    }
    // The first value's kind decides. For strings, arrays and objects the second one's pointer is
    // read only if its kind is the same; otherwise null is passed on and shows up as a missing
    // value.
    switch (a->Kind()) {
    case VALUE_REAL:
        Float(label, float(a->val), float(b->val));
        return;
    case VALUE_STRING:
        Text(label, a->pRefString ? a->pRefString->text : nullptr,
             b->Kind() == VALUE_STRING && b->pRefString ? b->pRefString->text : nullptr);
        return;
    case VALUE_ARRAY:
        Arrays(label, a->pRefArray, b->Kind() == VALUE_ARRAY ? b->pRefArray : nullptr);
        return;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        U64(label, uint64_t(a->v64), uint64_t(b->v64));
        return;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return;
    case VALUE_OBJECT:
        Objects(label, a->pObj, b->Kind() == VALUE_OBJECT ? b->pObj : nullptr);
        return;
    case VALUE_INT32:
        Int(label, a->v32, b->v32);
        return;
    case VALUE_BOOL:
        // A state from elsewhere may hold any number in a bool.
        Int(label, Double_SaturateInt64(a->val), Double_SaturateInt64(b->val));
        return;
    default:
        Error_Report("Type unknown\n");
    }
}

void RollbackStateComparer::Arrays(const std::string& label, RValueArray* a, RValueArray* b) {
    if (!a && !b) return;
    if (!a || !b) {
        Line("Instance %d (%s) diff in %s arrays: %d %d\n", label, a ? 1 : 0, b ? 1 : 0);
        return;
    }
    // With unequal lengths the items are not compared, since the loop below runs to the first
    // array's length and would pass the end of a shorter second one.
    if (a->length != b->length) {
        Line("Instance %d (%s) diff in %s array lengths: %d %d\n", label, a->length, b->length);
        return;
    }
    for (int32_t i = 0; i < a->length; ++i)
        Values(label + "[" + std::to_string(i) + "]", a->Item(i), b->Item(i));
}

void RollbackStateComparer::Objects(const std::string& label, VVObjectBase* a, VVObjectBase* b) {
    if (!a && !b) return;
    if (!a || !b) {
        Line("Instance %d (%s) diff in %s ojbs: %d %d\n", label, a ? 1 : 0, b ? 1 : 0);
        return;
    }
    // The casts below rely on both objects being of the same kind, so a mismatch ends the
    // comparison here.
    if (a->kind != b->kind) {
        Line("Instance %d (%s) diff in %s kind: %u %u\n", label, uint32_t(a->kind),
             uint32_t(b->kind));
        return;
    }
    switch (a->kind) {
    // The bound object is compared as a value of its own, which takes it through the visited check
    // and keeps a method bound to its own holder from looping.
    case OBJECT_KIND_SCRIPTREF:
        Values(label, &static_cast<CScriptRef*>(a)->boundSelf,
               &static_cast<CScriptRef*>(b)->boundSelf);
        break;
    case OBJECT_KIND_ANIMCURVE: {
        auto* ca = static_cast<CAnimCurve*>(a);
        auto* cb = static_cast<CAnimCurve*>(b);
        // Name, channel count and data-file flag are printed under the same label, told apart by
        // their order.
        Text(label, ca->name ? ca->name->c_str() : nullptr, cb->name ? cb->name->c_str() : nullptr);
        Int(label, int64_t(ca->channels.size()), int64_t(cb->channels.size()));
        Int(label, ca->fromDataFile, cb->fromDataFile);
        if (ca->channels.size() == cb->channels.size())
            for (size_t c = 0; c < ca->channels.size(); ++c)
                Channels(label + ".channels[" + std::to_string(c) + "]", ca->channels[c],
                         cb->channels[c]);
        break;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        Channels(label, static_cast<CAnimCurveChannel*>(a), static_cast<CAnimCurveChannel*>(b));
        break;
    case OBJECT_KIND_CURVE_POINT:
        Points(label, static_cast<CCurvePoint*>(a), static_cast<CCurvePoint*>(b));
        break;
    default:
        break;
    }
    // Applies to each kind that gets this far, after its own contents. Channels reached through a
    // curve do not pass here, so only their contents are compared.
    if (a->variables && b->variables)
        Maps(label + ".varMap", a, b);
    else if (a->variables || b->variables)
        Line("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", label, a->variables ? 1u : 0u,
             b->variables ? 1u : 0u);
}

void RollbackStateComparer::Channels(const std::string& label, CAnimCurveChannel* a,
                                     CAnimCurveChannel* b) {
    Text(label, a->name ? a->name->c_str() : nullptr, b->name ? b->name->c_str() : nullptr);
    Int(label, a->type, b->type);
    Int(label, a->iterations, b->iterations);
    Int(label, int64_t(a->points.size()), int64_t(b->points.size()));
    // The differing counts are already printed above; pairing points by index needs equal counts.
    if (a->points.size() != b->points.size()) return;
    for (size_t p = 0; p < a->points.size(); ++p)
        Points(label + ".points[" + std::to_string(p) + "]", a->points[p], b->points[p]);
}

void RollbackStateComparer::Points(const std::string& label, CCurvePoint* a, CCurvePoint* b) {
    Float(label, a->posx, b->posx);
    Float(label, a->value, b->value);
    Float(label, a->inHandleX, b->inHandleX);
    Float(label, a->inHandleY, b->inHandleY);
    Float(label, a->outHandleX, b->outHandleX);
    Float(label, a->outHandleY, b->outHandleY);
}

} // namespace

void Rollback_StateDiff(const uint8_t* a, int32_t sizeA, const uint8_t* b, int32_t sizeB,
                        bool verbose) {
    RunnerConsole->Output("============= Diff =============\n");
    // Only the common length can be compared byte by byte. If states of 100 and 120 bytes agree in
    // the first 100, the position printed is 100; two identical states of 100 bytes print 100 as
    // well.
    const int32_t smaller = std::min(sizeA, sizeB);
    int32_t at = 0;
    while (at < smaller && a[at] == b[at])
        ++at;
    RunnerConsole->Output("Diff at byte position %d\n", at);
    CStateReader inA(a, size_t(sizeA)), inB(b, size_t(sizeB));
    const uint64_t frameA = inA.U64(), frameB = inB.U64();
    // The room number sits between the frame and the instances. It is read only to move both
    // readers on, and a difference in it shows up just in the byte position.
    inA.S32();
    inB.S32();
    if (frameA != frameB)
        RunnerConsole->Output("Diff in current frame: base: %llu rollback: %llu\n",
                              (unsigned long long)frameA, (unsigned long long)frameB);
    if (sizeA != sizeB)
        RunnerConsole->Output("Diff in state len: base: %d rollback: %d\n", sizeA, sizeB);
    std::vector<CInstance*> first, second;
    // A failed read is reported but does not end the comparison: the counts are still checked and
    // the vectors still cleaned up below.
    if (!Rollback_ReadInstancesDetached(inA, &first))
        RunnerConsole->Output("Couldn't deserialize orig instances\n");
    if (!Rollback_ReadInstancesDetached(inB, &second))
        RunnerConsole->Output("Couldn't deserialize rollback instances\n");
    if (first.size() != second.size()) {
        RunnerConsole->Output("Diff in number of instances: %d != %d\n", int32_t(first.size()),
                              int32_t(second.size()));
    } else {
        // One comparer serves all pairs, so an object reachable from several instances is compared
        // in full only at its first meeting.
        RollbackStateComparer comparer(verbose);
        for (size_t i = 0; i < first.size(); ++i)
            comparer.Instances(int32_t(i), first[i], second[i]);
    }
    RunnerConsole->Output("=========== End Diff ===========\n");
    // Deleted only after the comparison, which works on raw pointers into both sets.
    Rollback_DeleteDetached(first);
    Rollback_DeleteDetached(second);
}
