// The per-instance path and timeline record, made by the first setter that writes one of its
// fields.
#pragma once

#include <cstdint>

struct CInstancePathState {
    int32_t pathIndex = -1;
    float pathPosition = 0.0f;
    float pathPositionPrevious = 0.0f;
    float pathSpeed = 0.0f;
    float pathScale = 0.0f;
    float pathOrientation = 0.0f;
    int32_t pathEndAction = 0; // 0 stop, 1 restart, 2 continue, 3 reverse
    float pathXStart = 0.0f;
    float pathYStart = 0.0f;
    int32_t timelineIndex = -1;
    float timelinePositionPrevious = 0.0f;
    float timelinePosition = 0.0f;
    float timelineSpeed = 1.0f;
};
