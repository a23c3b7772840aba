// EffectsManager: makes FX objects by effect name, gives the room layers their effects at game
// start, steps them every frame, calls their room hooks and lends temporary surfaces.
#pragma once

#include <cstdint>

class CRoom;
struct CLayer;
struct RValue;
class EffectInstance;

class EffectsManager {
  public:
    // Game start: the effects instance and the layer effects of every room template; once
    // until Shutdown.
    static void Init();
    // Game end: the room templates' layer effects, the effects instance and the pooled
    // surfaces are released.
    static void Shutdown();
    // A new FX object of the effect, or null when its shader or constructor is missing or
    // the definition is of neither kind.
    static EffectInstance* CreateEffectInstance(const char* name);
    // Gives one layer its FX object from its effect settings or its "effect_"/"filter_" name.
    static void CreateLayerEffect(CRoom* room, CLayer* layer);
    // Calls "step" on every enabled effect of the room's visible layers once per frame (null:
    // the current room), then ages the surface pool.
    static void StepLayerEffects(CRoom* room);
    // A pooled surface of the size, or a new one.
    static int32_t AcquireTempSurface(int32_t width, int32_t height);
    static void ReleaseTempSurface(int32_t id);
    // Steps taken so far.
    static int32_t FrameCounter();
    // The number of pooled surfaces, in use or not.
    static int32_t PoolSize();
};

// Calls the method on the effect of every layer of the room's effect list (null: the current
// room), only visible layers when asked.
void FX_CallOnAllLayerEffects(const char* name, CRoom* room, bool visibleOnly);
// The draw pass's hook: the method of the layer's effect with the layer id, the event
// variables naming the layer and event meanwhile.
void Layer_CallEffectHook(CLayer* layer, const char* name, int32_t eventType, int32_t subtype);
