// Making particles: random values of a type, particles at a point, emission into a region with
// a shape and a distribution, bursts of an asset, and emitter countdowns. Every random value is
// drawn from the runner's generator in a fixed order.
#include <cmath>

#include "runner/core/system/console.h"
#include "runner/core/util/random.h"
#include "runner/gfx/images/colour_convert.h"
#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"

namespace {

// An empty or reversed range returns min without drawing, so it does not advance the random
// sequence. From 2 to 6, a draw of 0.25 gives 3.
float RangeDraw(float min, float max) {
    const float range = max - min;
    return range > 0 ? float(min + Random_Real(1) * range) : min;
}

// How many of `wanted` more particles the emitter may take, with a console line when cut.
int32_t Bounded(const ParticleEmitter& e, int64_t wanted) {
    // Counted in 64 bits, as the wanted number can reach the top of the 32-bit range. An emitter
    // already over the limit gets 0, not a negative count.
    const int64_t room = int64_t(PARTICLE_EMITTER_LIMIT) - e.count;
    if (wanted <= room) return int32_t(wanted);
    RunnerConsole->Output("particles: an emitter holds at most %d particles, %lld not made\n",
                          PARTICLE_EMITTER_LIMIT, static_cast<long long>(wanted - room));
    return int32_t(room > 0 ? room : 0);
}

// Keeps the array larger than the live count and adds 100 spare slots when it grows: with 10 live,
// 5 wanted and a capacity of 15 it becomes 115. Growing can move the particles, so take references
// only afterwards.
void Reserve(ParticleEmitter& e, int32_t n) {
    if (e.Capacity() <= e.count + n) e.particles.resize(size_t(e.count) + size_t(n) + 100);
}

// Accepts its limits in either order. Unit 1 works in whole steps: a span of 2.5 is cut to 2
// before the draw, and a span below 1 gives the lower limit without one.
double Countdown(double min, double max, int32_t unit) {
    const double lo = std::fmin(min, max);
    const double span = std::fmax(min, max) - lo;
    if (span == 0) return lo;
    if (unit == 1) {
        const int32_t whole = int32_t(span);
        return whole > 0 ? lo + Random_Int(whole) : lo;
    }
    return lo + Random_Real(span);
}

} // namespace

// Distributions 1 and 2 follow a bell curve, the others are even. A range that is empty or
// reversed gives min and uses no random value.
float Particle_RandomInRange(float min, float max, int32_t distribution) {
    const float range = max - min;
    if (range <= 0) return min;
    if (distribution == 1 || distribution == 2) {
        float x;
        // Rejection sampling: x is even over -3 to 3 and is kept with probability exp(-x * x / 2).
        // The number of random values used therefore varies from call to call.
        for (;;) {
            x = float((Random_Real(1) - 0.5) * 6);
            const float p = std::exp(-0.5f * x * x);
            const double u = Random_Real(1);
            if (p > u) break;
        }
        // Both cases move x into 0 to 6. Distribution 1 puts the peak in the middle, while 2 wraps
        // the negative half round so that values crowd at both ends. Over a range of 0 to 12, x =
        // -1 becomes 2 and gives 4 in the first case, and becomes 5 and gives 10 in the second.
        if (distribution == 1)
            x += 3;
        else if (x < 0)
            x += 6;
        return min + x * 0.16666667f * range;
    }
    return float(min + Random_Real(1) * range);
}

// Has two jobs. At age 0 it picks the starting colour, which may use random values; later it only
// blends the two- and three-colour modes by age. The other modes keep the colour they were born
// with.
void Particle_UpdateColour(Particle& p) {
    if (p.colourFixed) return;
    const ParticleType* t = ParticleType_Get(p.type);
    if (!t) return;
    if (p.age > 0 && p.life > 0) {
        if (t->colourMode == PARTICLE_COLOUR_TWO) {
            const float k = std::fmin(1.0f, float(p.age) / float(p.life));
            p.colour = int32_t(Colour_Blend(uint32_t(t->colour[0]), uint32_t(t->colour[1]), k));
        } else if (t->colourMode == PARTICLE_COLOUR_THREE) {
            // Runs from 0 to 2 over the life, one unit per pair of colours. At age 10 of 40 it is
            // 0.5, halfway from the first to the second; at age 30 it is 1.5, halfway from the
            // second to the third.
            const float k = std::fmin(2.0f, 2.0f * float(p.age) / float(p.life));
            p.colour =
                k < 1
                    ? int32_t(Colour_Blend(uint32_t(t->colour[0]), uint32_t(t->colour[1]), k))
                    : int32_t(Colour_Blend(uint32_t(t->colour[1]), uint32_t(t->colour[2]), k - 1));
        }
        return;
    }
    // Colour entries k and k + 1 are the limits of one channel, so the random modes use the pairs
    // 0-1, 2-3 and 4-5.
    auto channel = [&](int32_t k) {
        return int32_t(Particle_RandomInRange(float(uint32_t(t->colour[k])),
                                              float(uint32_t(t->colour[k + 1])), 0));
    };
    switch (t->colourMode) {
    case PARTICLE_COLOUR_RGB: {
        const int32_t r = channel(0), g = channel(2), b = channel(4);
        // Red goes in the lowest byte: 255, 128, 0 gives 0x0080FF.
        p.colour = (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
        break;
    }
    case PARTICLE_COLOUR_HSV: {
        const int32_t h = channel(0), s = channel(2), v = channel(4);
        HSVTriple hsv;
        HSV_Set(&hsv, float(h), float(s), float(v));
        p.colour = int32_t(HSV_ToColour(hsv));
        break;
    }
    case PARTICLE_COLOUR_MIX:
        p.colour = int32_t(
            Colour_Blend(uint32_t(t->colour[0]), uint32_t(t->colour[1]), float(Random_Real(1))));
        break;
    default:
        p.colour = t->colour[0];
        break;
    }
}

// Appends n particles at one point, with every value taken from the type. The order of the draws
// is speed, direction, angle, life, colour, size, frame and seed, and changing it changes what a
// given random seed produces.
void ParticleEmitter_CreateParticles(int32_t system, int32_t emitter, float x, float y,
                                     int32_t type, int32_t n, bool fixedColour, int32_t colour) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (!s || !e || n <= 0) return;
    n = Bounded(*e, n);
    // Done before the loop, so the references taken inside it are not invalidated by growth.
    Reserve(*e, n);
    for (int32_t k = 0; k < n; ++k) {
        const ParticleType* t = ParticleType_Get(type);
        if (!t) return;
        Particle& p = e->particles[size_t(e->count)];
        p.x = p.xprevious = x;
        p.y = p.yprevious = y;
        p.alive = true;
        p.type = type;
        p.speed = RangeDraw(t->speedMin, t->speedMax);
        p.direction = RangeDraw(t->dirMin, t->dirMax);
        p.angle = RangeDraw(t->angMin, t->angMax);
        // Cut to a whole number: between 20 and 25, a draw of 0.5 gives 22.5 and so a life of 22.
        p.life = int32_t(RangeDraw(float(t->lifeMin), float(t->lifeMax)));
        p.age = 0;
        // The slot may hold an old particle's data, and a leftover true would make
        // Particle_UpdateColour return at once. Type, life and age must be set by now too, as it
        // reads them.
        p.colourFixed = false;
        Particle_UpdateColour(p);
        p.alpha = t->alpha1;
        // One draw serves both sizes, so a particle that is wide within its range is equally tall
        // within its range.
        const double r = Random_Real(1);
        p.xsize = float(t->sizeXMin + r * (t->sizeXMax - t->sizeXMin));
        p.ysize = float(t->sizeYMin + r * (t->sizeYMax - t->sizeYMin));
        p.frameStart = t->random ? Random_Int(10000) : t->frame;
        p.frame = float(p.frameStart);
        if (s->globalSpace)
            p.direction += float(std::atan2(s->matrix[4], s->matrix[0]) * 57.2957763671875);
        p.seed = Random_Int(100000);
        // Applied last, so a fixed colour uses the same random values as a free one, and the flag
        // then stops later updates from replacing it.
        if (fixedColour) {
            p.colour = colour;
            p.colourFixed = true;
        }
        ++e->count;
    }
}

// Settles how many particles to make and then places them one by one. The region is given by its
// corner and size. It does not test whether the emitter is enabled; that is left to the caller.
void ParticleEmitter_EmitInRegion(int32_t system, int32_t emitter, float xmin, float ymin,
                                  float width, float height, int32_t shape, int32_t distribution,
                                  int32_t type, float number) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (!s || !e) return;
    // Relative numbers are a density over the region's area: 50 over 200 by 100 gives 30
    // particles.
    if (e->relative) number = width * height * number * 3e-05f;
    // A negative number is a chance of one particle: -5 makes one when Random_Int(5) gives 0.
    // Values between -1 and 0 make nothing.
    if (number < 0) {
        const float odds = -number;
        if (!(odds >= 1) || Random_Int(odds > 2147483647.0f ? 2147483647 : int32_t(odds)) != 0)
            return;
        number = 1;
    }
    // The negated test also catches NaN, which fails every comparison, so the conversion to an
    // integer below stays defined.
    if (!(number < 2147483647.0f)) number = 2147483647.0f;
    int64_t whole = int64_t(number);
    const float frac = number - float(whole);
    // The fraction is the chance of one more: 2.3 makes two, and a third about three times in ten.
    if (frac > 0 && frac >= Random_Real(1)) ++whole;
    if (whole == 0) return;
    whole = Bounded(*e, whole);
    // Room for all of them at once keeps the single-particle calls below from growing the array
    // again and again.
    Reserve(*e, int32_t(whole));
    float ox = xmin, oy = ymin;
    // u and v are the region's two edges as vectors from its corner. In global space they are
    // turned and scaled by the matrix but not moved, as the translation is already in the corner.
    float ux = width, uy = 0, vx = 0, vy = height;
    if (s->globalSpace) {
        const float* m = s->matrix;
        const float px = xmin + s->x, py = ymin + s->y;
        ox = px * m[0] + py * m[4] + m[12];
        oy = px * m[1] + py * m[5] + m[13];
        ux = width * m[0];
        uy = width * m[1];
        vx = height * m[4];
        vy = height * m[5];
    }
    // k advances only when a point is accepted, so points rejected by the shape are drawn again
    // and the full number is still made.
    for (int64_t k = 0; k < whole;) {
        float a = Particle_RandomInRange(0, 1, distribution);
        float b = Particle_RandomInRange(0, 1, distribution);
        // With both coordinates crowded to the ends, points would gather in the corners. Making
        // one of them even, chosen at random, spreads them along all four edges. A line has no
        // edges and is left alone.
        if (distribution == 2 && shape != 3) {
            if (Random_Real(1) < 0.5)
                a = float(Random_Real(1));
            else
                b = float(Random_Real(1));
        }
        // Shape 1 keeps the ellipse inside the region and shape 2 the diamond. The point 0.9, 0.9
        // is 0.32 by the first measure and 0.8 by the second, so both reject it.
        if (shape == 1 && (a - 0.5f) * (a - 0.5f) + (b - 0.5f) * (b - 0.5f) > 0.25f) continue;
        if (shape == 2 && std::fabs(a - 0.5f) + std::fabs(b - 0.5f) > 0.5f) continue;
        // For a line the same fraction runs along both edges, which places points on the diagonal
        // from the corner to the opposite one.
        const float c = shape == 3 ? a : b;
        ParticleEmitter_CreateParticles(system, emitter, ox + a * ux + c * vx, oy + a * uy + c * vy,
                                        type, 1, false, 0);
        ++k;
    }
}

// Uses the emitter's own region, shape and distribution, turning its edges into a corner and a
// size. Emitters that are disabled or marked as not existing emit nothing.
void ParticleEmitter_Emit(int32_t system, int32_t emitter, int32_t type, float number) {
    const ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (!e || !e->exists || !e->enabled) return;
    ParticleEmitter_EmitInRegion(system, emitter, e->xmin, e->ymin, e->xmax - e->xmin,
                                 e->ymax - e->ymin, e->shape, e->distribution, type, number);
}

namespace {

// A point belongs to no particular emitter, so the first one that is enabled and exists takes the
// particles, and one is created if there is none. The type is checked beforehand so that a bad one
// does not leave a new emitter behind.
void CreateAtPoint(int32_t system, float x, float y, int32_t type, int32_t n, bool fixed,
                   int32_t colour) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) {
        RunnerConsole->Output("part_particles_create :: particle system does not exist!");
        return;
    }
    if (!ParticleType_Exists(type)) {
        RunnerConsole->Output("part_particles_create :: particle type does not exist!");
        return;
    }
    int32_t target = -1;
    for (size_t i = 0; i < s->emitters.size() && target < 0; ++i)
        if (s->emitters[i]->enabled && s->emitters[i]->exists) target = int32_t(i);
    if (target < 0) target = ParticleEmitter_Create(system);
    ParticleEmitter_CreateParticles(system, target, x, y, type, n, fixed, colour);
}

} // namespace

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t n) {
    CreateAtPoint(system, x, y, type, n, false, 0);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type,
                                          int32_t colour, int32_t n) {
    CreateAtPoint(system, x, y, type, n, true, colour);
}

void ParticleSystem_BurstAsset(int32_t system, float x, float y, int32_t asset) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) {
        RunnerConsole->Output("part_particles_burst :: particle system does not exist!");
        return;
    }
    const ParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (!a) {
        RunnerConsole->Output("part_particles_burst :: particle system asset does not exist!");
        return;
    }
    const size_t m = a->emitters.size();
    // Holds indices rather than pointers, gathered in full before ParticleEmitter_Create adds to
    // the system's list.
    std::vector<int32_t> slots;
    for (size_t i = 0; i < s->emitters.size(); ++i)
        if (s->emitters[i]->enabled) slots.push_back(int32_t(i));
    // Gives the asset's emitters one slot each, creating only as many as are lacking.
    while (slots.size() < m)
        slots.push_back(ParticleEmitter_Create(system));
    for (size_t k = 0; k < m; ++k) {
        // The asset's list is taken from the back: of three emitters, the last goes to the first
        // slot. A missing or disabled one emits nothing but still uses up its slot.
        const ParticleEmitter* from = ParticleEmitterAsset_Get(a->emitters[m - 1 - k]);
        if (!from || !from->enabled) continue;
        ParticleEmitter_EmitInRegion(system, slots[k], from->xmin + x, from->ymin + y,
                                     from->xmax - from->xmin, from->ymax - from->ymin, from->shape,
                                     from->distribution, from->type, from->number);
    }
}

void ParticleSystem_ClearParticles(int32_t system) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system))
        for (ParticleEmitter* e : s->emitters) {
            // count is kept apart from the array's size, so both must be reset. The emitters stay,
            // and the next creation grows the array again.
            e->particles.clear();
            e->particles.shrink_to_fit();
            e->count = 0;
        }
}

// An unknown system counts as 0 particles.
int32_t ParticleSystem_CountParticles(int32_t system) {
    const ParticleSystemInstance* s = ParticleSystem_Get(system);
    int32_t total = 0;
    if (s)
        for (const ParticleEmitter* e : s->emitters)
            total += e->count;
    return total;
}

// Draws a fresh delay within the emitter's limits each time, so repeated resets give different
// waits unless the limits are equal.
void ParticleEmitter_ResetDelay(ParticleEmitter& e) {
    e.delayLeft = Countdown(e.delayMin, e.delayMax, e.delayUnit);
}

void ParticleEmitter_ResetInterval(ParticleEmitter& e) {
    e.intervalLeft = Countdown(e.intervalMin, e.intervalMax, e.intervalUnit);
}
