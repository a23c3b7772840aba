// The path and timeline record of an instance and its setters.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"

namespace {

// Stores an instance's path and timeline values in a separate record that the setters reach
// through PathState. The first setter call creates the record, even when the value written equals
// the default. Only the two path positions are limited to 0 through 1; the other values are stored
// as given.
float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

} // namespace

// The other fields of a new record start at their defaults, such as index -1 and timeline speed 1.
CInstancePathState* CInstance::PathState() {
    if (!pathState) pathState = new CInstancePathState();
    return pathState;
}

void CInstance::SetPathIndex(int32_t value) {
    PathState()->pathIndex = value;
}
void CInstance::SetPathPosition(float value) {
    // 1.25 is stored as 1 and -0.5 as 0; a NaN fails both comparisons and stays NaN.
    PathState()->pathPosition = Clamp01(value);
}
void CInstance::SetPathPositionPrevious(float value) {
    PathState()->pathPositionPrevious = Clamp01(value);
}
void CInstance::SetPathSpeed(float value) {
    PathState()->pathSpeed = value;
}
void CInstance::SetPathScale(float value) {
    PathState()->pathScale = value;
}
void CInstance::SetPathOrientation(float value) {
    PathState()->pathOrientation = value;
}
void CInstance::SetPathEndAction(int32_t value) {
    PathState()->pathEndAction = value;
}
void CInstance::SetPathXStart(float value) {
    PathState()->pathXStart = value;
}
void CInstance::SetPathYStart(float value) {
    PathState()->pathYStart = value;
}
void CInstance::SetTimelineIndex(int32_t value) {
    PathState()->timelineIndex = value;
}
void CInstance::SetTimelinePosition(float value) {
    // Not clamped, unlike a path position.
    PathState()->timelinePosition = value;
}
void CInstance::SetTimelinePrevPosition(float value) {
    PathState()->timelinePositionPrevious = value;
}
void CInstance::SetTimelineSpeed(float value) {
    PathState()->timelineSpeed = value;
}
