// The layer pass of a view: the clear, Draw Begin, every visible layer from the deepest to the
// nearest with its scripts, shader and elements, and Draw End.
#include "runner/layer/layers/layer_draw.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/threads/timing.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/particles/particles.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/frame.h"
#include "runner/run/objects/object.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/room.h"

namespace {

// Draws one view in three stages, Draw Begin, the layer pass and Draw End, with deferred changes
// applied after each. The layer pass walks the room's layer list from its tail to its head and
// picks a drawer for each element by its kind. Scripts and instance events can run in the middle
// of the walk, so the next link is read before anything is drawn. Layer scripts borrow the global
// event variables and put them back afterwards.
constexpr int32_t kDrawBegin = 72;
constexpr int32_t kDrawEnd = 73;
constexpr uint32_t kDrawnFlags = INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DEACTIVATED |
                                 INSTANCE_FLAG_VISIBLE | INSTANCE_FLAG_DESTROY_DEFERRED;

// Calls a built-in by its script name when it is registered (the shader built-ins).
void CallBuiltin(const char* name, RValue* args, int32_t argc) {
    // The pointer array below has one slot, so at most one argument can be passed. A call without
    // arguments passes null with a count of zero.
    int32_t index = -1;
    if (!Function_Find(name, &index)) return;
    RValue result{};
    RValue* pointers[1] = {args};
    Builtin_Call(nullptr, nullptr, &result, argc, index, pointers);
    RValue_Free(&result);
}

// Draws one instance through its own Draw event if the object has one; otherwise its sprite is
// drawn directly. An instance without an object draws nothing.
void DrawInstance(CInstance* instance) {
    // The masked flags must equal the visible bit alone. An instance that is both visible and
    // deactivated leaves two bits after masking, so the comparison fails and it is skipped.
    if ((instance->instanceFlags & kDrawnFlags) != INSTANCE_FLAG_VISIBLE) return;
    // Drawn by its sequence.
    if ((instance->instanceFlags & INSTANCE_FLAGS_IN_SEQUENCE) == INSTANCE_FLAGS_IN_SEQUENCE)
        return;
    CObject* object = instance->object;
    if (!object) return;
    if (object->HasEvent(EVENT_DRAW, 0)) {
        PerformEventInstance(instance, instance, EVENT_DRAW, 0);
        return;
    }
    if (!Sprite_Exists(instance->sprite_index)) return;
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    // An instance without scaling, rotation or other changes takes the simpler sprite path.
    if (instance->IsIdentityTransform())
        sprite->DrawInstanceSimple(instance);
    else
        sprite->DrawInstance(instance);
}

void DrawLayer(CLayer* layer) {
    // A forced depth replaces the layer's own for everything drawn here, while the order of the
    // layers stays as the list has it.
    Draw_SetDepth(g_LayerForceDrawDepth ? g_LayerForcedDepth : static_cast<float>(layer->depth));
    // The start runs effect hook, shader, script; the end runs script, shader reset, hook. The two
    // mirror each other, so both scripts run under the layer's shader and both hooks run outside
    // it.
    Layer_EffectHook(layer, "layer_begin", EVENT_DRAW, 0);
    Layer_SetShader(layer->shader);
    Layer_RunScript(layer->id, layer->scriptBegin, EVENT_DRAW, 0);
    CLayerElement* e = layer->elements.first;
    while (e) {
        CLayerElement* next = e->next;
        if (e->kind == LAYER_ELEMENT_INSTANCE) {
            CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
            if (instance) {
                // Elements of deactivated instances are kept at the tail of the list, so the first
                // one ends the element walk. Code that reorders elements must keep that rule, or
                // whatever stands behind such an element is not drawn. The end script and hook
                // below still run.
                if (instance->IsDeactivated()) break;
                DrawInstance(instance);
            }
        } else if (e->kind == LAYER_ELEMENT_BACKGROUND) {
            Layer_DrawBackground(layer, static_cast<CLayerBackgroundElement*>(e));
        } else if (e->kind == LAYER_ELEMENT_TILEMAP) {
            Layer_DrawTilemap(layer, static_cast<CLayerTilemapElement*>(e), 0, 0, 0);
        } else if (e->kind == LAYER_ELEMENT_SPRITE) {
            Layer_DrawSprite(layer, static_cast<CLayerSpriteElement*>(e));
        } else if (e->kind == LAYER_ELEMENT_TILE) {
            Layer_DrawTile(layer, static_cast<CLayerTileElement*>(e));
        } else if (e->kind == LAYER_ELEMENT_TEXT) {
            Layer_DrawText(layer, static_cast<CLayerTextElement*>(e));
        } else if (e->kind == LAYER_ELEMENT_SEQUENCE) {
            Layer_DrawSequence(layer, static_cast<CLayerSequenceElement*>(e));
        } else if (e->kind == LAYER_ELEMENT_PARTICLE) {
            Layer_DrawParticleElement(static_cast<CLayerParticleElement*>(e));
        }
        e = next;
    }
    Layer_RunScript(layer->id, layer->scriptEnd, EVENT_DRAW, 0);
    Layer_ResetShader(layer->shader);
    Layer_EffectHook(layer, "layer_end", EVENT_DRAW, 0);
}

} // namespace

void Layer_EffectHook(CLayer* layer, const char* name, int32_t type, int32_t subtype) {
    if (layer->effect.Kind() != VALUE_UNDEFINED && layer->effectEnabled)
        Layer_CallEffectHook(layer, name, type, subtype);
}

void Layer_SetShader(int32_t shader) {
    if (shader == -1) return;
    RValue arg{};
    arg.val = shader;
    CallBuiltin("shader_set", &arg, 1);
}

void Layer_ResetShader(int32_t shader) {
    if (shader != -1) CallBuiltin("shader_reset", nullptr, 0);
}

// A script value is either a method object or a script index, with -1 for none. Both forms see the
// layer id as the event object, and the three event variables are restored on the way out, so a
// layer script can run inside another event.
void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype) {
    const int32_t object = g_EventObject;
    const int32_t eventType = g_EventType;
    const int32_t number = g_EventNumber;
    g_EventObject = layerId;
    g_EventType = type;
    g_EventNumber = subtype;
    RValue result{};
    RValue_InitUnset(&result);
    if (script.Kind() == VALUE_OBJECT) {
        CInstance* self = CameraManager::GetScriptInstance();
        Method_CallIfCallable(self, &result, &script, 0, nullptr);
    } else if (const int32_t index = RValue_ToInt32(&script); index != -1) {
        // A script given by index runs on a shared instance that is placed on this layer just for
        // the call. Its layer id is reset to -1 afterwards, so it does not appear to stay on a
        // layer.
        CInstance* self = LayerScriptInstance_Ensure();
        self->SetOnLayer(true);
        self->layer = layerId;
        Script_Perform(index, self, self, 0, &result, nullptr);
        self->SetOnLayer(false);
        self->layer = -1;
    }
    RValue_Free(&result);
    g_EventObject = object;
    g_EventType = eventType;
    g_EventNumber = number;
}

void Layer_DrawAll(const ViewBounds&) {
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    for (CLayer* layer = room->layers->list.last; layer;) {
        CLayer* nearer = layer->prev;
        if (layer->visible) DrawLayer(layer);
        layer = nearer;
    }
    // Vertices still waiting in the batch are submitted before the pass returns, ahead of Draw
    // End.
    VertexBuilder_Flush();
}

void Room_DrawView(const ViewBounds& bounds) {
    const ProfilerScope profiled(PROFILER_RUNNER, PROFILE_DRAW_THE_ROOM);
    g_ViewBounds = bounds;
    const CRoom* room = Run_CurrentRoom;
    uint32_t flags = 0;
    uint32_t colour = 0;
    // Each room setting adds its own bit, and with neither set the clear is skipped. The
    // background colour alone gives 1 | 6 = 7 and the display buffer setting alone gives 2 | 6 =
    // 6, with colour 0.
    if (room && room->clearDisplayBuffer) flags = 2;
    if (room && room->drawBackgroundColour) {
        flags |= 1;
        // The top byte is forced to full alpha: 0x204060 becomes 0xFF204060.
        colour = room->colour | 0xFF000000;
    }
    if (flags != 0) {
        const int64_t start = Timing_Time();
        GR_D3D_Clear(colour, 1.0f, 0, flags | 6);
        g_ClearAndResetTime += uint64_t(Timing_Time() - start);
    }
    Draw_DispatchEvent(g_ViewBounds, EVENT_DRAW, kDrawBegin);
    // Changes queued by the Draw Begin events take effect here, so the layer walk starts from the
    // updated room.
    Run_ApplyDeferredChanges();
    Layer_DrawAll(g_ViewBounds);
    Run_ApplyDeferredChanges();
    Draw_DispatchEvent(g_ViewBounds, EVENT_DRAW, kDrawEnd);
    Run_ApplyDeferredChanges();
}
