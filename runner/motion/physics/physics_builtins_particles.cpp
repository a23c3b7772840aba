// The physics particle built-ins: single particles, groups, deletion by region, flags, data
// written into buffers, the system's settings, and drawing the particles as sprites.
#include <cmath>
#include <vector>

#include "platform/physics/particle_system.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_arguments.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_list_api.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/motion/physics/physics_builtins.h"
#include "runner/motion/physics/physics_world.h"

namespace {

// Gives scripts access to the particle system of the current room's physics world. Scripts work in
// pixels and degrees and the world in metres and radians, so positions, velocities and sizes are
// multiplied by pixelToMetreScale on the way in and divided by it on the way out. Particle groups
// are built in stages on the world itself: group_begin fills pendingGroup, a shape call sets the
// outline, add_point may extend a polygon, and group_end creates the group and returns its slot.
// Later group calls look that slot up again. The table at the end ties script names to the
// functions.
constexpr float kPi = 3.1415927f;
// The flag bit that physics_particle_delete adds to a particle to have it removed.
constexpr uint32_t kZombie = 2;

using Args = RValue*;

// The room's world, or the named message and null.
CPhysicsWorld* WorldFor(const char* name) {
    CPhysicsWorld* w = PhysicsBuiltins_World();
    // The built-in's name goes in front of the shared text, so the message starts like
    // "physics_particle_count() The current room does not have". Callers only need to test for
    // null and return.
    if (!w) Error_Report("%s() %s", name, kPhysicsNoWorld);
    return w;
}

// Splits a script colour, which holds red in its lowest byte, into separate channels: 0x0080FF
// gives red 255, green 128 and blue 0. Alpha is expected in 0 to 1 and is cut, not rounded, to a
// byte, so 0.5 becomes 127.
PhysParticleColour Colour(Args a, int32_t colourAt, int32_t alphaAt) {
    const int32_t c = Arg_GetInt32(a, colourAt);
    const float alpha = Arg_GetFloat(a, alphaAt);
    return PhysParticleColour{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8 & 0xFF),
                              static_cast<uint8_t>(c >> 16 & 0xFF),
                              static_cast<uint8_t>(static_cast<int32_t>(alpha * 255.0f))};
}

// Particle indices run from 0 to the count minus one. The count is asked for on each call because
// creating and removing particles changes it, so an index that passed earlier has to be checked
// again.
bool InRange(const CPhysicsWorld* w, int32_t i) {
    return i >= 0 && i < PhysParticles_Count(w->world);
}

// Returns what PhysParticles_Create reports for the new particle, or -1 when the room has no
// world. Position and velocity are both scaled: at a scale of 0.1, x = 320 pixels becomes 32
// metres and a speed of 50 becomes 5.
void physics_particle_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor("physics_particle_create");
    if (!w) return;
    const float s = w->pixelToMetreScale;
    PhysParticleDef d;
    d.flags = Arg_GetUInt32(a, 0);
    d.position = PhysVec{Arg_GetFloat(a, 1) * s, Arg_GetFloat(a, 2) * s};
    d.velocity = PhysVec{Arg_GetFloat(a, 3) * s, Arg_GetFloat(a, 4) * s};
    d.colour = Colour(a, 5, 6);
    d.userData = Arg_GetInt32(a, 7);
    Result_SetReal(result, PhysParticles_Create(w->world, d));
}

// Marks the particle instead of taking it out directly. The new bit is ORed into the present flags
// so the others survive: flags of 4 become 6. An index out of range is ignored without a message.
void physics_particle_delete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_delete");
    if (!w) return;
    const int32_t i = Arg_GetInt32(a, 0);
    if (InRange(w, i))
        PhysParticles_SetFlags(w->world, i, PhysParticles_GetFlags(w->world, i) | kZombie);
}

// Shared end of the three region built-ins. The shape and the position must already be in metres,
// and the shape is placed without rotation.
void DeleteIn(CPhysicsWorld* w, const PhysShape& shape, PhysVec at) {
    PhysParticles_DestroyInShape(w->world, shape, at, 0.0f);
}

void physics_particle_delete_region_circle(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_delete_region_circle");
    if (!w) return;
    const float s = w->pixelToMetreScale;
    // The radius is scaled like the centre, so at 0.1 a circle of 20 pixels covers 2 metres.
    PhysShape shape;
    shape.kind = PHYS_SHAPE_CIRCLE;
    shape.radius = Arg_GetFloat(a, 2) * s;
    DeleteIn(w, shape, PhysVec{Arg_GetFloat(a, 0) * s, Arg_GetFloat(a, 1) * s});
}

void physics_particle_delete_region_box(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_delete_region_box");
    if (!w) return;
    const float s = w->pixelToMetreScale;
    // Arguments 2 and 3 are half sizes, measured from the centre: 10 and 5 cover a box of 20 by 10
    // pixels.
    const float hw = Arg_GetFloat(a, 2) * s, hh = Arg_GetFloat(a, 3) * s;
    // The corners are laid out around the origin, and the centre is passed to DeleteIn as the
    // position. The shape only points at this array, so it has to live until that call returns.
    const PhysVec box[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    PhysShape shape;
    shape.kind = PHYS_SHAPE_POLYGON;
    shape.points = box;
    shape.count = 4;
    DeleteIn(w, shape, PhysVec{Arg_GetFloat(a, 0) * s, Arg_GetFloat(a, 1) * s});
}

void physics_particle_delete_region_poly(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_delete_region_poly");
    if (!w) return;
    CDS_List* list = DsList_GetChecked(Arg_GetInt32(a, 0));
    // An empty list ends the call here, so no shape without points is built from it.
    if (!list || list->count == 0) return;
    const float s = w->pixelToMetreScale;
    std::vector<PhysVec> points;
    // The list holds x and y in turn. Testing k + 1 leaves out a last x that has no y, and reading
    // stops after eight points: a list of 20 values uses the first 16.
    for (int32_t k = 0; k + 1 < list->count && points.size() < 8; k += 2)
        points.push_back(PhysVec{static_cast<float>(RValue_ToReal(list->Get(k))) * s,
                                 static_cast<float>(RValue_ToReal(list->Get(k + 1))) * s});
    PhysShape shape;
    shape.kind = PHYS_SHAPE_POLYGON;
    shape.points = points.data();
    shape.count = static_cast<int32_t>(points.size());
    // The points are already room positions, unlike the box corners, so the shape is placed at the
    // origin.
    DeleteIn(w, shape, PhysVec{0.0f, 0.0f});
}

// Replaces the whole flag word, whereas physics_particle_delete adds one bit to it. To keep a flag
// that is already set, the script has to include it in the new value.
void physics_particle_set_flags(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_set_flags");
    if (!w) return;
    const int32_t i = Arg_GetInt32(a, 0);
    if (InRange(w, i)) PhysParticles_SetFlags(w->world, i, Arg_GetUInt32(a, 1));
}

// Gives the same flag word to each particle whose user data equals the category. Category 0 stands
// for all particles, so those created with user data 0 cannot be picked out on their own.
void physics_particle_set_category_flags(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_set_category_flags");
    if (!w) return;
    const int32_t category = Arg_GetInt32(a, 0);
    const uint32_t flags = Arg_GetUInt32(a, 1);
    for (int32_t i = 0; i < PhysParticles_Count(w->world); ++i)
        if (category == 0 || PhysParticles_GetUserData(w->world, i) == category)
            PhysParticles_SetFlags(w->world, i, flags);
}

// Decides whether the draw built-ins show a particle. A particle without flags passes whatever the
// mask is; one with flags needs at least one bit in common with it, so flags 6 pass mask 2 but not
// mask 1. Category 0 accepts any user data.
bool Selected(const CPhysicsWorld* w, int32_t i, uint32_t mask, int32_t category) {
    const uint32_t flags = PhysParticles_GetFlags(w->world, i);
    return (flags == 0 || (flags & mask) != 0) &&
           (category == 0 || PhysParticles_GetUserData(w->world, i) == category);
}

// Draws each selected particle as a frame of the sprite at its position; the plain form tints
// with the particle's own colour, the extended one with the given colour, scale and angle.
void Draw(Args a, bool ext) {
    CPhysicsWorld* w = WorldFor("physics_particles_draw");
    if (!w) return;
    const uint32_t mask = Arg_GetUInt32(a, 0);
    const int32_t category = Arg_GetInt32(a, 1);
    const int32_t sprite = Arg_GetInt32(a, 2);
    int32_t frame = Arg_GetInt32(a, 3);
    // The sprite is checked before it is fetched, and one without frames is turned away before the
    // remainder below, which would otherwise divide by zero.
    if (!Sprite_Exists(sprite)) return;
    CSprite* spr = Sprite_Get(sprite);
    if (spr->frameCount <= 0) return;
    // Wraps the frame into range from both sides. The remainder keeps the sign of the frame in
    // C++, so with 4 frames -1 stays -1 and needs the 4 added to become 3, while 5 becomes 1.
    frame %= spr->frameCount;
    if (frame < 0) frame += spr->frameCount;
    // Arguments 4 to 8 are read only for the extended form; the plain one is registered with four
    // arguments and has nothing there.
    const float xs = ext ? Arg_GetFloat(a, 4) : 1.0f, ys = ext ? Arg_GetFloat(a, 5) : 1.0f;
    float angle = ext ? Arg_GetFloat(a, 6) : 0.0f;
    // Angles under a thousandth of a radian, about 0.057 degrees, are drawn as exactly 0.
    if (std::fabs(angle * kPi / 180.0f) < 0.001f) angle = 0.0f;
    const uint32_t colour = ext ? static_cast<uint32_t>(Arg_GetInt32(a, 7)) : 0;
    const float alpha = ext ? Arg_GetFloat(a, 8) : 1.0f;
    // The inverse scale brings positions back to pixels: with 0.1 it is 10, so 32 metres are drawn
    // at 320.
    const float k = 1.0f / w->pixelToMetreScale;
    for (int32_t i = 0; i < PhysParticles_Count(w->world); ++i) {
        if (!Selected(w, i, mask, category)) continue;
        const PhysVec p = PhysParticles_GetPosition(w->world, i);
        if (ext) {
            spr->Draw(static_cast<float>(frame), p.x * k, p.y * k, xs, ys, angle, colour, alpha);
        } else {
            const PhysParticleColour c = PhysParticles_GetColour(w->world, i);
            // Packs the channels with red lowest, the same order in which Colour takes them apart,
            // so a particle is drawn in the colour the script gave it.
            const uint32_t own = c.r | c.g << 8 | c.b << 16;
            spr->Draw(static_cast<float>(frame), p.x * k, p.y * k, 1.0f, 1.0f, 0.0f, own,
                      static_cast<float>(c.a) / 255.0f);
        }
    }
}

void physics_particle_draw(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Draw(a, false);
}
void physics_particle_draw_ext(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Draw(a, true);
}

// A result of -1 means there is no world, while 0 means a world without particles.
void physics_particle_count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    Result_SetReal(result, -1.0);
    if (CPhysicsWorld* w = WorldFor("physics_particle_count"))
        Result_SetReal(result, PhysParticles_Count(w->world));
}

// Buffers take their values as an RValue, so the number is wrapped as a real and the type argument
// tells the buffer what to store. A double holds every 32-bit integer exactly, so flags and packed
// colours lose nothing on the way.
void WriteTyped(IBuffer* b, int32_t type, double v) {
    RValue value{};
    value.val = v;
    value.kind = VALUE_REAL;
    b->Write(type, &value);
}

// Writes the chosen fields of particles first .. last - 1 at the buffer's position, which
// stays where it was.
void WriteParticles(const CPhysicsWorld* w, IBuffer* b, uint32_t fields, int32_t first,
                    int32_t last) {
    // The range is taken whole or refused whole, never cut to fit. An empty system is refused too,
    // because first = 0 already equals the count; first equal to last passes and writes nothing.
    const int32_t count = PhysParticles_Count(w->world);
    if (first < 0 || first >= count || last < first || last > count) return;
    // Kept so that the position can be put back after the loop, which lets a script read the
    // values from where it stood.
    const int32_t start = b->position;
    const float k = 1.0f / w->pixelToMetreScale;
    for (int32_t i = first; i < last; ++i) {
        // The mask chooses the fields, but their order is fixed: flags, position, velocity,
        // colour, user data. Records follow each other particle by particle, so mask 3 yields
        // flags, x, y and then the next particle's flags, and mask 31 yields seven values each.
        // Readers depend on this order.
        if (fields & 1) WriteTyped(b, BUFFER_U32, PhysParticles_GetFlags(w->world, i));
        if (fields & 2) {
            const PhysVec p = PhysParticles_GetPosition(w->world, i);
            WriteTyped(b, BUFFER_F32, p.x * k);
            WriteTyped(b, BUFFER_F32, p.y * k);
        }
        if (fields & 4) {
            // Velocity is a length per time, so it needs the same inverse scale as the position.
            const PhysVec v = PhysParticles_GetVelocity(w->world, i);
            WriteTyped(b, BUFFER_F32, v.x * k);
            WriteTyped(b, BUFFER_F32, v.y * k);
        }
        if (fields & 8) {
            const PhysParticleColour c = PhysParticles_GetColour(w->world, i);
            // Here alpha is on top and blue lowest, the reverse channel order from script colours:
            // red 255, green 128, blue 0 and alpha 255 give 0xFFFF8000. Alpha is cast first
            // because shifting a promoted byte of 128 or more by 24 would not fit a signed int.
            WriteTyped(b, BUFFER_U32,
                       static_cast<uint32_t>(c.a) << 24 | c.r << 16 | c.g << 8 | c.b);
        }
        if (fields & 16) WriteTyped(b, BUFFER_S32, PhysParticles_GetUserData(w->world, i));
    }
    b->Seek(0, start);
}

// Covers the whole system by passing the range from 0 to the current count. The particle values go
// to the buffer, not to the result.
void physics_particle_get_data(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor("physics_particle_data");
    if (!w) return;
    IBuffer* b = BufferArgument(a, 0, "Illegal Buffer Index");
    if (!b) return;
    WriteParticles(w, b, Arg_GetUInt32(a, 1), 0, PhysParticles_Count(w->world));
}

void physics_particle_get_data_particle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                        Args a) {
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor("physics_particle_get_data_particle");
    if (!w) return;
    const int32_t i = Arg_GetInt32(a, 0);
    IBuffer* b = BufferArgument(a, 1, "Illegal Buffer Index");
    if (!b) return;
    // A single particle is a range of length one, and the range test in WriteParticles also turns
    // away a bad index.
    WriteParticles(w, b, Arg_GetUInt32(a, 2), i, i + 1);
}

// Opens a group definition on the world and creates nothing yet. Shape and points are left as they
// are, so one of the shape built-ins has to run before physics_particle_group_end.
void physics_particle_group_begin(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_group_begin");
    if (!w) return;
    const float s = w->pixelToMetreScale;
    PhysParticleGroupDef& d = w->pendingGroup;
    d.flags = Arg_GetUInt32(a, 0);
    d.groupFlags = Arg_GetUInt32(a, 1);
    d.position = PhysVec{Arg_GetFloat(a, 2) * s, Arg_GetFloat(a, 3) * s};
    // Degrees become radians with the sign turned round: 90 is stored as about -1.571.
    d.angle = -Arg_GetFloat(a, 4) * kPi / 180.0f;
    d.linearVelocity = PhysVec{Arg_GetFloat(a, 5) * s, Arg_GetFloat(a, 6) * s};
    d.angularVelocity = Arg_GetFloat(a, 7) * kPi / 180.0f;
    d.colour = Colour(a, 8, 9);
    d.strength = Arg_GetFloat(a, 10);
    d.userData = Arg_GetInt32(a, 11);
}

// Makes the pending group a circle, using the kind a fresh PhysShape starts with. Clearing the
// points matters because group_end passes on whatever is in the list, and corners of an earlier
// polygon would go with the circle.
void physics_particle_group_circle(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_group_circle");
    if (!w) return;
    w->pendingGroup.shape = PhysShape{};
    // A negative radius counts as its size: -16 at a scale of 0.1 gives 1.6 metres.
    w->pendingGroup.shape.radius = std::fabs(Arg_GetFloat(a, 0) * w->pixelToMetreScale);
    w->pendingPoints.clear();
    w->pendingShapeSet = true;
}

// Makes the pending group a box from half sizes, stored as a polygon of four corners. Since its
// kind is polygon, points added afterwards join those corners.
void physics_particle_group_box(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_group_box");
    if (!w) return;
    float hw = Arg_GetFloat(a, 0), hh = Arg_GetFloat(a, 1);
    // A half size of zero is taken as one pixel, before scaling, so the box never loses its area
    // through a zero argument: 0 by 10 becomes a box 2 pixels wide and 20 high.
    if (hw == 0.0f) hw = 1.0f;
    if (hh == 0.0f) hh = 1.0f;
    hw *= w->pixelToMetreScale;
    hh *= w->pixelToMetreScale;
    w->pendingPoints = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    w->pendingGroup.shape = PhysShape{};
    w->pendingGroup.shape.kind = PHYS_SHAPE_POLYGON;
    w->pendingShapeSet = true;
}

// Starts an empty polygon, dropping the points of any earlier shape. The corners come from
// physics_particle_group_add_point.
void physics_particle_group_polygon(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    CPhysicsWorld* w = WorldFor("physics_particle_group_polygon");
    if (!w) return;
    w->pendingPoints.clear();
    w->pendingGroup.shape = PhysShape{};
    w->pendingGroup.shape.kind = PHYS_SHAPE_POLYGON;
    w->pendingShapeSet = true;
}

void physics_particle_group_add_point(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_group_add_point");
    if (!w) return;
    // Points are accepted only once a polygon shape has been chosen, and up to eight of them. With
    // eight stored, the size is above 7 and further points are dropped without a message.
    if (!w->pendingShapeSet || w->pendingGroup.shape.kind != PHYS_SHAPE_POLYGON ||
        w->pendingPoints.size() > 7)
        return;
    const float s = w->pixelToMetreScale;
    w->pendingPoints.push_back(PhysVec{Arg_GetFloat(a, 0) * s, Arg_GetFloat(a, 1) * s});
}

void physics_particle_group_end(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor("physics_particle_group_end");
    if (!w || !w->pendingShapeSet) return;
    // The shape is pointed at the list only now, when it is complete: adding a point can move the
    // vector's storage and leave an earlier pointer dangling.
    w->pendingGroup.shape.points = w->pendingPoints.data();
    w->pendingGroup.shape.count = static_cast<int32_t>(w->pendingPoints.size());
    PhysParticleGroup* group = PhysParticles_CreateGroup(w->world, w->pendingGroup);
    // The script receives the slot under which the world files the group, not the group itself.
    // The result stays -1 when there is no world, no shape or no group.
    if (group) Result_SetReal(result, w->AddParticleGroup(group));
}

void physics_particle_group_join(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_group_join");
    if (!w) return;
    const int32_t sa = Arg_GetInt32(a, 0), sb = Arg_GetInt32(a, 1);
    PhysParticleGroup* ga = w->ParticleGroup(sa);
    PhysParticleGroup* gb = w->ParticleGroup(sb);
    // Joining a group to itself is left out, since clearing the second slot would then lose the
    // only reference to it.
    if (!ga || !gb || ga == gb) return;
    PhysParticles_JoinGroups(w->world, ga, gb);
    // After the join the first slot stands for the combined group. The second is cleared so that
    // its number no longer leads to a group that was merged away.
    w->particleGroups[static_cast<std::size_t>(sb)] = 0;
}

void physics_particle_group_delete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_group_delete");
    if (!w) return;
    const int32_t slot = Arg_GetInt32(a, 0);
    if (PhysParticleGroup* g = w->ParticleGroup(slot)) {
        PhysParticles_DestroyGroup(w->world, g);
        // The slot is cleared with the group, otherwise later calls with this number would reach a
        // destroyed object. The lookup above has already shown that the slot held a group.
        w->particleGroups[static_cast<std::size_t>(slot)] = 0;
    }
}

// Gives -1 without a world, but 0 for a slot that holds no group.
void physics_particle_group_count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor("physics_particle_group_count");
    if (!w) return;
    PhysParticleGroup* g = w->ParticleGroup(Arg_GetInt32(a, 0));
    Result_SetReal(result, g ? PhysParticleGroup_Count(g) : 0);
}

void physics_particle_group_get_data(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                     Args a) {
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor("physics_particle_group_get_data");
    if (!w) return;
    PhysParticleGroup* g = w->ParticleGroup(Arg_GetInt32(a, 0));
    IBuffer* b = BufferArgument(a, 1, "Illegal Buffer Index");
    if (!b || !g) return;
    // A group's particles are treated as one unbroken run of indices, so the first index and the
    // count are enough: first 40 and count 10 write particles 40 to 49.
    const int32_t first = PhysParticleGroup_First(g);
    WriteParticles(w, b, Arg_GetUInt32(a, 2), first, first + PhysParticleGroup_Count(g));
}

// The values double as indices into the name table in GroupGet, so both must keep the same order.
enum GroupQuantity {
    MASS,
    INERTIA,
    CENTRE_X,
    CENTRE_Y,
    VEL_X,
    VEL_Y,
    ANG_VEL,
    POS_X,
    POS_Y,
    ANGLE
};

// Reads one quantity and converts it for scripts: lengths and speeds go from metres to pixels and
// angles from radians to degrees, so a half turn of pi reads 180. Mass and inertia are passed on
// in the world's own units.
float Quantity(const CPhysicsWorld* w, const PhysParticleGroup* g, GroupQuantity q) {
    const float k = 1.0f / w->pixelToMetreScale;
    switch (q) {
    case MASS:
        return PhysParticleGroup_Mass(w->world, g);
    case INERTIA:
        return PhysParticleGroup_Inertia(w->world, g);
    case CENTRE_X:
        return PhysParticleGroup_Centre(w->world, g).x * k;
    case CENTRE_Y:
        return PhysParticleGroup_Centre(w->world, g).y * k;
    case VEL_X:
        return PhysParticleGroup_LinearVelocity(w->world, g).x * k;
    case VEL_Y:
        return PhysParticleGroup_LinearVelocity(w->world, g).y * k;
    case ANG_VEL:
        return PhysParticleGroup_AngularVelocity(w->world, g) * 180.0f / kPi;
    case POS_X:
        return PhysParticleGroup_Position(g).x * k;
    case POS_Y:
        return PhysParticleGroup_Position(g).y * k;
    case ANGLE:
        return PhysParticleGroup_Angle(g) * 180.0f / kPi;
    }
    // Reached only for a value outside the enumerators; it gives the function a result on every
    // path.
    return 0.0f;
}

// Each quantity gets its own instance of this function, which gives every table row a plain
// function with the usual signature. Without a world the result is -1; an unknown group reads as
// 0.
template <GroupQuantity Q>
void GroupGet(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    static constexpr const char* kNames[] = {
        "physics_particle_group_get_mass",     "physics_particle_group_get_inertia",
        "physics_particle_group_get_centre_x", "physics_particle_group_get_centre_y",
        "physics_particle_group_get_vel_x",    "physics_particle_group_get_vel_y",
        "physics_particle_group_get_ang_vel",  "physics_particle_group_get_x",
        "physics_particle_group_get_y",        "physics_particle_group_get_angle"};
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor(kNames[Q]);
    if (!w) return;
    PhysParticleGroup* g = w->ParticleGroup(Arg_GetInt32(a, 0));
    Result_SetReal(result, g ? Quantity(w, g, Q) : 0.0f);
}

// Replaces the flags of the group itself, which are separate from those of its particles. An empty
// slot is ignored.
void physics_particle_set_group_flags(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CPhysicsWorld* w = WorldFor("physics_particle_set_group_flags");
    if (!w) return;
    if (PhysParticleGroup* g = w->ParticleGroup(Arg_GetInt32(a, 0)))
        PhysParticleGroup_SetFlags(w->world, g, Arg_GetUInt32(a, 1));
}

void physics_particle_get_group_flags(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                      Args a) {
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor("physics_particle_get_group_flags");
    if (!w) return;
    PhysParticleGroup* g = w->ParticleGroup(Arg_GetInt32(a, 0));
    Result_SetReal(result, g ? PhysParticleGroup_GetFlags(g) : 0);
}

// Indexes the name tables of both GetSetting and SetSetting, so the order has to match in each.
// The last entry is handled by the final else branch there; a new setting needs its own branch or
// it would act on the gravity scale.
enum Setting { MAX_COUNT, RADIUS, DENSITY, DAMPING, GRAVITY_SCALE };

template <Setting S> void GetSetting(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, Args) {
    static constexpr const char* kNames[] = {
        "physics_particle_max_count", "physics_particle_radius", "physics_particle_density",
        "physics_particle_damping", "physics_particle_gravity_scale"};
    Result_SetReal(result, -1.0);
    CPhysicsWorld* w = WorldFor(kNames[S]);
    if (!w) return;
    PhysWorld* pw = w->world;
    // Only the radius is a length and needs converting: 0.5 metres at a scale of 0.1 reads as 5
    // pixels.
    const double v = S == MAX_COUNT ? PhysParticles_GetMaxCount(pw)
                     : S == RADIUS  ? PhysParticles_GetRadius(pw) / w->pixelToMetreScale
                     : S == DENSITY ? PhysParticles_GetDensity(pw)
                     : S == DAMPING ? PhysParticles_GetDamping(pw)
                                    : PhysParticles_GetGravityScale(pw);
    Result_SetReal(result, v);
}

// Counterpart of GetSetting: the radius is multiplied by the scale where the getter divides, so a
// value set and read back agrees apart from rounding. The maximum count is read as an integer, the
// others as floats.
template <Setting S> void SetSetting(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    static constexpr const char* kNames[] = {
        "physics_particle_set_max_count", "physics_particle_set_radius",
        "physics_particle_set_density", "physics_particle_set_damping",
        "physics_particle_set_gravity_scale"};
    CPhysicsWorld* w = WorldFor(kNames[S]);
    if (!w) return;
    PhysWorld* pw = w->world;
    if (S == MAX_COUNT)
        PhysParticles_SetMaxCount(pw, Arg_GetInt32(a, 0));
    else if (S == RADIUS)
        PhysParticles_SetRadius(pw, Arg_GetFloat(a, 0) * w->pixelToMetreScale);
    else if (S == DENSITY)
        PhysParticles_SetDensity(pw, Arg_GetFloat(a, 0));
    else if (S == DAMPING)
        PhysParticles_SetDamping(pw, Arg_GetFloat(a, 0));
    else
        PhysParticles_SetGravityScale(pw, Arg_GetFloat(a, 0));
}

// The number in each row is the argument count and must agree with the one given to Builtin_Fixed
// and with the highest index the function reads: physics_particle_create reads 0 to 7, so it has
// 8. Built-ins without arguments are entered directly.
const BuiltinFunction kRows[] = {
    {"physics_particle_create", Builtin_Fixed<8, physics_particle_create>, 8},
    {"physics_particle_delete", Builtin_Fixed<1, physics_particle_delete>, 1},
    {"physics_particle_delete_region_circle",
     Builtin_Fixed<3, physics_particle_delete_region_circle>, 3},
    {"physics_particle_delete_region_box", Builtin_Fixed<4, physics_particle_delete_region_box>, 4},
    {"physics_particle_delete_region_poly", Builtin_Fixed<1, physics_particle_delete_region_poly>,
     1},
    {"physics_particle_set_flags", Builtin_Fixed<2, physics_particle_set_flags>, 2},
    {"physics_particle_set_category_flags", Builtin_Fixed<2, physics_particle_set_category_flags>,
     2},
    {"physics_particle_draw", Builtin_Fixed<4, physics_particle_draw>, 4},
    {"physics_particle_draw_ext", Builtin_Fixed<9, physics_particle_draw_ext>, 9},
    {"physics_particle_count", physics_particle_count, 0},
    {"physics_particle_get_data", Builtin_Fixed<2, physics_particle_get_data>, 2},
    {"physics_particle_get_data_particle", Builtin_Fixed<3, physics_particle_get_data_particle>, 3},
    {"physics_particle_group_begin", Builtin_Fixed<12, physics_particle_group_begin>, 12},
    {"physics_particle_group_circle", Builtin_Fixed<1, physics_particle_group_circle>, 1},
    {"physics_particle_group_box", Builtin_Fixed<2, physics_particle_group_box>, 2},
    {"physics_particle_group_polygon", physics_particle_group_polygon, 0},
    {"physics_particle_group_add_point", Builtin_Fixed<2, physics_particle_group_add_point>, 2},
    {"physics_particle_group_end", physics_particle_group_end, 0},
    {"physics_particle_group_join", Builtin_Fixed<2, physics_particle_group_join>, 2},
    {"physics_particle_group_delete", Builtin_Fixed<1, physics_particle_group_delete>, 1},
    {"physics_particle_group_count", Builtin_Fixed<1, physics_particle_group_count>, 1},
    {"physics_particle_group_get_data", Builtin_Fixed<3, physics_particle_group_get_data>, 3},
    {"physics_particle_group_get_mass", Builtin_Fixed<1, GroupGet<MASS>>, 1},
    {"physics_particle_group_get_inertia", Builtin_Fixed<1, GroupGet<INERTIA>>, 1},
    {"physics_particle_group_get_centre_x", Builtin_Fixed<1, GroupGet<CENTRE_X>>, 1},
    {"physics_particle_group_get_centre_y", Builtin_Fixed<1, GroupGet<CENTRE_Y>>, 1},
    {"physics_particle_group_get_vel_x", Builtin_Fixed<1, GroupGet<VEL_X>>, 1},
    {"physics_particle_group_get_vel_y", Builtin_Fixed<1, GroupGet<VEL_Y>>, 1},
    {"physics_particle_group_get_ang_vel", Builtin_Fixed<1, GroupGet<ANG_VEL>>, 1},
    {"physics_particle_group_get_x", Builtin_Fixed<1, GroupGet<POS_X>>, 1},
    {"physics_particle_group_get_y", Builtin_Fixed<1, GroupGet<POS_Y>>, 1},
    {"physics_particle_group_get_angle", Builtin_Fixed<1, GroupGet<ANGLE>>, 1},
    {"physics_particle_set_group_flags", Builtin_Fixed<2, physics_particle_set_group_flags>, 2},
    {"physics_particle_get_group_flags", Builtin_Fixed<1, physics_particle_get_group_flags>, 1},
    {"physics_particle_get_max_count", GetSetting<MAX_COUNT>, 0},
    {"physics_particle_get_radius", GetSetting<RADIUS>, 0},
    {"physics_particle_get_density", GetSetting<DENSITY>, 0},
    {"physics_particle_get_damping", GetSetting<DAMPING>, 0},
    {"physics_particle_get_gravity_scale", GetSetting<GRAVITY_SCALE>, 0},
    {"physics_particle_set_max_count", Builtin_Fixed<1, SetSetting<MAX_COUNT>>, 1},
    {"physics_particle_set_radius", Builtin_Fixed<1, SetSetting<RADIUS>>, 1},
    {"physics_particle_set_density", Builtin_Fixed<1, SetSetting<DENSITY>>, 1},
    {"physics_particle_set_damping", Builtin_Fixed<1, SetSetting<DAMPING>>, 1},
    {"physics_particle_set_gravity_scale", Builtin_Fixed<1, SetSetting<GRAVITY_SCALE>>, 1},
};

} // namespace

// The functions above are local to this source, so scripts reach them only through the rows added
// here.
void PhysicsBuiltins_AddParticleRows() {
    Function_AddRows(kRows);
}
