// Skeleton data read from the skeleton JSON and atlas texts: bones, slots, skins with their
// attachments, events and animations. Shared read-only by every skeleton posed from it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CSkelAtlasPage;

struct CSkelColour {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    // Sets every channel, each clamped to 0..1.
    void Set(float red, float green, float blue, float alpha);
};

// How a bone takes its parent's transform: in full, or without some of its parts.
enum SkelTransformMode : int32_t {
    SKEL_TRANSFORM_NORMAL = 0,
    SKEL_TRANSFORM_ONLY_TRANSLATION = 1,
    SKEL_TRANSFORM_NO_ROTATION_OR_REFLECTION = 2,
    SKEL_TRANSFORM_NO_SCALE = 3,
    SKEL_TRANSFORM_NO_SCALE_OR_REFLECTION = 4,
};

struct CSkelBoneData {
    std::string name;
    int32_t parent = -1; // index of the parent bone, -1 for the root
    float length = 0.0f;
    float x = 0.0f, y = 0.0f, rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
    SkelTransformMode transformMode = SKEL_TRANSFORM_NORMAL;
};

enum SkelBlendMode : int32_t {
    SKEL_BLEND_NORMAL = 0,
    SKEL_BLEND_ADDITIVE = 1,
    SKEL_BLEND_MULTIPLY = 2,
    SKEL_BLEND_SCREEN = 3,
};

struct CSkelSlotData {
    std::string name;
    int32_t bone = 0;
    CSkelColour colour;
    bool hasDark = false;
    CSkelColour dark{0.0f, 0.0f, 0.0f, 0.0f};
    std::string attachment; // setup attachment name, "" for none
    int32_t blendMode = SKEL_BLEND_NORMAL;
};

enum SkelAttachmentKind : int32_t {
    SKEL_ATTACHMENT_REGION = 0,
    SKEL_ATTACHMENT_BOUNDING_BOX = 1,
    SKEL_ATTACHMENT_MESH = 2,
    SKEL_ATTACHMENT_CLIPPING = 3,
};

// One attachment of a skin. Regions use the placement fields and the four computed corners;
// meshes, bounding boxes and clipping polygons use the vertex list.
struct CSkelAttachment {
    SkelAttachmentKind kind = SKEL_ATTACHMENT_REGION;
    std::string name;
    std::string path; // the atlas region's name
    CSkelColour colour;
    CSkelAtlasPage* page = nullptr; // the texture's page, null when none
    // Region placement in the slot bone's space.
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    float width = 0.0f, height = 0.0f;
    float offset[8] = {};    // the region's corners, bottom-left first, clockwise
    float regionUVs[8] = {}; // texture coordinates of those corners
    // Atlas region geometry kept for recomputing the corners.
    float regionOffsetX = 0.0f, regionOffsetY = 0.0f;
    float regionWidth = 0.0f, regionHeight = 0.0f;
    float regionOriginalWidth = 0.0f, regionOriginalHeight = 0.0f;
    // Vertex attachments: plain (x, y) pairs in the bone's space when `bones` is empty, else per
    // vertex a count followed by (bone index) entries, with `vertices` holding (x, y, weight).
    std::vector<int32_t> bones;
    std::vector<float> vertices;
    int32_t vertexCount = 0; // world vertices it yields
    std::vector<float> uvs;  // meshes: texture coordinates per vertex
    std::vector<uint16_t> triangles;
    int32_t endSlot = -1; // clipping: the slot after which clipping ends
};

using CSkelAttachmentPtr = std::shared_ptr<CSkelAttachment>;

struct CSkelSkin {
    std::string name;
    // (slot index, attachment name) -> attachment
    std::map<std::pair<int32_t, std::string>, CSkelAttachmentPtr> attachments;

    CSkelAttachment* Find(int32_t slot, const std::string& name) const;
    // Adds the other skin's attachments, keeping those already held.
    void AddSkin(const CSkelSkin& other);
};

struct CSkelEventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

// One fired or keyed event.
struct CSkelEvent {
    const CSkelEventData* data = nullptr;
    float time = 0.0f;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool hasString = false;
};

enum SkelTimelineKind : int32_t {
    SKEL_TIMELINE_ROTATE,
    SKEL_TIMELINE_TRANSLATE,
    SKEL_TIMELINE_SCALE,
    SKEL_TIMELINE_SHEAR,
    SKEL_TIMELINE_ATTACHMENT,
    SKEL_TIMELINE_COLOUR,
    SKEL_TIMELINE_EVENT,
    SKEL_TIMELINE_DRAW_ORDER,
};

enum SkelCurveKind : int32_t { SKEL_CURVE_LINEAR, SKEL_CURVE_STEPPED, SKEL_CURVE_BEZIER };

// One key: its time, up to four values, the curve to the next key, and for attachment, event
// and draw-order keys their payload.
struct CSkelKey {
    float time = 0.0f;
    float values[4] = {};
    SkelCurveKind curve = SKEL_CURVE_LINEAR;
    float bezier[4] = {};       // cx1, cy1, cx2, cy2 in 0..1 of the span
    std::string name;           // attachment keys: "" for none
    CSkelEvent event;           // event keys
    std::vector<int32_t> order; // draw-order keys: slot indices in draw order, empty for setup
};

struct CSkelTimeline {
    SkelTimelineKind kind = SKEL_TIMELINE_ROTATE;
    int32_t target = 0; // bone or slot index
    std::vector<CSkelKey> keys;
};

struct CSkelAnimation {
    std::string name;
    float duration = 0.0f;
    std::vector<CSkelTimeline> timelines;
};

struct CSkelData {
    std::string hash, version;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    std::vector<CSkelBoneData> bones;
    std::vector<CSkelSlotData> slots;
    std::vector<std::unique_ptr<CSkelSkin>> skins; // the default skin, when present, is first
    CSkelSkin* defaultSkin = nullptr;
    std::vector<CSkelEventData> events;
    std::vector<CSkelAnimation> animations;

    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    CSkelSkin* FindSkin(const std::string& name) const;
    const CSkelAnimation* FindAnimation(const std::string& name) const;
    const CSkelEventData* FindEvent(const std::string& name) const;
};
