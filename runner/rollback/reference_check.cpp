// The reference check: persistent managed instances that refer to instances the saved state
// will not hold.
#include <set>

#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/variables/variable_names.h"
#include "runner/rollback/game_state.h"

namespace {

// Warns about references that persistent managed instances hold to ids outside the current set of
// managed instances. Rollback_CheckPersistentReferences gathers the ids, then gives each
// persistent instance its own walker, which follows arrays and structs down from the instance's
// variables. It prints warnings and changes no variable.
class CReferenceWalker {
  public:
    CReferenceWalker(std::set<int32_t> known, CInstance* context)
        : m_known(std::move(known)), m_context(context) {}

    void Variables(VVObjectBase* object) {
        if (!object->variables) return;
        for (auto& entry : *object->variables)
            if (entry.value->Kind() != VALUE_UNSET)
                Value(Variable_GetName(-1, entry.key), entry.value);
    }

  private:
    void Value(const char* name, const RValue* value) {
        switch (value->Kind()) {
        case VALUE_ARRAY: {
            RValueArray* array = value->pRefArray;
            // Marking an array before its items are walked stops an array that contains itself
            // from recursing forever. Items are reported under the name of the variable that led
            // to the array.
            if (!array || !m_visited.insert(RValueArray_Identity(array)).second) return;
            for (int32_t i = 0; i < array->length; ++i)
                Value(name, array->Item(i));
            return;
        }
        case VALUE_OBJECT: {
            VVObjectBase* o = value->pObj;
            // Instances are not entered, since each persistent one gets its own walk from the loop
            // below.
            if (!o || o->kind == OBJECT_KIND_INSTANCE || o == m_context) return;
            if (!m_visited.insert(o).second) return;
            Variables(o);
            return;
        }
        case VALUE_REF:
            if (!m_known.count(value->v32))
                RunnerConsole->Output(
                    "Warning! Object referenced in variable '%s' does not exist in the current "
                    "room. Likely caused by creating the object in a different room. This "
                    "reference will be replaced with 'undefined' in Rollback state.\n",
                    name);
            return;
        default:
            return;
        }
    }

    std::set<int32_t> m_known;
    CInstance* m_context;
    std::set<const void*> m_visited;
};

} // namespace

void Rollback_CheckPersistentReferences() {
    const std::vector<CInstance*> instances = Rollback_ManagedInstances();
    std::set<int32_t> known;
    for (CInstance* i : instances)
        known.insert(i->id);
    for (CInstance* i : instances) {
        if (!i->IsPersistent()) continue;
        // The visited set starts empty for each instance, so a struct shared by two of them is
        // checked, and can be warned about, twice.
        CReferenceWalker walker(known, i);
        walker.Variables(i);
    }
}
