// The draw-family event dispatch: one event for every instance that has it, layer by layer
// from the deepest; a single qualifying instance takes a short path without the layer walk.
#include "runner/core/instances/instance.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/layers/layer_draw.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/room.h"

namespace {

// Runs one draw-family event in the current room. Dispatch stores the view bounds and then picks a
// path: nothing, a single instance drawn directly, or a walk over the visible layers. A layer
// script instance forces the walk. Pre-Draw takes the same paths with a PreDraw record, which
// delays the window clear until an instance is about to draw and tells the caller whether it
// happened.
constexpr uint32_t kLiveFlags = INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DESTROY_DEFERRED;
constexpr uint32_t kDrawnFlags = INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DEACTIVATED |
                                 INSTANCE_FLAG_VISIBLE | INSTANCE_FLAG_DESTROY_DEFERRED;

enum class Single { None, Many, One };

// Looks for the one instance that has the event: none, several, or exactly one (`found`).
Single FindSingle(int32_t type, int32_t subtype, CInstance*& found) {
    const ObjectList list = ObjectList_Get(type, subtype);
    found = nullptr;
    for (int32_t i = 0; i < list.count; ++i) {
        CObject* object = Object_Get(list.indices[i]);
        auto* node = object ? object->instances.head : nullptr;
        if (!node || (node->instance->instanceFlags & kLiveFlags) != 0) continue;
        // Two listed objects count as several even if the other has no instances; the walk checks
        // each instance itself.
        if (list.count > 1 || node->next) return Single::Many;
        found = node->instance;
        return Single::One;
    }
    return Single::None;
}

bool Drawn(const CInstance* i, int32_t type, int32_t subtype) {
    // One comparison tests four flags: visible must be set, and dead, deactivated and
    // destroy-deferred must be clear.
    return (i->instanceFlags & kDrawnFlags) == INSTANCE_FLAG_VISIBLE && i->object &&
           i->object->HasEvent(type, subtype);
}

struct PreDraw {
    bool clearWanted;
    bool cleared = false;

    // The back buffer is cleared to the window colour just before the first Pre-Draw event.
    void Before() {
        // Runs before each Pre-Draw event, but `cleared` lets only the first one clear, so later
        // events keep what earlier ones drew.
        if (!clearWanted || cleared) return;
        GR_D3D_Clear(Window_GetColour(), 1.0f, 0, 7);
        cleared = true;
    }
};

void SetDepth(const CLayer* layer) {
    // A forced depth overrides the layer's own.
    Draw_SetDepth(g_LayerForceDrawDepth ? g_LayerForcedDepth : float(layer->depth));
}

// The general path: every visible layer, deepest first, and its leading instance elements.
void Walk(int32_t type, int32_t subtype, bool scripts, PreDraw* pre) {
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    for (CLayer* layer = room->layers->list.last; layer;) {
        // Read before hooks, scripts and events run, because these may remove the layer.
        CLayer* nearer = layer->prev;
        if (!layer->visible) {
            layer = nearer;
            continue;
        }
        Layer_EffectHook(layer, "layer_begin", type, subtype);
        Layer_SetShader(layer->shader);
        if (scripts) Layer_RunScript(layer->id, layer->scriptBegin, type, subtype);
        // Pre-Draw leaves the drawing depth as it is.
        if (!pre) SetDepth(layer);
        for (CLayerElement* e = layer->elements.first; e && e->kind == LAYER_ELEMENT_INSTANCE;) {
            // Taken before the event, which may unlink this element.
            CLayerElement* next = e->next;
            CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
            if (i) {
                // A deactivated instance ends the layer's instance loop, not just its own turn;
                // the layer's end script, shader reset and hook still run.
                if (i->IsDeactivated()) break;
                if (Drawn(i, type, subtype)) {
                    if (pre) pre->Before();
                    PerformEventInstance(i, i, type, subtype);
                }
            }
            e = next;
        }
        if (scripts) Layer_RunScript(layer->id, layer->scriptEnd, type, subtype);
        Layer_ResetShader(layer->shader);
        Layer_EffectHook(layer, "layer_end", type, subtype);
        layer = nearer;
    }
}

// The single-instance path.
void One(CInstance* i, int32_t type, int32_t subtype, PreDraw* pre) {
    CLayer* layer = Layer_Find(Run_CurrentRoom, i->layer);
    if (!layer || !layer->visible) return;
    Layer_EffectHook(layer, "layer_begin", type, subtype);
    Layer_SetShader(layer->shader);
    // Layer scripts run here for Pre-Draw alone, matching the `scripts` value Dispatch passes to
    // the walk when there is no layer script instance.
    if (pre) Layer_RunScript(layer->id, layer->scriptBegin, type, subtype);
    if (pre || !i->IsDeactivated()) {
        if (Drawn(i, type, subtype)) {
            if (pre) {
                pre->Before();
            } else {
                // Set just before the event, so an instance that is not drawn leaves the depth
                // unchanged.
                SetDepth(layer);
            }
            PerformEventInstance(i, i, type, subtype);
        }
    }
    if (pre) Layer_RunScript(layer->id, layer->scriptEnd, type, subtype);
    Layer_ResetShader(layer->shader);
    Layer_EffectHook(layer, "layer_end", type, subtype);
}

void Dispatch(const ViewBounds& bounds, int32_t type, int32_t subtype, PreDraw* pre) {
    // Stored before the path is chosen, so the bounds change even when no instance has the event.
    g_ViewBounds = bounds;
    // With a layer script instance the search is skipped, since layer scripts have to run even
    // when no instance has the event.
    if (!LayerScriptInstance_Get()) {
        CInstance* single = nullptr;
        switch (FindSingle(type, subtype, single)) {
        case Single::None:
            return;
        case Single::One:
            One(single, type, subtype, pre);
            return;
        case Single::Many:
            Walk(type, subtype, pre != nullptr, pre);
            return;
        }
    }
    Walk(type, subtype, true, pre);
}

} // namespace

void Draw_DispatchEvent(const ViewBounds& bounds, int32_t type, int32_t subtype) {
    Dispatch(bounds, type, subtype, nullptr);
}

// Repeats Dispatch's choice without running anything. True means a path would be taken, not that
// something is drawn: the instance found may be invisible.
bool Draw_EventRuns(int32_t type, int32_t subtype) {
    CInstance* single = nullptr;
    return LayerScriptInstance_Get() || FindSingle(type, subtype, single) != Single::None;
}

bool Draw_DispatchPreDraw(const ViewBounds& bounds, int32_t type, int32_t subtype,
                          bool clearWanted) {
    PreDraw pre{clearWanted};
    Dispatch(bounds, type, subtype, &pre);
    // False tells Run_DrawAll that the wanted clear is still to be done.
    return pre.cleared;
}
