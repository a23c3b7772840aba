// The classic effects: twelve ready-made particle effects on two persistent systems (below and
// above everything) or a layer's own system, with 35 types made on first use and configured
// anew at every call, scaled by the frame rate.
#include <cmath>

#include "runner/core/util/random.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/rooms/room.h"

namespace {

// Must equal the highest slot below plus one: snow is 34, so 35.
constexpr int32_t kTypeCount = 35;
// First slot of each effect. Most effects use the first slot plus the size from 0 to 2; an
// explosion has two types per size, so it takes six slots.
enum : int32_t {
    kExplosion = 0, // small main, small smoke, medium main, ...
    kRing = 6,
    kEllipse = 9,
    kFirework = 12,
    kSmoke = 15,
    kRisingSmoke = 18,
    kStar = 21,
    kSpark = 24,
    kFlare = 27,
    kCloud = 30,
    kRain = 33,
    kSnow = 34,
};

// Handles of the two persistent systems; -1 until Effect_Init has made them.
int32_t g_below = -1;
int32_t g_above = -1;
int32_t g_types[kTypeCount];
// Tells whether g_types holds created types. Until then its entries are plain zeros, so Type
// relies on Effect_Init having run.
bool g_typesMade = false;

// A type's settings, as the type built-ins set them.
struct Setter {
    // Borrowed from the type table. Fields a chain does not set keep their earlier values, since
    // nothing resets the type between calls.
    ParticleType* t;

    Setter& Shape(int32_t shape) {
        t->shape = shape;
        // Drawing prefers an existing sprite over the shape, so the sprite has to go for the shape
        // to show.
        t->sprite = -1;
        return *this;
    }
    // Effects keep width and height equal here and get their proportions from Scale.
    Setter& Size(float min, float max, float incr, float wiggle) {
        t->sizeXMin = t->sizeYMin = min;
        t->sizeXMax = t->sizeYMax = max;
        t->sizeXIncr = t->sizeYIncr = incr;
        t->sizeXWiggle = t->sizeYWiggle = wiggle;
        return *this;
    }
    Setter& Orientation(float min, float max, bool relative) {
        t->angMin = min;
        t->angMax = max;
        t->angIncr = t->angWiggle = 0;
        t->angRelative = relative;
        return *this;
    }
    Setter& Direction(float min, float max, float wiggle) {
        t->dirMin = min;
        t->dirMax = max;
        t->dirIncr = 0;
        t->dirWiggle = wiggle;
        return *this;
    }
    Setter& Speed(float min, float max, float incr) {
        t->speedMin = min;
        t->speedMax = max;
        t->speedIncr = incr;
        t->speedWiggle = 0;
        return *this;
    }
    Setter& Alpha(float a1, float a2, float a3) {
        t->alpha1 = a1;
        t->alpha2 = a2;
        t->alpha3 = a3;
        return *this;
    }
    // Two alphas: the middle one is their mean.
    Setter& Alpha2(float a1, float a2) { return Alpha(a1, (a1 + a2) / 2, a2); }
    Setter& Life(int32_t min, int32_t max) {
        t->lifeMin = min;
        t->lifeMax = max;
        return *this;
    }
    Setter& Scale(float x, float y) {
        t->xscale = x;
        t->yscale = y;
        return *this;
    }
    Setter& Gravity(float amount, float direction) {
        t->gravAmount = amount;
        t->gravDir = direction;
        return *this;
    }
};

// A life of n steps at the frame-rate scale e, rounded to the nearest (ties to even).
int32_t R(float n, float e) {
    // Dividing by e lengthens lives as speeds are multiplied down: 15 steps at e = 0.5 become 30,
    // while a speed of 2 becomes 1, so the distance covered stays the same.
    return int32_t(std::nearbyint(n / e));
}

// An effect type that a script destroyed, or whose slot now holds the script's own type, is made
// again.
Setter Type(int32_t slot) {
    ParticleType* t = ParticleType_Get(g_types[slot]);
    // The effect mark is what tells a type made here from one that took over the same index.
    if (!t || !t->effect) {
        g_types[slot] = ParticleType_Create();
        t = ParticleType_Get(g_types[slot]);
        t->effect = true;
    }
    return Setter{t};
}

// The type must have been set up through Type first, which may replace the index stored in
// g_types. Reading the slot here, after that, picks up the new one.
void Make(int32_t system, int32_t slot, float x, float y, int32_t colour, int32_t n) {
    ParticleSystem_CreateParticlesColour(system, x, y, g_types[slot], colour, n);
}

// Twenty particles fly out in the given colour while a single black one (colour 0) grows in place
// as smoke.
void Explosion(int32_t system, float x, float y, int32_t size, int32_t colour, float e) {
    struct Row {
        float size, sizeIncr, speed, speedIncr;
        float lifeMin, lifeMax, smokeIncr, smokeLife;
    };
    static const Row kRows[3] = {{0.1f, 0.05f, 2, -0.1f, 10, 15, 0.1f, 15},
                                 {0.3f, 0.1f, 4, -0.18f, 12, 17, 0.2f, 17},
                                 {0.4f, 0.2f, 7, -0.2f, 15, 20, 0.4f, 20}};
    const Row& row = kRows[size];
    // Main and smoke types alternate: size 2 uses slots 4 and 5.
    const int32_t main = kExplosion + 2 * size, smoke = main + 1;
    Type(main)
        .Shape(10)
        .Orientation(0, 360, false)
        .Size(row.size, row.size, row.sizeIncr * e, 0)
        .Speed(row.speed * e, row.speed * e, row.speedIncr * e)
        .Life(R(row.lifeMin, e), R(row.lifeMax, e))
        .Direction(0, 360, 0)
        .Alpha2(0.6f, 0);
    Type(smoke)
        .Shape(10)
        .Orientation(0, 360, false)
        .Size(row.size, row.size, row.smokeIncr * e, 0)
        .Speed(0, 0, 0)
        .Life(R(row.smokeLife, e), R(row.smokeLife, e))
        .Alpha2(0.8f, 0);
    // Particles are made after both types are set, since their speed, life and size are drawn from
    // the type on creation.
    Make(system, main, x, y, colour, 20);
    Make(system, smoke, x, y, 0, 1);
}

// One particle that starts at size 0 and grows while it fades. The smallest ring gains 0.15 a
// step, reaching 1.5 after 10 steps; at e = 0.5 it gains 0.075 over 20 steps and ends at the same
// size.
void RingOrEllipse(int32_t system, bool ellipse, float x, float y, int32_t size, int32_t colour,
                   float e) {
    static const float kRingIncr[3] = {0.15f, 0.25f, 0.4f}, kEllipseIncr[3] = {0.2f, 0.35f, 0.6f};
    static const float kLife[3][2] = {{10, 12}, {13, 15}, {18, 20}};
    const int32_t slot = (ellipse ? kEllipse : kRing) + size;
    Setter s = Type(slot)
                   .Shape(6)
                   .Alpha2(1, 0)
                   .Size(0, 0, (ellipse ? kEllipseIncr : kRingIncr)[size] * e, 0)
                   .Life(R(kLife[size][0], e), R(kLife[size][1], e));
    // An ellipse is the ring shape at half height. It has slots of its own, so this scale never
    // reaches a ring.
    if (ellipse) s.Scale(1, 0.5f);
    Make(system, slot, x, y, colour, 1);
}

// One type serves the three sizes and is set anew for each call; the size changes gravity, top
// speed, life and the number of sparks.
void Firework(int32_t system, float x, float y, int32_t size, int32_t colour, float e) {
    static const float kSpeedMax[3] = {3, 6, 8}, kGravity[3] = {0.1f, 0.15f, 0.17f};
    static const float kLife[3][2] = {{15, 25}, {20, 30}, {30, 40}};
    static const int32_t kCount[3] = {75, 150, 250};
    Type(kFirework + 1)
        .Shape(8)
        .Size(0.1f, 0.2f, 0, 0)
        .Direction(0, 360, 0)
        .Alpha2(1, 0.4f)
        .Gravity(kGravity[size] * e, 270)
        .Speed(0.5f * e, kSpeedMax[size] * e, 0)
        .Life(R(kLife[size][0], e), R(kLife[size][1], e));
    Make(system, kFirework + 1, x, y, colour, kCount[size]);
}

// Places 6, 11 or 16 puffs at random points around the position, each made singly because each has
// its own point.
void Smoke(int32_t system, bool rising, float x, float y, int32_t size, int32_t colour, float e) {
    static const float kSize[3][2] = {{0.2f, 0.4f}, {0.4f, 0.7f}, {0.4f, 1}};
    static const float kLife[3] = {25, 30, 50}, kSpeed[3][2] = {{3, 4}, {5, 6}, {6, 7}};
    static const int32_t kCount[3] = {6, 11, 16}, kSpread[3] = {5, 15, 30};
    const int32_t slot = (rising ? kRisingSmoke : kSmoke) + size;
    Setter s = Type(slot)
                   .Shape(10)
                   .Size(kSize[size][0], kSize[size][1], -0.01f * e, 0)
                   .Alpha2(0.4f, 0)
                   .Life(R(kLife[size], e), R(kLife[size], e));
    // Only rising smoke sets a direction and speed; still smoke keeps those its type was created
    // with.
    if (rising) s.Direction(90, 90, 0).Speed(kSpeed[size][0] * e, kSpeed[size][1] * e, 0);
    const int32_t d = kSpread[size];
    for (int32_t k = 0; k < kCount[size]; ++k) {
        // The y value is drawn before x. Swapping the two lines would change the picture produced
        // by a given random seed.
        const float py = y - float(d) + float(Random_Int(2 * d));
        const float px = x - float(d) + float(Random_Int(2 * d));
        Make(system, slot, px, py, colour, 1);
    }
}

// Shared by star, spark and flare, which differ in shape and slots. Size shrinks to nothing just
// as life ends: 0.4 - 20 * 0.02, 0.75 - 25 * 0.03 and 1.2 - 30 * 0.04 are all 0.
void Glint(int32_t system, int32_t first, int32_t shape, float x, float y, int32_t size,
           int32_t colour, float e) {
    static const float kSize[3] = {0.4f, 0.75f, 1.2f}, kIncr[3] = {-0.02f, -0.03f, -0.04f};
    static const float kLife[3] = {20, 25, 30};
    // The small star is the one case with a spread: its size is drawn between 0.4 and 0.3, since
    // creation interpolates from minimum to maximum in either direction.
    const float max = first == kStar && size == 0 ? 0.3f : kSize[size];
    Type(first + size)
        .Shape(shape)
        .Orientation(0, 360, false)
        .Size(kSize[size], max, kIncr[size] * e, 0)
        .Life(R(kLife[size], e), R(kLife[size], e));
    Make(system, first + size, x, y, colour, 1);
}

// The three alphas are given separately to fade in to 0.3 and out again; Alpha2(0, 0) would make
// the middle 0 and the cloud invisible.
void Cloud(int32_t system, float x, float y, int32_t size, int32_t colour, float e) {
    static const float kSize[3] = {2, 4, 8};
    Type(kCloud + size)
        .Shape(10)
        .Size(kSize[size], kSize[size], 0, 0)
        .Scale(1, 0.5f)
        .Alpha(0, 0.3f, 0)
        .Life(R(100, e), R(100, e));
    Make(system, kCloud + size, x, y, colour, 1);
}

// Ignores the effect's position and spreads drops over the room's width, starting above its top
// edge. Each call adds only a few, so steady weather needs repeated calls. Without a current room
// it does nothing.
void Weather(int32_t system, bool snow, int32_t size, int32_t colour, float e) {
    const CRoom* room = Run_CurrentRoom;
    if (!room) return;
    const float w = float(room->width), h = float(room->height);
    if (snow) {
        Type(kSnow)
            .Shape(13)
            .Size(0.1f, 0.25f, 0, 0)
            .Alpha(0.6f, 0.6f, 0.6f)
            .Orientation(0, 360, false)
            .Speed(2.5f * e, 3 * e, 0)
            .Direction(240, 300, 20)
            .Life(int32_t(std::nearbyint(float(h * 0.5f) / e)),
                  int32_t(std::nearbyint(double(h) * 0.5 / double(e))));
    } else {
        // A fifth of the height in steps at speed 7 covers 1.4 times the height, whatever e is, so
        // a drop crosses the whole room before it dies.
        const int32_t life = int32_t(std::nearbyint(h * 0.2f / e));
        Type(kRain)
            .Shape(3)
            .Size(0.2f, 0.3f, 0, 0)
            .Orientation(0, 0, true)
            .Speed(7 * e, 7 * e, 0)
            .Direction(260, 260, 0)
            .Alpha(0.4f, 0.4f, 0.4f)
            .Life(life, life);
    }
    static const int32_t kRainCount[3] = {2, 5, 9}, kSnowCount[3] = {1, 3, 7};
    const int32_t count = (snow ? kSnowCount : kRainCount)[size];
    for (int32_t k = 0; k < count; ++k) {
        // Reaches up to 1.2 times the width because rain falls slightly towards the left. In a
        // room 1000 wide, a draw of 0.5 gives x = 600 for rain and 540 for snow, which starts 60
        // further left.
        const double r = Random_Real(1) * 1.2;
        const float y = float(Random_Real(20) - 30);
        const float x = float(w * r) - (snow ? 60 : 0);
        Make(system, snow ? kSnow : kRain, x, y, colour, 1);
    }
}

} // namespace

// Effects are written for 30 frames a second, and this returns the factor for the present rate.
// With a target of 60 and 58 measured the ratio is below 1.2, so the target counts and the result
// is 0.5. With only 40 measured it is 30 / 40 = 0.75. It never exceeds 1, and because it is above
// 0 it can be divided by.
float Effect_FrameRateScale() {
    const int32_t target = int32_t(g_FrameClock.GetFPS());
    const int32_t measured = g_FPS;
    if (target <= 30 || measured <= 30) return 1;
    if (float(target) / float(measured) < 1.2f) return 30.0f / float(target);
    return 30.0f / float(measured);
}

// May be called repeatedly: a persistent system is made again only if it no longer exists, and the
// types only while g_typesMade is false. Types lost one by one are replaced later, in Type.
void Effect_Init() {
    if (!ParticleSystem_Exists(g_below)) {
        g_below = ParticleSystem_CreateSlot(-1, true);
        ParticleSystem_SetDepth(g_below, 50);
    }
    if (!ParticleSystem_Exists(g_above)) {
        g_above = ParticleSystem_CreateSlot(-1, true);
        ParticleSystem_SetDepth(g_above, -15000);
    }
    if (g_typesMade) return;
    g_typesMade = true;
    for (int32_t& type : g_types) {
        type = ParticleType_Create();
        ParticleType_Get(type)->effect = true;
    }
}

// Initialises before checking the system, so even an unknown system or kind leaves the persistent
// systems and types in place.
void Effect_Create(int32_t system, int32_t kind, float x, float y, int32_t size, int32_t colour) {
    Effect_Init();
    if (!ParticleSystem_Exists(system)) return;
    // Only 0 and 2 keep their meaning and any other value becomes 1, so -1 and 7 both mean medium.
    // The effect functions index three-entry tables with the result without further checks.
    size = size == 0 ? 0 : size == 2 ? 2 : 1;
    const float e = Effect_FrameRateScale();
    switch (kind) {
    case 0:
        return Explosion(system, x, y, size, colour, e);
    case 1:
    case 2:
        return RingOrEllipse(system, kind == 2, x, y, size, colour, e);
    case 3:
        return Firework(system, x, y, size, colour, e);
    case 4:
    case 5:
        return Smoke(system, kind == 5, x, y, size, colour, e);
    case 6:
        return Glint(system, kStar, 4, x, y, size, colour, e);
    case 7:
        return Glint(system, kSpark, 9, x, y, size, colour, e);
    case 8:
        return Glint(system, kFlare, 8, x, y, size, colour, e);
    case 9:
        return Cloud(system, x, y, size, colour, e);
    case 10:
    case 11:
        return Weather(system, kind == 11, size, colour, e);
    default:
        return;
    }
}

// Only the particles go; the two systems and the types remain. Effects on a layer's own system are
// not touched.
void Effect_ClearAll() {
    ParticleSystem_ClearParticles(g_below);
    ParticleSystem_ClearParticles(g_above);
}

// Gives -1 until Effect_Init has run, so initialise before asking.
int32_t Effect_SystemBelow() {
    return g_below;
}

int32_t Effect_SystemAbove() {
    return g_above;
}

// Destroys nothing: the next Effect_Init makes a full new set of types and overwrites the stored
// indices.
void Effect_ForgetTypes() {
    g_typesMade = false;
}

// Drops the handles without destroying the systems; the next Effect_Init looks at -1 and makes new
// ones.
void Effect_ForgetSystems() {
    g_below = -1;
    g_above = -1;
}
