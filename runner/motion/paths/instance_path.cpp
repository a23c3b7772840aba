// An instance following a path: starting a path and one step along it with the end actions.
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/motion/paths/motion_path.h"

namespace {

constexpr float kPi = 3.1415927f;

enum PathEndAction : int32_t {
    PATH_END_STOP = 0,
    PATH_END_RESTART = 1,
    PATH_END_CONTINUE = 2,
    PATH_END_REVERSE = 3,
};

// A path that can be followed: it exists and has a positive length.
CPath* FollowablePath(int32_t index, float* length) {
    CPath* path = Path_Get(index);
    if (!path) return nullptr;
    *length = path->GetLength();
    return *length > 0.0f ? path : nullptr;
}

} // namespace

void CInstance::StartPath(int32_t path, float pathSpeed, float scale, float orientation,
                          bool relative, int32_t endAction) {
    // Has to come before pathState is used below without a null test; UpdatePath shows that it can
    // be null.
    SetPathIndex(path);
    if (path < 0) return;
    float length = 0.0f;
    CPath* p = FollowablePath(path, &length);
    if (!p) {
        // A missing path, or one of zero length, leaves the instance with no path; UpdatePath
        // divides by that length.
        SetPathIndex(-1);
        return;
    }
    CInstancePathState* ps = pathState;
    ps->pathSpeed = pathSpeed;
    // A negative speed runs the path backwards, so it begins at the far end.
    ps->pathPosition = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    ps->pathPositionPrevious = ps->pathPosition;
    ps->pathScale = scale;
    if (scale < 0.0f) {
        ps->pathIndex = -1;
        return;
    }
    ps->pathOrientation = orientation;
    ps->pathEndAction = endAction;
    // pathXStart and pathYStart are where UpdatePath puts the path's first point. A relative start
    // puts it at the instance; otherwise it stays at its own coordinates and the instance jumps
    // onto the path.
    if (relative) {
        ps->pathXStart = x;
        ps->pathYStart = y;
    } else {
        PathPosition at = p->GetPosition(ps->pathPosition);
        SetPosition(at.x, at.y);
        PathPosition first = p->GetPosition(0.0f);
        ps->pathXStart = first.x;
        ps->pathYStart = first.y;
    }
}

bool CInstance::UpdatePath() {
    if (!pathState) return false;
    CInstancePathState* ps = pathState;
    float length = 0.0f;
    CPath* path = FollowablePath(ps->pathIndex, &length);
    if (!path) return false;

    float t = ps->pathPosition;
    float f = path->GetPosition(t).speed;
    // The pixel speed becomes a fraction of the length. With length 200, factor 100, scale 1 and
    // pathSpeed 4, each step adds 4 / 200 = 0.02. Scale 2 halves that to 0.01, so the speed in the
    // room stays the same on a path twice as large.
    float next = t + (f / (ps->pathScale * 100.0f)) * ps->pathSpeed / length;
    SetPathPosition(next);

    float r = ps->pathOrientation * kPi / 180.0f;
    float sn = std::sin(r);
    float cs = std::cos(r);
    bool ended = false;
    if (ps->pathPosition == 0.0f || ps->pathPosition == 1.0f) {
        ended = ps->pathSpeed != 0.0f;
        // Landing exactly on an end counts only when moving towards it. The raw next is tested, as
        // it still holds the overshoot that the actions below carry on.
        bool atStart = next < 0.0f || (next == 0.0f && ps->pathSpeed < 0.0f);
        bool atEnd = next > 1.0f || (next == 1.0f && ps->pathSpeed > 0.0f);
        switch (ps->pathEndAction) {
        case PATH_END_STOP:
            if (atStart || atEnd) {
                SetPathPosition(atStart ? 0.0f : 1.0f);
                // Only the index is dropped. The local path pointer still places the instance on
                // the end point below.
                ps->pathIndex = -1;
            }
            break;
        case PATH_END_RESTART:
            // The overshoot is kept: 1.03 goes on at 0.03, and -0.03 at 0.97.
            if (atStart) SetPathPosition(next + 1.0f);
            if (atEnd) SetPathPosition(next - 1.0f);
            break;
        case PATH_END_CONTINUE: {
            PathPosition first = path->GetPosition(0.0f);
            PathPosition last = path->GetPosition(1.0f);
            float dx = last.x - first.x;
            float dy = last.y - first.y;
            // The vector from first to last point, turned and scaled as in the placement below.
            // Moving the start by it makes the next lap begin where this one ended.
            float ddx = (sn * dy + cs * dx) * ps->pathScale;
            float ddy = (cs * dy - sn * dx) * ps->pathScale;
            if (atEnd) {
                ps->pathXStart += ddx;
                ps->pathYStart += ddy;
                SetPathPosition(next - 1.0f);
            } else if (atStart) {
                ps->pathXStart -= ddx;
                ps->pathYStart -= ddy;
                SetPathPosition(next + 1.0f);
            }
            break;
        }
        case PATH_END_REVERSE:
            if (atStart) {
                // The overshoot is mirrored at the end: -0.03 becomes 0.03, and 1.03 becomes 0.97
                // below. The speed's sign is forced, not toggled, so it always points away from
                // the end reached.
                SetPathPosition(-next);
                ps->pathSpeed = std::fabs(ps->pathSpeed);
            } else if (atEnd) {
                ps->pathSpeed = -std::fabs(ps->pathSpeed);
                SetPathPosition(2.0f - next);
            }
            break;
        default:
            SetPathPosition(1.0f);
            ps->pathIndex = -1;
            break;
        }
    }

    PathPosition p = path->GetPosition(ps->pathPosition);
    PathPosition q = path->GetPosition(0.0f);
    float u = p.x - q.x;
    float v = p.y - q.y;
    // The offset from the first point is rotated, scaled and added to the start. At orientation 90
    // an offset of (10, 0) becomes (0, -10), which is upwards as y grows downwards.
    float tx = (v * sn + u * cs) * ps->pathScale + ps->pathXStart;
    float ty = (v * cs - u * sn) * ps->pathScale + ps->pathYStart;
    // The differences need the old x and y, so this has to run before SetPosition.
    if (hspeed != tx - x) {
        hspeed = tx - x;
        ComputeSpeedDirection();
    }
    if (vspeed != ty - y) {
        vspeed = ty - y;
        ComputeSpeedDirection();
    }
    if (speed != 0.0f) {
        speed = 0.0f;
        ComputeHVSpeed();
    }
    SetPosition(tx, ty);
    return ended;
}
