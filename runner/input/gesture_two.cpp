// The two-finger recognisers: pinches and rotations, and how finger pairs start them.
#include "runner/data/ds/ds_map_api.h"
#include "runner/input/gesture_internal.h"
#include "runner/input/gui_transform.h"
#include "runner/layer/cameras/view_ports.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace {

// Passed to Gesture_PairBlocked as well as to the constructor, so both must use the same value for
// a kind.
enum Recogniser : int32_t { PINCH = 4, ROTATE = 5 };

// Degrees in one radian: multiplying turns radians into degrees, dividing does the reverse.
constexpr float kDegrees = 57.295776f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kOppositionAngle = 45.0f;

// Brings a difference of two angles to the shorter way round. From 350 to 10 degrees the plain
// difference is -340, which becomes +20.
float Wrap(float angle) {
    while (angle > kPi)
        angle -= 2 * kPi;
    while (angle < -kPi)
        angle += 2 * kPi;
    return angle;
}

// The angle of a vector: acos(dy / length), mirrored for a negative dx.
float AngleOf(float dx, float dy) {
    // A zero vector would divide by zero, so callers test for one first.
    const float length = std::hypot(dx, dy);
    // Rounding can push the quotient just past 1 or -1, where acos gives NaN, hence the clamp.
    const float a = std::acos(std::clamp(dy / length, -1.0f, 1.0f));
    // The result covers the full circle from 0 to 2 pi: (0, 1) gives 0, (1, 0) gives 90 degrees,
    // (0, -1) gives 180 and (-1, 0) gives 270.
    return dx >= 0 ? a : 2 * kPi - a;
}

float Cos(float degrees) {
    return std::cos(degrees / kDegrees);
}

// Fingers are held by id and looked up on each use, because a tracker may go away while the
// recogniser still has its end event to send.
class CTwoFingerGesture : public CGesture {
  public:
    CTwoFingerGesture(int32_t recogniser, int32_t a, int32_t b, int64_t t)
        : CGesture(recogniser), fingerA(a), fingerB(b) {
        state = 0;
        startTime = t;
        lastUpdate = t;
    }
    bool UsesDevice(int32_t d) const override {
        const GestureFinger* a = Gesture_FindFinger(fingerA);
        const GestureFinger* b = Gesture_FindFinger(fingerB);
        return (a && a->device == d) || (b && b->device == d);
    }
    bool UsesFinger(int32_t finger) const override {
        return finger == fingerA || finger == fingerB;
    }
    int32_t FingerCount() const override { return 2; }

  protected:
    int32_t fingerA, fingerB;
    // Set by Begin and not moved afterwards, so all events of one gesture report the centre and
    // view it started with.
    float centreX = 0, centreY = 0;
    int32_t view = -1;

    // Either finger gone or lifted.
    bool Ending() const {
        // A false result guarantees that both trackers exist and have a sample. Begin, Distance,
        // Moved and Angle dereference them without a test, so they may run only after this check
        // in the same update.
        const GestureFinger* a = Gesture_FindFinger(fingerA);
        const GestureFinger* b = Gesture_FindFinger(fingerB);
        return !a || !b || a->ended || b->ended || !a->Latest() || !b->Latest();
    }

    // The two-finger map with the fingers and the centre under the given key prefix.
    int32_t SendEvent(const char* centre, const char* raw, const char* gui) const {
        const int32_t map = DsMap_Create(0);
        DsMap_AddReal(map, "gesture", id);
        const GestureFinger* fingers[2] = {Gesture_FindFinger(fingerA),
                                           Gesture_FindFinger(fingerB)};
        // An end event can be sent after a tracker has gone; its device is then given as -1 and
        // its window position as 0, 0.
        DsMap_AddReal(map, "touch1", fingers[0] ? fingers[0]->device : -1);
        DsMap_AddReal(map, "touch2", fingers[1] ? fingers[1]->device : -1);
        for (int32_t n = 0; n < 2; ++n) {
            const GestureSample* s = fingers[n] ? fingers[n]->Latest() : nullptr;
            const int32_t x = s ? s->x : 0, y = s ? s->y : 0;
            int32_t rx, ry, gx, gy;
            Gesture_WindowToRoom(view, x, y, rx, ry);
            Display_WindowToGUI(x, y, gx, gy);
            const std::string k = std::to_string(n + 1);
            DsMap_AddReal(map, ("posX" + k).c_str(), rx);
            DsMap_AddReal(map, ("posY" + k).c_str(), ry);
            DsMap_AddReal(map, ("rawposX" + k).c_str(), x);
            DsMap_AddReal(map, ("rawposY" + k).c_str(), y);
            DsMap_AddReal(map, ("guiposX" + k).c_str(), gx);
            DsMap_AddReal(map, ("guiposY" + k).c_str(), gy);
        }
        int32_t rx, ry, gx, gy;
        // The conversions take whole pixels while the raw entries keep the fraction: fingers at x
        // 101 and 104 give a raw centre of 102.5, converted from 102.
        Gesture_WindowToRoom(view, int32_t(centreX), int32_t(centreY), rx, ry);
        Display_WindowToGUI(int32_t(centreX), int32_t(centreY), gx, gy);
        DsMap_AddReal(map, (std::string(centre) + "X").c_str(), rx);
        DsMap_AddReal(map, (std::string(centre) + "Y").c_str(), ry);
        DsMap_AddReal(map, (std::string(raw) + "X").c_str(), centreX);
        DsMap_AddReal(map, (std::string(raw) + "Y").c_str(), centreY);
        DsMap_AddReal(map, (std::string(gui) + "X").c_str(), gx);
        DsMap_AddReal(map, (std::string(gui) + "Y").c_str(), gy);
        return map;
    }

    // Gathers the receivers at the centre: the first subtype is collected without accumulating and
    // the rest add to it, so an instance with any one of the events receives those that follow.
    void Begin(int32_t first, std::initializer_list<int32_t> more) {
        const GestureSample* a = Gesture_FindFinger(fingerA)->Latest();
        const GestureSample* b = Gesture_FindFinger(fingerB)->Latest();
        centreX = (float(a->x) + float(b->x)) * 0.5f;
        centreY = (float(a->y) + float(b->y)) * 0.5f;
        view = GR_FindViewAtWindowPoint(int32_t(centreX), int32_t(centreY));
        Gesture_CollectInstances(first, int32_t(centreX), int32_t(centreY), instances, false);
        for (int32_t subtype : more)
            Gesture_CollectInstances(subtype, int32_t(centreX), int32_t(centreY), instances, true);
    }
};

class CGesturePinch final : public CTwoFingerGesture {
  public:
    CGesturePinch(int32_t a, int32_t b, int64_t t) : CTwoFingerGesture(PINCH, a, b, t) {}

    void Update(int64_t) override {
        const bool ending = Ending();
        // If a finger is lifted before the first update the pinch ends silently, so an end event
        // is not sent without a start.
        if (state == 0) {
            if (ending) {
                state = -1;
                return;
            }
            Begin(GESTURE_PINCH_IN, {GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END});
            // The starting gap is the base of the absolute scale, and the previous gap that of the
            // relative one.
            startDistance = previousDistance = Distance();
            Queue(GESTURE_PINCH_START, 1, 1);
            state = 1;
            return;
        }
        if (ending) {
            Queue(GESTURE_PINCH_END, 1, 1);
            state = -1;
            return;
        }
        // Scales are worked out only when a finger's newest sample differs in position from the
        // one before.
        if (!Moved(fingerA) && !Moved(fingerB)) return;
        const float d = Distance();
        // Fingers that began at the same point have no base to scale from, so 1 is used in place
        // of a division by zero.
        const float absolute = startDistance > 0 ? d / startDistance : 1.0f;
        if (previousDistance <= 0) return;
        // With a gap of 2 inches at the start, 3 at the last change and 3.6 now, relative is 1.2
        // and absolute 1.8, and a pinch out is sent. An unchanged gap, as when the fingers circle
        // each other, sends nothing.
        const float relative = d / previousDistance;
        previousDistance = d;
        if (relative > 1)
            Queue(GESTURE_PINCH_OUT, relative, absolute);
        else if (relative < 1)
            Queue(GESTURE_PINCH_IN, relative, absolute);
    }

  private:
    float startDistance = 0, previousDistance = 0;

    // A finger with a single sample has nothing to compare with and counts as still.
    static bool Moved(int32_t finger) {
        const GestureFinger* f = Gesture_FindFinger(finger);
        const GestureSample* now = f->Latest();
        const GestureSample* before = f->Before(now);
        return before && (before->x != now->x || before->y != now->y);
    }

    float Distance() const {
        const GestureSample* a = Gesture_FindFinger(fingerA)->Latest();
        const GestureSample* b = Gesture_FindFinger(fingerB)->Latest();
        return Gesture_DistanceInches(float(b->x - a->x), float(b->y - a->y));
    }

    void Queue(int32_t kind, float relative, float absolute) {
        const int32_t map = SendEvent("midpoint", "rawmidpoint", "guimidpoint");
        DsMap_AddReal(map, "relativescale", relative);
        DsMap_AddReal(map, "absolutescale", absolute);
        Gesture_Queue(kind, map, instances);
    }
};

class CGestureRotate final : public CTwoFingerGesture {
  public:
    CGestureRotate(int32_t a, int32_t b, int64_t t) : CTwoFingerGesture(ROTATE, a, b, t) {}

    void Update(int64_t) override {
        const bool ending = Ending();
        if (state == 0) {
            if (ending) {
                state = -1;
                return;
            }
            Begin(GESTURE_ROTATING, {GESTURE_ROTATE_START, GESTURE_ROTATE_END});
            Angle(previousAngle);
            Queue(GESTURE_ROTATE_START, 0, 0);
            state = 1;
            return;
        }
        if (ending) {
            // The end event carries no new turn, only the total since the start.
            Queue(GESTURE_ROTATE_END, 0, totalTurn * kDegrees);
            state = -1;
            return;
        }
        float angle = 0;
        // Coinciding fingers have no direction, so the last known angle is kept and the next
        // usable one is measured against it.
        if (!Angle(angle) || angle == previousAngle) return;
        // Each change is wrapped but the sum is not, so the total passes 360 degrees when the
        // fingers go round more than once. Its sign gives the direction.
        const float change = Wrap(angle - previousAngle);
        totalTurn += change;
        previousAngle = angle;
        Queue(GESTURE_ROTATING, change * kDegrees, totalTurn * kDegrees);
    }

  private:
    float previousAngle = 0, totalTurn = 0;

    // The angle of the line from A to B in inches; false when the fingers coincide.
    bool Angle(float& angle) const {
        const GestureSample* a = Gesture_FindFinger(fingerA)->Latest();
        const GestureSample* b = Gesture_FindFinger(fingerB)->Latest();
        const float dx = b->xInches - a->xInches, dy = b->yInches - a->yInches;
        // The output is left untouched on failure.
        if (dx == 0 && dy == 0) return false;
        angle = AngleOf(dx, dy);
        return true;
    }

    void Queue(int32_t kind, float relative, float absolute) {
        const int32_t map = SendEvent("pivot", "rawpivot", "guipivot");
        DsMap_AddReal(map, "relativeangle", relative);
        DsMap_AddReal(map, "absoluteangle", absolute);
        Gesture_Queue(kind, map, instances);
    }
};

// The finger pairs, A before B in creation order, neither ended.
template <class Visit> void ForEachPair(Visit visit) {
    auto& fingers = Gesture_Fingers();
    // Each pair is visited once: three fingers give (0,1), (0,2) and (1,2). Pairs lacking a sample
    // are skipped, so the visitors can use Latest without a null test.
    for (size_t i = 0; i < fingers.size(); ++i)
        for (size_t j = i + 1; j < fingers.size(); ++j)
            if (!fingers[i]->ended && !fingers[j]->ended && fingers[i]->Latest() &&
                fingers[j]->Latest())
                visit(*fingers[i], *fingers[j]);
}

} // namespace

void Gesture_DetectPinch(int64_t t) {
    ForEachPair([t](GestureFinger& A, GestureFinger& B) {
        // A pinch and a rotation may share the same two fingers, but a finger already paired
        // cannot join a pinch with a third.
        if (Gesture_PairBlocked(PINCH, A.id, B.id)) return;
        const GestureSample* a = A.Latest();
        const GestureSample* b = B.Latest();
        // Movement is counted from where each finger went down, not from the previous frame.
        const float dAx = a->xInches - A.start.xInches, dAy = a->yInches - A.start.yInches;
        const float dBx = b->xInches - B.start.xInches, dBy = b->yInches - B.start.yInches;
        const float lengthA = std::hypot(dAx, dAy), lengthB = std::hypot(dBx, dBy);
        const float limit = g_GestureSettings.pinchDistance;
        // One finger beyond the limit is enough, so a pinch with the other held still is
        // recognised.
        if (lengthA * lengthA <= limit * limit && lengthB * lengthB <= limit * limit) return;
        float ux = b->xInches - a->xInches, uy = b->yInches - a->yInches;
        const float gap = std::hypot(ux, uy);
        // With no gap there is no direction, and a zero vector makes both cosines below 0.
        if (gap > 0) {
            ux /= gap;
            uy /= gap;
        } else {
            ux = uy = 0;
        }
        // The cosine of the angle between a finger's movement and the line to the other finger: 1
        // is straight towards it, -1 straight away. B's is negated because the line runs from A to
        // B. With B to the right of A, A moving right and B moving left both give 1.
        const float cA = lengthA > 0 ? (dAx * ux + dAy * uy) / lengthA : 0;
        const float cB = lengthB > 0 ? -(dBx * ux + dBy * uy) / lengthB : 0;
        // At 45 degrees the limit is about 0.707, so a movement counts as towards above 0.707 and
        // as away below the negative of its own limit.
        const float towards = Cos(g_GestureSettings.pinchAngleTowards);
        const float away = Cos(g_GestureSettings.pinchAngleAway);
        const bool aMoves = cA > towards || cA < -away;
        const bool bMoves = cB > towards || cB < -away;
        // If one finger has hardly moved, the other decides alone, which also avoids dividing by a
        // length near zero. If both moved, their directions must be within 45 degrees of opposite
        // and at least one must follow the joining line. Two fingers swiping side by side have a
        // cosine near 1 and are refused.
        bool start;
        if (lengthA < 0.001f)
            start = bMoves;
        else if (lengthB < 0.001f)
            start = aMoves;
        else
            start = (dAx * dBx + dAy * dBy) / (lengthA * lengthB) < -Cos(kOppositionAngle) &&
                    (aMoves || bMoves);
        if (start) Gesture_Append(new CGesturePinch(A.id, B.id, t));
    });
}

void Gesture_DetectRotate(int64_t t) {
    ForEachPair([t](GestureFinger& A, GestureFinger& B) {
        if (Gesture_PairBlocked(ROTATE, A.id, B.id)) return;
        // Walks back through both fingers' samples from the newest, adding up the turn of the line
        // between them until both are older than t0.
        const int64_t t0 = t - g_GestureSettings.rotateTime;
        const GestureSample* a = A.Latest();
        const GestureSample* b = B.Latest();
        int64_t earliest = INT64_MAX;
        float turn = 0, previous = 0;
        bool havePrevious = false;
        while (a && b && (a->time >= t0 || b->time >= t0)) {
            earliest = std::min(earliest, std::min(a->time, b->time));
            const float dx = b->xInches - a->xInches, dy = b->yInches - a->yInches;
            // Samples where the fingers coincide are skipped; the next usable angle is compared
            // with the last one seen.
            if (dx != 0 || dy != 0) {
                const float angle = AngleOf(dx, dy);
                if (havePrevious) {
                    const float next = turn + Wrap(angle - previous);
                    // Stops when the total would change sign, keeping the turn of the latest
                    // movement in one direction. A small step back is tolerated: 3 degrees
                    // followed by -1 leaves 2.
                    if ((turn > 0 && next < 0) || (turn < 0 && next > 0)) break;
                    turn = next;
                }
                previous = angle;
                havePrevious = true;
            }
            // The finger with the newer sample steps back, or both when the times are equal, which
            // keeps the pair close in time. Both steps are chosen before either pointer changes,
            // since each comparison needs the old pair. At the oldest sample Before gives null and
            // the walk ends.
            const GestureSample* stepA = a->time >= b->time ? A.Before(a) : a;
            const GestureSample* stepB = b->time >= a->time ? B.Before(b) : b;
            a = stepA;
            b = stepB;
        }
        // The walk must have reached a sample at or before t0, so fingers that have just gone down
        // do not start a rotation. The turn was summed backwards in time and its sign is reversed,
        // so just its size is compared; the default 5 degrees is about 0.087 radians.
        if (earliest <= t0 && std::fabs(turn) > g_GestureSettings.rotateAngle / kDegrees)
            Gesture_Append(new CGestureRotate(A.id, B.id, t));
    });
}
