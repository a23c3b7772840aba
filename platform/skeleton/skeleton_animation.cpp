// Timeline evaluation: the key before the time, the curve to the next key, and the blend of the
// keyed value into the skeleton.
#include "platform/skeleton/skeleton_animation.h"

#include <cmath>

namespace {

// Index of the last key at or before `time`, -1 when the time is before the first key.
int32_t KeyAt(const CSkelTimeline& t, float time) {
    // The scan stops at the first key later than `time`, so the keys must be in ascending time
    // order. Of keys that share a time, the last one wins. With keys at 0, 1 and 2, time 1.5 gives
    // index 1.
    int32_t found = -1;
    for (size_t i = 0; i < t.keys.size() && t.keys[i].time <= time; ++i)
        found = int32_t(i);
    return found;
}

// The timeline's value `v` at `time` (the key before when it is the last).
float ValueAt(const CSkelTimeline& t, int32_t k, float time, int v) {
    // `k` must be a real key index: callers test for -1 first and use the setup pose instead.
    const CSkelKey& a = t.keys[size_t(k)];
    // The last key holds its value for all later times, and this return also keeps the next line
    // from reading past the end.
    if (size_t(k) + 1 >= t.keys.size() || a.curve == SKEL_CURVE_STEPPED) return a.values[v];
    const CSkelKey& b = t.keys[size_t(k) + 1];
    const float span = b.time - a.time;
    // KeyAt returns the later of two keys at one time, so the span is positive for ascending keys;
    // the test keeps the division defined in other cases.
    const float f = span > 0 ? SkelCurve_Value(a, (time - a.time) / span) : 1.0f;
    // Linear keys of 10 at 1 s and 30 at 3 s give f = 0.25 at 1.5 s, so the value is 15.
    return a.values[v] + (b.values[v] - a.values[v]) * f;
}

// Shortest signed turn from `from` to `to`, in degrees.
float Turn(float from, float to) {
    // fmod keeps the sign of the difference and leaves it within ±360, so one correction is
    // enough. From 350 to 10 the difference is -340, which becomes +20.
    float r = std::fmod(to - from, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    if (r < -180.0f) r += 360.0f;
    return r;
}

// Alpha at or above 1 returns the target itself, with no rounding error and no overshoot.
float Blend(float current, float target, float alpha) {
    return alpha >= 1.0f ? target : current + (target - current) * alpha;
}

// Bone keys are relative to the setup pose: rotation, translation and shear are added to it, scale
// multiplies it. Before the first key the neutral 0 or 1 therefore blends the bone back towards
// its setup value.
void ApplyBone(const CSkelTimeline& t, CSkelSkeleton& s, float time, float alpha) {
    CSkelBone& bone = s.bones[size_t(t.target)];
    const CSkelBoneData& setup = *bone.data;
    const int32_t k = KeyAt(t, time);
    switch (t.kind) {
    case SKEL_TIMELINE_ROTATE: {
        const float target = setup.rotation + (k < 0 ? 0.0f : ValueAt(t, k, time, 0));
        // Blend would take the long way round here. From 350 towards 10 at alpha 0.5, Turn gives
        // 360, where a plain blend would give 180. The stored angle is not wrapped back into 0 to
        // 360.
        bone.rotation =
            alpha >= 1.0f ? target : bone.rotation + Turn(bone.rotation, target) * alpha;
        break;
    }
    case SKEL_TIMELINE_TRANSLATE:
        bone.x = Blend(bone.x, setup.x + (k < 0 ? 0.0f : ValueAt(t, k, time, 0)), alpha);
        bone.y = Blend(bone.y, setup.y + (k < 0 ? 0.0f : ValueAt(t, k, time, 1)), alpha);
        break;
    case SKEL_TIMELINE_SCALE:
        // A setup scale of 2 with a keyed 1.5 gives a target of 3.
        bone.scaleX =
            Blend(bone.scaleX, setup.scaleX * (k < 0 ? 1.0f : ValueAt(t, k, time, 0)), alpha);
        bone.scaleY =
            Blend(bone.scaleY, setup.scaleY * (k < 0 ? 1.0f : ValueAt(t, k, time, 1)), alpha);
        break;
    case SKEL_TIMELINE_SHEAR:
        bone.shearX =
            Blend(bone.shearX, setup.shearX + (k < 0 ? 0.0f : ValueAt(t, k, time, 0)), alpha);
        bone.shearY =
            Blend(bone.shearY, setup.shearY + (k < 0 ? 0.0f : ValueAt(t, k, time, 1)), alpha);
        break;
    default:
        break;
    }
}

void ApplySlot(const CSkelTimeline& t, CSkelSkeleton& s, float time, float alpha, bool keysOn) {
    CSkelSlot& slot = s.slots[size_t(t.target)];
    const int32_t k = KeyAt(t, time);
    if (t.kind == SKEL_TIMELINE_ATTACHMENT) {
        // An attachment is either switched or not, so this branch ignores alpha and depends on
        // `keysOn` alone.
        if (!keysOn) return;
        const std::string& name = k < 0 ? slot.data->attachment : t.keys[size_t(k)].name;
        // An empty name, keyed or from the setup data, clears the slot.
        slot.attachment = name.empty() ? nullptr : s.GetAttachment(t.target, name);
        return;
    }
    const CSkelColour& setup = slot.data->colour;
    // Unlike bone keys, colour keys are absolute: they replace the setup colour, which is used
    // only before the first key.
    const float target[4] = {
        k < 0 ? setup.r : ValueAt(t, k, time, 0), k < 0 ? setup.g : ValueAt(t, k, time, 1),
        k < 0 ? setup.b : ValueAt(t, k, time, 2), k < 0 ? setup.a : ValueAt(t, k, time, 3)};
    slot.colour.r = Blend(slot.colour.r, target[0], alpha);
    slot.colour.g = Blend(slot.colour.g, target[1], alpha);
    slot.colour.b = Blend(slot.colour.b, target[2], alpha);
    slot.colour.a = Blend(slot.colour.a, target[3], alpha);
}

void ApplyDrawOrder(const CSkelTimeline& t, CSkelSkeleton& s, float time) {
    const int32_t k = KeyAt(t, time);
    const std::vector<int32_t>* order = k < 0 ? nullptr : &t.keys[size_t(k)].order;
    // A time before the first key, or a key with an empty list, restores the order 0, 1, 2 and so
    // on. A list that is not empty must have an entry for every draw position.
    for (size_t i = 0; i < s.drawOrder.size(); ++i)
        s.drawOrder[i] = order && !order->empty() ? (*order)[i] : int32_t(i);
}

// A cubic from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2), at parameter u.
float Bezier(float p1, float p2, float u) {
    // Works on one axis at a time. The start point's term drops out because it is 0, and the end
    // point's coordinate is 1, so u = 0 gives 0 and u = 1 gives 1.
    const float v = 1.0f - u;
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}

} // namespace

float SkelCurve_Value(const CSkelKey& key, float t) {
    if (key.curve == SKEL_CURVE_STEPPED) return 0.0f;
    // Any kind other than stepped or Bezier is treated as linear.
    if (key.curve != SKEL_CURVE_BEZIER) return t;
    // The curve's x grows with u when the control points lie within the span: bisect for x = t.
    float lo = 0.0f, hi = 1.0f;
    // The fixed count always ends, and 40 halvings narrow the interval to the limits of float
    // precision. Elements 0 and 2 of `bezier` are the control points' x, 1 and 3 their y.
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2;
        if (Bezier(key.bezier[0], key.bezier[2], mid) < t)
            lo = mid;
        else
            hi = mid;
    }
    // With both control points at (0.5, 0), t = 0.5 is reached at u = 0.5, where y is 0.125: a
    // slow start.
    return Bezier(key.bezier[1], key.bezier[3], (lo + hi) / 2);
}

// Timelines run in stored order, so when two drive the same value the later one blends on top of
// the earlier, and at alpha 1 replaces it.
void SkelAnimation_Apply(const CSkelAnimation& animation, CSkelSkeleton& skeleton, float time,
                         float alpha, bool keysOn) {
    for (const CSkelTimeline& t : animation.timelines) {
        // Without this check KeyAt would return -1 and the target would be pulled to its setup
        // pose by a timeline that keys nothing.
        if (t.keys.empty()) continue;
        switch (t.kind) {
        case SKEL_TIMELINE_ROTATE:
        case SKEL_TIMELINE_TRANSLATE:
        case SKEL_TIMELINE_SCALE:
        case SKEL_TIMELINE_SHEAR:
            ApplyBone(t, skeleton, time, alpha);
            break;
        case SKEL_TIMELINE_ATTACHMENT:
        case SKEL_TIMELINE_COLOUR:
            ApplySlot(t, skeleton, time, alpha, keysOn);
            break;
        case SKEL_TIMELINE_DRAW_ORDER:
            if (keysOn) ApplyDrawOrder(t, skeleton, time);
            break;
        // Applying a pose reports no events; SkelAnimation_Events collects them separately.
        case SKEL_TIMELINE_EVENT:
            break;
        }
    }
}

void SkelAnimation_Events(const CSkelAnimation& animation, float lastTime, float time,
                          std::vector<const CSkelEvent*>* out) {
    for (const CSkelTimeline& t : animation.timelines) {
        if (t.kind != SKEL_TIMELINE_EVENT) continue;
        // The open lower end means that consecutive calls, each passing the previous `time` as
        // `lastTime`, report a key once. A key at 0 needs a negative `lastTime`. If `time` is
        // below `lastTime` nothing matches, so a looping caller has to split the range at the
        // wrap. The pointers refer to the animation's own keys and are valid only as long as those
        // are.
        for (const CSkelKey& key : t.keys)
            if (key.time > lastTime && key.time <= time) out->push_back(&key.event);
    }
}
