// Key data and keyframes. A keyframe is a span of the timeline carrying one piece of key data
// per channel; the key data's meaning depends on the kind of track (its key type).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/sequence/sequence_base.h"

class CAnimCurve;

// Track types; the key types are the same numbers, plus the two event keys.
enum SequenceTrackType : int32_t {
    SEQ_TRACK_GRAPHIC = 1,
    SEQ_TRACK_AUDIO = 2,
    SEQ_TRACK_REAL = 3,
    SEQ_TRACK_COLOUR = 4,
    SEQ_TRACK_BOOL = 5,
    SEQ_TRACK_STRING = 6,
    SEQ_TRACK_SEQUENCE = 7,
    SEQ_TRACK_CLIPMASK = 8,
    SEQ_TRACK_CLIPMASK_MASK = 9,
    SEQ_TRACK_CLIPMASK_SUBJECT = 10,
    SEQ_TRACK_GROUP = 11,
    SEQ_TRACK_SPRITE_FRAMES = 13,
    SEQ_TRACK_INSTANCE = 14,
    SEQ_KEY_MESSAGE = 15,
    SEQ_KEY_MOMENT = 16,
    SEQ_TRACK_TEXT = 17,
    SEQ_TRACK_PARTICLE = 18,
    SEQ_TRACK_AUDIO_EFFECT = 19,
};

// One channel's key data. Which fields count depends on the key type:
//   graphic: index = sprite; audio: index = sound, emitterIndex, playbackMode (0 loops);
//   real and audio effect: value and the curve; colour: colour and the curve; bool: flag;
//   string: text; sequence: index = sequence; sprite frames: index = image (0 in a new key);
//   instance: index = object; message: events; moment: text = the function's name until bound;
//   text: text, wrap, alignment (horizontal in the low byte), index = font;
//   particle: index = particle system.
class CTrackKey : public CSequenceBaseClass {
  public:
    int32_t keyType;
    int32_t channel = -1;
    int32_t index = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0;
    float value = 0.0f;
    uint32_t colour = 0xFFFFFFFF;
    bool flag = false;
    bool wrap = false;
    int32_t alignment = 0;
    std::optional<std::string> text;
    std::vector<std::optional<std::string>> events;
    // With hasEmbeddedCurve the curve is embeddedCurve, held outside the curve table; else
    // curveIndex names a slot of the curve table (-1 none).
    bool hasEmbeddedCurve = false;
    int32_t curveIndex = -1;
    CAnimCurve* embeddedCurve = nullptr;

    explicit CTrackKey(int32_t type);

    // Whether the key's value comes from a curve.
    bool NamesCurve() const {
        return hasEmbeddedCurve ? embeddedCurve != nullptr : curveIndex != -1;
    }
    // The curve the key names; null when none or missing.
    CAnimCurve* Curve() const;
    // Stores an embedded curve (with the write barrier).
    void SetEmbeddedCurve(CAnimCurve* curve);
    // A new constant value drops the curve.
    void ClearCurve();

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
};

// Channels in ascending channel order; "first" is the lowest channel.
using KeyChannels = std::vector<std::pair<int32_t, CTrackKey*>>;

// Inserts or replaces the channel's entry, keeping the order.
void KeyChannels_Set(KeyChannels& channels, int32_t channel, CTrackKey* key);

class CKeyframe : public CSequenceBaseClass {
  public:
    int32_t keyType;
    float frame = 0.0f;
    float length = 0.0f;
    bool stretch = false;
    bool disabled = false;
    KeyChannels channels;

    explicit CKeyframe(int32_t type);

    CTrackKey* Find(int32_t channel) const;
    CTrackKey* First() const { return channels.empty() ? nullptr : channels.front().second; }
    // Takes the channels (with the write barrier).
    void SetChannels(KeyChannels newChannels);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void RefreshCache() override;
};
