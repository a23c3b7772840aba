// Steps shared by the background, sprite, text and tile element built-ins.
#include "runner/layer/elements/element_builtins.h"

#include <strings.h>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"

// Gives the element built-ins a common frame: a handler first lets ElementBuiltin_Start set the
// result and test the count, and goes on only if that returns true. The lookups then resolve their
// arguments against the target room, and a failed one leaves or returns the caller's "not found"
// value without raising an error here.
bool ElementBuiltin_Start(RValue* result, int32_t argc, int32_t wanted, const char* name,
                          double countResult, double initial) {
    Result_SetReal(result, countResult);
    if (argc != wanted) {
        Layer_WrongCount(name);
        return false;
    }
    Result_SetReal(result, initial);
    return true;
}

CLayerElement* ElementBuiltin_Find(RValue* args, int32_t kind) {
    CRoom* room = Layer_GetTargetRoom();
    // Without a target room the argument is not looked at.
    return room ? Layer_GetElementArg(room, args, 0, kind) : nullptr;
}

void ElementBuiltin_Destroy(RValue* result, int32_t argc, RValue* args, const char* name) {
    if (!ElementBuiltin_Start(result, argc, 1, name, -1, -1)) return;
    Layer_RemoveElementById(Layer_GetTargetRoom(), Arg_GetInt32(args, 0), true, false);
}

double ElementBuiltin_Exists(RValue* args, int32_t kind) {
    const CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return 0;
    const int32_t id = Arg_GetInt32(args, 1);
    for (const CLayerElement* e = layer->elements.first; e; e = e->next)
        if (e->id == id) return e->kind == kind ? 1 : 0;
    return 0;
}

double ElementBuiltin_FindByName(RValue* args, int32_t kind) {
    const CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return -1;
    const char* name = Arg_GetString(args, 1);
    // An empty name is refused, so it cannot match an element whose name is empty.
    if (!name || !*name) return -1;
    for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (!e->name || strcasecmp(e->name, name) != 0) continue;
        // The first match decides: a later element of the right kind with the same name is not
        // considered.
        return e->kind == kind ? e->id : -1;
    }
    return -1;
}

void ElementBuiltin_SetColour(RValue* result, int32_t colour) {
    // The step through uint32_t keeps the result from going negative: -1 becomes 4294967295.
    Result_SetReal(result, static_cast<double>(static_cast<uint32_t>(colour)));
}
