// The effects manager: FX objects by effect name, the room layers' effects, the frame step,
// the room hooks and the temporary-surface pool.
#include "runner/layer/fx/fx_manager.h"

#include <string>
#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/layer/fx/effect_info.h"
#include "runner/layer/fx/fx_filter_host.h"
#include "runner/layer/fx/fx_objects.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_gc_proxy.h"
#include "runner/layer/layers/layer_values.h"
#include "runner/run/events/current_event.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"

namespace {

// A record of the pool. lastRelease holds the frame counter at the last release and matters only
// while inUse is false.
struct TempSurface {
    int32_t width;
    int32_t height;
    int32_t id;
    int32_t lastRelease;
    bool inUse;
};

std::vector<TempSurface> g_pool;
// Serves as self and other when a script effect's constructor runs, since no instance of the room
// is involved.
CInstance* g_effectsInstance = nullptr;
// Advances once per StepLayerEffects call. It stamps both the stepping of effects and the release
// of surfaces.
int32_t g_frame = 0;
bool g_initialised = false;

// Searching backwards from position 0 can match only at the very start, so "my_filter_x" fails. A
// null name counts as empty.
bool HasEffectPrefix(const char* name) {
    const std::string text = name ? name : "";
    return text.rfind("effect_", 0) == 0 || text.rfind("filter_", 0) == 0;
}

// "@@Dispose@@" of a script effect's struct: its own "cleanup", when it has one.
void F_DisposeScriptEffect(RValue*, VVObjectBase* self, VVObjectBase*, int32_t, RValue*) {
    FX_CallStructMethod(self, "cleanup", 0, nullptr);
}

// The struct built by the constructor script through `new`, with the effects instance as self.
VVObjectBase* ConstructScriptEffect(int32_t script) {
    int32_t index = -1;
    // Without the function that performs `new` no host can be built, and CreateEffectInstance then
    // returns null too.
    if (!Function_Find("@@NewLFCObject@@", &index)) return nullptr;
    RValue argument{};
    argument.v32 = script;
    argument.kind = VALUE_INT32;
    RValue* args[] = {&argument};
    RValue made{};
    Builtin_Call(g_effectsInstance, g_effectsInstance, &made, 1, index, args);
    VVObjectBase* host = made.Kind() == VALUE_OBJECT ? made.pObj : nullptr;
    // Anything but an object counts as a failed construction. The dispose member is added here
    // because a script's struct does not bring one, while FilterHost has its own.
    if (host)
        host->AddObject("@@Dispose@@", JS_CreateBuiltinFunction(F_DisposeScriptEffect, 0, false),
                        MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    RValue_Free(&made);
    return host;
}

// Stores the effect and registers the layer together, as layer_set_fx does, so that the frame step
// finds it.
void SetLayerEffect(CRoom* room, CLayer* layer, EffectInstance* fx) {
    RValue value{};
    RValue_SetObject(&value, fx);
    Layer_SetEffect(layer, &value);
    room->AddEffectLayer(layer->id);
}

} // namespace

void EffectsManager::Init() {
    // A repeated call does nothing until Shutdown has cleared the flag.
    if (g_initialised) return;
    if (g_effectsInstance) ObjectContainer_Remove(g_effectsInstance);
    g_effectsInstance = new CInstance(0.0f, 0.0f, 0, g_InternalObjectIndex, true);
    ObjectContainer_Add(g_effectsInstance);
    // Goes through the whole room table, so effects exist before their room is entered.
    for (int32_t i = 0; i < Room_Number(); ++i) {
        CRoom* room = Room_Data(i);
        if (!room) continue;
        for (CLayer* layer = room->layers->list.first; layer; layer = layer->next) {
            if (!layer->effectParams && HasEffectPrefix(layer->name))
                EffectDefinitions::Get(std::string("_") + layer->name);
            CreateLayerEffect(room, layer);
        }
    }
    g_initialised = true;
}

void EffectsManager::Shutdown() {
    for (int32_t i = 0; i < Room_Number(); ++i) {
        CRoom* room = Room_Data(i);
        if (!room) continue;
        for (int32_t id : room->effectLayerIds) {
            CLayer* layer = Layer_Find(room, id);
            if (!layer) continue;
            // The effect cell belongs to the layer's proxy, which has to be the current owner
            // while the cell is changed.
            GCOwner_Push(layer->proxy);
            RValue_Free(&layer->effect);
            layer->effect.v64 = 0;
            layer->effect.kind = VALUE_UNDEFINED;
            GCOwner_Pop(1);
        }
        // Comes after the loop, which is still walking this list of ids.
        room->ClearEffectLayers();
    }
    if (g_effectsInstance) ObjectContainer_Remove(g_effectsInstance);
    g_effectsInstance = nullptr;
    // Frees the surfaces whether or not they are marked as in use; the layers' effects have been
    // released by now.
    for (const TempSurface& record : g_pool)
        GR_Surface_Free(record.id, false);
    g_pool.clear();
    g_initialised = false;
}

// Returns null when the script or shader is not found, when construction fails, or when the
// definition is neither an effect nor a filter. Callers must test for it.
EffectInstance* EffectsManager::CreateEffectInstance(const char* name) {
    std::shared_ptr<const EffectInfo> info = EffectDefinitions::GetShared(name ? name : "");
    VVObjectBase* host = nullptr;
    if (info->kind == EFFECT_KIND_EFFECT) {
        const int32_t script = Script_FindByShortName(info->shaderOrConstructor.c_str());
        if (script < 0) return nullptr;
        host = ConstructScriptEffect(script);
    } else if (info->kind == EFFECT_KIND_FILTER) {
        const int32_t shader = Shader_FindByName(info->shaderOrConstructor.c_str());
        if (shader < 0) return nullptr;
        host = new FilterHost(shader, info);
    }
    if (!host) return nullptr;
    auto* fx = new EffectInstance(host, info);
    // The defaults go in first, so values that a caller sets afterwards win over them. The
    // single-layer flag starts at 0 in the same way.
    fx->ApplyDefaultParameters();
    FX_SetHostInt(host, kSingleLayerMember, 0);
    return fx;
}

void EffectsManager::CreateLayerEffect(CRoom* room, CLayer* layer) {
    if (const LayerEffectParams* settings = layer->effectParams) {
        EffectInstance* fx = CreateEffectInstance(settings->effectType);
        if (!fx) return;
        SetLayerEffect(room, layer, fx);
        // Only the parameters saved with the layer are overwritten; the others keep the defaults
        // from CreateEffectInstance.
        for (int32_t i = 0; i < settings->count; ++i) {
            const LayerEffectParam& p = settings->params[i];
            fx->SetParameterValue(p.name, p.valueKind, p.valueCount, p.values);
        }
        FX_SetHostInt(fx->host, kSingleLayerMember, settings->singleLayer ? 1 : 0);
        return;
    }
    // The name decides only for a layer without settings, and an effect already on the layer is
    // left alone.
    if (!HasEffectPrefix(layer->name) || layer->effect.Kind() != VALUE_UNDEFINED) return;
    // Definitions are found under the layer's name with a leading underscore: the layer
    // "filter_blur" uses "_filter_blur".
    EffectInstance* fx = CreateEffectInstance((std::string("_") + layer->name).c_str());
    if (!fx) return;
    SetLayerEffect(room, layer, fx);
    FX_SetHostInt(fx->host, kSingleLayerMember, 0);
}

void EffectsManager::StepLayerEffects(CRoom* room) {
    if (!room) room = Run_CurrentRoom;
    if (room) {
        // Walks a copy of the ids, because a step function can set or clear effects and so change
        // the room's list during the loop.
        for (int32_t id : std::vector<int32_t>(room->effectLayerIds)) {
            CLayer* layer = Layer_Find(room, id);
            if (!layer) continue;
            // Done before the visibility test, so a hidden layer also takes over its pending flag.
            layer->effectEnabled = layer->effectEnabledNext;
            EffectInstance* fx = FX_Get(&layer->effect);
            // The frame stamp keeps an FX object that is shared by several layers from being
            // stepped more than once per frame.
            if (!layer->visible || !layer->effectEnabled || !fx || fx->lastStepFrame == g_frame)
                continue;
            FX_CallStructMethod(fx->host, "step", 0, nullptr);
            fx->lastStepFrame = g_frame;
        }
    }
    for (size_t i = 0; i < g_pool.size();) {
        const TempSurface& r = g_pool[i];
        // A surface released at frame 10 survives the passes at 10 and 11 and is freed at 12, so
        // one that is used each frame is not created anew.
        if (GR_Surface_Exists(r.id) && (r.inUse || g_frame - r.lastRelease <= 1)) {
            ++i;
            continue;
        }
        GR_Surface_Free(r.id, false);
        // The last record fills the gap, so the index is not advanced and the moved record is
        // examined next.
        g_pool[i] = g_pool.back();
        g_pool.pop_back();
    }
    // Comes last, so that all stamps and comparisons of one call use the same number.
    ++g_frame;
}

int32_t EffectsManager::AcquireTempSurface(int32_t width, int32_t height) {
    for (TempSurface& r : g_pool) {
        // A free surface is reused only at exactly the same size, and only if it has not been
        // destroyed in the meantime.
        if (r.inUse || r.width != width || r.height != height || !GR_Surface_Exists(r.id)) continue;
        r.inUse = true;
        return r.id;
    }
    const int32_t id = GR_Surface_Create(width, height, -1, int32_t(SURFACE_FORMAT_RGBA8UNORM));
    // The record starts out in use, so the pool's clean-up leaves it alone until
    // ReleaseTempSurface is called.
    g_pool.push_back({width, height, id, -1, true});
    return id;
}

void EffectsManager::ReleaseTempSurface(int32_t id) {
    for (TempSurface& r : g_pool) {
        if (r.id != id) continue;
        // Releasing twice only prints a message and keeps the first release's frame stamp.
        if (!r.inUse) {
            RunnerConsole->Output("Trying to release temp surface %d which isn't in use\n", id);
            continue;
        }
        r.inUse = false;
        r.lastRelease = g_frame;
    }
}

int32_t EffectsManager::FrameCounter() {
    return g_frame;
}

int32_t EffectsManager::PoolSize() {
    return int32_t(g_pool.size());
}

// Calls the hook without arguments. Unlike the frame step, it does not look at effectEnabled, so
// disabled effects receive the hook as well.
void FX_CallOnAllLayerEffects(const char* name, CRoom* room, bool visibleOnly) {
    if (!room) room = Run_CurrentRoom;
    if (!room) return;
    // A copy again, since the hooks run script code that can alter the list.
    for (int32_t id : std::vector<int32_t>(room->effectLayerIds)) {
        CLayer* layer = Layer_Find(room, id);
        if (!layer || (visibleOnly && !layer->visible)) continue;
        if (VVObjectBase* host = FX_GetHostStruct(&layer->effect))
            FX_CallStructMethod(host, name, 0, nullptr);
    }
}

void Layer_CallEffectHook(CLayer* layer, const char* name, int32_t eventType, int32_t subtype) {
    VVObjectBase* host = FX_GetHostStruct(&layer->effect);
    if (!host) return;
    // The event globals are saved because the hook runs inside another event, which must find them
    // unchanged afterwards.
    const int32_t object = g_EventObject;
    const int32_t type = g_EventType;
    const int32_t number = g_EventNumber;
    g_EventObject = layer->id;
    // The hook sees the event given by the caller. FilterHost depends on this: its layer hooks act
    // only when type and number name the main draw event.
    g_EventType = eventType;
    g_EventNumber = subtype;
    RValue id{};
    id.v32 = layer->id;
    id.kind = VALUE_INT32;
    RValue* args[] = {&id};
    FX_CallStructMethod(host, name, 1, args);
    // Restored only after the call has returned, so nested hooks unwind in the right order.
    g_EventObject = object;
    g_EventType = type;
    g_EventNumber = number;
}
