// The linear and potential-field planners over the room's placement tests.
#include "runner/motion/paths/motion_planner.h"

#include <cmath>
#include <vector>

#include "runner/core/instances/instance.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/collision/collision_queries.h"

namespace {

constexpr float kPi = 3.1415927f;
// As a target this value selects the two whole-room tests in Free; other values go to the test by
// name.
constexpr int32_t kAllInstances = -3;
// The limit is on steps in a row. Motion_PotentialPath counts up while the route's length stays
// the same and starts again from 0 once it grows, so it gives up on the 101st such step.
constexpr int32_t kMostAttemptsWithoutProgress = 100;

// One set of settings serves every instance, and both the single potential step and the whole
// potential path read it.
PotentialSettings g_settings;

// True when the instance could stand at (x, y). checkAll matters only for the target -3. The test
// against a named target reports a hit, so its answer is turned round.
bool Free(CInstance* instance, float x, float y, MotionObstacles o) {
    if (o.target == kAllInstances) {
        return o.checkAll ? Command_PlaceEmpty(instance, x, y, kAllInstances)
                          : Command_PlaceFree(instance, x, y);
    }
    return !Command_PlaceMeeting(instance, o.target, x, y);
}

void MoveTo(CInstance* instance, float x, float y) {
    // The direction has to be taken before the move. Afterwards both points would be the same and
    // the direction would come out as 0.
    instance->SetDirection(Motion_PointDirection(instance->x, instance->y, x, y));
    instance->SetPosition(x, y);
}

float Distance(const CInstance* instance, float x, float y) {
    const float dx = x - instance->x;
    const float dy = y - instance->y;
    return std::sqrt(dx * dx + dy * dy);
}

bool AtGoal(const CInstance* instance, float x, float y) {
    // An exact comparison is enough, because the last step passes on the goal's own coordinates
    // and not a computed sum.
    return instance->x == x && instance->y == y;
}

// Angle in [0, 360).
float Wrap360(float a) {
    // fmod keeps the sign of its argument, so -30 stays -30 here and the next line makes it 330,
    // while 370 becomes 10.
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// Takes one step of s in direction a if the turn, a point further ahead and the landing point all
// pass. On failure the instance is left untouched, so the caller can go on to the next angle.
bool TryDirection(CInstance* instance, float a, float s, MotionObstacles o) {
    float turn = std::fabs(Wrap360(a) - Wrap360(instance->direction));
    // Takes the shorter way round: 350 and 10 differ by 340, which is a turn of 20.
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > g_settings.maxRotation) return false;
    const float r = a * kPi / 180.0f;
    const float c = std::cos(r);
    const float n = std::sin(r);
    // The look-ahead is counted in steps, not pixels: a step of 4 with a look-ahead of 3 probes 12
    // pixels away.
    const float ahead = s * g_settings.lookAhead;
    // The sine is subtracted because angles grow counter-clockwise while y grows downwards.
    if (!Free(instance, instance->x + c * ahead, instance->y - n * ahead, o)) return false;
    const float x = instance->x + c * s;
    const float y = instance->y - n * s;
    if (!Free(instance, x, y, o)) return false;
    instance->SetDirection(a);
    instance->SetPosition(x, y);
    return true;
}

// Directions ever further from the goal's, each way in turn, until one is free; else a turn
// on the spot when allowed.
void StepAround(CInstance* instance, float x, float y, float s, MotionObstacles o) {
    const float g = Motion_PointDirection(instance->x, instance->y, x, y);
    // With a step of 10 the offsets run 0, 10, up to 170, and g - m is tried before g + m. Facing
    // 0 with the goal at 180 and a turn of 30 allowed, m = 150 gives the first angle that passes
    // the turn test, 30. The loop ends only because rotationStep is kept at 1 or more.
    for (float m = 0.0f; m < 180.0f; m += g_settings.rotationStep) {
        if (TryDirection(instance, g - m, s, o) || TryDirection(instance, g + m, s, o)) return;
    }
    // Turning brings other angles within maxRotation for the next step, since TryDirection
    // measures from the current direction.
    if (g_settings.onSpot) instance->SetDirection(instance->direction + g_settings.maxRotation);
}

// The instance's position and direction, put back when a route has been recorded.
class CSavedPlace {
  public:
    explicit CSavedPlace(CInstance* instance)
        : m_instance(instance), m_x(instance->x), m_y(instance->y),
          m_direction(instance->direction) {}
    // The path planners move the real instance while they search, so this runs on each way out of
    // them once the guard exists.
    ~CSavedPlace() {
        m_instance->SetPosition(m_x, m_y);
        m_instance->SetDirection(m_direction);
    }
    // A copy would put the instance back a second time, at the end of its own life.
    CSavedPlace(const CSavedPlace&) = delete;
    CSavedPlace& operator=(const CSavedPlace&) = delete;

  private:
    CInstance* m_instance;
    float m_x;
    float m_y;
    float m_direction;
};

// A straight open route with the running length that the path will have.
class CRoute {
  public:
    // Sums the legs as CPath does for an open straight path. A repeated point is kept but adds no
    // length.
    void Add(float x, float y) {
        if (!m_points.empty()) {
            const float dx = x - m_points.back().x;
            const float dy = y - m_points.back().y;
            m_length += std::sqrt(dx * dx + dy * dy);
        }
        m_points.push_back(PathPoint{x, y, 100.0f});
    }
    float Length() const { return m_length; }
    // Moves the points out, so it is called once, when the route is finished. The path's own
    // precision is handed back to it because Load replaces everything.
    void WriteTo(CPath* path) {
        path->Load(PATH_KIND_STRAIGHT, false, path->GetPrecision(), std::move(m_points));
    }

  private:
    std::vector<PathPoint> m_points;
    float m_length = 0.0f;
};

} // namespace

float Motion_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // A vertical line gets exact angles, and two equal points give 0.
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        return dy < 0.0f ? 90.0f : 0.0f;
    }
    // With y downwards atan2 grows clockwise, so the sign is turned: (1, -1) from the origin gives
    // -45 and so 45, and (1, 1) gives 45 and so 315.
    const float a = std::atan2(dy, dx) * 180.0f / kPi;
    return a <= 0.0f ? -a : 360.0f - a;
}

bool Motion_LinearStep(CInstance* instance, float x, float y, float s, MotionObstacles o) {
    if (AtGoal(instance, x, y)) return true;
    const float d = Distance(instance, x, y);
    const bool reaches = d <= s;
    // A goal 30 right and 40 down is 50 away, so a step of 5 moves by (3, 4). The division happens
    // only when d is greater than s.
    const float cx = reaches ? x : instance->x + (x - instance->x) * s / d;
    const float cy = reaches ? y : instance->y + (y - instance->y) * s / d;
    if (Free(instance, cx, cy, o)) MoveTo(instance, cx, cy);
    return reaches;
}

bool Motion_LinearPath(CInstance* instance, CPath* path, float x, float y, float s,
                       MotionObstacles o) {
    // Written as a negated comparison so that a NaN step is refused too. The path is then left as
    // it was.
    if (!path || !(s > 0.0f)) return false;
    const CSavedPlace saved(instance);
    CRoute route;
    route.Add(instance->x, instance->y);
    bool reached = false;
    for (;;) {
        if (AtGoal(instance, x, y)) {
            reached = true;
            break;
        }
        const float fromX = instance->x;
        const float fromY = instance->y;
        const bool within = Motion_LinearStep(instance, x, y, s, o);
        if (within) {
            reached = true;
            break;
        }
        // A step too small to change the position counts as no move.
        if (instance->x == fromX && instance->y == fromY) break;
        route.Add(instance->x, instance->y);
    }
    // The loop stops before recording the goal, so it is added here. Without it the route written
    // is the part covered so far.
    if (reached) route.Add(x, y);
    route.WriteTo(path);
    return reached;
}

bool Motion_PotentialStep(CInstance* instance, float x, float y, float s, MotionObstacles o) {
    if (AtGoal(instance, x, y)) return true;
    // Within reach the goal itself is tested, with no limit on the turn and no look-ahead.
    if (s >= Distance(instance, x, y)) {
        if (Free(instance, x, y, o)) MoveTo(instance, x, y);
        return true;
    }
    StepAround(instance, x, y, s, o);
    return false;
}

bool Motion_PotentialPath(CInstance* instance, CPath* path, float x, float y, float s, float factor,
                          MotionObstacles o) {
    if (!path || !(factor >= 1.0f) || !(s > 0.0f)) return false;
    const CSavedPlace saved(instance);
    // Measured once from the start: a goal 200 away with a factor of 4 allows a route of 800.
    const float limit = Distance(instance, x, y) * factor;
    CRoute route;
    route.Add(instance->x, instance->y);
    float previous = 0.0f;
    int32_t stalled = 0;
    bool reached = false;
    for (;;) {
        if (AtGoal(instance, x, y)) {
            reached = true;
            break;
        }
        if (s >= Distance(instance, x, y)) {
            if (Free(instance, x, y, o)) MoveTo(instance, x, y);
            reached = true;
            break;
        }
        StepAround(instance, x, y, s, o);
        // A turn on the spot records the same point again, which leaves the length unchanged and
        // so counts as a stall below.
        route.Add(instance->x, instance->y);
        const float length = route.Length();
        // Tested after the point is added, so the last point recorded may lie past the limit.
        if (length > limit) break;
        stalled = length != previous ? 0 : stalled + 1;
        if (stalled > kMostAttemptsWithoutProgress) break;
        previous = length;
    }
    if (reached) route.Add(x, y);
    route.WriteTo(path);
    return reached;
}

void Motion_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool onSpot) {
    // fmax returns the other number when one is NaN, so a NaN setting becomes 1.
    g_settings.maxRotation = std::fmax(maxRotation, 1.0f);
    g_settings.rotationStep = std::fmax(rotationStep, 1.0f);
    g_settings.lookAhead = std::fmax(lookAhead, 1.0f);
    g_settings.onSpot = onSpot;
}

const PotentialSettings& Motion_GetPotentialSettings() {
    // A reference to the live settings, so a later Motion_PotentialSettings call shows through it.
    return g_settings;
}
