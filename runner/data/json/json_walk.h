// What both JSON writers (the json-c document and the text written straight from the values) walk
// the same way: the data members of a struct and of its prototypes, the entries of a ds list or
// map taken as counted copies, and the index a marked value names.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/code/objects/held_value.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/variables/variable_names.h"

class CDS_List;
class CDS_Map;

// The slot id of the marker of a script's initialised statics, never written.
constexpr int32_t JSON_STATICS_MARKER_SLOT = 99999;

// The index of the nested container a marked value names (its kind without the marks).
int32_t JsonWalk_MarkedIndex(const RValue* value);

// Counted copies of a container's entries, so that a replacer that changes the container cannot
// pull them from under the writer; a list's keys are empty.
struct CJsonEntries {
    int32_t count = 0;
    std::vector<std::string> keys;
    std::unique_ptr<CHeldValue[]> values;
};
CJsonEntries JsonWalk_ListEntries(CDS_List* list);
// The keys as texts: a string key's text, any other key as the runner writes it.
CJsonEntries JsonWalk_MapEntries(CDS_Map* map);

// The ids and names of the structs being walked, kept on stacks that one writer's walks share.
struct CJsonWalkStacks {
    std::vector<int32_t> ids;
    std::vector<const char*> names;
};

// Calls member(name, value) for each data member of the object and then of its prototypes: the
// first of a name wins, unset slots, methods and the statics marker are left out, and the value
// is read through its getter. The ids of a holder are taken first: a getter may add variables.
// The member may walk other structs on the same stacks.
template <typename Member>
void JsonWalk_Members(VVObjectBase* object, CJsonWalkStacks& stacks, Member member) {
    const size_t namesStart = stacks.names.size();
    for (VVObjectBase* holder = object; holder; holder = holder->prototype) {
        if (!holder->variables) continue;
        const size_t idsStart = stacks.ids.size();
        for (const auto& entry : *holder->variables)
            if (entry.key != JSON_STATICS_MARKER_SLOT) stacks.ids.push_back(entry.key);
        const size_t idsEnd = stacks.ids.size();
        const size_t ownNames = stacks.names.size();
        for (size_t k = idsStart; k < idsEnd; ++k) {
            RValue* cell = holder->FindOwnVar(stacks.ids[k]);
            if (!cell || cell->Kind() == VALUE_UNSET) continue;
            if (cell->Kind() == VALUE_OBJECT && cell->pObj &&
                cell->pObj->kind == OBJECT_KIND_SCRIPTREF)
                continue;
            const char* name = Variable_GetName(0, stacks.ids[k]);
            if (!name) continue;
            // Only a prototype's member can have the name of one met before.
            bool met = false;
            for (size_t n = namesStart; n < ownNames && !met; ++n)
                met = std::strcmp(stacks.names[n], name) == 0;
            if (met) continue;
            stacks.names.push_back(name);
            CHeldValue value;
            RValue_GetIndexed(value.Get(), cell, object, ARRAY_INDEX_NONE, false, false);
            member(name, value.Get());
        }
        stacks.ids.resize(idsStart);
    }
    stacks.names.resize(namesStart);
}
