// The motion built-ins that set self's motion vector, wrap self around the room, jump to a
// random free place, and move with collision response against instances or a tilemap.
#include "runner/lib/game/motion_builtins.h"

#include <cmath>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/util/random.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/script_array.h"
#include "runner/lib/game/instance_target.h"
#include "runner/run/collision/collision_candidates.h"
#include "runner/run/collision/tilemap_collision.h"
#include "runner/run/rooms/room.h"

namespace {

// One over the square root of two. It brings a sum of two perpendicular unit vectors, whose length
// is about 1.414, back to length 1.
constexpr float kHalfRoot2 = 0.70710677f;

void F_motion_set(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const float direction = Arg_GetFloat(a, 0), speed = Arg_GetFloat(a, 1);
    if (CInstance* i = Collision_AsInstance(self)) {
        i->SetDirection(direction);
        i->SetSpeed(speed);
    }
    Result_SetUndefined(r);
}

void F_motion_add(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const float direction = Arg_GetFloat(a, 0), speed = Arg_GetFloat(a, 1);
    if (CInstance* i = Collision_AsInstance(self)) i->AddMotion(direction, speed);
    Result_SetUndefined(r);
}

void F_move_wrap(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const bool hor = Arg_GetBool(a, 0), vert = Arg_GetBool(a, 1);
    const float margin = Arg_GetFloat(a, 2);
    Result_SetUndefined(r);
    CInstance* i = Collision_AsInstance(self);
    CRoom* room = Run_CurrentRoom;
    if (!i || !room) return;
    // With size 640 and margin 16, -20 becomes 640 - 20 + 32 = 652, and 660 becomes 660 - 640 - 32
    // = -12. A value carried over from the left lands below size + margin, so the second test does
    // not send it back. Each call shifts by one span at most.
    auto wrap = [margin](float v, float size) {
        if (v < -margin) v = size + v + 2 * margin;
        if (v > size + margin) v = v - size - 2 * margin;
        return v;
    };
    float x = i->x, y = i->y;
    if (hor) x = wrap(x, static_cast<float>(room->width));
    if (vert) y = wrap(y, static_cast<float>(room->height));
    // The position is set only when it changed, so an instance inside the limits is not touched.
    if (x != i->x || y != i->y) i->SetPosition(x, y);
}

// A random integer in [0, span); 0 for an empty span.
int32_t RandomBelow(double span) {
    // The span is capped before the cast because converting a double outside the int32 range is
    // undefined. A fractional span is truncated, so 10.7 draws from 0 to 9.
    return span >= 1 ? Random_Int(static_cast<int32_t>(std::fmin(span, 2147483647.0))) : 0;
}

// Draws up to 100 positions and takes the first one that is free. When none is, the instance stays
// where it was.
void F_move_random(RValue* r, VVObjectBase* self, VVObjectBase*, int32_t, RValue* a) {
    const int32_t hsnap = Arg_GetInt32(a, 0), vsnap = Arg_GetInt32(a, 1);
    Result_SetUndefined(r);
    CInstance* i = Collision_AsInstance(self);
    CRoom* room = Run_CurrentRoom;
    if (!i || !room) return;
    double minX = 0, minY = 0, maxX = room->width, maxY = room->height;
    // The bounding box must be current before its offsets from the origin are used. The limits
    // then hold the whole box inside the room: with x 100, a box from 90 to 110 and a room 640
    // wide, x is drawn from 10 up to 630. Without a mask sprite the origin alone is kept inside
    // the room.
    if (i->GetMaskSprite()) {
        i->ComputeBoundingBox(true);
        minX = std::nearbyint(i->x - i->bbox_left);
        maxX = std::nearbyint(room->width + i->x - i->bbox_right);
        minY = std::nearbyint(i->y - i->bbox_top);
        maxY = std::nearbyint(room->height + i->y - i->bbox_bottom);
    }
    for (int32_t attempt = 0; attempt < 100; ++attempt) {
        double x = minX + RandomBelow(maxX - minX);
        double y = minY + RandomBelow(maxY - minY);
        // Snapping rounds down to a multiple of the grid, so 77 with a snap of 16 becomes 64. A
        // snap of zero or less leaves the axis unsnapped, which also avoids dividing by zero.
        if (hsnap > 0) x = std::floor(x / hsnap) * hsnap;
        if (vsnap > 0) y = std::floor(y / vsnap) * vsnap;
        if (Command_PlaceFree(i, static_cast<float>(x), static_cast<float>(y))) {
            i->SetPosition(static_cast<float>(x), static_cast<float>(y));
            return;
        }
    }
}

// One move_and_collide call's state.
struct CollideMove {
    CInstance* self;
    int32_t target;
    int32_t tilemap;
    RValueArray* hits;
    RValue* result;
    // The position at the start of the call. The limits are measured from here, so they bound the
    // total displacement and not the single step.
    float x0, y0;
    // A negative limit means the axis is unlimited.
    float maxX = -1, maxY = -1;

    float ClampX(float x) const { return Clamp(x, x0, maxX); }
    float ClampY(float y) const { return Clamp(y, y0, maxY); }
    // With a start of 100 and a limit of 20, the result is held between 80 and 120. A limit of 0
    // pins the axis to its start.
    static float Clamp(float v, float start, float limit) {
        if (limit < 0) return v;
        if (v < start - limit) return start - limit;
        return std::fmin(v, start + limit);
    }

    // What self meets at (x, y) as its reference's 64-bit value; 0 for nothing.
    int64_t Meets(float x, float y) const {
        if (tilemap >= 0)
            return Tilemap_InstancePlace(self, x, y, tilemap, nullptr, true)
                       ? int64_t((uint64_t{REF_TAG_TILEMAP} << 32) | uint32_t(tilemap))
                       : 0;
        const CInstance* met = Command_InstancePlace(self, x, y, target, nullptr);
        return met ? int64_t((uint64_t{0x04000001} << 32) | uint32_t(met->id)) : 0;
    }

    // Appends the reference unless the array already holds the same 64-bit value, so something met
    // by several attempts is listed once.
    void Note(int64_t ref) {
        for (int32_t k = 0; k < hits->length; ++k)
            if (hits->Item(k)->v64 == ref) return;
        Array_SetLength(hits, hits->length + 1);
        RValue* cell = hits->Item(hits->length - 1);
        // The cell's old value is released before its fields are overwritten directly.
        RValue_Free(cell);
        cell->v64 = ref;
        cell->flags = 0;
        cell->kind = VALUE_REF;
    }

    // Moves to (x, y) when nothing is met there; otherwise notes what was met.
    bool TryMove(float x, float y) {
        // Clamping comes before the test, so the position tested is the one moved to. A move
        // shortened by a limit still counts as a success, and the caller deducts its full step.
        x = ClampX(x);
        y = ClampY(y);
        const int64_t met = Meets(x, y);
        if (met == 0) {
            self->SetPosition(x, y);
            return true;
        }
        Note(met);
        return false;
    }
};

// Splits the movement into steps. Each step tries straight ahead first and then increasingly steep
// sideways directions, and the call ends when none of them is free. The result array collects what
// blocked the attempts, including those that a later attempt got around.
void F_move_and_collide(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                        RValue* a) {
    CInstance* me = Collision_AsInstance(self);
    if (!me) {
        Error_Report("Error:: move_and_collide::current self is not an instance");
        return;
    }
    const float dx = Arg_GetFloat(a, 0), dy = Arg_GetFloat(a, 1);
    const bool plainTarget = a[2].Kind() == VALUE_REAL;
    int32_t tilemap = -1;
    const bool tilemapTarget = Tilemap_RefElement(&a[2], &tilemap);
    int32_t target = tilemapTarget ? -4 : InstanceTarget_Read(a, 2);
    // The array becomes the result before the remaining checks, so every early return below still
    // answers with an array, possibly an empty one.
    RValueArray* hits = Array_MakeNew(r);
    int32_t iterations = 4;
    if (argc >= 4 && a[3].Kind() != VALUE_UNDEFINED) iterations = Arg_GetInt32(a, 3);
    float xoff = 0, yoff = 0;
    // The two offsets are read only when both positions were passed; an undefined one stays 0. The
    // limits below follow the same pattern and stay at -1.
    if (argc >= 6) {
        if (a[4].Kind() != VALUE_UNDEFINED) xoff = Arg_GetFloat(a, 4);
        if (a[5].Kind() != VALUE_UNDEFINED) yoff = Arg_GetFloat(a, 5);
    }
    CollideMove move{me, target, tilemap, hits, r, me->x, me->y};
    if (argc >= 8) {
        if (a[6].Kind() != VALUE_UNDEFINED) move.maxX = Arg_GetFloat(a, 6);
        if (a[7].Kind() != VALUE_UNDEFINED) move.maxY = Arg_GetFloat(a, 7);
    }
    // The special target numbers are resolved only for a plain number. -4 matches nothing and ends
    // the call, while -1 and -2 become the ids of self and other.
    if (plainTarget) {
        if (target == -4) return;
        if (target == -1) target = me->id;
        if (target == -2 && Collision_AsInstance(other)) target = Collision_AsInstance(other)->id;
        move.target = target;
    }
    // An instance that already overlaps the target does not move, and what it overlaps is not
    // added to the array.
    if (move.Meets(me->x, me->y) != 0) return;
    // A zero movement has no direction, and the division by the distance below would fail on it.
    if (std::fabs(dx) < g_MathEpsilon && std::fabs(dy) < g_MathEpsilon) return;
    // Given offsets replace the perpendicular of the movement as the sideways direction. They are
    // reduced to unit length, so only their direction matters, and the test for nonzero keeps the
    // length from being zero.
    const bool slide = xoff != 0 || yoff != 0;
    float xs = 0, ys = 0;
    if (slide) {
        const float length = std::sqrt(xoff * xoff + yoff * yoff);
        xs = xoff / length;
        ys = yoff / length;
    }
    if (iterations <= 0) return;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float dxn = dx / distance, dyn = dy / distance;
    const float step = distance / static_cast<float>(iterations);
    float remaining = distance;
    // Falls by one with every step, so later steps try fewer angles. With 4 iterations the steps
    // may try up to 4, 3, 2 and 1 values of k.
    int32_t tries = iterations + 1;
    for (int32_t n = 0; n < iterations; ++n, --tries) {
        if (remaining <= 0) return;
        // The last step may be shorter than the others. A distance of 10 in 4 iterations gives
        // steps of 2.5.
        const float c = std::fmin(step, remaining);
        if (move.TryMove(me->x + c * dxn, me->y + c * dyn)) {
            remaining -= c;
            continue;
        }
        if (tries <= 1) return;
        bool moved = false;
        for (int32_t k = 1; k < tries && !moved; ++k) {
            const float kf = static_cast<float>(k);
            if (slide) {
                moved = move.TryMove(me->x + (dxn + kf * xs) * kHalfRoot2 * c,
                                     me->y + (dyn + kf * ys) * kHalfRoot2 * c);
            } else {
                // Both perpendiculars are tried, one side and then the other. For a movement of
                // (1, 0) and k = 1 these are (1, -1) and (1, 1) times 0.707, the two 45 degree
                // diagonals with the length of a straight step. At k = 2 the angle is about 63
                // degrees and the move is longer.
                moved = move.TryMove(me->x + (dxn + kf * dyn) * kHalfRoot2 * c,
                                     me->y + (dyn - kf * dxn) * kHalfRoot2 * c) ||
                        move.TryMove(me->x + (dxn - kf * dyn) * kHalfRoot2 * c,
                                     me->y + (dyn + kf * dxn) * kHalfRoot2 * c);
            }
            // A steeper detour uses up more of the distance: with a step of 2.5, k = 2 costs 5.
            // The loop over the steps can therefore end before all iterations are used.
            if (moved) remaining -= kf * c;
        }
        if (!moved) return;
    }
}

// N is given both to the wrapper and to the row's argument count, so the two cannot disagree.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

const BuiltinFunction kRows[] = {
    Row<2, F_motion_set>("motion_set"),
    Row<2, F_motion_add>("motion_add"),
    Row<3, F_move_wrap>("move_wrap"),
    Row<2, F_move_random>("move_random"),
    {"move_and_collide", Builtin_Fixed<5, F_move_and_collide>, 5},
};

} // namespace

void MotionBuiltins_AddRows() {
    Function_AddRows(kRows);
}
