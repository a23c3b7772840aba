// One step of a system: ageing with death and step spawns, motion with gravity and wiggles,
// growth, colour and alpha over life, then the emitter's delay and interval countdowns.
#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/util/random.h"
#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame.h"
#include "runner/run/profiler/profiler.h"

namespace {

// Takes each enabled emitter of a system through Age, Move and Grow, then runs its timers. The
// three passes share the emitter's particle array and count: Age marks the dead, may add spawned
// particles and closes the gaps, so Move and Grow work on survivors alone. Timers come last, which
// means a burst they emit is first aged and moved on the next step. Particles_UpdateAll drives
// this for the systems that update automatically.
constexpr float kDegToRad = 3.1415927f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.1415927f;

// A spawn count: a negative n makes one particle with a chance of 1 in -n.
int32_t SpawnCount(int32_t n) {
    if (n >= 0) return n;
    // For n = -4 the product runs from 0 up to 4, and truncation gives 0 for the first quarter of
    // it, so one particle comes one time in four.
    return int32_t(Random_Real(1) * -double(n)) == 0 ? 1 : 0;
}

// True when some particle asked to spawn its own type.
bool Age(int32_t system, int32_t emitter, ParticleEmitter& e) {
    bool sameType = false;
    for (int32_t i = 0; i < e.count; ++i) {
        Particle& p = e.particles[size_t(i)];
        ++p.age;
        const ParticleType* t = ParticleType_Get(p.type);
        // A particle whose type is gone still expires at its life, but spawns nothing and is
        // skipped by Move and Grow.
        if (!t) {
            if (p.age >= p.life) p.alive = false;
            continue;
        }
        // Copied because p refers into e.particles: a creation that reallocates that storage would
        // leave p dangling, so nothing reads p after the call.
        const float x = p.x, y = p.y;
        // The age is already raised here, so a life of 1 ends at the first ageing. A dying
        // particle makes its death spawn but no step spawn.
        if (p.age >= p.life) {
            p.alive = false;
            const int32_t n = SpawnCount(t->deathNumber);
            if (n > 0)
                ParticleEmitter_CreateParticles(system, emitter, x, y, t->deathType, n, false, 0);
            continue;
        }
        const int32_t n = SpawnCount(t->stepNumber);
        if (n <= 0) continue;
        // An own-type step spawn creates nothing and is just flagged. The loop reads e.count
        // afresh, so such children, once appended, would be visited and spawn again in the same
        // pass.
        if (t->stepType == p.type)
            sameType = true;
        else
            ParticleEmitter_CreateParticles(system, emitter, x, y, t->stepType, n, false, 0);
    }
    // Survivors slide down in order: with slots alive, dead, alive, slot 2 is copied to slot 1 and
    // the count becomes 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < e.count; ++i)
        if (e.particles[size_t(i)].alive) {
            if (kept != i) e.particles[size_t(kept)] = e.particles[size_t(i)];
            ++kept;
        }
    e.count = kept;
    return sameType;
}

void Move(ParticleEmitter& e) {
    for (int32_t i = 0; i < e.count; ++i) {
        Particle& p = e.particles[size_t(i)];
        const ParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        p.xprevious = p.x;
        p.yprevious = p.y;
        p.speed += t->speedIncr;
        // A negative increment brings the particle to rest instead of driving it backwards.
        if (p.speed < 0) p.speed = 0;
        p.direction += t->dirIncr;
        p.angle += t->angIncr;
        // Gravity is added as a vector and rewrites both speed and direction. With direction 0,
        // speed 3, and gravity 4 towards 270, vx is 3 and vy is 4, which gives speed 5 and
        // direction about 306.9.
        if (t->gravAmount != 0) {
            const float d = p.direction * kDegToRad, g = t->gravDir * kDegToRad;
            const float vx = std::cos(d) * p.speed + std::cos(g) * t->gravAmount;
            const float vy = -(std::sin(d) * p.speed + std::sin(g) * t->gravAmount);
            if (vx != 0) {
                const float a = std::atan2(vy, vx) * kRadToDeg;
                // vy points down the screen while directions count upwards, so the angle is
                // mirrored. The wrap on the next line turns a value that rounds to 360 into 0.
                p.direction = a <= 0 ? -a : 360 - a;
                p.direction -= std::floor(p.direction / 360) * 360;
            } else if (vy > 0) {
                p.direction = 270;
            } else if (vy < 0) {
                p.direction = 90;
            }
            p.speed = std::sqrt(vx * vx + vy * vy);
        }
        // Wiggle goes into local values alone, so it bends this step without building up in the
        // stored direction and speed. The seed sets particles of equal age apart.
        const float md =
            (p.direction + Particle_Wiggle(p.age + 3 * p.seed, 24) * t->dirWiggle) * kDegToRad;
        const float ms = p.speed + Particle_Wiggle(p.age + 4 * p.seed, 20) * t->speedWiggle;
        p.x += std::cos(md) * ms;
        p.y -= std::sin(md) * ms;
    }
}

void Grow(ParticleEmitter& e) {
    for (int32_t i = 0; i < e.count; ++i) {
        Particle& p = e.particles[size_t(i)];
        const ParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        p.xsize += t->sizeXIncr;
        if (p.xsize < 0) p.xsize = 0;
        p.ysize += t->sizeYIncr;
        if (p.ysize < 0) p.ysize = 0;
        Particle_UpdateColour(p);
        // k runs from 0 to 2 over the life. With life 40, age 10 gives 0.5, halfway from alpha1 to
        // alpha2, and age 30 gives 1.5, halfway from alpha2 to alpha3. A life of 0 or less avoids
        // the division and yields alpha2.
        const float k = p.life <= 0 ? 1.0f : 2.0f * float(p.age) / float(p.life);
        p.alpha =
            k < 1 ? (1 - k) * t->alpha1 + k * t->alpha2 : (k - 1) * t->alpha3 + (2 - k) * t->alpha2;
    }
}

// Unit 1 counts updates; other units count scaled frame time, so a delta of 16667 takes off about
// 0.0167.
double Decrement(int32_t unit) {
    return unit == 1 ? 1.0 : double(float(double(Run_FrameDelta) * 1e-6));
}

} // namespace

void ParticleSystem_Update(int32_t system) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return;
    bool sameType = false;
    for (size_t i = 0; i < s->emitters.size(); ++i) {
        ParticleEmitter& e = *s->emitters[i];
        // A destroyed emitter marked as dying keeps running so that its remaining particles can
        // finish.
        if (!e.enabled || (!e.exists && !e.dying)) continue;
        sameType |= Age(system, int32_t(i), e);
        Move(e);
        Grow(e);
        if (e.delayLeft > 0) {
            e.delayLeft -= Decrement(e.delayUnit);
            if (e.delayLeft <= 0) ParticleEmitter_Emit(system, int32_t(i), e.type, e.number);
            // A running delay holds back the interval, even on the step where the delay ends and
            // emits.
            continue;
        }
        if (e.mode != 1) {
            e.intervalLeft -= Decrement(e.intervalUnit);
            if (e.intervalLeft <= 0) {
                ParticleEmitter_Emit(system, int32_t(i), e.type, e.number);
                ParticleEmitter_ResetInterval(e);
            }
        }
        if (e.count == 0) e.dying = false;
    }
    // Reported once the step is complete, so an error that ends the event leaves every list
    // in order.
    if (sameType) Error_Report("Error: a particle cannot spawn another of the same type");
}

void Particles_UpdateAll() {
    const ProfilerScope marker(PROFILER_RUNNER, PROFILE_PARTICLE_UPDATE);
    for (size_t i = 0; i < g_Particles.systems.size(); ++i) {
        const ParticleSystemInstance* s = g_Particles.systems[i];
        // Table slots may be null. A system with automatic update off advances when
        // ParticleSystem_Update is called for it directly.
        if (s && s->automaticUpdate) ParticleSystem_Update(int32_t(i));
    }
}
