// The engine world: creation, stepping, gravity, contacts, the 32-bit collision filter and
// debug drawing.
#include <cstring>

#include "platform/physics/box2d_internal.h"

namespace {

// Null until PhysEngine_SetAssertHook is called, and failures are then silent. The hook is shared
// by every world, since it is not kept per world.
void (*g_assertHook)(const char*) = nullptr;

// The filter's category and mask words live in the fixture's user data word, since the engine's
// own filter carries 16 bits.
void Unpack(const b2Fixture* f, uint32_t* category, uint32_t* mask) {
    // Category in the low 32 bits and mask in the high 32, as PhysFilter_Store packs them, which
    // needs a 64-bit uintptr_t. Category 0x2 with mask 0x5 is the word 0x0000000500000002.
    const uintptr_t word = const_cast<b2Fixture*>(f)->GetUserData().pointer;
    *category = static_cast<uint32_t>(word & 0xFFFFFFFFu);
    *mask = static_cast<uint32_t>(word >> 32);
}

class CFilter : public b2ContactFilter {
  public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const int16_t ga = a->GetFilterData().groupIndex;
        const int16_t gb = b->GetFilterData().groupIndex;
        // A shared non-zero group decides before the masks are looked at: two fixtures of group 3
        // collide, two of group -3 do not. Differing groups, or group 0, go on to the masks.
        if (ga == gb && ga != 0) return ga > 0;
        uint32_t ca, ma, cb, mb;
        Unpack(a, &ca, &ma);
        Unpack(b, &cb, &mb);
        // Both sides must agree. If a has category 1 and mask 2, and b has category 2 and mask 4,
        // a accepts b but b refuses a, so they do not collide.
        return (ma & cb) != 0 && (mb & ca) != 0;
    }
};

PhysContact ContactOf(b2Contact* contact) {
    PhysContact c{};
    c.a = Handle(contact->GetFixtureA());
    c.b = Handle(contact->GetFixtureB());
    const b2Manifold* m = contact->GetManifold();
    b2WorldManifold wm;
    // Initialize returns at once for a manifold without points, as a sensor's contact has, and
    // would leave the normal unset; zeroing first gives the sink a defined value.
    wm.normal.SetZero();
    wm.points[0].SetZero();
    wm.points[1].SetZero();
    wm.Initialize(m, contact->GetFixtureA()->GetBody()->GetTransform(),
                  contact->GetFixtureA()->GetShape()->m_radius,
                  contact->GetFixtureB()->GetBody()->GetTransform(),
                  contact->GetFixtureB()->GetShape()->m_radius);
    c.pointCount = m->pointCount;
    c.normal = P(wm.normal);
    for (int32_t i = 0; i < m->pointCount && i < 2; ++i)
        c.points[i] = P(wm.points[i]);
    return c;
}

class CListener : public b2ContactListener {
  public:
    // Null leaves contacts unreported. The engine calls the listener in the middle of its step,
    // with the world locked, so a sink that creates or destroys a body is refused by
    // PhysCheckUnlocked.
    IPhysContactSink* sink = nullptr;
    void BeginContact(b2Contact* contact) override {
        if (sink) sink->BeginContact(ContactOf(contact));
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override {
        if (sink) sink->PostSolve(ContactOf(contact));
    }
};

// Joints that go with their body leave what the layer kept beside them.
class CGoodbye : public b2DestructionListener {
  public:
    void SayGoodbye(b2Joint* joint) override { PhysJoint_FreeExtra(joint); }
    void SayGoodbye(b2Fixture*) override {}
};

PhysColour Colour(const b2Color& c) {
    return PhysColour{c.r, c.g, c.b};
}

class CDraw : public b2Draw {
  public:
    // Set only while PhysWorld_DrawDebug runs. The callbacks use it without a null test, relying
    // on the flags being 0 at other times, when the engine draws nothing.
    IPhysDebugSink* sink = nullptr;
    void DrawPolygon(const b2Vec2* v, int32 n, const b2Color& c) override {
        sink->DrawPolygon(reinterpret_cast<const PhysVec*>(v), n, Colour(c));
    }
    void DrawSolidPolygon(const b2Vec2* v, int32 n, const b2Color& c) override {
        sink->DrawSolidPolygon(reinterpret_cast<const PhysVec*>(v), n, Colour(c));
    }
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& c) override {
        sink->DrawCircle(P(centre), radius, Colour(c));
    }
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&,
                         const b2Color& c) override {
        sink->DrawSolidCircle(P(centre), radius, Colour(c));
    }
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& c) override {
        sink->DrawSegment(P(p1), P(p2), Colour(c));
    }
    void DrawTransform(const b2Transform& xf) override {
        // The rotation is handed over as its cosine and sine, which is the direction of the
        // frame's x axis.
        sink->DrawTransform(P(xf.p), PhysVec{xf.q.c, xf.q.s});
    }
    // Points are drawn by none of the flags the layer passes.
    void DrawPoint(const b2Vec2&, float, const b2Color&) override {}
};

} // namespace

struct PhysWorldImpl {
    b2World world;
    CFilter filter;
    CListener listener;
    CDraw draw;
    CGoodbye goodbye;
    PhysParticleSystem* particles = PhysParticles_New();
    explicit PhysWorldImpl(b2Vec2 gravity) : world(gravity) {
        world.SetDestructionListener(&goodbye);
        world.SetContactFilter(&filter);
        world.SetContactListener(&listener);
        world.SetDebugDraw(&draw);
    }
    // Runs before the members are destroyed, so the particles go while the engine world still
    // exists.
    ~PhysWorldImpl() { PhysParticles_Free(particles); }
    // The world holds pointers to the filter, listeners and drawer beside it; a copy's world would
    // still call into the first object's members.
    PhysWorldImpl(const PhysWorldImpl&) = delete;
    PhysWorldImpl& operator=(const PhysWorldImpl&) = delete;
};

namespace {

PhysWorldImpl* Impl(PhysWorld* w) {
    return reinterpret_cast<PhysWorldImpl*>(w);
}
const PhysWorldImpl* Impl(const PhysWorld* w) {
    return reinterpret_cast<const PhysWorldImpl*>(w);
}

} // namespace

// The polygon callbacks reinterpret the engine's vertex array as PhysVec, so a difference in size
// would misplace each vertex after the first.
static_assert(sizeof(PhysVec) == sizeof(b2Vec2), "vectors are passed through as they are");

void PhysEngine_SetAssertHook(void (*hook)(const char*)) {
    g_assertHook = hook;
}

// The result is false whether or not a hook is set, so a caller can report and fail in one
// expression.
bool PhysFail(const char* text) {
    if (g_assertHook) g_assertHook(text);
    return false;
}

bool PhysCheckUnlocked(const b2World* world) {
    return !world->IsLocked() || PhysFail("IsLocked() == false");
}

// Takes the fixture's whole user data word, so nothing else can be kept there; CFilter reads it
// back through Unpack.
void PhysFilter_Store(b2Fixture* fixture, uint32_t category, uint32_t mask) {
    fixture->GetUserData().pointer =
        static_cast<uintptr_t>(category) | (static_cast<uintptr_t>(mask) << 32);
}

b2World* PhysWorld_Engine(PhysWorld* world) {
    return &Impl(world)->world;
}

PhysWorld* PhysWorld_Create(PhysVec gravity) {
    // Creation goes on with no gravity when the vector is invalid, whereas PhysWorld_SetGravity
    // reports the failure and keeps the old value.
    if (!PhysValid(gravity)) gravity = PhysVec{0.0f, 0.0f};
    return reinterpret_cast<PhysWorld*>(new PhysWorldImpl(V(gravity)));
}

void PhysWorld_Destroy(PhysWorld* world) {
    // Deleting the engine world does not call the destruction listener, so the joints' extras are
    // freed by hand first, while the joint list can still be walked.
    for (b2Joint* j = Impl(world)->world.GetJointList(); j; j = j->GetNext())
        PhysJoint_FreeExtra(j);
    delete Impl(world);
}

bool PhysWorld_SetGravity(PhysWorld* world, PhysVec gravity) {
    if (!PhysValid(gravity)) return PhysFail("gravity.IsValid()");
    Impl(world)->world.SetGravity(V(gravity));
    return true;
}

PhysVec PhysWorld_GetGravity(const PhysWorld* world) {
    return P(Impl(world)->world.GetGravity());
}

// The engine's SetGravity leaves sleeping bodies asleep, so a caller that wants them to feel a
// change has to wake them.
void PhysWorld_WakeDynamicBodies(PhysWorld* world) {
    for (b2Body* b = Impl(world)->world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void PhysWorld_Step(PhysWorld* world, float dt, int32_t velocityIterations,
                    int32_t positionIterations) {
    b2World& w = Impl(world)->world;
    if (!PhysCheckUnlocked(&w)) return;
    w.Step(dt, velocityIterations, positionIterations);
    // The particles step after the bodies, so they meet the fixtures where this step has put them.
    PhysParticles_Step(Impl(world)->particles, w, dt);
}

PhysParticleSystem* PhysWorld_Particles(const PhysWorld* world) {
    return Impl(world)->particles;
}

void PhysWorld_ClearForces(PhysWorld* world) {
    Impl(world)->world.ClearForces();
}

void PhysWorld_SetContactSink(PhysWorld* world, IPhysContactSink* sink) {
    Impl(world)->listener.sink = sink;
}

void PhysWorld_DrawDebug(PhysWorld* world, IPhysDebugSink* sink, uint32_t flags) {
    PhysWorldImpl* w = Impl(world);
    w->draw.sink = sink;
    w->draw.SetFlags(flags);
    w->world.DebugDraw();
    // Clearing the flags before the sink keeps the drawer from having flags set with no sink
    // behind it.
    w->draw.SetFlags(0);
    w->draw.sink = nullptr;
}

PhysBody* PhysWorld_FirstBody(PhysWorld* world) {
    return Handle(Impl(world)->world.GetBodyList());
}

bool PhysBody_InWorld(const PhysBody* body, const PhysWorld* world) {
    return Body(body)->GetWorld() == &Impl(world)->world;
}

// Read the next body before destroying this one, since the link is kept in the body itself.
PhysBody* PhysBody_Next(PhysBody* body) {
    return Handle(Body(body)->GetNext());
}

PhysBody* PhysWorld_CreateBody(PhysWorld* world, const PhysBodyDef& def) {
    b2World& w = Impl(world)->world;
    if (!PhysCheckUnlocked(&w)) return nullptr;
    if (!PhysValid(def.position) || !PhysValid(def.angle)) {
        PhysFail("bd->position.IsValid()");
        return nullptr;
    }
    // The validity test is needed beside the range test: NaN < 0.0f is false, so a NaN would pass
    // the second alone.
    if (!PhysValid(def.linearDamping) || def.linearDamping < 0.0f) {
        PhysFail("b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f");
        return nullptr;
    }
    if (!PhysValid(def.angularDamping) || def.angularDamping < 0.0f) {
        PhysFail("b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f");
        return nullptr;
    }
    b2BodyDef bd;
    // The cast keeps the number, so the layer's type values have to match the engine's: 0 static,
    // 1 kinematic, 2 dynamic.
    bd.type = static_cast<b2BodyType>(def.type);
    bd.position = V(def.position);
    bd.angle = def.angle;
    bd.linearDamping = def.linearDamping;
    bd.angularDamping = def.angularDamping;
    bd.allowSleep = true;
    bd.awake = def.awake;
    bd.userData.pointer = reinterpret_cast<uintptr_t>(def.userData);
    return Handle(w.CreateBody(&bd));
}

bool PhysWorld_DestroyBody(PhysWorld* world, PhysBody* body) {
    b2World& w = Impl(world)->world;
    if (!PhysCheckUnlocked(&w)) return false;
    // The engine also destroys the joints attached to the body and tells CGoodbye of each, which
    // frees their extras. Pointers to those joints are dead afterwards.
    w.DestroyBody(Body(body));
    return true;
}
