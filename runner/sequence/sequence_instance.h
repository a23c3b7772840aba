// A running sequence (CSequenceInstance) and the nodes of its evaluated track tree
// (TrackEvalNode).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "runner/gfx/state/matrix.h"
#include "runner/sequence/sequence_base.h"

class CSequence;
class CSequenceBaseTrack;
class CTrackKey;

// The instance an instance track's key channel drives.
struct TrackInstanceEntry {
    CTrackKey* value = nullptr;
    int32_t objectIndex = -1; // an instance still to be made from this object
    int32_t instanceId = -1;
    bool owned = false; // made by the sequence, destroyed with it
};

// The emitter of an audio key's channel and the voice playing on it.
struct TrackEmitterEntry {
    int32_t voice = -1;
    int32_t direction = 1;
    int32_t emitter = -1;
};

// The text effects a text track's parameters set.
struct TextEffects {
    bool enabled = false;
    float thickness = 0.0f;
    uint32_t coreColour = 0xFFFFFFFF;
    float coreAlpha = 1.0f;
    bool glowEnabled = false;
    float glowStart = 0.0f;
    float glowEnd = 32.0f;
    uint32_t glowColour = 0xFFFFFFFF;
    float glowAlpha = 1.0f;
    bool outlineEnabled = false;
    float outlineDist = 1.0f;
    uint32_t outlineColour = 0xFFFFFFFF;
    float outlineAlpha = 1.0f;
    bool dropShadowEnabled = false;
    float shadowSoftness = 0.0f;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    uint32_t shadowColour = 0xFF000000;
    float shadowAlpha = 1.0f;
};

// Bits of a node's localFlags.
enum : uint8_t {
    NODE_XORIGIN_GIVEN = 1,
    NODE_YORIGIN_GIVEN = 2,
    NODE_IMAGE_SPEED = 4,
    NODE_IMAGE_INDEX = 8,
};

class TrackEvalNode : public CSequenceBaseClass {
  public:
    CSequenceBaseTrack* track = nullptr;
    Matrix matrix{};
    float lastEvaluatedHead = -1.0f;
    uint8_t localFlags = 0;
    uint64_t creationMask = 0;
    uint64_t setMask = 0;
    float posx = 0, posy = 0, rotation = 0, scalex = 1, scaley = 1;
    float colormultiply[4] = {1, 1, 1, 1}; // red, green, blue, alpha
    float coloradd[4] = {0, 0, 0, 0};
    float xorigin = 0, yorigin = 0;
    float gain = 1, pitch = 1, falloffRef = 100, falloffMax = 10000, falloffFactor = 1;
    float imageindex = 0, imagespeed = 1;
    float framePosition = 0;
    TextEffects text;
    int32_t spriteIndex = -1;
    int32_t emitterIndex = -1;
    int32_t soundIndex = -1;
    int32_t instanceID = -1;
    CSequence* sequence = nullptr;
    int32_t sequenceID = -1;
    float frameSizeX = 0, frameSizeY = 0;
    float characterSpacing = 0, lineSpacing = 0, paragraphSpacing = 0;
    TrackEvalNode* next = nullptr;
    TrackEvalNode* parent = nullptr;
    TrackEvalNode* firstChild = nullptr;

    TrackEvalNode();

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
};

class CSequenceInstance : public CSequenceBaseClass {
  public:
    int32_t id = -1;
    TrackEvalNode* firstEvalNode = nullptr;
    int32_t sequenceIndex = -1;
    float headPosition = 0;
    float previousHeadPosition = 0;
    float headDirection = 1;
    float speedScale = 1;
    float volume = 1;
    bool paused = false;
    bool finished = false;
    bool tracksSetUp = false;
    bool wrappedThisStep = false;
    int32_t elementID = -1;
    std::unordered_map<ContextPath, TrackEmitterEntry, ContextPathHash> trackEmitters;
    std::unordered_map<ContextPath, TrackInstanceEntry, ContextPathHash> trackInstances;
    // Track id to the particle system it drives, made by the draw pass, and to the particle
    // asset that system was made from.
    std::unordered_map<int32_t, int32_t> particleSystems;
    std::unordered_map<int32_t, int32_t> particleAssets;

    CSequenceInstance();

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Stops and frees the emitters.
    void PreFree() override;
};
