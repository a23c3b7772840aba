// struct_foreach, static_get and static_set.
#include "runner/lib/variables/struct_builtins.h"

#include <cstring>

#include "runner/code/builtins/arguments.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/objects/held_value.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"

// Calls the method once for each variable in the struct's own map, with the name and the value;
// prototypes are not walked.
void F_struct_foreach(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t, RValue* args) {
    if (args[0].kind != VALUE_OBJECT) {
        Error_Report("struct_foreach :: argument 0 should be of type struct");
        return;
    }
    RValue* callee = Arg_GetMethod(args, 1, self, other);
    VVObjectBase* o = args[0].pObj;
    if (!callee || !o) return;
    // By bucket index over the map as it is at each step: the callback may change it.
    for (int32_t i = 0; o->variables && i < o->variables->capacity; ++i) {
        auto& e = o->variables->entries[i];
        // Buckets whose hash is not positive hold no variable to visit.
        if (e.hash <= 0) continue;
        // The callback gets copies, so it may overwrite or remove the variable, or make the map
        // grow, without disturbing its own arguments. The entry reference is not used after the
        // call for the same reason.
        CHeldValue name, value, ignored;
        RValue_InitString(name.Get(), Variable_GetName(0, e.key));
        RValue_CopyInto(value.Get(), e.value);
        RValue* pair[] = {name.Get(), value.Get()};
        // The callback's result is dropped, so it can't end the loop early.
        Method_Call(self, other, ignored.Get(), 2, callee, pair);
    }
}

// A method yields its static scope, any other non-instance object its prototype. Everything else,
// an instance value included, is read as a number and looked up as a function index.
void F_static_get(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    VVObjectBase* statics = nullptr;
    const RValue* v = &args[0];
    if (v->Kind() == VALUE_OBJECT && v->pObj && v->pObj->kind != OBJECT_KIND_INSTANCE) {
        VVObjectBase* o = v->pObj;
        if (o->className && std::strcmp(o->className, "method") == 0 &&
            o->kind == OBJECT_KIND_SCRIPTREF) {
            auto* m = static_cast<CScriptRef*>(o);
            // A scope stored on the method itself wins over the one belonging to its script.
            if (m->staticScope.Kind() == VALUE_OBJECT) {
                statics = m->staticScope.pObj;
            } else if (CScript* script = Method_Script(m)) {
                statics = Script_StaticsOf(script);
            }
        } else {
            statics = o->prototype;
        }
    } else {
        statics = Script_GetStatics(Arg_GetInt32(args, 0));
    }
    // With nothing found the result is left untouched.
    if (!statics) return;
    RValue_Free(result);
    RValue_SetObject(result, statics);
}

void F_static_set(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    VVObjectBase* target = Arg_GetStruct(args, 0);
    VVObjectBase* statics = Arg_GetStruct(args, 1);
    if (!target || !statics) return;
    // Walks up from the new statics. If the target is already on that chain, linking would close a
    // ring and prototype walks would never end: when a's prototype is b, setting b's statics to a
    // is refused, as is setting a's to a.
    for (VVObjectBase* p = statics; p; p = p->prototype) {
        if (p == target) {
            Error_Report("static_set :: infinite loop detected, unable to set");
            return;
        }
    }
    target->prototype = statics;
    // The collector has to be told of the new reference from target to statics, so this call goes
    // with the assignment above.
    GC_WriteBarrier(target, statics);
}
