// Statics objects: made on first use per script (or code unit) and cached by script number.
#include "runner/code/objects/script_statics.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/util/open_hash_map.h"

namespace {

// Gives each script one statics object, made on first use by Statics_Create. A script record and
// its code unit both carry a pointer to it, and Script_StaticsOf keeps the two equal, so either
// way in reaches the same object. Script_GetStatics puts this map in front of that search, keyed
// by the number without the function index base.
COpenHashMap<IntKey, VVObjectBase*>* g_staticsCache = nullptr;

// The code unit of that number in the list of all units, or null.
CCode* FindCodeUnit(int32_t number) {
    for (CCode* unit = g_CodeList; unit; unit = unit->next)
        if (unit->index == number) return unit;
    return nullptr;
}

} // namespace

VVObjectBase* Statics_Create(const char* name) {
    VVObjectBase* root = JS_CreateObjectPrototype();
    VVObjectBase* statics = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    statics->flags |= OBJECT_FLAG_EXTENSIBLE;
    statics->className = "[[Method]]";
    statics->prototype = root;
    GC_WriteBarrier(statics, root);
    JS_SetDefaultHooks(statics);
    ObjectContainer_Add(statics);
    statics->className = name;
    return statics;
}

VVObjectBase* Script_StaticsOf(CScript* script) {
    // Takes over an object the unit already has. Making a second one would split the script's
    // static variables between two objects.
    if (!script->statics && script->code) script->statics = script->code->statics;
    if (!script->statics) script->statics = Statics_Create(script->name);
    if (script->code) script->code->statics = script->statics;
    return script->statics;
}

VVObjectBase* Code_StaticsOf(CCode* unit) {
    // The script that owns the unit is looked for first, so that both records share one object; a
    // unit without a script keeps its own.
    for (int32_t i = 0; i < Script_Number(); ++i) {
        CScript* script = Script_Data(i);
        if (script && script->code == unit) return Script_StaticsOf(script);
    }
    if (!unit->statics) unit->statics = Statics_Create(unit->name);
    return unit->statics;
}

VVObjectBase* Script_GetStatics(int32_t functionIndex) {
    if (functionIndex < FUNCTION_INDEX_SCRIPT) return nullptr;
    // Index 100007 becomes number 7.
    int32_t number = functionIndex - FUNCTION_INDEX_SCRIPT;
    if (!g_staticsCache) g_staticsCache = new COpenHashMap<IntKey, VVObjectBase*>(8);
    if (VVObjectBase** cached = g_staticsCache->FindInt(number)) return *cached;
    VVObjectBase* statics = nullptr;
    if (CScript* script = Script_Data(number)) {
        statics = Script_StaticsOf(script);
    } else if (CCode* unit = FindCodeUnit(number)) {
        if (!unit->statics) unit->statics = Statics_Create(unit->name);
        statics = unit->statics;
    }
    // A miss is not cached, so a number that gets its script later is still found.
    if (statics) g_staticsCache->InsertInt(number, statics);
    return statics;
}

void Statics_ForgetCache() {
    delete g_staticsCache;
    // With the pointer null, the next Script_GetStatics starts a new map.
    g_staticsCache = nullptr;
}

VVObjectBase* Locals_Create(int32_t slotCount) {
    if (slotCount <= 0) return nullptr;
    VVObjectBase* locals = VVObjectBase::Alloc(slotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    locals->className = "Locals";
    return locals;
}
