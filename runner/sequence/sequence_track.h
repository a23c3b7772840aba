// Sequences and their tracks. A sequence holds its settings, its message and moment keyframes,
// its top-level tracks and the functions its event scripts name; a track holds its kind, name,
// parameter kind, tags, sub-tracks, the curves it owns and, for tracks with keys, its store.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runner/sequence/keyframe_store.h"

class AudioBusStruct;
class AudioEffectStruct;

// A (time, value) point of a parameter track's channel row.
struct ChannelPoint {
    float x;
    float value;
};

class CSequenceBaseTrack : public CSequenceBaseClass {
  public:
    int32_t trackId;
    int32_t type;
    std::optional<std::string> name;
    int32_t subType = 0;
    int32_t traits = 0;
    bool appliesOnce = false;
    std::vector<CAnimCurve*> ownedCurves;
    CSequenceBaseTrack* parentTrack = nullptr;
    std::vector<CSequenceBaseTrack*> subTracks;
    // Tags: hidden, disabled, and a link to the track whose keys this one uses.
    bool invisible = false;
    bool disabled = false;
    bool linked = false;
    int32_t linkedTrackId = -1;
    CSequenceBaseTrack* linkedTrack = nullptr; // resolved on first use
    // Null for group and clip-mask tracks.
    CKeyFrameStore* keyframeStore = nullptr;
    // Parameter tracks: 0 step, anything else linear; one row of points per channel, a row
    // never built being empty.
    int32_t interpolation = 0;
    std::vector<std::optional<std::vector<ChannelPoint>>> channelRows;
    int32_t checkedCounter = 0;
    // Audio tracks: the bus their effect tracks feed; audio-effect tracks: their effect.
    AudioBusStruct* audioBus = nullptr;
    AudioEffectStruct* effectStruct = nullptr;

    // A track of the type with a new empty store when the type has keys; joins the track map.
    explicit CSequenceBaseTrack(int32_t trackType);

    // Real, colour, bool, string and audio-effect tracks: evaluated into their parent's node.
    bool IsParameterTrack() const;
    // Sets the name and the parameter kind it gives.
    void SetName(const char* newName);
    // Appends a sub-track (with the write barrier).
    void AddSubTrack(CSequenceBaseTrack* track);
    void SetSubTracks(std::vector<CSequenceBaseTrack*> tracks);
    // The first sub-track of the type, or null.
    CSequenceBaseTrack* FindSubTrack(int32_t subType) const;
    // Puts the track in the place of the first sub-track of its type, or at the front when there
    // is none (with the write barrier).
    void ReplaceSubTrack(CSequenceBaseTrack* track);
    void AddOwnedCurve(CAnimCurve* curve);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Releases the owned curves and leaves the track map.
    void PreFree() override;
};

// Whether a track of the type holds keys.
bool SequenceTrackType_HasKeys(int32_t type);
// Whether the type is one the runner knows.
bool SequenceTrackType_IsKnown(int32_t type);
// The parameter kind a track's name gives, letter case ignored; 0 for none.
int32_t SequenceTrack_SubTypeFromName(const char* name);

// The linked track (cached after the first look-up); null when not linked or unknown.
CSequenceBaseTrack* SequenceTrack_GetLinkedTrack(CSequenceBaseTrack* track);
// The store at the end of the track's link chain.
CKeyFrameStore* SequenceTrack_GetKeyframeStore(CSequenceBaseTrack* track);
int32_t SequenceTrack_GetKeyCount(CSequenceBaseTrack* track);
// The track whose id it is; null when none.
CSequenceBaseTrack* SequenceTrackMap_Find(int32_t trackId);

// The eight event-script members every sequence has, in order.
extern const char* const kSequenceEventMembers[8];

class CSequence : public CSequenceBaseClass {
  public:
    int32_t index = 0;
    std::optional<std::string> name;
    int32_t loopmode = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    float length = 0.0f;
    float xorigin = 0.0f;
    float yorigin = 0.0f;
    float volume = 1.0f;
    bool fromDataFile = false;
    CKeyFrameStore* messageEvents;
    CKeyFrameStore* moments;
    std::vector<CSequenceBaseTrack*> tracks;
    int32_t namedFunctionCount = 0;
    // Event number to function index.
    std::map<int32_t, int32_t> functionMap;

    CSequence();

    void AddTrack(CSequenceBaseTrack* track);
    void SetTracks(std::vector<CSequenceBaseTrack*> newTracks);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
};
