// Sequences and tracks: construction, the track map, links, names, children and marking.
#include "runner/sequence/sequence_track.h"

#include <strings.h>

#include <unordered_map>

#include "runner/core/gc/gc.h"
#include "runner/core/objects/object_container.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/sequence_properties.h"

namespace {

// The constructor is the one place that advances this counter, so an id is not handed out again
// after its track is freed.
int32_t g_nextTrackId = 0;
// Holds plain pointers that no Mark here pushes, so an entry does not keep its track alive;
// PreFree has to take it out.
std::unordered_map<int32_t, CSequenceBaseTrack*> g_trackMap;

struct NamedKind {
    const char* name;
    int32_t kind;
};

// Several spellings may share one kind, as rotation and image_angle both give 8. No row uses 0,
// which leaves that value free to mean no match.
const NamedKind kKindNames[] = {
    {"gain", 5},
    {"pitch", 6},
    {"falloff", 7},
    {"rotation", 8},
    {"image_angle", 8},
    {"blend_add", 9},
    {"blend_multiply", 10},
    {"image_blend", 10},
    {"mask", 12},
    {"subject", 13},
    {"position", 14},
    {"scale", 15},
    {"origin", 16},
    {"image_speed", 17},
    {"image_index", 18},
    {"frameSize", 20},
    {"frame_size", 20},
    {"characterSpacing", 21},
    {"character_spacing", 21},
    {"lineSpacing", 22},
    {"line_spacing", 22},
    {"paragraphSpacing", 23},
    {"paragraph_spacing", 23},
    {"texteffect_thickness", 24},
    {"texteffect_coreColour", 25},
    {"texteffect_glowStart", 26},
    {"texteffect_glowEnd", 27},
    {"texteffect_glowColour", 28},
    {"texteffect_outlineDist", 29},
    {"texteffect_outlineColour", 30},
    {"textEffect_shadowSoftness", 31},
    {"textEffect_shadowOffset", 32},
    {"textEffect_shadowColour", 33},
    {"audioEffect_bus", 34},
    {"audioEffect_bitcrusher", 35},
    {"audioEffect_compressor", 36},
    {"audioEffect_delay", 37},
    {"audioEffect_gain", 38},
    {"audioEffect_hishelf", 39},
    {"audioEffect_hpf2", 40},
    {"audioEffect_loshelf", 41},
    {"audioEffect_lpf2", 42},
    {"audioEffect_peakeq", 43},
    {"audioEffect_reverb1", 44},
    {"audioEffect_tremolo", 45},
};

} // namespace

// The CSequence constructor creates a member for each of these names, so a changed spelling
// changes what every new sequence carries.
const char* const kSequenceEventMembers[8] = {
    "event_create",     "event_destroy",  "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end", "event_async_system", "event_broadcast_message",
};

// Decides whether the track constructor allocates a key store. A type left out here gets a null
// keyframeStore, which readers must allow for.
bool SequenceTrackType_HasKeys(int32_t type) {
    switch (type) {
    case SEQ_TRACK_GRAPHIC:
    case SEQ_TRACK_AUDIO:
    case SEQ_TRACK_REAL:
    case SEQ_TRACK_COLOUR:
    case SEQ_TRACK_BOOL:
    case SEQ_TRACK_STRING:
    case SEQ_TRACK_SEQUENCE:
    case SEQ_TRACK_SPRITE_FRAMES:
    case SEQ_TRACK_INSTANCE:
    case SEQ_TRACK_TEXT:
    case SEQ_TRACK_PARTICLE:
    case SEQ_TRACK_AUDIO_EFFECT:
        return true;
    default:
        return false;
    }
}

// Groups and the three clip mask types are known but hold no keys of their own.
bool SequenceTrackType_IsKnown(int32_t type) {
    return SequenceTrackType_HasKeys(type) || type == SEQ_TRACK_CLIPMASK ||
           type == SEQ_TRACK_CLIPMASK_MASK || type == SEQ_TRACK_CLIPMASK_SUBJECT ||
           type == SEQ_TRACK_GROUP;
}

// Case is ignored, so "Image_Angle" gives 8. A null name and an unlisted one both give 0.
int32_t SequenceTrack_SubTypeFromName(const char* name) {
    if (!name) return 0;
    for (const NamedKind& row : kKindNames)
        if (strcasecmp(row.name, name) == 0) return row.kind;
    return 0;
}

CSequenceBaseTrack::CSequenceBaseTrack(int32_t trackType)
    : trackId(g_nextTrackId++), type(trackType) {
    kind = OBJECT_KIND_SEQUENCE_TRACK;
    // Registering by id lets another track link to this one by number alone.
    g_trackMap[trackId] = this;
    if (SequenceTrackType_HasKeys(type)) {
        keyframeStore = new CKeyFrameStore(type);
        GC_WriteBarrier(this, keyframeStore);
    }
    SequenceProperties_Attach(this);
}

// All five types also pass SequenceTrackType_HasKeys, so such a track is built with its own key
// store.
bool CSequenceBaseTrack::IsParameterTrack() const {
    return type == SEQ_TRACK_REAL || type == SEQ_TRACK_COLOUR || type == SEQ_TRACK_BOOL ||
           type == SEQ_TRACK_STRING || type == SEQ_TRACK_AUDIO_EFFECT;
}

// The sub type always follows the name: clearing the name with null, or using one outside the
// table, sets it back to 0.
void CSequenceBaseTrack::SetName(const char* newName) {
    if (newName)
        name = newName;
    else
        name.reset();
    subType = SequenceTrack_SubTypeFromName(newName);
}

void CSequenceBaseTrack::AddSubTrack(CSequenceBaseTrack* track) {
    track->parentTrack = this;
    subTracks.push_back(track);
    GC_WriteBarrier(this, track);
}

// The list is taken by value, so clearing subTracks cannot empty the argument even when a caller
// passes this track's own list.
void CSequenceBaseTrack::SetSubTracks(std::vector<CSequenceBaseTrack*> tracks) {
    subTracks.clear();
    for (CSequenceBaseTrack* track : tracks)
        AddSubTrack(track);
}

// The argument is compared with each child's type, not with its subType field. The first match
// wins.
CSequenceBaseTrack* CSequenceBaseTrack::FindSubTrack(int32_t subType) const {
    for (CSequenceBaseTrack* track : subTracks)
        if (track->type == subType) return track;
    return nullptr;
}

// Swaps in place the first child of the same type, keeping its position. With no such child the
// track goes to the front, whereas AddSubTrack appends: children of types A and B become C, A, B.
void CSequenceBaseTrack::ReplaceSubTrack(CSequenceBaseTrack* track) {
    track->parentTrack = this;
    GC_WriteBarrier(this, track);
    for (CSequenceBaseTrack*& entry : subTracks) {
        if (entry->type != track->type) continue;
        entry = track;
        return;
    }
    subTracks.insert(subTracks.begin(), track);
}

void CSequenceBaseTrack::AddOwnedCurve(CAnimCurve* curve) {
    ownedCurves.push_back(curve);
    GC_WriteBarrier(this, curve);
}

// A false from the base call ends the work before any reference is pushed. Parents and children
// push each other, so marking one track reaches the whole tree.
bool CSequenceBaseTrack::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    for (CAnimCurve* curve : ownedCurves)
        GC_MarkListPush(curve, false);
    if (parentTrack) GC_MarkListPush(parentTrack, false);
    for (CSequenceBaseTrack* track : subTracks)
        GC_MarkListPush(track, false);
    // This may be the store of a track further down the link chain, so the track's own store is
    // pushed separately below.
    if (CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(this)) GC_MarkListPush(store, false);
    if (keyframeStore) GC_MarkListPush(keyframeStore, false);
    if (CSequenceBaseTrack* other = SequenceTrack_GetLinkedTrack(this))
        GC_MarkListPush(other, false);
    return true;
}

void CSequenceBaseTrack::PreFree() {
    // A curve may already have left the manager, hence the test before removal.
    for (CAnimCurve* curve : ownedCurves)
        if (AnimCurveManager_Contains(curve)) AnimCurveManager_Remove(curve);
    auto at = g_trackMap.find(trackId);
    // The entry is erased only if it still points at this track.
    if (at != g_trackMap.end() && at->second == this) g_trackMap.erase(at);
    CSequenceBaseClass::PreFree();
}

CSequenceBaseTrack* SequenceTrackMap_Find(int32_t trackId) {
    auto at = g_trackMap.find(trackId);
    return at == g_trackMap.end() ? nullptr : at->second;
}

// The id is resolved on first use and the pointer kept. A failed lookup leaves it null, so a later
// call tries again and can find a target created since.
CSequenceBaseTrack* SequenceTrack_GetLinkedTrack(CSequenceBaseTrack* track) {
    if (!track || !track->linked) return nullptr;
    if (!track->linkedTrack) track->linkedTrack = SequenceTrackMap_Find(track->linkedTrackId);
    return track->linkedTrack;
}

// Follows links to the last track and returns its store: if A links to B and B to C, A reads C's
// keys. The result is null when that last track's type holds no keys.
CKeyFrameStore* SequenceTrack_GetKeyframeStore(CSequenceBaseTrack* track) {
    // A chain that comes back on itself ends where it repeats.
    for (int32_t hops = 0; track && hops < 1024; ++hops) {
        CSequenceBaseTrack* next = SequenceTrack_GetLinkedTrack(track);
        if (!next) return track->keyframeStore;
        track = next;
    }
    // Reached with a null track or once 1024 hops are used up. A loop of two tracks entered at A
    // is back on A after that even number of hops, so A's own store is returned.
    return track ? track->keyframeStore : nullptr;
}

// Counts the keys of the linked store, not necessarily the track's own; no track or no store
// counts as 0.
int32_t SequenceTrack_GetKeyCount(CSequenceBaseTrack* track) {
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    return store ? store->GetCount() : 0;
}

CSequence::CSequence() {
    kind = OBJECT_KIND_SEQUENCE;
    SequenceProperties_Attach(this);
    for (const char* member : kSequenceEventMembers)
        AddReal(member, -1.0, 0);
    messageEvents = new CKeyFrameStore(SEQ_KEY_MESSAGE);
    GC_WriteBarrier(this, messageEvents);
    moments = new CKeyFrameStore(SEQ_KEY_MOMENT);
    GC_WriteBarrier(this, moments);
}

// Unlike AddSubTrack, this leaves the track's parentTrack untouched.
void CSequence::AddTrack(CSequenceBaseTrack* track) {
    tracks.push_back(track);
    GC_WriteBarrier(this, track);
}

void CSequence::SetTracks(std::vector<CSequenceBaseTrack*> newTracks) {
    tracks.clear();
    for (CSequenceBaseTrack* track : newTracks)
        AddTrack(track);
}

bool CSequence::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    // The constructor creates both stores, so they are pushed without the null test a track's
    // optional store needs.
    GC_MarkListPush(messageEvents, false);
    GC_MarkListPush(moments, false);
    for (CSequenceBaseTrack* track : tracks)
        GC_MarkListPush(track, false);
    return true;
}
