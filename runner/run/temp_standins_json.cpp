// Stand-ins for functions being written elsewhere, just enough for objects and ds containers.
#include "runner/run/temp_standins_json.h"

#include <vector>

#include "runner/code/code_entry.h"
#include "runner/core/rvalue.h"
#include "runner/data/ds_pool.h"
#include "runner/run/frame_tick.h"
#include "runner/run/object_table.h"
#include "runner/run/script_table.h"

namespace {
// Answers asset-name lookups and reference checks from the object table and the ds pools, keeps
// the frame rate and runs scripts by id. This rate is shared by all frame clocks and is 0 until
// SetFPS is called.
double g_rate = 0;
}

int32_t Asset_FindByName(const char* name, int32_t* type) {
    int32_t index = Object_Find(name);
    // The type is written only on a match, so after a miss the caller's variable keeps its old
    // value.
    if (index >= 0) *type = 0;
    return index;
}

const char* Asset_GetName(int32_t index, int32_t type) {
    return type == 0 && Object_Exists(index) ? Object_GetName(index) : nullptr;
}

bool Ref_Exists(uint32_t tag, int32_t index) {
    if (tag == 0x1000000u) return Object_Exists(index);
    if (tag == 0x2000001u) return g_DsListPool.IsLive(index);
    if (tag == 0x2000002u) return g_DsMapPool.IsLive(index);
    return false;
}

double FrameClock::GetTargetRate() {
    return g_rate;
}

void FrameClock::SetFPS(double rate) {
    g_rate = rate;
}

bool Script_Perform(int32_t id, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                    RValue* result, RValue* args) {
    CScript* script = Script_Data(id);
    if (!script) return false;
    // A script without a function still counts as run: true is returned and the result is left
    // untouched.
    if (script->entry && script->entry->function.script) {
        // The function takes pointers, so each one points at the caller's own argument, not at a
        // copy.
        std::vector<RValue*> pointers;
        for (int32_t i = 0; i < argc; ++i)
            pointers.push_back(&args[i]);
        script->entry->function.script(self, other, result, argc, pointers.data());
    }
    return true;
}
