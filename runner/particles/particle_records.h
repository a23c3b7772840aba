// The particle engine's records: types, live particles, emitters, systems and the two asset
// kinds read from the data file.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t REF_TYPE_PARTICLE_SYSTEM = 0x04000004;
constexpr uint32_t REF_TYPE_PARTICLE_EMITTER = 0x04000008;
constexpr uint32_t REF_TYPE_PARTICLE_TYPE = 0x04000010;
constexpr uint32_t REF_TYPE_PARTICLE_ASSET = 0x0100000B;

constexpr int32_t PARTICLE_SHAPE_COUNT = 14;

enum ParticleColourMode : int32_t {
    PARTICLE_COLOUR_ONE = 0,
    PARTICLE_COLOUR_TWO = 1,
    PARTICLE_COLOUR_THREE = 2,
    PARTICLE_COLOUR_RGB = 3,
    PARTICLE_COLOUR_HSV = 4,
    PARTICLE_COLOUR_MIX = 5,
};

struct ParticleType {
    int32_t sprite;
    int32_t frame;
    bool animate;
    bool stretch;
    bool random;
    int32_t shape;
    float sizeXMin, sizeXMax, sizeYMin, sizeYMax;
    float sizeXIncr, sizeYIncr;
    float sizeXWiggle, sizeYWiggle;
    float xscale, yscale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathNumber;
    int32_t stepType, stepNumber;
    float speedMin, speedMax, speedIncr, speedWiggle;
    float dirMin, dirMax, dirIncr, dirWiggle;
    float gravAmount, gravDir;
    float angMin, angMax, angIncr, angWiggle;
    bool angRelative;
    int32_t colourMode;
    int32_t colour[6];
    float alpha1, alpha2, alpha3;
    bool additive;
    bool effect; // one of the classic effects' own types
};

struct Particle {
    bool alive;
    bool colourFixed;
    int32_t type;
    int32_t age;
    int32_t life;
    float x, y;
    float xprevious, yprevious;
    float speed;
    float direction;
    float angle;
    int32_t colour;
    float alpha;
    float xsize, ysize;
    int32_t frameStart;
    float frame;
    int32_t seed;
};

struct ParticleEmitter {
    // The list's slots (its size is the capacity); the first `count` are live, in creation
    // order, and the records past them are kept for reuse.
    std::vector<Particle> particles;
    int32_t count = 0;
    bool exists = false;
    bool dying = false;
    const char* name = nullptr; // shared with the emitter asset
    bool enabled = true;
    int32_t mode = -1;
    float number = 0;
    bool relative = false;
    double delayMin = 0, delayMax = 0, delayLeft = 0;
    int32_t delayUnit = 1;
    double intervalMin = 0, intervalMax = 0, intervalLeft = 0;
    int32_t intervalUnit = 1;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t distribution = 0;
    int32_t shape = 0;
    int32_t type = 0;

    int32_t Capacity() const { return int32_t(particles.size()); }
};

struct ParticleSystemInstance {
    int32_t asset;
    std::vector<ParticleEmitter*> emitters; // owned
    bool oldtonew;
    float depth;
    float x, y;
    bool automaticUpdate;
    bool automaticDraw;
    int32_t colour;
    float alpha;
    float angle;
    bool globalSpace;
    float matrix[16];
    int32_t element;
    bool notPersistent;
};

struct ParticleSystemAsset {
    const char* name; // in the data file, or null
    int32_t xorigin;
    int32_t yorigin;
    int32_t drawOrder;
    bool globalSpace;
    int32_t index;
    std::vector<int32_t> emitters;
};
