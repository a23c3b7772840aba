// CSkeletonInstance: life, animations on tracks, frames, posing from the image index, world
// transforms with the rotated bounds, and the animation events scripts receive.
#include "runner/sequence/skeleton_instance.h"

#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/core/values/positive_mod.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/data/async/async_load.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/sequence/skeleton_sprite.h"

// Keeps one skeleton's animation state in step with an image index. SetAnimation and SetFrame
// change the tracks and may raise needsPose; Pose then turns the step from lastFrame into seconds,
// advances or rewinds the tracks, applies them to the bones and finishes in UpdateWorld, which
// builds the bounds. Key events raised on the way reach whichever instance this pointer names, so
// UpdateForInstance sets it around its Pose call and puts the old value back. When the data was
// not valid at construction, CreateSkeleton does not run, and much of the code checks for a null
// skeleton or state first.
CInstance* Skeleton_CurrentInstance = nullptr;

namespace {

constexpr int32_t kOtherAnimationUpdate = 58;
constexpr int32_t kOtherAnimationEvent = 59;
constexpr double kPi = 3.14159265358979323846;

// The game speed in whole frames per second.
int32_t WholeFps() {
    return int32_t(g_FrameClock.GetFPS());
}

// Key events reach the current instance's Animation Event with their values in async_load.
void OnAnimationEvent(SkelEventType type, CSkelTrackEntry& entry, const CSkelEvent* event) {
    CInstance* self = Skeleton_CurrentInstance;
    if (type != SKEL_EVENT_EVENT || !self || !event) return;
    const std::string text = event->hasString ? event->stringValue : event->data->stringValue;
    g_AsyncLoad =
        DsMap_Create(5, "name", 0.0, event->data->name.c_str(), "track", double(entry.trackIndex),
                     nullptr, "integer", double(event->intValue), nullptr, "float",
                     double(event->floatValue), nullptr, "string", 0.0, text.c_str());
    // The map lives just for this call: it is destroyed right after, so a script that needs the
    // values later has to copy them.
    PerformEventInstance(self, self, EVENT_OTHER, kOtherAnimationEvent);
    {
        DsLock lock;
        DsMap_DestroyIfExists(g_AsyncLoad);
    }
    g_AsyncLoad = -1;
}

// Moves the entries a track mixes from back with it; time never goes below 0.
void RewindMixingFrom(CSkelTrackEntry& entry, float delta) {
    CSkelTrackEntry* from = entry.mixingFrom.get();
    if (!from) return;
    RewindMixingFrom(*from, delta);
    from->trackTime = std::max(0.0f, from->trackTime + delta * from->timeScale);
    // The mix itself goes forward even here: a delta of -0.1 adds 0.1.
    entry.mixTime += std::fabs(delta);
}

} // namespace

CSkeletonInstance::CSkeletonInstance(CSkeletonSprite* skeletonSprite) : data(skeletonSprite) {
    if (data && data->IsValid()) CreateSkeleton();
}

CSkeletonInstance::~CSkeletonInstance() {
    ReleaseSkinObject();
}

void CSkeletonInstance::CreateSkeleton() {
    // Rooms grow downward: the skeleton's y axis is turned to match before any pose.
    Skel_SetYDown(true);
    skeleton = std::make_unique<CSkelSkeleton>(data->data.get());
    stateData = std::make_unique<CSkelStateData>(data->data.get());
    state = std::make_unique<CSkelAnimationState>(stateData.get());
    state->rendererObject = this;
    state->listener = [](CSkelAnimationState&, SkelEventType type, CSkelTrackEntry& entry,
                         const CSkelEvent* event) { OnAnimationEvent(type, entry, event); };
    if (!data->data->animations.empty()) SetAnimation(nullptr, true, nullptr);
    SetSkinByName(nullptr);
    bounds = std::make_unique<CSkelBounds>();
}

CSkeletonInstance* CSkeletonInstance::CopyFrom(const CSkeletonInstance* source) {
    auto* copy = new CSkeletonInstance(source->data);
    if (!copy->skeleton || !source->skeleton) return copy;
    // Tracks may have gaps; passing the index on keeps an animation on the track it had.
    for (size_t t = 0; t < source->state->tracks.size(); ++t) {
        const CSkelTrackEntry* entry = source->state->tracks[t].get();
        if (entry && entry->animation)
            copy->SetAnimationExt(entry->animation->name.c_str(), int32_t(t), true, nullptr);
    }
    if (source->skinObject) {
        copy->SetSkin(source->skinObject);
    } else {
        const std::string skin = source->GetSkinName();
        copy->SetSkinByName(skin.empty() ? nullptr : skin.c_str());
    }
    copy->CopyCustomAttachments(*source);
    for (const CSkelSlot& slot : source->skeleton->slots)
        if (slot.attachment)
            copy->SetAttachment(slot.data->name.c_str(), slot.attachment->name.c_str());
    // Handed over after the tracks are set, so the source's mix times do not act on the switches
    // above.
    copy->stateData->mixes = source->stateData->mixes;
    copy->drawCollision = source->drawCollision;
    copy->skeleton->x = -source->skeleton->x;
    const CSkelBone& root = source->skeleton->bones.front();
    copy->Pose(source->lastFrame, source->skeleton->x, source->skeleton->y, root.scaleX,
               root.scaleY, source->lastAngle, nullptr, nullptr);
    // No direction yet, so the copy's first step is not read as a wrap.
    copy->lastDirection = 0;
    copy->needsPose = false;
    return copy;
}

double CSkeletonInstance::FrameRate(const CSprite* sprite) {
    // Without a sprite, or with speed type 1, a frame lasts as long as a game frame.
    if (sprite && sprite->playbackSpeedType != 1) return sprite->playbackSpeed;
    return g_FrameClock.GetFPS();
}

int32_t CSkeletonInstance::GetAnimationFrames(CSkeletonInstance* animation, CSprite* sprite,
                                              int32_t track) {
    if (animation) return int32_t(animation->GetAnimationFramesOf(sprite, track));
    if (!sprite || !sprite->skeletonData || !sprite->skeletonData->IsValid()) return 0;
    const auto& animations = sprite->skeletonData->data->animations;
    // With no record nothing is playing, so the first animation stands for track 0 and other
    // tracks have no frames.
    if (track != 0 || animations.empty()) return 0;
    return int32_t(double(animations.front().duration) * FrameRate(sprite));
}

const CSkelAnimation* CSkeletonInstance::Find(const char* name) const {
    if (!skeleton) return nullptr;
    const CSkelData& d = *data->data;
    if (!name) return d.animations.empty() ? nullptr : &d.animations.front();
    return d.FindAnimation(name);
}

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, CInstance* instance) {
    return SetAnimationExt(name, 0, loop, instance);
}

bool CSkeletonInstance::SetAnimationExt(const char* name, int32_t track, bool loop,
                                        CInstance* instance) {
    if (track < 0 || (name == nullptr && track != 0)) return false;
    const CSkelAnimation* animation = Find(name);
    if (!animation) return false;
    const CSkelTrackEntry* current = state->GetCurrent(track);
    if (current && current->animation && stateData->GetMix(current->animation, animation) == 0) {
        state->SetEmptyAnimation(track, 0);
        if (instance && instance->image_speed == 0) state->Update(0.001f);
    }
    const CSkelTrackEntry* entry = state->SetAnimation(track, animation, loop);
    // False is not failure: it also comes back for a change that took place on another track or
    // without a mix. True means track 0 is now mixing.
    if (track != 0) return false;
    currentAnimation = animation;
    // A direct change restarts the frame count and asks for a pose; during a mix lastFrame is
    // kept, so the step Pose measures carries on.
    if (entry->mixDuration == 0) {
        lastFrame = 0;
        needsPose = true;
        return false;
    }
    return true;
}

void CSkeletonInstance::ClearTrack(int32_t track, bool mixOut, float duration) {
    if (!state || !state->GetCurrent(track)) return;
    if (mixOut)
        state->SetEmptyAnimation(track, duration);
    else
        state->ClearTrack(track);
}

bool CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
    return stateData && stateData->SetMixByNames(from, to, duration);
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const {
    const CSkelTrackEntry* e = state ? state->GetCurrent(track) : nullptr;
    return e && e->animation ? e->animation->name : "";
}

bool CSkeletonInstance::IsLooping(int32_t track) const {
    const CSkelTrackEntry* e = state ? state->GetCurrent(track) : nullptr;
    return e && e->loop;
}

bool CSkeletonInstance::IsAnimationFinished(int32_t track) const {
    const CSkelTrackEntry* e = state ? state->GetCurrent(track) : nullptr;
    return e && !e->loop && e->trackTime >= e->Duration();
}

float CSkeletonInstance::GetAnimationFramesOf(CSprite* sprite, int32_t track) const {
    const CSkelTrackEntry* e = state ? state->GetCurrent(track) : nullptr;
    if (!e || !e->animation) return 0;
    return float(double(e->Duration()) * FrameRate(sprite));
}

float CSkeletonInstance::GetFrame(int32_t track) const {
    const CSkelTrackEntry* e = state ? state->GetCurrent(track) : nullptr;
    const int32_t r = WholeFps();
    if (!e || !e->animation || r <= 0) return 0;
    // Track time keeps growing over loops, so it is wrapped: at 30 frames a second, 2.5 s into a 2
    // s animation is 75 mod 60, frame 15.
    return Float_PositiveMod(float(r) * e->trackTime, float(r) * e->Duration());
}

void CSkeletonInstance::SetFrame(int32_t track, float frame) {
    CSkelTrackEntry* e = state ? state->GetCurrent(track) : nullptr;
    const int32_t r = WholeFps();
    if (!e || !e->animation || r <= 0) return;
    e->trackTime = Float_PositiveMod(frame, float(r) * e->Duration()) / float(r);
    // Events are reported from the new time on, not for the jump.
    e->trackLast = e->trackTime;
    // AnimationTime is worked out from the track's time, so it is read after the new time is set.
    e->animationLast = e->AnimationTime();
    // The image index has not changed, so without this flag Pose would take the jump for no
    // change.
    needsPose = true;
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const {
    // A null name is refused here, while SetAnimation takes it as the first animation.
    const CSkelAnimation* a = name ? Find(name) : nullptr;
    if (!a) {
        RunnerConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return a->duration;
}

int32_t CSkeletonInstance::GetAnimationFramesByName(const char* name) const {
    const CSkelAnimation* a = name ? Find(name) : nullptr;
    if (!a) {
        RunnerConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Rounded to the nearest frame: 0.99 s at 30 gives 29.7, so 30, where GetAnimationFramesOf
    // keeps the fraction.
    return int32_t(double(WholeFps()) * a->duration + 0.5);
}

bool CSkeletonInstance::GetEventFrames(const char* animation, const char* event,
                                       std::vector<double>* frames) const {
    const CSkelAnimation* a = animation ? Find(animation) : nullptr;
    if (!a) {
        RunnerConsole->Output("WARNING: Could not find animation \"%s\"\n", animation);
        return false;
    }
    if (a->timelines.empty()) {
        RunnerConsole->Output("WARNING: Animation \"%s\" has no timelines\n", animation);
        return false;
    }
    const CSkelTimeline* events = nullptr;
    for (const CSkelTimeline& t : a->timelines)
        if (t.kind == SKEL_TIMELINE_EVENT) {
            events = &t;
            break;
        }
    if (!events) {
        RunnerConsole->Output("WARNING: Could not find any events in animation \"%s\"\n",
                              animation);
        return false;
    }
    // Cleared after the checks above, so those failures leave the caller's vector as it was.
    frames->clear();
    for (const CSkelKey& key : events->keys)
        if (key.event.data->name == event)
            frames->push_back(double(key.time) * g_FrameClock.GetFPS());
    if (frames->empty()) {
        RunnerConsole->Output(
            "WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", event,
            animation);
        return false;
    }
    return true;
}

void CSkeletonInstance::RewindTracks(float delta) {
    for (auto& owned : state->tracks) {
        CSkelTrackEntry* e = owned.get();
        if (!e) continue;
        e->trackTime += delta;
        RewindMixingFrom(*e, delta);
        const float d = e->Duration();
        // A loop re-enters from its end: -0.5 in a 2 s animation becomes 1.5. Without a loop, or
        // with length 0, where fmod would give NaN, time stops at 0.
        if (e->trackTime < 0) e->trackTime = e->loop && d > 0 ? d - std::fmod(-e->trackTime, d) : 0;
        // Going back reports no events.
        e->trackLast = e->trackTime;
        e->animationLast = e->AnimationTime();
    }
}

bool CSkeletonInstance::Pose(float a, float x, float y, float xscale, float yscale, float angle,
                             CInstance* instance, CSprite* sprite) {
    if (!skeleton) return false;
    const bool moved = std::fabs(double(lastFrame) - a) > g_MathEpsilon;
    const bool same = !needsPose && !moved && skeleton->x == x && skeleton->y == y &&
                      skeleton->scaleX == xscale && skeleton->scaleY == yscale &&
                      lastAngle == angle;
    bool applied = false;
    if (same) {
        // Nothing changed and there is no event to run: the world transforms and bounds of the
        // last pose still stand.
        if (!instance) return false;
    } else {
        if (!sprite && instance) sprite = Sprite_Get(instance->sprite_index);
        const double rate = FrameRate(sprite);
        const double secondsPerFrame = rate != 0 ? 1.0 / rate : 0.0;
        const CSkelTrackEntry* t0 = state->GetCurrent(0);
        const float n = t0 && t0->animation ? float(double(t0->Duration()) * rate) : 0.0f;
        if (needsPose && n == 0) {
            state->Update(1.0f);
        } else if (moved && a != lastFrame) {
            const float step = a - lastFrame;
            // A step under half the animation shows a direction; a longer one is taken for a wrap
            // and gives 0. With n = 60, 57 to 59 gives 1 and 59 to 1 gives 0.
            const int32_t direction = n / 2 > std::fabs(step) ? (step > 0 ? 1 : -1) : 0;
            float target = a;
            // Undoes a wrap: after going forward, 59 to 1 of 60 has target 61 and a delta of 2
            // frames; after going back, 1 to 59 counts from 61 and the delta is -2 frames.
            if (lastDirection < 0 && a > lastFrame)
                lastFrame += n;
            else if (lastDirection > 0 && a < lastFrame)
                target = a + n;
            float delta = float(double(target - lastFrame) * secondsPerFrame);
            // The state is not run backwards: a negative delta goes to RewindTracks and the update
            // that follows gets 0. NaN is taken as 0.
            if (delta < 0 || std::isnan(delta)) {
                RewindTracks(std::isnan(delta) ? 0.0f : delta);
                delta = 0;
            }
            state->Update(delta);
            lastFrame = Float_PositiveMod(a, n);
            lastDirection = direction;
        } else if (needsPose && a == lastFrame) {
            state->Update(0);
        }
        state->Apply(*skeleton);
        skeleton->x = x;
        skeleton->y = y;
        skeleton->scaleX = xscale;
        skeleton->scaleY = yscale;
        lastAngle = angle;
        needsPose = false;
        applied = true;
    }
    // Runs before UpdateWorld, so bone changes made in the event still reach the transforms and
    // bounds. It also runs when the pose is unchanged.
    if (instance && instance->kind == OBJECT_KIND_INSTANCE)
        PerformEventInstance(instance, instance, EVENT_OTHER, kOtherAnimationUpdate);
    UpdateWorld();
    return applied;
}

bool CSkeletonInstance::UpdateForInstance(CInstance* instance) {
    // The frames the image index wrapped by since the last pose count too.
    const float frame = instance->GetImageIndex() + instance->pendingFrames;
    // Read first, then zeroed, so wrapped frames are not counted twice.
    instance->pendingFrames = 0;
    CInstance* previous = Skeleton_CurrentInstance;
    // Key events raised while posing look here for their instance; the old value is put back
    // because the call may come from inside another instance's work.
    Skeleton_CurrentInstance = instance;
    // No instance is passed, so no Animation Update event runs; the sprite is given because Pose
    // could not look it up without one.
    const bool applied =
        Pose(frame, instance->x, instance->y, instance->image_xscale, instance->image_yscale,
             instance->image_angle, nullptr, Sprite_Get(instance->sprite_index));
    Skeleton_CurrentInstance = previous;
    return applied;
}

void CSkeletonInstance::UpdateWorld() {
    if (!skeleton) return;
    skeleton->UpdateWorldTransform();
    // Builds the polygons anew from the bones, so the turn below is applied once, not added to the
    // last.
    bounds->Update(*skeleton, true);
    // The y axis grows downward, so the minus makes angles turn counterclockwise on screen: at 90
    // an offset of 1,0 becomes 0,-1, straight up.
    const double t = -double(lastAngle) * kPi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    const double x0 = skeleton->x, y0 = skeleton->y;
    for (auto& polygon : bounds->polygons)
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            const double dx = polygon[i] - x0, dy = polygon[i + 1] - y0;
            polygon[i] = float(x0 + c * dx - s * dy);
            polygon[i + 1] = float(y0 + s * dx + c * dy);
        }
    // The box has to follow the turned polygons, since GetBoundingBox, GetMinMax and the pixel
    // scans read it.
    bounds->UpdateBox();
}
