// The layer built-ins' conventions and the general family: finding, creating, destroying and
// changing whole layers, their scripts and shader, the target room and the forced draw depth.
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/elements/tileset_builtins.h"

#include <algorithm>
#include <cstdio>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/cameras/camera_builtins.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/elements/element_builtins.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins_rows.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/layer/pass/draw_pass_builtins.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/rooms/room.h"

// Implements the script functions that find, create, change and destroy layers in the target room.
// A typical handler first stores a fallback result, then resolves its layer through
// Layer_GetFromArg, and replaces that fallback only once the lookup has succeeded. The row table
// near the end ties script names to handlers, and Layer_RegisterBuiltins passes it to the function
// registry along with the other families. Between calls the handlers share g_LayerTargetRoom and
// the two forced-depth globals. A new layer depth is also copied to the layer's instances, which
// are queued on Run_DepthChangeList for later processing.
bool g_LayerForceDrawDepth = false;
// Written together with the flag and kept within kDepthLimit on both sides. The value remains
// readable through layer_get_forced_depth while forcing is switched off, so test the flag before
// relying on it.
float g_LayerForcedDepth = 0.0f;

namespace {

// Bound for the forced depth in both directions: a script asking for 20000 gets 16000, and one
// asking for -20000 gets -16000.
constexpr float kDepthLimit = 16000.0f;

using Handler = void (*)(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*);

// Tests for an exact count and reports the script error itself, so a caller that gets false should
// just leave without a second message.
bool CountIs(int32_t argc, int32_t wanted, const char* name) {
    if (argc == wanted) return true;
    Layer_WrongCount(name);
    return false;
}

// The layer of argument 0 in the target room, after the count test; null when not found.
CLayer* LayerOf(int32_t argc, RValue* args, int32_t count, const char* name) {
    // The count is tested before args[0] is read. Null therefore has two meanings, a wrong count
    // (already reported) or a missing layer (not reported), and a caller that wants to print a
    // message must tell them apart.
    if (!CountIs(argc, count, name)) return nullptr;
    return Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
}

// Passes the text as an argument of "%s", so a percent sign in it is printed and not taken as a
// format. It returns void, which lets handlers write "return Console(...)" as their exit.
void Console(const char* text) {
    RunnerConsole->Output("%s", text);
}

void F_layer_get_id(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // The fallback is a layer ref holding -1, not a plain number, so the result has the same type
    // whether or not the name is found.
    Layer_SetRef(result, REF_TYPE_LAYER, -1);
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    if (argc != 1) {
        Error_Report("layer_get_id() - takes a single argument");
        return;
    }
    if (CLayer* layer = Layer_FindByName(room, Arg_GetString(args, 0)))
        Layer_SetRef(result, REF_TYPE_LAYER, layer->id);
}

// Answers with an array in two passes over the layer list: the first counts the matches, the
// second fills an array of exactly that size. Both passes must apply the same test, or the indices
// would run past the array or leave slots unfilled. Dynamic layers are skipped. Three ordinary
// layers at depth 100 give three layer refs.
void F_layer_get_id_at_depth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    CRoom* room = Layer_GetTargetRoom();
    if (room) {
        if (argc != 1) {
            Error_Report("layer_get_id_at_depth() - takes a single argument");
            return;
        }
        const int32_t depth = Arg_GetInt32(args, 0);
        int32_t count = 0;
        for (CLayer* l = room->layers->list.first; l; l = l->next)
            count += !l->dynamic && l->depth == depth;
        if (count > 0) {
            RValueArray* array = ArrayResult_Make(result, count);
            int32_t i = 0;
            for (CLayer* l = room->layers->list.first; l; l = l->next) {
                if (l->dynamic || l->depth != depth) continue;
                RValue ref{};
                Layer_SetRef(&ref, REF_TYPE_LAYER, l->id);
                ArrayResult_Store(array, i++, &ref);
            }
            return;
        }
    }
    // Reached when there is no room or no layer matches. The script still gets an array, with the
    // plain number -1 as its one entry, so it should look at the first entry and not at the
    // length.
    RValueArray* array = ArrayResult_Make(result, 1);
    RValue none{};
    none.val = -1;
    ArrayResult_Store(array, 0, &none);
}

void F_layer_get_depth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // Since -1 can also be a real layer depth, the result alone doesn't prove a failure; the
    // console line is what marks a missing layer.
    Result_SetReal(result, -1);
    if (argc != 1) return Layer_WrongCount("layer_get_depth");
    CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return Console("layer_get_depth() - layer not found in current room\n");
    Result_SetReal(result, layer->depth);
}

void F_layer_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Layer_SetRef(result, REF_TYPE_LAYER, -1);
    if (argc < 1) {
        Error_Report("layer_create() - must have at least 1 argument");
        return;
    }
    const int32_t depth = Arg_GetInt32(args, 0);
    // The name is optional. Null is kept as the sign that none was given, because a default name
    // needs the id, which exists only after Layer_Create has returned.
    const char* name = argc >= 2 ? Arg_GetString(args, 1) : nullptr;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_Create(room, depth, name);
    if (!name) {
        // Sixteen bytes are exactly enough: "_layer_" takes 7, a 32-bit id takes at most 8 hex
        // digits, and the terminator takes 1. Id 26 gives "_layer_1a". A longer prefix needs a
        // larger buffer.
        char generated[16];
        std::snprintf(generated, sizeof generated, "%s_%x", "_layer", uint32_t(layer->id));
        // The generated text is on the stack, so the layer must get its own duplicate to outlive
        // this call.
        layer->name = String_Duplicate(generated);
    }
    // Without a target room the new layer has no owner, so it goes back to the pool and the script
    // keeps the ref of -1 stored at the start.
    if (!room) {
        LayerPool_Release(layer);
        return;
    }
    Layer_SetRef(result, REF_TYPE_LAYER, layer->id);
}

void F_layer_destroy(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) return Layer_WrongCount("layer_destroy");
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    if (!layer) return Console("layer_destroy() - layer not found in current room\n");
    // The room is dereferenced only after a layer was found in it. The result stays -1 after a
    // successful destroy as well, so scripts can't use it as a success test.
    room->DestroyLayer(layer->id);
}

void F_layer_set_visible(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    CLayer* layer = LayerOf(argc, args, 2, "layer_set_visible");
    // LayerOf has already reported a wrong count. Leaving here keeps the "could not find" message
    // for calls whose count was right.
    if (argc != 2) return;
    if (!layer)
        return Console("layer_set_visible() - could not find specified layer in current room\n");
    layer->visible = Arg_GetBool(args, 1);
}

void F_layer_get_visible(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // A missing layer reads as 0, the same as a hidden one; only the console message separates the
    // two.
    Result_SetReal(result, 0);
    CLayer* layer = LayerOf(argc, args, 1, "layer_get_visible");
    if (argc != 1) return;
    if (!layer)
        return Console("layer_get_visible() - could not find specified layer in current room\n");
    Result_SetReal(result, layer->visible ? 1 : 0);
}

// Unlike the visibility functions, this prints nothing for a missing layer, since absence is an
// ordinary answer here.
void F_layer_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, 0);
    if (CLayer* layer = LayerOf(argc, args, 1, "layer_exists"))
        Result_SetReal(result, layer != nullptr);
}

// The field is a template argument, so each position or speed setter below differs only in the
// member and the name used for the count error. The result stays -1 even when the field was
// written, and a missing layer is ignored silently.
template <float CLayer::*Field>
void SetFloat(RValue* result, int32_t argc, RValue* args, const char* name) {
    Result_SetReal(result, -1);
    if (CLayer* layer = LayerOf(argc, args, 2, name)) layer->*Field = Arg_GetFloat(args, 1);
}

// The reading counterpart of SetFloat. A missing layer gives 0, which a script can't tell from a
// field that really holds 0; layer_exists answers that question.
template <float CLayer::*Field>
void GetFloat(RValue* result, int32_t argc, RValue* args, const char* name) {
    Result_SetReal(result, 0);
    if (CLayer* layer = LayerOf(argc, args, 1, name)) Result_SetReal(result, layer->*Field);
}

void F_layer_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&CLayer::x>(r, c, a, "layer_x");
}
void F_layer_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&CLayer::y>(r, c, a, "layer_y");
}
void F_layer_hspeed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&CLayer::hspeed>(r, c, a, "layer_hspeed");
}
void F_layer_vspeed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&CLayer::vspeed>(r, c, a, "layer_vspeed");
}
void F_layer_get_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CLayer::x>(r, c, a, "layer_get_x");
}
void F_layer_get_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CLayer::y>(r, c, a, "layer_get_y");
}
void F_layer_get_hspeed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CLayer::hspeed>(r, c, a, "layer_get_hspeed");
}
void F_layer_get_vspeed(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&CLayer::vspeed>(r, c, a, "layer_get_vspeed");
}

void F_layer_script_begin(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    Result_SetReal(result, -1);
    CLayer* layer = LayerOf(argc, args, 2, "layer_script_begin");
    if (!layer) return;
    layer->SetBeginScript(&args[1]);
    // Asked after the value is stored, so the script instance is ensured only if the layer now
    // really has a begin script. Storing a value that doesn't count as a script creates nothing.
    if (layer->HasBeginScript()) LayerScriptInstance_Ensure();
}

void F_layer_script_end(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    CLayer* layer = LayerOf(argc, args, 2, "layer_script_end");
    if (!layer) return;
    layer->SetEndScript(&args[1]);
    // Tests the end script on its own, so a layer with just an end script still gets the script
    // instance ensured.
    if (layer->HasEndScript()) LayerScriptInstance_Ensure();
}

void F_layer_shader(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (CLayer* layer = LayerOf(argc, args, 2, "layer_shader"))
        layer->shader = Arg_GetInt32(args, 1);
}

// Shared by both script getters, with begin choosing the field. The stored RValue is copied as it
// is, so the script gets back the kind of value the layer holds, while a missing layer leaves -1.
void GetScript(RValue* result, int32_t argc, RValue* args, const char* name, bool begin) {
    Result_SetReal(result, -1);
    CLayer* layer = LayerOf(argc, args, 1, name);
    if (!layer) return;
    // The result already holds the -1 fallback and is released before the copy overwrites it. Keep
    // this order: freeing after the copy would release the value just handed out.
    RValue_Free(result);
    RValue_CopyInto(result, begin ? &layer->scriptBegin : &layer->scriptEnd);
}

void F_layer_get_script_begin(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetScript(r, c, a, "layer_get_script_begin", true);
}
void F_layer_get_script_end(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetScript(r, c, a, "layer_get_script_end", false);
}

void F_layer_get_shader(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (CLayer* layer = LayerOf(argc, args, 1, "layer_get_shader"))
        Result_SetReal(result, layer->shader);
}

void F_layer_set_target_room(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Only the number is kept; no room is looked up here. The other handlers ask
    // Layer_GetTargetRoom afresh on each call, so they must cope with a null room.
    g_LayerTargetRoom = Arg_GetInt32(args, 0);
}

void F_layer_get_target_room(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_LayerTargetRoom);
}

void F_layer_reset_target_room(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The stored index becomes -1, which layer_get_target_room then returns to scripts.
    g_LayerTargetRoom = -1;
}

void F_layer_get_all(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    Result_SetReal(result, -1);
    if (argc != 0) {
        Error_Report("layer_get_all() - doesn't take any arguments");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    int32_t count = 0;
    // Counts first so that the array is made at its final size, using the same dynamic test as the
    // fill loop. A room with five layers, two of them dynamic, gives three entries.
    for (CLayer* l = room->layers->list.first; l; l = l->next)
        count += !l->dynamic;
    RValueArray* array = ArrayResult_Make(result, count);
    int32_t i = 0;
    for (CLayer* l = room->layers->list.first; l; l = l->next) {
        if (l->dynamic) continue;
        RValue id{};
        // Ids are stored as plain numbers here, whereas layer_get_id_at_depth stores layer refs.
        // Layer_GetFromArg takes either form.
        id.val = l->id;
        ArrayResult_Store(array, i++, &id);
    }
}

// Decides which elements scripts may see. Other kinds always pass; an instance element is judged
// by its instance's dead and destroy-deferred flags, and one with no instance attached still
// passes, since there are no flags to read.
bool Listed(const CLayerElement* e) {
    if (e->kind != LAYER_ELEMENT_INSTANCE) return true;
    const CInstance* i = static_cast<const CLayerInstanceElement*>(e)->instance;
    return !i || !i->HasFlag(INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DESTROY_DEFERRED);
}

void F_layer_get_all_elements(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Error_Report("layer_get_all_elements() - takes one argument");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    if (!layer) return Console("layer_get_all_elements() - can't find specified layer\n");
    int32_t count = 0;
    // Listed is applied in both passes, and nothing between them changes the list, so the count
    // and the number of stored ids agree.
    for (CLayerElement* e = layer->elements.first; e; e = e->next)
        count += Listed(e);
    RValueArray* array = ArrayResult_Make(result, count);
    int32_t i = 0;
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (!Listed(e)) continue;
        RValue id{};
        id.val = e->id;
        ArrayResult_Store(array, i++, &id);
    }
}

void F_layer_get_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Error_Report("layer_get_name() - takes a layer name or ID");
        return;
    }
    CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    RValue_Free(result);
    // A layer may have a null name; the literal stands in for it so that RValue_SetString is never
    // handed a null pointer. The -1 fallback is thus left only for a wrong count or a missing
    // layer.
    RValue_SetString(result, layer->name ? layer->name : "");
}

void F_layer_depth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 2) {
        Error_Report("layer_depth() - wrong number of parameters");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    if (!layer) return Console("layer_depth() - can't find specified layer\n");
    const int32_t depth = Arg_GetInt32(args, 1);
    // An unchanged depth ends here, so the instances keep their own depth and nothing is queued.
    if (depth == layer->depth) return;
    // The layer must take its new depth before the queued instances are processed.
    // Layer_ApplyDepthChange compares the two and returns when they match: moving a layer from 100
    // to 300 sets both to 300, so its instances stay on it. With the layer still at 100 they would
    // be taken off and placed elsewhere.
    Layer_SetDepth(room, layer, depth, false);
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE) continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!i) continue;
        i->depth = static_cast<float>(depth);
        Run_DepthChangeList().AddOnce(i);
    }
}

// Common front of the two element queries: it tests the count, the room and the element in that
// order, reports whichever fails, and returns null so the caller keeps its fallback. countText is
// a complete message, while name is only the prefix of the console lines.
CLayerElement* ElementFor(int32_t argc, RValue* args, const char* name, const char* countText) {
    if (argc != 1) {
        Error_Report("%s", countText);
        return nullptr;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) {
        RunnerConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* e = Layer_FindElement(room, Arg_GetInt32(args, 0));
    if (!e) RunnerConsole->Output("%s() - can't find specified element\n", name);
    return e;
}

void F_layer_get_element_layer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    Result_SetReal(result, -1);
    CLayerElement* e = ElementFor(argc, args, "layer_get_element_layer",
                                  "layer_get_element_layer() - takes a single parameter");
    if (!e) return;
    if (!e->layer) return Console("layer_get_element_layer() - element is not on a valid layer\n");
    // Gives the layer's id as a plain number, not as a layer ref.
    Result_SetReal(result, e->layer->id);
}

void F_layer_get_element_type(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                              RValue* args) {
    Result_SetReal(result, -1);
    CLayerElement* e = ElementFor(argc, args, "layer_get_element_type",
                                  "layer_get_element_type() - takes a single parameter");
    if (e) Result_SetReal(result, e->kind);
}

void F_layer_element_move(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 2) {
        Error_Report("layer_element_move() - takes two parameters");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return Console("layer_element_move() - room is invalid\n");
    CLayerElement* e = Layer_FindElement(room, Arg_GetInt32(args, 0));
    if (!e) return Console("layer_element_move() - can't find specified element\n");
    CLayer* target =
        Layer_Find(room, Arg_GetHandle(args, 1, REF_TYPE_LAYER, 0, nullptr, true, false));
    if (!target) return Console("layer_element_move() - can't find target layer\n");
    // Moving an element to the layer it is already on does nothing, so its place in the list is
    // kept.
    if (target == e->layer) return;
    // An element carries its own prev and next links and can be in one list at a time, so it must
    // leave the old list before joining the new one.
    e->layer->elements.Remove(e);
    CInstance* instance = nullptr;
    if (e->kind == LAYER_ELEMENT_INSTANCE) {
        instance = static_cast<CLayerInstanceElement*>(e)->instance;
        if (instance) {
            // The instance keeps its own layer id and on-layer flag beside the element's link.
            // Both are updated with the move, because layer_has_instance and
            // Layer_ApplyDepthChange read them and not the element.
            instance->layer = target->id;
            instance->SetOnLayer(true);
        }
    }
    room->AddElementToLayer(target, e, false);
    if (instance) Layer_MoveInstanceElement(room, instance);
}

void F_layer_force_draw_depth(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 2) {
        Error_Report("layer_force_draw_depth() - takes two parameters");
        return;
    }
    g_LayerForceDrawDepth = Arg_GetBool(args, 0);
    g_LayerForcedDepth =
        std::clamp(static_cast<float>(Arg_GetInt32(args, 1)), -kDepthLimit, kDepthLimit);
}

void F_layer_is_draw_depth_forced(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_LayerForceDrawDepth ? 1 : 0);
}

void F_layer_get_forced_depth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_LayerForcedDepth);
}

} // namespace

// The kind of the argument picks the lookup: the string "12" searches for a layer named 12, while
// the number 12 or a layer ref searches by id. Null means nothing matched.
CLayer* Layer_GetFromArg(CRoom* room, RValue* args, int32_t i) {
    if (args[i].Kind() == VALUE_STRING) return Layer_FindByName(room, Arg_GetString(args, i));
    const int32_t id = Arg_GetHandle(args, i, REF_TYPE_LAYER, 0, nullptr, true, false);
    return Layer_Find(room, id);
}

CLayerElement* Layer_GetElementArg(CRoom* room, RValue* args, int32_t i, int32_t kind) {
    CLayerElement* e = Layer_FindElement(room, Arg_GetInt32(args, i));
    // An element of another kind counts as not found, which is what lets callers cast the result
    // straight to the matching element type.
    return e && e->kind == kind ? e : nullptr;
}

void Layer_WrongCount(const char* name) {
    Error_Report("%s() - wrong number of arguments", name);
}

void Layer_SetRef(RValue* result, uint32_t tag, int32_t index) {
    RValue_SetRef(result, tag, index);
}

// Each table is passed with its own count because the row header declares the arrays without a
// size, so tables defined in other files can't be measured here.
void Layer_RegisterBuiltins() {
    Function_AddRows(g_LayerGeneralRows, g_LayerGeneralRowCount);
    LayerBackground_RegisterBuiltins();
    LayerSprite_RegisterBuiltins();
    LayerSequence_RegisterBuiltins();
    Function_AddRows(g_LayerActivationRows, g_LayerActivationRowCount);
    Function_AddRows(g_TilemapRows, g_TilemapRowCount);
    LayerTile_RegisterBuiltins();
    Function_AddRows(g_LayerInstanceRows, g_LayerInstanceRowCount);
    LayerText_RegisterBuiltins();
    Camera_RegisterBuiltins();
    DrawPass_AddBuiltins();
    Tileset_RegisterBuiltins();
    CameraManager_InstallSurfaceHooks();
}

// The extern declaration in layer_builtins_rows.h gives this const array external linkage; without
// that include it would be private to this file. Each row holds the script name, the handler and
// an argument count. layer_create is listed with 2 although its handler also accepts 1.
const BuiltinFunction g_LayerGeneralRows[] = {
    {"layer_get_id", F_layer_get_id, 1},
    {"layer_get_id_at_depth", F_layer_get_id_at_depth, 1},
    {"layer_get_depth", Builtin_Fixed<1, F_layer_get_depth>, 1},
    {"layer_create", F_layer_create, 2},
    {"layer_destroy", Builtin_Fixed<1, F_layer_destroy>, 1},
    {"layer_destroy_instances", Builtin_Fixed<1, F_layer_destroy_instances>, 1},
    {"layer_add_instance", Builtin_Fixed<2, F_layer_add_instance>, 2},
    {"layer_has_instance", Builtin_Fixed<2, F_layer_has_instance>, 2},
    {"layer_set_visible", Builtin_Fixed<2, F_layer_set_visible>, 2},
    {"layer_get_visible", Builtin_Fixed<1, F_layer_get_visible>, 1},
    {"layer_exists", Builtin_Fixed<1, F_layer_exists>, 1},
    {"layer_x", Builtin_Fixed<2, F_layer_x>, 2},
    {"layer_y", Builtin_Fixed<2, F_layer_y>, 2},
    {"layer_get_x", Builtin_Fixed<1, F_layer_get_x>, 1},
    {"layer_get_y", Builtin_Fixed<1, F_layer_get_y>, 1},
    {"layer_hspeed", Builtin_Fixed<2, F_layer_hspeed>, 2},
    {"layer_vspeed", Builtin_Fixed<2, F_layer_vspeed>, 2},
    {"layer_get_hspeed", Builtin_Fixed<1, F_layer_get_hspeed>, 1},
    {"layer_get_vspeed", Builtin_Fixed<1, F_layer_get_vspeed>, 1},
    {"layer_script_begin", Builtin_Fixed<2, F_layer_script_begin>, 2},
    {"layer_script_end", Builtin_Fixed<2, F_layer_script_end>, 2},
    {"layer_shader", Builtin_Fixed<2, F_layer_shader>, 2},
    {"layer_get_script_begin", Builtin_Fixed<1, F_layer_get_script_begin>, 1},
    {"layer_get_script_end", Builtin_Fixed<1, F_layer_get_script_end>, 1},
    {"layer_get_shader", Builtin_Fixed<1, F_layer_get_shader>, 1},
    {"layer_set_target_room", Builtin_Fixed<1, F_layer_set_target_room>, 1},
    {"layer_get_target_room", F_layer_get_target_room, 0},
    {"layer_reset_target_room", F_layer_reset_target_room, 0},
    {"layer_get_all", F_layer_get_all, 0},
    {"layer_get_all_elements", Builtin_Fixed<1, F_layer_get_all_elements>, 1},
    {"layer_get_name", Builtin_Fixed<1, F_layer_get_name>, 1},
    {"layer_depth", Builtin_Fixed<2, F_layer_depth>, 2},
    {"layer_get_element_layer", Builtin_Fixed<1, F_layer_get_element_layer>, 1},
    {"layer_get_element_type", Builtin_Fixed<1, F_layer_get_element_type>, 1},
    {"layer_element_move", Builtin_Fixed<2, F_layer_element_move>, 2},
    {"layer_force_draw_depth", Builtin_Fixed<2, F_layer_force_draw_depth>, 2},
    {"layer_is_draw_depth_forced", F_layer_is_draw_depth_forced, 0},
    {"layer_get_forced_depth", F_layer_get_forced_depth, 0},
};
// Taken from the array itself, so adding or removing a row needs no second edit.
const int32_t g_LayerGeneralRowCount = int32_t(std::size(g_LayerGeneralRows));
