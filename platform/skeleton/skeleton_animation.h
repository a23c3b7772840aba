// Applying an animation's timelines to a skeleton at a time, blended by an alpha, and the event
// keys an animation passes between two times.
#pragma once

#include <vector>

#include "platform/skeleton/skeleton_pose.h"

// Applies every timeline at `time` (seconds within the animation). alpha 1 sets the keyed values;
// below 1 it moves bone and colour values that fraction of the way. Attachment and draw-order keys
// apply only when `keysOn` is set.
void SkelAnimation_Apply(const CSkelAnimation& animation, CSkelSkeleton& skeleton, float time,
                         float alpha, bool keysOn);
// Appends the event keys with lastTime < key time <= time.
void SkelAnimation_Events(const CSkelAnimation& animation, float lastTime, float time,
                          std::vector<const CSkelEvent*>* out);
// The curve's fraction for a fraction `t` of the span from one key to the next.
float SkelCurve_Value(const CSkelKey& key, float t);
