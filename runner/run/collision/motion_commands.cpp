// The motion commands: moving self by one-pixel steps to contact or out of obstacles, towards a
// point, onto a grid, and bouncing off what is in the way.
#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/values/double_saturate.h"
#include "runner/run/collision/collision_candidates.h"

namespace {

// Moves and steers an instance: the stepping commands and the bounce ask whether a trial position
// is free before or after committing it through SetPosition. Every command first turns its self
// object into an instance and gives up with a reported error when that fails. Headings are degrees
// and y grows downwards, so the sine part is subtracted and 90 points up.
constexpr float kPi = 3.1415927f;
constexpr int32_t kDefaultSteps = 1000;
constexpr int32_t kBounceTries = 35;

CInstance* SelfOrReport(VVObjectBase* self) {
    CInstance* s = Collision_AsInstance(self);
    if (!s) Error_ReportText("current self is not an instance");
    return s;
}

// Free of every instance with all, else free of solid instances.
bool FreeAt(CInstance* self, float x, float y, bool all) {
    return all ? Command_PlaceEmpty(self, x, y, -3) : Command_PlaceFree(self, x, y);
}

// A positive maximum is rounded to whole steps, so 0.4 gives no step at all; zero or less selects
// the default count.
int32_t StepLimit(float maximum) {
    return maximum > 0.0f ? Double_SaturateInt32(std::nearbyint(maximum)) : kDefaultSteps;
}

} // namespace

void Command_MoveContact(VVObjectBase* selfObject, float direction, float maximum, bool all) {
    CInstance* self = SelfOrReport(selfObject);
    if (!self || !FreeAt(self, self->x, self->y, all)) return;
    float r = direction * kPi / 180.0f;
    float sx = std::cos(r), sy = -std::sin(r);
    for (int32_t n = StepLimit(maximum); n > 0; --n) {
        float nx = self->x + sx, ny = self->y + sy;
        // Tested before the move, so self stops on the last free position and never enters the
        // obstacle.
        if (!FreeAt(self, nx, ny, all)) return;
        self->SetPosition(nx, ny);
    }
}

void Command_MoveOutside(VVObjectBase* selfObject, float direction, float maximum, bool all) {
    CInstance* self = SelfOrReport(selfObject);
    if (!self || FreeAt(self, self->x, self->y, all)) return;
    float r = direction * kPi / 180.0f;
    float sx = std::cos(r), sy = -std::sin(r);
    for (int32_t n = StepLimit(maximum); n > 0; --n) {
        // Moves before testing, so self may still be blocked when the steps run out.
        self->SetPosition(self->x + sx, self->y + sy);
        if (FreeAt(self, self->x, self->y, all)) return;
    }
}

void Command_MoveTowardsPoint(VVObjectBase* selfObject, float x, float y, float speed) {
    CInstance* self = SelfOrReport(selfObject);
    if (!self) return;
    // The offset to the point stands in as a velocity just long enough to derive the direction;
    // SetSpeed then sets the wanted speed.
    self->hspeed = x - self->x;
    self->vspeed = y - self->y;
    self->ComputeSpeedDirection();
    self->SetSpeed(speed);
}

void Command_MoveSnap(VVObjectBase* selfObject, float h, float v) {
    CInstance* self = SelfOrReport(selfObject);
    if (!self) return;
    float x = self->x, y = self->y;
    // With h 16, x 37 is 2.31 cells, rounds to 2 and lands on 32; a size of zero or less leaves
    // its axis alone.
    if (h > 0.0f) x = static_cast<float>(std::nearbyint(double(x) / h) * h);
    if (v > 0.0f) y = static_cast<float>(std::nearbyint(double(y) / v) * v);
    self->SetPosition(x, y);
}

void Command_Bounce(VVObjectBase* selfObject, bool advanced, bool all) {
    CInstance* self = SelfOrReport(selfObject);
    if (!self) return;
    bool collided = false;
    if (!FreeAt(self, self->x, self->y, all)) {
        self->SetPosition(self->xprevious, self->yprevious);
        collided = true;
    }
    float x = self->x, y = self->y;
    if (!advanced) {
        bool hx = FreeAt(self, x + self->hspeed, y, all);
        bool vy = FreeAt(self, x, y + self->vspeed, all);
        bool both = FreeAt(self, x + self->hspeed, y + self->vspeed, all);
        if (!hx) {
            self->SetHSpeed(-self->hspeed);
            if (!vy) self->SetVSpeed(-self->vspeed);
        } else if (vy) {
            // Each axis alone is free but the diagonal is not: a corner was met, so both parts
            // turn round.
            if (!both) {
                self->SetHSpeed(-self->hspeed);
                self->SetVSpeed(-self->vspeed);
            }
        } else {
            self->SetVSpeed(-self->vspeed);
        }
        return;
    }
    float d = std::nearbyint(self->direction / 10.0f) * 10.0f;
    float speed = self->speed;
    // The first free angle stepping 10 degrees at a time by step; the last tried when none is.
    auto scan = [&](float step, bool* found) {
        // 35 steps of 10 degrees cover every rounded heading except the starting one.
        float a = d;
        for (int32_t k = 0; k < kBounceTries; ++k) {
            a += step;
            float r = a * kPi / 180.0f;
            if (FreeAt(self, x + speed * std::cos(r), y - speed * std::sin(r), all)) {
                *found = true;
                return a;
            }
            collided = true;
        }
        return a;
    };
    bool found1 = false, found2 = false;
    float a1 = scan(-10.0f, &found1);
    float a2 = scan(10.0f, &found2);
    if (found2 && !collided) return;
    // Mirrors the heading about the blocked arc: heading 30 with free edges at -90 and 90 gives
    // 150.
    self->SetDirection(a1 + a2 + 180.0f - d);
}
