// The graphics steps of every frame: the device's state cache, the texture-load pump and the
// layer effects' step.
#pragma once

class CRoom;

class RenderStateManager {
  public:
    // Re-applies every render and sampler state to the device's state cache.
    static void ReapplyAll();
};

class TextureLoadManager {
  public:
    // Pumps the queued texture and image loads.
    static void Update();
};

class EffectsManager {
  public:
    // Calls "step" on every layer effect of the room (null: the current room).
    static void StepLayerEffects(CRoom* room);
};
