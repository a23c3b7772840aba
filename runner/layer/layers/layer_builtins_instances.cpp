// The layer built-ins that work on the instances of a layer: adding, testing, destroying,
// activating and deactivating them, and the instance of an instance element.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/console.h"
#include "runner/core/util/pointer_list.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/layers/layer_builtins_rows.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"

namespace {

// Implements the script functions that put instances on layers, test for them, destroy them and
// switch them on or off. Everything runs over a layer's linked element list, where instance
// elements are mixed with other kinds, so the loops filter by kind first. Adding has two paths: in
// the running room the live instance is moved, while for another room only its id is recorded in a
// new element. Activation changes set a flag at once and queue the instance on Run_ActivationList.
constexpr int32_t kFirstInstanceId = 100000;

// The kind is tested before the cast because the list holds several element types. Null means
// either another kind or an instance element with no instance attached, and callers skip both
// alike.
CInstance* InstanceOf(CLayerElement* e) {
    return e->kind == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(e)->instance
                                             : nullptr;
}

// Records an instance for another room's layer: its old record leaves, a new element joins.
void RecordInstance(CRoom* room, CLayer* layer, int32_t id) {
    CRoomLayers& layers = *room->layers;
    if (CLayerInstanceElement** held = layers.instanceElementMap.FindInt(id)) {
        // The pointer is copied out of the map slot first, since the slot is given up by DeleteInt
        // below while the element is still needed.
        CLayerInstanceElement* old = *held;
        CLayer* oldLayer = old->layer ? Layer_Find(room, old->layer->id) : nullptr;
        if (oldLayer) {
            if (oldLayer == old->layer) {
                // Both maps, the list and the cached pointer must drop the element before it
                // returns to the pool; whichever was left behind would refer to a released
                // element. The release therefore comes last, after the final use of old->id.
                layers.elementMap.DeleteInt(old->id);
                layers.instanceElementMap.DeleteInt(id);
                oldLayer->elements.Remove(old);
                if (layers.cachedElement == old) layers.cachedElement = nullptr;
                LayerPool_ReleaseElement(old);
                if (oldLayer->dynamic && oldLayer->elements.count == 0)
                    room->DestroyLayer(oldLayer->id);
            } else {
                RunnerConsole->Output(
                    "Layer system integrity compromised, instance %d not on layer %d\n", id,
                    oldLayer->id);
            }
        }
    }
    CLayerInstanceElement* element = LayerPool_TakeInstance();
    // Only the id is recorded; no CInstance is looked up or attached on this path.
    element->instanceId = id;
    element->id = Layer_NewElementId();
    room->AddElementToLayer(layer, element, false);
}

void F_instance_activate_layer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    Result_SetReal(result, 0);
    if (argc != 1) return Layer_WrongCount("instance_activate_layer");
    CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    // Walks from the tail and stops at the first instance that is already active. It reaches every
    // deactivated instance only if they sit together at the end of the list, so code that reorders
    // elements must respect that. Elements without an instance don't stop the walk.
    for (CLayerElement* e = layer->elements.last; e; e = e->prev) {
        CInstance* i = InstanceOf(e);
        if (!i) continue;
        if (!i->IsDeactivated()) break;
        i->SetDeactivated(false);
        Run_ActivationList().AddOnce(i);
    }
}

void F_instance_deactivate_layer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                 RValue* args) {
    Result_SetReal(result, 0);
    if (argc != 1) return Layer_WrongCount("instance_deactivate_layer");
    CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    // The mirror of activation: it walks from the head and stops at the first instance already
    // deactivated, relying on active ones coming first.
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        CInstance* i = InstanceOf(e);
        if (!i) continue;
        if (i->IsDeactivated()) break;
        i->SetDeactivated(true);
        Run_ActivationList().AddOnce(i);
    }
}

void F_layer_instance_get_instance(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                   RValue* args) {
    Result_SetReal(result, -4);
    if (argc != 1) return Layer_WrongCount("layer_instance_get_instance");
    auto* e = static_cast<CLayerInstanceElement*>(
        Layer_GetElementArg(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_INSTANCE));
    // Uses the id stored in the element, so it also answers for an element that has no instance
    // attached.
    if (e) Layer_SetRef(result, REF_TYPE_INSTANCE, e->instanceId);
}

} // namespace

void F_layer_destroy_instances(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Error_Report("layer_destroy_instances() - takes one argument");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    if (!layer) {
        RunnerConsole->Output("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    CLayerElement* e = layer->elements.first;
    while (e) {
        if (e->kind != LAYER_ELEMENT_INSTANCE) {
            e = e->next;
            continue;
        }
        // Removal takes e out of the list, so its own next link can't be followed afterwards. The
        // walk resumes from the element before it, or from the new head if there was none. In A,
        // B, C, removing B continues at A's next, which is then C.
        CLayerElement* before = e->prev;
        Layer_RemoveElementById(room, e->id, false, true);
        e = before ? before->next : layer->elements.first;
    }
}

void F_layer_add_instance(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 2) return Layer_WrongCount("layer_add_instance");
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    if (!layer) {
        Error_Report("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    // For a room that isn't running, the id is recorded without checking that an instance exists.
    // The running room needs a live instance and reports an error if there is none.
    if (room != Run_CurrentRoom) {
        RecordInstance(room, layer, Arg_GetInt32(args, 1));
        return;
    }
    CInstance* instance = Instance_FindById(Arg_GetInt32(args, 1));
    if (!instance) {
        Error_Report("layer_add_instance() - could not find specified instance");
        return;
    }
    // The instance leaves its present layer before it joins the new one, so it isn't held by two
    // layers. The result stays -1 on success too.
    Layer_RemoveInstance(room, instance);
    Layer_AddInstanceToLayer(room, layer, instance);
}

void F_layer_has_instance(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    Result_SetBool(result, false);
    if (argc != 2) return Layer_WrongCount("layer_has_instance");
    CLayer* layer = Layer_GetFromArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        RunnerConsole->Output(
            "layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t target = Arg_GetInt32(args, 1);
    // One argument serves two meanings, split at 100000. A value such as 100005 is an instance id
    // and is answered from the instance's own layer field without walking the list. A value such
    // as 7 is an object index, matched by an instance of that object or of a descendant.
    if (target >= kFirstInstanceId) {
        CInstance* instance = Instance_FindById(target);
        if (!instance) {
            RunnerConsole->Output("layer_has_instance() - could not find specified instance\n");
            return;
        }
        Result_SetBool(result, instance->IsOnLayer() && instance->layer == layer->id);
        return;
    }
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        CInstance* i = InstanceOf(e);
        if (i && (i->object_index == target || Object_IsDescendantOf(i->object_index, target))) {
            Result_SetBool(result, true);
            return;
        }
    }
}

const BuiltinFunction g_LayerActivationRows[] = {
    {"instance_activate_layer", Builtin_Fixed<1, F_instance_activate_layer>, 1},
    {"instance_deactivate_layer", Builtin_Fixed<1, F_instance_deactivate_layer>, 1},
};
// Written by hand, so it must change together with the rows above: too low hides a row, too high
// reads past the array.
const int32_t g_LayerActivationRowCount = 2;

const BuiltinFunction g_LayerInstanceRows[] = {
    {"layer_instance_get_instance", Builtin_Fixed<1, F_layer_instance_get_instance>, 1},
};
const int32_t g_LayerInstanceRowCount = 1;
