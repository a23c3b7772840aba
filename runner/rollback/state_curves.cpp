// The curves the managed instances hold, and those a state load drops.
#include "runner/rollback/state_curves.h"

#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"

namespace {

// The data-file copies the loads made that the managed instances still hold.
std::unordered_set<const CAnimCurve*> g_copies;

// Gathers the curves reachable from an object's variables by recursing through arrays, structs and
// the bound self of script references. One walker serves a whole room, so values shared between
// instances are walked once.
class CCurveWalker {
  public:
    explicit CCurveWalker(CurveSet* curves) : m_curves(curves) {}

    void Variables(VVObjectBase* object) {
        if (!object->variables) return;
        for (auto& entry : *object->variables)
            Value(entry.value);
    }

  private:
    void Value(const RValue* value) {
        switch (value->Kind()) {
        case VALUE_ARRAY: {
            RValueArray* array = value->pRefArray;
            // A failed insert means the array was seen already, which ends loops such as an array
            // that contains itself.
            if (!array || !m_visited.insert(RValueArray_Identity(array)).second) return;
            for (int32_t i = 0; i < array->length; ++i)
                Value(array->Item(i));
            return;
        }
        case VALUE_OBJECT: {
            VVObjectBase* o = value->pObj;
            // References to instances are not followed. Rollback_HeldCurves walks the managed ones
            // from the room's list, so a curve held only by an unmanaged instance does not count.
            if (!o || o->kind == OBJECT_KIND_INSTANCE || !m_visited.insert(o).second) return;
            if (o->kind == OBJECT_KIND_ANIMCURVE) m_curves->insert(static_cast<CAnimCurve*>(o));
            if (o->kind == OBJECT_KIND_SCRIPTREF) Value(&static_cast<CScriptRef*>(o)->boundSelf);
            // Curves and script references fall through to here too, so values stored in their own
            // variables are also found.
            Variables(o);
            return;
        }
        default:
            return;
        }
    }

    CurveSet* m_curves;
    std::unordered_set<const void*> m_visited;
};

// False only for a data-file curve that is not in g_copies, which keeps the data file's originals
// in the manager.
bool IsLoadsOwn(const CAnimCurve* curve) {
    return !curve->fromDataFile || g_copies.count(curve);
}

// Both places must let go of the curve, or g_copies would keep a pointer the manager no longer
// lists.
void Forget(CAnimCurve* curve) {
    AnimCurveManager_Remove(curve);
    g_copies.erase(curve);
}

} // namespace

CurveSet Rollback_HeldCurves(CRoom* room) {
    CurveSet curves;
    if (!room) return curves;
    CCurveWalker walker(&curves);
    for (CInstance* i = room->active.first; i; i = i->nextInRoom)
        if (i->IsManaged() && !i->IsDead()) walker.Variables(i);
    return curves;
}

void Rollback_ForgetHeldCurves(CRoom* room) {
    // The set is complete before the loop starts, so removing curves from the manager does not
    // disturb the iteration.
    for (CAnimCurve* curve : Rollback_HeldCurves(room))
        if (IsLoadsOwn(curve)) Forget(curve);
}

void Rollback_ForgetDroppedCurves(CRoom* room, const CurveSet& before,
                                  const std::vector<CAnimCurve*>& made) {
    // Must run once the load has put the room's instances in place, since it is compared with the
    // set held earlier.
    const CurveSet after = Rollback_HeldCurves(room);
    for (CAnimCurve* curve : before)
        if (!after.count(curve) && IsLoadsOwn(curve)) Forget(curve);
    // A made curve that nothing holds is dropped whatever its origin. A held data-file copy is
    // noted so that a later load can drop it; other held curves need no note, as IsLoadsOwn
    // accepts them by their flag.
    for (CAnimCurve* curve : made) {
        if (!after.count(curve))
            Forget(curve);
        else if (curve->fromDataFile)
            g_copies.insert(curve);
    }
}

void Rollback_ForgetCurveCopies() {
    // Empties only the set of pointers; the curves themselves are not removed from the manager.
    g_copies.clear();
}
